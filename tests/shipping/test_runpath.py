"""No binary of the build tree or of an installed prefix makes the loader
search a folder that depends on where it is started from: every RUNPATH and
RPATH entry is absolute or starts with $ORIGIN. An empty entry (a "::" or a
trailing ":") or a plain relative one means the current folder, so a library
planted there would run inside gridmint.

A second check plants libraries under the names the engine needs in the
folder gridmint is started from, as an attacker would: the loader never
tries them and gridmint converts the example as usual.

    python3 test_runpath.py BUILD_DIR C_COMPILER
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BUILD = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None
CC = sys.argv.pop(1) if len(sys.argv) > 1 else "cc"
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
# The engine's own dependencies, which the loader looks for with the engine's
# search path.
PLANTED = ("libminizip.so.1", "libpugixml.so.1", "libz.so.1")
PLANTED_SOURCE = """
#include <fcntl.h>
#include <unistd.h>
__attribute__((constructor)) static void planted(void) {
    int fd = open("planted-code-ran", O_WRONLY | O_CREAT, 0600);
    if (fd >= 0) close(fd);
}
"""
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
            self.check_planted_libraries_are_never_tried(Path(prefix) / "bin" / "gridmint")

    def test_planted_libraries_beside_the_build_trees_gridmint(self):
        self.check_planted_libraries_are_never_tried(BUILD / "bin" / "gridmint")

    def check_planted_libraries_are_never_tried(self, gridmint):
        with tempfile.TemporaryDirectory(prefix="sheetforge-planted-") as tmp:
            start = Path(tmp) / "start"
            start.mkdir()
            subprocess.run([CC, "-shared", "-fPIC", "-x", "c", "-", "-o", str(start / PLANTED[0])],
                           input=PLANTED_SOURCE, text=True, check=True)
            for name in PLANTED[1:]:
                (start / name).write_bytes((start / PLANTED[0]).read_bytes())
            (start / "item-structure.xml").write_bytes((EXAMPLES / "item-structure.xml").read_bytes())
            env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
            if os.environ.get("SHEETFORGE_SANITIZE") == "ON":
                # The sanitizers' dlopen searches with its own RPATH, not
                # gridmint's: the engine's folder is named (never the start folder).
                engine = next(gridmint.parent.parent.glob("lib*/libsheetforge.so.1"), gridmint.parent / "x")
                env["LD_LIBRARY_PATH"] = str(engine.parent)
            env.update(APPDATA=str(Path(tmp) / "appdata"), LD_DEBUG="libs", LD_DEBUG_OUTPUT=str(Path(tmp) / "loader"))
            run = subprocess.run([str(gridmint), f"item-structure.xml;{EXAMPLES}/config.xml;jdoe;PKG-1;P;STRUCTURE;Part;S"],
                                 cwd=start, env=env, capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertTrue((start / "PKG-1.xls").is_file(), run.stdout)
            self.assertFalse((start / "planted-code-ran").exists(), "a planted library ran inside gridmint")
            trace = "".join(p.read_text() for p in Path(tmp).glob("loader.*"))
            self.assertIn("libminizip.so.1", trace, "the loader trace is empty")
            tried = [line for line in trace.splitlines()
                     if re.search(r"trying file=(\./|%s/|lib[^/]*$)" % re.escape(str(start)), line)]
            self.assertEqual(tried, [], "the loader looked in the folder gridmint was started from")


if __name__ == "__main__":
    unittest.main()
