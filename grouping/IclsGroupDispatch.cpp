#include "IclsGroupDispatch.hpp"

#include "DispatchTable.hpp"
#include "RuntimeError.hpp"

namespace quillon {
namespace {

using automation::Variant;

// Our arrays always have lower bound 0, so only "is it an array" is checked.
std::vector<std::string> TextsOf(const Variant& inputValue) {
    const automation::VariantArray& input = inputValue.AsArray();
    std::vector<std::string> texts;
    texts.reserve(input.size());
    for (const Variant& element : input) texts.push_back(element.AsString());
    return texts;
}

// The result array always has at least its first element, Empty when
// there was nothing to return.
Variant ResultOf(const std::vector<std::string>& texts) {
    if (texts.empty()) return Variant(automation::VariantArray(1));
    return automation::MakeStringArray(texts);
}

bool IsValidRangeOf(const IclsGroup& group, const Variant& range) {
    // A value that is no text is no range; the check never raises.
    if (range.IsArray() || range.GetType() == Variant::Type::Object) return false;
    return group.IsValidRange(range.AsString());
}

using Self = IclsGroupDispatch;

constexpr std::array<automation::Method<Self>, 4> kMethods{{
    {"Group", 1, 1, [](Self& self, automation::Args args) { return ResultOf(self.Grouper().Group(TextsOf(args[0]))); }},
    {"Ungroup", 1, 1,
     [](Self& self, automation::Args args) { return ResultOf(self.Grouper().Ungroup(TextsOf(args[0]))); }},
    {"IsValidRange", 1, 1,
     [](Self& self, automation::Args args) { return Variant(IsValidRangeOf(self.Grouper(), args[0])); }},
    {"UngroupItem", 1, 1,
     [](Self& self, automation::Args args) { return ResultOf(self.Grouper().UngroupItem(args[0].AsString())); }},
}};

}  // namespace

Variant IclsGroupDispatch::Invoke(std::string_view name, std::span<Variant> args) {
    return automation::CallByName(*this, "IclsGroup", kMethods, name, args);
}

}  // namespace quillon
