"""The command line is described once in full, in docs/gridmint.1; README's
"Running an export" and `gridmint --help` agree with it. Each claim below is
a pattern that all three texts must hold (blanks and letter case aside), the
wordings that would contradict it must be in none, and where the claim can
be run, gridmint is run to show it. Started as
`python3 test_command_line.py <path to gridmint>`.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
EXAMPLES = ROOT / "examples"
EXPORT_FOLDER = Path("Corvane", "Addin Modules", "Bundlery", "Export")
GRIDMINT = None  # set by main()

ROFF_ESCAPES = {r"\-": "-", r"\(aq": "'", r"\(dq": '"', r"\e": "\\", r"\fB": "", r"\fI": "", r"\fR": "",
                r"\fP": "", r"\ ": " ", r"\(bu": "*"}


def roff_text(source):
    """The man page's words without its markup: font macros joined as they
    are set (.BR a b is "ab"), escapes written as the characters they are."""
    words = []
    for line in source.splitlines():
        if line.startswith(".\\\""):
            continue
        if line.startswith("."):
            macro, _, rest = line.partition(" ")
            args = [a[1:-1] if a.startswith('"') else a for a in re.findall(r'"[^"]*"|\S+', rest)]
            if macro in (".B", ".I", ".SH", ".SS"):
                words.append(" ".join(args))
            elif macro in (".BR", ".RB", ".IR", ".RI", ".BI", ".IB"):
                words.append("".join(args))
            elif macro == ".TP" or macro == ".PP" or macro == ".IP":
                words.append("\n")
            continue
        words.append(line)
    text = " ".join(words)
    for escape, character in ROFF_ESCAPES.items():
        text = text.replace(escape, character)
    return text


def normalised(text):
    return re.sub(r"\s+", " ", text.replace("`", "")).lower()


def readme_section():
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    start = text.index("## Running an export")
    return text[start:text.index("\n## ", start + 1)]


@dataclass
class Claim:
    name: str
    pattern: str                # every text holds it
    contradictions: list = field(default_factory=list)  # no text holds any


CLAIMS = [
    Claim("the fields text is split at every ';' without quoting",
          r"split at every \"?;\"? into eight fields[.,]? (there is no|without) quoting",
          [r"blanks around a field belong to it", r"without quoting or trimming", r"not trimmed"]),
    Claim("blanks around the paths stay, around the other six fields they go",
          r"blanks around (export and config|the two paths) (belong to (the paths|them)|are part of the paths)[;.] "
          r"blanks \(spaces, tabs,? (and )?line ends\) around the other six fields are removed"),
    Claim("fewer than eight fields is refused with exit 2",
          r"fewer than eight fields is (refused|an error) \(exit (status )?2\)"),
    Claim("text after the eighth field is ignored with a warning",
          r"text after the eighth( field)? is ignored(,? and|;) a warning on standard error names it",
          [r"fields after the eighth are ignored\."]),
    Claim("the field options may hold ';'", r"values may hold \"?;"),
    Claim("an unknown option is refused with exit 2",
          r"an unknown option[^.]* refused with its name \(exit (status )?2\)"),
    Claim("--check exits 0, 1 or 3",
          r"0 (when )?a run would succeed without warnings, 1 (when )?it would fail,? (and )?3 (when )?it would "
          r"succeed with warnings"),
    Claim("--version names gridmint and the engine",
          r"versions? of gridmint and (of the|the version of the sheetforge) engine"),
]


class CommandLineDocs(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        helped = subprocess.run([str(GRIDMINT), "--help"], capture_output=True, text=True, timeout=60)
        cls.texts = {
            "gridmint --help": normalised(helped.stdout),
            "docs/gridmint.1": normalised(roff_text((ROOT / "docs" / "gridmint.1").read_text(encoding="utf-8"))),
            "README.md": normalised(readme_section()),
        }

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="sheetforge-cli-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.appdata = self.folder / "appdata"
        (self.appdata / EXPORT_FOLDER).mkdir(parents=True)
        self.export = self.folder / "item-structure.xml"
        shutil.copyfile(EXAMPLES / "item-structure.xml", self.export)

    def gridmint(self, *args):
        env = dict(os.environ, APPDATA=str(self.appdata))
        return subprocess.run([str(GRIDMINT), *args], env=env, capture_output=True, text=True, timeout=120)

    def fields(self, package="PKG-1001", export=None, tail=""):
        return "%s;%s;jdoe;%s;PRJ-7;STRUCTURE;Part;Standard%s" % (export or self.export, EXAMPLES / "config.xml",
                                                                 package, tail)

    def test_every_text_makes_every_claim(self):
        for claim in CLAIMS:
            for where, text in self.texts.items():
                with self.subTest(claim=claim.name, where=where):
                    self.assertRegex(text, claim.pattern)
                    for contradiction in claim.contradictions:
                        self.assertNotRegex(text, contradiction)

    def test_blanks_around_the_six_fields_are_removed_around_the_paths_kept(self):
        run = self.gridmint(self.fields(package=" \tPKG-T \t"))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "%s\n" % (self.folder / "PKG-T.xls"))
        run = self.gridmint("--export", str(self.export), "--config", str(EXAMPLES / "config.xml"),
                            "--package", "  PKG-O ", "--space", "STRUCTURE", "--type", "Part")
        self.assertEqual(run.stdout, "%s\n" % (self.folder / "PKG-O.xls"), run.stderr)
        run = self.gridmint(self.fields(export="%s " % self.export))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn("File %s  was not found" % self.export, run.stderr)

    def test_eight_fields_are_needed_and_a_ninth_is_named(self):
        seven = self.gridmint(self.fields().rpartition(";")[0])
        self.assertEqual(seven.returncode, 2)
        self.assertTrue(seven.stderr.startswith("Error in Gridmint\n"), seven.stderr)
        self.assertIn("7 field(s)", seven.stderr)
        nine = self.gridmint(self.fields(tail=";BOM"))
        self.assertEqual(nine.returncode, 0, nine.stderr)
        self.assertEqual(nine.stderr, 'gridmint: warning: the text after the eighth field is ignored: "BOM"\n')

    def test_the_exit_statuses(self):
        built = self.gridmint(self.fields())
        self.assertEqual((built.returncode, built.stderr), (0, ""))
        self.assertTrue(Path(built.stdout.rstrip("\n")).is_file(), built.stdout)
        failed = self.gridmint(self.fields(export=self.folder / "missing.xml"))
        self.assertEqual(failed.returncode, 1)
        self.assertEqual(failed.stdout, "")
        self.assertTrue(failed.stderr.startswith("gridmint: the export failed; see the log "), failed.stderr)
        for args, reason in (([], "Usage: gridmint"), (["--bogus", self.fields()], 'unknown option "--bogus"')):
            with self.subTest(args=args):
                refused = self.gridmint(*args)
                self.assertEqual(refused.returncode, 2)
                self.assertIn(reason, refused.stderr)
                self.assertEqual(refused.stdout, "")

    def test_a_field_option_may_hold_a_semicolon(self):
        run = self.gridmint("--export", str(self.export), "--config", str(EXAMPLES / "config.xml"),
                            "--package", "P;K", "--space", "STRUCTURE", "--type", "Part", "--setup", "Standard;BOM")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "%s\n" % (self.folder / "P;K.xls"))

    def test_format_xlsx_writes_office_open_xml_named_xlsx(self):
        run = self.gridmint("--format", "xlsx", self.fields())
        self.assertEqual(run.returncode, 0, run.stderr)
        workbook = self.folder / "PKG-1001.xlsx"
        self.assertEqual(run.stdout, "%s\n" % workbook)
        self.assertEqual(workbook.read_bytes()[:2], b"PK")

    def engine_answers(self, run, member):
        if "doesn't support this property or method: %s" % member in run.stderr:
            self.skipTest("the engine does not answer %s yet" % member)

    def test_output_names_the_workbook(self):
        workbook = self.folder / "elsewhere" / "book.xls"
        workbook.parent.mkdir()
        run = self.gridmint("-o", str(workbook), self.fields())
        self.engine_answers(run, "SetOutputFile")
        self.assertEqual((run.returncode, run.stdout), (0, "%s\n" % workbook), run.stderr)
        self.assertTrue(workbook.is_file())
        refused = self.gridmint("-o", str(self.export), self.fields())
        self.assertEqual(refused.returncode, 1, refused.stderr)

    def test_log_names_the_log(self):
        log = self.folder / "my.log"
        run = self.gridmint("--log", str(log), self.fields(export=self.folder / "missing.xml"))
        self.engine_answers(run, "SetLogFile")
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn("was not found", log.read_text(encoding="utf-8"))
        self.assertIn("see the log %s" % log, run.stderr)

    def test_version_names_gridmint_and_the_engine(self):
        version = re.search(r"project\(Sheetforge VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
        run = self.gridmint("--version")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(run.stdout, "gridmint %s\nlibsheetforge %s\n" % (version, version))


def main():
    global GRIDMINT
    if len(sys.argv) < 2:
        sys.exit("usage: %s <path to gridmint> [unittest arguments]" % sys.argv[0])
    GRIDMINT = Path(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
