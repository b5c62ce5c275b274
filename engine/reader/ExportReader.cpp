// ExportReader: loading, root dispatch, the node helpers and the three
// structure walks. Entries are read in ExportReaderItems.cpp and
// ExportReaderDocuments.cpp, link arrays in ExportReaderLinks.cpp.
#include "ExportReader.hpp"

#include "DateTimeText.hpp"
#include "RuntimeError.hpp"
#include "RunLog.hpp"
#include "Progress.hpp"
#include "RecordValues.hpp"
#include "Trap.hpp"

#include <utility>

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";
constexpr std::string_view kRootName = "Root_Element";

void AppendStructureError(const Messages& messages, std::string_view lineName, std::string_view messageOfKind,
                          std::string_view holderCap) {
    std::string line = NowText();
    line.append(" ").append(messages.errorXmlStructure).append(lineName).append(messageOfKind);
    line.append(holderCap).append(messages.hasNoChildren);
    AppendRunLog(line);
}

// The objects a walk can reach from root: elements named objName that are
// children of root or of a structure line (lineName) under such an object.
// Only those elements are looked into, without recursion.
std::size_t ReachableObjects(const XmlNode& root, std::string_view objName, std::string_view lineName) {
    std::size_t count = 0;
    std::vector<pugi::xml_node> pending{XmlNodeAccess::Raw(root)};
    while (!pending.empty()) {
        const pugi::xml_node parent = pending.back();
        pending.pop_back();
        // An object holds lines, a line (or the root) holds objects.
        const bool inObject = IsNamed(parent.name(), objName);
        const std::string_view wanted = inObject ? lineName : objName;
        for (pugi::xml_node child = parent.first_child(); IsSome(child); child = child.next_sibling()) {
            if (child.type() != pugi::node_element || !IsNamed(child.name(), wanted)) continue;
            count += !inObject;
            pending.push_back(child);
        }
    }
    return count;
}

}  // namespace

void ChildElements(const XmlNode& parent, std::string_view name, std::vector<XmlNode>& found) {
    found.clear();
    parent.ForEachChildElement(name, [&](const XmlNode& child) { found.push_back(child); });
}

ExportReader::LentNodes::LentNodes(ExportReader& reader) : m_spare(reader.m_spareNodeLists) {
    if (m_spare.empty()) return;
    nodes = std::move(m_spare.back());
    m_spare.pop_back();
}

ExportReader::LentNodes::~LentNodes() { m_spare.push_back(std::move(nodes)); }

// ---- Loading and root dispatch ----

bool ExportReader::LoadDocument(std::unique_ptr<XmlDocument>& doc, std::string_view exportPath) {
    return Trap(kSource, "LoadCurrentXML", false, [&] {
        doc = std::make_unique<XmlDocument>();
        doc->Load(exportPath);
        const XmlParseError& err = doc->ParseError();
        if (err.errorCode == 0) return true;
        std::string msg = NowText();
        msg.append(" ").append(exportPath).append(m_setup.messages.loadParseError).append(err.reason);
        msg.append(m_setup.messages.onLine).append(std::to_string(err.line));
        msg.append(m_setup.messages.atPosition).append(std::to_string(err.linepos));
        LogError(msg, "", false);
        return false;
    });
}

XmlNode ExportReader::GetRoot(const XmlDocument& doc, std::string_view rootName) {
    return Trap(kSource, "GetRoot", XmlNode(), [&] {
        XmlNode root = doc.DocumentElement();
        return root.NodeName() == rootName ? root : XmlNode();
    });
}

ExportReader::ExportReader(const RunSetup& setup) : m_setup(setup) {}

RecordTables ExportReader::ReadRecords(const XmlDocument& doc) {
    RecordTables tables = ReadRecordsInDocument(doc);
    // The records outlive the document.
    KeepValuesInTables(tables);
    return tables;
}

RecordTables ExportReader::ReadRecordsFreeingNodes(XmlDocument& doc) {
    struct FreeingScope {
        XmlDocument*& freed;
        ~FreeingScope() { freed = nullptr; }
    } scope{m_freedDocument};
    if (doc.ViewsOutliveNodes()) m_freedDocument = &doc;
    return ReadRecordsInDocument(doc);
}

void ExportReader::Finished(const XmlNode& element) {
    if (m_freedDocument) m_freedDocument->FreeSubtree(element);
}

RecordTables ExportReader::ReadRecordsInDocument(const XmlDocument& doc) {
    m_records = RecordTables{};
    // The setup's tables may have changed since the last read.
    m_tableFields.clear();
    m_grouper.reset();
    Trap(kSource, "MainXStruct", [&] {
        XmlNode root = GetRoot(doc, kRootName);
        if (!root) {
            AppendRunLog(m_setup.messages.errorXmlStructure + m_setup.messages.rootNodeNotFound);
            return;
        }
        m_sourceSize = doc.SourceSize();
        ReportProgress(RunPhase::Reading, 0, 1);
        // Only the root's first child decides; a collection walk finds the
        // further top objects itself. An empty root holds no object either.
        XmlNode first = root.FirstChild();
        std::string_view name = first ? first.NodeName() : std::string_view();
        if (m_setup.objectKind == ObjectKind::Item && name == m_setup.names.item)
            ReadItemStructure(first);
        else if (m_setup.objectKind == ObjectKind::Document && name == m_setup.names.document)
            ReadDocumentStructure(first);
        else if (m_setup.objectKind == ObjectKind::Folder && name == m_setup.names.folder)
            ReadFolderStructure(first);
        else
            AppendRunLog(m_setup.messages.errorXmlStructure + m_setup.messages.firstChildNodeNot + m_setup.objectType);
        ReportProgress(RunPhase::Reading, 1, 1);
    });
    m_tableFields.clear();
    m_grouper.reset();
    m_line = LineChildren{};
    m_spareNodeLists.clear();
    return std::exchange(m_records, RecordTables{});
}

XmlNode ExportReader::NextSiblingNamed(const XmlNode& node, std::string_view name) {
    return Trap(kSource, "GetNextSiblingDefNode", XmlNode(), [&] {
        // Every structure line is found here: straight over the parsed nodes.
        for (pugi::xml_node sibling = XmlNodeAccess::Raw(node.NextSibling()); IsSome(sibling);
             sibling = sibling.next_sibling()) {
            const XmlNode found = XmlNodeAccess::Of(sibling);
            if (sibling.type() == pugi::node_element ? IsNamed(sibling.name(), name) : found.NodeName() == name)
                return found;
        }
        return XmlNode();
    });
}

std::string_view ExportReader::AttributeText(const XmlNode& element, std::string_view fieldName) {
    // A node that is nothing or no element raises as GetAttribute raises.
    if (!element.IsElement()) return element.GetAttribute(fieldName).value_or(std::string_view());
    const pugi::xml_node node = XmlNodeAccess::Raw(element);
    for (pugi::xml_attribute attribute = node.first_attribute(); IsSome(attribute);
         attribute = attribute.next_attribute())
        if (IsNamed(attribute.name(), fieldName)) return attribute.value();
    return {};
}

const ExportReader::TableFields& ExportReader::FieldsOf(const StringTable& table) {
    for (const auto& [known, fields] : m_tableFields)
        if (known == &table) return *fields;
    auto fields = std::make_unique<TableFields>();
    for (long i = 0, last = table.UBound(); i <= last; ++i) {
        const std::string_view name = table.At(i, 1);
        // No attribute has an empty name: such a row stays "".
        if (!name.empty()) fields->rowsByFirstByte[static_cast<unsigned char>(name[0])].push_back(fields->names.size());
        fields->names.push_back(name);
    }
    return *m_tableFields.emplace_back(&table, std::move(fields)).second;
}

// One pass over the element's attributes rather than one search per row;
// from the last attribute back, so that of a name given twice the first
// one's value is kept, as a search finds it.
void ExportReader::ReadAttributes(const XmlNode& element, std::vector<std::string_view>& out, const StringTable& tbl) {
    Trap(kSource, "FillXAttr2", [&] {
        if (tbl.IsEmpty()) return;
        const TableFields& fields = FieldsOf(tbl);
        out.assign(fields.names.size(), std::string_view());
        if (fields.names.empty()) return;
        if (!element.IsElement())
            automation::Raise(automation::kNotSupported, "attributes of a node that is not an element");
        const pugi::xml_node node = XmlNodeAccess::Raw(element);
        for (pugi::xml_attribute attribute = node.last_attribute(); IsSome(attribute);
             attribute = attribute.previous_attribute()) {
            const char* name = attribute.name();
            for (const std::size_t row : fields.rowsByFirstByte[static_cast<unsigned char>(name[0])])
                if (IsNamed(name, fields.names[row])) out[row] = attribute.value();
        }
    });
}

// ---- Structure walks ----

// Depth first without recursion: ancestors records the way back up. A
// structure line's object is its first child element of the run's kind, so
// designators, alternates or text written before it do not matter; a line
// without one is logged and skipped alone, and the walk goes on with the
// next line of the same parent.
template <class Rec>
void ExportReader::WalkStructure(const XmlNode& topNode, const StructureKind<Rec>& kind) {
    // From lineNode on, the first structure line that holds an object; its
    // object, or nothing when the lines run out.
    const auto NextObject = [&](XmlNode lineNode) {
        for (; lineNode; lineNode = NextSiblingNamed(lineNode, kind.lineName)) {
            if (XmlNode object = lineNode.FirstChildElement(kind.objName)) return object;
            AppendStructureError(m_setup.messages, lineNode.NodeName(), kind.messageOfKind,
                                 AttributeText(lineNode.ParentNode(), kind.captionField1));
        }
        return XmlNode();
    };

    // Sized once: an entry's record never moves while the table grows.
    kind.table.reserve(ReachableObjects(topNode.ParentNode(), kind.objName, kind.lineName));
    XmlNode current = topNode;
    XmlNode next;
    bool descend = true;
    const long topNumber = m_setup.spaceType == SpaceType::Structure ? 1 : 0;
    long index = 0;
    long level = 0;
    std::vector<long> ancestors;

    while (current) {
        if (descend) {
            // A fresh entry at index; the earlier ones stay.
            kind.table.resize(static_cast<std::size_t>(index));
            kind.table.emplace_back();
            (this->*kind.fillEntry)(current, index, level);
            ReportProgress(RunPhase::Reading, current.SourceOffset(), static_cast<long long>(m_sourceSize));

            next = NextObject(current.FirstChildElement(kind.lineName));
            if (next) {
                ancestors.push_back(index);
                ++level;
                kind.table[static_cast<std::size_t>(index)].children.push_back(index + 1);
                ++index;
                current = next;
            }
        }

        if (!next) {
            descend = true;
            // Once the walk moves on from here, it is done with the current
            // object's line and all below it (with a collection's top object).
            XmlNode done;
            if (topNumber == 0 && level == 0) {
                next = NextSiblingNamed(current, kind.objName);
                if (next) {
                    done = current;
                    ++index;
                    current = next;
                }
            } else {
                next = NextObject(NextSiblingNamed(current.ParentNode(), kind.lineName));
                if (next) {
                    // Only a line standing beside the root element has no
                    // ancestor: such a document stops the walk.
                    if (ancestors.empty()) automation::Raise(automation::kTypeMismatch);
                    done = current.ParentNode();
                    ++index;
                    kind.table[static_cast<std::size_t>(ancestors.back())].children.push_back(index);
                    current = next;
                }
            }
            Finished(done);
        }

        if (!next) {
            descend = false;
            --level;
            if (level >= topNumber) {
                ancestors.pop_back();
                const XmlNode line = current.ParentNode();
                current = line.ParentNode();
                Finished(line);
            } else {
                current = XmlNode();
            }
        }
    }
}

// A walk stopped by an error leaves no entries: they would not form the
// whole tree, and the run then reports no top object.
void ExportReader::ReadItemStructure(const XmlNode& topNode) {
    const bool complete = Trap(kSource, "FillXItemStruct", false, [&] {
        // The top line's nodes belong to this document: forget them when the walk ends.
        struct TopLineScope {
            std::optional<LineChildren>& topLine;
            ~TopLineScope() { topLine.reset(); }
        } scope{m_topLine};
        ScanLine(topNode.ParentNode(), m_topLine.emplace());
        WalkStructure(topNode, StructureKind<ItemRecord>{m_records.items, m_setup.names.item, m_setup.names.itemLine,
                                                         m_setup.messages.ofItem, m_setup.fields.itemCaptionField1,
                                                         &ExportReader::ReadItemEntry});
        return true;
    });
    if (!complete) m_records.items.clear();
}

void ExportReader::ReadDocumentStructure(const XmlNode& topNode) {
    const bool complete = Trap(kSource, "FillXDocStruct", false, [&] {
        WalkStructure(topNode, StructureKind<DocumentRecord>{m_records.documents, m_setup.names.document,
                                                             m_setup.names.documentLine, m_setup.messages.ofDocument,
                                                             m_setup.fields.documentCaptionField1,
                                                             &ExportReader::ReadDocumentEntry});
        return true;
    });
    if (!complete) m_records.documents.clear();
}

void ExportReader::ReadFolderStructure(const XmlNode& topNode) {
    const bool complete = Trap(kSource, "FillXFoldStruct", false, [&] {
        WalkStructure(topNode,
                      StructureKind<FolderRecord>{m_records.folders, m_setup.names.folder, m_setup.names.folderLine,
                                                  m_setup.messages.ofFolder, m_setup.fields.folderCaptionField1,
                                                  &ExportReader::ReadFolderEntry});
        return true;
    });
    if (!complete) m_records.folders.clear();
}

}  // namespace sheetforge
