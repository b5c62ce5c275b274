"""Independent reader for the sheet tests: prints what a saved workbook holds,
one fact per line, for the cells named on the command line."""
import sys

import openpyxl


def rgb(color):
    if color is None or color.rgb is None or not isinstance(color.rgb, str):
        return "-"
    return color.rgb[-6:]


def main():
    path, cells = sys.argv[1], sys.argv[2:]
    with open(path, "rb") as stream:  # any extension: the workbooks are named .xls
        book = openpyxl.load_workbook(stream)
    print("sheets", ",".join(book.sheetnames))
    ws = book.worksheets[0]
    for ref in cells:
        c = ws[ref]
        font, fill, border, align = c.font, c.fill, c.border, c.alignment
        print("cell", ref, repr(c.value),
              "bold" if font.b else "-", "italic" if font.i else "-",
              "underline" if font.u else "-", rgb(font.color), f"{font.sz:g}",
              rgb(fill.fgColor) if fill.fill_type == "solid" else "nofill",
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


main()
