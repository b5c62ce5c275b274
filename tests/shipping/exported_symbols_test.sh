#!/usr/bin/env bash
# The dynamic symbols of both libraries are exactly their public API: the
# classes and C functions of sheetforge.hpp and quillon.hpp, and the entry
# point the automation layer looks up. Anything internal that becomes
# visible, or anything public that goes missing, fails here.
#
#     exported_symbols_test.sh LIBSHEETFORGE LIBQUILLON
set -euo pipefail
sheetforge=$1 quillon=$2

# Demangled, one a line, sorted; constructors and destructors appear twice
# (complete and base object).
exported() { nm -DC --defined-only "$1" | sed 's/^[0-9a-f]* [A-Za-z] //' | LC_ALL=C sort; }

expected_sheetforge=$(LC_ALL=C sort <<'LIST'
sheetforge::clsXMLIniData::SetCurNode(std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetAttrRows(std::basic_string_view<char, std::char_traits<char> >, std::basic_string_view<char, std::char_traits<char> >, long)
sheetforge::clsXMLIniData::LoadXString(std::basic_string_view<char, std::char_traits<char> >, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)
sheetforge::clsXMLIniData::GetAttrValue[abi:cxx11](sheetforge::XmlNode const&, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetLabelUsePath[abi:cxx11](std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetLabelUsePath(std::basic_string_view<char, std::char_traits<char> >, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetLabelUseCurNode[abi:cxx11](std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetLabelUseCurNode(std::basic_string_view<char, std::char_traits<char> >, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetOrderedAttrList(std::basic_string_view<char, std::char_traits<char> >, long&, std::array<std::vector<long, std::allocator<long> >, 2ul>&)
sheetforge::clsXMLIniData::GetLabelUsePathByID[abi:cxx11](std::basic_string_view<char, std::char_traits<char> >, long)
sheetforge::clsXMLIniData::GetLabelUsePathByID(std::basic_string_view<char, std::char_traits<char> >, long, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)
sheetforge::clsXMLIniData::GetLabelUseCurNodeByID[abi:cxx11](long)
sheetforge::clsXMLIniData::GetLabelUseCurNodeByID(long, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetNodeNameUsePathByLabel[abi:cxx11](std::basic_string_view<char, std::char_traits<char> >, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetFieldNameUseCurNodeByID[abi:cxx11](long, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetNodeNameUseCurNodeByLabel[abi:cxx11](std::basic_string_view<char, std::char_traits<char> >, bool)
sheetforge::clsXMLIniData::GetNodeNameUseCurNodeByLabel(std::basic_string_view<char, std::char_traits<char> >, bool, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::GetFieldNameUseCurNodeByLabel[abi:cxx11](std::basic_string_view<char, std::char_traits<char> >, bool)
sheetforge::clsXMLIniData::GetFieldNameUseCurNodeByLabel(std::basic_string_view<char, std::char_traits<char> >, bool, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::LoadXDoc(std::basic_string_view<char, std::char_traits<char> >, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)
sheetforge::clsXMLIniData::clsXMLIniData()
sheetforge::clsXMLIniData::clsXMLIniData()
sheetforge::clsXMLIniData::~clsXMLIniData()
sheetforge::clsXMLIniData::~clsXMLIniData()
sheetforge::iclsExportExcel::ParseMain(std::basic_string_view<char, std::char_traits<char> >, std::basic_string_view<char, std::char_traits<char> >, std::basic_string_view<char, std::char_traits<char> >, std::basic_string_view<char, std::char_traits<char> >)
sheetforge::clsXMLIniData::CurNodeChildNumber() const
sheetforge::iclsExportExcel::LoggedLines[abi:cxx11]() const
sheetforge::XmlNode::ChildNodes() const
sheetforge::XmlNode::FirstChild() const
sheetforge::XmlNode::FirstChildElement(std::basic_string_view<char, std::char_traits<char> >) const
sheetforge::XmlNode::GetAttribute(std::basic_string_view<char, std::char_traits<char> >) const
sheetforge::XmlNode::GetAttributeNode(std::basic_string_view<char, std::char_traits<char> >) const
sheetforge::XmlNode::HasChildNodes() const
sheetforge::XmlNode::IsElement() const
sheetforge::XmlNode::NextSibling() const
sheetforge::XmlNode::NextSiblingElement(std::basic_string_view<char, std::char_traits<char> >) const
sheetforge::XmlNode::NodeName() const
sheetforge::XmlNode::ParentNode() const
sheetforge::XmlNode::RequireNode() const
sheetforge::XmlNode::SelectNodes(std::basic_string_view<char, std::char_traits<char> >, std::initializer_list<sheetforge::XPathVar>) const
sheetforge::XmlNode::SelectSingleNode(std::basic_string_view<char, std::char_traits<char> >, std::initializer_list<sheetforge::XPathVar>) const
sheetforge::XmlNode::SourceOffset() const
sheetforge::XmlNode::Text[abi:cxx11]() const
automation_create_object
sheetforge_check
sheetforge_free_lines
sheetforge_parse_main
sheetforge_parse_main_logged
sheetforge_remove_temporary_files
sheetforge_set_log_file
sheetforge_set_output_file
sheetforge_set_progress_observer
sheetforge_set_save_threads
sheetforge_version
sheetforge_workbook_file
LIST
)

expected_quillon=$(LC_ALL=C sort <<'LIST'
quillon::IclsGroup::IclsGroup()
quillon::IclsGroup::IclsGroup()
quillon::IclsGroup::~IclsGroup()
quillon::IclsGroup::~IclsGroup()
quillon::IclsGroup::UngroupItem[abi:cxx11](std::basic_string_view<char, std::char_traits<char> >) const
quillon::IclsGroup::IsValidRange(std::basic_string_view<char, std::char_traits<char> >) const
quillon::IclsGroup::Group(std::vector<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >, std::allocator<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > > > const&) const
quillon::IclsGroup::Ungroup(std::vector<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >, std::allocator<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > > > const&) const
automation_create_object
quillon_free_list
quillon_group
quillon_is_valid_range
quillon_last_error
quillon_ungroup
quillon_ungroup_item
LIST
)

status=0
for library in sheetforge quillon; do
  expected_var=expected_$library
  if ! diff <(echo "${!expected_var}") <(exported "${!library}") >"${TMPDIR:-/tmp}/symbols-$library.$$"; then
    echo "lib$library exports other symbols than its public API (< expected, > exported):" >&2
    cat "${TMPDIR:-/tmp}/symbols-$library.$$" >&2
    status=1
  fi
  rm -f "${TMPDIR:-/tmp}/symbols-$library.$$"
done
exit $status
