"""The workbook gridmint writes under its default ".xls" name is a genuine
legacy workbook: a BIFF8 stream in a compound file that holds what the same
export saved as ".xlsx" holds, opens in LibreOffice without complaint and
prints the same first page."""

import os
import re
import subprocess
import sys
import unittest
from xml.sax.saxutils import escape

import xlrd

import sheetcheck as sc

sys.path.insert(0, str(sc.HERE.parent / "support"))
import workbook_reader  # noqa: E402

CONFIG = sc.EXAMPLES / "config.xml"
DATE_TIME = re.compile(r"\d\d/\d\d/\d{4} \d\d:\d\d:\d\d")
PART_NUMBER = re.compile(r"\b\d{3}-\d{4}\b")  # the example's part numbers
BOF, BIFF8, WORKBOOK_GLOBALS = 0x0809, 0x0600, 0x0005


def setup_string(user, package, project, space, object_type, setup):
    """The setup string as gridmint builds it from its command line."""
    fields = dict(USER_NAME=user, PACKAGE_ID=package, PROJECT_ID=project, SPACE_TYPE=space,
                  OBJECT_TYPE=object_type, SETUP_NAME=setup)
    inner = "".join("<%s>%s</%s>" % (k, escape(v, {'"': "&quot;", "'": "&apos;"}), k) for k, v in fields.items())
    return ("<EXCEL>" + inner + "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/>"
            "<LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>")


def export_as_xlsx(test, run, export_name, space, object_type):
    """The same export as run (same folder, same fields) saved as .xlsx
    through ParseMain; the path of the workbook."""
    # The engine's C entry in a process of its own, logging to the run's APPDATA.
    parse_main = sc.GRIDMINT.parent / "parse_main"
    setup = setup_string("jdoe", "PKG-1001", "PRJ-7", space, object_type, "Standard")
    env = dict(os.environ, APPDATA=str(run.folder.parent / "appdata"))
    proc = subprocess.run([str(parse_main), str(run.folder / export_name), str(CONFIG), setup, ".xlsx"],
                          env=env, capture_output=True, text=True, timeout=120)
    test.assertEqual(proc.returncode, 0, "ParseMain with .xlsx failed:\n" + proc.stderr)
    return run.folder / "PKG-1001.xlsx"


def without_export_date(facts):
    """The two runs differ only in the second the export date shows."""
    facts.cells = {key: (DATE_TIME.sub("<date>", v) if isinstance(v, str) else v, look)
                   for key, (v, look) in facts.cells.items()}
    return facts


def first_page(test, workbook):
    """The page count, the first page's size and its text in layout, as
    LibreOffice prints the workbook."""
    pdf = sc.libreoffice_convert(test, workbook, "pdf")
    info = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    width, height = (float(v) for v in re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", info, re.M).groups())
    text = subprocess.run(["pdftotext", "-layout", "-f", "1", "-l", "1", str(pdf), "-"], check=True,
                          capture_output=True, text=True).stdout
    return pages, (width, height), DATE_TIME.sub("<date>", text)


class LegacyWorkbook(unittest.TestCase):

    def test_same_facts_as_the_xlsx_export(self):
        cases = [("items.xml", sc.FIXTURES / "items.xml", "STRUCTURE", "Part"),
                 ("doc-collection.xml", sc.EXAMPLES / "doc-collection.xml", "COLLECTION", "Document")]
        for name, export, space, object_type in cases:
            with self.subTest(name):
                run = sc.run_export(self, export, CONFIG, space, object_type, setup="Standard")
                content = run.workbook.read_bytes()
                self.assertEqual(content[:4], sc.OLE2_SIGNATURE, "a compound file")
                book = xlrd.open_workbook(str(run.workbook), logfile=open(os.devnull, "w"))
                self.assertEqual(book.biff_version, 80)
                stream = workbook_reader.workbook_stream(run.workbook)
                rtype, data, _ = next(workbook_reader.records(stream))
                self.assertEqual((rtype, data[0] | data[1] << 8, data[2] | data[3] << 8),
                                 (BOF, BIFF8, WORKBOOK_GLOBALS))
                xlsx = export_as_xlsx(self, run, export.name, space, object_type)
                self.assertEqual(xlsx.read_bytes()[:2], b"PK")
                legacy = without_export_date(workbook_reader.facts_from_xls(run.workbook))
                xml = without_export_date(workbook_reader.facts_from_xlsx(xlsx))
                self.assertEqual(workbook_reader.differences(legacy, xml), [])
                self.assertTrue(legacy.links and legacy.names and legacy.merges)
                self.assertEqual(legacy.fit, (True, 1, 0))
                sc.assert_clean_log(self, run)

    def test_example_prints_the_same_first_page(self):
        run = sc.run_export(self, sc.EXAMPLES / "item-structure.xml", CONFIG, "STRUCTURE", "Part",
                            setup="Standard")
        xlsx = export_as_xlsx(self, run, "item-structure.xml", "STRUCTURE", "Part")
        legacy_pages, legacy_size, legacy_text = first_page(self, run.workbook)
        xml_pages, xml_size, xml_text = first_page(self, xlsx)
        self.assertEqual((legacy_pages, legacy_size), (xml_pages, xml_size))
        self.assertGreater(legacy_size[0], legacy_size[1], "landscape")
        # The same text on the first page, row by row. LibreOffice converts a
        # legacy column width a few ten-thousandths of an inch differently,
        # so a text that just fits its line in one file may wrap a word (or
        # after a hyphen) earlier in the other: the characters are compared,
        # and the part numbers in their order.
        self.assertEqual(sorted("".join(legacy_text.split())), sorted("".join(xml_text.split())))
        self.assertEqual(PART_NUMBER.findall(legacy_text), PART_NUMBER.findall(xml_text))
        self.assertGreater(len(PART_NUMBER.findall(legacy_text)), 10)
        # One page wide: the title bar and the last heading of the main panel
        # (column H) are on the first page.
        for shown in ("Product Structure", "Lifecycle Phase", "Exported by", "<date>"):
            self.assertIn(shown, legacy_text)


if __name__ == "__main__":
    sc.main()
