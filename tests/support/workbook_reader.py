"""The one reader of saved workbooks that every test shares: what a user
opening the file would see, read by independent readers (openpyxl for Office
Open XML, xlrd for the legacy format, LibreOffice to open either as a
spreadsheet program does).

- Opening: open_xlsx (any file name), open_workbook (a legacy workbook is
  opened by LibreOffice first, its links taken from the legacy file itself),
  libreoffice_convert.
- Cells: text, rgb, fill_rgb, style, borders and the sheet's sizes, merges,
  names and print area, in the spellings the tests compare.
- Facts: facts_from_xls and facts_from_xlsx give one comparable Facts value
  for either format (cells with value and look, merges, widths, heights,
  names, links, page setup); differences names where two disagree.
- Dumps: dump and write give the JSON reference of a whole sheet.
- Listings for the C++ tests, one fact a line, from the command line:

      workbook_reader.py cells BOOK [CELL...]   the cells with their look, then
                                                merges, sizes, names, links, page
      workbook_reader.py content BOOK           values, names, links, merges, page
      workbook_reader.py dump BOOK OUT.json     the JSON reference of the sheet
"""

import dataclasses
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.parse
from dataclasses import dataclass, field
from pathlib import Path

import openpyxl
import xlrd
import xlrd.compdoc
from openpyxl.styles.colors import COLOR_INDEX
from openpyxl.utils import get_column_letter

BORDER_STYLES = {0: None, 1: "thin", 2: "medium", 3: "dashed", 4: "dotted", 5: "thick", 6: "double"}
HORIZONTAL = {0: None, 1: "left", 2: "center", 3: "right", 4: "fill", 5: "justify", 6: "centerContinuous",
              7: "distributed"}
VERTICAL = {0: "top", 1: "center", 2: None, 3: "justify", 4: "distributed"}
DEFAULT_ROW_HEIGHT = 15.0
QUIET = open(os.devnull, "w")  # xlrd's log


class ReaderError(Exception):
    """A workbook that cannot be read as a user would open it."""


# --- opening -------------------------------------------------------------------

OLE2_SIGNATURE = b"\xD0\xCF\x11\xE0"  # a compound file: a legacy .xls workbook
LIBREOFFICE_NOISE = ("javaldx",)  # stderr lines of every headless run, harmless


def open_xlsx(path):
    """An Office Open XML workbook under any file name (openpyxl refuses the
    .xls extension the engine gives its workbooks by default)."""
    with open(path, "rb") as stream:
        return openpyxl.load_workbook(io.BytesIO(stream.read()))


def libreoffice_convert(path, target, folder, beside=True):
    """Path of the workbook converted by headless LibreOffice to `target`
    ("xlsx", "pdf") in `folder`; ReaderError when LibreOffice reports any
    problem opening it. LibreOffice writes relative file links relative to
    the output folder: with `beside` the workbook is first copied into the
    folder, so that they keep their targets (a workbook of the target's own
    format cannot be, its copy would be overwritten); without, every
    converted workbook is one folder further down. Each conversion has a
    private profile, so that parallel tests never share one."""
    if shutil.which("libreoffice") is None:
        raise ReaderError("libreoffice not found (apt-get install libreoffice-calc)")
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    source = Path(path)
    if beside:
        if source.suffix.lower() == "." + target:
            raise ReaderError("%s is a %s workbook already: converted beside itself it would be overwritten"
                              % (path, target))
        source = folder / source.name
        if source.resolve() != Path(path).resolve():
            shutil.copyfile(path, source)
    with tempfile.TemporaryDirectory() as profile:
        proc = subprocess.run(["libreoffice", "--headless", "-env:UserInstallation=" + Path(profile).as_uri(),
                               "--convert-to", target, "--outdir", str(folder), str(source)],
                              capture_output=True, text=True, timeout=300)
    problems = [line for line in proc.stderr.splitlines()
                if line.strip() and not any(noise in line for noise in LIBREOFFICE_NOISE)]
    converted = folder / (source.stem + "." + target)
    if proc.returncode != 0 or problems:
        raise ReaderError("LibreOffice on %s (exit %d):\n%s" % (path, proc.returncode, proc.stderr))
    if not converted.is_file():
        raise ReaderError("LibreOffice made no %s of %s:\n%s" % (target, path, proc.stdout))
    return converted


def open_workbook(path, folder):
    """The workbook as openpyxl sees it, whatever its format: a legacy workbook
    is first saved again as Office Open XML by LibreOffice (in `folder`),
    which also shows that a spreadsheet program opens it."""
    path = Path(path)
    if not path.is_file():
        raise ReaderError("no workbook at %s" % path)
    content = path.read_bytes()
    if content[:4] == OLE2_SIGNATURE:
        wb = openpyxl.load_workbook(libreoffice_convert(path, "xlsx", folder))
        take_legacy_links(path, wb.worksheets[0])
        return wb
    if content[:2] != b"PK":
        raise ReaderError("%s is neither a legacy nor an Office Open XML workbook" % path)
    return openpyxl.load_workbook(io.BytesIO(content))


def take_legacy_links(path, ws):
    """LibreOffice saves a file link percent-encoded ("A-100%20rev%20C.pdf",
    whatever it read), so the link targets are taken from the legacy file
    itself, read with xlrd; LibreOffice must have kept every link on its
    cell, to the same target once decoded."""
    sheet = xlrd.open_workbook(str(path), formatting_info=True, logfile=QUIET).sheet_by_index(0)
    legacy = {(link.frowx + 1, link.fcolx + 1): link for link in sheet.hyperlink_list}
    converted = {(c.row, c.column): c for row in ws.iter_rows() for c in row if c.hyperlink is not None}
    if sorted(converted) != sorted(legacy):
        raise ReaderError("the cells with a hyperlink after LibreOffice: %s, in the file: %s"
                          % (sorted(converted), sorted(legacy)))
    for key, link in legacy.items():
        hyperlink = converted[key].hyperlink
        if link.type == "workbook":
            if hyperlink.location != link.textmark:
                raise ReaderError("link location at %s: %r != %r" % (key, hyperlink.location, link.textmark))
        else:
            if urllib.parse.unquote(hyperlink.target or "") != link.url_or_path:
                raise ReaderError("link target at %s: %r != %r" % (key, hyperlink.target, link.url_or_path))
            hyperlink.target = link.url_or_path


# --- cells -----------------------------------------------------------------------

def text(cell):
    """A cell's value as text, "" for an empty cell; numbers as written."""
    v = cell.value
    return "" if v is None else str(v)


def rgb(color):
    """A colour as six hex digits, from an RGB or a palette-indexed colour;
    None for an automatic or theme colour."""
    if color is None:
        return None
    if color.type == "rgb" and isinstance(color.rgb, str):
        return color.rgb[-6:].upper()
    if color.type == "indexed" and color.indexed is not None and color.indexed < len(COLOR_INDEX):
        return COLOR_INDEX[color.indexed][-6:].upper()
    return None


def stored_rgb(color):
    """The last six digits of the colour's rgb field as the file stores it
    (a theme colour shows its placeholder); None without one."""
    if color is None or not isinstance(color.rgb, str):
        return None
    return color.rgb[-6:]


def fill_rgb(cell):
    f = cell.fill
    if f is None or f.fill_type != "solid":
        return None
    return rgb(f.fgColor)


def style(cell):
    """"Bold", "Bold Italic", "Italic" or "" as the spreadsheet names them."""
    b, i = bool(cell.font.b), bool(cell.font.i)
    return {(True, True): "Bold Italic", (True, False): "Bold", (False, True): "Italic"}.get((b, i), "")


def has_top_bottom(cell):
    return cell.border.top.style is not None and cell.border.bottom.style is not None


def column_width(ws, letter):
    """The width of a column; openpyxl files a run of equal columns under its
    first letter with min and max."""
    index = ord(letter) - ord("A") + 1
    for dim in ws.column_dimensions.values():
        if dim.min is not None and dim.max is not None and dim.min <= index <= dim.max:
            return dim.width
    return None


def print_area(ws):
    """The print area as one address text (openpyxl 3.0 gives a list)."""
    area = ws.print_area
    return ",".join(area) if isinstance(area, (list, tuple)) else (area or "")


def merged(ws):
    return {str(r) for r in ws.merged_cells.ranges}


def defined_names(wb, ws):
    """Names visible on the sheet (its own and the workbook's), name -> refers-to."""
    names = {}
    if hasattr(ws, "defined_names") and isinstance(getattr(ws, "defined_names"), dict):
        for n, d in ws.defined_names.items():  # openpyxl >= 3.1
            names[n] = d.attr_text
        for n, d in wb.defined_names.items():
            names.setdefault(n, d.attr_text)
    else:
        index = wb.worksheets.index(ws)
        for d in wb.defined_names.definedName:
            if d.localSheetId in (None, index):
                names[d.name] = d.attr_text
    return names


def referred_row(refers_to):
    """The row number a name refers to when it names one whole row, else None."""
    m = re.fullmatch(r"(?:'?[^!]*'?!)?\$?(\d+):\$?(\d+)", refers_to or "")
    if not m or m.group(1) != m.group(2):
        return None
    return int(m.group(1))


# --- facts -----------------------------------------------------------------------

@dataclass(frozen=True)
class Look:
    bold: bool
    italic: bool
    underline: bool
    font_color: object  # "RRGGBB" or None (automatic)
    size: float
    fill: object        # "RRGGBB" of a solid fill, or None
    borders: tuple      # left, right, top, bottom line styles
    horizontal: object
    vertical: object
    wrap: bool
    number_format: str


@dataclass
class Facts:
    cells: dict = field(default_factory=dict)      # (row, col) 0-based -> (value, Look)
    row_looks: dict = field(default_factory=dict)  # row -> Look of a formatted row
    merges: set = field(default_factory=set)       # (row1, col1, row2, col2) inclusive
    widths: dict = field(default_factory=dict)     # col -> width in characters (the files' unit)
    heights: dict = field(default_factory=dict)    # row -> points, rows other than the default
    names: set = field(default_factory=set)        # (name, sheet index, "$11:$11")
    links: dict = field(default_factory=dict)      # (row, col) -> ("location", name) or ("file", path)
    landscape: bool = False
    footer: str = ""                               # the centre section, "&P"
    print_area: str = ""
    print_titles: str = ""
    fit: tuple = (False, 1, 1)                     # fit to pages; pages wide, tall (0 = as many as needed)


def rgb_hex(triple):
    return None if triple is None else "%02X%02X%02X" % tuple(triple)


# --- facts of a legacy workbook -------------------------------------------------------

def records(stream):
    """(type, data, offset) of every record of a BIFF stream."""
    pos = 0
    while pos + 4 <= len(stream):
        rtype, size = struct.unpack_from("<HH", stream, pos)
        yield rtype, stream[pos + 4:pos + 4 + size], pos
        pos += 4 + size


def workbook_stream(path):
    data = Path(path).read_bytes()
    return bytes(xlrd.compdoc.CompDoc(data, logfile=QUIET).get_named_stream("Workbook"))


def unicode_string16(data):
    count, flags = struct.unpack_from("<HB", data, 0)
    body = data[3:]
    return body[:count].decode("latin-1") if not flags & 1 else body[:2 * count].decode("utf-16-le")


def footer_centre(text):
    return text[2:] if text.startswith("&C") else text


def xls_look(book, xf_index):
    xf = book.xf_list[xf_index]
    font = book.font_list[xf.font_index]
    color = None if font.colour_index == 0x7FFF else rgb_hex(book.colour_map.get(font.colour_index))
    fill = None
    if xf.background.fill_pattern == 1:
        fill = rgb_hex(book.colour_map.get(xf.background.pattern_colour_index))
    b = xf.border
    borders = tuple(BORDER_STYLES[s] for s in (b.left_line_style, b.right_line_style, b.top_line_style,
                                               b.bottom_line_style))
    return Look(bool(font.bold), bool(font.italic), font.underline_type == 1, color, font.height / 20.0, fill,
                borders, HORIZONTAL[xf.alignment.hor_align], VERTICAL[xf.alignment.vert_align],
                bool(xf.alignment.text_wrapped), book.format_map[xf.format_key].format_str)


def a1_of_ref(coords):
    _, _, r1, r2, c1, c2 = coords
    if c1 == 0 and c2 == 256:
        return "$%d:$%d" % (r1 + 1, r2)
    return "$%s$%d:$%s$%d" % (get_column_letter(c1 + 1), r1 + 1, get_column_letter(c2), r2)


def facts_from_xls(path):
    book = xlrd.open_workbook(path, formatting_info=True, logfile=QUIET)
    sheet = book.sheet_by_index(0)
    facts = Facts()
    for row in range(sheet.nrows):
        for col in range(sheet.row_len(row)):
            cell = sheet.cell(row, col)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            value = int(cell.value) if cell.ctype == xlrd.XL_CELL_NUMBER else cell.value
            if cell.ctype == xlrd.XL_CELL_BLANK:
                value = None
            facts.cells[row, col] = (value, xls_look(book, cell.xf_index))
    for row, info in sheet.rowinfo_map.items():
        if info.has_default_xf_index:
            facts.row_looks[row] = xls_look(book, info.xf_index)
        if info.height / 20.0 != DEFAULT_ROW_HEIGHT:
            facts.heights[row] = info.height / 20.0
    for col, info in sheet.colinfo_map.items():
        facts.widths[col] = info.width / 256.0
    facts.merges = {(r1, c1, r2 - 1, c2 - 1) for r1, r2, c1, c2 in sheet.merged_cells}
    for name in book.name_obj_list:
        ref = a1_of_ref(name.result.value[0].coords)
        if name.name == "Print_Area":
            facts.print_area = ref
        elif name.name == "Print_Titles":
            facts.print_titles = ref
        else:
            facts.names.add((name.name, name.scope, ref))
    for link in sheet.hyperlink_list:
        target = ("location", link.textmark) if link.type == "workbook" else ("file", link.url_or_path)
        facts.links[link.frowx, link.fcolx] = target
    in_sheet, fit_to_page = False, False
    for rtype, data, _ in records(workbook_stream(path)):
        if rtype == 0x0809:
            in_sheet = struct.unpack_from("<H", data, 2)[0] == 0x0010
        elif in_sheet and rtype == 0x0015 and data:
            facts.footer = footer_centre(unicode_string16(data))
        elif in_sheet and rtype == 0x0081:
            fit_to_page = bool(struct.unpack_from("<H", data, 0)[0] & 0x0100)
        elif in_sheet and rtype == 0x00A1:
            options = struct.unpack_from("<H", data, 10)[0]
            facts.landscape = not options & 0x02 and not options & 0x04
            wide, tall = struct.unpack_from("<HH", data, 6)
            facts.fit = (fit_to_page, wide, tall)
        elif in_sheet and rtype == 0x000A:
            break
    return reduce_merged(facts)


# --- facts of an Office Open XML workbook ----------------------------------------------

def xlsx_look(styled):
    font, fill, border, align = styled.font, styled.fill, styled.border, styled.alignment
    solid = fill is not None and fill.fill_type == "solid"
    borders = tuple(getattr(border, edge).style if getattr(border, edge) is not None else None
                    for edge in ("left", "right", "top", "bottom"))
    return Look(bool(font.b), bool(font.i), font.u == "single", rgb(font.color), float(font.sz),
                rgb(fill.fgColor) if solid else None, borders, align.horizontal,
                None if align.vertical == "bottom" else align.vertical, bool(align.wrap_text),
                styled.number_format)


def a1_of_text(text):
    ref = text.split("!")[-1]
    return ref


def facts_from_xlsx(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    facts = Facts()
    for (row, col), cell in sheet._cells.items():
        value = cell.value
        if isinstance(value, float) and value.is_integer():
            value = int(value)
        if value == "" and cell.data_type == "s":
            value = ""
        facts.cells[row - 1, col - 1] = (value, xlsx_look(cell))
        if cell.hyperlink is not None:
            link = cell.hyperlink
            facts.links[row - 1, col - 1] = ("location", link.location) if link.location else ("file", link.target)
    for row, dim in sheet.row_dimensions.items():
        if dim.customFormat:
            facts.row_looks[row - 1] = xlsx_look(dim)
        if dim.height is not None and dim.height != DEFAULT_ROW_HEIGHT:
            facts.heights[row - 1] = float(dim.height)
    for dim in sheet.column_dimensions.values():
        if dim.width is None or dim.min is None:
            continue
        for col in range(dim.min, min(dim.max, 256) + 1):
            facts.widths[col - 1] = round(dim.width * 256) / 256.0
    facts.merges = {(m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1) for m in sheet.merged_cells.ranges}
    for name in book.defined_names.definedName:
        ref = a1_of_text(name.attr_text).replace("'", "")
        if name.name == "_xlnm.Print_Area":
            facts.print_area = ref
        elif name.name == "_xlnm.Print_Titles":
            facts.print_titles = ref
        else:
            facts.names.add((name.name, name.localSheetId, ref))
    if not facts.print_area and sheet.print_area:
        area = sheet.print_area
        facts.print_area = a1_of_text(area if isinstance(area, str) else ",".join(area))
    if not facts.print_titles and sheet.print_title_rows:
        facts.print_titles = a1_of_text(sheet.print_title_rows)
    facts.landscape = sheet.page_setup.orientation == "landscape"
    footer = sheet.oddFooter
    facts.footer = footer.center.text if footer is not None and footer.center.text else ""
    # An absent fitToWidth or fitToHeight means 1 page.
    fit_pr, setup = sheet.sheet_properties.pageSetUpPr, sheet.page_setup
    facts.fit = (bool(fit_pr is not None and fit_pr.fitToPage), 1 if setup.fitToWidth is None else int(setup.fitToWidth),
                 1 if setup.fitToHeight is None else int(setup.fitToHeight))
    return reduce_merged(facts)


def reduce_merged(facts):
    """Cells inside a merged block other than its first show only the
    block's edges (openpyxl keeps no more of them)."""
    for r1, c1, r2, c2 in facts.merges:
        for row in range(r1, r2 + 1):
            for col in range(c1, c2 + 1):
                if (row, col) != (r1, c1) and (row, col) in facts.cells:
                    value, look = facts.cells[row, col]
                    facts.cells[row, col] = (value, ("merged", look.borders))
    return facts


# --- comparing facts ---------------------------------------------------------------

def automatic_as_black(facts):
    """LibreOffice spells the automatic font colour of a default font given
    as a theme colour (as the other format's writer does) as black."""
    def black(look):
        return dataclasses.replace(look, font_color="000000") if isinstance(look, Look) and look.font_color is None else look
    facts.cells = {key: (value, black(look)) for key, (value, look) in facts.cells.items()}
    facts.row_looks = {key: black(look) for key, look in facts.row_looks.items()}
    return facts


def differences(left, right, width_tolerance=0.0, height_tolerance=0.0, limit=20):
    """Readable lines naming every fact where left and right disagree."""
    out = []
    for key in sorted(set(left.cells) | set(right.cells)):
        a, b = left.cells.get(key), right.cells.get(key)
        if a is None or b is None:
            # A reader may drop an empty cell that shows nothing.
            value, look = a or b
            if value is None and isinstance(look, Look) and look.fill is None and not any(look.borders):
                continue
        if a != b:
            out.append("cell %s: %r != %r" % (key, a, b))
    for name in ("row_looks", "merges", "names", "links", "landscape", "footer", "print_area", "print_titles", "fit"):
        a, b = getattr(left, name), getattr(right, name)
        if a != b:
            out.append("%s: %r != %r" % (name, a, b))
    for what, tolerance in (("widths", width_tolerance), ("heights", height_tolerance)):
        a, b = getattr(left, what), getattr(right, what)
        for key in sorted(set(a) | set(b)):
            default = 0 if what == "widths" else DEFAULT_ROW_HEIGHT
            if abs(a.get(key, default) - b.get(key, default)) > tolerance:
                out.append("%s[%s]: %r != %r" % (what, key, a.get(key), b.get(key)))
    return out[:limit]


# --- dumps -----------------------------------------------------------------------

# The export's own date-time (caption D2) changes every run.
MASKED = {(2, 4): "<export date-time>"}


def look(styled):
    """The effective look of a cell, row or column style, as one string."""
    font, fill, border, align = styled.font, styled.fill, styled.border, styled.alignment
    parts = [
        "b" if font.b else "", "i" if font.i else "", "u" if font.u else "",
        stored_rgb(font.color) or "", "%g" % (font.sz or 11),
        stored_rgb(fill.fgColor) if fill.fill_type == "solid" else "nofill",
        border.left.style or "", border.top.style or "", border.bottom.style or "", border.right.style or "",
        align.horizontal or "", align.vertical or "", "wrap" if align.wrap_text else "",
        styled.number_format,
    ]
    return "|".join(parts)


class Looks:
    """Numbers each distinct look in the order first met."""

    def __init__(self):
        self.index = {}

    def of(self, styled):
        key = look(styled)
        return self.index.setdefault(key, len(self.index))

    def table(self):
        return sorted(self.index, key=self.index.get)


def dump(path):
    """What a saved workbook shows, as JSON-ready data: every stored cell with
    its value and look, row heights and formats, column widths and formats,
    merges, defined names, hyperlinks and the page setup. Two workbooks with
    equal dumps look the same to a user, whatever the file's inner layout
    (shared or inline strings, order of names)."""
    book = open_xlsx(path)
    ws = book.worksheets[0]
    looks = Looks()
    cells = []
    # The sheet's dimension spans every column (a formatted "rest of the
    # columns"): walk the stored cells, not the whole grid.
    for (row, col), cell in sorted(ws._cells.items()):
        value = MASKED.get((row, col), cell.value)
        cells.append([row, col, value, looks.of(cell)])
    rows = []
    for row, dim in sorted(ws.row_dimensions.items()):
        if dim.height is not None or dim.s:
            rows.append([row, dim.height, looks.of(dim) if dim.s else None])
    columns = []
    for _, dim in sorted(ws.column_dimensions.items(), key=lambda item: item[1].min or 0):
        columns.append([dim.min, dim.max, round(dim.width or 0, 4), looks.of(dim) if dim.style_id else None])
    links = []
    for (row, col), cell in sorted(ws._cells.items()):
        if cell.hyperlink is not None:
            links.append([cell.coordinate, cell.hyperlink.location, cell.hyperlink.target])
    names = sorted([n.name, n.localSheetId, n.attr_text] for n in book.defined_names.definedName)
    return {
        "sheets": book.sheetnames,
        "looks": looks.table(),
        "cells": cells,
        "rows": rows,
        "columns": columns,
        "merges": sorted(str(m) for m in ws.merged_cells.ranges),
        "names": names,
        "links": links,
        "page": {
            "orientation": ws.page_setup.orientation,
            "titles": ws.print_title_rows,
            "area": ws.print_area,
            "footer": ws.oddFooter.center.text,
            "fit": [ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else None,
                    ws.page_setup.fitToWidth, ws.page_setup.fitToHeight],
        },
    }


def write(data, path):
    """One line per cell, row and link: a small, reviewable reference file."""
    with open(path, "w", encoding="utf-8") as out:
        out.write("{\n")
        keys = list(data)
        for k, key in enumerate(keys):
            value = data[key]
            out.write("%s: " % json.dumps(key))
            if isinstance(value, list) and len(value) > 1 and key != "sheets":
                out.write("[\n" + ",\n".join(json.dumps(v, ensure_ascii=False) for v in value) + "\n]")
            else:
                out.write(json.dumps(value, ensure_ascii=False))
            out.write(",\n" if k + 1 < len(keys) else "\n")
        out.write("}\n")


# --- listings for the C++ tests ---------------------------------------------------

def list_cells(path, refs):
    """The named cells with value and look, then the sheet's merges, sizes,
    names, links and page setup; one fact a line."""
    book = open_xlsx(path)
    print("sheets", ",".join(book.sheetnames))
    ws = book.worksheets[0]
    for ref in refs:
        c = ws[ref]
        font, fill, border, align = c.font, c.fill, c.border, c.alignment
        print("cell", ref, repr(c.value),
              "bold" if font.b else "-", "italic" if font.i else "-",
              "underline" if font.u else "-", stored_rgb(font.color) or "-", f"{font.sz:g}",
              (stored_rgb(fill.fgColor) or "-") if fill.fill_type == "solid" else "nofill",
              border.top.style or "-", border.bottom.style or "-",
              align.horizontal or "-", align.vertical or "-",
              "wrap" if align.wrap_text else "-", c.number_format)
    print("merges", ",".join(sorted(str(m) for m in ws.merged_cells.ranges)))
    for row in sorted(ws.row_dimensions):
        if ws.row_dimensions[row].height is not None:
            print("height", row, f"{ws.row_dimensions[row].height:g}")
    for letter, dim in sorted(ws.column_dimensions.items()):
        print("width", letter, dim.min, dim.max, f"{dim.width:.2f}")
    for name in book.defined_names.definedName:
        print("name", name.name, name.localSheetId, name.attr_text)
    for row in ws.iter_rows():
        for c in row:
            if c.hyperlink is not None:
                print("link", c.coordinate, c.hyperlink.location or "-", c.hyperlink.target or "-")
    print("orientation", ws.page_setup.orientation)
    print("titles", ws.print_title_rows)
    print("area", ws.print_area)
    print("footer", ws.oddFooter.center.text)
    # An absent fitToWidth or fitToHeight means 1 page (the file format's default).
    setup = ws.page_setup
    print("fit", ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else None,
          1 if setup.fitToWidth is None else setup.fitToWidth, 1 if setup.fitToHeight is None else setup.fitToHeight)


def list_content(path):
    """Tab-separated, one fact a line: SHEET title count | NAME name refers-to
    (print names left out) | LINK cell location target | CELL cell value |
    MERGE range | PAGE orientation print_area print_titles footer."""
    wb = open_xlsx(path)
    ws = wb.worksheets[0]
    print("SHEET", ws.title, len(wb.worksheets), sep="\t")
    for dn in wb.defined_names.definedName:
        if dn.name.startswith("_xlnm"):
            continue
        print("NAME", dn.name, dn.attr_text, sep="\t")
    for row in ws.iter_rows():
        for cell in row:
            if cell.hyperlink is not None:
                print("LINK", cell.coordinate, cell.hyperlink.location or "", cell.hyperlink.target or "", sep="\t")
            if cell.value is not None:
                print("CELL", cell.coordinate, repr(cell.value), sep="\t")
    for m in ws.merged_cells.ranges:
        print("MERGE", str(m), sep="\t")
    footer = ws.oddFooter.center.text if ws.oddFooter is not None else ""
    print("PAGE", ws.page_setup.orientation, ws.print_area, ws.print_title_rows, footer, sep="\t")


def main(argv):
    listings = {
        "cells": lambda args: list_cells(args[0], args[1:]),
        "content": lambda args: list_content(args[0]),
        "dump": lambda args: write(dump(args[0]), args[1]),
    }
    if len(argv) < 3 or argv[1] not in listings:
        sys.exit(__doc__)
    listings[argv[1]](argv[2:])


if __name__ == "__main__":
    main(sys.argv)
