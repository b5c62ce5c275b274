"""`gridmint --check` as docs/check.md shows it: the shipped examples check
clean (exit 0, no warning, nothing written), and the misnamed configuration of
the page gives exit 3 with exactly the report the page prints. Started as
`python3 test_check.py <path to gridmint>`.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
EXAMPLES = ROOT / "examples"
PAGE = ROOT / "docs" / "check.md"
SHOWN_FOLDER = "/data/site"
GRIDMINT = None  # set by main()

EXAMPLE_RUNS = [
    ("item-structure.xml", "STRUCTURE", "Part"),
    ("doc-collection.xml", "COLLECTION", "Document"),
    ("folder-structure.xml", "STRUCTURE", "Folder"),
]


def misnamed(config_text):
    """The page's site configuration: the part identifier and the structure
    line spelled as another site spells them."""
    text = config_text.replace('<NUMBER ORDER="1" FIELD="Number">Part Number</NUMBER>',
                               '<NUMBER ORDER="1" FIELD="PartNo">Part Number</NUMBER>', 1)
    text = text.replace("<ITEM_PS_DEF>BomLine</ITEM_PS_DEF>", "<ITEM_PS_DEF>BOMLine</ITEM_PS_DEF>", 1)
    assert text.count("PartNo") == 1 and "BOMLine" in text, "examples/config.xml changed its spelling"
    return text


def page_transcript():
    """The command, the report and the exit status the page shows."""
    lines = PAGE.read_text(encoding="utf-8").splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("<!-- check: report"))
    end = next(i for i in range(start + 2, len(lines)) if lines[i].startswith("```"))
    block = lines[start + 2:end]
    status = int(block[-1])
    assert block[-2] == "$ echo $?"
    return block[:-2], status


class CheckCommand(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="sheetforge-check-"))
        self.home = self.folder / "home"
        self.env = {**os.environ, "HOME": str(self.home), "LC_ALL": "C.UTF-8"}
        for variable in ("APPDATA", "XDG_DATA_HOME", "ALLUSERSPROFILE"):
            self.env.pop(variable, None)
        self.env["XDG_DATA_DIRS"] = str(self.folder / "no-all-users")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def check(self, export, config, space, kind):
        fields = ";".join([str(export), str(config), "jdoe", "PKG-1001", "PRJ-7", space, kind, "Standard BOM"])
        return subprocess.run([GRIDMINT, "--check", fields], capture_output=True, text=True, env=self.env,
                              cwd=self.folder, timeout=120)

    def files(self):
        return sorted(p.relative_to(self.folder) for p in self.folder.rglob("*"))

    def test_the_examples_check_clean_and_nothing_is_written(self):
        for name, space, kind in EXAMPLE_RUNS:
            with self.subTest(name):
                export = self.folder / name
                shutil.copy(EXAMPLES / name, export)
                before = self.files()
                run = self.check(export, EXAMPLES / "config.xml", space, kind)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("a run would succeed without warnings", run.stdout.splitlines()[0])
                self.assertNotIn("Warning", run.stdout)
                self.assertEqual(run.stderr, "")
                self.assertEqual(self.files(), before, "the check wrote something")

    def test_the_misnamed_configuration_of_the_page(self):
        site = self.folder / "site"
        site.mkdir()
        shutil.copy(EXAMPLES / "item-structure.xml", site / "export.xml")
        (site / "config.xml").write_text(misnamed((EXAMPLES / "config.xml").read_text(encoding="utf-8")),
                                         encoding="utf-8")
        run = self.check(site / "export.xml", site / "config.xml", "STRUCTURE", "Part")
        shown, status = page_transcript()
        self.assertEqual(run.returncode, status, run.stdout + run.stderr)
        report = run.stdout.replace(str(site), SHOWN_FOLDER).splitlines()
        self.assertEqual(report, shown[1:], "docs/check.md no longer shows what --check prints")
        warnings = [line for line in report if line.strip().startswith("Warning:")]
        self.assertEqual(len(warnings), 2)
        self.assertIn("PartNo", warnings[0])
        self.assertIn("BOMLine", warnings[1])
        self.assertTrue(re.match(r"\$ gridmint --check '%s/export\.xml;" % SHOWN_FOLDER, shown[0]))


def main():
    global GRIDMINT
    GRIDMINT = sys.argv.pop(1)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
