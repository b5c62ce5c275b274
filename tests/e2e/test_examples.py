"""The shipped examples run cleanly with the shipped configuration: every
listed object gets a block, and its main-panel row links to it."""

import re
import unittest

import sheetcheck as sc
from sheetcheck import EXAMPLE_LABELS, ExportData, Sheet

CONFIG = sc.EXAMPLES / "config.xml"

# export, space type, object type, panel titles, last bar column, identifier
# column, header label of a block
CASES = [
    ("item-structure.xml", "STRUCTURE", "Part", ("Product Structure", "Part Details"), "H", "B", "Part Number"),
    ("folder-structure.xml", "STRUCTURE", "Folder", ("Folder Structure", "Folder Details"), "G", "B", "Folder"),
    ("doc-collection.xml", "COLLECTION", "Document", ("Documents", "Document Details"), "G", "A",
     "Document Number"),
]


class Examples(unittest.TestCase):

    def test_examples(self):
        for export, space, kind, titles, last, id_col, header_label in CASES:
            with self.subTest(export):
                path = sc.EXAMPLES / export
                run = sc.run_export(self, path, CONFIG, space, kind, package="PKG-1001")
                s = Sheet(self, sc.load_workbook(self, run.workbook), EXAMPLE_LABELS, ExportData(path))
                ws = s.ws
                s.expect_captions(["Exported by", "Package", "Project", "Export date"],
                                  ["jdoe", "PKG-1001", "PRJ-7", re.compile(r"\d\d/\d\d/\d{4} .+")])
                s.expect_panel_bar(4, titles[0], last=last)
                n = 0
                while sc.text(ws["%s%d" % (id_col, 6 + n)]):
                    n += 1
                self.assertGreater(n, 0)
                s.expect_panel_bar(n + 7, titles[1], last="F")
                rows = s.expect_links(id_col, 6, [None] * n)
                self.assertEqual(rows[0], n + 8, "the first block follows the property panel bar")
                self.assertEqual(rows, sorted(rows), "blocks in the order of the list")
                for i, r in enumerate(rows):
                    ident = sc.text(ws["%s%d" % (id_col, 6 + i)])
                    self.assertEqual(sc.text(ws["A%d" % r]), header_label, "block row %d" % r)
                    self.assertEqual(sc.text(ws["B%d" % r]), ident, "block row %d" % r)
                    self.assertEqual(sc.fill_rgb(ws["A%d" % r]), sc.GREY_BAR, "block row %d" % r)
                sc.assert_clean_log(self, run)

    def test_item_example_shows_every_kind_of_block(self):
        run = sc.run_export(self, sc.EXAMPLES / "item-structure.xml", CONFIG, "STRUCTURE", "Part")
        ws = sc.load_workbook(self, run.workbook).worksheets[0]
        column_a = [sc.text(c) for c in ws["A"]]
        for label in ("Manufacturers", "Suppliers", "Manufacturers with Suppliers", "Suppliers of manufacturer",
                      "Bill of Materials", "Local alternates of", "Documents", "Files of Document", "Folders"):
            self.assertIn(label, column_a)
        levels = {ws["A%d" % r].value for r in range(6, 40) if isinstance(ws["A%d" % r].value, (int, float))}
        self.assertEqual(levels, {0, 1, 2, 3}, "four levels")


if __name__ == "__main__":
    sc.main()
