// Item entries: manufacturers and vendors, grouped designators, additional
// main-panel values, and what a runtime error inside one entry leaves.
#include "ReaderFixture.hpp"
#include "RunState.hpp"

#include <regex>

namespace sheetforge::test {
namespace {

using ItemsTest = ReaderTest;

const ItemRecord& EntryNamed(const RecordTables& records, std::string_view numberText) {
    for (const ItemRecord& rec : records.items)
        if (rec.caption.identifier == numberText) return rec;
    ADD_FAILURE() << "no entry " << numberText;
    static const ItemRecord none;
    return none;
}

TEST_F(ItemsTest, ManufacturerAndVendorStates) {
    ASSERT_TRUE(Read(Fixture("item_vendors.xml"), ObjectKind::Item, SpaceType::Collection));
    struct Case {
        const char* number;
        long vendorState;
        std::vector<std::size_t> vendorsPerMaker;  // the vendors of each manufacturer
        std::size_t ownVendors;                    // the item's own vendors
    };
    const Case cases[] = {
        {"NoMaker", 0, {}, 2},
        {"SecondOnly", 3, {0, 1, 0}, 1},
        {"AllWith", 2, {1, 1}, 0},
        {"NoneWith", 1, {0, 0}, 0},
        {"TwoAndOne", 2, {2, 1}, 1},
        {"Apostrophe", 3, {1, 0}, 0},
        // Tied by its key but without a vendor object: an empty vendor, and,
        // having no second child, one of the item's own as well.
        {"TiedWithoutChild", 2, {1}, 1},
        // Marked as tied but naming no manufacturer: nobody's vendor.
        {"UnknownKey", 1, {0}, 0},
        // An empty key matches an empty key field, never a missing one.
        {"EmptyKey", 2, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const ItemRecord& rec = EntryNamed(m_records, c.number);
        EXPECT_EQ(c.vendorState, rec.vendorState);
        ASSERT_EQ(c.vendorsPerMaker.size(), rec.manufacturers.size());
        for (std::size_t m = 0; m < c.vendorsPerMaker.size(); ++m)
            EXPECT_EQ(c.vendorsPerMaker[m], rec.manufacturers[m].vendors.size()) << "manufacturer " << m;
        EXPECT_EQ(c.ownVendors, rec.vendors.size());
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ItemsTest, ManufacturerAndVendorFields) {
    ASSERT_TRUE(Read(Fixture("item_vendors.xml"), ObjectKind::Item, SpaceType::Collection));

    const ItemRecord& second = EntryNamed(m_records, "SecondOnly");
    const ManufacturerRecord& m2 = second.manufacturers[1];
    EXPECT_EQ("MC2", m2.identifier);  // from the manufacturer object
    EXPECT_EQ("Maker two", m2.name);
    EXPECT_EQ("M2", m2.partNumber);  // from the relation
    EXPECT_EQ((std::vector<std::string_view>{"FR"}), m2.attributes);
    const VendorRecord& v2 = m2.vendors[0];
    EXPECT_EQ("V2", v2.identifier);  // from the vendor object
    EXPECT_EQ("Vendor two", v2.name);
    EXPECT_EQ("M2-P1", v2.partNumber);  // from the relation
    EXPECT_EQ((std::vector<std::string_view>{"7"}), v2.attributes);
    EXPECT_EQ("Own vendor", second.vendors[0].name);
    EXPECT_EQ("OWN-P1", second.vendors[0].partNumber);

    const ItemRecord& noMaker = EntryNamed(m_records, "NoMaker");
    EXPECT_EQ("V1", noMaker.vendors[0].identifier);
    EXPECT_EQ((std::vector<std::string_view>{"5"}), noMaker.vendors[0].attributes);
    EXPECT_EQ("", noMaker.vendors[1].identifier);  // a relation without vendor object
    EXPECT_EQ("V-P2", noMaker.vendors[1].partNumber);

    const ItemRecord& twoAndOne = EntryNamed(m_records, "TwoAndOne");
    EXPECT_EQ("VA", twoAndOne.manufacturers[0].vendors[0].identifier);  // document order
    EXPECT_EQ("VC", twoAndOne.manufacturers[0].vendors[1].identifier);
    EXPECT_EQ("VB", twoAndOne.manufacturers[1].vendors[0].identifier);
    EXPECT_EQ("VO", twoAndOne.vendors[0].identifier);

    EXPECT_EQ("VOB", EntryNamed(m_records, "Apostrophe").manufacturers[0].vendors[0].identifier);
    EXPECT_EQ("EMPTY-KEY", EntryNamed(m_records, "EmptyKey").manufacturers[0].vendors[0].partNumber);

    const ItemRecord& bare = EntryNamed(m_records, "TiedWithoutChild");
    for (const VendorRecord* vnd : {&bare.manufacturers[0].vendors[0], &bare.vendors[0]}) {
        EXPECT_EQ("", vnd->identifier);
        EXPECT_EQ("", vnd->name);
        EXPECT_EQ("BARE-P", vnd->partNumber);
        EXPECT_EQ((std::vector<std::string_view>{"9"}), vnd->attributes);
    }

    const ManufacturerRecord& withoutObject = EntryNamed(m_records, "NoneWith").manufacturers[1];
    EXPECT_EQ("", withoutObject.identifier);
    EXPECT_EQ("M2", withoutObject.partNumber);
}

TEST_F(ItemsTest, DesignatorsAreGroupedPerStructureLine) {
    ASSERT_TRUE(Read(Fixture("item_designators.xml"), ObjectKind::Item, SpaceType::Structure));
    m_doc.reset();  // the grouped text is the tables' own
    ASSERT_EQ(4, EntryCount());
    EXPECT_EQ("", m_records.items[0].designators);
    EXPECT_EQ("R1-R3,R5", m_records.items[1].designators);
    EXPECT_EQ("C7", m_records.items[2].designators);
    EXPECT_EQ("", m_records.items[3].designators);
    EXPECT_EQ(1u, m_records.items[1].alternates.size());
    EXPECT_EQ("B-ALT", m_records.items[1].alternates[0]);
    EXPECT_TRUE(LogLines().empty());
}

// A top item's structure line is the root element itself: whatever the root
// holds of alternates and designators belongs to every top item, and to no
// item further down.
TEST_F(ItemsTest, TopItemsTakeTheRootAsTheirLine) {
    ASSERT_TRUE(
        ReadText("<Root_Element><Part Number='T1'/>"
                 "<Part Number='T2'><BomLine><Part Number='C'/><RefDes Des='R2'/></BomLine></Part>"
                 "<LocalAlt AltNumber='stray'/><Part Number='T3'/></Root_Element>",
                 ObjectKind::Item, SpaceType::Collection));
    ASSERT_EQ(4, EntryCount());
    for (long i : {0L, 1L, 3L}) {
        const ItemRecord& top = m_records.items[static_cast<std::size_t>(i)];
        ASSERT_EQ(1u, top.alternates.size()) << top.caption.identifier;
        EXPECT_EQ("stray", top.alternates[0]);
        EXPECT_EQ("", top.designators);
    }
    EXPECT_EQ(0u, m_records.items[2].alternates.size());
    EXPECT_EQ("R2", m_records.items[2].designators);
}

TEST_F(ItemsTest, AdditionalValuesByOwner) {
    m_setup.captions.additionalFields = MakeTable({{"Material", "Material", "ITEM"},
                                                   {"Qty", "Quantity", "ITEM_PS_DEF"},
                                                   {"Des", "Designators", "REF_DES_DEF"},
                                                   {"Material", "Material", "item"},
                                                   {"Qty", "Quantity", "OTHER"}});
    ASSERT_TRUE(Read(Fixture("item_designators.xml"), ObjectKind::Item, SpaceType::Structure));
    EXPECT_EQ((std::vector<std::string_view>{"Steel", "", "", "", ""}), m_records.items[0].additionalAttributes);
    EXPECT_EQ((std::vector<std::string_view>{"Alu", "4", "R1-R3,R5", "", ""}), m_records.items[1].additionalAttributes);
    EXPECT_EQ((std::vector<std::string_view>{"", "1", "", "", ""}), m_records.items[3].additionalAttributes);
}

// One value per label row, as a search for each row's field finds it: rows
// may share a field, a row without a field stays empty, and of a name the
// element carries twice the first value counts.
TEST_F(ItemsTest, AttributeValuesFollowTheLabelRows) {
    m_setup.labels.itemAttributes =
        MakeTable({{"A", "Material"}, {"B", ""}, {"C", "Weight"}, {"D", "Material"}, {"E", "Missing"}, {"F", "Mat"}});
    ASSERT_TRUE(ReadText("<Root_Element><Part Number='A' Weight='5' Material='Steel' Material='Alu'/></Root_Element>",
                         ObjectKind::Item, SpaceType::Structure));
    ASSERT_EQ(1, EntryCount());
    EXPECT_EQ((std::vector<std::string_view>{"Steel", "", "5", "Steel", "", ""}), m_records.items[0].caption.attributes);
}

TEST_F(ItemsTest, EmptyLabelTablesLeaveAttributesEmpty) {
    m_setup.labels.itemAttributes.Clear();
    ASSERT_TRUE(Read(Fixture("item_structure.xml"), ObjectKind::Item, SpaceType::Structure));
    for (const ItemRecord& rec : m_records.items) {
        EXPECT_TRUE(rec.caption.attributes.empty());
        EXPECT_TRUE(rec.additionalAttributes.empty());
    }
}

// A relation whose first child is text cannot be read as an element: the
// procedure reading it logs one entry under its own name and falls back,
// what was written stays, and the walk goes on.
TEST_F(ItemsTest, RuntimeErrorsStayInsideTheirProcedure) {
    ASSERT_TRUE(
        ReadText("<Root_Element>"
                 "<Part Number='A'>"
                 "<PartMaker MnfKey='M1'><Maker Code='MC1'/></PartMaker>"
                 "<PartMaker MnfKey='M2'>text<Maker Code='MC2'/></PartMaker>"
                 "<BomLine Qty='1'><Part Number='B'>"
                 "<PartMaker MnfKey='M1'><Maker Code='MC1'/></PartMaker>"
                 "<PartVendor MnfRef='M1' PartNo='P'>text<Tie/></PartVendor>"
                 "<PartFolder><Folder Name='F1'/></PartFolder>"
                 "</Part></BomLine>"
                 "<BomLine Qty='2'><Part Number='C'/></BomLine>"
                 "</Part></Root_Element>",
                 ObjectKind::Item, SpaceType::Structure));
    ASSERT_EQ(3, EntryCount());

    const ItemRecord& a = m_records.items[0];
    EXPECT_TRUE(a.manufacturers.empty());  // a list whose reading failed holds nothing
    EXPECT_EQ(0, a.vendorState);
    EXPECT_TRUE(a.vendors.empty());
    EXPECT_EQ((std::vector<long>{1, 2}), a.children);

    const ItemRecord& b = m_records.items[1];
    EXPECT_EQ(1u, b.manufacturers.size());
    EXPECT_EQ(0u, b.manufacturers[0].vendors.size());
    EXPECT_EQ(1, b.vendorState);      // counted as a manufacturer without vendors
    EXPECT_EQ(0u, b.vendors.size());  // the relation has a second child: not the item's own
    EXPECT_EQ(1u, b.folders.size());  // the entry's later steps still ran
    EXPECT_EQ("C", m_records.items[2].caption.identifier);

    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    const std::regex mnf(R"(Run error: .+ 438 <T> in Sheetforge:clsXMLPars\[FillMNFArray\])");
    const std::regex vnd(R"(Run error: .+ 438 <T> in Sheetforge:clsXMLPars\[FillVNDOfMNF\])");
    EXPECT_TRUE(std::regex_match(lines[0], mnf)) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], vnd)) << lines[1];
}

TEST_F(ItemsTest, MergeVendorState) {
    struct Case {
        long state, flag, expected;
    };
    const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {1, 1, 1}, {1, 2, 3}, {2, 2, 2}, {2, 1, 3}, {3, 1, 3}, {3, 2, 3}};
    for (const Case& c : cases) {
        long state = c.state;
        ExportReader::MergeVendorState(state, c.flag);
        EXPECT_EQ(c.expected, state) << c.state << " with " << c.flag;
    }
}

}  // namespace
}  // namespace sheetforge::test
