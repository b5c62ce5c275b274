"""Document and folder exports through gridmint: the parts of each block in
their order, child lists, files and the label defaults."""

import unittest

import sheetcheck as sc
from sheetcheck import DEFAULT_LABELS, EXAMPLE_LABELS, ExportData, Sheet

DOCS = sc.FIXTURES / "docs.xml"
FOLDERS = sc.FIXTURES / "folders.xml"
CONFIGS = [("shipped configuration", sc.EXAMPLES / "config.xml", EXAMPLE_LABELS),
           ("bare configuration", sc.FIXTURES / "config-bare.xml", DEFAULT_LABELS)]

DOC_ENTRIES = [("D-100", "C", "Assembly drawing", 0), ("D-110", "A", "Parts list", 1),
               ("D-120", "A", "Exploded view", 1)]
FOLDER_ENTRIES = [("F-100", "A", "Project ESH-200", 0), ("F-110", "A", "Electronics", 1),
                  ("F-111", "B", "Firmware", 2), ("F-120", "A", "Mechanics", 1)]


def walk_doc_blocks(s):
    L = s.L
    firsts = []
    # Block of D-100: files, parts, folders, child documents, reference documents.
    firsts.append(s.row)
    s.document("D-100", "C", "Assembly drawing", framed=True, files=("D-100 drawing (rev C).pdf",))
    s.caption(L.items_caption, "parts of D-100")
    s.item("P-1", "A", "Bracket", framed=False, attributes_row=False)
    s.item("", "", "", framed=False, attributes_row=False, empty=True)
    s.item("P-2", "B", "Cable assembly", framed=False, attributes_row=False)
    s.caption(L.folders_caption, "folders of D-100")
    s.folder("F-1", "A", "Project folder", framed=False)
    s.caption(L.doc_children, "child documents of D-100")
    s.document("D-110", "A", "Parts list", framed=False, files=("parts-list.xlsx",))
    s.document("D-120", "A", "Exploded view", framed=False, files=("",))
    s.caption(L.ref_docs_caption, "reference documents of D-100")
    s.document("D-900", "B", "Product datasheet", framed=False, files=("spec.docx",))
    firsts.append(s.row)
    s.document("D-110", "A", "Parts list", framed=True, files=("parts-list.xlsx",))
    firsts.append(s.row)
    s.document("D-120", "A", "Exploded view", framed=True, files=("",))
    return firsts


def walk_folder_blocks(s):
    L = s.L
    firsts = []
    # Block of F-100: child folders, parts, documents, reference folders.
    firsts.append(s.row)
    s.folder("F-100", "A", "Project ESH-200", framed=True)
    s.caption(L.folder_children, "subfolders of F-100")
    s.folder("F-110", "A", "Electronics", framed=False)
    s.folder("F-120", "A", "Mechanics", framed=False)
    s.caption(L.items_caption, "parts of F-100")
    s.item("P-1", "A", "Bracket", framed=False, attributes_row=False)
    s.caption(L.docs_caption, "documents of F-100")
    s.document("D-1", "C", "Assembly drawing", framed=False, files=("drawing.pdf",))
    s.caption(L.ref_folders_caption, "related folders of F-100")
    s.folder("F-900", "C", "Certification records", framed=False)
    firsts.append(s.row)
    s.folder("F-110", "A", "Electronics", framed=True)
    s.caption(L.folder_children, "subfolders of F-110")
    s.folder("F-111", "B", "Firmware", framed=False)
    firsts.append(s.row)
    s.folder("F-111", "B", "Firmware", framed=True)
    firsts.append(s.row)
    s.folder("F-120", "A", "Mechanics", framed=True)
    return firsts


class DocumentStructureRun(unittest.TestCase):

    def test_blocks_and_links(self):
        for what, config, labels in CONFIGS:
            with self.subTest(what):
                run = sc.run_export(self, DOCS, config, "STRUCTURE", "Document")
                s = Sheet(self, sc.load_workbook(self, run.workbook), labels, ExportData(DOCS))
                shipped = labels is EXAMPLE_LABELS
                s.expect_panel_bar(4, "Document Structure" if shipped else "Main Panel",
                                   last="H" if shipped else "F")
                data = s.data
                rows = []
                for ident, rev, title, level in DOC_ENTRIES:
                    t, st, au, rel = data.attrs("Document", "Number", ident,
                                                ["DocType", "Status", "Author", "ReleaseDate"])
                    rows.append([level, ident, rev, title, t, st] + ([au, rel] if shipped else [""]))
                s.expect_main_rows(6, rows)
                s.expect_panel_bar(10, "Document Details" if shipped else "Property Panel", last="F")
                s.row = 11
                firsts = walk_doc_blocks(s)
                s.end()
                names = [sc.safe_anchor("%s_%s_%d" % (e[0], e[1], i)) for i, e in enumerate(DOC_ENTRIES)]
                self.assertEqual(s.expect_links("B", 6, names), firsts)
                # The broken dataset relation is reported, and nothing is trapped.
                self.assertRegex(run.log, r"Error in the XML structure: dataset relation 0 of document "
                                          r"D-120 has no child elements\.\r\n")
                sc.assert_clean_log(self, run)


class FolderStructureRun(unittest.TestCase):

    def test_blocks_and_links(self):
        for what, config, labels in CONFIGS:
            with self.subTest(what):
                run = sc.run_export(self, FOLDERS, config, "STRUCTURE", "Folder")
                s = Sheet(self, sc.load_workbook(self, run.workbook), labels, ExportData(FOLDERS))
                shipped = labels is EXAMPLE_LABELS
                s.expect_panel_bar(4, "Folder Structure" if shipped else "Main Panel",
                                   last="G" if shipped else "F")
                rows = []
                for ident, rev, desc, level in FOLDER_ENTRIES:
                    owner, access = s.data.attrs("Folder", "FolderId", ident, ["Owner", "Access"])
                    # The sixth column of a folder row stays empty.
                    rows.append([level, ident, rev, desc, owner, ""] + ([access] if shipped else [""]))
                s.expect_main_rows(6, rows)
                s.expect_panel_bar(11, "Folder Details" if shipped else "Property Panel", last="F")
                s.row = 12
                firsts = walk_folder_blocks(s)
                s.end()
                names = [sc.safe_anchor("%s_%s_%d" % (e[0], e[1], i)) for i, e in enumerate(FOLDER_ENTRIES)]
                self.assertEqual(s.expect_links("B", 6, names), firsts)
                sc.assert_clean_log(self, run)


class DocumentCollectionExample(unittest.TestCase):
    """The shipped document collection: two additional fields span the bar
    A4:G4 in a collection run, and every row links to its block."""

    def test_example(self):
        export = sc.EXAMPLES / "doc-collection.xml"
        run = sc.run_export(self, export, sc.EXAMPLES / "config.xml", "COLLECTION", "Document")
        s = Sheet(self, sc.load_workbook(self, run.workbook), EXAMPLE_LABELS, ExportData(export))
        ws = s.ws
        s.expect_panel_bar(4, "Documents", last="G")
        tops = [e for e in s.data.root if e.tag == "Document"]
        headings = ["Document Number", "Revision", "Title", "Document Type", "Status", "Author", "Released"]
        for col, h in zip("ABCDEFG", headings):
            self.assertEqual(sc.text(ws[col + "5"]), h, col + "5")
        s.expect_main_rows(6, [[d.get(k, "") for k in ("Number", "Revision", "Title", "DocType", "Status",
                                                      "Author", "ReleaseDate")] for d in tops])
        rows = s.expect_links("A", 6, [None] * len(tops))
        for d, r in zip(tops, rows):
            self.assertEqual(sc.text(ws["B%d" % r]), d.get("Number"), "block of %s" % d.get("Number"))
            self.assertEqual(sc.fill_rgb(ws["A%d" % r]), sc.GREY_BAR)
        sc.assert_clean_log(self, run)


if __name__ == "__main__":
    sc.main()
