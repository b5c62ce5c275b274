"""What a reader sees of a saved workbook, in one comparable shape.

facts_from_xls reads a legacy workbook with xlrd (formatting_info) and the
records xlrd skips (SETUP, FOOTER) from the raw stream; facts_from_xlsx reads
an Office Open XML workbook with openpyxl. Both give a Facts value: the cells
of the first sheet with value and look, merges, column widths, row heights,
sheet-local names, hyperlinks and page setup, in the same units and spellings.
"""

import dataclasses
import os
import struct
import subprocess
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

import openpyxl
import xlrd
import xlrd.compdoc
from openpyxl.utils import get_column_letter

BORDER_STYLES = {0: None, 1: "thin", 2: "medium", 3: "dashed", 4: "dotted", 5: "thick", 6: "double"}
HORIZONTAL = {0: None, 1: "left", 2: "center", 3: "right", 4: "fill", 5: "justify", 6: "centerContinuous",
              7: "distributed"}
VERTICAL = {0: "top", 1: "center", 2: None, 3: "justify", 4: "distributed"}
DEFAULT_ROW_HEIGHT = 15.0
QUIET = open(os.devnull, "w")  # xlrd's log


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


def rgb_hex(rgb):
    return None if rgb is None else "%02X%02X%02X" % tuple(rgb)


# --- legacy workbook -----------------------------------------------------------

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


# --- Office Open XML workbook --------------------------------------------------

def xlsx_color(color):
    if color is None or color.type != "rgb" or not isinstance(color.rgb, str):
        return None
    return color.rgb[-6:].upper()


def xlsx_look(styled):
    font, fill, border, align = styled.font, styled.fill, styled.border, styled.alignment
    solid = fill is not None and fill.fill_type == "solid"
    borders = tuple(getattr(border, edge).style if getattr(border, edge) is not None else None
                    for edge in ("left", "right", "top", "bottom"))
    return Look(bool(font.b), bool(font.i), font.u == "single", xlsx_color(font.color), float(font.sz),
                xlsx_color(fill.fgColor) if solid else None, borders, align.horizontal,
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


# --- running LibreOffice ---------------------------------------------------------

def libreoffice_to_xlsx(source, folder):
    """The workbook as LibreOffice saves it after opening it, as .xlsx."""
    out = Path(folder) / (Path(source).suffix.lstrip(".") + "-lo")
    out.mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(["libreoffice", "-env:UserInstallation=file://" + profile, "--headless",
                        "--convert-to", "xlsx", "--outdir", str(out), str(source)],
                       check=True, capture_output=True, timeout=300)
    return out / (Path(source).stem + ".xlsx")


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


# --- comparing -------------------------------------------------------------------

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
