"""No binary of the build tree or of an installed prefix makes the loader
search a folder that depends on where it is started from: every RUNPATH and
RPATH entry is absolute or starts with $ORIGIN. An empty entry (a "::" or a
trailing ":") or a plain relative one means the current folder, so a library
planted there would run inside gridmint.

    python3 test_runpath.py BUILD_DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BUILD = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None
SEARCH_PATH = re.compile(r"\((RUNPATH|RPATH)\)\s+Library (?:runpath|rpath): \[(.*)\]")


def entry_is_safe(entry):
    """True for an entry that names the same folder wherever the program is started."""
    return entry.startswith("/") or entry.startswith("$ORIGIN") or entry.startswith("${ORIGIN}")


def elf_files(tree):
    for folder, _, names in os.walk(tree):
        for name in names:
            path = Path(folder) / name
            if path.is_symlink() or not path.is_file():
                continue
            try:
                with open(path, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        yield path
            except OSError:
                continue  # a file another test is removing right now


def search_paths(path):
    """The (tag, path list) of each RUNPATH/RPATH the file carries."""
    dynamic = subprocess.run(["readelf", "-d", str(path)], capture_output=True, text=True).stdout
    return SEARCH_PATH.findall(dynamic)


def unsafe_entries(tree):
    """'file: TAG [list]' for each file whose search path has an unsafe entry, and how many files carry one."""
    found, carriers = [], 0
    for path in elf_files(tree):
        for tag, value in search_paths(path):
            carriers += 1
            if not all(entry_is_safe(entry) for entry in value.split(":")):
                found.append(f"{path.relative_to(tree)}: {tag} [{value}]")
    return found, carriers


class EntryRule(unittest.TestCase):
    def test_entries(self):
        cases = [
            ("$ORIGIN", True), ("$ORIGIN/../lib", True), ("${ORIGIN}/lib", True), ("/usr/lib/x", True),
            ("", False), ("lib", False), ("../lib", False), (".", False), ("ORIGIN", False),
        ]
        for entry, safe in cases:
            with self.subTest(entry=entry):
                self.assertEqual(entry_is_safe(entry), safe)


@unittest.skipIf(BUILD is None, "no build folder given")
class SearchPaths(unittest.TestCase):
    def check_tree(self, tree, expected):
        found, carriers = unsafe_entries(tree)
        self.assertEqual(found, [], f"binaries below {tree} search the current folder")
        for name in expected:
            self.assertTrue(any(tree.glob(name)), f"{name} is missing below {tree}")
        self.assertGreaterEqual(carriers, len(expected), "too few binaries carry a search path")

    def test_build_tree(self):
        self.check_tree(BUILD, ["bin/gridmint", "bin/libsheetforge.so.*", "bin/libquillon.so.*"])

    def test_installed_prefix(self):
        with tempfile.TemporaryDirectory(prefix="sheetforge-runpath-") as prefix:
            subprocess.run(["cmake", "--install", str(BUILD), "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
            self.check_tree(Path(prefix), ["bin/gridmint", "lib*/libsheetforge.so.*", "lib*/libquillon.so.*"])


if __name__ == "__main__":
    unittest.main()
