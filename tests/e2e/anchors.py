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


def column_of(ref):
    return ref.rstrip("0123456789")


def column_texts(zf, part, column):
    """Row -> (shown text, formula or None) of the part's cells in column, and
    cell -> location of its hyperlinks. Each row is dropped once read, so
    that a sheet of a million rows never stands in memory."""
    texts, locations = {}, {}
    width = len(column)
    with zf.open(part) as source:
        for _, element in etree.iterparse(source, tag=(MAIN + "row", MAIN + "hyperlink")):
            if element.tag == MAIN + "hyperlink":
                locations[element.get("ref")] = element.get("location") or ""
                continue
            for c in element:  # by column
                ref = c.get("r")
                if column_of(ref) == column:
                    f = c.find(MAIN + "f")
                    texts[int(ref[width:])] = (cell_text(c), f.text or "" if f is not None else None)
                    break
            element.clear()
            while element.getprevious() is not None:
                del element.getparent()[0]
    return texts, locations


def main_panel_links(package, texts, locations, column, first_row):
    """The links of the main panel: cells of `column` from first_row on,
    down to the first empty one."""
    links = []
    row = first_row
    while texts.get(row, ("", None))[0] != "":
        text, formula = texts[row]
        link = Link(row, text)
        if formula is not None:
            match = FORMULA.match(formula)
            link.formula = True
            if match and match.group(3).replace('""', '"') == text:
                link.sheet, link.target_row = match.group(1).replace("''", "'"), int(match.group(2))
        elif column + str(row) in locations:
            key = locations[column + str(row)].upper()
            link.sheet, link.target_row = package.names.get((0, key)) or package.names.get((None, key)) or ("", 0)
        links.append(link)
        row += 1
    return links


def followed_links(path, column="B", first_row=6):
    """(package, links, followed): the main panel's links, and those that
    reach a block showing their text in column B."""
    with zipfile.ZipFile(path) as zf:
        package = read_package(zf)
        first = package.sheets[0]
        texts, locations = column_texts(zf, package.parts[first], column)
        links = main_panel_links(package, texts, locations, column, first_row)
        identifiers = {first: texts if column == "B" else column_texts(zf, package.parts[first], "B")[0]}
        for sheet in {l.sheet for l in links if l.sheet and l.sheet != first and l.sheet in package.parts}:
            identifiers[sheet] = column_texts(zf, package.parts[sheet], "B")[0]
    followed = [l for l in links
                if l.sheet in identifiers and identifiers[l.sheet].get(l.target_row, ("", None))[0] == l.text]
    return package, links, followed
