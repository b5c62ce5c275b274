"""Follows the main panel's links of a saved Office Open XML workbook to the
detail blocks they lead to, reading the package itself as a stream (lxml
iterparse over the sheet parts), so that a workbook of several million rows
is checked in seconds and little memory.

A main-panel link is a hyperlink whose location is a defined name
(name -> sheet and row) or, past a sheet's hyperlinks, a cell holding
=HYPERLINK("#'Sheet2'!A5","text") whose cached value is that text. A link
is followed when the block's first row on that sheet shows the link's text
in column B (the object's identifier, as the main panel shows it).
"""

import re
import zipfile
from dataclasses import dataclass, field

from lxml import etree

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
RELS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
OFFICE_RELS = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
CELL = re.compile(r"^([A-Z]+)(\d+)$")
NAME_TARGET = re.compile(r"^(?:'((?:[^']|'')+)'|([^!]+))!\$(\d+):\$(\d+)$")
FORMULA = re.compile(r'^HYPERLINK\("#\'((?:[^\']|\'\')+)\'!A(\d+)","((?:[^"]|"")*)"\)$')


@dataclass
class Link:
    row: int
    text: str        # what the linking cell shows
    sheet: str = ""  # where it leads ("" when it leads nowhere)
    target_row: int = 0
    formula: bool = False


@dataclass
class Package:
    sheets: list                                # sheet names in order
    parts: dict                                 # sheet name -> part name
    names: dict = field(default_factory=dict)   # (localSheetId or None, NAME) -> (sheet, row)


def read_package(zf):
    book = etree.fromstring(zf.read("xl/workbook.xml"))
    rels = etree.fromstring(zf.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): "xl/" + r.get("Target").lstrip("/").removeprefix("xl/") for r in rels.iter(RELS + "Relationship")}
    sheets, parts = [], {}
    for s in book.iter(MAIN + "sheet"):
        sheets.append(s.get("name"))
        parts[s.get("name")] = targets[s.get(OFFICE_RELS + "id")]
    package = Package(sheets, parts)
    for n in book.iter(MAIN + "definedName"):
        match = NAME_TARGET.match(n.text or "")
        if not match or match.group(3) != match.group(4):
            continue
        sheet = (match.group(1) or "").replace("''", "'") or match.group(2)
        local = n.get("localSheetId")
        package.names[(int(local) if local is not None else None, n.get("name").upper())] = (sheet, int(match.group(3)))
    return package


def cell_text(c):
    """A cell's shown text: an inline or cached string, or a number."""
    if c.get("t") == "inlineStr":
        return "".join(t.text or "" for t in c.iter(MAIN + "t"))
    v = c.find(MAIN + "v")
    return v.text or "" if v is not None else ""


def stream(zf, part, tags):
    """The part's elements of the given tags, each dropped once seen, so
    that a sheet of a million rows never stands in memory."""
    with zf.open(part) as source:
        for _, element in etree.iterparse(source, tag=tuple(MAIN + t for t in tags + ("row",))):
            if element.tag != MAIN + "row":
                yield element
                continue
            element.clear()
            while element.getprevious() is not None:
                del element.getparent()[0]


def main_panel_links(zf, package, column, first_row):
    """The links of the first sheet's main panel (cells of `column` from
    first_row on, down to the first empty row), by row."""
    part = package.parts[package.sheets[0]]
    texts, formulas, locations = {}, {}, {}
    for element in stream(zf, part, ("c", "hyperlink")):
        ref = element.get("ref") if element.tag == MAIN + "hyperlink" else element.get("r")
        col, row = CELL.match(ref).groups()
        if col != column or int(row) < first_row:
            continue
        if element.tag == MAIN + "hyperlink":
            locations[int(row)] = element.get("location") or ""
            continue
        texts[int(row)] = cell_text(element)
        f = element.find(MAIN + "f")
        if f is not None:
            formulas[int(row)] = f.text or ""
    links = []
    row = first_row
    while texts.get(row, "") != "":
        link = Link(row, texts[row])
        if row in formulas:
            match = FORMULA.match(formulas[row])
            link.formula = True
            if match and match.group(3).replace('""', '"') == link.text:
                link.sheet, link.target_row = match.group(1).replace("''", "'"), int(match.group(2))
        elif row in locations:
            key = locations[row].upper()
            link.sheet, link.target_row = package.names.get((0, key)) or package.names.get((None, key)) or ("", 0)
        links.append(link)
        row += 1
    return links


def block_identifiers(zf, package, wanted):
    """Column B of the wanted (sheet, row) pairs."""
    found = {}
    for sheet in sorted({s for s, _ in wanted}):
        if sheet not in package.parts:
            continue
        rows = {r for s, r in wanted if s == sheet}
        for c in stream(zf, package.parts[sheet], ("c",)):
            col, row = CELL.match(c.get("r")).groups()
            if col == "B" and int(row) in rows:
                found[(sheet, int(row))] = cell_text(c)
    return found


def followed_links(path, column="B", first_row=6):
    """(links, followed): the main panel's links, and those that reach a
    block showing their text."""
    with zipfile.ZipFile(path) as zf:
        package = read_package(zf)
        links = main_panel_links(zf, package, column, first_row)
        found = block_identifiers(zf, package, {(l.sheet, l.target_row) for l in links if l.sheet})
    followed = [l for l in links if l.sheet and found.get((l.sheet, l.target_row)) == l.text]
    return package, links, followed
