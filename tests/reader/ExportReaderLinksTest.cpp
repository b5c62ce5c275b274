// Link arrays of items, documents and folders, and the datasets (files) of
// documents with the lines malformed dataset relations write to the log.
#include "ReaderFixture.hpp"
#include "RunState.hpp"

#include <regex>

namespace sheetforge::test {
namespace {

using LinksTest = ReaderTest;

void ExpectEmptyDoc(const DocumentCaption& doc) {
    EXPECT_EQ("", doc.captionA);
    EXPECT_EQ("", doc.captionB);
    EXPECT_EQ("", doc.captionC);
    EXPECT_FALSE(doc.attributes.has_value());
    EXPECT_EQ(-1, doc.fileUpperBound);
    EXPECT_TRUE(doc.files.empty());
}

TEST_F(LinksTest, ItemLinksKeepSkippedLinksInPlace) {
    ASSERT_TRUE(Read(Fixture("item_links.xml"), ObjectKind::Item, SpaceType::Structure));
    ASSERT_EQ(1, m_records.mainUpperBound);
    const ItemRecord& a = m_records.items[0];
    ASSERT_EQ(5, a.documentUpperBound);  // counts link elements, not documents read
    ASSERT_EQ(6u, a.documents.size());

    const DocumentCaption& d1 = a.documents[0];
    EXPECT_EQ("D1", d1.captionA);
    EXPECT_EQ("Doc one", d1.captionB);
    EXPECT_EQ("A", d1.captionC);
    EXPECT_EQ((std::vector<std::string>{"Ann"}), Values(d1.attributes));
    ASSERT_EQ(0, d1.fileUpperBound);
    EXPECT_EQ("d1.pdf", d1.files[0].fileName);
    EXPECT_EQ((std::vector<std::string>{"7"}), Values(d1.files[0].attributes));

    ExpectEmptyDoc(a.documents[1]);            // link without child
    ExpectEmptyDoc(a.documents[2]);            // a folder where a document belongs
    EXPECT_EQ("D4", a.documents[3].captionA);  // only the first of two
    ExpectEmptyDoc(a.documents[4]);            // names compare case-sensitively
    ExpectEmptyDoc(a.documents[5]);            // text first

    ASSERT_EQ(0, a.folderUpperBound);
    EXPECT_EQ("F1", a.folders[0].captionA);
    EXPECT_EQ("Folder one", a.folders[0].captionB);
    EXPECT_EQ("1", a.folders[0].captionC);
    EXPECT_EQ((std::vector<std::string>{"Keep"}), Values(a.folders[0].attributes));

    const ItemRecord& b = m_records.items[1];  // no links at all
    EXPECT_EQ(-1, b.documentUpperBound);
    EXPECT_EQ(-1, b.folderUpperBound);
    EXPECT_TRUE(b.documents.empty());
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(LinksTest, ReadingAnOwnerAgainReplacesItsArray) {
    ASSERT_TRUE(Read(Fixture("item_links.xml"), ObjectKind::Item, SpaceType::Structure));
    const XmlNode oA = m_doc->DocumentElement().FirstChild();
    const XmlNode oB = oA.SelectSingleNode("BomLine/Part");
    ASSERT_TRUE(oB);
    // The link procedures fill the tables the reader holds: give it the ones read.
    m_reader.Records() = m_records;
    RecordTables& tables = m_reader.Records();
    EXPECT_EQ(5, m_reader.ReadItemDocuments(oA, 1));
    EXPECT_EQ(6u, tables.items[1].documents.size());
    EXPECT_EQ(0, m_reader.ReadItemFolders(oA, 1));
    // An owner without links leaves the array as it was.
    EXPECT_EQ(-1, m_reader.ReadItemDocuments(oB, 1));
    EXPECT_EQ(6u, tables.items[1].documents.size());

    const std::string path = WriteExport("one-link.xml", "<Part><PartDoc><Doc Number='N'/></PartDoc></Part>");
    XmlDocument other;
    ASSERT_TRUE(other.Load(path));
    EXPECT_EQ(0, m_reader.ReadItemDocuments(other.DocumentElement(), 1));
    ASSERT_EQ(1u, tables.items[1].documents.size());
    EXPECT_EQ("N", tables.items[1].documents[0].captionA);
}

TEST_F(LinksTest, DocumentLinksAndDatasets) {
    ASSERT_TRUE(Read(Fixture("doc_structure.xml"), ObjectKind::Document, SpaceType::Structure));
    const DocumentRecord& d1 = m_records.documents[0];

    ASSERT_EQ(2, d1.caption.fileUpperBound);  // the malformed relation keeps its place
    EXPECT_EQ("d1.pdf", d1.caption.files[0].fileName);
    EXPECT_EQ((std::vector<std::string>{"10"}), Values(d1.caption.files[0].attributes));
    EXPECT_EQ("", d1.caption.files[1].fileName);
    EXPECT_FALSE(d1.caption.files[1].attributes.has_value());
    EXPECT_EQ("d1-b.pdf", d1.caption.files[2].fileName);

    ASSERT_EQ(0, d1.itemUpperBound);
    EXPECT_EQ("P1", d1.items[0].captionA);
    EXPECT_EQ("Part one", d1.items[0].captionB);
    EXPECT_EQ((std::vector<std::string>{"Steel", ""}), Values(d1.items[0].attributes));
    ASSERT_EQ(0, d1.folderUpperBound);
    EXPECT_EQ("F1", d1.folders[0].captionA);
    ASSERT_EQ(0, d1.documentUpperBound);
    EXPECT_EQ("D9", d1.documents[0].captionA);
    ASSERT_EQ(0, d1.documents[0].fileUpperBound);
    EXPECT_EQ("d9.txt", d1.documents[0].files[0].fileName);

    const DocumentRecord& d2 = m_records.documents[1];
    ASSERT_EQ(0, d2.caption.fileUpperBound);
    EXPECT_EQ("", d2.caption.files[0].fileName);

    EXPECT_EQ((std::vector<std::string>{
                  "<T> XML structure error: dataset relation 1 of document D1 has no children",
                  "<T> XML structure error: child of relation 0 of document D2 is not a dataset",
              }),
              LogLines());
}

TEST_F(LinksTest, FolderLinks) {
    ASSERT_TRUE(Read(Fixture("folder_collection.xml"), ObjectKind::Folder, SpaceType::Collection));
    const FolderRecord& f2 = m_records.folders[1];
    ASSERT_EQ(0, f2.itemUpperBound);
    EXPECT_EQ("P1", f2.items[0].captionA);
    ASSERT_EQ(0, f2.documentUpperBound);
    EXPECT_EQ("D1", f2.documents[0].captionA);
    EXPECT_EQ("d1.pdf", f2.documents[0].files[0].fileName);
    ASSERT_EQ(0, f2.folderUpperBound);
    EXPECT_EQ("F9", f2.folders[0].captionA);
    EXPECT_EQ((std::vector<std::string>{"Link"}), Values(f2.folders[0].attributes));
    for (long i : {0L, 2L, 3L}) {
        const FolderRecord& rec = m_records.folders[static_cast<std::size_t>(i)];
        EXPECT_EQ(-1, rec.itemUpperBound);
        EXPECT_EQ(-1, rec.documentUpperBound);
        EXPECT_EQ(-1, rec.folderUpperBound);
    }
}

// Each link procedure traps under its own name and reports the relation as
// empty when its owner entry does not exist.
TEST_F(LinksTest, EveryLinkProcedureTrapsUnderItsOwnName) {
    const std::string path = WriteExport(
        "owner.xml",
        "<Owner><PartDoc/><PartFolder/><DocPart/><DocFolder/><DocRef/><FolderPart/><FolderDoc/><FolderRef/></Owner>");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(path));
    const XmlNode owner = doc.DocumentElement();
    using Procedure = long (ExportReader::*)(const XmlNode&, long);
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
        ResetRun();
        EXPECT_EQ(-1, (m_reader.*procedure)(owner, 99));
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(1u, lines.size());
        const std::string tail = std::string(" 9 <T> in Sheetforge:clsXMLPars[") + name + "]";
        EXPECT_EQ(0u, lines[0].find("Run error: "));
        EXPECT_EQ(lines[0].size() - tail.size(), lines[0].rfind(tail)) << lines[0];
    }
}

}  // namespace
}  // namespace sheetforge::test
