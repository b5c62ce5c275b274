"""The workbook of a generated export must look exactly as it did before the
engine was tuned for speed: the engine runs on generated exports (fixed seed)
through its C entry point, saving Office Open XML, and the saved sheet is
compared, cell by cell, with a reference dump made by the engine before the
tuning (values, looks, row heights, column widths, merges, defined names,
hyperlinks, page setup).

    test_same_workbook.py LIBSHEETFORGE [unittest arguments]
    test_same_workbook.py LIBSHEETFORGE --update    # rewrite the references

Regenerate the references only with a build whose output is known to be
right (for a change meant to keep the workbook as it is: the build before
that change), and review the difference before committing it.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
GENERATOR = HERE.parent.parent / "bench" / "generator" / "generate_export.py"
REFERENCES = HERE / "reference"
sys.path.insert(0, str(HERE.parent / "support"))
import workbook_reader  # noqa: E402

PARSE_MAIN = None  # the engine's C entry as a program (tests/e2e/parse_main.cpp)

# (generator kind, items, space type, object type): small enough for CI, and
# between them every block the writer has.
CASES = [
    ("item-structure", 80, "STRUCTURE", "Part"),
    ("doc-collection", 20, "COLLECTION", "Document"),
    ("folder-structure", 20, "STRUCTURE", "Folder"),
]


def setup_string(kind, space, object_type):
    return ("<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>%s</PACKAGE_ID><PROJECT_ID>PRJ-7</PROJECT_ID>"
            "<SPACE_TYPE>%s</SPACE_TYPE><OBJECT_TYPE>%s</OBJECT_TYPE><SETUP_NAME>Standard</SETUP_NAME>"
            "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/><LOCAL_ALTERNATIVES/>"
            "</EXPORTED_LINKS></EXCEL>" % (kind, space, object_type))


def export_and_dump(kind, items, space, object_type, folder):
    subprocess.run([sys.executable, str(GENERATOR), "--kind", kind, "--items", str(items), "--out", str(folder)],
                   check=True)
    built = subprocess.run([str(PARSE_MAIN), str(folder / "export.xml"), str(folder / "config.xml"),
                            setup_string(kind, space, object_type), ".xlsx"]).returncode == 0
    if not built:
        raise AssertionError("the export of %s failed; see the log in %s" % (kind, os.environ["XDG_DATA_HOME"]))
    return workbook_reader.dump(folder / (kind + ".xlsx"))


def differences(expected, actual, limit=12):
    """Readable differences, the first few of each part."""
    found = []
    for part in expected:
        want, got = expected[part], actual.get(part)
        if want == got:
            continue
        if part == "cells":
            looks_want, looks_got = expected["looks"], actual["looks"]
            cells_want = {(r, c): (v, looks_want[f]) for r, c, v, f in want}
            cells_got = {(r, c): (v, looks_got[f]) for r, c, v, f in got}
            keys = sorted(set(cells_want) | set(cells_got))
            bad = [k for k in keys if cells_want.get(k) != cells_got.get(k)]
            for k in bad[:limit]:
                found.append("cell %s: expected %r, got %r" % (k, cells_want.get(k), cells_got.get(k)))
            if len(bad) > limit:
                found.append("... %d cells differ" % len(bad))
        elif part == "looks":
            continue  # compared through the cells, rows and columns
        elif isinstance(want, list):
            missing = [x for x in want if x not in got][:limit]
            extra = [x for x in got if x not in want][:limit]
            found.append("%s: missing %r, unexpected %r" % (part, missing, extra))
        else:
            found.append("%s: expected %r, got %r" % (part, want, got))
    return found


def resolve_looks(dump):
    """Rows and columns name their look by index: compare the looks themselves."""
    looks = dump["looks"]
    dump["rows"] = [[r, h, looks[f] if f is not None else None] for r, h, f in dump["rows"]]
    dump["columns"] = [[a, b, w, looks[f] if f is not None else None] for a, b, w, f in dump["columns"]]
    return dump


class SameWorkbookTest(unittest.TestCase):
    def test_generated_exports(self):
        for kind, items, space, object_type in CASES:
            with self.subTest(kind=kind), tempfile.TemporaryDirectory() as tmp:
                actual = resolve_looks(export_and_dump(kind, items, space, object_type, Path(tmp)))
                with open(REFERENCES / (kind + ".json"), encoding="utf-8") as f:
                    expected = resolve_looks(json.load(f))
                problems = differences(expected, actual)
                self.assertFalse(problems, "\n".join(problems))


def update():
    REFERENCES.mkdir(exist_ok=True)
    for kind, items, space, object_type in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            workbook_reader.write(export_and_dump(kind, items, space, object_type, Path(tmp)),
                                REFERENCES / (kind + ".json"))
        print("wrote", REFERENCES / (kind + ".json"))


def private_log_folder():
    # The runs log below XDG_DATA_HOME, which every child process inherits.
    os.environ["XDG_DATA_HOME"] = tempfile.mkdtemp(prefix="sheetforge-compare-")
    os.environ.pop("APPDATA", None)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s PARSE_MAIN [--update | unittest arguments]" % sys.argv[0])
    PARSE_MAIN = Path(sys.argv[1]).resolve()
    private_log_folder()
    if sys.argv[2:] == ["--update"]:
        update()
    else:
        unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
