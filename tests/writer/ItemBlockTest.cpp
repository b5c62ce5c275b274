// Item detail blocks: header, attributes, part list with alternates, linked
// documents and folders, manufacturers and suppliers in every vendor state.
#include "WriterTestSupport.hpp"

#include "RunState.hpp"

namespace sheetforge::test {
namespace {

using ItemBlock = WriterTest;

// Strings and attributes go through Kept before they are stored, while the vendors are moved in as
// they are, because Vnd has already done this for them. A call without vendors leaves that list
// empty, which under state 3 decides the section in which the manufacturer is listed.
ManufacturerRecord Mnf(std::string id, std::string name, std::string number, std::vector<std::string> attrs = {},
                       std::vector<VendorRecord> vendors = {}) {
    ManufacturerRecord mnf;
    mnf.identifier = Kept(std::move(id));
    mnf.name = Kept(std::move(name));
    mnf.partNumber = Kept(std::move(number));
    mnf.attributes = Kept(attrs);
    mnf.vendors = std::move(vendors);
    return mnf;
}

// The same record serves as an item's own supplier and as one nested in a manufacturer. The
// expected rows show its attributes only in the first place.
VendorRecord Vnd(std::string id, std::string name, std::string number, std::vector<std::string> attrs = {}) {
    VendorRecord vnd;
    vnd.identifier = Kept(std::move(id));
    vnd.name = Kept(std::move(name));
    vnd.partNumber = Kept(std::move(number));
    vnd.attributes = Kept(attrs);
    return vnd;
}

// Labels pair with attribute values by position: {Material, Weight} and the values {steel, 2kg}
// give the row Material|steel|Weight|2kg. A record without values gets no attribute row even
// though labels are set, as the blocks of Bolt and Nut show.
void SetLabelTables(LabelTables& labels) {
    labels.itemAttributes = Labels({"Material", "Weight"});
    labels.documentAttributes = Labels({"Format"});
    labels.fileAttributes = Labels({"Size"});
    labels.folderAttributes = Labels({"Owner"});
    labels.manufacturerAttributes = Labels({"Country"});
    labels.vendorAttributes = Labels({"Lead time"});
}

// An assembly with two children, a linked document with a file, a linked
// folder, and manufacturers in state 3 with a supplier of its own.
void AddAssembly(RecordTables& records) {
    // The children {1, 2} are positions in records.items, so the table must be empty on entry: the
    // assembly has to land at 0, Bolt at 1 and Nut at 2. Another order of the push_back calls
    // would list the wrong parts.
    ItemRecord top = Item(0, Cap("A-100", "B", "Assembly", std::vector<std::string>{"steel", "2kg"}), {1, 2});
    top.documents = {DocCap("D-1", "A", "Drawing", std::vector<std::string>{"pdf"},
                            {FileRecord{"a.pdf", std::vector<std::string_view>{"1MB"}}})};
    top.folders = {Cap("F-1", "1", "Projects")};
    // M-A has no suppliers and M-B has two, which gives state 3 one manufacturer for each of its
    // two manufacturer sections. The attribute of V-2 must not appear: the expected rows go
    // straight from V-2 to V-3.
    top.manufacturers = {
        Mnf("M-A", "Acme", "PN-A", std::vector<std::string>{"US"}),
        Mnf("M-B", "Bmaker", "PN-B", {},
            {Vnd("V-2", "Two", "SPN-2", std::vector<std::string>{"ignored"}), Vnd("V-3", "Three", "SPN-3")})};
    top.vendorState = 3;
    top.vendors = {Vnd("V-1", "Vend One", "SPN-1", std::vector<std::string>{"5d"})};
    records.items.push_back(top);

    ItemRecord bolt = Item(1, Cap("C-1", "A", "Bolt"));
    // In the parent's part list mainField3 comes out under Pos and mainField5 under Quantity. The
    // designators fill the second row of the entry, and the two alternates add a caption row and
    // one row each.
    bolt.mainField3 = "10";
    bolt.mainField5 = "4";
    bolt.designators = "R1-R3,R7";
    bolt.alternates = {"C-1a", "C-1b"};
    records.items.push_back(bolt);

    // Without designators and alternates the entry keeps its second row with an empty RefDes
    // value, and its blank row follows at once.
    ItemRecord nut = Item(1, Cap("C-2", "", "Nut"));
    nut.mainField3 = "20";
    nut.mainField5 = "8";
    records.items.push_back(nut);
}

TEST_F(ItemBlock, FullBlockInOrder) {
    SetLabelTables(m_setup.labels);
    AddAssembly(m_records);
    Build();
    ExpectBlockHeightsAsWritten();

    const long r = FirstBlockRow(3);
    // The checks below use offsets from r, except for the range D17:F17, which is written out and
    // fits only r = 11, where row 17 is offset 6. A different start therefore ends the test here.
    ASSERT_EQ(r, 11);
    ExpectRows(r, {
                      {"Item ID|A-100|Item Rev|B|Item Title|Assembly", "B.B.B."},
                      {"Attribute Values|||||", "I....."},
                      {"Material|steel|Weight|2kg||", "B.B..."},
                      {"|||||", ""},
                      {"BOM|||||", "I....."},
                      {"Component|C-1|Pos|10|Quantity|4", "B.B.B."},  // empty label: default
                      {"Text|Bolt|RefDes|R1-R3,R7||", "B.B..."},
                      {"Alternates of||C-1|||", "IIIIII"},
                      {"Alt ID|C-1a||||", "B....."},
                      {"Alt ID|C-1b||||", "B....."},
                      {"|||||", ""},
                      {"Component|C-2|Pos|20|Quantity|8", "B.B.B."},
                      {"Text|Nut|RefDes|||", "B.B..."},
                      {"|||||", ""},
                      {"Linked Documents|||||", "I....."},
                      {"Doc ID|D-1|Doc Rev|A|Doc Title|Drawing", "B.B.B."},
                      {"Format|pdf||||", "B....."},
                      {"|||||", ""},
                      {"Files|||||", "IIIIII"},
                      {"File|a.pdf||||", "B....."},
                      {"Size|1MB||||", "B....."},
                      {"|||||", ""},
                      {"Linked Folders|||||", "I....."},
                      {"Folder ID|F-1|Folder Rev|1|Folder Title|Projects", "B.B.B."},
                      {"|||||", ""},
                      {"Makers|||||", "I....."},
                      {"Maker ID|M-A|Maker PN|PN-A|Maker Name|Acme", "B.B.B."},
                      {"Country|US||||", "B....."},
                      {"|||||", ""},
                      {"Vendors|||||", "I....."},
                      {"Vendor ID|V-1|Vendor PN|SPN-1|Vendor Name|Vend One", "B.B.B."},
                      {"Lead time|5d||||", "B....."},
                      {"|||||", ""},
                      {"Makers with Vendors|||||", "I....."},
                      {"Maker ID|M-B|Maker PN|PN-B|Maker Name|Bmaker", "B.B.B."},
                      {"|||||", ""},
                      {"Vendors of||M-B|||", "IIIIII"},
                      {"Vendor ID|V-2|Vendor PN|SPN-2|Vendor Name|Two", "B.B.B."},
                      {"Vendor ID|V-3|Vendor PN|SPN-3|Vendor Name|Three", "B.B.B."},
                      {"|||||", ""},
                      // The two children's own blocks.
                      {"Item ID|C-1|Item Rev|A|Item Title|Bolt", "B.B.B."},
                      {"Attribute Values|||||", "I....."},
                      {"|||||", ""},
                      {"Item ID|C-2|Item Rev||Item Title|Nut", "B.B.B."},
                      {"Attribute Values|||||", "I....."},
                      {"|||||", ""},
                  });
    // The table above has 46 rows at offsets 0 to 45, so Nut's block ends in row 56. The print
    // area reaches one row further, to 11 + 46 = 57.
    const long end = r + 46;
    EXPECT_EQ(Sheet().Page().printArea->row2, end);

    // The header bar: grey fill and borders, not merged.
    for (long col = 1; col <= 6; ++col) EXPECT_EQ(Format(r, col).interiorColorIndex, 15);
    EXPECT_TRUE(Bordered(r));
    EXPECT_FALSE(Sheet().MergeAt(r, 1));
    // Sub-header bars: merged A to F with borders, no fill.
    for (long row : {r + 1, r + 4, r + 14, r + 18, r + 22, r + 25, r + 29, r + 33}) {
        // With r = 11 the bars are rows 12, 15, 25, 29, 33, 36, 40 and 44. The trace puts the row
        // into the failure message, since all of them share the same checks.
        SCOPED_TRACE(row);
        EXPECT_TRUE(IsMerged("A" + std::to_string(row) + ":F" + std::to_string(row)));
        EXPECT_TRUE(Bordered(row));
        EXPECT_EQ(Format(row, 1).interiorColorIndex, 0);
    }
    // Listed headers have neither fill nor borders.
    for (long row : {r + 15, r + 23}) {
        EXPECT_EQ(Format(row, 1).interiorColorIndex, 0);
        EXPECT_EQ(Format(row, 1).borderTop, 0);
    }
    // Designators merged D:F; the alternates' caption and the grey supplier
    // sub-header in colour 48, A:B merged, without borders.
    EXPECT_TRUE(IsMerged("D17:F17"));
    // Offset 7 names the component whose alternates follow, offset 36 the manufacturer whose
    // suppliers follow. The label stands in the merged A:B and the identifier in C, hence the
    // colour checks on columns 1 and 3.
    for (long row : {r + 7, r + 36}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(IsMerged("A" + std::to_string(row) + ":B" + std::to_string(row)));
        EXPECT_EQ(Format(row, 1).fontColorIndex, 48);
        EXPECT_EQ(Format(row, 3).fontColorIndex, 48);
        EXPECT_EQ(Format(row, 1).borderTop, 0);
    }
    // The file opens from its row.
    const xl::Hyperlink* file = Sheet().HyperlinkAt(r + 19, 2);
    // Ends the test when the cell has no link, because the checks below read through the pointer.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->address, "a.pdf");
    EXPECT_EQ(file->subAddress, "");
    EXPECT_TRUE(LogLines().empty());
}

// Uses the same records as FullBlockInOrder, so the rows stay where they were and only the labels
// may differ. The attribute labels come from m_setup.labels here as well.
TEST_F(ItemBlock, DefaultsWhenLabelNodesAreMissing) {
    LoadConfig("bare_config.xml");
    SetLabelTables(m_setup.labels);
    AddAssembly(m_records);
    Build();
    EXPECT_EQ(Text(4, 1), "Main Panel");
    EXPECT_EQ(Text(10, 1), "Property Panel");
    const long r = FirstBlockRow(3);
    // The offsets are those of the table in FullBlockInOrder; blank rows, attribute rows and some
    // repeated entries are left out. At offset 33 the text is empty but the row still counts, and
    // offset 36 keeps M-B in column C without a label. A label without a default thus shifts
    // nothing below it.
    const std::pair<long, const char*> rows[] = {
        {0, "ID|A-100|Revision|B|Description|Assembly"},
        {1, "Attributes|||||"},
        {4, "Part List|||||"},
        {5, "Child|C-1|Find No|10|Quantity|4"},
        {6, "Description|Bolt|Reference Designators|R1-R3,R7||"},
        {7, "Local Alternative Items of Child||C-1|||"},
        {8, "ALTERNATE ID|C-1a||||"},
        {14, "Documents|||||"},
        {15, "Doc. ID|D-1|Revision|A|Description|Drawing"},
        {18, "Files of Document|||||"},
        {19, "File Name|a.pdf||||"},
        {22, "Folders|||||"},
        {23, "FLD ID|F-1|Revision|1|Description|Projects"},
        {25, "Manufacturers|||||"},
        {26, "Man. ID|M-A|MPN|PN-A|Name|Acme"},
        {29, "Suppliers|||||"},
        {30, "Sup. ID|V-1|SPN|SPN-1|Name|Vend One"},
        {33, "|||||"},  // MNF_VND_LBL has no defaults
        {36, "||M-B|||"},
    };
    for (const auto& [offset, text] : rows) EXPECT_EQ(RowText(r + offset), text) << "row " << r + offset;
    // The row text cannot tell a sub-header bar without a label from a blank row, but the borders
    // can.
    EXPECT_TRUE(Bordered(r + 33));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ItemBlock, CollectionRunWritesBlocksForTopItemsOnly) {
    // S-1 has level 1. In this run it gets no line in the main panel and no block, so
    // FirstBlockRow is asked for two listed items, not three.
    m_records.items = {Item(0, Cap("T-1")), Item(0, Cap("T-2")), Item(1, Cap("S-1"))};
    SetRun(ObjectKind::Item, SpaceType::Collection);
    Build();
    ExpectBlockHeightsAsWritten();
    const long r = FirstBlockRow(2);
    ExpectRows(r, {{"Item ID|T-1|Item Rev||Item Title|"},
                   {"Attribute Values|||||"},
                   {"|||||"},
                   {"Item ID|T-2|Item Rev||Item Title|"},
                   {"Attribute Values|||||"},
                   {"|||||"},
                   {"|||||"}});
    // One defined name for each of the two blocks; a third would mean that S-1 had become a link
    // target too.
    EXPECT_EQ(Sheet().Names().size(), 2u);
}

// Each case lists the rows that follow the item's attributes for one vendorState. In the state 3
// case M-2 comes before M-1, although the record holds them the other way round: manufacturers
// without suppliers are listed first, under Makers. The Vendors section is missing there because
// the item has no suppliers of its own.
TEST_F(ItemBlock, ManufacturerAndSupplierStates) {
    struct Case {
        const char* name;
        long state;
        std::vector<ManufacturerRecord> mnfs;
        std::vector<VendorRecord> vendors;
        std::vector<ExpectedRow> rows;
    };
    // The last row of each list is the closing row after the item's block, which is why even the
    // case with nothing expects one. An item's own suppliers each end in a blank row, while those
    // of a manufacturer stand together and share one.
    const Case cases[] = {
        {"state 0, nothing", 0, {}, {}, {{"|||||"}}},
        {"state 0 with own suppliers",
         0,
         {},
         {Vnd("V-1", "One", "S1", std::vector<std::string>{"5d"}), Vnd("V-2", "Two", "S2")},
         {{"Vendors|||||", "I....."},
          {"Vendor ID|V-1|Vendor PN|S1|Vendor Name|One", "B.B.B."},
          {"Lead time|5d||||", "B....."},
          {"|||||"},
          {"Vendor ID|V-2|Vendor PN|S2|Vendor Name|Two", "B.B.B."},
          {"|||||"},
          {"|||||"}}},
        {"state 1, two manufacturers",
         1,
         {Mnf("M-1", "One", "P1", std::vector<std::string>{"DE"}), Mnf("M-2", "Two", "P2")},
         {},
         {{"Makers|||||", "I....."},
          {"Maker ID|M-1|Maker PN|P1|Maker Name|One", "B.B.B."},
          {"Country|DE||||", "B....."},
          {"|||||"},
          {"Maker ID|M-2|Maker PN|P2|Maker Name|Two", "B.B.B."},
          {"|||||"},
          {"|||||"}}},
        {"state 2, one manufacturer with two suppliers",
         2,
         {Mnf("M-1", "One", "P1", std::vector<std::string>{"DE"}, {Vnd("V-1", "A", "S1"), Vnd("V-2", "B", "S2")})},
         {},
         {{"Makers with Vendors|||||", "I....."},
          {"Maker ID|M-1|Maker PN|P1|Maker Name|One", "B.B.B."},
          {"Country|DE||||", "B....."},
          {"|||||"},
          {"Vendors of||M-1|||", "IIIIII"},
          {"Vendor ID|V-1|Vendor PN|S1|Vendor Name|A", "B.B.B."},
          {"Vendor ID|V-2|Vendor PN|S2|Vendor Name|B", "B.B.B."},
          {"|||||"},
          {"|||||"}}},
        {"state 3 without own suppliers",
         3,
         {Mnf("M-1", "One", "P1", {}, {Vnd("V-1", "A", "S1")}), Mnf("M-2", "Two", "P2")},
         {},
         {{"Makers|||||"},
          {"Maker ID|M-2|Maker PN|P2|Maker Name|Two"},
          {"|||||"},
          {"Makers with Vendors|||||"},
          {"Maker ID|M-1|Maker PN|P1|Maker Name|One"},
          {"|||||"},
          {"Vendors of||M-1|||"},
          {"Vendor ID|V-1|Vendor PN|S1|Vendor Name|A"},
          {"|||||"},
          {"|||||"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp for this test and will call TearDown after it.
        // Undoing the first and setting up again keeps the calls paired and gives each case its
        // own fixture state. The labels and records must be filled in after that.
        TearDown();
        SetUp();
        SetLabelTables(m_setup.labels);
        ItemRecord item = Item(0, Cap("P-1"));
        item.vendorState = c.state;
        item.manufacturers = c.mnfs;
        item.vendors = c.vendors;
        m_records.items = {item};
        Build();
        ExpectBlockHeightsAsWritten();
        // Header, "Attributes" row, blank row; then the manufacturers part.
        ExpectRows(FirstBlockRow(1) + 3, c.rows);
        // The first expected row is at offset 3 and counts itself, hence the - 1: with a single
        // expected row the print area ends at offset 3.
        EXPECT_EQ(Sheet().Page().printArea->row2, FirstBlockRow(1) + 3 + static_cast<long>(c.rows.size()) - 1);
    }
}

// A document or folder with an empty caption is not skipped: it keeps its header row with the
// labels and its blank row, so D-2 stays the second document. Documents without files get no Files
// section.
TEST_F(ItemBlock, EmptyLinkedRecordsKeepTheirPlace) {
    ItemRecord item = Item(0, Cap("P-1"));
    item.documents = {DocumentCaption{}, DocCap("D-2")};
    item.folders = {ObjectCaption{}};
    m_records.items = {item};
    Build();
    ExpectBlockHeightsAsWritten();
    ExpectRows(FirstBlockRow(1) + 3, {{"Linked Documents|||||"},
                                      {"Doc ID||Doc Rev||Doc Title|", "B.B.B."},
                                      {"|||||"},
                                      {"Doc ID|D-2|Doc Rev||Doc Title|"},
                                      {"|||||"},
                                      {"Linked Folders|||||"},
                                      {"Folder ID||Folder Rev||Folder Title|", "B.B.B."},
                                      {"|||||"},
                                      {"|||||"}});
}

TEST_F(ItemBlock, PartListEntries) {
    struct Case {
        std::vector<long> children;
        long rows;
        int errors;
    };
    // An entry takes two rows and a blank one, so {1} gives 1 + 3 = 4 rows and {1, 1} gives 1 + 3
    // + 3 = 7. Alternates add their caption and one row each: {2} gives 1 + 2 + 1 + 2 + 1 = 7. A
    // child outside the table ends the list, so {9, 1} leaves the caption alone.
    const Case cases[] = {
        {{1}, 4, 0},     // caption, two entry rows, blank row
        {{}, 1, 0},      // the caption alone
        {{1, 1}, 7, 0},  // the same child twice
        {{2}, 7, 0},     // with two alternates: caption row and two rows more
        {{1, 9}, 4, 1},  // outside the table
        {{9, 1}, 1, 1},  // outside the table: the rest is dropped
    };
    ItemRecord alt = Item(1, Cap("C-2"));
    alt.alternates = {"L-1", "L-2"};
    m_records.items = {Item(0, Cap("P")), Item(1, Cap("C-1")), alt};
    Build();
    ExpectBlockHeightsAsWritten();
    // The cases write directly below the finished blocks, far enough down not to touch them.
    // WritePartList moves row on, and the next case starts where the last one stopped.
    long row = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.children));
        // The writer reads the children from m_records at the time of the call, so changing them
        // after Build is enough.
        m_records.items[0].children = c.children;
        const long start = row;
        // The log keeps growing over the cases, so only the difference belongs to this one.
        const int before = LogCount("FillChild");
        m_writer->WritePartList(0, row);
        EXPECT_EQ(row - start, c.rows);
        EXPECT_EQ(LogCount("FillChild") - before, c.errors);
        EXPECT_EQ(RowText(start), "BOM|||||");
    }
}

TEST_F(ItemBlock, ErrorInOneBlockLosesOnlyThatPart) {
    SetLabelTables(m_setup.labels);
    ItemRecord first = Item(0, Cap("P-1"), {9});  // a child the table does not hold
    first.documents = {DocCap("D-1")};
    first.manufacturers = {Mnf("M-1", "One", "P1")};
    first.vendorState = 1;
    m_records.items = {first, Item(1, Cap("P-2"))};
    Build();

    EXPECT_EQ(LogCount("FillChild"), 1);
    // Together with the count above this shows that the FillChild entry is the only one: the parts
    // written after the error log nothing.
    EXPECT_EQ(LogLines().size(), 1u);
    // The failed part list leaves its caption but no blank row, so Linked Documents follows
    // directly at offset 4.
    const long r = FirstBlockRow(2);
    ExpectRows(r + 3, {{"BOM|||||"},
                       // the block goes on with its linked documents
                       {"Linked Documents|||||"},
                       {"Doc ID|D-1|Doc Rev||Doc Title|"},
                       {"|||||"},
                       // the block goes on with its manufacturers
                       {"Makers|||||"},
                       {"Maker ID|M-1|Maker PN|P1|Maker Name|One"},
                       {"|||||"},
                       // and the next block follows
                       {"Item ID|P-2|Item Rev||Item Title|"},
                       {"Attribute Values|||||"},
                       {"|||||"}});
    // Ten rows from offset 3 end at offset 12, and the closing row makes it 13.
    EXPECT_EQ(Sheet().Page().printArea->row2, r + 13);
    EXPECT_EQ(Sheet().Hyperlinks().size(), 2u);
}

}  // namespace
}  // namespace sheetforge::test
