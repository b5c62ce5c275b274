"""A structure export of 100,000 items (the benchmark generator's shape: a
sheet holds about 25,000 of them) is written whole: the property panel
continues on further worksheets, every main-panel link reaches its detail
block (counted by following the links in the saved package with a streaming
reader, tests/e2e/anchors.py) and the log holds nothing but the note that
the .xls name holds Office Open XML (nothing at all under .xlsx).

Heavy (a minute or more): registered with the ctest label "scale".
"""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

import sheetcheck as sc
import anchors

HERE = Path(__file__).resolve().parent
GENERATOR = HERE.parent.parent / "bench" / "generator" / "generate_export.py"
ITEMS = 100000
SHEET_HYPERLINKS = 65530
XLS_NOTE = "The workbook is saved as Office Open XML under its .xls name: "


def log_entries(log):
    """The log's entries, one a line, without the blank lines between them."""
    return [line for line in log.splitlines() if line.strip()]


class ScaleTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="sheetforge-scale-")
        out = Path(cls.folder.name)
        subprocess.run([sys.executable, str(GENERATOR), "--kind", "item-structure", "--items", str(ITEMS),
                        "--seed", "7", "--out", str(out)], check=True)
        cls.export, cls.config = out / "export.xml", out / "config.xml"

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_detail_block_of_a_100000_item_structure_is_reached_from_the_main_panel(self):
        run = sc.run_export(self, self.export, self.config, "STRUCTURE", "Part", timeout=900)
        entries = log_entries(run.log)
        self.assertEqual(len(entries), 1, run.describe())
        self.assertIn(XLS_NOTE, entries[0])

        package, links, followed = anchors.followed_links(run.workbook)
        self.assertGreater(len(package.sheets), 1)
        self.assertEqual(package.sheets, ["Sheet%d" % n for n in range(1, len(package.sheets) + 1)])
        self.assertEqual(len(links), ITEMS)
        self.assertEqual(len([n for n in package.names if n[1].startswith("ID_")]), ITEMS)
        reached = {l.row for l in followed}
        lost = [l for l in links if l.row not in reached][:5]
        self.assertEqual(len(followed), ITEMS, "links that do not reach their block, the first: %s" % lost)
        # The first sheet's hyperlinks are used up: the rest are formulas.
        self.assertGreater(sum(l.formula for l in links), ITEMS - SHEET_HYPERLINKS)
        self.assertTrue(any(l.sheet != package.sheets[0] for l in links))

    def test_the_same_export_saved_as_xlsx_logs_nothing(self):
        folder = sc.temporary_folder(self, "sheetforge-scale-xlsx-")
        appdata = folder / "appdata"
        (appdata / sc.EXPORT_FOLDER).mkdir(parents=True)
        export = folder / "export.xml"
        os.symlink(self.export, export)
        setup = ("<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PKG-1001</PACKAGE_ID><PROJECT_ID>PRJ-7</PROJECT_ID>"
                 "<SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>Standard</SETUP_NAME>"
                 "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/><LOCAL_ALTERNATIVES/>"
                 "</EXPORTED_LINKS></EXCEL>")
        proc = subprocess.run([str(sc.GRIDMINT.parent / "parse_main"), str(export), str(self.config), setup, ".xlsx"],
                              env=dict(os.environ, APPDATA=str(appdata)), capture_output=True, text=True, timeout=900)
        log = appdata / sc.EXPORT_FOLDER / "ExportExcel.log"
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertFalse(log.exists() and log_entries(log.read_text(errors="replace")),
                         log.read_text(errors="replace") if log.exists() else "")
        self.assertEqual(anchors.read_package(zipfile.ZipFile(folder / "PKG-1001.xlsx")).sheets[:2],
                         ["Sheet1", "Sheet2"])


if __name__ == "__main__":
    sc.main()
