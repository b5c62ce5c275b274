"""Item exports through gridmint: structure and collection runs, with the
shipped configuration and with one that lacks every label node."""

import re
import unittest

import sheetcheck as sc
from sheetcheck import DEFAULT_LABELS, EXAMPLE_LABELS, ExportData, Sheet

ITEMS = sc.FIXTURES / "items.xml"
EXAMPLE_CONFIG = sc.EXAMPLES / "config.xml"
BARE_CONFIG = sc.FIXTURES / "config-bare.xml"
DATE_TIME = re.compile(r"\d\d/\d\d/\d{4} .+")

# Table entries of items.xml in walk order: identifier, revision, description,
# level, find number, quantity, grouped designators.
ENTRIES = [
    ("A-100", "B", "Top assembly", 0, "", "", ""),
    ("R-1", "A", "Resistor 10 kOhm", 1, "10", "2", "R1-R3,R7"),
    ("U-1", "C", "Microcontroller", 1, "20", "1", "U1"),
    ("S-1", "A", "Screw M3 x 8", 1, "30", "4", ""),
    ("SUB-1", "A", "Connector board", 1, "40", "1", ""),
    ("C-1", "B", "Capacitor 100 nF", 2, "1", "3", "C1-C3"),
]


def walk_item_blocks(s, entries):
    """Checks the detail blocks of items.xml from s.row on, one per entry in
    `entries` (indices into ENTRIES); returns the first row of each block."""
    data = s.data
    L = s.L
    firsts = []

    def mnf(ident, name, mpn):
        values = data.attrs("PartManufacturer", "MPN", mpn, [f for _, f in L.mnf_attrs])
        s.manufacturer(ident, name, mpn, values)

    def own_supplier(ident, name, spn):
        values = data.attrs("PartSupplier", "SPN", spn, [f for _, f in L.vnd_attrs])
        s.supplier(ident, name, spn, values)

    def entry(i):
        ident, rev, desc, _, find_no, qty, des = ENTRIES[i]
        return ident, desc, find_no, qty, des

    for i in entries:
        ident, rev, desc = ENTRIES[i][:3]
        firsts.append(s.row)
        s.item(ident, rev, desc, framed=True, attributes_row=True)
        if ident == "A-100":
            s.caption(L.part_list, "part list of A-100")
            s.part_list_entry(*entry(1), alternates=("R-1A", "R-1B"))
            s.part_list_entry(*entry(2))
            s.part_list_entry(*entry(3))
            s.part_list_entry(*entry(4))
            s.caption(L.docs_caption, "documents of A-100")
            s.document("D-1", "C", "Assembly drawing", framed=False,
                       files=("A-100 drawing rev C.pdf", "A-100_drawing_revC.dwg"))
            s.document("D-2", "A", "Datasheet", framed=False)
            s.document("", "", "", framed=False, empty=True)  # the document link without a document
            s.caption(L.folders_caption, "folders of A-100")
            s.folder("F-1", "A", "Project folder", framed=False)
        elif ident == "R-1":  # state 1: manufacturers without suppliers only
            s.caption(L.mnf_caption, "manufacturers of R-1")
            mnf("M-1", "Norrland Passive Components", "RC-10K")
            mnf("M-2", "Aoki Denshi", "RK-103")
        elif ident == "U-1":  # state 3, and a supplier of its own
            s.caption(L.mnf_caption, "manufacturers of U-1")
            mnf("M-3", "Kestrel Semiconductor", "KS-1")
            s.caption(L.vnd_caption, "suppliers of U-1")
            own_supplier("V-3", "Meridian Parts", "MP-9")
            s.caption(L.mnf_vnd_caption, "manufacturers with suppliers of U-1")
            mnf("M-4", "Halvard Electronics", "HE-1")
            s.suppliers_of("M-4")
            s.supplier("V-1", "Brightwire Distribution", "BW-1")
            s.supplier("V-2", "Copperline Supply", "CL-1")
            s.blank("after the suppliers of M-4")
        elif ident == "S-1":  # state 0 with a supplier of its own
            s.caption(L.vnd_caption, "suppliers of S-1")
            own_supplier("V-4", "Fastline Industrial", "FI-38")
        elif ident == "SUB-1":
            s.caption(L.part_list, "part list of SUB-1")
            s.part_list_entry(*entry(5))
        elif ident == "C-1":  # state 2
            s.caption(L.mnf_vnd_caption, "manufacturers with suppliers of C-1")
            mnf("M-1", "Norrland Passive Components", "CC-104")
            s.suppliers_of("M-1")
            s.supplier("V-2", "Copperline Supply", "CL-104")
            s.blank("after the suppliers of M-1")
    return firsts


class ItemStructureRun(unittest.TestCase):
    """The shipped configuration on items.xml, exported as a structure."""

    def setUp(self):
        self.run_ = sc.run_export(self, ITEMS, EXAMPLE_CONFIG, "STRUCTURE", "Part", package="PKG-1001")
        self.wb = sc.load_workbook(self, self.run_.workbook)
        self.s = Sheet(self, self.wb, EXAMPLE_LABELS, ExportData(ITEMS))
        self.ws = self.s.ws

    def test_workbook_beside_the_export_named_after_the_package(self):
        self.assertEqual(sorted(p.name for p in self.run_.folder.iterdir()), ["PKG-1001.xls", "items.xml"])
        self.assertEqual(self.wb.sheetnames[0], "Sheet1")
        sc.assert_clean_log(self, self.run_)

    def test_caption_rows_with_the_export_date_last(self):
        self.s.expect_captions(["Exported by", "Package", "Project", "Export date"],
                               ["jdoe", "PKG-1001", "PRJ-7", DATE_TIME])

    def test_main_panel(self):
        s = self.s
        s.expect_panel_bar(4, "Product Structure", last="H")
        headings = ["Level", "Part Number", "Find No", "Description", "Quantity", "Revision",
                    "Reference Designators", "Lifecycle Phase"]
        for col, h in zip("ABCDEFGH", headings):
            self.assertEqual(sc.text(self.ws[col + "5"]), h, col + "5")
            self.assertEqual(sc.style(self.ws[col + "5"]), "Bold", col + "5 bold")
        data = s.data
        rows = []
        for ident, rev, desc, level, find_no, qty, des in ENTRIES:
            lifecycle = data.attrs("Part", "Number", ident, ["Lifecycle"])[0]
            rows.append([level, ident, find_no, desc, qty, rev, des, lifecycle])
        s.expect_main_rows(6, rows)
        for r in range(6, 12):
            self.assertIsInstance(self.ws["A%d" % r].value, (int, float), "level A%d is a number" % r)
        s.expect_panel_bar(13, "Part Details", last="F")

    def test_every_identifier_links_to_the_first_row_of_its_block(self):
        s = self.s
        names = [sc.safe_anchor("%s_%s_%d" % (e[0], e[1], i)) for i, e in enumerate(ENTRIES)]
        self.assertEqual(names[0], "ID_A_45100_B_0")
        linked_rows = s.expect_links("B", 6, names)
        s.row = 14
        block_rows = walk_item_blocks(s, range(len(ENTRIES)))
        self.assertEqual(linked_rows, block_rows)

    def test_detail_blocks(self):
        s = self.s
        s.row = 14
        walk_item_blocks(s, range(len(ENTRIES)))
        last = s.row
        s.end()
        # The main panel's two additional columns G and H print too.
        s.expect_print_setup("H", last)

    def test_sheet_formats_and_page_setup(self):
        ws = self.ws
        for col in "ABCDEF":
            self.assertAlmostEqual(sc.column_width(ws, col), 21, delta=1, msg="width of " + col)
        for ref in ("B6", "F20", "A14"):
            c = ws[ref]
            self.assertEqual(c.alignment.horizontal, "left", ref)
            self.assertEqual(c.alignment.vertical, "top", ref)
            self.assertTrue(c.alignment.wrap_text, ref)
            self.assertEqual(c.number_format, "@", ref)
        self.assertEqual(ws["A4"].alignment.vertical, "top", "all cells top after the bars")
        self.assertEqual(ws.page_setup.orientation, "landscape")
        self.assertIn(ws.print_title_rows, ("1:3", "$1:$3"))
        self.assertEqual(ws.oddFooter.center.text, "&P")


class ItemCollectionRun(unittest.TestCase):
    """A collection lists the top items only, without the level column."""

    def test_collection_of_four_parts(self):
        export = sc.FIXTURES / "item-collection.xml"
        run = sc.run_export(self, export, EXAMPLE_CONFIG, "COLLECTION", "Part", package="PKG-2")
        s = Sheet(self, sc.load_workbook(self, run.workbook), EXAMPLE_LABELS, ExportData(export))
        ws = s.ws
        s.expect_panel_bar(4, "Parts", last="G")
        headings = ["Part Number", "Find No", "Description", "Quantity", "Revision",
                    "Reference Designators", "Lifecycle Phase"]
        for col, h in zip("ABCDEFG", headings):
            self.assertEqual(sc.text(ws[col + "5"]), h, col + "5")
        # Entries: P-1 (0), P-2 (1) with children P-21 (2) and P-22 (3), P-3 (4), LB [EU] é (5).
        tops = [("P-1", "A", "Bracket"), ("P-2", "B", "Cable assembly"), ("P-3", "A", "Label"),
                ("LB [EU] é", "A", "Label, EU variant")]
        s.expect_main_rows(6, [
            ["P-1", "", "Bracket", "", "A", "", "Prototype"],
            ["P-2", "", "Cable assembly", "", "B", "", "Production"],
            ["P-3", "", "Label", "", "A", "", "Production"],
            ["LB [EU] é", "", "Label, EU variant", "", "A", "", "Prototype"],
        ])
        names = [sc.safe_anchor(n) for n in ("P-1_A_0", "P-2_B_1", "P-3_A_4", "LB [EU] é_A_5")]
        self.assertEqual(names[3], "ID_LB_32_91EU_93_32_233_A_5")
        linked = s.expect_links("A", 6, names)
        s.expect_panel_bar(11, "Part Details", last="F")
        s.row = 12
        firsts = []
        for ident, rev, desc in tops:
            firsts.append(s.row)
            s.item(ident, rev, desc, framed=True, attributes_row=True)
            if ident == "P-2":
                s.caption("Bill of Materials")
                s.part_list_entry("P-21", "Wire, red", "1", "0.5", "")
                s.part_list_entry("P-22", "Crimp contact", "2", "2", "X1-X2")
        s.end()
        self.assertEqual(linked, firsts)
        sc.assert_clean_log(self, run)


class LabelDefaults(unittest.TestCase):
    """Without label nodes every label falls back to its default, and without
    additional main-panel fields the bar spans A to F."""

    def test_item_structure_with_bare_configuration(self):
        run = sc.run_export(self, ITEMS, BARE_CONFIG, "STRUCTURE", "Part", package="")
        # An empty second caption value names the workbook after the export.
        self.assertEqual(run.workbook.name, "items.xls")
        s = Sheet(self, sc.load_workbook(self, run.workbook), DEFAULT_LABELS, ExportData(ITEMS))
        ws = s.ws
        s.expect_captions(["User", "Package", "Project"], ["jdoe", "", "PRJ-7"])
        s.expect_panel_bar(4, "Main Panel", last="F")
        self.assertEqual(sc.text(ws["G5"]), "", "no additional headings")
        s.expect_main_rows(6, [[e[3], e[0], e[4], e[2], e[5], e[1]] for e in ENTRIES])
        for r in range(6, 12):
            self.assertEqual(sc.text(ws["G%d" % r]), "", "no additional columns")
        s.expect_panel_bar(13, "Property Panel", last="F")
        s.row = 14
        firsts = walk_item_blocks(s, range(len(ENTRIES)))
        last = s.row
        s.end()
        s.expect_print_setup("F", last)
        self.assertEqual(s.expect_links("B", 6, [None] * len(ENTRIES)), firsts)
        sc.assert_clean_log(self, run)


if __name__ == "__main__":
    sc.main()
