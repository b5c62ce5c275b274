"""Independent readers on every workbook our Office Open XML writer saves
(the fixtures, the examples, generated exports of every kind): Python's zip
test, openpyxl with warnings as errors, Gnumeric's ssconvert and LibreOffice's
headless conversion. None may report a fault, a warning or a repair, and
LibreOffice must read every cell as openpyxl does. The texts fixture must
read back as written (the format's _xHHHH_ escapes decoded; LibreOffice
decodes them itself, openpyxl leaves that to its caller).

    test_readers.py XLSX_TWIN_SAVE [unittest arguments]
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings
from pathlib import Path


HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "support"))
import twins  # noqa: E402
import workbook_reader  # noqa: E402
import openpyxl  # noqa: E402

TWIN_SAVE = None
MAX_CELL = 32767

# The texts of column A of the texts fixture (XlsxFixtures.cpp), as a
# reader must show them: bytes that are not UTF-8 as U+FFFD, the long text
# cut to the cell limit.
TEXTS = [
    "tab\there",
    "line one\nline two",
    "carriage\r\nreturn",
    "bell\x07 unit\x1f vertical\x0b null\x00end",
    "_x0041_ and _X00e9_ stay as written",
    "\ufffe and \uffff are no characters",
    "broken \ufffd\ufffd bytes",
    "  leading and trailing  ",
    "<b>&amp; \"double\" 'single' </b>",
    "z" * MAX_CELL,
    None,
    "Ünïcødé ✓ 😀 部品",
]


def setUpModule():
    global FOLDER, TEMP, BOOKS
    TEMP = tempfile.TemporaryDirectory()
    FOLDER = Path(TEMP.name)
    names = twins.save_all(TWIN_SAVE, FOLDER) + [twins.TEXTS]
    BOOKS = [FOLDER / (name + ".xlsx") for name in names]


def tearDownModule():
    TEMP.cleanup()


def decoded(value):
    """A text as the format means it: _xHHHH_ is the character HHHH."""
    if not isinstance(value, str):
        return value
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def openpyxl_grid(book):
    """Every stored cell's value (a formula's cached value, as a reader of
    values shows it), by (row, column), escapes decoded."""
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        ws = openpyxl.load_workbook(book, data_only=True).worksheets[0]
    grid = {}
    for (row, col), cell in ws._cells.items():
        value = decoded(cell.value)
        if value is not None:
            grid[(row, col)] = value
    return grid


def same_value(stored, shown):
    """A stored value and the text LibreOffice shows for it (numbers in
    their number format); it keeps a carriage return and line feed as one
    line end."""
    if isinstance(stored, (int, float)):
        return shown is not None and float(shown) == stored
    return stored is None and shown is None or (stored is not None and stored.replace("\r\n", "\n") == shown)


def csv_grid(path):
    grid = {}
    with open(path, encoding="utf-8", newline="") as stream:
        for row, values in enumerate(csv.reader(stream), start=1):
            for col, value in enumerate(values, start=1):
                if value:
                    grid[(row, col)] = value
    return grid


class ReadersAcceptEveryWorkbook(unittest.TestCase):
    def test_zip_test_passes(self):
        for book in BOOKS:
            with self.subTest(book=book.name):
                run = subprocess.run([sys.executable, "-m", "zipfile", "-t", str(book)], capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.strip(), "Done testing", run.stdout)

    def test_openpyxl_reads_without_a_warning(self):
        for book in BOOKS:
            with self.subTest(book=book.name):
                self.assertTrue(openpyxl_grid(book))

    def test_used_range_is_the_cells(self):
        """A streaming reader trusts the sheet's dimension: it must end at the
        last row and column holding a cell, as a reader of the whole sheet
        finds them, not at the last formatted column."""
        for book in BOOKS:
            with self.subTest(book=book.name):
                whole = workbook_reader.open_xlsx(book).worksheets[0]
                streamed = openpyxl.load_workbook(book, read_only=True).worksheets[0]
                self.assertEqual((streamed.max_row, streamed.max_column), (whole.max_row, whole.max_column))
                widest = max(len(row) for row in streamed.iter_rows(values_only=True))
                self.assertEqual(widest, whole.max_column)
                streamed.parent.close()

    def test_gnumeric_reads_without_a_complaint(self):
        if not shutil.which("ssconvert"):
            self.skipTest("Gnumeric's ssconvert is not installed (apt-get install gnumeric)")
        out = FOLDER / "gnumeric"
        out.mkdir(exist_ok=True)
        for book in BOOKS:
            with self.subTest(book=book.name):
                target = out / (book.stem + ".csv")
                # GLib's settings backend would speak up about the desktop, not the file.
                run = subprocess.run(["ssconvert", str(book), str(target)], capture_output=True, text=True, timeout=300,
                                     env={**os.environ, "GSETTINGS_BACKEND": "memory"})
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stderr.strip(), "", "ssconvert complained")
                self.assertTrue(target.exists())

    def test_libreoffice_reads_every_cell_as_openpyxl_does(self):
        if not shutil.which("libreoffice"):
            self.skipTest("LibreOffice is not installed (apt-get install libreoffice-calc)")
        out = FOLDER / "libreoffice"
        with tempfile.TemporaryDirectory() as profile:
            run = subprocess.run(["libreoffice", "-env:UserInstallation=file://" + profile, "--headless",
                                  "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", str(out)]
                                 + [str(book) for book in BOOKS], capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn("Error", run.stdout + run.stderr)
        for book in BOOKS:
            with self.subTest(book=book.name):
                want = openpyxl_grid(book)
                got = csv_grid(out / (book.stem + ".csv"))
                bad = sorted(k for k in set(want) | set(got) if not same_value(want.get(k), got.get(k)))
                self.assertFalse(bad, ["%s: openpyxl %r, LibreOffice %r" % (k, want.get(k), got.get(k))
                                       for k in bad[:5]])


# The links of the continued-sheets fixture (XlsxFixtures.cpp): column B from
# row 6 on, and the sheet and row each leads to; the anchor row shows the
# link's text in column B.
CONTINUED_LINKS = [
    (6, "PRT-1", "Sheet1", 20), (7, "PRT-2", "Sheet2", 2), (8, "PRT-3", "Sheet2", 9),
    (9, 'PRT-"4"', "Sheet2", 30), (10, "PRT-'5' & <6>", "Sheet2", 31), (11, "PRT-7", "Sheet1", 21),
]
NAME_TARGET = re.compile(r"^'?([^'!]+)'?!\$(\d+):\$(\d+)$")
FORMULA_LINK = re.compile(r'^=HYPERLINK\("#\'([^\']+)\'!A(\d+)",')


def followed(book):
    """(row, text, sheet, row) of every link in column B from row 6 on, as
    openpyxl follows it: a hyperlink's location through the first sheet's
    defined names, a HYPERLINK formula by its place; text is what the cell
    shows (a formula's cached value), sheet "" where the link leads nowhere
    or to a row that does not show its text."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # Gnumeric's resave has no default style
        formulas = openpyxl.load_workbook(book)
        values = openpyxl.load_workbook(book, data_only=True)
    names = {d.name.upper(): d.attr_text for d in formulas.defined_names.definedName if d.localSheetId in (0, None)}
    first = formulas.worksheets[0]
    links = []
    for row in range(6, 6 + len(CONTINUED_LINKS)):
        cell = first.cell(row, 2)
        shown = values.worksheets[0].cell(row, 2).value
        place = None
        if cell.hyperlink is not None:
            match = NAME_TARGET.match(names.get((cell.hyperlink.location or "").upper(), ""))
            if match and match.group(2) == match.group(3):
                place = (match.group(1), int(match.group(2)))
        elif isinstance(cell.value, str) and (match := FORMULA_LINK.match(cell.value)):
            place = (match.group(1), int(match.group(2)))
        reached = place and place[0] in values.sheetnames and values[place[0]].cell(place[1], 2).value == shown
        links.append((row, shown) + (place if reached else ("", 0)))
    return links


class ContinuedSheetLinksReachTheirAnchors(unittest.TestCase):
    """A panel continued on a second sheet: every link, by name or through
    a HYPERLINK formula, leads to its anchor row, in our workbook and in the
    workbook LibreOffice and Gnumeric save again after reading it."""

    BOOK = "continued-sheets"

    def test_openpyxl_follows_every_link(self):
        self.assertEqual(followed(FOLDER / (self.BOOK + ".xlsx")), CONTINUED_LINKS)

    def test_a_file_link_formula_keeps_its_target_and_text(self):
        ws = workbook_reader.open_xlsx(FOLDER / (self.BOOK + ".xlsx")).worksheets[0]
        self.assertEqual(ws.cell(12, 2).value, '=HYPERLINK("drawings/A-100.pdf","A-100.pdf")')
        self.assertEqual((ws.cell(12, 2).font.u, workbook_reader.rgb(ws.cell(12, 2).font.color)), ("single", "0000FF"))

    def test_libreoffice_follows_every_link(self):
        if not shutil.which("libreoffice"):
            self.skipTest("LibreOffice is not installed (apt-get install libreoffice-calc)")
        resaved = workbook_reader.libreoffice_convert(FOLDER / (self.BOOK + ".xlsx"), "xlsx", FOLDER / "lo-resaved",
                                                      beside=False)
        self.assertEqual(followed(resaved), CONTINUED_LINKS)

    def test_gnumeric_follows_every_link(self):
        if not shutil.which("ssconvert"):
            self.skipTest("Gnumeric's ssconvert is not installed (apt-get install gnumeric)")
        resaved = FOLDER / "gnumeric-resaved.xlsx"
        run = subprocess.run(["ssconvert", str(FOLDER / (self.BOOK + ".xlsx")), str(resaved)], capture_output=True,
                             text=True, timeout=300, env={**os.environ, "GSETTINGS_BACKEND": "memory"})
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(followed(resaved), CONTINUED_LINKS)


class TextsReadBackAsWritten(unittest.TestCase):
    def test_every_text(self):
        book = FOLDER / (twins.TEXTS + ".xlsx")
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            ws = workbook_reader.open_xlsx(book).worksheets[0]
        for row, text in enumerate(TEXTS, start=1):
            with self.subTest(row=row):
                self.assertEqual(decoded(ws.cell(row, 1).value), text)
        self.assertEqual([ws.cell(row, 2).value for row in range(1, 5)], [0, -5, 2147483647, 1234567890123])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s XLSX_TWIN_SAVE [unittest arguments]" % sys.argv[0])
    TWIN_SAVE = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
