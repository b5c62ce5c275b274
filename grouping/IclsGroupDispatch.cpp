#include "IclsGroupDispatch.hpp"

#include "MethodName.hpp"
#include "RuntimeError.hpp"

namespace quillon {
namespace {

using automation::SameMethodName;
using automation::Variant;

// Our arrays always have lower bound 0, so only "is it an array" is checked.
std::vector<std::string> TextsOf(const Variant& vInput) {
    const automation::VariantArray& arrInput = vInput.AsArray();
    std::vector<std::string> texts;
    texts.reserve(arrInput.size());
    for (const Variant& vElement : arrInput) texts.push_back(vElement.AsString());
    return texts;
}

// The result array always has at least its first element, Empty when
// there was nothing to return.
Variant ResultOf(const std::vector<std::string>& texts) {
    if (texts.empty()) return Variant(automation::VariantArray(1));
    return automation::MakeStringArray(texts);
}

bool IsValidRangeOf(const IclsGroup& oGroup, const Variant& vRange) {
    // A value that is no text is no range; the check never raises.
    if (vRange.IsArray() || vRange.GetType() == Variant::Type::Object) return false;
    return oGroup.IsValidRange(vRange.AsString());
}

}  // namespace

Variant IclsGroupDispatch::Invoke(std::string_view name, std::span<Variant> args) {
    if (SameMethodName(name, "Group")) {
        automation::RequireArgumentCount(args, 1);
        return ResultOf(m_oGroup.Group(TextsOf(args[0])));
    }
    if (SameMethodName(name, "Ungroup")) {
        automation::RequireArgumentCount(args, 1);
        return ResultOf(m_oGroup.Ungroup(TextsOf(args[0])));
    }
    if (SameMethodName(name, "IsValidRange")) {
        automation::RequireArgumentCount(args, 1);
        return Variant(IsValidRangeOf(m_oGroup, args[0]));
    }
    if (SameMethodName(name, "UngroupItem")) {
        automation::RequireArgumentCount(args, 1);
        return ResultOf(m_oGroup.UngroupItem(args[0].AsString()));
    }
    automation::Raise(automation::kNotSupported, "IclsGroup has no method '" + std::string(name) + "'");
}

}  // namespace quillon
