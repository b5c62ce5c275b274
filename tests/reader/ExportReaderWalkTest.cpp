// Loading, root dispatch and the structure walks of items, documents and
// folders: which entries appear, in which order, with which level and
// children, and what malformed structure writes to the log.
#include "ReaderFixture.hpp"
#include "RecordValues.hpp"
#include "RunState.hpp"

#include <chrono>
#include <regex>

namespace sheetforge::test {
namespace {

// The part of an entry that describes the tree. The children are indexes into the same table, not
// identifiers, so a shape list has to be compared as a whole and in order.
struct Shape {
    std::string identifier;
    long level;
    std::vector<long> children;
};

// Keeps the table order, so position i in the result is the entry that a child index i refers to.
std::vector<Shape> ItemShapes(const RecordTables& records) {
    std::vector<Shape> shapes;
    for (const ItemRecord& rec : records.items) shapes.push_back({std::string(rec.caption.identifier), rec.level, rec.children});
    return shapes;
}

void ExpectShapes(const std::vector<Shape>& expected, const std::vector<Shape>& actual) {
    // Stops before the loop could index past the shorter list. ASSERT leaves only this function,
    // so the calling test goes on after a mismatch in size.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(expected[i].identifier, actual[i].identifier);
        EXPECT_EQ(expected[i].level, actual[i].level);
        EXPECT_EQ(expected[i].children, actual[i].children);
    }
}

using WalkTest = ReaderTest;

// ---- Loading and root dispatch ----

TEST_F(WalkTest, ParseErrorNamesPathReasonLineAndColumn) {
    // The Part is still open when the end tag of the root arrives on the third line, which is
    // where the parser has to report the error.
    const std::string path = WriteExport("broken.xml", "<Root_Element>\n  <Part Number=\"A\">\n</Root_Element>\n");
    EXPECT_FALSE(Read(path, ObjectKind::Item, SpaceType::Structure));
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(1u, lines.size());
    // The reason is the parser's own wording and the column may be any positive number; path, line
    // number and frame of the message are fixed.
    const std::regex entry("<T> " + path + " parse error: .+ on line 3 at position [1-9][0-9]* <T>");
    EXPECT_TRUE(std::regex_match(lines[0], entry)) << lines[0];
    EXPECT_EQ(0, EntryCount());
}

// A file that cannot be opened takes the same route as broken XML: the load returns false and one
// line with the same beginning is logged. The rest of that line is not compared.
TEST_F(WalkTest, MissingFileIsReportedAsParseError) {
    const std::string path = (m_dir / "absent.xml").string();
    EXPECT_FALSE(Read(path, ObjectKind::Item, SpaceType::Structure));
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("<T> " + path + " parse error: ")) << lines[0];
}

// A wrong root or first object is not a failed load: reading still returns true, and the refusal
// shows only as zero entries and a log line. The first element below the root must match the kind
// of the run; comments, processing instructions and white space are passed over when looking for
// it.
TEST_F(WalkTest, RootDispatch) {
    struct Case {
        const char* name;
        const char* xml;
        ObjectKind kind;
        long entries;
        std::vector<std::string> log;
    };
    // The message says "is not Part" for document and folder runs as well. The cases pin that
    // wording, so it must not be adapted to the kind.
    const Case cases[] = {
        {"root in other case", "<root_element><Part Number='A'/></root_element>", ObjectKind::Item, 0,
         {"XML structure error: root node not found"}},
        {"comment and processing instruction before the first object",
         "<Root_Element><!-- c --><?app x?><Part Number='A'/></Root_Element>", ObjectKind::Item, 1, {}},
        {"item run on a document export", "<Root_Element><Doc Number='D'/></Root_Element>", ObjectKind::Item, 0,
         {"XML structure error: first child node is not Part"}},
        {"empty root", "<Root_Element/>", ObjectKind::Item, 0, {"XML structure error: first child node is not Part"}},
        {"root with white space only", "<Root_Element>\n   \n</Root_Element>", ObjectKind::Item, 0,
         {"XML structure error: first child node is not Part"}},
        {"root with a comment only", "<Root_Element><!-- none --></Root_Element>", ObjectKind::Document, 0,
         {"XML structure error: first child node is not Part"}},
        {"item run", "<Root_Element><Part Number='A'/></Root_Element>", ObjectKind::Item, 1, {}},
        {"document run", "<Root_Element><Doc Number='D'/></Root_Element>", ObjectKind::Document, 1, {}},
        {"folder run", "<Root_Element><Folder Name='F'/></Root_Element>", ObjectKind::Folder, 1, {}},
        {"folder run on items", "<Root_Element><Part Number='A'/></Root_Element>", ObjectKind::Folder, 0,
         {"XML structure error: first child node is not Part"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        ASSERT_TRUE(ReadText(c.xml, c.kind, SpaceType::Collection));
        EXPECT_EQ(c.entries, EntryCount());
        EXPECT_EQ(c.log, LogLines());
    }
}

// Passes a document that was never loaded straight to ReadRecords. The trap in GetRoot does not
// end the read: the caller then finds no root and logs that too, hence two lines in this order and
// an empty result.
TEST_F(WalkTest, DocumentWithoutElementIsTrappedInGetRoot) {
    const XmlDocument empty;
    m_records = m_reader.ReadRecords(empty);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Run error: .+ 424 <T> in Sheetforge:clsXMLPars\[GetRoot\])")))
        << lines[0];
    EXPECT_EQ("XML structure error: root node not found", lines[1]);
    EXPECT_EQ(0, EntryCount());
}

// ---- Item walks ----

// The records keep their values: the run frees the document right after
// reading. The values come from text parsed where it lies, from a reference
// replaced in it, and from a UTF-16 export converted into another buffer.
TEST_F(WalkTest, RecordsOutliveTheirDocument) {
    // Builds the byte order mark and then puts a zero byte after each character, so 'A' becomes 41
    // 00. This is right only for ASCII input. The braces pass both characters with their count, so
    // the zero byte is not taken as the end of a string.
    const auto utf16le = [](std::string_view ascii) {
        std::string text = "\xFF\xFE";
        for (char c : ascii) text.append({c, '\0'});
        return text;
    };
    // Only the title varies between the cases. The &amp; in the top item's number makes the parser
    // replace a reference in each of them, and B lies on a line with a quantity and an alternate
    // so that those values are tested too.
    const auto exportWithTitle = [](std::string_view title) {
        return "<Root_Element><Part Number=\"A&amp;1\" Rev=\"1\" Title=\"" + std::string(title) +
               "\" Material=\"Steel\"><BomLine Qty=\"2\" FindNo=\"10\">"
               "<Part Number=\"B\" Rev=\"2\" Title=\"Bracket\" Weight=\"5 kg\"/>"
               "<LocalAlt AltNumber=\"B-ALT1\"/></BomLine></Part></Root_Element>";
    };
    // D800 is a lone surrogate and not a valid character, so the parser puts U+FFFD in its place,
    // which is EF BF BD in UTF-8.
    const struct {
        const char* name;
        std::string text;
        std::string_view topTitle;
    } cases[] = {
        {"UTF-8", exportWithTitle("Top"), "Top"},
        {"UTF-8 with a surrogate reference", exportWithTitle("Top&#xD800;"), "Top\xEF\xBF\xBD"},
        {"UTF-16LE", utf16le(exportWithTitle("Top")), "Top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        ASSERT_TRUE(Read(WriteExport("export.xml", c.text), ObjectKind::Item, SpaceType::Structure));
        // Must come before the checks: with the document gone, a record value that still pointed
        // into its text would be dangling.
        m_doc.reset();
        ASSERT_EQ(2, EntryCount());
        EXPECT_EQ("A&1", m_records.items[0].caption.identifier);
        EXPECT_EQ(c.topTitle, m_records.items[0].caption.name);
        // The top item has no weight and B has no material, so the blank sits in a different slot
        // for each. The slot tells which label a value belongs to.
        EXPECT_EQ((std::vector<std::string_view>{"Steel", ""}), m_records.items[0].caption.attributes);
        // The quantity is an attribute of the BomLine and not of the part on it, so it is stored
        // with the entry the line leads to.
        EXPECT_EQ("2", m_records.items[1].mainField5);
        EXPECT_EQ((std::vector<std::string_view>{"", "5 kg"}), m_records.items[1].caption.attributes);
        EXPECT_EQ((std::vector<std::string_view>{"B-ALT1"}), m_records.items[1].alternates);
    }
}


// Checks where the fields of an item come from: the caption from the item's own element, the line
// fields and alternates from the structure line that leads to it.
TEST_F(WalkTest, ItemStructureFieldByField) {
    ASSERT_TRUE(Read(Fixture("item_structure.xml"), ObjectKind::Item, SpaceType::Structure));
    EXPECT_EQ(4, EntryCount());
    // The second top item is not part of a structure export.
    ExpectShapes({{"A", 0, {1, 3}}, {"B", 1, {2}}, {"C", 2, {}}, {"D", 1, {}}}, ItemShapes(m_records));

    const ItemRecord& a = m_records.items[0];
    EXPECT_EQ("A", a.caption.identifier);
    EXPECT_EQ("Assembly", a.caption.name);
    EXPECT_EQ("1", a.caption.revision);
    EXPECT_EQ((std::vector<std::string_view>{"Steel", "5 kg"}), a.caption.attributes);  // label order
    EXPECT_EQ("", a.mainField5);  // entry 0 has no line above it
    EXPECT_EQ("", a.mainField3);
    EXPECT_TRUE(a.alternates.empty());
    EXPECT_TRUE(a.additionalAttributes.empty());

    const ItemRecord& b = m_records.items[1];
    EXPECT_EQ("2", b.mainField5);
    EXPECT_EQ("10", b.mainField3);
    EXPECT_EQ((std::vector<std::string_view>{"Alu", ""}), b.caption.attributes);
    ASSERT_EQ(2u, b.alternates.size());
    EXPECT_EQ("B-ALT1", b.alternates[0]);
    EXPECT_EQ("B-ALT2", b.alternates[1]);

    // Without any attribute the list still has two blank slots; it is not empty.
    const ItemRecord& c = m_records.items[2];
    EXPECT_EQ("4", c.mainField5);
    EXPECT_EQ("11", c.mainField3);
    EXPECT_EQ((std::vector<std::string_view>{"", ""}), c.caption.attributes);
    EXPECT_EQ("20", m_records.items[3].mainField3);
    // What this export and setup do not supply must stay at its default in all four entries, so a
    // value leaking from one entry into another would show here.
    for (const ItemRecord& rec : m_records.items) {
        EXPECT_EQ("", rec.designators);
        EXPECT_TRUE(rec.manufacturers.empty());
        EXPECT_EQ(0, rec.vendorState);
        EXPECT_TRUE(rec.vendors.empty());
        EXPECT_TRUE(rec.documents.empty());
        EXPECT_TRUE(rec.folders.empty());
    }
    EXPECT_TRUE(LogLines().empty());
}

// A collection goes on to the next top item after finishing the tree below the current one. The
// entries of one tree therefore stay together, and the level returns to 0 for the next top item.
TEST_F(WalkTest, ItemCollectionReadsEveryTopItem) {
    ASSERT_TRUE(Read(Fixture("item_collection.xml"), ObjectKind::Item, SpaceType::Collection));
    EXPECT_EQ(5, EntryCount());
    // T2 is entry 1 and its two children follow at once as entries 2 and 3, which pushes T3 to
    // index 4.
    ExpectShapes({{"T1", 0, {}}, {"T2", 0, {2, 3}}, {"T2-C1", 1, {}}, {"T2-C2", 1, {}}, {"T3", 0, {}}},
                 ItemShapes(m_records));
    EXPECT_EQ("2", m_records.items[3].mainField5);
}

// Reads the fixture of ItemStructureFieldByField as a collection, which adds the second top item E
// as entry 4. Line fields are taken from the element above an item; for a top item that is the
// root. Entry 0 is the exception and stays blank, although the root carries the values.
TEST_F(WalkTest, LaterTopItemsReadTheirLineFieldsFromTheRoot) {
    ASSERT_TRUE(Read(Fixture("item_structure.xml"), ObjectKind::Item, SpaceType::Collection));
    ExpectShapes({{"A", 0, {1, 3}}, {"B", 1, {2}}, {"C", 2, {}}, {"D", 1, {}}, {"E", 0, {}}}, ItemShapes(m_records));
    EXPECT_EQ("", m_records.items[0].mainField5);
    EXPECT_EQ("root-qty", m_records.items[4].mainField5);
    EXPECT_EQ("root-find", m_records.items[4].mainField3);
}

// Entries are numbered in the order the walk meets them, parents before children. A line without
// an item is logged and takes no number, so the numbering of the entries after it has no gap.
TEST_F(WalkTest, StructureShapesAndSkippedLines) {
    struct Case {
        const char* name;
        const char* xml;
        std::vector<Shape> shapes;
        std::vector<std::string> log;
    };
    // In the second case the walk goes A 0, B 1, C 2, D 3, E 4 and then back up to F 5, which
    // gives A the children 1 and 5, B the children 2 and 3, and D the child 4. A line that holds
    // only text or only an alternate gets the same "has no children" message as an empty one,
    // while the same nodes in front of an item are passed over silently.
    const Case cases[] = {
        {"no structure line", "<Root_Element><Part Number='A'/></Root_Element>", {{"A", 0, {}}}, {}},
        {"several lines below the top",
         "<Root_Element><Part Number='A'><BomLine><Part Number='B'><BomLine><Part Number='C'/></BomLine>"
         "<BomLine><Part Number='D'><BomLine><Part Number='E'/></BomLine></Part></BomLine></Part></BomLine>"
         "<BomLine><Part Number='F'/></BomLine></Part></Root_Element>",
         {{"A", 0, {1, 5}}, {"B", 1, {2, 3}}, {"C", 2, {}}, {"D", 2, {4}}, {"E", 3, {}}, {"F", 1, {}}},
         {}},
        {"empty first line is skipped alone",
         "<Root_Element><Part Number='A'><BomLine/><BomLine><Part Number='B'/></BomLine></Part></Root_Element>",
         {{"A", 0, {1}}, {"B", 1, {}}},
         {"<T> XML structure error: BomLine of item A has no children"}},
        {"a designator before the item does not matter",
         "<Root_Element><Part Number='A'><BomLine><RefDes Des='R1'/><Part Number='B'/></BomLine>"
         "<BomLine><Part Number='C'/></BomLine></Part></Root_Element>",
         {{"A", 0, {1, 2}}, {"B", 1, {}}, {"C", 1, {}}},
         {}},
        {"text, a comment and an alternate before the item do not matter",
         "<Root_Element><Part Number='A'><BomLine>text<!-- c --><LocalAlt/><Part Number='B'/></BomLine>"
         "</Part></Root_Element>",
         {{"A", 0, {1}}, {"B", 1, {}}},
         {}},
        {"empty later line is skipped alone",
         "<Root_Element><Part Number='A'><BomLine><Part Number='B'/></BomLine><BomLine/>"
         "<BomLine><Part Number='C'/></BomLine></Part></Root_Element>",
         {{"A", 0, {1, 2}}, {"B", 1, {}}, {"C", 1, {}}},
         {"<T> XML structure error: BomLine of item A has no children"}},
        {"later line without item is logged and skipped alone",
         "<Root_Element><Part Number='A'><BomLine><Part Number='B'/></BomLine><BomLine><LocalAlt/></BomLine>"
         "<BomLine><Part Number='C'/></BomLine></Part></Root_Element>",
         {{"A", 0, {1, 2}}, {"B", 1, {}}, {"C", 1, {}}},
         {"<T> XML structure error: BomLine of item A has no children"}},
        {"first line holding only text is logged, the next one followed",
         "<Root_Element><Part Number='A'><BomLine>text</BomLine><BomLine><Part Number='B'/></BomLine>"
         "</Part></Root_Element>",
         {{"A", 0, {1}}, {"B", 1, {}}},
         {"<T> XML structure error: BomLine of item A has no children"}},
        {"empty line deep down names its own holder",
         "<Root_Element><Part Number='A'><BomLine><Part Number='B'><BomLine><Part Number='C'/></BomLine>"
         "<BomLine/></Part></BomLine><BomLine><Part Number='D'/></BomLine></Part></Root_Element>",
         {{"A", 0, {1, 3}}, {"B", 1, {2}}, {"C", 2, {}}, {"D", 1, {}}},
         {"<T> XML structure error: BomLine of item B has no children"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        ASSERT_TRUE(ReadText(c.xml, ObjectKind::Item, SpaceType::Structure));
        // The shape count doubles as the expected entry count, so an entry that was skipped or
        // added by mistake is reported here as well as in ExpectShapes.
        EXPECT_EQ(static_cast<long>(c.shapes.size()), EntryCount());
        ExpectShapes(c.shapes, ItemShapes(m_records));
        EXPECT_EQ(c.log, LogLines());
    }
}

// ---- Document and folder walks ----

TEST_F(WalkTest, DocumentStructure) {
    // Documents differ from items in their main fields: these come from the document's own
    // element, so entry 0 has them too and needs no line above it.
    ASSERT_TRUE(Read(Fixture("doc_structure.xml"), ObjectKind::Document, SpaceType::Structure));
    ASSERT_EQ(2, EntryCount());
    const DocumentRecord& d1 = m_records.documents[0];
    EXPECT_EQ(0, d1.level);
    EXPECT_EQ((std::vector<long>{1}), d1.children);
    EXPECT_EQ("Released", d1.mainField5);  // from the document's own element, entry 0 too
    EXPECT_EQ("PDF", d1.mainField6);
    EXPECT_EQ("D1", d1.caption.identifier);
    EXPECT_EQ("Datasheet", d1.caption.name);
    EXPECT_EQ("A", d1.caption.revision);
    EXPECT_EQ((std::vector<std::string_view>{"Ann"}), d1.caption.attributes);
    EXPECT_TRUE(d1.additionalAttributes.empty());

    // The links of D1 are not passed down. D2 is its child in the structure but has no link
    // elements itself, so its three arrays are empty.
    const DocumentRecord& d2 = m_records.documents[1];
    EXPECT_EQ(1, d2.level);
    EXPECT_TRUE(d2.children.empty());
    EXPECT_EQ("Draft", d2.mainField5);
    EXPECT_EQ("DWG", d2.mainField6);
    EXPECT_TRUE(d2.items.empty());
    EXPECT_TRUE(d2.folders.empty());
    EXPECT_TRUE(d2.documents.empty());
}

// Each configured row adds one value per entry, in row order, whatever its third column says. An
// attribute the folder lacks gives an empty string. The rows are set before the read, which uses
// them to fill the entries.
TEST_F(WalkTest, FolderCollectionWithAdditionalValues) {
    // Documents and folders read every additional row from their own element.
    m_setup.captions.additionalFields = MakeTable(
        {{"Extra", "Extra label", "ITEM"}, {"Owner", "Owner label", "whatever"}, {"Missing", "Missing label", ""}});
    ASSERT_TRUE(Read(Fixture("folder_collection.xml"), ObjectKind::Folder, SpaceType::Collection));
    ASSERT_EQ(4, EntryCount());
    // Identifier, level, children and mainField5 of each entry. F3 lies below F2, so the level
    // goes back to 0 for F4.
    const std::vector<std::tuple<std::string, long, std::vector<long>, std::string>> expected = {
        {"F1", 0, {}, "ann"}, {"F2", 0, {2}, "bob"}, {"F3", 1, {}, "cy"}, {"F4", 0, {}, ""}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const FolderRecord& rec = m_records.folders[i];
        EXPECT_EQ(std::get<0>(expected[i]), rec.caption.identifier);
        EXPECT_EQ(std::get<1>(expected[i]), rec.level);
        EXPECT_EQ(std::get<2>(expected[i]), rec.children);
        EXPECT_EQ(std::get<3>(expected[i]), rec.mainField5);
    }
    // The values follow the rows Extra, Owner and Missing. The owner appears here and in
    // mainField5 as well, since an additional row may name an attribute that is already read for
    // another field.
    EXPECT_EQ((std::vector<std::string_view>{"e2", "bob", ""}), m_records.folders[1].additionalAttributes);
    // F4 has none of the attributes but still gets three slots, so the lists have the same length
    // for all folders.
    EXPECT_EQ((std::vector<std::string_view>{"", "", ""}), m_records.folders[3].additionalAttributes);
    EXPECT_EQ("Second", m_records.folders[1].caption.name);
    EXPECT_EQ("2", m_records.folders[1].caption.revision);
    EXPECT_EQ((std::vector<std::string_view>{"Archive"}), m_records.folders[0].caption.attributes);
}

// The only line of the folder is empty, so the walk ends with the top entry alone. The message has
// the wording used for items, with the folder's own element and kind names.
TEST_F(WalkTest, EmptyFolderLineIsReported) {
    ASSERT_TRUE(ReadText("<Root_Element><Folder Name='F1'><FolderLine/></Folder></Root_Element>", ObjectKind::Folder,
                         SpaceType::Structure));
    EXPECT_EQ(1, EntryCount());
    EXPECT_EQ((std::vector<std::string>{"<T> XML structure error: FolderLine of folder F1 has no children"}),
              LogLines());
}

// Here the empty line comes after a good one, so the walk has to return from D2 to D1 before it
// meets the line. The message must name D1, the holder, and not D2, the entry read last.
TEST_F(WalkTest, EmptyDocumentLineIsReported) {
    ASSERT_TRUE(ReadText("<Root_Element><Doc Number='D1'><DocLine><Doc Number='D2'/></DocLine><DocLine/></Doc>"
                         "</Root_Element>",
                         ObjectKind::Document, SpaceType::Structure));
    EXPECT_EQ(2, EntryCount());
    EXPECT_EQ((std::vector<std::string>{"<T> XML structure error: DocLine of document D1 has no children"}),
              LogLines());
}

// The parser accepts a second top-level element: a structure line there has
// no entry to belong to, so the walk stops with one entry and no entries.
TEST_F(WalkTest, StructureLineBesideTheRootStopsTheWalk) {
    // The read itself still returns true: the trap inside the walk shows only in the log and in
    // the missing entries. Item A, met before the stray line, is not kept either.
    ASSERT_TRUE(ReadText("<Root_Element><Part Number='A'/></Root_Element><BomLine><Part Number='B'/></BomLine>",
                         ObjectKind::Item, SpaceType::Structure));
    EXPECT_EQ(0, EntryCount());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(Run error: .+ 13 <T> in Sheetforge:clsXMLPars\[FillXItemStruct\])")))
        << lines[0];
}

// ---- Reading that frees the nodes it has left ----

long ElementCount(const XmlDocument& doc) {
    long count = 0;
    // A list of pending nodes takes the place of recursion, because one of the documents counted
    // here is nested 100000 levels deep and would exhaust the call stack.
    std::vector<XmlNode> pending;
    // A document without a root element leaves the list empty and counts as zero.
    if (XmlNode root = doc.DocumentElement()) pending.push_back(root);
    while (!pending.empty()) {
        const XmlNode node = pending.back();
        pending.pop_back();
        ++count;
        for (XmlNode child = node.FirstChild(); child; child = child.NextSibling())
            if (child.IsElement()) pending.push_back(child);
    }
    return count;
}

// What a read gave: its entries' shapes, every value in the tables' order
// and the log.
struct ReadResult {
    // Levels and children run in parallel: index i in both belongs to the same entry.
    std::vector<long> levels;
    std::vector<std::vector<long>> children;
    std::string values;
    std::vector<std::string> log;
};

// Needs only a level and a children member, so it serves all three record types. It appends, which
// lets the three tables be gathered into one result one after the other.
template <class Rec>
void PutShapes(const std::vector<Rec>& table, ReadResult& result) {
    for (const Rec& rec : table) {
        result.levels.push_back(rec.level);
        result.children.push_back(rec.children);
    }
}

// Reads each case twice, once leaving the document whole and once freeing nodes on the way, and
// expects identical results. Freeing is meant to save memory only, so entries, values and log
// lines must not depend on it.
TEST_F(WalkTest, FreeingTheNodesReadsTheSameRecords) {
    // A document nested deeper than the stack allows below a line's object,
    // which the walk does not read but frees.
    std::string deepDocument = "<Root_Element><Part Number='A'><BomLine><Part Number='B'>";
    // The nested elements lie inside part B, and C follows on the next line, so the walk has left
    // B's subtree by the time it ends. Freeing that subtree one call per level would overflow the
    // stack.
    for (int i = 0; i < 100000; ++i) deepDocument += "<PartDoc>";
    for (int i = 0; i < 100000; ++i) deepDocument += "</PartDoc>";
    deepDocument += "</Part></BomLine><BomLine><Part Number='C'/></BomLine></Part></Root_Element>";
    const struct {
        std::string file;  // a fixture, or written from text
        std::string text;
        ObjectKind kind;
        SpaceType space;
        bool freed;  // the walk leaves some element for good
    } cases[] = {
        {"item_structure.xml", "", ObjectKind::Item, SpaceType::Structure, true},
        {"item_structure.xml", "", ObjectKind::Item, SpaceType::Collection, true},
        {"item_collection.xml", "", ObjectKind::Item, SpaceType::Collection, true},
        {"item_designators.xml", "", ObjectKind::Item, SpaceType::Structure, true},
        {"item_links.xml", "", ObjectKind::Item, SpaceType::Structure, false},  // one line
        {"item_vendors.xml", "", ObjectKind::Item, SpaceType::Collection, true},
        {"doc_structure.xml", "", ObjectKind::Document, SpaceType::Structure, false},  // one line: the walk ends in it
        {"folder_collection.xml", "", ObjectKind::Folder, SpaceType::Collection, true},
        {"", deepDocument, ObjectKind::Item, SpaceType::Structure, true},
        {"", "<Root_Element><Part Number='A'/></Root_Element>", ObjectKind::Item, SpaceType::Structure, false},
    };
    for (const auto& c : cases) {
        // Cuts the text for the trace, since the deep document runs to about 1.9 million
        // characters.
        SCOPED_TRACE(c.file.empty() ? c.text.substr(0, 60) : c.file);
        const std::string path = c.file.empty() ? WriteExport("export.xml", c.text) : Fixture(c.file);
        ReadResult results[2];
        for (const bool freeing : {false, true}) {
            ResetRun();
            // The test calls the reader directly to choose between its two read methods, so it has
            // to put the kind and space type into the setup itself before loading.
            m_setup.objectKind = c.kind;
            m_setup.spaceType = c.space;
            ASSERT_TRUE(m_reader.LoadDocument(m_doc, path));
            const long elementsBefore = ElementCount(*m_doc);
            m_records = freeing ? m_reader.ReadRecordsFreeingNodes(*m_doc) : m_reader.ReadRecordsInDocument(*m_doc);
            const long elementsAfter = ElementCount(*m_doc);
            // The number of elements must drop exactly when nodes are freed and the case leaves
            // some element for good. A plain read must never shrink the document, and a freeing
            // read must not shrink one whose walk ends inside its only line.
            EXPECT_EQ(freeing && c.freed, elementsAfter < elementsBefore) << elementsBefore << " " << elementsAfter;
            m_doc->ReleaseNodes();
            // Has to run before the document is dropped on the next line, because the values are
            // compared only after that.
            KeepValuesInTables(m_records);
            m_doc.reset();
            // The flag serves as the index: 0 holds the plain read and 1 the freeing one.
            ReadResult& result = results[freeing];
            PutShapes(m_records.items, result);
            PutShapes(m_records.documents, result);
            PutShapes(m_records.folders, result);
            // The table values may be absent, which counts as an empty text.
            result.values = m_records.values ? *m_records.values : "";
            result.log = LogLines();
        }
        // Guards the comparisons below, which would also hold if both reads had given nothing.
        EXPECT_FALSE(results[0].levels.empty());
        EXPECT_EQ(results[0].levels, results[1].levels);
        EXPECT_EQ(results[0].children, results[1].children);
        EXPECT_EQ(results[0].values, results[1].values);
        EXPECT_EQ(results[0].log, results[1].log);
    }
}

// ---- Size: no recursion, no quadratic cost ----

TEST_F(WalkTest, StructureTenThousandLevelsDeep) {
    // Deep enough to show up a walk that calls itself once per level. The shape is a single chain:
    // entry i has level i and exactly one child, i + 1, apart from the last.
    constexpr long kDepth = 10000;
    std::string xml = "<Root_Element>";
    for (long i = 0; i < kDepth; ++i) {
        // The top item has no line above it. For the others the quantity equals the level, which
        // lets the check below tell whether an entry took its line fields from the right line.
        if (i > 0) xml += "<BomLine Qty=\"" + std::to_string(i) + "\">";
        xml += "<Part Number=\"N" + std::to_string(i) + "\">";
    }
    // Closes from the innermost item outwards; the outermost one has no line to close.
    for (long i = kDepth - 1; i >= 0; --i) xml += i > 0 ? "</Part></BomLine>" : "</Part>";
    xml += "</Root_Element>";

    ASSERT_TRUE(ReadText(xml, ObjectKind::Item, SpaceType::Structure));
    ASSERT_EQ(kDepth, EntryCount());
    // ASSERT inside the loop ends the test at the first wrong entry instead of reporting thousands
    // that follow from it.
    for (long i = 0; i < kDepth; ++i) {
        const ItemRecord& rec = m_records.items[static_cast<std::size_t>(i)];
        ASSERT_EQ(i, rec.level);
        ASSERT_EQ("N" + std::to_string(i), rec.caption.identifier);
        // Entry 9998 lists 9999, and entry 9999 lists nothing.
        ASSERT_EQ(i + 1 < kDepth ? std::vector<long>{i + 1} : std::vector<long>{}, rec.children);
        ASSERT_EQ(i > 0 ? std::to_string(i) : "", rec.mainField5);
    }
}

// Many siblings instead of great depth: if finding the next top item meant counting from the first
// one again, the time would grow with the square of their number.
TEST_F(WalkTest, CollectionOfHundredThousandTopItems) {
    // Every tenth top item has one child, so the way back up is taken often.
    constexpr long kTops = 100000;
    std::string xml = "<Root_Element>";
    for (long i = 0; i < kTops; ++i) {
        xml += "<Part Number=\"T" + std::to_string(i) + "\">";
        if (i % 10 == 0) xml += "<BomLine><Part Number=\"C" + std::to_string(i) + "\"/></BomLine>";
        xml += "</Part>";
    }
    xml += "</Root_Element>";

    ASSERT_TRUE(ReadText(xml, ObjectKind::Item, SpaceType::Collection));
    // 100000 top items and 10000 children make 110000 entries.
    const long kEntries = kTops + kTops / 10;
    ASSERT_EQ(kEntries, EntryCount());
    // The position in the table runs ahead of the item number, as each child takes an entry: T0 is
    // at 0, its child at 1, T1 at 2, and T10 at 11.
    long index = 0;
    for (long i = 0; i < kTops; ++i) {
        const ItemRecord& top = m_records.items[static_cast<std::size_t>(index)];
        ASSERT_EQ(0, top.level);
        ASSERT_EQ("T" + std::to_string(i), top.caption.identifier);
        if (i % 10 == 0) {
            // The child comes directly after its parent, so the pair takes two entries and the
            // next top item is two further on.
            ASSERT_EQ(std::vector<long>{index + 1}, top.children);
            ASSERT_EQ(1, m_records.items[static_cast<std::size_t>(index + 1)].level);
            index += 2;
        } else {
            ASSERT_TRUE(top.children.empty());
            index += 1;
        }
    }
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace sheetforge::test
