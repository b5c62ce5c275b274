// Link arrays of items, documents and folders, and the datasets (files) of
// documents with the lines malformed dataset relations write to the log.
#include "ReaderFixture.hpp"
#include "RunState.hpp"

#include <regex>

namespace sheetforge::test {
namespace {

using LinksTest = ReaderTest;

// What a skipped link leaves in its slot: blank captions, attributes with no value at all rather
// than a list of blanks, and a file bound of -1 to match the empty array.
void ExpectEmptyDoc(const tDocCap& doc) {
    EXPECT_EQ("", doc.sCapA);
    EXPECT_EQ("", doc.sCapB);
    EXPECT_EQ("", doc.sCapC);
    EXPECT_FALSE(doc.vAttr.has_value());
    EXPECT_EQ(-1, doc.lFileUB);
    EXPECT_TRUE(doc.arrFiles.empty());
}

// A bound is the last index, so 5 goes with six slots. Slots 0 and 3 hold documents and the other
// four stay empty instead of being closed up, which keeps a slot's index equal to the position of
// its link in the export.
TEST_F(LinksTest, ItemLinksKeepSkippedLinksInPlace) {
    ASSERT_TRUE(Read(Fixture("item_links.xml"), kKindItem, kSpaceStructure));
    ASSERT_EQ(1, ThisRun().context.g_lMainUBound);
    const tItemRec& a = ThisRun().records.g_arrItems[0];
    ASSERT_EQ(5, a.lDocUB);  // counts link elements, not documents read
    ASSERT_EQ(6u, a.arrDocs.size());

    const tDocCap& d1 = a.arrDocs[0];
    EXPECT_EQ("D1", d1.sCapA);
    EXPECT_EQ("Doc one", d1.sCapB);
    EXPECT_EQ("A", d1.sCapC);
    EXPECT_EQ((std::vector<std::string>{"Ann"}), Values(d1.vAttr));
    ASSERT_EQ(0, d1.lFileUB);
    EXPECT_EQ("d1.pdf", d1.arrFiles[0].sFileName);
    EXPECT_EQ((std::vector<std::string>{"7"}), Values(d1.arrFiles[0].vAttr));

    ExpectEmptyDoc(a.arrDocs[1]);  // link without child
    ExpectEmptyDoc(a.arrDocs[2]);  // a folder where a document belongs
    EXPECT_EQ("D4", a.arrDocs[3].sCapA);  // only the first of two
    ExpectEmptyDoc(a.arrDocs[4]);  // names compare case-sensitively
    ExpectEmptyDoc(a.arrDocs[5]);  // text first

    // The folder links are counted apart from the document links, so their slots start again at 0.
    ASSERT_EQ(0, a.lFolderUB);
    EXPECT_EQ("F1", a.arrFolders[0].sCapA);
    EXPECT_EQ("Folder one", a.arrFolders[0].sCapB);
    EXPECT_EQ("1", a.arrFolders[0].sCapC);
    EXPECT_EQ((std::vector<std::string>{"Keep"}), Values(a.arrFolders[0].vAttr));

    const tItemRec& b = ThisRun().records.g_arrItems[1];  // no links at all
    EXPECT_EQ(-1, b.lDocUB);
    EXPECT_EQ(-1, b.lFolderUB);
    EXPECT_TRUE(b.arrDocs.empty());
    // Skipping a link is silent, unlike a malformed dataset relation, which writes a line to the
    // log.
    EXPECT_TRUE(LogLines().empty());
}

// Calls the link procedures directly, always on entry 1 (item B), and changes only the node they
// read from. The index alone decides which entry is written, so A's links can be put into B's
// entry.
TEST_F(LinksTest, ReadingAnOwnerAgainReplacesItsArray) {
    ASSERT_TRUE(Read(Fixture("item_links.xml"), kKindItem, kSpaceStructure));
    const XmlNode oA = m_doc->DocumentElement().FirstChild();
    const XmlNode oB = oA.SelectSingleNode("BomLine/Part");
    // A path that matches nothing gives a node that tests false; stop here rather than pass it on.
    ASSERT_TRUE(oB);
    EXPECT_EQ(5, m_reader.FillDocArrayForItem(oA, 1));
    EXPECT_EQ(6u, ThisRun().records.g_arrItems[1].arrDocs.size());
    EXPECT_EQ(0, m_reader.FillFolderArrayForItem(oA, 1));
    // An owner without links leaves the array as it was.
    EXPECT_EQ(-1, m_reader.FillDocArrayForItem(oB, 1));
    // The call returned -1 while six old documents are still in the array, so the bound, not the
    // array's size, tells whether the owner has links.
    EXPECT_EQ(6u, ThisRun().records.g_arrItems[1].arrDocs.size());

    // A single link after six shows that the array is replaced: appending would give seven
    // entries, and overwriting in place would leave six.
    const std::string path = WriteExport("one-link.xml", "<Part><PartDoc><Doc Number='N'/></PartDoc></Part>");
    XmlDocument other;
    ASSERT_TRUE(other.Load(path));
    EXPECT_EQ(0, m_reader.FillDocArrayForItem(other.DocumentElement(), 1));
    ASSERT_EQ(1u, ThisRun().records.g_arrItems[1].arrDocs.size());
    EXPECT_EQ("N", ThisRun().records.g_arrItems[1].arrDocs[0].sCapA);
}

TEST_F(LinksTest, DocumentLinksAndDatasets) {
    ASSERT_TRUE(Read(Fixture("doc_structure.xml"), kKindDoc, kSpaceStructure));
    const tDocRec& d1 = ThisRun().records.g_arrDocs[0];

    // Three relations give the bound 2. The second has no child, so its slot stays blank and
    // d1-b.pdf remains at index 2 instead of moving up to 1.
    ASSERT_EQ(2, d1.tCap.lFileUB);  // the malformed relation keeps its place
    EXPECT_EQ("d1.pdf", d1.tCap.arrFiles[0].sFileName);
    EXPECT_EQ((std::vector<std::string>{"10"}), Values(d1.tCap.arrFiles[0].vAttr));
    EXPECT_EQ("", d1.tCap.arrFiles[1].sFileName);
    EXPECT_FALSE(d1.tCap.arrFiles[1].vAttr.has_value());
    EXPECT_EQ("d1-b.pdf", d1.tCap.arrFiles[2].sFileName);

    ASSERT_EQ(0, d1.lItemUB);
    EXPECT_EQ("P1", d1.arrItems[0].sCapA);
    EXPECT_EQ("Part one", d1.arrItems[0].sCapB);
    // The setup has two item labels, Material and Weight; the blank second value keeps the list in
    // step with them.
    EXPECT_EQ((std::vector<std::string>{"Steel", ""}), Values(d1.arrItems[0].vAttr));
    ASSERT_EQ(0, d1.lFolderUB);
    EXPECT_EQ("F1", d1.arrFolders[0].sCapA);
    ASSERT_EQ(0, d1.lDocUB);
    EXPECT_EQ("D9", d1.arrDocs[0].sCapA);
    // A linked document brings its own files, kept in its slot and apart from the files of D1
    // itself.
    ASSERT_EQ(0, d1.arrDocs[0].lFileUB);
    EXPECT_EQ("d9.txt", d1.arrDocs[0].arrFiles[0].sFileName);

    const tDocRec& d2 = ThisRun().records.g_arrDocs[1];
    // The only relation of D2 holds something other than a dataset. It still counts, so the bound
    // is 0 and not -1, with one blank file behind it.
    ASSERT_EQ(0, d2.tCap.lFileUB);
    EXPECT_EQ("", d2.tCap.arrFiles[0].sFileName);

    // Relation numbers count from 0, so 1 is the second relation of D1 and 0 the first of D2. The
    // lines come in the order of the entries, and each starts with its time, where a trapped run
    // error starts with the run-error text.
    EXPECT_EQ((std::vector<std::string>{
                  "<T> XML structure error: dataset relation 1 of document D1 has no children",
                  "<T> XML structure error: child of relation 0 of document D2 is not a dataset",
              }),
              LogLines());
}

// Of the four entries checked only the second has links; the loop over the others makes sure that
// none of them picked up links from its neighbour.
TEST_F(LinksTest, FolderLinks) {
    ASSERT_TRUE(Read(Fixture("folder_collection.xml"), kKindFolder, kSpaceCollection));
    const tFolderRec& f2 = ThisRun().records.g_arrFolders[1];
    ASSERT_EQ(0, f2.lItemUB);
    EXPECT_EQ("P1", f2.arrItems[0].sCapA);
    ASSERT_EQ(0, f2.lDocUB);
    EXPECT_EQ("D1", f2.arrDocs[0].sCapA);
    EXPECT_EQ("d1.pdf", f2.arrDocs[0].arrFiles[0].sFileName);
    ASSERT_EQ(0, f2.lFolderUB);
    EXPECT_EQ("F9", f2.arrFolders[0].sCapA);
    EXPECT_EQ((std::vector<std::string>{"Link"}), Values(f2.arrFolders[0].vAttr));
    for (long i : {0L, 2L, 3L}) {
        const tFolderRec& rec = ThisRun().records.g_arrFolders[static_cast<std::size_t>(i)];
        EXPECT_EQ(-1, rec.lItemUB);
        EXPECT_EQ(-1, rec.lDocUB);
        EXPECT_EQ(-1, rec.lFolderUB);
    }
}

// Each link procedure traps under its own name and reports the relation as
// empty when its owner entry does not exist.
TEST_F(LinksTest, EveryLinkProcedureTrapsUnderItsOwnName) {
    // The owner holds one childless relation for each of the eight procedures. Without a matching
    // relation a procedure returns -1 as a normal result, so the relation is needed to make it
    // reach for the missing owner entry.
    const std::string path = WriteExport(
        "owner.xml",
        "<Owner><PartDoc/><PartFolder/><DocPart/><DocFolder/><DocRef/><FolderPart/><FolderDoc/><FolderRef/></Owner>");
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(path));
    const XmlNode oOwner = doc.DocumentElement();
    using Procedure = long (clsXMLPars::*)(const XmlNode&, long);
    // All eight share one signature, so a single loop can call them through member pointers. Each
    // string must equal the name its procedure writes to the log; a new link procedure needs its
    // relation in the XML above as well.
    const std::pair<const char*, Procedure> procedures[] = {
        {"FillDocArrayForItem", &clsXMLPars::FillDocArrayForItem},
        {"FillFolderArrayForItem", &clsXMLPars::FillFolderArrayForItem},
        {"FillItemArrayForDoc", &clsXMLPars::FillItemArrayForDoc},
        {"FillFolderArrayForDoc", &clsXMLPars::FillFolderArrayForDoc},
        {"FillDocArrayForDoc", &clsXMLPars::FillDocArrayForDoc},
        {"FillItemArrayForFold", &clsXMLPars::FillItemArrayForFold},
        {"FillDocArrayForFold", &clsXMLPars::FillDocArrayForFold},
        {"FillFolderArrayForFolder", &clsXMLPars::FillFolderArrayForFolder},
    };
    for (const auto& [name, procedure] : procedures) {
        SCOPED_TRACE(name);
        // Empties the tables, so that no entry 99 exists, and removes the log, so that the single
        // line expected below comes from this procedure and not from an earlier pass.
        ResetRun();
        EXPECT_EQ(-1, (m_reader.*procedure)(oOwner, 99));
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(1u, lines.size());
        // For the first procedure the tail is " 9 <T> in
        // Sheetforge:clsXMLPars[FillDocArrayForItem]".
        const std::string tail = std::string(" 9 <T> in Sheetforge:clsXMLPars[") + name + "]";
        EXPECT_EQ(0u, lines[0].find("Run error: "));
        // Together these two checks fix the start and the end of the line: the tail must begin
        // exactly its own length before the end. The error text between them is left unchecked.
        EXPECT_EQ(lines[0].size() - tail.size(), lines[0].rfind(tail)) << lines[0];
    }
}

}  // namespace
}  // namespace sheetforge::test
