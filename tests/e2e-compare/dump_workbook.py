"""Dumps what a saved workbook shows, read with openpyxl (the independent
reader), as JSON: every stored cell with its value and effective look, row
heights and formats, column widths and formats, merges, defined names,
hyperlinks and the page setup. Two workbooks with equal dumps look the same
to a user, whatever the file's inner layout (shared or inline strings, order
of names).

    dump_workbook.py BOOK.xlsx OUT.json

The export's own date-time (caption D2) is masked: it changes every run.
"""
import json
import sys

import openpyxl

MASKED = {(2, 4): "<export date-time>"}


def rgb(color):
    if color is None or not isinstance(color.rgb, str):
        return None
    return color.rgb[-6:]


def look(style):
    """The effective look of a cell, row or column style, as one string."""
    font, fill, border, align = style.font, style.fill, style.border, style.alignment
    parts = [
        "b" if font.b else "", "i" if font.i else "", "u" if font.u else "",
        rgb(font.color) or "", "%g" % (font.sz or 11),
        rgb(fill.fgColor) if fill.fill_type == "solid" else "nofill",
        border.left.style or "", border.top.style or "", border.bottom.style or "", border.right.style or "",
        align.horizontal or "", align.vertical or "", "wrap" if align.wrap_text else "",
        style.number_format,
    ]
    return "|".join(parts)


class Looks:
    """Numbers each distinct look in the order first met."""

    def __init__(self):
        self.index = {}

    def of(self, style):
        key = look(style)
        return self.index.setdefault(key, len(self.index))

    def table(self):
        return sorted(self.index, key=self.index.get)


def dump(path):
    with open(path, "rb") as stream:  # the engine names its workbooks .xls
        book = openpyxl.load_workbook(stream)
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


if __name__ == "__main__":
    write(dump(sys.argv[1]), sys.argv[2])
