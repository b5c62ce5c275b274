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
    std::shared_ptr<XmlDocument> m_doc;
    // A reload does not move the current node, so its document lives on with
    // it until the next SetCurNode.
    std::shared_ptr<XmlDocument> m_curNodeDoc;
    XmlNode m_curNode;  // released first
    AnswerMemo m_memo;  // of m_doc (and of the current node's document)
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

XmlNode DocumentElement(const std::shared_ptr<XmlDocument>& doc) {
    if (!doc) automation::Raise(automation::kObjectRequired, "no document is loaded");
    XmlNode root = doc->DocumentElement();
    if (!root) automation::Raise(automation::kObjectRequired, "the document has no root element");
    return root;
}

std::string AttrValue(const XmlNode& element, std::string_view attrName) {
    return std::string(element.GetAttribute(attrName).value_or(""));
}

std::string FieldOf(const XmlNode& entry) {
    std::optional<std::string_view> field = entry.GetAttribute("FIELD");
    if (!field) automation::Raise(automation::kObjectRequired, "the entry has no FIELD attribute");
    return std::string(*field);
}

std::string NodeNameOf(const XmlNode& entry) { return std::string(entry.NodeName()); }

// Label lookup shared by the GetLabel... members: the text of the first match
// into result, and the attribute indexAttribute into indexValue when the caller asked
// for it by passing a non-empty indexValue.
void ReadLabel(const XmlNode& from, std::string_view query, XPathVars vars, std::string& indexValue,
               std::string_view indexAttribute, std::string& result) {
    XmlNode label = from.SelectSingleNode(query, vars);
    if (!label) return;
    result = label.Text();
    if (!indexValue.empty()) indexValue = AttrValue(label, indexAttribute);
}

// The label `read` finds, answered from the memo when the same question was
// asked of the same node before. A caller asking for the index attribute
// (non-empty indexValue) always reads. read(result) returns whether the answer
// may be kept.
template <class Read>
std::string MemoisedLabel(AnswerMemo& memo, const XmlNode& from, char kind, std::string_view question,
                          const std::string& indexValue, Read&& read) {
    std::string result;
    if (!indexValue.empty()) {
        read(result);
        return result;
    }
    if (const std::string* known = memo.Label(memo.Key(from, kind, question))) return *known;
    if (read(result)) memo.KeepLabel(memo.Key(from, kind, question), result);
    return result;
}

// The entry of `section` whose text is labelText, answered by `answer`; position
// receives its positionAttribute when withPosition. Fails quietly.
std::string AnswerByLabel(const XmlNode& section, std::string_view labelText, bool withPosition, std::string& position,
                          std::string_view positionAttribute, std::string (*answer)(const XmlNode&)) {
    std::string result;
    RunUntilError([&] {
        if (!section) return;
        XmlNode entry = section.SelectSingleNode(kEntryByLabel, {{"label", labelText}});
        if (!entry) {
            position.clear();
            return;
        }
        result = answer(entry);
        if (withPosition) position = AttrValue(entry, positionAttribute);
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
void SortOrderList(OrderTable& orderList, long lastNumber) {
    if (lastNumber < 0) return;
    const std::size_t count = static_cast<std::size_t>(lastNumber) + 1;
    const std::vector<std::size_t> ranks = ExchangeOrder(std::span<const long>(orderList[1].data(), count));
    OrderTable sorted;
    for (std::size_t k = 0; k < count; ++k) {
        sorted[0].push_back(orderList[0][ranks[k]]);
        sorted[1].push_back(orderList[1][ranks[k]]);
    }
    orderList = std::move(sorted);
}

bool LoadInto(std::shared_ptr<XmlDocument>& doc, std::string_view source, bool fromFile, std::string& errorText) {
    const std::string_view what = fromFile ? "IniDoc" : "String";
    bool loaded = false;
    auto error = RunUntilError([&] {
        doc = std::make_shared<XmlDocument>();
        if (fromFile ? doc->Load(source) : doc->LoadXml(source)) {
            loaded = true;
            return;
        }
        const XmlParseError& parse = doc->ParseError();
        errorText = NowText() + " " + std::string(what) + " Load Parse error: " + parse.reason +
                    " On Line: " + std::to_string(parse.line) + " At Position: " + std::to_string(parse.linepos);
    });
    if (error) {
        errorText = std::string(what) + " Load Run error: " + error->Description;
        return false;
    }
    return loaded;
}

}  // namespace

clsXMLIniData::clsXMLIniData() : m_p(std::make_unique<State>()) {}
clsXMLIniData::~clsXMLIniData() = default;

bool clsXMLIniData::LoadXDoc(std::string_view documentPath, std::string& errorText) {
    m_p->m_memo.Clear();
    return LoadInto(m_p->m_doc, documentPath, true, errorText);
}

bool clsXMLIniData::LoadXString(std::string_view xmlText, std::string& errorText) {
    m_p->m_memo.Clear();
    return LoadInto(m_p->m_doc, xmlText, false, errorText);
}

bool clsXMLIniData::SetCurNode(std::string_view nodePath) {
    XmlNode found;
    if (const XmlNode* known = m_p->m_memo.Section(nodePath)) {
        found = *known;
    } else {
        found = DocumentElement(m_p->m_doc).SelectSingleNode(nodePath);
        if (found && !found.IsElement())
            automation::Raise(automation::kTypeMismatch, "'" + std::string(nodePath) + "' selects no element");
        // A section without any child node counts as missing.
        if (found && !found.HasChildNodes()) found = XmlNode();
        m_p->m_memo.KeepSection(nodePath, found);
    }
    if (!found) {
        m_p->m_curNode = XmlNode();
        m_p->m_curNodeDoc.reset();
        return false;
    }
    m_p->m_curNode = found;
    m_p->m_curNodeDoc = m_p->m_doc;
    return true;
}

long clsXMLIniData::CurNodeChildNumber() const { return m_p->m_curNode ? m_p->m_curNode.ChildNodes().Length() : 0; }

std::string clsXMLIniData::GetLabelUseCurNode(std::string_view labelCaption) {
    std::string indexValue;
    return GetLabelUseCurNode(labelCaption, indexValue);
}

std::string clsXMLIniData::GetLabelUseCurNode(std::string_view labelCaption, std::string& indexValue,
                                              std::string_view indexAttribute) {
    if (!m_p->m_curNode) return "";
    return MemoisedLabel(m_p->m_memo, m_p->m_curNode, 'n', labelCaption, indexValue, [&](std::string& result) {
        return !RunUntilError([&] { ReadLabel(m_p->m_curNode, labelCaption, {}, indexValue, indexAttribute, result); });
    });
}

std::string clsXMLIniData::GetLabelUseCurNodeByID(long order) {
    std::string indexValue;
    return GetLabelUseCurNodeByID(order, indexValue);
}

std::string clsXMLIniData::GetLabelUseCurNodeByID(long order, std::string& indexValue,
                                                  std::string_view indexAttribute) {
    if (!m_p->m_curNode) return "";
    char digits[24];
    const std::string_view id(
        digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, order).ptr - digits));
    return MemoisedLabel(m_p->m_memo, m_p->m_curNode, 'i', id, indexValue, [&](std::string& result) {
        return !RunUntilError([&] {
            ReadLabel(m_p->m_curNode, kEntryByOrder, {{"id", static_cast<double>(order)}}, indexValue, indexAttribute,
                      result);
        });
    });
}

std::string clsXMLIniData::GetLabelUsePath(std::string_view labelPath) {
    std::string indexValue;
    return GetLabelUsePath(labelPath, indexValue);
}

std::string clsXMLIniData::GetLabelUsePath(std::string_view labelPath, std::string& indexValue,
                                           std::string_view indexAttribute) {
    const XmlNode root = DocumentElement(m_p->m_doc);
    return MemoisedLabel(m_p->m_memo, root, 'p', labelPath, indexValue, [&](std::string& result) {
        ReadLabel(root, labelPath, {}, indexValue, indexAttribute, result);
        return true;
    });
}

std::string clsXMLIniData::GetLabelUsePathByID(std::string_view parentPath, long order) {
    std::string indexValue;
    return GetLabelUsePathByID(parentPath, order, indexValue);
}

std::string clsXMLIniData::GetLabelUsePathByID(std::string_view parentPath, long order, std::string& indexValue) {
    if (!SetCurNode(parentPath)) return "";
    return GetLabelUseCurNodeByID(order, indexValue, "");
}

std::string clsXMLIniData::GetFieldNameUseCurNodeByID(long order, std::string_view alterName) {
    std::string result;
    RunUntilError([&] {
        XmlNode entry;
        if (m_p->m_curNode)
            entry = m_p->m_curNode.SelectSingleNode(kEntryByOrder, {{"id", static_cast<double>(order)}});
        result = entry ? FieldOf(entry) : std::string(alterName);
    });
    return result;
}

std::string clsXMLIniData::GetNodeNameUseCurNodeByLabel(std::string_view labelText, bool withPosition) {
    std::string position;
    return GetNodeNameUseCurNodeByLabel(labelText, withPosition, position);
}

std::string clsXMLIniData::GetNodeNameUseCurNodeByLabel(std::string_view labelText, bool withPosition,
                                                        std::string& position, std::string_view positionAttribute) {
    return AnswerByLabel(m_p->m_curNode, labelText, withPosition, position, positionAttribute, NodeNameOf);
}

std::string clsXMLIniData::GetFieldNameUseCurNodeByLabel(std::string_view labelText, bool withPosition) {
    std::string position;
    return GetFieldNameUseCurNodeByLabel(labelText, withPosition, position);
}

std::string clsXMLIniData::GetFieldNameUseCurNodeByLabel(std::string_view labelText, bool withPosition,
                                                         std::string& position, std::string_view positionAttribute) {
    return AnswerByLabel(m_p->m_curNode, labelText, withPosition, position, positionAttribute, FieldOf);
}

std::string clsXMLIniData::GetNodeNameUsePathByLabel(std::string_view parentPath, std::string_view labelText) {
    if (!SetCurNode(parentPath)) return "";
    std::string scratch;
    return GetNodeNameUseCurNodeByLabel(labelText, false, scratch, "");
}

std::string clsXMLIniData::GetAttrValue(const XmlNode& element, std::string_view attrName) {
    return AttrValue(element, attrName);
}

long clsXMLIniData::GetAttrRows(std::string_view attrXPath, std::string_view visibility, long columnsPerRow) {
    std::string query = "//";
    query += attrXPath;
    query += "/*[@*[name() = $visib] = 'True']";
    long visible = DocumentElement(m_p->m_doc).SelectNodes(query, {{"visib", visibility}}).Length();
    if (visible == 0) return 0;
    // Fewer than two columns leave no room for one entry (label and value).
    if (columnsPerRow < 2) automation::Raise(kDivisionByZero, "Division by zero");
    long perRow = columnsPerRow / 2;
    return visible / perRow + (visible % perRow != 0 ? 1 : 0);
}

XmlNodeList clsXMLIniData::GetOrderedAttrList(std::string_view attrPath, long& attrCount, OrderTable& orderList) {
    attrCount = -1;
    if (!SetCurNode(attrPath)) return {};
    XmlNodeList entries = m_p->m_curNode.SelectNodes(kListedEntries);
    if (entries.Length() == 0) return {};

    OrderTable order;
    for (long k = 0; k < entries.Length(); ++k) {
        order[0].push_back(k);
        order[1].push_back(OrderNumber(entries.Item(k)));
    }
    attrCount = entries.Length() - 1;
    SortOrderList(order, attrCount);
    orderList = std::move(order);
    return entries;
}

}  // namespace sheetforge
