// Document and folder detail blocks: files, linked items and folders, child
// lists and reference lists, in the order of each family.
#include "WriterTestSupport.hpp"

#include "RunState.hpp"

namespace sheetforge::test {
namespace {

using DocFolderBlock = WriterTest;

// Gives each of the four kinds one label, and each a different one, so a row such as Format|pdf
// also shows which table its label was taken from.
void SetLabelTables(LabelTables& labels) {
    labels.itemAttributes = Labels({"Material"});
    labels.documentAttributes = Labels({"Format"});
    labels.fileAttributes = Labels({"Size"});
    labels.folderAttributes = Labels({"Owner"});
}

// The top document has at least one entry for each section, so its block fixes their whole order:
// attributes, files, linked items, linked folders, child documents, referenced documents. D-101
// shows up twice, first as a line in the child list and then, as this is a Structure run, with a
// block of its own.
TEST_F(DocFolderBlock, DocumentRunPartsInOrder) {
    SetLabelTables(m_setup.labels);
    DocumentRecord top = Doc(0,
                             DocCap("D-100", "A", "Spec", std::vector<std::string>{"pdf"},
                                    {FileRecord{"spec.pdf", std::vector<std::string_view>{"2MB"}},
                                     FileRecord{"", std::vector<std::string_view>{"0"}}}),
                             {1});
    top.items = {Cap("P-1", "A", "Part", std::vector<std::string>{"steel"})};
    top.folders = {Cap("F-1", "1", "Proj")};
    top.documents = {DocCap("R-1", "B", "Ref")};
    // The {1} given to the top document is a zero-based place in this vector, so D-101 has to stay
    // second to be its child.
    m_records.documents = {top, Doc(1, DocCap("D-101", "A", "Sub"))};
    SetRun(ObjectKind::Document, SpaceType::Structure);
    Build();
    ExpectBlockHeightsAsWritten();

    // Both documents count here, the child too, because each gets a block in a Structure run. The
    // Collection tests below pass just the number of records built with a first argument of 0.
    const long r = FirstBlockRow(2);
    ExpectRows(r, {
                      {"Doc ID|D-100|Doc Rev|A|Doc Title|Spec", "B.B.B."},
                      {"Attribute Values|||||", "I....."},
                      {"Format|pdf||||", "B....."},
                      {"|||||"},
                      {"Files|||||", "IIIIII"},
                      {"File|spec.pdf||||", "B....."},
                      {"Size|2MB||||", "B....."},
                      {"|||||"},
                      {"File|||||", "B....."},  // a broken dataset relation: no link
                      {"Size|0||||", "B....."},
                      {"|||||"},
                      {"Linked Items|||||", "I....."},
                      {"Item ID|P-1|Item Rev|A|Item Title|Part", "B.B.B."},  // no "Attributes" row
                      {"Material|steel||||", "B....."},
                      {"|||||"},
                      {"Linked Folders|||||", "I....."},
                      {"Folder ID|F-1|Folder Rev|1|Folder Title|Proj", "B.B.B."},
                      {"|||||"},
                      {"Child Documents|||||", "I....."},
                      {"Doc ID|D-101|Doc Rev|A|Doc Title|Sub", "B.B.B."},
                      {"|||||"},
                      {"Referenced Documents|||||", "I....."},
                      {"Doc ID|R-1|Doc Rev|B|Doc Title|Ref", "B.B.B."},
                      {"|||||"},
                      {"Doc ID|D-101|Doc Rev|A|Doc Title|Sub", "B.B.B."},
                      {"Attribute Values|||||", "I....."},
                      {"|||||"},
                  });
    // The last row listed above, the blank that closes the block of D-101, is r + 26; the print
    // area reaches one row further.
    EXPECT_EQ(Sheet().Page().printArea->row2, r + 27);
    // The header row of a block has a fill and borders. The listed documents checked below show
    // the same columns of text without either, which is how a reader tells a list line from the
    // start of a block.
    EXPECT_EQ(Format(r, 1).interiorColorIndex, 15);
    EXPECT_TRUE(Bordered(r));
    // These are the section captions, counted from r as 0: Files at 4, Linked Items at 11, Linked
    // Folders at 15, Child Documents at 18 and Referenced Documents at 21. A row added to or taken
    // from a section shifts the offsets after it, and the print area's end as well.
    for (long row : {r + 4, r + 11, r + 15, r + 18, r + 21}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(IsMerged("A" + std::to_string(row) + ":F" + std::to_string(row)));
        EXPECT_TRUE(Bordered(row));
    }
    // Listed and child documents: neither fill nor borders.
    for (long row : {r + 19, r + 22}) {
        EXPECT_EQ(Format(row, 1).interiorColorIndex, 0);
        EXPECT_EQ(Format(row, 1).borderTop, 0);
    }
    const xl::Hyperlink* link = Sheet().HyperlinkAt(r + 5, 2);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->address, "spec.pdf");
    EXPECT_TRUE(Format(r + 5, 2).underline);
    // A file without a name gets no link and, unlike a link the sheet refuses, no log entry
    // either: the log is expected to be empty below.
    EXPECT_EQ(Sheet().HyperlinkAt(r + 8, 2), nullptr);
    EXPECT_TRUE(LogLines().empty());
}

// In a folder's block the child list comes straight after the attributes, while a document's block
// has it after the linked items and folders. The linked document D-1 also brings its own Files
// section, which stands between it and the referenced folders. Item P-1 and document D-1 have no
// attribute values, so no attribute row follows them although their label tables are filled.
TEST_F(DocFolderBlock, FolderRunShowsChildFoldersBeforeItems) {
    SetLabelTables(m_setup.labels);
    FolderRecord top = Folder(0, Cap("F-100", "A", "Root", std::vector<std::string>{"me"}), {1});
    top.items = {Cap("P-1")};
    top.documents = {DocCap("D-1", "", "", {}, {FileRecord{"x.dwg", {}}})};
    top.folders = {Cap("RF-1")};
    m_records.folders = {top, Folder(1, Cap("F-101", "B", "Child"))};
    SetRun(ObjectKind::Folder, SpaceType::Structure);
    Build();
    ExpectBlockHeightsAsWritten();

    const long r = FirstBlockRow(2);
    ExpectRows(r, {
                      {"Folder ID|F-100|Folder Rev|A|Folder Title|Root", "B.B.B."},
                      {"Attribute Values|||||"},
                      {"Owner|me||||", "B....."},
                      {"|||||"},
                      {"Child Folders|||||", "I....."},
                      {"Folder ID|F-101|Folder Rev|B|Folder Title|Child"},
                      {"|||||"},
                      {"Linked Items|||||"},
                      {"Item ID|P-1|Item Rev||Item Title|"},
                      {"|||||"},
                      {"Linked Documents|||||"},
                      {"Doc ID|D-1|Doc Rev||Doc Title|"},
                      {"|||||"},
                      {"Files|||||"},
                      {"File|x.dwg||||"},
                      {"|||||"},
                      {"Referenced Folders|||||"},
                      {"Folder ID|RF-1|Folder Rev||Folder Title|"},
                      {"|||||"},
                      {"Folder ID|F-101|Folder Rev|B|Folder Title|Child"},
                      {"Attribute Values|||||"},
                      {"|||||"},
                  });
    // As in the document run, the print area ends one row below the blank that closes the last
    // block, which is at r + 21.
    EXPECT_EQ(Sheet().Page().printArea->row2, r + 22);
}

TEST_F(DocFolderBlock, ChildListsWithoutConfiguredCaptionAndInListOrder) {
    LoadConfig("bare_config.xml");
    // The list {2, 1} holds zero-based places in this vector, so D-2 is expected before D-1: the
    // order of the list counts, not that of the records. In a Collection run these two get no
    // block of their own, so just one block is counted and the last expected row is blank.
    m_records.documents = {Doc(0, DocCap("D-0"), {2, 1}), Doc(1, DocCap("D-1")), Doc(1, DocCap("D-2"))};
    SetRun(ObjectKind::Document, SpaceType::Collection);
    Build();
    ExpectBlockHeightsAsWritten();
    const long r = FirstBlockRow(1);
    ExpectRows(r, {{"Doc. ID|D-0|Revision||Description|", "B.B.B."},
                   {"Attributes|||||"},
                   {"|||||"},
                   {"|||||"},  // child-list caption: an empty bordered bar
                   {"Doc. ID|D-2|Revision||Description|"},
                   {"|||||"},
                   {"Doc. ID|D-1|Revision||Description|"},
                   {"|||||"},
                   {"|||||"}});
    EXPECT_TRUE(Bordered(r + 3));
    EXPECT_TRUE(IsMerged("A" + std::to_string(r + 3) + ":F" + std::to_string(r + 3)));
}

TEST_F(DocFolderBlock, BadChildEntryEndsOnlyTheChildList) {
    // With two documents the valid places are 0 and 1, so 7 names none. The list stops there: the
    // first 1 has already written D-1, and the last 1, though valid, is not written any more. The
    // referenced documents still follow, and the stop costs a single log entry.
    DocumentRecord top = Doc(0, DocCap("D-0"), {1, 7, 1});
    top.documents = {DocCap("R-1")};
    m_records.documents = {top, Doc(1, DocCap("D-1"))};
    SetRun(ObjectKind::Document, SpaceType::Collection);
    Build();
    const long r = FirstBlockRow(1);
    ExpectRows(r + 3, {{"Child Documents|||||"},
                       {"Doc ID|D-1|Doc Rev||Doc Title|"},
                       {"|||||"},
                       {"Referenced Documents|||||"},
                       {"Doc ID|R-1|Doc Rev||Doc Title|"},
                       {"|||||"},
                       {"|||||"}});
    EXPECT_EQ(LogCount("FillDocChild"), 1);
    EXPECT_EQ(LogLines().size(), 1u);
}

// Files running past the sheet's last row: the files written stay and one
// entry is logged for the rest.
TEST_F(DocFolderBlock, FilesPastTheLastRowStopTheFilesOnly) {
    SetLabelTables(m_setup.labels);
    m_records.documents = {Doc(0, DocCap("D-0"))};
    SetRun(ObjectKind::Document, SpaceType::Collection);
    Build();
    const std::vector<FileRecord> files = {FileRecord{"a.txt", {}}, FileRecord{"b.txt", {}}};
    // A file without attributes takes two rows, its own and a blank. Started one row above the
    // last, a.txt and its blank use up the sheet and row ends at kMaxRows + 1, where b.txt finds
    // no place.
    long row = xl::kMaxRows - 1;
    m_writer->WriteFiles(files, row, "D-0");
    EXPECT_EQ(RowText(xl::kMaxRows - 1), "File|a.txt||||");
    EXPECT_EQ(row, xl::kMaxRows + 1);
    EXPECT_EQ(LogCount("FillFiles"), 1);
    EXPECT_EQ(LogLines().size(), 1u);
}

// A link the sheet refuses costs only that link: the refused file keeps its
// row and text, the entry names its document and the reason, and the files
// and lists after it are written as usual.
TEST_F(DocFolderBlock, RefusedFileLinkKeepsItsRowAndTheRowsAfterIt) {
    SetLabelTables(m_setup.labels);
    const std::string longName = std::string(2076, 'n') + ".pdf";  // 2,080 characters, one past the limit
    m_records.documents = {
        Doc(0, DocCap("D-0", "", "", {}, {FileRecord{"a.txt", {}}, FileRecord{longName, {}}, FileRecord{"c.txt", {}}})),
        Doc(0, DocCap("D-1", "", "", {}, {FileRecord{"d.txt", {}}}))};
    SetRun(ObjectKind::Document, SpaceType::Collection);
    Build();
    // D-0 has no attribute values, so its block opens with the header, the attribute caption, a
    // blank and the Files caption at offsets 0 to 3, and the first file is at 4. Each file then
    // takes two rows, which puts the refused one at files + 2 and c.txt at files + 4.
    const long files = FirstBlockRow(2) + 4;
    ExpectRows(files, {{"File|a.txt||||"},
                       {"|||||"},
                       {"File|" + longName + "||||"},
                       {"|||||"},
                       {"File|c.txt||||"},
                       {"|||||"}});
    ASSERT_NE(Sheet().HyperlinkAt(files, 2), nullptr);
    EXPECT_EQ(Sheet().HyperlinkAt(files + 2, 2), nullptr);
    // The pointer is asserted before its address is read, since HyperlinkAt gives null for a cell
    // without a link and going on would crash the test program.
    ASSERT_NE(Sheet().HyperlinkAt(files + 4, 2), nullptr);
    EXPECT_EQ(Sheet().HyperlinkAt(files + 4, 2)->address, "c.txt");
    // The next document's file still gets its link.
    long next = files + 6;
    while (next < files + 30 && Text(next, 2) != "d.txt") ++next;
    // The search gives up after 30 rows, so a missing d.txt fails here and does not loop without
    // end.
    ASSERT_EQ(Text(next, 2), "d.txt");
    ASSERT_NE(Sheet().HyperlinkAt(next, 2), nullptr);
    EXPECT_EQ(Sheet().HyperlinkAt(next, 2)->address, "d.txt");

    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // The entry quotes just the first 100 characters of the link but counts all 2080. The cell is
    // in column B, where the file names stand, and its row is that of the second file. Only the
    // start of the entry is compared, so whatever follows the reason may vary.
    EXPECT_TRUE(lines[0].starts_with(
        "The row of the file of Document D-0 keeps its text in cell B" + std::to_string(files + 2) +
        " without a hyperlink: the link to \"" + std::string(100, 'n') +
        "...\" (2080 characters) was refused: Application-defined or object-defined error: "
        "hyperlink address too long (at most 2079 characters) "))
        << lines[0];
}

// The same for a main-panel row whose anchor is refused: its text stays,
// the entry names the row's object, the rows after it are linked.
TEST_F(DocFolderBlock, RefusedPanelLinkKeepsItsRowText) {
    m_records.folders = {Folder(0, Cap("F-0")), Folder(0, Cap("F-1"))};
    SetRun(ObjectKind::Folder, SpaceType::Collection);
    Build();
    // Build has put F-0 in A6 and F-1 in A7. Calling LinkCell by hand on A6 with neither an
    // address nor a sub-address brings about the refusal that these records do not cause by
    // themselves. The text in A6 must outlast it, and so must the link in A7.
    m_writer->LinkCell(6, 1, "", "", "", "Folder F-0");
    EXPECT_EQ(Text(6, 1), "F-0");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("The row of Folder F-0 keeps its text in cell A6 without a hyperlink: the link "
                                     "to \"\" (0 characters) was refused: Application-defined or object-defined "
                                     "error: a hyperlink needs an address or a sub-address "))
        << lines[0];
    ASSERT_NE(Sheet().HyperlinkAt(7, 1), nullptr);
}

TEST_F(DocFolderBlock, HeaderAloneWithoutLinks) {
    m_records.folders = {Folder(0, Cap("F-0"))};
    SetRun(ObjectKind::Folder, SpaceType::Collection);
    Build();
    ExpectBlockHeightsAsWritten();
    // With nothing linked, no section caption is written, but the attribute caption stays even
    // without a single attribute value. The block itself ends with the blank at offset 2; the
    // blank at 3 is the extra row that the print area takes in.
    ExpectRows(FirstBlockRow(1), {{"Folder ID|F-0|Folder Rev||Folder Title|"},
                                  {"Attribute Values|||||"},
                                  {"|||||"},
                                  {"|||||"}});
    EXPECT_EQ(Sheet().Page().printArea->row2, FirstBlockRow(1) + 3);
}

}  // namespace
}  // namespace sheetforge::test
