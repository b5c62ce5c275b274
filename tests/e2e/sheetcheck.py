"""Runs gridmint as a real process and reads the saved workbook back with
the shared independent reader (tests/support/workbook_reader.py: openpyxl, a
legacy .xls through LibreOffice first), so that the end-to-end tests check
what a user opening the file would see.

Every test module is started as `python3 test_x.py <path to gridmint>
[unittest arguments]`; main() takes the path from the command line.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
import workbook_reader  # noqa: E402
from workbook_reader import (OLE2_SIGNATURE, column_width, defined_names, fill_rgb, has_top_bottom,  # noqa: E402,F401
                             merged, print_area, referred_row, rgb, style, text)

FIXTURES = HERE / "fixtures"
EXAMPLES = HERE.parent.parent / "examples"
GRIDMINT = None  # set by main()

COLUMNS = "ABCDEF"
GREY_BAR = "C0C0C0"   # palette index 15
BLACK = "000000"      # palette index 1
WHITE = "FFFFFF"      # palette index 2
GREY_TEXT = "969696"  # palette index 48
EXPORT_FOLDER = Path("Corvane", "Addin Modules", "Bundlery", "Export")


def main():
    global GRIDMINT
    if len(sys.argv) < 2:
        sys.exit("usage: %s <path to gridmint> [unittest arguments]" % sys.argv[0])
    GRIDMINT = Path(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


# --- running an export -------------------------------------------------------

@dataclass
class Run:
    status: int
    stderr: str
    folder: Path
    workbook: Path
    log: str

    def describe(self):
        return "gridmint exit %d\nstderr:\n%s\nlog:\n%s" % (self.status, self.stderr, self.log)


def run_export(test, export, config, space, object_type, user="jdoe", package="PKG-1001",
               project="PRJ-7", setup="Standard", expect_status=0, timeout=120):
    """Copies the export into a fresh folder, runs gridmint on it with the log
    going to a private APPDATA, and returns what happened. The folder is
    removed when the test ends."""
    if GRIDMINT is None or not GRIDMINT.is_file():
        test.fail("gridmint not found at %s; build the gridmint, sheetforge and quillon targets" % GRIDMINT)
    folder = Path(tempfile.mkdtemp(prefix="sheetforge-e2e-"))
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    appdata = folder / "appdata"
    (appdata / EXPORT_FOLDER).mkdir(parents=True)
    data = folder / "data"
    data.mkdir()
    export_copy = data / Path(export).name
    shutil.copyfile(export, export_copy)

    fields = [str(export_copy), str(config), user, package, project, space, object_type, setup]
    env = dict(os.environ, APPDATA=str(appdata))
    proc = subprocess.run([str(GRIDMINT), ";".join(fields)], env=env, capture_output=True,
                          text=True, timeout=timeout)
    log_path = appdata / EXPORT_FOLDER / "ExportExcel.log"
    # Bytes, so that the CR LF line ends stay visible to the checks.
    log = log_path.read_bytes().decode("utf-8", errors="replace") if log_path.exists() else ""
    name = package if package else export_copy.stem
    run = Run(proc.returncode, proc.stderr, data, data / (name + ".xls"), log)
    test.assertEqual(run.status, expect_status, run.describe())
    return run


def temporary_folder(test, prefix):
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


def load_workbook(test, path):
    """The workbook as openpyxl sees it (gridmint always asks for ".xls": a
    legacy workbook is opened by LibreOffice first); fails the test when it
    cannot be read as a user would open it."""
    try:
        return workbook_reader.open_workbook(path, temporary_folder(test, "sheetforge-lo-"))
    except workbook_reader.ReaderError as error:
        test.fail(str(error))


def libreoffice_convert(test, path, target):
    """Path of the workbook converted by headless LibreOffice to `target`
    ("xlsx", "pdf"); fails the test when LibreOffice reports any problem."""
    try:
        return workbook_reader.libreoffice_convert(path, target, temporary_folder(test, "sheetforge-lo-"))
    except workbook_reader.ReaderError as error:
        test.fail(str(error))


# --- anchors -------------------------------------------------------------------

def safe_anchor(text_):
    """The anchor name rule: ID_ then the caption text with every character
    other than 0-9, A-Z, a-z and "_" written as "_" and its code point."""
    out = []
    for ch in text_:
        out.append(ch if (ch.isascii() and (ch.isalnum() or ch == "_")) else "_%d" % ord(ch))
    return "ID_" + "".join(out)


# --- fixture data ------------------------------------------------------------

class ExportData:
    """Attribute values of the objects in an export file, looked up by the
    identifier attribute, so the tests need not repeat them."""

    def __init__(self, path):
        self.root = ET.parse(path).getroot()

    def find(self, tag, key, value):
        for e in self.root.iter(tag):
            if e.get(key) == value:
                return e
        raise KeyError("%s %s=%s not in the export" % (tag, key, value))

    def attrs(self, tag, key, value, fields):
        e = self.find(tag, key, value)
        return [e.get(f, "") for f in fields]


# --- labels ------------------------------------------------------------------

@dataclass
class Labels:
    """Every label the detail blocks print, and the attribute grids as
    (label, field) lists, for one configuration."""
    main_panel: str
    property_panel: str
    attributes: str
    item_cap: tuple
    items_caption: str
    doc_cap: tuple
    docs_caption: str
    ref_docs_caption: str
    files_caption: str
    file_name: str
    folder_cap: tuple
    folders_caption: str
    ref_folders_caption: str
    doc_children: str
    folder_children: str
    part_list: str
    child: str
    lai_of_child: str
    child_list: tuple  # find no, quantity, description, reference designators
    alternate: str
    mnf_caption: str
    mnf_cap: tuple     # ORDER 1, 2, 3: id, name, part number
    vnd_caption: str
    vnd_cap: tuple
    mnf_vnd_caption: str
    vnd_of_mnf: str
    item_attrs: list = field(default_factory=list)
    doc_attrs: list = field(default_factory=list)
    file_attrs: list = field(default_factory=list)
    folder_attrs: list = field(default_factory=list)
    mnf_attrs: list = field(default_factory=list)
    vnd_attrs: list = field(default_factory=list)


EXAMPLE_LABELS = Labels(
    main_panel="Product Structure", property_panel="Part Details", attributes="Attributes",
    item_cap=("Part Number", "Revision", "Description"), items_caption="Parts",
    doc_cap=("Document Number", "Revision", "Title"), docs_caption="Documents",
    ref_docs_caption="Reference Documents", files_caption="Files of Document", file_name="File Name",
    folder_cap=("Folder", "Revision", "Description"), folders_caption="Folders",
    ref_folders_caption="Related Folders", doc_children="Child Documents", folder_children="Subfolders",
    part_list="Bill of Materials", child="Child Part", lai_of_child="Local alternates of",
    child_list=("Find No", "Quantity", "Description", "Reference Designators"), alternate="Alternate Part",
    mnf_caption="Manufacturers", mnf_cap=("Manufacturer ID", "Name", "MPN"),
    vnd_caption="Suppliers", vnd_cap=("Supplier ID", "Name", "SPN"),
    mnf_vnd_caption="Manufacturers with Suppliers", vnd_of_mnf="Suppliers of manufacturer",
    item_attrs=[("Lifecycle Phase", "Lifecycle"), ("Part Type", "PartType"), ("Unit of Measure", "UOM"),
                ("RoHS Compliant", "RoHS"), ("Owner", "Owner"), ("Last Modified", "Modified")],
    doc_attrs=[("Document Type", "DocType"), ("Status", "Status"), ("Author", "Author"),
               ("Released", "ReleaseDate")],
    file_attrs=[("Format", "Format"), ("Size (KB)", "SizeKB"), ("Checked In", "CheckedIn")],
    folder_attrs=[("Owner", "Owner"), ("Access", "Access"), ("Created", "Created")],
    mnf_attrs=[("Preferred", "Preferred"), ("Manufacturer Status", "MfrStatus"), ("Datasheet", "Datasheet")],
    vnd_attrs=[("Lead Time (days)", "LeadTime"), ("Unit Price (USD)", "UnitPrice"), ("Minimum Order", "MOQ")],
)

# The built-in defaults, as a configuration without the label nodes shows them
# (tests/e2e/fixtures/config-bare.xml).
DEFAULT_LABELS = Labels(
    main_panel="Main Panel", property_panel="Property Panel", attributes="Attributes",
    item_cap=("ID", "Revision", "Description"), items_caption="Items",
    doc_cap=("Doc. ID", "Revision", "Description"), docs_caption="Documents",
    ref_docs_caption="Reference Documents", files_caption="Files of Document", file_name="File Name",
    folder_cap=("FLD ID", "Revision", "Description"), folders_caption="Folders",
    ref_folders_caption="Reference Folders", doc_children="", folder_children="",
    part_list="Part List", child="Child", lai_of_child="Local Alternative Items of Child",
    child_list=("Find No", "Quantity", "Description", "Reference Designators"), alternate="ALTERNATE ID",
    mnf_caption="Manufacturers", mnf_cap=("Man. ID", "Name", "MPN"),
    vnd_caption="Suppliers", vnd_cap=("Sup. ID", "Name", "SPN"),
    mnf_vnd_caption="", vnd_of_mnf="",
    item_attrs=[("Lifecycle", "Lifecycle"), ("Owner", "Owner")],
    doc_attrs=[("Status", "Status")],
    file_attrs=[("Format", "Format")],
    folder_attrs=[("Owner", "Owner")],
    mnf_attrs=[("Preferred", "Preferred")],
    vnd_attrs=[("Lead Time", "LeadTime")],
)


# --- walking the sheet -------------------------------------------------------

class Sheet:
    """The first worksheet of a saved workbook with the checks the tests share.
    A cursor (`row`) walks the detail blocks from top to bottom: each expect_*
    call checks the rows of one part and moves the cursor below it."""

    def __init__(self, test, wb, labels, data=None):
        self.t = test
        self.wb = wb
        self.ws = wb.worksheets[0]
        self.L = labels
        self.data = data
        self.row = None

    # single rows

    def cell(self, ref):
        return self.ws[ref]

    def expect_row(self, row, cells, bold=(), what=""):
        """Columns A-F of one row hold exactly `cells` (column letter -> text,
        every other column empty); the columns in `bold` are bold."""
        for col in COLUMNS:
            c = self.ws["%s%d" % (col, row)]
            self.t.assertEqual(text(c), str(cells.get(col, "")),
                               "%s%d (%s)" % (col, row, what))
        for col in bold:
            self.t.assertEqual(style(self.ws["%s%d" % (col, row)]), "Bold", "%s%d bold (%s)" % (col, row, what))

    def expect_bar(self, row, text_, first="A", last="F", merged_=True, fill=None, style_="Bold Italic",
                   borders=True, what=""):
        """A caption bar: the range first:last on `row`, its text in `first`."""
        rng = "%s%d:%s%d" % (first, row, last, row)
        if merged_:
            self.t.assertIn(rng, merged(self.ws), "%s merged (%s)" % (rng, what))
        else:
            self.t.assertFalse(any(r.startswith("%s%d:" % (first, row)) for r in merged(self.ws)),
                               "%s must not be merged (%s)" % (rng, what))
        self.t.assertEqual(text(self.ws["%s%d" % (first, row)]), text_, "%s%d text (%s)" % (first, row, what))
        if style_ is not None:
            self.t.assertEqual(style(self.ws["%s%d" % (first, row)]), style_, "%s%d style (%s)" % (first, row, what))
        # openpyxl keeps the formats of a merged range's first cell only (the
        # one a spreadsheet shows); unmerged bars are checked cell by cell.
        cols = [first] if merged_ else [chr(c) for c in range(ord(first), ord(last) + 1)]
        for col in cols:
            c = self.ws["%s%d" % (col, row)]
            if borders:
                self.t.assertTrue(has_top_bottom(c), "%s top/bottom borders (%s)" % (c.coordinate, what))
            if fill is not None:
                self.t.assertEqual(fill_rgb(c), fill, "%s fill (%s)" % (c.coordinate, what))

    # the skeleton

    def expect_captions(self, labels, values):
        for i, (label, value) in enumerate(zip(labels, values)):
            col = chr(ord("A") + i)
            self.t.assertEqual(text(self.ws[col + "1"]), label, col + "1")
            self.t.assertEqual(style(self.ws[col + "1"]), "Bold", col + "1 bold")
            if hasattr(value, "fullmatch"):
                self.t.assertRegex(text(self.ws[col + "2"]), value, col + "2")
            else:
                self.t.assertEqual(text(self.ws[col + "2"]), value, col + "2")
        after = chr(ord("A") + len(labels))
        self.t.assertEqual(text(self.ws[after + "1"]), "", after + "1 beyond the captions")
        for col in "ABCDEFGH":
            self.t.assertEqual(text(self.ws[col + "3"]), "", col + "3 stays empty")

    def expect_panel_bar(self, row, title, last):
        self.expect_bar(row, title, last=last, fill=BLACK, style_="Bold", what="panel bar")
        a = self.ws["A%d" % row]
        self.t.assertEqual(rgb(a.font.color), WHITE, "panel bar text colour")
        self.t.assertEqual(a.font.sz, 14, "panel bar text size")
        self.t.assertEqual(self.ws.row_dimensions[row].height, 18, "panel bar height")
        self.t.assertFalse(any(r.startswith("A%d:" % row) and not r.endswith("%s%d" % (last, row))
                               for r in merged(self.ws)), "panel bar span ends in %s" % last)
        after = self.ws["%s%d" % (chr(ord(last) + 1), row)]
        self.t.assertNotEqual(fill_rgb(after), BLACK, "panel bar ends in column %s" % last)

    def expect_print_setup(self, last_col, last_row):
        """The print covers A1 to the wider of column F and the main-panel
        bar's last column, down to last_row, scaled to one page wide and as
        many pages tall as needed."""
        area = print_area(self.ws)
        self.t.assertTrue(area.endswith("$A$1:$%s$%d" % (max(last_col, "F"), last_row)), "print area %s" % area)
        fit = self.ws.sheet_properties.pageSetUpPr
        self.t.assertTrue(fit is not None and fit.fitToPage, "the print is fitted to pages")
        setup = self.ws.page_setup
        # An absent fitToWidth means one page (the file format's default).
        self.t.assertEqual((setup.fitToWidth or 1, setup.fitToHeight), (1, 0), "one page wide, any number tall")

    def expect_main_rows(self, first_row, rows):
        """Main panel rows: each a list of column texts from A on."""
        for i, values in enumerate(rows):
            r = first_row + i
            for j, v in enumerate(values):
                col = chr(ord("A") + j)
                self.t.assertEqual(text(self.ws["%s%d" % (col, r)]), str(v), "main panel %s%d" % (col, r))
        after = first_row + len(rows)
        self.t.assertEqual(text(self.ws["A%d" % after]), "", "row %d after the list is empty" % after)

    def expect_links(self, id_col, first_row, names):
        """The identifier cell of every listed row links to a defined name
        that exists and refers to the first row of its detail block."""
        defined = defined_names(self.wb, self.ws)
        rows = []
        for i, expected_name in enumerate(names):
            ref = "%s%d" % (id_col, first_row + i)
            c = self.ws[ref]
            self.t.assertIsNotNone(c.hyperlink, "%s has no hyperlink" % ref)
            loc = c.hyperlink.location
            if expected_name is not None:
                self.t.assertEqual(loc, expected_name, "%s link target" % ref)
            self.t.assertIn(loc, defined, "%s links to %r, which is not a defined name" % (ref, loc))
            block_row = referred_row(defined[loc])
            self.t.assertIsNotNone(block_row, "%s must refer to one whole row, not %s" % (loc, defined[loc]))
            self.t.assertEqual(c.font.u, "single", "%s has the hyperlink look" % ref)
            rows.append(block_row)
        return rows

    # detail block parts; each starts at self.row and leaves it below itself

    def next(self, n=1):
        self.row += n

    def blank(self, what="blank row"):
        self.expect_row(self.row, {}, what=what)
        self.next()

    def caption(self, text_, what="caption bar"):
        self.expect_bar(self.row, text_, what=what)
        self.next()

    def header(self, cap_labels, values, framed, what):
        """A header row of an item, document or folder: label/value pairs;
        framed headers (the block's own) sit on a grey bordered bar."""
        r = self.row
        a, b, c = cap_labels
        ident, rev, desc = values
        self.expect_row(r, dict(A=a, B=ident, C=b, D=rev, E=c, F=desc), bold="ACE", what=what)
        self.t.assertFalse(any(m.startswith("A%d:" % r) for m in merged(self.ws)), "header row %d is not merged" % r)
        for col in COLUMNS:
            cell = self.ws["%s%d" % (col, r)]
            if framed:
                self.t.assertEqual(fill_rgb(cell), GREY_BAR, "%s grey header (%s)" % (cell.coordinate, what))
                self.t.assertTrue(has_top_bottom(cell), "%s header borders (%s)" % (cell.coordinate, what))
            else:
                self.t.assertIsNone(fill_rgb(cell), "%s unframed header has no fill (%s)" % (cell.coordinate, what))
        self.next()

    def grid(self, labels, values, what="attribute grid"):
        """Label/value pairs filled column pair by column pair, top to bottom."""
        n = len(labels)
        rows = (n + 2) // 3
        expected = [dict() for _ in range(rows)]
        bold = [set() for _ in range(rows)]
        for i, (label, value) in enumerate(zip(labels, values)):
            pair, r = divmod(i, rows)
            lc, vc = "ACE"[pair], "BDF"[pair]
            expected[r][lc] = label
            expected[r][vc] = value
            bold[r].add(lc)
        for r in range(rows):
            self.expect_row(self.row + r, expected[r], bold=bold[r], what=what)
        self.next(rows)

    def attrs_of(self, tag, key, ident, pairs):
        return [l for l, _ in pairs], self.data.attrs(tag, key, ident, [f for _, f in pairs])

    def item(self, ident, rev, desc, framed, attributes_row, empty=False):
        L = self.L
        self.header(L.item_cap, (ident, rev, desc), framed, "item %s" % ident)
        if attributes_row:
            self.caption(L.attributes, "Attributes of %s" % ident)
        if not empty:
            self.grid(*self.attrs_of("Part", "Number", ident, L.item_attrs), what="attributes of %s" % ident)
        self.blank("after item %s" % ident)

    def document(self, ident, rev, title, framed, files=(), empty=False):
        """A document header with its grid and its file part; files lists
        (file name, has attributes)."""
        L = self.L
        self.header(L.doc_cap, (ident, rev, title), framed, "document %s" % ident)
        if framed:
            self.caption(L.attributes, "Attributes of %s" % ident)
        if not empty:
            self.grid(*self.attrs_of("Document", "Number", ident, L.doc_attrs), what="attributes of %s" % ident)
        self.blank("after document %s" % ident)
        if files:
            self.caption(L.files_caption, "files of %s" % ident)
            for name in files:
                self.file_row(name)
                if name:
                    self.grid(*self.attrs_of("Dataset", "FileName", name, L.file_attrs), what="file %s" % name)
                self.blank("after file %s" % name)

    def file_row(self, name):
        r = self.row
        self.expect_row(r, dict(A=self.L.file_name, B=name), bold="A", what="file row")
        link = self.ws["B%d" % r].hyperlink
        if name:
            self.t.assertIsNotNone(link, "B%d file hyperlink" % r)
            self.t.assertEqual(link.target, name, "B%d file hyperlink target is the file name exactly" % r)
        else:
            self.t.assertIsNone(link, "B%d: a file without name gets no hyperlink" % r)
        self.next()

    def folder(self, ident, rev, desc, framed, empty=False):
        L = self.L
        self.header(L.folder_cap, (ident, rev, desc), framed, "folder %s" % ident)
        if framed:
            self.caption(L.attributes, "Attributes of %s" % ident)
        if not empty:
            self.grid(*self.attrs_of("Folder", "FolderId", ident, L.folder_attrs), what="attributes of %s" % ident)
        self.blank("after folder %s" % ident)

    def part_list_entry(self, ident, desc, find_no, qty, designators, alternates=()):
        L = self.L
        r = self.row
        fn, q, d, rd = L.child_list
        self.expect_row(r, dict(A=L.child, B=ident, C=fn, D=find_no, E=q, F=qty), bold="ACE",
                        what="part list entry %s" % ident)
        self.expect_row(r + 1, dict(A=d, B=desc, C=rd, D=designators), bold="AC",
                        what="part list entry %s, second row" % ident)
        self.t.assertIn("D%d:F%d" % (r + 1, r + 1), merged(self.ws), "designators merged D:F")
        self.t.assertFalse(has_top_bottom(self.ws["D%d" % (r + 1)]), "designator area has no borders")
        self.next(2)
        if alternates:
            r = self.row
            self.expect_row(r, dict(A=L.lai_of_child, C=ident), what="local alternates of %s" % ident)
            self.t.assertIn("A%d:B%d" % (r, r), merged(self.ws), "local alternates caption merged A:B")
            for col in "AC":
                c = self.ws["%s%d" % (col, r)]
                self.t.assertEqual(rgb(c.font.color), GREY_TEXT, "%s grey text" % c.coordinate)
                self.t.assertEqual(style(c), "Bold Italic", "%s bold italic" % c.coordinate)
            self.next()
            for alt in alternates:
                self.expect_row(self.row, dict(A=L.alternate, B=alt), bold="A", what="alternate %s" % alt)
                self.next()
        self.blank("after part list entry %s" % ident)

    def party(self, cap_labels, attr_pairs, ident, name, number, attrs, what):
        """A manufacturer or supplier header: label ORDER n beside field n."""
        a, b, c = cap_labels
        self.expect_row(self.row, dict(A=a, B=ident, C=c, D=number, E=b, F=name), bold="ACE", what=what)
        self.next()
        if attrs is not None:
            self.grid([l for l, _ in attr_pairs], attrs, what="attributes of " + what)
            self.blank("after " + what)

    def manufacturer(self, ident, name, mpn, attrs):
        self.party(self.L.mnf_cap, self.L.mnf_attrs, ident, name, mpn, attrs, "manufacturer %s" % ident)

    def supplier(self, ident, name, spn, attrs=None):
        self.party(self.L.vnd_cap, self.L.vnd_attrs, ident, name, spn, attrs, "supplier %s" % ident)

    def suppliers_of(self, mnf_ident):
        r = self.row
        self.expect_row(r, dict(A=self.L.vnd_of_mnf, C=mnf_ident), what="suppliers of %s" % mnf_ident)
        self.t.assertIn("A%d:B%d" % (r, r), merged(self.ws), "suppliers sub-header merged A:B")
        self.t.assertFalse(has_top_bottom(self.ws["A%d" % r]), "suppliers sub-header has no borders")
        for col in "AC":
            c = self.ws["%s%d" % (col, r)]
            self.t.assertEqual(style(c), "Bold Italic", "%s bold italic" % c.coordinate)
        self.t.assertEqual(rgb(self.ws["C%d" % r].font.color), GREY_TEXT, "C%d grey text" % r)
        self.t.assertEqual(rgb(self.ws["A%d" % r].font.color), GREY_TEXT, "A%d grey text" % r)
        self.next()

    def end(self, last_row_expected=None):
        """Nothing is written below the last block."""
        for r in range(self.row, self.row + 3):
            self.expect_row(r, {}, what="below the last block")
        if last_row_expected is not None:
            self.t.assertEqual(self.row, last_row_expected)


def assert_clean_log(test, run):
    """No trapped runtime error: every one would have lost part of the sheet."""
    errors = [l for l in run.log.splitlines() if "Run error" in l or "Sheetforge:" in l]
    test.assertEqual(errors, [], "log entries of trapped errors:\n" + run.log)
