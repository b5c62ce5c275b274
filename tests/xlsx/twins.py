"""The workbooks of the differential and reader tests: the same models saved
through our Office Open XML writer (NAME.xlsx) and through the libxlsxwriter
reference (NAME.lxw.xlsx) by xlsx_twin_save, into one temporary folder.

Models: the fixture workbooks of the legacy and of these tests, the shipped
examples, and generated exports of every kind (bench/generator).
"""
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GENERATOR = ROOT / "bench" / "generator" / "generate_export.py"
EXAMPLES = ROOT / "examples"

# Fixture workbooks the reference can store as they are.
FIXTURES = ["sheet", "strings", "fullheight", "names-links", "scopes", "continued-sheets"]
# libxlsxwriter writes U+FFFE raw (not well-formed) and "_x0041_" unescaped:
# this one is checked against the texts it holds instead.
TEXTS = "texts"

# (name, export, configuration, space type, object type)
EXAMPLE_EXPORTS = [
    ("example-items", EXAMPLES / "item-structure.xml", "STRUCTURE", "Part"),
    ("example-docs", EXAMPLES / "doc-collection.xml", "COLLECTION", "Document"),
    ("example-folders", EXAMPLES / "folder-structure.xml", "STRUCTURE", "Folder"),
]
# (generator kind, items, space type, object type)
GENERATED = [
    ("item-structure", 60, "STRUCTURE", "Part"),
    ("item-collection", 40, "COLLECTION", "Part"),
    ("doc-collection", 30, "COLLECTION", "Document"),
    ("folder-structure", 30, "STRUCTURE", "Folder"),
]


def save_all(twin_save, folder):
    """Saves every model twice into folder; returns the names of the models."""
    folder = Path(folder)
    subprocess.run([twin_save, str(folder), "fixtures"], check=True)
    names = list(FIXTURES)
    for name, export, space, object_type in EXAMPLE_EXPORTS:
        subprocess.run([twin_save, str(folder), "export", name, str(export), str(EXAMPLES / "config.xml"), space,
                        object_type], check=True)
        names.append(name)
    for kind, items, space, object_type in GENERATED:
        data = folder / ("data-" + kind)
        subprocess.run([sys.executable, str(GENERATOR), "--kind", kind, "--items", str(items), "--out", str(data)],
                       check=True)
        name = "generated-" + kind
        subprocess.run([twin_save, str(folder), "export", name, str(data / "export.xml"), str(data / "config.xml"),
                        space, object_type], check=True)
        names.append(name)
    return names


def notes(folder, name):
    """What the reference refused: {"name": [...], "link": [...]}, each the
    refused name or URL."""
    refused = {"name": [], "link": []}
    for line in (Path(folder) / (name + ".notes")).read_text(encoding="utf-8").splitlines():
        kind, _, rest = line.partition(" ")
        refused[kind].append(rest.rsplit(": ", 1)[0])
    return refused
