// ExportReader: loading, root dispatch, the node helpers and the three
// structure walks. Entries are read in ExportReaderItems.cpp and
// ExportReaderDocuments.cpp, link arrays in ExportReaderLinks.cpp.
#include "ExportReader.hpp"

#include "DateTimeText.hpp"
#include "RuntimeError.hpp"
#include "RunState.hpp"
#include "RunLog.hpp"
#include "Progress.hpp"
#include "MessageCatalogue.hpp"
#include "Trap.hpp"

#include <charconv>

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";
constexpr std::string_view kRootName = "Root_Element";

XmlNode FirstChildElement(const XmlNode& parent, std::string_view name) {
    for (XmlNode child = parent.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.NodeName() == name) return child;
    return XmlNode();
}

// path holds the indices of the ancestors, each preceded by "!". The walk
// only reads and cuts its tail, so a step costs the same at any depth.
long LastPathIndex(std::string_view path) {
    std::string_view tail = path.substr(path.rfind('!') + 1);  // npos + 1 == 0
    long value = 0;
    auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    if (ec != std::errc() || end != tail.data() + tail.size()) automation::Raise(automation::kTypeMismatch);
    return value;
}

void CutLastPathIndex(std::string& path) {
    std::size_t p = path.rfind('!');
    path.resize(p == std::string::npos ? 0 : p);
}

void AppendStructureError(std::string_view lineName, std::string_view messageOfKind, std::string_view holderCap) {
    std::string line = NowText();
    line.append(" ").append(ThisRun().messages.errorXmlStructure).append(lineName).append(messageOfKind);
    line.append(holderCap).append(ThisRun().messages.hasNoChildren);
    AppendLog(line, ThisRun().context.logFile);
}

}  // namespace

std::vector<XmlNode> ChildElements(const XmlNode& parent, std::string_view name) {
    std::vector<XmlNode> found;
    parent.ForEachChildElement(name, [&](const XmlNode& child) { found.push_back(child); });
    return found;
}

// ---- Loading and root dispatch ----

bool ExportReader::LoadDocument(std::unique_ptr<XmlDocument>& doc, std::string_view exportPath) {
    return Trap(kSource, "LoadCurrentXML", false, [&] {
        doc = std::make_unique<XmlDocument>();
        doc->Load(exportPath);
        const XmlParseError& err = doc->ParseError();
        if (err.errorCode == 0) return true;
        std::string msg = NowText();
        msg.append(" ").append(exportPath).append(ThisRun().messages.loadParseError).append(err.reason);
        msg.append(ThisRun().messages.onLine).append(std::to_string(err.line));
        msg.append(ThisRun().messages.atPosition).append(std::to_string(err.linepos));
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

void ExportReader::ReadRecords(const XmlDocument& doc) {
    Trap(kSource, "MainXStruct", [&] {
        XmlNode root = GetRoot(doc, kRootName);
        if (!root) {
            AppendLog(ThisRun().messages.errorXmlStructure + ThisRun().messages.rootNodeNotFound,
                      ThisRun().context.logFile);
            return;
        }
        m_sourceSize = doc.SourceSize();
        ReportProgress(RunPhase::Reading, 0, 1);
        // Only the root's first child decides; a collection walk finds the
        // further top objects itself. An empty root holds no object either.
        XmlNode first = root.FirstChild();
        std::string_view name = first ? first.NodeName() : std::string_view();
        if (ThisRun().context.objectKind == ObjectKind::Item && name == ThisRun().names.item)
            ReadItemStructure(first);
        else if (ThisRun().context.objectKind == ObjectKind::Document && name == ThisRun().names.document)
            ReadDocumentStructure(first);
        else if (ThisRun().context.objectKind == ObjectKind::Folder && name == ThisRun().names.folder)
            ReadFolderStructure(first);
        else
            AppendLog(ThisRun().messages.errorXmlStructure + ThisRun().messages.firstChildNodeNot +
                          ThisRun().context.objectType,
                      ThisRun().context.logFile);
        ReportProgress(RunPhase::Reading, 1, 1);
    });
}

XmlNode ExportReader::NextSiblingNamed(const XmlNode& node, std::string_view name) {
    return Trap(kSource, "GetNextSiblingDefNode", XmlNode(), [&] {
        for (XmlNode sibling = node.NextSibling(); sibling; sibling = sibling.NextSibling())
            if (sibling.NodeName() == name) return sibling;
        return XmlNode();
    });
}

std::string ExportReader::AttributeText(const XmlNode& element, std::string_view fieldName) {
    std::optional<std::string_view> value = element.GetAttribute(fieldName);
    return value ? std::string(*value) : std::string();
}

void ExportReader::ReadAttributes(const XmlNode& element, StringArray& out, const StringTable& tbl) {
    Trap(kSource, "FillXAttr2", [&] {
        if (tbl.IsEmpty()) return;
        const long last = tbl.UBound();
        std::vector<std::string>& values = out.emplace(static_cast<std::size_t>(last + 1));
        for (long i = 0; i <= last; ++i) values[static_cast<std::size_t>(i)] = AttributeText(element, tbl.At(i, 1));
    });
}

// ---- Structure walks ----

// Depth first without recursion: path records the way back up. A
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
            if (XmlNode object = FirstChildElement(lineNode, kind.objName)) return object;
            AppendStructureError(lineNode.NodeName(), kind.messageOfKind,
                                 AttributeText(lineNode.ParentNode(), kind.captionField1));
        }
        return XmlNode();
    };

    XmlNode current = topNode;
    XmlNode next;
    bool descend = true;
    const long topNumber = ThisRun().context.spaceType == SpaceType::Structure ? 1 : 0;
    long index = 0;
    long level = 0;
    std::string path;

    while (current) {
        if (descend) {
            // A fresh entry at index; the earlier ones stay.
            kind.table.resize(static_cast<std::size_t>(index));
            kind.table.emplace_back();
            (this->*kind.fillEntry)(current, index, level);
            ReportProgress(RunPhase::Reading, current.SourceOffset(), static_cast<long long>(m_sourceSize));

            next = NextObject(FirstChildElement(current, kind.lineName));
            if (next) {
                path.append("!").append(std::to_string(index));
                ++level;
                At(kind.table, index).children = std::to_string(index + 1) + "!";
                ++index;
                current = next;
            }
        }

        if (!next) {
            descend = true;
            if (topNumber == 0 && level == 0) {
                next = NextSiblingNamed(current, kind.objName);
                if (next) {
                    ++index;
                    current = next;
                }
            } else {
                next = NextObject(NextSiblingNamed(current.ParentNode(), kind.lineName));
                if (next) {
                    ++index;
                    At(kind.table, LastPathIndex(path)).children.append(std::to_string(index)).append("!");
                    current = next;
                }
            }
        }

        if (!next) {
            descend = false;
            --level;
            if (level >= topNumber) {
                CutLastPathIndex(path);
                current = current.ParentNode().ParentNode();
            } else {
                current = XmlNode();
            }
        }
    }
    ThisRun().records.mainUpperBound = index;
}

void ExportReader::ReadItemStructure(const XmlNode& topNode) {
    Trap(kSource, "FillXItemStruct", [&] {
        // The top line's nodes belong to this document: forget them when the walk ends.
        struct TopLineScope {
            std::optional<LineChildren>& topLine;
            ~TopLineScope() { topLine.reset(); }
        } scope{m_topLine};
        m_topLine = ScanLine(topNode.ParentNode());
        WalkStructure(topNode,
                      StructureKind<ItemRecord>{ThisRun().records.items, ThisRun().names.item, ThisRun().names.itemLine,
                                                ThisRun().messages.ofItem, ThisRun().fields.itemCaptionField1,
                                                &ExportReader::ReadItemEntry});
    });
}

void ExportReader::ReadDocumentStructure(const XmlNode& topNode) {
    Trap(kSource, "FillXDocStruct", [&] {
        WalkStructure(topNode, StructureKind<DocumentRecord>{
                                   ThisRun().records.documents, ThisRun().names.document, ThisRun().names.documentLine,
                                   ThisRun().messages.ofDocument, ThisRun().fields.documentCaptionField1,
                                   &ExportReader::ReadDocumentEntry});
    });
}

void ExportReader::ReadFolderStructure(const XmlNode& topNode) {
    Trap(kSource, "FillXFoldStruct", [&] {
        WalkStructure(
            topNode, StructureKind<FolderRecord>{ThisRun().records.folders, ThisRun().names.folder,
                                                 ThisRun().names.folderLine, ThisRun().messages.ofFolder,
                                                 ThisRun().fields.folderCaptionField1, &ExportReader::ReadFolderEntry});
    });
}

}  // namespace sheetforge
