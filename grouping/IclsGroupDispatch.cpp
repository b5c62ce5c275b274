#include "IclsGroupDispatch.hpp"

#include "MethodName.hpp"
#include "RuntimeError.hpp"

namespace quillon {
namespace {

using automation::SameMethodName;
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

}  // namespace

Variant IclsGroupDispatch::Invoke(std::string_view name, std::span<Variant> args) {
    if (SameMethodName(name, "Group")) {
        automation::RequireArgumentCount(args, 1);
        return ResultOf(m_group.Group(TextsOf(args[0])));
    }
    if (SameMethodName(name, "Ungroup")) {
        automation::RequireArgumentCount(args, 1);
        return ResultOf(m_group.Ungroup(TextsOf(args[0])));
    }
    if (SameMethodName(name, "IsValidRange")) {
        automation::RequireArgumentCount(args, 1);
        return Variant(IsValidRangeOf(m_group, args[0]));
    }
    if (SameMethodName(name, "UngroupItem")) {
        automation::RequireArgumentCount(args, 1);
        return ResultOf(m_group.UngroupItem(args[0].AsString()));
    }
    automation::Raise(automation::kNotSupported, "IclsGroup has no method '" + std::string(name) + "'");
}

}  // namespace quillon
