/*
 * Forwards each public call unchanged to the DesignatorGrouper that the object owns, which holds
 * all the grouping rules.
 */
#include "quillon.hpp"

#include "DesignatorGrouper.hpp"

namespace quillon {

IclsGroup::IclsGroup() : m_group(std::make_unique<DesignatorGrouper>()) {}

// Defaulted here, where DesignatorGrouper is a complete type, because destroying it needs the full
// definition.
IclsGroup::~IclsGroup() = default;

std::vector<std::string> IclsGroup::Group(const std::vector<std::string>& input) const { return m_group->Group(input); }

std::vector<std::string> IclsGroup::Ungroup(const std::vector<std::string>& input) const {
    return m_group->Ungroup(input);
}

bool IclsGroup::IsValidRange(std::string_view range) const noexcept { return m_group->IsValidRange(range); }

std::vector<std::string> IclsGroup::UngroupItem(std::string_view inputItem) const {
    return m_group->UngroupItem(inputItem);
}

}  // namespace quillon
