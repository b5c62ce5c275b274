#!/usr/bin/env python3
"""Generates realistic exports and a matching configuration for benchmarks.

    generate_export.py --kind item-structure --items 20000 --seed 7 --out DIR

writes DIR/export.xml and DIR/config.xml. Kinds: item-structure,
item-collection, doc-collection, folder-structure. The same seed and size
always give the same files.
"""
import argparse
import os
import random
from xml.sax.saxutils import quoteattr

NAMES = {
    "ITEM": "Part", "ITEM_PS_DEF": "BOMLine", "ITEM_MNF": "PartManufacturer",
    "ITM_VND_MNF": "PartSupplier", "ITEM_DOC": "PartDocument", "ITEM_FOLDER": "PartFolder",
    "LOCAL_ALTERNATE_ITEM": "LocalAlternate", "REF_DES_DEF": "RefDes",
    "DOC": "Document", "DOC_PS": "DocStructure", "DOC_DATASET": "DocDataset",
    "DOC_ITEM": "DocPart", "DOC_FOLDER": "DocFolder", "DATASET": "Dataset",
    "DOC_DOC": "DocReference", "FOLDER": "Folder", "FOLDER_PS": "FolderStructure",
    "FOLDER_ITEM": "FolderPart", "FOLDER_DOC": "FolderDocument", "FOLDER_FOLDER": "FolderReference",
}
ITEM_ATTRS = ["Material", "Finish", "Weight", "Unit", "Lifecycle", "Category", "Owner", "Created"]
DOC_ATTRS = ["DocType", "Status", "Author", "Released"]
FILE_ATTRS = ["Format", "Size", "Checksum"]
FOLDER_ATTRS = ["Owner", "Purpose"]
MNF_ATTRS = ["Country", "Status"]
VND_ATTRS = ["LeadTime", "Price"]
PREFIXES = ["R", "C", "U", "TP", "L", "D"]
WORDS = ["bracket", "housing", "resistor", "capacitor", "board", "cable", "screw", "panel",
         "connector", "sensor", "shield", "spacer", "gasket", "fan", "relay", "switch"]


def attrs(pairs):
    return "".join(f" {name}={quoteattr(str(value))}" for name, value in pairs)


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.serial = 0

    def next_id(self, prefix):
        self.serial += 1
        return f"{prefix}-{self.serial:06d}"

    def words(self, n=3):
        return " ".join(self.rng.choice(WORDS) for _ in range(n)).capitalize()

    def item_open(self, out, ident):
        r = self.rng
        fields = [("PartNumber", ident), ("Rev", r.choice("ABCDE")), ("Description", self.words())]
        fields += [(a, f"{a.lower()}-{r.randint(1, 99)}") for a in ITEM_ATTRS]
        fields += [("ItemClass", r.choice(["Mechanical", "Electrical", "Assembly"]))]
        out.append(f"<{NAMES['ITEM']}{attrs(fields)}>")

    def item_relations(self, out):
        r = self.rng
        n_mnf = r.randint(0, 3)
        for m in range(n_mnf):
            key = f"MPN-{self.serial}-{m}"
            out.append(f"<{NAMES['ITEM_MNF']}{attrs([('MPN', key)] + [(a, r.randint(1, 9)) for a in MNF_ATTRS])}>"
                       f"<Manufacturer{attrs([('MfrId', f'M{r.randint(1, 400)}'), ('MfrName', self.words(2))])}/>"
                       f"</{NAMES['ITEM_MNF']}>")
            for v in range(r.randint(0, 2)):
                out.append(f"<{NAMES['ITM_VND_MNF']}{attrs([('MfrKey', key), ('SPN', f'SPN-{self.serial}-{m}-{v}')] + [(a, r.randint(1, 99)) for a in VND_ATTRS])}>"
                           f"<Supplier{attrs([('SupId', f'S{r.randint(1, 300)}'), ('SupName', self.words(2))])}/>"
                           f"<Tied/></{NAMES['ITM_VND_MNF']}>")
        for v in range(r.randint(0, 1)):
            out.append(f"<{NAMES['ITM_VND_MNF']}{attrs([('SPN', f'SPN-{self.serial}-own-{v}')] + [(a, r.randint(1, 99)) for a in VND_ATTRS])}>"
                       f"<Supplier{attrs([('SupId', f'S{r.randint(1, 300)}'), ('SupName', self.words(2))])}/>"
                       f"</{NAMES['ITM_VND_MNF']}>")
        for _ in range(r.randint(1, 2)):
            out.append(f"<{NAMES['ITEM_DOC']}>")
            self.document(out, self.next_id("DOC"), with_links=False)
            out.append(f"</{NAMES['ITEM_DOC']}>")
        out.append(f"<{NAMES['ITEM_FOLDER']}>")
        self.folder_open(out, self.next_id("FLD"))
        out.append(f"</{NAMES['FOLDER']}></{NAMES['ITEM_FOLDER']}>")

    def line_open(self, out, find_no):
        r = self.rng
        fields = [("FindNo", find_no), ("Qty", r.randint(1, 6)), ("LineNote", self.words(2))]
        out.append(f"<{NAMES['ITEM_PS_DEF']}{attrs(fields)}>")

    def line_details(self, out):
        r = self.rng
        if r.random() < 0.2:
            out.append(f"<{NAMES['LOCAL_ALTERNATE_ITEM']}{attrs([('AltNumber', self.next_id('ALT'))])}/>")
        prefix = r.choice(PREFIXES)
        start = r.randint(1, 300)
        for k in range(r.randint(1, 6)):
            number = start + k + (2 if r.random() < 0.2 else 0)
            out.append(f"<{NAMES['REF_DES_DEF']}{attrs([('RefDes', f'{prefix}{number}')])}/>")

    def document(self, out, ident, with_links):
        r = self.rng
        fields = [("DocNumber", ident), ("DocRev", r.choice("ABC")), ("Title", self.words())]
        fields += [(a, f"{a.lower()}-{r.randint(1, 20)}") for a in DOC_ATTRS]
        fields += [("Pages", r.randint(1, 80)), ("DocClass", r.choice(["Drawing", "Spec", "Manual"]))]
        out.append(f"<{NAMES['DOC']}{attrs(fields)}>")
        for f in range(r.randint(1, 3)):
            out.append(f"<{NAMES['DOC_DATASET']}><{NAMES['DATASET']}"
                       f"{attrs([('FileName', f'{ident}_{f}.pdf')] + [(a, r.randint(1, 999)) for a in FILE_ATTRS])}/>"
                       f"</{NAMES['DOC_DATASET']}>")
        if with_links:
            out.append(f"<{NAMES['DOC_ITEM']}>")
            self.item_open(out, self.next_id("PRT"))
            out.append(f"</{NAMES['ITEM']}></{NAMES['DOC_ITEM']}>")
            out.append(f"<{NAMES['DOC_FOLDER']}>")
            self.folder_open(out, self.next_id("FLD"))
            out.append(f"</{NAMES['FOLDER']}></{NAMES['DOC_FOLDER']}>")
            out.append(f"<{NAMES['DOC_DOC']}>")
            self.document(out, self.next_id("REF"), with_links=False)
            out.append(f"</{NAMES['DOC_DOC']}>")
        out.append(f"</{NAMES['DOC']}>")

    def folder_open(self, out, ident):
        r = self.rng
        fields = [("FolderId", ident), ("FolderRev", r.choice("AB")), ("FolderName", self.words(2))]
        fields += [(a, f"{a.lower()}-{r.randint(1, 20)}") for a in FOLDER_ATTRS]
        fields += [("Location", f"/projects/{r.randint(1, 40)}")]
        out.append(f"<{NAMES['FOLDER']}{attrs(fields)}>")

    def item_tree(self, out, count, depth_limit=5):
        """A structure of `count` items: fan-out 3 to 12, depth about 5."""
        budget = [count - 1]

        def subtree(depth):
            if depth >= depth_limit or budget[0] <= 0:
                return
            fan = min(self.rng.randint(3, 12), budget[0])
            budget[0] -= fan
            kids = list(range(fan))
            for k in kids:
                self.line_open(out, (k + 1) * 10)
                self.item_open(out, self.next_id("PRT"))
                self.item_relations(out)
                subtree(depth + 1)
                out.append(f"</{NAMES['ITEM']}>")
                self.line_details(out)
                out.append(f"</{NAMES['ITEM_PS_DEF']}>")

        self.item_open(out, self.next_id("PRT"))
        self.item_relations(out)
        while budget[0] > 0:
            subtree(1)
        out.append(f"</{NAMES['ITEM']}>")

    def folder_tree(self, out, count):
        budget = [count - 1]

        def subtree(depth):
            if depth >= 4 or budget[0] <= 0:
                return
            fan = min(self.rng.randint(2, 6), budget[0])
            budget[0] -= fan
            for _ in range(fan):
                out.append(f"<{NAMES['FOLDER_PS']}>")
                self.folder_open(out, self.next_id("FLD"))
                self.folder_links(out)
                subtree(depth + 1)
                out.append(f"</{NAMES['FOLDER']}></{NAMES['FOLDER_PS']}>")

        self.folder_open(out, self.next_id("FLD"))
        self.folder_links(out)
        while budget[0] > 0:
            subtree(1)
        out.append(f"</{NAMES['FOLDER']}>")

    def folder_links(self, out):
        out.append(f"<{NAMES['FOLDER_ITEM']}>")
        self.item_open(out, self.next_id("PRT"))
        out.append(f"</{NAMES['ITEM']}></{NAMES['FOLDER_ITEM']}>")
        out.append(f"<{NAMES['FOLDER_DOC']}>")
        self.document(out, self.next_id("DOC"), with_links=False)
        out.append(f"</{NAMES['FOLDER_DOC']}>")


def export_text(kind, count, seed):
    g = Generator(seed)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<Root_Element>"]
    if kind == "item-structure":
        g.item_tree(out, count)
    elif kind == "item-collection":
        for _ in range(count):
            g.item_open(out, g.next_id("PRT"))
            g.item_relations(out)
            out.append(f"</{NAMES['ITEM']}>")
    elif kind == "doc-collection":
        for _ in range(count):
            g.document(out, g.next_id("DOC"), with_links=True)
    elif kind == "folder-structure":
        g.folder_tree(out, count)
    out.append("</Root_Element>")
    return "\n".join(out) + "\n"


def entries(pairs, with_field=True):
    lines = []
    for order, (label, field) in enumerate(pairs, start=1):
        field_attr = f' FIELD="{field}"' if with_field and field else ""
        lines.append(f'<E{order} ORDER="{order}"{field_attr}>{label}</E{order}>')
    return "".join(lines)


def attr_list(names):
    return "<ATTRIBUTE_LIST_LBL>" + entries([(n, n) for n in names]) + "</ATTRIBUTE_LIST_LBL>"


def config_text():
    messages = {
        "MSG_FILE_NAME_EMPTY": "Export file name is empty", "MSG_FILE": "File ",
        "MSG_WAS_NOT_FOUND": " was not found", "MSG_INCOR_INI_FILE_DATA": "Incorrect configuration data",
        "MSG_SETUP_STRING_ERROR": "Setup string error", "MSG_RUN_ERROR": "Run error: ",
        "MSG_LOAD_PARSE_ERROR": " could not be parsed: ", "MSG_ON_LINE": " on line ",
        "MSG_AT_POSITION": " at position ", "MSG_ERROR_XML_STRUCTURE": "XML structure error: ",
        "MSG_ROOT_NODE_NOT_FOUND": "root node not found", "MSG_FIRST_CHILD_NODE_NOT": "first child node is not ",
        "MSG_OF_ITEM": " of item ", "MSG_HAVENT_CHILDREN": " has no children",
        "MSG_CHILD_OF_NODE": " child of node ", "MSG_OF_DOC": " of document ",
        "MSG_OF_FOLDER": " of folder ", "MSG_NOT_DATASET": " is not a dataset",
        "MSG_DOC_DATASET": " dataset relation ",
    }
    msg = "".join(f"<{k}>{v}</{k}>" for k, v in messages.items())
    custom = "".join(f"<{k}>{v}</{k}>" for k, v in NAMES.items())
    fields = "<FILE_NAME>FileName</FILE_NAME><DESIGNATION_KEY>RefDes</DESIGNATION_KEY><MNF_VND_KEY>MfrKey</MNF_VND_KEY>"
    main_item = entries([("Level", "Level"), ("Part Number", "PartNumber"), ("Find No", "FindNo"),
                         ("Description", "Description"), ("Quantity", "Qty"), ("Revision", "Rev")])
    main_doc = entries([("Level", "Level"), ("Doc Number", "DocNumber"), ("Revision", "DocRev"),
                        ("Title", "Title"), ("Pages", "Pages"), ("Class", "DocClass")])
    main_folder = entries([("Level", "Level"), ("Folder", "FolderId"), ("Revision", "FolderRev"),
                           ("Name", "FolderName"), ("Location", "Location")])
    add_item = ('<A1 ORDER="1" FIELD="ItemClass" OWNER="ITEM">Class</A1>'
                '<A2 ORDER="2" FIELD="RefDes" OWNER="REF_DES_DEF">Designators</A2>')
    globals_ = "".join(f"<{s}><MAIN_PANEL>Main Panel</MAIN_PANEL><PROPERTY_PANEL>Property Panel</PROPERTY_PANEL></{s}>"
                       for s in ["ITEM_STRUCTURE", "ITEM_COLLECTION", "DOC_STRUCTURE", "DOC_COLLECTION",
                                 "FOLDER_STRUCTURE", "FOLDER_COLLECTION"])
    prop = (
        "<PROPERTY_LBL><ATTRIBUTE_LBL>Attributes</ATTRIBUTE_LBL>"
        "<ITEM_LBL><ITEM_CAP_LBL>" + entries([("ID", "PartNumber"), ("Revision", "Rev"), ("Description", "Description")]) +
        "</ITEM_CAP_LBL><ITEM_ATTR_LBL>" + attr_list(ITEM_ATTRS) + "</ITEM_ATTR_LBL><CAPTION_LBL>Items</CAPTION_LBL></ITEM_LBL>"
        "<DOCUMENT_LBL><DOC_CAP_LBL>" + entries([("Doc. ID", "DocNumber"), ("Revision", "DocRev"), ("Description", "Title")]) +
        "</DOC_CAP_LBL><DOC_ATTR_LBL>" + attr_list(DOC_ATTRS) + "</DOC_ATTR_LBL>"
        "<FILE_ATTR_LBL>" + attr_list(FILE_ATTRS) + "<FILE_NAME>File Name</FILE_NAME></FILE_ATTR_LBL>"
        "<CAPTION_LBL>Documents</CAPTION_LBL><REFERENCE_DOC_LBL>Reference Documents</REFERENCE_DOC_LBL>"
        "<FILES_OF_DOCUMENT>Files of Document</FILES_OF_DOCUMENT></DOCUMENT_LBL>"
        "<FOLDER_LBL><FOLDER_CAP_LBL>" + entries([("FLD ID", "FolderId"), ("Revision", "FolderRev"), ("Description", "FolderName")]) +
        "</FOLDER_CAP_LBL><FOLDER_ATTR_LBL>" + attr_list(FOLDER_ATTRS) + "</FOLDER_ATTR_LBL>"
        "<CAPTION_LBL>Folders</CAPTION_LBL><REFERENCE_FOLDER_LBL>Reference Folders</REFERENCE_FOLDER_LBL></FOLDER_LBL>"
        "<PART_LIST_LBL><CAPTION_LBL>Part List</CAPTION_LBL><CHILD>Child</CHILD>"
        "<LOCAL_ALTERNATIVE_ITEMS_OF_CHILD>Local Alternative Items of Child</LOCAL_ALTERNATIVE_ITEMS_OF_CHILD>"
        "<CHILD_LIST_LBL>" + entries([("Find No", ""), ("Quantity", ""), ("Description", ""), ("Reference Designators", "")], False) +
        "</CHILD_LIST_LBL><ALTERNATE_LIST_LBL>" + entries([("ALTERNATE ID", "AltNumber")]) + "</ALTERNATE_LIST_LBL></PART_LIST_LBL>"
        "<MNF_LBL><CAPTION_LBL>Manufacturers</CAPTION_LBL><MNF_CAP_LBL>" +
        entries([("Man. ID", "MfrId"), ("Name", "MfrName"), ("MPN", "MPN")]) +
        "</MNF_CAP_LBL><MNF_ATTR_LBL>" + attr_list(MNF_ATTRS) + "</MNF_ATTR_LBL></MNF_LBL>"
        "<VND_LBL><CAPTION_LBL>Suppliers</CAPTION_LBL><VND_CAP_LBL>" +
        entries([("Sup. ID", "SupId"), ("Name", "SupName"), ("SPN", "SPN")]) +
        "</VND_CAP_LBL><VND_ATTR_LBL>" + attr_list(VND_ATTRS) + "</VND_ATTR_LBL></VND_LBL>"
        "<MNF_VND_LBL><MNF_CAP_LBL>Manufacturers with Suppliers</MNF_CAP_LBL><VND_CAP_LBL>Suppliers of</VND_CAP_LBL></MNF_VND_LBL>"
        "</PROPERTY_LBL>")
    caption = ('<EXL_CAPTION_LBL><USER_NAME ORDER="1">User</USER_NAME><PACKAGE_ID ORDER="2">Package</PACKAGE_ID>'
               '<PROJECT_ID ORDER="3">Project</PROJECT_ID><SETUP_NAME ORDER="4">Exported</SETUP_NAME></EXL_CAPTION_LBL>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<CONFIG>'
            f"<MESSAGES>{msg}</MESSAGES><CUSTOM_OBJECTS>{custom}</CUSTOM_OBJECTS><CUSTOM_FIELDS>{fields}</CUSTOM_FIELDS>"
            f"{caption}<MAIN_LBL><ITEM>{main_item}</ITEM><DOC>{main_doc}</DOC><FOLDER>{main_folder}</FOLDER></MAIN_LBL>"
            f"<MAIN_ADD_LBL><ITEM>{add_item}</ITEM></MAIN_ADD_LBL><GLOBAL>{globals_}</GLOBAL>"
            "<DOC_CHLD_LBL>Child Documents</DOC_CHLD_LBL><FOLDER_CHLD_LBL>Child Folders</FOLDER_CHLD_LBL>"
            f"{prop}</CONFIG>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kind", default="item-structure",
                        choices=["item-structure", "item-collection", "doc-collection", "folder-structure"])
    parser.add_argument("--items", type=int, default=2000, help="number of top-level table objects")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--out", required=True, help="folder for export.xml and config.xml")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "export.xml"), "w", encoding="utf-8") as f:
        f.write(export_text(args.kind, args.items, args.seed))
    with open(os.path.join(args.out, "config.xml"), "w", encoding="utf-8") as f:
        f.write(config_text())


if __name__ == "__main__":
    main()
