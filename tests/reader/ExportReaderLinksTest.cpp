// Link arrays of items, documents and folders, and the datasets (files) of
// documents with the lines malformed dataset relations write to the log.
#include "ReaderFixture.hpp"
#include "RunState.hpp"

#include <regex>

namespace sheetforge::test {
namespace {

using LinksTest = ReaderTest;

// Checks the blank caption that stands in for a link whose document could not be read. EXPECT
// rather than ASSERT lets one run report every field that is wrongly filled.
void ExpectEmptyDoc(const DocumentCaption& doc) {
    EXPECT_EQ("", doc.identifier);
    EXPECT_EQ("", doc.name);
    EXPECT_EQ("", doc.revision);
    EXPECT_TRUE(doc.attributes.empty());
    EXPECT_TRUE(doc.files.empty());
}

// The document array gets one slot per link element, so an unusable link leaves a blank caption
// and the later ones keep their index. In the fixture only slots 0 and 3 of six are filled; if
// skipped links were dropped, D4 would move from index 3 to index 1.
TEST_F(LinksTest, ItemLinksKeepSkippedLinksInPlace) {
    ASSERT_TRUE(Read(Fixture("item_links.xml"), ObjectKind::Item, SpaceType::Structure));
    ASSERT_EQ(2, EntryCount());
    const ItemRecord& a = m_records.items[0];
    ASSERT_EQ(6u, a.documents.size());  // counts link elements, not documents read

    const DocumentCaption& d1 = a.documents[0];
    EXPECT_EQ("D1", d1.identifier);
    EXPECT_EQ("Doc one", d1.name);
    EXPECT_EQ("A", d1.revision);
    EXPECT_EQ((std::vector<std::string_view>{"Ann"}), d1.attributes);
    ASSERT_EQ(1u, d1.files.size());
    EXPECT_EQ("d1.pdf", d1.files[0].fileName);
    EXPECT_EQ((std::vector<std::string_view>{"7"}), d1.files[0].attributes);

    ExpectEmptyDoc(a.documents[1]);            // link without child
    ExpectEmptyDoc(a.documents[2]);            // a folder where a document belongs
    EXPECT_EQ("D4", a.documents[3].identifier);  // only the first of two
    ExpectEmptyDoc(a.documents[4]);            // names compare case-sensitively
    ExpectEmptyDoc(a.documents[5]);            // text first

    // Folder links go into an array of their own and do not take up slots among the six documents.
    ASSERT_EQ(1u, a.folders.size());
    EXPECT_EQ("F1", a.folders[0].identifier);
    EXPECT_EQ("Folder one", a.folders[0].name);
    EXPECT_EQ("1", a.folders[0].revision);
    EXPECT_EQ((std::vector<std::string_view>{"Keep"}), a.folders[0].attributes);

    const ItemRecord& b = m_records.items[1];  // no links at all
    EXPECT_TRUE(b.documents.empty());
    EXPECT_TRUE(b.folders.empty());
    // Unusable item links are skipped silently, unlike malformed dataset relations, which
    // DocumentLinksAndDatasets expects to find in the log.
    EXPECT_TRUE(LogLines().empty());
}

// Calls the link procedures directly with an owner node and an entry index. The two are
// independent: entry 1 is filled from several nodes in turn, and its document count goes from 6 to
// 0 to 1, so nothing of an earlier call may remain.
TEST_F(LinksTest, ReadingAnOwnerAgainReplacesItsArray) {
    ASSERT_TRUE(Read(Fixture("item_links.xml"), ObjectKind::Item, SpaceType::Structure));
    // The first child of the root is the item with the links; the part on its structure line has
    // none, which makes it the owner for the empty result further down.
    const XmlNode oA = m_doc->DocumentElement().FirstChild();
    const XmlNode oB = oA.SelectSingleNode("BomLine/Part");
    ASSERT_TRUE(oB);
    // The link procedures fill the tables the reader holds: give it the ones read.
    m_reader.Records() = m_records;
    // A reference into the reader's own tables, so the effect of each later call is visible
    // through it without fetching the tables again.
    RecordTables& tables = m_reader.Records();
    m_reader.ReadItemDocuments(oA, 1);
    EXPECT_EQ(6u, tables.items[1].documents.size());
    m_reader.ReadItemFolders(oA, 1);
    EXPECT_EQ(1u, tables.items[1].folders.size());
    // An owner without links leaves the list empty.
    m_reader.ReadItemDocuments(oB, 1);
    EXPECT_TRUE(tables.items[1].documents.empty());

    // The owner here is the root element of a second document, which shows that the procedures
    // depend only on the node passed in and not on the document read first.
    const std::string path = WriteExport("one-link.xml", "<Part><PartDoc><Doc Number='N'/></PartDoc></Part>");
    XmlDocument other;
    ASSERT_TRUE(other.Load(path));
    m_reader.ReadItemDocuments(other.DocumentElement(), 1);
    ASSERT_EQ(1u, tables.items[1].documents.size());
    EXPECT_EQ("N", tables.items[1].documents[0].identifier);
}

// Covers the three link arrays of a document and its datasets. A malformed relation has two
// effects that belong together: a blank file entry at its position and a log line giving that
// position.
TEST_F(LinksTest, DocumentLinksAndDatasets) {
    ASSERT_TRUE(Read(Fixture("doc_structure.xml"), ObjectKind::Document, SpaceType::Structure));
    const DocumentRecord& d1 = m_records.documents[0];

    ASSERT_EQ(3u, d1.caption.files.size());  // the malformed relation keeps its place
    EXPECT_EQ("d1.pdf", d1.caption.files[0].fileName);
    EXPECT_EQ((std::vector<std::string_view>{"10"}), d1.caption.files[0].attributes);
    // The second relation has no children, so its entry stays blank; the log names it as relation
    // 1 because relations are counted from zero.
    EXPECT_EQ("", d1.caption.files[1].fileName);
    EXPECT_TRUE(d1.caption.files[1].attributes.empty());
    EXPECT_EQ("d1-b.pdf", d1.caption.files[2].fileName);

    ASSERT_EQ(1u, d1.items.size());
    EXPECT_EQ("P1", d1.items[0].identifier);
    EXPECT_EQ("Part one", d1.items[0].name);
    // Attribute lists have a slot for each configured label, so a value the linked item lacks
    // shows as an empty string and not as a shorter list.
    EXPECT_EQ((std::vector<std::string_view>{"Steel", ""}), d1.items[0].attributes);
    ASSERT_EQ(1u, d1.folders.size());
    EXPECT_EQ("F1", d1.folders[0].identifier);
    ASSERT_EQ(1u, d1.documents.size());
    EXPECT_EQ("D9", d1.documents[0].identifier);
    // A document reached through a link brings its own dataset along, just as the owning document
    // does.
    ASSERT_EQ(1u, d1.documents[0].files.size());
    EXPECT_EQ("d9.txt", d1.documents[0].files[0].fileName);

    const DocumentRecord& d2 = m_records.documents[1];
    // The only relation of D2 has a child, but not a dataset. It still takes a slot, and its log
    // line differs from the one for a relation without children.
    ASSERT_EQ(1u, d2.caption.files.size());
    EXPECT_EQ("", d2.caption.files[0].fileName);

    // The lines are compared in order: the complaint about D1 comes before the one about D2,
    // following the order of the entries.
    EXPECT_EQ((std::vector<std::string>{
                  "<T> XML structure error: dataset relation 1 of document D1 has no children",
                  "<T> XML structure error: child of relation 0 of document D2 is not a dataset",
              }),
              LogLines());
}

// Links belong to the folder that holds them. Entry 2 is a child of F2 in this fixture, yet its
// arrays stay empty although F2 has an item, a document and a folder link.
TEST_F(LinksTest, FolderLinks) {
    ASSERT_TRUE(Read(Fixture("folder_collection.xml"), ObjectKind::Folder, SpaceType::Collection));
    const FolderRecord& f2 = m_records.folders[1];
    ASSERT_EQ(1u, f2.items.size());
    EXPECT_EQ("P1", f2.items[0].identifier);
    ASSERT_EQ(1u, f2.documents.size());
    EXPECT_EQ("D1", f2.documents[0].identifier);
    EXPECT_EQ("d1.pdf", f2.documents[0].files[0].fileName);
    ASSERT_EQ(1u, f2.folders.size());
    EXPECT_EQ("F9", f2.folders[0].identifier);
    EXPECT_EQ((std::vector<std::string_view>{"Link"}), f2.folders[0].attributes);
    for (long i : {0L, 2L, 3L}) {
        const FolderRecord& rec = m_records.folders[static_cast<std::size_t>(i)];
        EXPECT_TRUE(rec.items.empty());
        EXPECT_TRUE(rec.documents.empty());
        EXPECT_TRUE(rec.folders.empty());
    }
}

// Each link procedure traps under its own name when its owner entry does not
// exist.
TEST_F(LinksTest, EveryLinkProcedureTrapsUnderItsOwnName) {
    // The owner holds one empty element for each of the eight link kinds, so a single node serves
    // all the procedures in the table.
    const std::string path = WriteExport(
        "owner.xml",
        "<Owner><PartDoc/><PartFolder/><DocPart/><DocFolder/><DocRef/><FolderPart/><FolderDoc/><FolderRef/></Owner>");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(path));
    const XmlNode owner = doc.DocumentElement();
    using Procedure = void (ExportReader::*)(const XmlNode&, long);
    // Pairs the procedure name expected in the log with the method to call. The logged names
    // differ from the C++ method names, so renaming a method must not change the left column.
    const std::pair<const char*, Procedure> procedures[] = {
        {"FillDocArrayForItem", &ExportReader::ReadItemDocuments},
        {"FillFolderArrayForItem", &ExportReader::ReadItemFolders},
        {"FillItemArrayForDoc", &ExportReader::ReadDocumentItems},
        {"FillFolderArrayForDoc", &ExportReader::ReadDocumentFolders},
        {"FillDocArrayForDoc", &ExportReader::ReadDocumentDocuments},
        {"FillItemArrayForFold", &ExportReader::ReadFolderItems},
        {"FillDocArrayForFold", &ExportReader::ReadFolderDocuments},
        {"FillFolderArrayForFolder", &ExportReader::ReadFolderFolders},
    };
    for (const auto& [name, procedure] : procedures) {
        SCOPED_TRACE(name);
        // Starts each procedure with a fresh run, so that the single line expected below can only
        // come from the call that follows.
        ResetRun();
        (m_reader.*procedure)(owner, 99);
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(1u, lines.size());
        // Only the start and the end of the line are fixed; the message text between them is left
        // open.
        const std::string tail = std::string(" 9 <T> in Sheetforge:clsXMLPars[") + name + "]";
        EXPECT_EQ(0u, lines[0].find("Run error: "));
        // Tests that the line ends with the tail: in a line of 90 characters with a tail of 60,
        // the last match must begin at 30. A missing tail gives npos and fails.
        EXPECT_EQ(lines[0].size() - tail.size(), lines[0].rfind(tail)) << lines[0];
    }
}

}  // namespace
}  // namespace sheetforge::test
