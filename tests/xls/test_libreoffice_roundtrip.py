"""The fixture workbooks saved as .xls and as .xlsx, opened by LibreOffice
and saved again as .xlsx: both must come back with the same values, fonts,
fills, borders, merges, names, links and page setup, and print the same
pages (size, orientation and the text in its place). Skips (exit code 77) when LibreOffice is not installed.

Started as `python3 test_libreoffice_roundtrip.py <make_xls_fixtures> [unittest args]`.
"""

import csv
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import workbook_reader  # noqa: E402

MAKE_FIXTURES = None
SKIPPED = 77


def setUpModule():
    global FOLDER, TEMP
    TEMP = tempfile.TemporaryDirectory()
    FOLDER = Path(TEMP.name)
    subprocess.run([MAKE_FIXTURES, str(FOLDER), "sheet", "strings", "astral"], check=True)


def tearDownModule():
    TEMP.cleanup()


def rendered_pages(workbook):
    """The pages as LibreOffice prints them: the size of each and its text
    in layout (one string a page)."""
    pdf = str(workbook_reader.libreoffice_convert(workbook, "pdf", FOLDER / (workbook.suffix.lstrip(".") + "-pdf"),
                                                  beside=False))
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "99", pdf], check=True, capture_output=True, text=True).stdout
    sizes = [line.split(":", 1)[1].split("pts")[0].strip() for line in info.splitlines()
             if line.startswith("Page") and "size" in line]
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout
    return sizes, text.split("\f")


class LibreOfficeReadsBothAlike(unittest.TestCase):
    def test_facts_match(self):
        for name in ("sheet", "strings"):
            with self.subTest(fixture=name):
                # Both one folder down, so that their relative links change alike.
                legacy = workbook_reader.libreoffice_convert(FOLDER / (name + ".xls"), "xlsx", FOLDER / "xls-lo",
                                                             beside=False)
                xml = workbook_reader.libreoffice_convert(FOLDER / (name + ".xlsx"), "xlsx", FOLDER / "xlsx-lo",
                                                          beside=False)
                left = workbook_reader.automatic_as_black(workbook_reader.facts_from_xlsx(legacy))
                right = workbook_reader.automatic_as_black(workbook_reader.facts_from_xlsx(xml))
                self.assertEqual(workbook_reader.differences(left, right, width_tolerance=0.05, height_tolerance=0.5), [])
                self.assertTrue(left.cells)

    def test_pages_render_the_same(self):
        if not shutil.which("pdftotext"):
            self.skipTest("pdftotext (poppler-utils) is not installed")
        legacy_sizes, legacy_pages = rendered_pages(FOLDER / "sheet.xls")
        xml_sizes, xml_pages = rendered_pages(FOLDER / "sheet.xlsx")
        self.assertEqual(legacy_sizes, xml_sizes)
        width, height = (float(v) for v in legacy_sizes[0].split(" x "))
        self.assertGreater(width, height)  # landscape
        self.assertEqual(legacy_pages, xml_pages)
        self.assertIn("Ünïcødé", legacy_pages[0])

class AstralTexts(unittest.TestCase):
    def test_read_as_written(self):
        """Texts of U+1F600 across the shared string table's record breaks
        (XlsFixtures.hpp): LibreOffice shows each as written."""
        out = FOLDER / "astral-csv"
        with tempfile.TemporaryDirectory() as profile:
            run = subprocess.run(["libreoffice", "--headless", "-env:UserInstallation=" + Path(profile).as_uri(),
                                  "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", str(out),
                                  str(FOLDER / "astral.xls")], capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(out / "astral.csv", encoding="utf-8", newline="") as stream:
            texts = [row[0] for row in csv.reader(stream)]
        self.assertEqual(texts, ["a" * (i % 4) + "\U0001F600" * (1 + (i * 7) % 600) + str(i) for i in range(3000)])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s <make_xls_fixtures> [unittest arguments]" % sys.argv[0])
    if not shutil.which("libreoffice"):
        print("LibreOffice is not installed (apt-get install libreoffice-calc): skipped")
        sys.exit(SKIPPED)
    MAKE_FIXTURES = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
