"""Differential test: every model saved through our Office Open XML writer
and through the libxlsxwriter reference must look the same to a reader
(openpyxl: values, fonts, fills, borders, alignments, wrapping, number
formats, merges, widths, heights, names, links, page setup), and the child
elements of every part must come in the reference's order, which follows
the format's schema.

Where the reference cannot store something, the comparison says so
explicitly: names longer than its limit and links it refuses are left out
of its side (our side must hold them), and its file-link targets are URLs
(escaped blanks, backslashes, the text after "#" as a location).

    test_differential.py XLSX_TWIN_SAVE [unittest arguments]
"""
import sys
import tempfile
import unittest
import urllib.parse
import zipfile
from pathlib import Path
from xml.etree import ElementTree

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "support"))
import twins  # noqa: E402
import workbook_reader  # noqa: E402

TWIN_SAVE = None


def setUpModule():
    global FOLDER, TEMP, NAMES
    TEMP = tempfile.TemporaryDirectory()
    FOLDER = Path(TEMP.name)
    NAMES = twins.save_all(TWIN_SAVE, FOLDER)


def tearDownModule():
    TEMP.cleanup()


def file_target(target, location):
    """A file link's target as a user sees it, whichever way it is stored."""
    target = urllib.parse.unquote(target).replace("\\", "/")
    return target + ("#" + location if location else "")


def normalised(dump, refused):
    looks = dump["looks"]
    cells = {(r, c): (v, looks[f]) for r, c, v, f in dump["cells"]}
    rows = {r: (h, looks[f] if f is not None else None) for r, h, f in dump["rows"]}
    # One column element may cover a run that the other writes column by column.
    columns = {}
    for first, last, width, f in dump["columns"]:
        for col in range(first, last + 1):
            columns[col] = (width, looks[f] if f is not None else None)
    links = {}
    for ref, location, target in dump["links"]:
        links[ref] = ("file", file_target(target, location)) if target is not None else ("name", location)
    names = [n for n in dump["names"] if n[0] not in refused["name"]]
    return {"sheets": dump["sheets"], "cells": cells, "rows": rows, "columns": columns, "merges": dump["merges"],
            "names": names, "links": links, "page": dump["page"]}


def differences(ours, reference, limit=8):
    found = []
    for part in reference:
        want, got = reference[part], ours[part]
        if want == got:
            continue
        if isinstance(want, dict):
            bad = sorted(k for k in set(want) | set(got) if want.get(k) != got.get(k))
            found += ["%s %s: reference %r, ours %r" % (part, k, want.get(k), got.get(k)) for k in bad[:limit]]
            if len(bad) > limit:
                found.append("... %d entries of %s differ" % (len(bad), part))
        else:
            found.append("%s: reference %r, ours %r" % (part, want, got))
    return found


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child_orders(part_xml):
    """For every element: its tag and its children's tags, repeats folded."""
    orders = []
    for element in ElementTree.fromstring(part_xml).iter():
        tags = []
        for child in element:
            if not tags or tags[-1] != local(child.tag):
                tags.append(local(child.tag))
        orders.append((local(element.tag), tags))
    return orders


# The reference keeps its texts in the shared-string table; ours are inline
# strings, whose place among a cell's children the schema gives (CT_Cell:
# f, v, is, extLst).
SCHEMA_ORDERS = [("c", ["f", "v", "is", "extLst"])]


def order_faults(ours_xml, reference_xml):
    """Children of ours in an order the reference never has, or that the
    reference never puts under that parent."""
    before, known = set(), {}
    for parent, tags in SCHEMA_ORDERS + child_orders(reference_xml):
        known.setdefault(parent, set()).update(tags)
        for i, a in enumerate(tags):
            before.update((parent, a, b) for b in tags[i + 1:])
    faults = set()
    for parent, tags in child_orders(ours_xml):
        for tag in tags:
            if parent in known and tag not in known[parent]:
                faults.add("<%s> under <%s>, which the reference never writes there" % (tag, parent))
        for i, a in enumerate(tags):
            for b in tags[i + 1:]:
                if (parent, b, a) in before and (parent, a, b) not in before:
                    faults.add("<%s> before <%s> under <%s>" % (a, b, parent))
    return sorted(faults)


class ReadersSeeTheSame(unittest.TestCase):
    def test_every_model_looks_the_same(self):
        for name in NAMES:
            with self.subTest(model=name):
                refused = twins.notes(FOLDER, name)
                ours = normalised(workbook_reader.dump(FOLDER / (name + ".xlsx")), refused)
                reference = normalised(workbook_reader.dump(FOLDER / (name + ".lxw.xlsx")), refused)
                for url in refused["link"]:
                    # Ours holds what the reference refused; compare the rest.
                    address = url.split(":", 1)[1]
                    ref = [k for k, v in ours["links"].items() if v == ("file", address.replace("\\", "/"))]
                    self.assertEqual(len(ref), 1, "the refused link %r is not in ours" % url[:60])
                    ours["links"].pop(ref[0])
                problems = differences(ours, reference)
                self.assertFalse(problems, "\n".join(problems))
                self.assertTrue(ours["cells"])

    def test_only_what_the_reference_cannot_store_is_left_out(self):
        for name in NAMES:
            refused = twins.notes(FOLDER, name)
            expected = {"name": 1, "link": 1} if name == "names-links" else {"name": 0, "link": 0}
            self.assertEqual({k: len(v) for k, v in refused.items()}, expected, name)
        ours = workbook_reader.dump(FOLDER / "names-links.xlsx")
        self.assertIn(twins.notes(FOLDER, "names-links")["name"][0], [n[0] for n in ours["names"]])


class ChildOrderFollowsTheReference(unittest.TestCase):
    def test_every_part(self):
        for name in NAMES:
            with zipfile.ZipFile(FOLDER / (name + ".xlsx")) as ours, \
                    zipfile.ZipFile(FOLDER / (name + ".lxw.xlsx")) as reference:
                shared = sorted(set(ours.namelist()) & set(reference.namelist()))
                self.assertIn("xl/worksheets/sheet1.xml", shared)
                for part in shared:
                    with self.subTest(model=name, part=part):
                        self.assertEqual(order_faults(ours.read(part), reference.read(part)), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s XLSX_TWIN_SAVE [unittest arguments]" % sys.argv[0])
    TWIN_SAVE = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
