"""The fixture workbooks saved as .xls and as .xlsx: xlrd reading the legacy
file must see what openpyxl sees in the other one, and the legacy file's own
structure (shared string table, its CONTINUE records and index, the compound
file's allocation table) must be as the format describes it.

Started as `python3 test_xlrd_roundtrip.py <make_xls_fixtures> [unittest args]`.
"""

import csv
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import xlrd

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import workbook_reader  # noqa: E402

MAKE_FIXTURES = None
MAX_RECORD_DATA = 8224
SST, CONTINUE, EXTSST = 0x00FC, 0x003C, 0x00FF


def setUpModule():
    global FOLDER, TEMP
    TEMP = tempfile.TemporaryDirectory()
    FOLDER = Path(TEMP.name)
    subprocess.run([MAKE_FIXTURES, str(FOLDER)], check=True)


def tearDownModule():
    TEMP.cleanup()


def fixture(name):
    return FOLDER / name


def read_sst(stream):
    """The texts of the SST and its CONTINUE records, each with the stream
    position of its first byte, read as the format describes them."""
    chunks, positions, in_sst = [], [], False
    for rtype, data, offset in workbook_reader.records(stream):
        if rtype == SST:
            in_sst = True
        elif rtype != CONTINUE:
            in_sst = False
        if in_sst:
            chunks.append((data, offset + 4))
    data, base = chunks[0]
    total, unique = struct.unpack_from("<II", data, 0)
    chunk, pos, texts = 0, 8, []
    for _ in range(unique):
        if pos == len(chunks[chunk][0]):
            chunk, pos = chunk + 1, 0
        data, base = chunks[chunk]
        positions.append(base + pos)
        count, flags = struct.unpack_from("<HB", data, pos)
        pos += 3
        parts = []
        remaining = count
        while True:
            unit = 2 if flags & 1 else 1
            take = min(remaining, (len(data) - pos) // unit)
            raw = data[pos:pos + take * unit]
            parts.append(raw.decode("utf-16-le") if unit == 2 else raw.decode("latin-1"))
            pos += take * unit
            remaining -= take
            if not remaining:
                break
            chunk, pos = chunk + 1, 1
            data, base = chunks[chunk]
            flags = data[0]
        texts.append("".join(parts))
    return total, unique, texts, positions, len(chunks) - 1


class SameAsOfficeOpenXml(unittest.TestCase):
    def test_every_fact_matches(self):
        for name in ("sheet", "strings"):
            with self.subTest(fixture=name):
                legacy = workbook_reader.facts_from_xls(fixture(name + ".xls"))
                xml = workbook_reader.facts_from_xlsx(fixture(name + ".xlsx"))
                self.assertEqual(workbook_reader.differences(legacy, xml), [])
                self.assertGreater(len(legacy.cells), 50)


class WhatTheSheetShows(unittest.TestCase):
    """The facts the writer relies on, read from the legacy file alone."""

    @classmethod
    def setUpClass(cls):
        cls.facts = workbook_reader.facts_from_xls(fixture("sheet.xls"))

    def look(self, row, col):
        return self.facts.cells[row, col][1]

    def test_looks(self):
        cases = [
            # cell, bold, italic, font colour, size, fill, top, bottom
            ((0, 0), True, False, None, 11.0, None, None, None),        # caption label
            ((3, 0), True, False, "FFFFFF", 14.0, "000000", "thin", "thin"),  # main-panel bar
            ((10, 0), True, True, None, 11.0, "C0C0C0", "thin", "thin"),      # sub-header, bold italic
            ((11, 0), False, False, "969696", 8.0, None, None, None),    # grey label
        ]
        for cell, bold, italic, color, size, fill, top, bottom in cases:
            with self.subTest(cell=cell):
                look = self.look(*cell)
                self.assertEqual((look.bold, look.italic, look.font_color, look.size, look.fill),
                                 (bold, italic, color, size, fill))
                self.assertEqual(look.borders[2:], (top, bottom))
                self.assertEqual((look.horizontal, look.vertical, look.wrap, look.number_format),
                                 ("left", "top", True, "@"))

    def test_values_and_texts_beyond_ascii(self):
        self.assertEqual(self.facts.cells[0, 3][0], "Ünïcødé ✓ 😀")
        self.assertEqual(self.facts.cells[1, 2][0], "部品 ∅ 12 mm")
        self.assertEqual(self.facts.cells[6, 0][0], 2000)

    def test_links_keep_their_targets(self):
        self.assertEqual(self.facts.links[5, 1], ("location", "ID_Item_1"))
        self.assertEqual(self.facts.links[22, 1], ("file", "docs/Spec sheet ü.pdf"))
        self.assertEqual(self.facts.links[24, 1], ("file", "..\\Drawings\\A-100.pdf"))
        link_look = self.look(22, 1)
        self.assertEqual((link_look.font_color, link_look.underline), ("0000FF", True))

    def test_names_and_page_setup(self):
        self.assertIn(("ID_Item_2", 0, "$15:$15"), self.facts.names)
        self.assertEqual((self.facts.print_titles, self.facts.print_area), ("$1:$3", "$A$1:$F$26"))
        self.assertEqual((self.facts.landscape, self.facts.footer), (True, "&P"))
        self.assertEqual(self.facts.fit, (True, 1, 0))  # one page wide, as many pages tall as needed

    def test_widths_heights_merges(self):
        self.assertEqual(self.facts.widths[0], 21.7109375)
        self.assertEqual(self.facts.widths[255], 21.7109375)
        self.assertEqual(self.facts.heights[3], 18.0)
        self.assertGreater(self.facts.heights[6], 15.0 * 5)  # the long wrapped text shows every line
        self.assertIn((3, 0, 3, 6), self.facts.merges)


class SharedStringTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stream = workbook_reader.workbook_stream(fixture("strings.xls"))

    def test_no_record_is_too_long(self):
        longest = max(len(data) for _, data, _ in workbook_reader.records(self.stream))
        self.assertLessEqual(longest, MAX_RECORD_DATA)

    def test_table_runs_over_continue_records_and_reads_back(self):
        total, unique, texts, _, continues = read_sst(self.stream)
        self.assertGreater(continues, 5)
        self.assertEqual(len(texts), unique)
        self.assertEqual(len(set(texts)), unique)
        book = xlrd.open_workbook(fixture("strings.xls"))
        sheet = book.sheet_by_index(0)
        cell_texts = [sheet.cell_value(r, c) for r in range(sheet.nrows) for c in range(sheet.ncols)
                      if sheet.cell_type(r, c) == xlrd.XL_CELL_TEXT]
        self.assertEqual(total, len(cell_texts))
        self.assertEqual(set(texts), set(cell_texts))
        self.assertEqual(len(sheet.cell_value(700, 0)), 16665)  # a text across several records

    def test_index_points_at_text_starts(self):
        _, unique, _, positions, _ = read_sst(self.stream)
        ext = next(data for rtype, data, _ in workbook_reader.records(self.stream) if rtype == EXTSST)
        per_bucket = struct.unpack_from("<H", ext, 0)[0]
        buckets = [struct.unpack_from("<IH", ext, 2 + 8 * i) for i in range((len(ext) - 2) // 8)]
        self.assertEqual(len(buckets), -(-unique // per_bucket))
        record_starts = {offset for _, _, offset in workbook_reader.records(self.stream)}
        for i, (position, in_record) in enumerate(buckets):
            self.assertEqual(position, positions[i * per_bucket])
            self.assertIn(position - in_record, record_starts)


def astral_texts():
    """Column A of the astral fixture (XlsFixtures.hpp), row by row."""
    return ["a" * (i % 4) + "\U0001F600" * (1 + (i * 7) % 600) + str(i) for i in range(3000)]


class AstralTextsAcrossRecordBreaks(unittest.TestCase):
    """A record break never falls inside a surrogate pair: each record's part
    of a text decodes on its own (read_sst decodes strictly), and every
    reader shows the texts as written."""

    def test_every_part_of_a_text_holds_whole_characters(self):
        _, unique, texts, _, continues = read_sst(workbook_reader.workbook_stream(fixture("astral.xls")))
        self.assertEqual(texts, astral_texts())
        self.assertGreater(continues, 400)

    def test_xlrd_reads_them_as_written(self):
        sheet = xlrd.open_workbook(fixture("astral.xls")).sheet_by_index(0)
        self.assertEqual(sheet.col_values(0), astral_texts())

    def test_gnumeric_reads_them_as_written(self):
        if not shutil.which("ssconvert"):
            self.skipTest("Gnumeric's ssconvert is not installed (apt-get install gnumeric)")
        target = FOLDER / "astral-gnumeric.csv"
        run = subprocess.run(["ssconvert", str(fixture("astral.xls")), str(target)], capture_output=True, text=True,
                             timeout=300, env={**os.environ, "GSETTINGS_BACKEND": "memory"})
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(target, encoding="utf-8", newline="") as stream:
            self.assertEqual([row[0] for row in csv.reader(stream)], astral_texts())


class FullHeightSheet(unittest.TestCase):
    def test_every_row_reads_back(self):
        path = fixture("fullheight.xls")
        header = path.read_bytes()[:512]
        self.assertGreater(struct.unpack_from("<I", header, 72)[0], 0)  # allocation table past the header's list
        sheet = xlrd.open_workbook(path).sheet_by_index(0)
        self.assertEqual((sheet.nrows, sheet.ncols), (65536, 8))
        self.assertEqual(sheet.cell_value(65535, 7), 655368)
        self.assertEqual(sheet.cell_value(0, 0), 11)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s <make_xls_fixtures> [unittest arguments]" % sys.argv[0])
    MAKE_FIXTURES = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
