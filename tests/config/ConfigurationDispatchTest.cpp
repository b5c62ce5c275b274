/*
 * Drives the configuration object purely by method name, as an automation caller would: a name and
 * a vector of variants go in, and a variant, changed arguments or an error number come out. The
 * fixture loads ini.xml into a new object before each test, and the Call overloads forward to its
 * Invoke. Lookups named UseCurNode depend on an earlier call that selected a node. Lists and nodes
 * returned by a call are objects too, invoked by name in turn, and a node stops working once
 * another document is loaded.
 */
#include "ErrorNumber.hpp"
#include "ConfigurationDispatch.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sheetforge {
namespace {

using automation::Variant;
using automation::VariantArray;
using testsupport::ErrorNumberOf;

const std::string kIniPath = CONFIG_FIXTURES "/ini.xml";

class IniDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second argument is the error text slot. It must still hold "before" afterwards,
        // since a successful load leaves it alone.
        std::vector<Variant> args{kIniPath, "before"};
        ASSERT_TRUE(Call("LoadXDoc", args).AsBoolean());
        ASSERT_EQ(args[1], Variant("before"));
    }
    // Takes the caller's own vector, so values the method writes into its arguments can be checked
    // after the call.
    Variant Call(std::string_view name, std::vector<Variant>& args) { return m_ini->Invoke(name, args); }
    // For braced argument lists whose written-back values don't matter. Inside, args is a named
    // lvalue, so it converts to the span Invoke takes, which a temporary vector would not.
    Variant Call(std::string_view name, std::vector<Variant>&& args = {}) { return m_ini->Invoke(name, args); }

    std::unique_ptr<automation::DispatchObject> m_ini = NewConfigurationDispatch();
};

TEST_F(IniDispatchTest, AnswersEveryMemberByName) {
    struct Case {
        const char* method;
        std::vector<Variant> args;
        Variant result;
    };
    // The cases share one object and run in order. SetCurNode comes first because the lookups
    // after it read the current node, and the lower-case lookup near the end works because
    // GetLabelUsePathByID has just made MAIN_LBL/ITEM current again.
    const Case cases[] = {
        {"SetCurNode", {"MAIN_LBL/ITEM"}, true},
        {"CurNodeChildNumber", {}, 7L},
        {"GetLabelUseCurNode", {"C3"}, "Revision"},
        {"GetLabelUseCurNodeByID", {3L}, "Description"},
        {"GetLabelUseCurNodeByID", {"3"}, "Description"},  // converted as automation does
        {"GetFieldNameUseCurNodeByID", {5L, "alt"}, "alt"},
        {"GetFieldNameUseCurNodeByID", {2L}, "rev"},
        {"GetNodeNameUseCurNodeByLabel", {"Revision"}, "C3"},
        {"GetFieldNameUseCurNodeByLabel", {"Description", false}, "desc"},
        {"GetLabelUsePath", {"//ITEM"}, "Part"},
        {"GetNodeNameUsePathByLabel", {"//CUSTOM_OBJECTS", "Part"}, "ITEM"},
        {"GetLabelUsePathByID", {"MAIN_LBL/ITEM", 1L}, "O'Brien's \"ID\""},
        {"getlabelusecurnode", {"C1"}, "Description"},  // names are case-insensitive
        {"GetAttrRows", {"MAIN_LBL", "FIELD", 2L}, 0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The case is const, while Call needs arguments it can write to.
        std::vector<Variant> args = c.args;
        EXPECT_EQ(Call(c.method, args), c.result);
    }
}

TEST_F(IniDispatchTest, WritesByReferenceArgumentsBack) {
    ASSERT_TRUE(Call("SetCurNode", {"MAIN_LBL/ITEM"}).AsBoolean());
    // A non-empty second argument asks for the attribute named by the third, and the value found
    // replaces it: "want" becomes "p3".
    std::vector<Variant> label{"C1", "want", "POS"};
    EXPECT_EQ(Call("GetLabelUseCurNode", label), Variant("Description"));
    EXPECT_EQ(label[1], Variant("p3"));

    // Here the flag asks for the attribute, so the slot may start empty and still receives "p1".
    std::vector<Variant> byLabel{"O'Brien's \"ID\"", true, "", "POS"};
    EXPECT_EQ(Call("GetNodeNameUseCurNodeByLabel", byLabel), Variant("C2"));
    EXPECT_EQ(byLabel[2], Variant("p1"));

    std::vector<Variant> bad{"<INI>\n<A></INI>", ""};
    EXPECT_FALSE(Call("LoadXString", bad).AsBoolean());
    EXPECT_NE(bad[1].AsString().find(" String Load Parse error: "), std::string::npos);
    EXPECT_TRUE(bad[1].AsString().ends_with(" On Line: 2 At Position: 6")) << bad[1].AsString();
}

TEST_F(IniDispatchTest, OrderedListComesBackWithCountAndOrderTable) {
    std::vector<Variant> args{"MAIN_LBL/ITEM", Variant(), Variant()};
    Variant list = Call("GetOrderedAttrList", args);
    // The slot receives the last index, not the number of entries: 3 for four entries, and -1 when
    // there are none.
    EXPECT_EQ(args[1], Variant(3L));  // C1, C2, C3, C7
    // Row 0 holds list positions in sorted order and row 1 their ORDER numbers. Position 1 (C2)
    // comes first with ORDER 1, while position 0 (C1) comes third with ORDER 3.
    const Variant expectedOrder(
        VariantArray{Variant(VariantArray{1L, 2L, 0L, 3L}), Variant(VariantArray{1L, 2L, 3L, 4L})});
    EXPECT_EQ(args[2], expectedOrder);

    std::vector<Variant> none;
    EXPECT_EQ(list.AsObject().Invoke("length", none), Variant(4L));
    // The first table entry is 1. Passed to the zero-based item, it picks C2, the entry with the
    // lowest ORDER, though C2 is second in the list.
    std::vector<Variant> first{args[2].AsArray()[0].AsArray()[0]};
    Variant entry = list.AsObject().Invoke("item", first);
    EXPECT_EQ(entry.AsObject().Invoke("nodeName", none), Variant("C2"));
    EXPECT_EQ(entry.AsObject().Invoke("text", none), Variant("O'Brien's \"ID\""));
    std::vector<Variant> attr{"FIELD"};
    EXPECT_EQ(entry.AsObject().Invoke("getAttribute", attr), Variant("id"));
    std::vector<Variant> missingAttr{"NOPE"};
    // A missing attribute gives an empty variant here, not an empty text.
    EXPECT_TRUE(entry.AsObject().Invoke("getAttribute", missingAttr).IsEmpty());
    std::vector<Variant> pastEnd{4L};
    EXPECT_EQ(ErrorNumberOf([&] { list.AsObject().Invoke("item", pastEnd).AsObject(); }),
              automation::kObjectRequired);  // nothing

    // A node taken from the list can be passed back as an argument; the list itself is an object
    // but no element, hence the type mismatch below.
    std::vector<Variant> attrValue{entry, "POS"};
    EXPECT_EQ(Call("GetAttrValue", attrValue), Variant("p1"));
    std::vector<Variant> notAnElement{list, "POS"};
    EXPECT_EQ(ErrorNumberOf([&] { Call("GetAttrValue", notAnElement); }), automation::kTypeMismatch);

    // A new document revokes the nodes handed out from the old one.
    std::vector<Variant> reload{"<A><B/></A>", ""};
    ASSERT_TRUE(Call("LoadXString", reload).AsBoolean());
    EXPECT_EQ(ErrorNumberOf([&] { entry.AsObject().Invoke("text", none); }), automation::kObjectRequired);
}

TEST_F(IniDispatchTest, MissingSectionGivesNothingAndLeavesTheTableAlone) {
    // The 5 and the nines are fillers that show which arguments the call writes: the count becomes
    // -1, the table stays.
    const Variant table(VariantArray{Variant(VariantArray{9L}), Variant(VariantArray{9L})});
    std::vector<Variant> args{"MISSING", 5L, table};
    Variant list = Call("GetOrderedAttrList", args);
    EXPECT_EQ(list.GetType(), Variant::Type::Object);
    // The result has the type Object yet refers to none, so using it raises an error although the
    // call itself succeeded.
    EXPECT_EQ(ErrorNumberOf([&] { list.AsObject(); }), automation::kObjectRequired);
    EXPECT_EQ(args[1], Variant(-1L));
    EXPECT_EQ(args[2], table);
}

TEST_F(IniDispatchTest, RejectsUnknownNamesAndWrongArgumentCounts) {
    EXPECT_EQ(ErrorNumberOf([&] { Call("NoSuchMember"); }), automation::kNotSupported);
    EXPECT_EQ(ErrorNumberOf([&] { Call("SetCurNode"); }), automation::kWrongArguments);
    EXPECT_EQ(ErrorNumberOf([&] { Call("GetAttrRows", {"A", "B"}); }), automation::kWrongArguments);
    // GetLabelUseCurNode accepts one to three arguments, as the tests above use it; a fourth is
    // refused.
    EXPECT_EQ(ErrorNumberOf([&] { Call("GetLabelUseCurNode", {"a", "b", "c", "d"}); }), automation::kWrongArguments);
    // Errors the member passes on reach the caller; quiet ones do not.
    EXPECT_EQ(ErrorNumberOf([&] {
                  Call("GetAttrRows", {"MAIN_LBL[", "ORDER", 2L});
              }),
              automation::kInvalidProcedureCall);
    EXPECT_EQ(ErrorNumberOf([&] { Call("SetCurNode", {"["}); }), automation::kInvalidProcedureCall);
    // The same invalid query that SetCurNode reports is swallowed by this lookup; 0 means no error
    // was raised.
    EXPECT_EQ(ErrorNumberOf([&] { Call("GetLabelUseCurNode", {"["}); }), 0);
}

}  // namespace
}  // namespace sheetforge
