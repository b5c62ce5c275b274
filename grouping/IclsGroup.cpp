#include "quillon.hpp"

#include "clsGroup.hpp"

namespace quillon {

IclsGroup::IclsGroup() : m_oGroup(std::make_unique<clsGroup>()) {}

IclsGroup::~IclsGroup() = default;

std::vector<std::string> IclsGroup::Group(const std::vector<std::string>& arrInput) const {
    return m_oGroup->Group(arrInput);
}

std::vector<std::string> IclsGroup::Ungroup(const std::vector<std::string>& arrInput) const {
    return m_oGroup->Ungroup(arrInput);
}

bool IclsGroup::IsValidRange(std::string_view strRange) const noexcept {
    return m_oGroup->IsValidRange(strRange);
}

std::vector<std::string> IclsGroup::UngroupItem(std::string_view strInputItem) const {
    return m_oGroup->UngroupItem(strInputItem);
}

}  // namespace quillon
