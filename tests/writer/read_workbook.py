"""Dumps what the writer tests check of a saved workbook, one fact a line:
NAME name row | LINK cell location target | CELL cell value | MERGE range |
PAGE orientation print_area print_titles footer."""
import sys

import openpyxl


def main(path):
    wb = openpyxl.load_workbook(path)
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
    for merged in ws.merged_cells.ranges:
        print("MERGE", str(merged), sep="\t")
    footer = ws.oddFooter.center.text if ws.oddFooter is not None else ""
    print("PAGE", ws.page_setup.orientation, ws.print_area, ws.print_title_rows, footer, sep="\t")


if __name__ == "__main__":
    main(sys.argv[1])
