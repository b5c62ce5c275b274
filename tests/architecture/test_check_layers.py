"""The layer check on the project as it is, and on copies of it with one
include planted where it must not be: each planted include is named, with
its file, line and the two layers.

Started as `python3 test_check_layers.py [unittest arguments]`.
"""

import shutil
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE))
import check_layers  # noqa: E402

CHECKED = ["engine", "automation", "grouping", "converter"]

# (name, file, planted include, expected end of the line naming it)
PLANTED = [
    ("state reaches up to the run controller", "engine/state/RunLog.cpp", "RunController.hpp",
     "layer sf_state includes RunController.hpp of layer sf_run, above it"),
    ("the model reaches up to the facade", "engine/sheet/model/SheetModel.cpp", "Workbook.hpp",
     "layer sf_sheet_model includes Workbook.hpp of layer sf_sheet_facade, above it"),
    ("a serialiser reaches up to the facade's worksheet", "engine/sheet/xlsx/XlsxSerializer.cpp", "Worksheet.hpp",
     "layer sf_sheet_xlsx includes Worksheet.hpp of layer sf_sheet_facade, above it"),
    ("the reader reaches sideways into the writer", "engine/reader/ExportReader.cpp", "SheetWriter.hpp",
     "layer sf_reader includes SheetWriter.hpp of layer sf_writer, not among its dependencies"),
    ("the grouping library reaches into the engine", "grouping/DesignatorGrouper.cpp", "TextCut.hpp",
     "layer quillon_core includes TextCut.hpp of layer sf_support, not among its dependencies"),
    ("the automation layer reaches up to the grouping library", "automation/Variant.cpp", "quillon.hpp",
     "layer automation includes quillon.hpp of layer quillon_core, above it"),
]


class LayerCheck(unittest.TestCase):
    def copy_of_project(self):
        folder = Path(tempfile.mkdtemp(prefix="sheetforge-layers-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for name in CHECKED:
            shutil.copytree(ROOT / name, folder / name)
        return folder

    def test_the_project_keeps_its_layers(self):
        self.assertEqual(check_layers.check(ROOT), [])

    def test_a_planted_include_is_named(self):
        for name, file, header, expected in PLANTED:
            with self.subTest(name):
                copy = self.copy_of_project()
                source = copy / file
                lines = source.read_text().splitlines(keepends=True)
                # After the file's own first include, where a real one would stand.
                at = next(i for i, line in enumerate(lines) if line.startswith("#include")) + 1
                lines.insert(at, '#include "%s"\n' % header)
                source.write_text("".join(lines))
                self.assertEqual(check_layers.check(copy), ["%s:%d: %s" % (file, at + 1, expected)])

    def test_a_dependency_cycle_is_named(self):
        copy = self.copy_of_project()
        cmake = copy / "engine" / "CMakeLists.txt"
        text = cmake.read_text()
        planted = text.replace("  DEPENDS sf_public sf_support automation pugixml::pugixml)",
                              "  DEPENDS sf_public sf_support automation pugixml::pugixml sf_config)")
        self.assertNotEqual(planted, text, "the xml layer's dependencies moved in engine/CMakeLists.txt")
        cmake.write_text(planted)
        problems = check_layers.check(copy)
        self.assertIn("sf_xml depends on itself through its dependencies", problems)
        self.assertIn("sf_config depends on itself through its dependencies", problems)

    def test_the_command_line_fails_on_a_violation(self):
        copy = self.copy_of_project()
        source = copy / "engine" / "support" / "TextCut.cpp"
        source.write_text('#include "ExportReader.hpp"\n' + source.read_text())
        self.assertEqual(check_layers.main(["check_layers.py", str(copy)]), 1)
        self.assertEqual(check_layers.main(["check_layers.py", str(ROOT)]), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
