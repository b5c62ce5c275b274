// Fuzzes the configuration reader: any text is parsed as a configuration
// string, then every look-up member is asked with paths, labels, attribute
// names and ORDER numbers taken from the parsed document itself (so the
// queries hit real entries) and from the lines after the first NUL byte
// (so arbitrary query texts are tried too).
//
// Members that fail quietly must never throw; the others may only raise the
// engine's runtime errors. Anything else (a crash, a sanitizer report, another
// exception) is a finding.
#include "FuzzSupport.hpp"
#include "clsXMLIniData.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {
namespace {

// One set of look-up arguments.
struct Probe {
    std::string path;   // from the document element
    std::string label;  // an entry's text, or a query
    std::string attr;   // an attribute name
    long id = 0;        // an ORDER number
};

constexpr std::size_t kMaxProbes = 24;

long NumberIn(std::string_view text) {
    std::string copy(text.substr(0, 32));
    return std::strtol(copy.c_str(), nullptr, 10);
}

// Probes from the elements of the document, in document order: the path
// of each element below the root, its text, its first attribute and ORDER.
void ProbesFromDocument(std::string_view xml, std::vector<Probe>& probes) {
    XmlDocument doc;
    if (!doc.LoadXml(xml)) return;
    pugi::xml_node root = XmlNodeAccess::Raw(doc.DocumentElement());
    for (pugi::xml_node node = root.first_child(); node && probes.size() < kMaxProbes;) {
        if (node.type() == pugi::node_element) {
            Probe probe;
            for (pugi::xml_node up = node; up != root; up = up.parent())
                probe.path = std::string(up.name()) + (probe.path.empty() ? "" : "/") + probe.path;
            probe.label = node.text().get();
            probe.attr = node.first_attribute() ? node.first_attribute().name() : "ORDER";
            probe.id = NumberIn(node.attribute("ORDER").value());
            probes.push_back(std::move(probe));
        }
        // Depth-first walk without recursion: a deep document must not
        // exhaust the stack of the fuzzer itself.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node == root) break;
        node = node.next_sibling();
    }
}

// Probes from the free text: each line is path, label and attribute at once.
void ProbesFromLines(std::string_view text, std::vector<Probe>& probes) {
    while (!text.empty() && probes.size() < kMaxProbes * 2) {
        std::size_t end = std::min(text.find('\n'), text.size());
        std::string line(text.substr(0, end));
        probes.push_back({line, line, line, NumberIn(line)});
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void CheckOrderTable(const XmlNodeList& entries, long attrCount, const OrderTable& order) {
    if (attrCount < 0) {
        Require(entries.Length() == 0, "no entries listed with a count of -1");
        return;
    }
    const auto n = static_cast<std::size_t>(attrCount) + 1;
    Require(entries.Length() == attrCount + 1, "the list holds lAttrCount + 1 entries");
    Require(order[0].size() == n && order[1].size() == n, "the order table has lAttrCount + 1 columns");
    Require(std::is_sorted(order[1].begin(), order[1].end()), "the order table is sorted by ORDER");
    std::vector<long> positions = order[0];
    std::sort(positions.begin(), positions.end());
    std::vector<long> expected(n);
    std::iota(expected.begin(), expected.end(), 0L);
    Require(positions == expected, "the order table's positions are a permutation of the list");
}

// The members that fail quietly: they must never throw.
void AskQuietMembers(clsXMLIniData& ini, const Probe& probe) {
    std::string indexValue = "ask";
    ini.GetLabelUseCurNode(probe.label, indexValue, probe.attr);
    ini.GetLabelUseCurNode(probe.path);
    indexValue = "ask";
    ini.GetLabelUseCurNodeByID(probe.id, indexValue, probe.attr);
    ini.GetFieldNameUseCurNodeByID(probe.id, "fallback");
    std::string position = "untouched";
    ini.GetNodeNameUseCurNodeByLabel(probe.label, true, position, probe.attr);
    ini.GetFieldNameUseCurNodeByLabel(probe.label, true, position, probe.attr);
    ini.GetFieldNameUseCurNodeByLabel(probe.label, false);
    Require(ini.CurNodeChildNumber() >= 0, "CurNodeChildNumber is never negative");
}

// The members that hand their runtime errors to the caller.
void AskRaisingMembers(clsXMLIniData& ini, const Probe& probe) {
    ExpectOnlyRuntimeErrors([&] { ini.SetCurNode(probe.path); });
    AskQuietMembers(ini, probe);
    ExpectOnlyRuntimeErrors([&] {
        std::string indexValue = "ask";
        ini.GetLabelUsePath(probe.path, indexValue, probe.attr);
    });
    ExpectOnlyRuntimeErrors([&] {
        std::string indexValue = "ask";
        ini.GetLabelUsePathByID(probe.path, probe.id, indexValue);
    });
    ExpectOnlyRuntimeErrors([&] { ini.GetNodeNameUsePathByLabel(probe.path, probe.label); });
    ExpectOnlyRuntimeErrors([&] {
        long rows = ini.GetAttrRows(probe.path, probe.attr, probe.id % 16);
        Require(rows >= 0, "GetAttrRows is never negative");
    });
    ExpectOnlyRuntimeErrors([&] {
        long attrCount = 7;
        OrderTable order;
        XmlNodeList entries = ini.GetOrderedAttrList(probe.path, attrCount, order);
        CheckOrderTable(entries, attrCount, order);
        for (const XmlNode& entry : entries) ini.GetAttrValue(entry, probe.attr);
    });
    // After GetOrderedAttrList the current node is the listed section.
    AskQuietMembers(ini, probe);
}

}  // namespace
}  // namespace sheetforge

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sheetforge;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = std::min(input.find('\0'), input.size());
    std::string_view xml = input.substr(0, cut);
    std::string_view lines = input.substr(std::min(cut + 1, input.size()));

    clsXMLIniData ini;
    // Before any load: quiet members stay quiet, the others raise.
    AskRaisingMembers(ini, {"A", "A", "A", 1});
    ExpectOnlyRuntimeErrors([&] { ini.GetAttrValue(XmlNode(), "A"); });

    std::string errorText = "kept";
    if (!ini.LoadXString(xml, errorText)) {
        Require(!errorText.empty() && errorText != "kept", "a failed load explains itself in sErr");
        return 0;
    }
    Require(errorText == "kept", "a successful load leaves sErr unchanged");

    std::vector<Probe> probes;
    ProbesFromDocument(xml, probes);
    ProbesFromLines(lines, probes);
    for (const Probe& probe : probes) AskRaisingMembers(ini, probe);
    return 0;
}
