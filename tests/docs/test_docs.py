"""The documentation says what it shows: the files and tables that
docs/configuration.md and docs/export-format.md mark with a check comment are
taken from the pages and tried.

    <!-- check: file NAME -->                       the fenced block below is the file NAME
    <!-- check: cells EXPORT CONFIG SPACE TYPE -->  the table below (Cell | Shows) is what the
                                                    workbook of that run shows
    <!-- check: required CONFIG EXPORT SPACE TYPE --> each section of the table below, taken out
                                                    of CONFIG, fails the run with the stated entry
    <!-- check: names CONFIG -->                    the table below lists CONFIG's CUSTOM_OBJECTS

EXPORT and CONFIG name a file of a check comment or a path from the
repository's root. Started as `python3 test_docs.py <path to gridmint>`.
"""

import re
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import sheetcheck as sc  # noqa: E402

PAGES = ("docs/configuration.md", "docs/export-format.md")
SHIPPED_CONFIG = ROOT / "examples" / "config.xml"
MARKER = re.compile(r"<!-- check: (\w+) ?(.*?) -->")
EMPTY = "(empty)"


@dataclass
class Check:
    kind: str
    args: list
    where: str   # page and line, for the failure messages
    body: object  # a file's text, or the table's rows as lists of cells


def table_rows(lines, start):
    """The body rows of the Markdown table starting at lines[start], each as
    its cells without surrounding blanks."""
    rows = []
    for line in lines[start:]:
        if not line.startswith("|"):
            break
        rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
    return rows[2:]  # after the heading and the rule


def fenced_block(lines, start):
    if not lines[start].startswith("```"):
        raise ValueError("no fenced block at line %d" % (start + 1))
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("```"))
    return "\n".join(lines[start + 1:end]) + "\n"


def read_checks():
    checks = []
    for page in PAGES:
        lines = (ROOT / page).read_text(encoding="utf-8").splitlines()
        for i, line in enumerate(lines):
            m = MARKER.fullmatch(line.strip())
            if not m:
                continue
            kind, args = m.group(1), m.group(2).split()
            body = fenced_block(lines, i + 1) if kind == "file" else table_rows(lines, i + 1)
            checks.append(Check(kind, args, "%s:%d" % (page, i + 1), body))
    return checks


def unquoted(cell):
    return cell.strip("`")


def shown(cell):
    """A cell as the pages write it: numbers without a fraction part, "" empty."""
    v = cell.value
    if isinstance(v, float) and v.is_integer():
        v = int(v)
    return "" if v is None else str(v)


def element_paths(root):
    """Every element below root by its path of names, the first of each path."""
    paths = {}

    def walk(element, prefix):
        for child in element:
            if isinstance(child.tag, str):
                path = prefix + child.tag
                paths.setdefault(path, child)
                walk(child, path + "/")

    walk(root, "")
    return paths


class Docs(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.checks = read_checks()
        cls.folder = Path(tempfile.mkdtemp(prefix="sheetforge-docs-"))
        cls.files = {}
        for check in cls.of_kind("file"):
            path = cls.folder / check.args[0]
            path.write_text(check.body, encoding="utf-8")
            cls.files[check.args[0]] = path

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def of_kind(cls, kind):
        return [c for c in cls.checks if c.kind == kind]

    def path_of(self, name):
        return self.files.get(name) or ROOT / name

    def test_the_pages_hold_their_examples(self):
        self.assertEqual(sorted(self.files), ["document-export.xml", "minimal-config.xml", "part-export.xml"])
        for page in PAGES:
            self.assertTrue(any(c.where.startswith(page) for c in self.of_kind("cells")),
                            "%s shows no workbook" % page)
        self.assertEqual(len(self.of_kind("required")), 1)
        self.assertEqual(len(self.of_kind("names")), 1)
        for check in self.checks:
            if check.kind != "file":
                self.assertTrue(check.body, "%s: an empty table" % check.where)

    def test_the_workbooks_show_what_the_pages_say(self):
        for check in self.of_kind("cells"):
            export, config, space, object_type = check.args
            with self.subTest(check.where):
                run = sc.run_export(self, self.path_of(export), self.path_of(config), space, object_type)
                self.assertEqual(run.log, "", "the run logged:\n" + run.log)
                ws = sc.load_workbook(self, run.workbook).worksheets[0]
                for cell, value in check.body:
                    expected = "" if value == EMPTY else value
                    self.assertEqual(shown(ws[cell]), expected, "%s: cell %s" % (check.where, cell))

    def test_each_required_section_fails_the_run_without_it(self):
        (check,) = self.of_kind("required")
        config, export, space, object_type = check.args
        original = self.path_of(config)
        messages = ET.parse(original).getroot()
        clean = sc.run_export(self, self.path_of(export), original, space, object_type)
        self.assertEqual(clean.log, "", "%s itself must run cleanly" % config)

        for section, needed_by, entry in check.body:
            path = unquoted(section)
            with self.subTest(path):
                tree = ET.parse(original)
                parent_path, _, name = path.rpartition("/")
                parent = tree.getroot().find(parent_path) if parent_path else tree.getroot()
                element = parent.find(name) if parent is not None else None
                if needed_by in ("every run", "runs of parts"):
                    self.assertIsNotNone(element, "%s: %s lacks %s" % (check.where, config, path))
                if element is None:
                    continue
                parent.remove(element)
                cut = self.folder / ("without-" + path.replace("/", "-") + ".xml")
                tree.write(cut, encoding="utf-8", xml_declaration=True)

                run = sc.run_export(self, self.path_of(export), cut, space, object_type, expect_status=1)
                self.assertFalse(run.workbook.exists(), "a failed run wrote %s" % run.workbook)
                text = messages.find(".//" + unquoted(entry)).text if entry.startswith("`") else entry
                self.assertTrue(any(line.startswith(text) for line in run.log.splitlines()),
                                "without %s the log should say %r:\n%s" % (path, text, run.log))

    def test_the_minimal_configuration_is_part_of_the_shipped_one(self):
        minimal = ET.parse(self.files["minimal-config.xml"]).getroot()
        shipped = ET.parse(SHIPPED_CONFIG).getroot()
        self.assertEqual(minimal.tag, shipped.tag)
        known = element_paths(shipped)
        for path, element in element_paths(minimal).items():
            with self.subTest(path):
                self.assertIn(path, known, "examples/config.xml has no %s" % path)
                if "FIELD" in element.attrib:
                    self.assertEqual(element.get("FIELD"), known[path].get("FIELD"))
                if path.startswith(("CUSTOM_OBJECTS/", "CUSTOM_FIELDS/")):
                    self.assertEqual(element.text, known[path].text)

    def test_the_element_names_table_lists_the_shipped_names(self):
        (check,) = self.of_kind("names")
        custom = ET.parse(self.path_of(check.args[0])).getroot().find("CUSTOM_OBJECTS")
        shipped = {e.tag: e.text for e in custom}
        listed = {unquoted(row[0]): unquoted(row[1]) for row in check.body}
        self.assertEqual(listed, shipped)


if __name__ == "__main__":
    sc.main()
