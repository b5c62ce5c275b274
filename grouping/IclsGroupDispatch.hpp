// IclsGroup as the automation layer sees it: methods called by name with
// Variant arguments, as the export engine calls Group.
#pragma once

#include "DispatchObject.hpp"
#include "quillon.hpp"

namespace quillon {

class IclsGroupDispatch final : public automation::DispatchObject {
public:
    // Group(arrInput), Ungroup(arrInput): a Variant holding a zero-based array
    // of designators (13 for anything else); each gives a Variant holding an
    // array of texts, one Empty element for an empty input.
    // IsValidRange(strRange): Boolean. UngroupItem(strInputItem): as Group.
    // Method names are matched ignoring ASCII case, as dispatch names are.
    automation::Variant Invoke(std::string_view name, std::span<automation::Variant> args) override;

    const IclsGroup& Grouper() const { return m_group; }

private:
    IclsGroup m_group;
};

}  // namespace quillon
