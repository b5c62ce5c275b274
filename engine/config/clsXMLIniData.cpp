#include "clsXMLIniData.hpp"

#include "DateTimeText.hpp"
#include "ExchangeOrder.hpp"
#include "RuntimeError.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace sheetforge {
namespace {

// Answers already given on the loaded document, which never changes until
// the next load: the writer asks the same few sections and labels for every
// object it writes. Only plain answers are kept (no index attribute asked
// for, no error met on the way).
class AnswerMemo {
public:
    // The key of a question: the node it starts from, a kind letter and its text.
    std::string_view Key(const XmlNode& from, char kind, std::string_view question) {
        const pugi::xml_node_struct* node = XmlNodeAccess::Raw(from).internal_object();
        m_key.assign(reinterpret_cast<const char*>(&node), sizeof node);
        m_key += kind;
        m_key += question;
        return m_key;
    }
    const std::string* Label(std::string_view key) const {
        const auto found = m_labels.find(key);
        return found == m_labels.end() ? nullptr : &found->second;
    }
    void KeepLabel(std::string_view key, const std::string& label) { m_labels.emplace(key, label); }
    const XmlNode* Section(std::string_view path) const {
        const auto found = m_sections.find(path);
        return found == m_sections.end() ? nullptr : &found->second;
    }
    void KeepSection(std::string_view path, const XmlNode& section) { m_sections.emplace(path, section); }
    void Clear() {
        m_labels.clear();
        m_sections.clear();
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <class T>
    using ByText = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
    std::string m_key;  // reused
    ByText<std::string> m_labels;
    ByText<XmlNode> m_sections;  // nothing: the path selects no section with children
};

}  // namespace

struct clsXMLIniData::State {
    std::shared_ptr<XmlDocument> m_oDoc;
    // A reload does not move the current node, so its document lives on with
    // it until the next SetCurNode.
    std::shared_ptr<XmlDocument> m_oCurNodeDoc;
    XmlNode m_oCurNode;  // released first
    AnswerMemo m_memo;   // of m_oDoc (and of the current node's document)
};

namespace {

constexpr long kDivisionByZero = 11;
constexpr std::string_view kEntryByOrder = "*[@ORDER = $id]";
constexpr std::string_view kEntryByLabel = "*[. = $label]";
constexpr std::string_view kListedEntries = "*[@ORDER > 0]";

// Runs a member's body; a runtime error ends it where it happened and is
// handed back. The members that fail quietly ignore it: what they had
// already set stays as their result.
template <class F>
std::optional<automation::ErrInfo> RunUntilError(F&& body) {
    try {
        std::forward<F>(body)();
        return std::nullopt;
    } catch (...) {
        return automation::CurrentExceptionInfo();
    }
}

XmlNode DocumentElement(const std::shared_ptr<XmlDocument>& oDoc) {
    if (!oDoc) automation::Raise(automation::kObjectRequired, "no document is loaded");
    XmlNode root = oDoc->DocumentElement();
    if (!root) automation::Raise(automation::kObjectRequired, "the document has no root element");
    return root;
}

std::string AttrValue(const XmlNode& oElement, std::string_view attrName) {
    return std::string(oElement.GetAttribute(attrName).value_or(""));
}

std::string FieldOf(const XmlNode& entry) {
    std::optional<std::string_view> field = entry.GetAttribute("FIELD");
    if (!field) automation::Raise(automation::kObjectRequired, "the entry has no FIELD attribute");
    return std::string(*field);
}

std::string NodeNameOf(const XmlNode& entry) { return std::string(entry.NodeName()); }

// Label lookup shared by the GetLabel... members: the text of the first match
// into result, and the attribute sIndAttr into sIndex when the caller asked
// for it by passing a non-empty sIndex.
void ReadLabel(const XmlNode& from, std::string_view query, XPathVars vars, std::string& sIndex,
               std::string_view sIndAttr, std::string& result) {
    XmlNode label = from.SelectSingleNode(query, vars);
    if (!label) return;
    result = label.Text();
    if (!sIndex.empty()) sIndex = AttrValue(label, sIndAttr);
}

// The label `read` finds, answered from the memo when the same question was
// asked of the same node before. A caller asking for the index attribute
// (non-empty sIndex) always reads. read(result) returns whether the answer
// may be kept.
template <class Read>
std::string MemoisedLabel(AnswerMemo& memo, const XmlNode& from, char kind, std::string_view question,
                          const std::string& sIndex, Read&& read) {
    std::string result;
    if (!sIndex.empty()) {
        read(result);
        return result;
    }
    if (const std::string* known = memo.Label(memo.Key(from, kind, question))) return *known;
    if (read(result)) memo.KeepLabel(memo.Key(from, kind, question), result);
    return result;
}

// The entry of `section` whose text is sLabel, answered by `answer`; sPos
// receives its sPosAttr when bWithPosition. Fails quietly.
std::string AnswerByLabel(const XmlNode& section, std::string_view sLabel, bool bWithPosition, std::string& sPos,
                          std::string_view sPosAttr, std::string (*answer)(const XmlNode&)) {
    std::string result;
    RunUntilError([&] {
        if (!section) return;
        XmlNode entry = section.SelectSingleNode(kEntryByLabel, {{"label", sLabel}});
        if (!entry) {
            sPos.clear();
            return;
        }
        result = answer(entry);
        if (bWithPosition) sPos = AttrValue(entry, sPosAttr);
    });
    return result;
}

// An ORDER value as a whole number: rounded to nearest, halves to even.
long OrderNumber(const XmlNode& entry) {
    std::string_view text = entry.GetAttribute("ORDER").value_or("");
    const std::string_view blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    std::size_t last = text.find_last_not_of(blanks);
    if (first == std::string_view::npos) automation::Raise(automation::kTypeMismatch, "ORDER is empty");
    text = text.substr(first, last - first + 1);
    double value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (failure != std::errc() || end != text.data() + text.size())
        automation::Raise(automation::kTypeMismatch, "ORDER '" + std::string(text) + "' is not a number");
    double rounded = std::nearbyint(value);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!(rounded >= -kLimit && rounded < kLimit)) automation::Raise(automation::kOverflow);
    return static_cast<long>(rounded);
}

// The order of the exchange sort the ORDER lists have always used. Entries
// with equal ORDER numbers do not keep document order; callers depend on
// exactly this order, so it must not be swapped for another sort's.
void SortOrderList(OrderTable& arrOrder, long lLast) {
    if (lLast < 0) return;
    const std::size_t count = static_cast<std::size_t>(lLast) + 1;
    const std::vector<std::size_t> ranks = ExchangeOrder(std::span<const long>(arrOrder[1].data(), count));
    OrderTable sorted;
    for (std::size_t k = 0; k < count; ++k) {
        sorted[0].push_back(arrOrder[0][ranks[k]]);
        sorted[1].push_back(arrOrder[1][ranks[k]]);
    }
    arrOrder = std::move(sorted);
}

bool LoadInto(std::shared_ptr<XmlDocument>& oDoc, std::string_view source, bool bFromFile, std::string& sErr) {
    const std::string_view what = bFromFile ? "IniDoc" : "String";
    bool bLoaded = false;
    auto error = RunUntilError([&] {
        oDoc = std::make_shared<XmlDocument>();
        if (bFromFile ? oDoc->Load(source) : oDoc->LoadXml(source)) {
            bLoaded = true;
            return;
        }
        const XmlParseError& parse = oDoc->ParseError();
        sErr = NowText() + " " + std::string(what) + " Load Parse error: " + parse.reason +
               " On Line: " + std::to_string(parse.line) + " At Position: " + std::to_string(parse.linepos);
    });
    if (error) {
        sErr = std::string(what) + " Load Run error: " + error->Description;
        return false;
    }
    return bLoaded;
}

}  // namespace

clsXMLIniData::clsXMLIniData() : m_p(std::make_unique<State>()) {}
clsXMLIniData::~clsXMLIniData() = default;

bool clsXMLIniData::LoadXDoc(std::string_view sXDocPath, std::string& sErr) {
    m_p->m_memo.Clear();
    return LoadInto(m_p->m_oDoc, sXDocPath, true, sErr);
}

bool clsXMLIniData::LoadXString(std::string_view sXString, std::string& sErr) {
    m_p->m_memo.Clear();
    return LoadInto(m_p->m_oDoc, sXString, false, sErr);
}

bool clsXMLIniData::SetCurNode(std::string_view sNodePath) {
    XmlNode found;
    if (const XmlNode* known = m_p->m_memo.Section(sNodePath)) {
        found = *known;
    } else {
        found = DocumentElement(m_p->m_oDoc).SelectSingleNode(sNodePath);
        if (found && !found.IsElement())
            automation::Raise(automation::kTypeMismatch, "'" + std::string(sNodePath) + "' selects no element");
        // A section without any child node counts as missing.
        if (found && !found.HasChildNodes()) found = XmlNode();
        m_p->m_memo.KeepSection(sNodePath, found);
    }
    if (!found) {
        m_p->m_oCurNode = XmlNode();
        m_p->m_oCurNodeDoc.reset();
        return false;
    }
    m_p->m_oCurNode = found;
    m_p->m_oCurNodeDoc = m_p->m_oDoc;
    return true;
}

long clsXMLIniData::CurNodeChildNumber() const {
    return m_p->m_oCurNode ? m_p->m_oCurNode.ChildNodes().Length() : 0;
}

std::string clsXMLIniData::GetLabelUseCurNode(std::string_view lblCap) {
    std::string sIndex;
    return GetLabelUseCurNode(lblCap, sIndex);
}

std::string clsXMLIniData::GetLabelUseCurNode(std::string_view lblCap, std::string& sIndex,
                                              std::string_view sIndAttr) {
    if (!m_p->m_oCurNode) return "";
    return MemoisedLabel(m_p->m_memo, m_p->m_oCurNode, 'n', lblCap, sIndex, [&](std::string& result) {
        return !RunUntilError([&] { ReadLabel(m_p->m_oCurNode, lblCap, {}, sIndex, sIndAttr, result); });
    });
}

std::string clsXMLIniData::GetLabelUseCurNodeByID(long lInd) {
    std::string sIndex;
    return GetLabelUseCurNodeByID(lInd, sIndex);
}

std::string clsXMLIniData::GetLabelUseCurNodeByID(long lInd, std::string& sIndex, std::string_view sIndAttr) {
    if (!m_p->m_oCurNode) return "";
    char digits[24];
    const std::string_view sId(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, lInd).ptr - digits));
    return MemoisedLabel(m_p->m_memo, m_p->m_oCurNode, 'i', sId, sIndex, [&](std::string& result) {
        return !RunUntilError([&] {
            ReadLabel(m_p->m_oCurNode, kEntryByOrder, {{"id", static_cast<double>(lInd)}}, sIndex, sIndAttr, result);
        });
    });
}

std::string clsXMLIniData::GetLabelUsePath(std::string_view sLblCapPath) {
    std::string sIndex;
    return GetLabelUsePath(sLblCapPath, sIndex);
}

std::string clsXMLIniData::GetLabelUsePath(std::string_view sLblCapPath, std::string& sIndex,
                                           std::string_view sIndAttr) {
    const XmlNode root = DocumentElement(m_p->m_oDoc);
    return MemoisedLabel(m_p->m_memo, root, 'p', sLblCapPath, sIndex, [&](std::string& result) {
        ReadLabel(root, sLblCapPath, {}, sIndex, sIndAttr, result);
        return true;
    });
}

std::string clsXMLIniData::GetLabelUsePathByID(std::string_view sParentPath, long lInd) {
    std::string sIndex;
    return GetLabelUsePathByID(sParentPath, lInd, sIndex);
}

std::string clsXMLIniData::GetLabelUsePathByID(std::string_view sParentPath, long lInd, std::string& sIndex) {
    if (!SetCurNode(sParentPath)) return "";
    return GetLabelUseCurNodeByID(lInd, sIndex, "");
}

std::string clsXMLIniData::GetFieldNameUseCurNodeByID(long lInd, std::string_view sAlterName) {
    std::string result;
    RunUntilError([&] {
        XmlNode entry;
        if (m_p->m_oCurNode)
            entry = m_p->m_oCurNode.SelectSingleNode(kEntryByOrder, {{"id", static_cast<double>(lInd)}});
        result = entry ? FieldOf(entry) : std::string(sAlterName);
    });
    return result;
}

std::string clsXMLIniData::GetNodeNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition) {
    std::string sPos;
    return GetNodeNameUseCurNodeByLabel(sLabel, bWithPosition, sPos);
}

std::string clsXMLIniData::GetNodeNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition,
                                                        std::string& sPos, std::string_view sPosAttr) {
    return AnswerByLabel(m_p->m_oCurNode, sLabel, bWithPosition, sPos, sPosAttr, NodeNameOf);
}

std::string clsXMLIniData::GetFieldNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition) {
    std::string sPos;
    return GetFieldNameUseCurNodeByLabel(sLabel, bWithPosition, sPos);
}

std::string clsXMLIniData::GetFieldNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition,
                                                         std::string& sPos, std::string_view sPosAttr) {
    return AnswerByLabel(m_p->m_oCurNode, sLabel, bWithPosition, sPos, sPosAttr, FieldOf);
}

std::string clsXMLIniData::GetNodeNameUsePathByLabel(std::string_view sParentPath, std::string_view sLabel) {
    if (!SetCurNode(sParentPath)) return "";
    std::string sScratch;
    return GetNodeNameUseCurNodeByLabel(sLabel, false, sScratch, "");
}

std::string clsXMLIniData::GetAttrValue(const XmlNode& oElement, std::string_view attrName) {
    return AttrValue(oElement, attrName);
}

long clsXMLIniData::GetAttrRows(std::string_view sAttrXPath, std::string_view sVisib, long iColPerRow) {
    std::string query = "//";
    query += sAttrXPath;
    query += "/*[@*[name() = $visib] = 'True']";
    long lVisible = DocumentElement(m_p->m_oDoc).SelectNodes(query, {{"visib", sVisib}}).Length();
    if (lVisible == 0) return 0;
    // Fewer than two columns leave no room for one entry (label and value).
    if (iColPerRow < 2) automation::Raise(kDivisionByZero, "Division by zero");
    long lPerRow = iColPerRow / 2;
    return lVisible / lPerRow + (lVisible % lPerRow != 0 ? 1 : 0);
}

XmlNodeList clsXMLIniData::GetOrderedAttrList(std::string_view sAttrPath, long& lAttrCount, OrderTable& arrOrder) {
    lAttrCount = -1;
    if (!SetCurNode(sAttrPath)) return {};
    XmlNodeList entries = m_p->m_oCurNode.SelectNodes(kListedEntries);
    if (entries.Length() == 0) return {};

    OrderTable order;
    for (long k = 0; k < entries.Length(); ++k) {
        order[0].push_back(k);
        order[1].push_back(OrderNumber(entries.Item(k)));
    }
    lAttrCount = entries.Length() - 1;
    SortOrderList(order, lAttrCount);
    arrOrder = std::move(order);
    return entries;
}

}  // namespace sheetforge
