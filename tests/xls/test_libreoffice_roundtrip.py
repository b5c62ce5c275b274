"""The fixture workbooks saved as .xls and as .xlsx, opened by LibreOffice
and saved again as .xlsx: both must come back with the same values, fonts,
fills, borders, merges, names, links and page setup, and render the same
first page. Skips (exit code 77) when LibreOffice is not installed.

Started as `python3 test_libreoffice_roundtrip.py <make_xls_fixtures> [unittest args]`.
"""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import xlsfacts

MAKE_FIXTURES = None
SKIPPED = 77


def setUpModule():
    global FOLDER, TEMP
    TEMP = tempfile.TemporaryDirectory()
    FOLDER = Path(TEMP.name)
    subprocess.run([MAKE_FIXTURES, str(FOLDER), "sheet", "strings"], check=True)


def tearDownModule():
    TEMP.cleanup()


def first_page_pixels(workbook):
    """The first page as LibreOffice prints it, in grey levels."""
    out = FOLDER / (workbook.suffix.lstrip(".") + "-pdf")
    out.mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(["libreoffice", "-env:UserInstallation=file://" + profile, "--headless",
                        "--convert-to", "pdf", "--outdir", str(out), str(workbook)],
                       check=True, capture_output=True, timeout=300)
    image = out / "page"
    subprocess.run(["pdftoppm", "-gray", "-r", "40", "-f", "1", "-l", "1", "-singlefile",
                    str(out / (workbook.stem + ".pdf")), str(image)], check=True)
    data = (out / "page.pgm").read_bytes()
    magic, width, height, _, pixels = data.split(maxsplit=4)
    return int(width), int(height), pixels


class LibreOfficeReadsBothAlike(unittest.TestCase):
    def test_facts_match(self):
        for name in ("sheet", "strings"):
            with self.subTest(fixture=name):
                legacy = xlsfacts.libreoffice_to_xlsx(FOLDER / (name + ".xls"), FOLDER)
                xml = xlsfacts.libreoffice_to_xlsx(FOLDER / (name + ".xlsx"), FOLDER)
                left = xlsfacts.automatic_as_black(xlsfacts.facts_from_xlsx(legacy))
                right = xlsfacts.automatic_as_black(xlsfacts.facts_from_xlsx(xml))
                self.assertEqual(xlsfacts.differences(left, right, width_tolerance=0.05, height_tolerance=0.5), [])
                self.assertTrue(left.cells)

    def test_first_page_renders_the_same(self):
        if not shutil.which("pdftoppm"):
            self.skipTest("pdftoppm (poppler-utils) is not installed")
        w1, h1, legacy = first_page_pixels(FOLDER / "sheet.xls")
        w2, h2, xml = first_page_pixels(FOLDER / "sheet.xlsx")
        self.assertEqual((w1, h1), (w2, h2))
        self.assertGreater(w1, h1)  # landscape
        differing = sum(1 for a, b in zip(legacy, xml) if abs(a - b) > 32)
        self.assertLess(differing / len(legacy), 0.002)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s <make_xls_fixtures> [unittest arguments]" % sys.argv[0])
    if not shutil.which("libreoffice"):
        print("LibreOffice is not installed (apt-get install libreoffice-calc): skipped")
        sys.exit(SKIPPED)
    MAKE_FIXTURES = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
