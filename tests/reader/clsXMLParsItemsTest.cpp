// Item entries: manufacturers and vendors, grouped designators, additional
// main-panel values, and what a runtime error inside one entry leaves.
#include "ReaderFixture.hpp"
#include "RunState.hpp"

#include <regex>

namespace sheetforge::test {
namespace {

using ItemsTest = ReaderTest;

const tItemRec& EntryNamed(std::string_view sNumber) {
    for (const tItemRec& rec : ThisRun().records.g_arrItems)
        if (rec.tCap.sCapA == sNumber) return rec;
    ADD_FAILURE() << "no entry " << sNumber;
    static const tItemRec none;
    return none;
}

TEST_F(ItemsTest, ManufacturerAndVendorStates) {
    ASSERT_TRUE(Read(Fixture("item_vendors.xml"), kKindItem, kSpaceCollection));
    struct Case {
        const char* number;
        long iVndState;
        std::vector<long> vendorsPerMaker;  // lVndUB of each manufacturer
        long lVndUB;                        // the item's own vendors
    };
    const Case cases[] = {
        {"NoMaker", 0, {}, 1},
        {"SecondOnly", 3, {-1, 0, -1}, 0},
        {"AllWith", 2, {0, 0}, -1},
        {"NoneWith", 1, {-1, -1}, -1},
        {"TwoAndOne", 2, {1, 0}, 0},
        {"Apostrophe", 3, {0, -1}, -1},
        // Tied by its key but without a vendor object: an empty vendor, and,
        // having no second child, one of the item's own as well.
        {"TiedWithoutChild", 2, {0}, 0},
        // Marked as tied but naming no manufacturer: nobody's vendor.
        {"UnknownKey", 1, {-1}, -1},
        // An empty key matches an empty key field, never a missing one.
        {"EmptyKey", 2, {0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const tItemRec& rec = EntryNamed(c.number);
        EXPECT_EQ(c.iVndState, rec.iVndState);
        ASSERT_EQ(static_cast<long>(c.vendorsPerMaker.size()) - 1, rec.lMnfUB);
        for (std::size_t m = 0; m < c.vendorsPerMaker.size(); ++m) {
            EXPECT_EQ(c.vendorsPerMaker[m], rec.arrMnf[m].lVndUB) << "manufacturer " << m;
            EXPECT_EQ(static_cast<std::size_t>(c.vendorsPerMaker[m] + 1), rec.arrMnf[m].arrVnd.size());
        }
        EXPECT_EQ(c.lVndUB, rec.lVndUB);
        EXPECT_EQ(static_cast<std::size_t>(c.lVndUB + 1), rec.arrVnd.size());
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ItemsTest, ManufacturerAndVendorFields) {
    ASSERT_TRUE(Read(Fixture("item_vendors.xml"), kKindItem, kSpaceCollection));

    const tItemRec& second = EntryNamed("SecondOnly");
    const tMnfRec& m2 = second.arrMnf[1];
    EXPECT_EQ("MC2", m2.sCapA);  // from the manufacturer object
    EXPECT_EQ("Maker two", m2.sCapB);
    EXPECT_EQ("M2", m2.sCapC);  // from the relation
    EXPECT_EQ((std::vector<std::string>{"FR"}), Values(m2.vAttr));
    const tObjCap& v2 = m2.arrVnd[0];
    EXPECT_EQ("V2", v2.sCapA);  // from the vendor object
    EXPECT_EQ("Vendor two", v2.sCapB);
    EXPECT_EQ("M2-P1", v2.sCapC);  // from the relation
    EXPECT_EQ((std::vector<std::string>{"7"}), Values(v2.vAttr));
    EXPECT_EQ("Own vendor", second.arrVnd[0].sCapB);
    EXPECT_EQ("OWN-P1", second.arrVnd[0].sCapC);

    const tItemRec& noMaker = EntryNamed("NoMaker");
    EXPECT_EQ("V1", noMaker.arrVnd[0].sCapA);
    EXPECT_EQ((std::vector<std::string>{"5"}), Values(noMaker.arrVnd[0].vAttr));
    EXPECT_EQ("", noMaker.arrVnd[1].sCapA);  // a relation without vendor object
    EXPECT_EQ("V-P2", noMaker.arrVnd[1].sCapC);

    const tItemRec& twoAndOne = EntryNamed("TwoAndOne");
    EXPECT_EQ("VA", twoAndOne.arrMnf[0].arrVnd[0].sCapA);  // document order
    EXPECT_EQ("VC", twoAndOne.arrMnf[0].arrVnd[1].sCapA);
    EXPECT_EQ("VB", twoAndOne.arrMnf[1].arrVnd[0].sCapA);
    EXPECT_EQ("VO", twoAndOne.arrVnd[0].sCapA);

    EXPECT_EQ("VOB", EntryNamed("Apostrophe").arrMnf[0].arrVnd[0].sCapA);
    EXPECT_EQ("EMPTY-KEY", EntryNamed("EmptyKey").arrMnf[0].arrVnd[0].sCapC);

    const tItemRec& bare = EntryNamed("TiedWithoutChild");
    for (const tObjCap* vnd : {&bare.arrMnf[0].arrVnd[0], &bare.arrVnd[0]}) {
        EXPECT_EQ("", vnd->sCapA);
        EXPECT_EQ("", vnd->sCapB);
        EXPECT_EQ("BARE-P", vnd->sCapC);
        EXPECT_EQ((std::vector<std::string>{"9"}), Values(vnd->vAttr));
    }

    const tMnfRec& withoutObject = EntryNamed("NoneWith").arrMnf[1];
    EXPECT_EQ("", withoutObject.sCapA);
    EXPECT_EQ("M2", withoutObject.sCapC);
}

TEST_F(ItemsTest, DesignatorsAreGroupedPerStructureLine) {
    ASSERT_TRUE(Read(Fixture("item_designators.xml"), kKindItem, kSpaceStructure));
    ASSERT_EQ(3, ThisRun().context.g_lMainUBound);
    EXPECT_EQ("", ThisRun().records.g_arrItems[0].sRefDes);
    EXPECT_EQ("R1-R3,R5", ThisRun().records.g_arrItems[1].sRefDes);
    EXPECT_EQ("C7", ThisRun().records.g_arrItems[2].sRefDes);
    EXPECT_EQ("", ThisRun().records.g_arrItems[3].sRefDes);
    EXPECT_EQ(0, ThisRun().records.g_arrItems[1].lLAIUB);
    EXPECT_EQ("B-ALT", ThisRun().records.g_arrItems[1].arrLAI[0].sCapA);
    EXPECT_TRUE(LogLines().empty());
}

// A top item's structure line is the root element itself: whatever the root
// holds of alternates and designators belongs to every top item, and to no
// item further down.
TEST_F(ItemsTest, TopItemsTakeTheRootAsTheirLine) {
    ASSERT_TRUE(ReadText("<Root_Element><Part Number='T1'/>"
                         "<Part Number='T2'><BomLine><Part Number='C'/><RefDes Des='R2'/></BomLine></Part>"
                         "<LocalAlt AltNumber='stray'/><Part Number='T3'/></Root_Element>",
                         kKindItem, kSpaceCollection));
    ASSERT_EQ(3, ThisRun().context.g_lMainUBound);
    for (long i : {0L, 1L, 3L}) {
        const tItemRec& top = ThisRun().records.g_arrItems[static_cast<std::size_t>(i)];
        ASSERT_EQ(0, top.lLAIUB) << top.tCap.sCapA;
        EXPECT_EQ("stray", top.arrLAI[0].sCapA);
        EXPECT_EQ("", top.sRefDes);
    }
    EXPECT_EQ(-1, ThisRun().records.g_arrItems[2].lLAIUB);
    EXPECT_EQ("R2", ThisRun().records.g_arrItems[2].sRefDes);
}

TEST_F(ItemsTest, AdditionalValuesByOwner) {
    ThisRun().captions.g_arrAddTags = MakeTable({{"Material", "Material", "ITEM"},
                              {"Qty", "Quantity", "ITEM_PS_DEF"},
                              {"Des", "Designators", "REF_DES_DEF"},
                              {"Material", "Material", "item"},
                              {"Qty", "Quantity", "OTHER"}});
    ASSERT_TRUE(Read(Fixture("item_designators.xml"), kKindItem, kSpaceStructure));
    EXPECT_EQ((std::vector<std::string>{"Steel", "", "", "", ""}), Values(ThisRun().records.g_arrItems[0].vAddAttr));
    EXPECT_EQ((std::vector<std::string>{"Alu", "4", "R1-R3,R5", "", ""}), Values(ThisRun().records.g_arrItems[1].vAddAttr));
    EXPECT_EQ((std::vector<std::string>{"", "1", "", "", ""}), Values(ThisRun().records.g_arrItems[3].vAddAttr));
}

TEST_F(ItemsTest, EmptyLabelTablesLeaveAttributesEmpty) {
    ThisRun().labels.g_arrItemAttrLbl.Clear();
    ASSERT_TRUE(Read(Fixture("item_structure.xml"), kKindItem, kSpaceStructure));
    for (const tItemRec& rec : ThisRun().records.g_arrItems) {
        EXPECT_FALSE(rec.tCap.vAttr.has_value());
        EXPECT_FALSE(rec.vAddAttr.has_value());
    }
}

// A relation whose first child is text cannot be read as an element: the
// procedure reading it logs one entry under its own name and falls back,
// what was written stays, and the walk goes on.
TEST_F(ItemsTest, RuntimeErrorsStayInsideTheirProcedure) {
    ASSERT_TRUE(ReadText("<Root_Element>"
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
                         kKindItem, kSpaceStructure));
    ASSERT_EQ(2, ThisRun().context.g_lMainUBound);

    const tItemRec& a = ThisRun().records.g_arrItems[0];
    EXPECT_EQ(-1, a.lMnfUB);  // the manufacturers read stay, the bound says none
    EXPECT_EQ("MC1", a.arrMnf[0].sCapA);
    EXPECT_EQ(0, a.iVndState);
    EXPECT_EQ(-1, a.lVndUB);
    EXPECT_EQ("1!2!", a.sChildren);

    const tItemRec& b = ThisRun().records.g_arrItems[1];
    EXPECT_EQ(0, b.lMnfUB);
    EXPECT_EQ(-1, b.arrMnf[0].lVndUB);
    EXPECT_EQ(1, b.iVndState);  // counted as a manufacturer without vendors
    EXPECT_EQ(-1, b.lVndUB);    // the relation has a second child: not the item's own
    EXPECT_EQ(0, b.lFolderUB);  // the entry's later steps still ran
    EXPECT_EQ("C", ThisRun().records.g_arrItems[2].tCap.sCapA);

    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    const std::regex mnf(R"(Run error: .+ 438 <T> in Sheetforge:clsXMLPars\[FillMNFArray\])");
    const std::regex vnd(R"(Run error: .+ 438 <T> in Sheetforge:clsXMLPars\[FillVNDOfMNF\])");
    EXPECT_TRUE(std::regex_match(lines[0], mnf)) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], vnd)) << lines[1];
}

TEST_F(ItemsTest, MergeVndState) {
    struct Case {
        long state, flag, expected;
    };
    const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {1, 1, 1}, {1, 2, 3}, {2, 2, 2}, {2, 1, 3}, {3, 1, 3}, {3, 2, 3}};
    for (const Case& c : cases) {
        long state = c.state;
        clsXMLPars::MergeVndState(state, c.flag);
        EXPECT_EQ(c.expected, state) << c.state << " with " << c.flag;
    }
}

}  // namespace
}  // namespace sheetforge::test
