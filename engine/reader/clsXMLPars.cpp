// clsXMLPars: loading, root dispatch, the node helpers and the three
// structure walks. Entries are read in clsXMLParsItems.cpp and
// clsXMLParsDocs.cpp, link arrays in clsXMLParsLinks.cpp.
#include "clsXMLPars.hpp"

#include "DateTimeText.hpp"
#include "RuntimeError.hpp"
#include "modGlobals.hpp"
#include "modLog.hpp"
#include "modProgress.hpp"
#include "modResources.hpp"
#include "modTrap.hpp"

#include <charconv>

namespace sheetforge {
namespace {

// Loads an export into an XmlDocument, checks its root and turns the nested object elements into a
// flat table of entries. LoadCurrentXML has to succeed before MainXStruct, which picks one of
// three fill procedures by the run's object kind and the name of the root's first child. Each of
// them hands its table, element names and entry filler to one shared walk. Objects nest through
// line elements: object, line, object. The walk numbers entries in document order, keeps the tree
// in their levels and child lists, and leaves the last index in g_lMainUBound. Settings, names,
// messages and tables are shared through ThisRun().
constexpr std::string_view kSource = "clsXMLPars";
constexpr std::string_view kRootName = "Root_Element";

XmlNode FirstChildElement(const XmlNode& oParent, std::string_view sName) {
    for (XmlNode child = oParent.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.NodeName() == sName) return child;
    return XmlNode();
}

// sPath holds the indices of the ancestors, each preceded by "!". The walk
// only reads and cuts its tail, so a step costs the same at any depth.
long LastPathIndex(std::string_view sPath) {
    // For "!0!3" the tail is "3", the index of the nearest ancestor.
    std::string_view tail = sPath.substr(sPath.rfind('!') + 1);  // npos + 1 == 0
    long value = 0;
    auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    // from_chars stops at the first character that is no digit without reporting an error, so the
    // end is compared as well. A tail such as "3x" and the empty tail of an empty path both raise
    // a type mismatch, which the trap of the running fill procedure catches.
    if (ec != std::errc() || end != tail.data() + tail.size())
        automation::Raise(automation::kTypeMismatch);
    return value;
}

// Drops the nearest ancestor when the walk climbs one level: "!0!3" becomes "!0", and "!0" becomes
// empty. It has to stay in step with the level counter, because the next child index is appended
// to whichever entry the path then ends with.
void CutLastPathIndex(std::string& sPath) {
    std::size_t p = sPath.rfind('!');
    sPath.resize(p == std::string::npos ? 0 : p);
}

void AppendStructureError(std::string_view sLineName, std::string_view sMsgOfKind,
                          std::string_view sHolderCap) {
    std::string line = NowText();
    line.append(" ").append(ThisRun().messages.g_sMsgErrorXmlStructure).append(sLineName).append(sMsgOfKind);
    line.append(sHolderCap).append(ThisRun().messages.g_sMsgHaventChildren);
    AppendLog(line, ThisRun().context.g_sLogFile);
}

}  // namespace

std::vector<XmlNode> ChildElements(const XmlNode& oParent, std::string_view sName) {
    std::vector<XmlNode> found;
    oParent.ForEachChildElement(sName, [&](const XmlNode& child) { found.push_back(child); });
    return found;
}

// ---- Loading and root dispatch ----

bool clsXMLPars::LoadCurrentXML(std::unique_ptr<XmlDocument>& oDoc, std::string_view sXFullPath) {
    return Trap(kSource, "LoadCurrentXML", false, [&] {
        // The old document is released before the new one is read, so nodes taken from it must no
        // longer be used. After a parse error oDoc holds the new, failed document rather than
        // nothing; callers have to go by the return value.
        oDoc = std::make_unique<XmlDocument>();
        oDoc->Load(sXFullPath);
        const XmlParseError& err = oDoc->ParseError();
        if (err.errorCode == 0) return true;
        std::string sMsg = NowText();
        sMsg.append(" ").append(sXFullPath).append(ThisRun().messages.g_sMsgLoadParseError).append(err.reason);
        sMsg.append(ThisRun().messages.g_sMsgOnLine).append(std::to_string(err.line));
        sMsg.append(ThisRun().messages.g_sMsgAtPosition).append(std::to_string(err.linepos));
        LogError(sMsg, "", false);
        return false;
    });
}

XmlNode clsXMLPars::GetRoot(const XmlDocument& oDoc, std::string_view sRootName) {
    return Trap(kSource, "GetRoot", XmlNode(), [&] {
        XmlNode oRoot = oDoc.DocumentElement();
        return oRoot.NodeName() == sRootName ? oRoot : XmlNode();
    });
}

void clsXMLPars::MainXStruct(const XmlDocument& oDoc) {
    Trap(kSource, "MainXStruct", [&] {
        XmlNode oRoot = GetRoot(oDoc, kRootName);
        // A missing document element and one of another name both arrive here as an empty node and
        // get the same log line.
        if (!oRoot) {
            AppendLog(ThisRun().messages.g_sMsgErrorXmlStructure + ThisRun().messages.g_sMsgRootNodeNotFound, ThisRun().context.g_sLogFile);
            return;
        }
        if (!oRoot.HasChildNodes()) return;
        // Taken before the walk starts, since WalkStructure reports each object's source offset
        // against this size.
        m_lSourceSize = oDoc.SourceSize();
        ReportProgress(RunPhase::Reading, 0, 1);
        // Only the root's first child decides; a collection walk finds the
        // further top objects itself.
        XmlNode oFirst = oRoot.FirstChild();
        std::string_view sName = oFirst.NodeName();
        if (ThisRun().context.g_iObjectKind == kKindItem && sName == ThisRun().names.g_sCustItem)
            FillXItemStruct(oFirst);
        else if (ThisRun().context.g_iObjectKind == kKindDoc && sName == ThisRun().names.g_sCustDoc)
            FillXDocStruct(oFirst);
        else if (ThisRun().context.g_iObjectKind == kKindFolder && sName == ThisRun().names.g_sCustFolder)
            FillXFoldStruct(oFirst);
        else
            AppendLog(ThisRun().messages.g_sMsgErrorXmlStructure + ThisRun().messages.g_sMsgFirstChildNodeNot + ThisRun().context.g_sObjectType, ThisRun().context.g_sLogFile);
        ReportProgress(RunPhase::Reading, 1, 1);
    });
}

XmlNode clsXMLPars::GetNextSiblingDefNode(const XmlNode& oNode, std::string_view sName) {
    return Trap(kSource, "GetNextSiblingDefNode", XmlNode(), [&] {
        for (XmlNode sibling = oNode.NextSibling(); sibling; sibling = sibling.NextSibling())
            if (sibling.NodeName() == sName) return sibling;
        return XmlNode();
    });
}

std::string clsXMLPars::GetAttrText(const XmlNode& oElement, std::string_view sFieldName) {
    std::optional<std::string_view> value = oElement.GetAttribute(sFieldName);
    // An absent attribute and an empty one give the same result here. Code that must tell them
    // apart, such as the vendor key test in FillVNDOfMNF, calls GetAttribute itself.
    return value ? std::string(*value) : std::string();
}

void clsXMLPars::FillXAttr2(const XmlNode& oElement, StringArray& vOut, const StringTable& tbl) {
    Trap(kSource, "FillXAttr2", [&] {
        if (tbl.IsEmpty()) return;
        const long lLast = tbl.UBound();
        // One slot per row, so an upper bound of 3 gives four values. A field the element lacks
        // still keeps its slot as "", which keeps value i lined up with row i of the label table.
        std::vector<std::string>& values = vOut.emplace(static_cast<std::size_t>(lLast + 1));
        for (long i = 0; i <= lLast; ++i)
            values[static_cast<std::size_t>(i)] = GetAttrText(oElement, tbl.At(i, 1));
    });
}

// ---- Structure walks ----

// Depth first without recursion: sPath records the way back up. Only an
// object's first structure line is examined when going down; a later line
// without child (or whose first child is no object) ends that parent's lines.
template <class Rec>
void clsXMLPars::WalkStructure(const XmlNode& oTop, const StructureKind<Rec>& kind) {
    XmlNode oCur = oTop;
    XmlNode oNext;
    bool bDescend = true;
    // The lowest level whose neighbours are still walked. With 0 the walk goes on to the further
    // top objects; with 1 it stays inside the first top object and ends once the lines below that
    // object are used up.
    const long lTop = ThisRun().context.g_iSpaceType == kSpaceStructure ? 1 : 0;
    long lIdx = 0;
    long lLevel = 0;
    std::string sPath;

    // Each pass either fills the entry at oCur and tries to go down, or, after a climb, only looks
    // for the next neighbour. An empty oNext means that the step before found nothing, so control
    // falls through from child to neighbour to parent.
    while (oCur) {
        if (bDescend) {
            // A fresh entry at lIdx; the earlier ones stay.
            kind.table.resize(static_cast<std::size_t>(lIdx));
            // Growing the table may move its entries, so the walk reaches them by index and keeps
            // no reference from one pass to the next.
            kind.table.emplace_back();
            (this->*kind.fillEntry)(oCur, lIdx, lLevel);
            ReportProgress(RunPhase::Reading, oCur.SourceOffset(), static_cast<long long>(m_lSourceSize));

            oNext = FirstChildElement(oCur, kind.sLineName);
            if (oNext && !oNext.HasChildNodes()) {
                AppendStructureError(oNext.NodeName(), kind.sMsgOfKind, GetAttrText(oCur, kind.sCapFld1));
                oNext = XmlNode();
            } else if (oNext && oNext.FirstChild().NodeName() == kind.sObjName) {
                sPath.append("!").append(std::to_string(lIdx));
                ++lLevel;
                // Starts the parent's child list, which later lines extend. If entry 0 has two
                // lines and the object in the first has one child of its own, the entries are 0,
                // 1, 2 and 3; entry 0 ends with "1!3!" and entry 1 with "2!".
                At(kind.table, lIdx).sChildren = std::to_string(lIdx + 1) + "!";
                ++lIdx;
                oCur = oNext.FirstChild();
            } else {
                oNext = XmlNode();
            }
        }

        if (!oNext) {
            // Set again even after a climb: whatever neighbour is found is a new object and must
            // be filled and descended into.
            bDescend = true;
            if (lTop == 0 && lLevel == 0) {
                oNext = GetNextSiblingDefNode(oCur, kind.sObjName);
                if (oNext) {
                    ++lIdx;
                    oCur = oNext;
                }
            } else {
                oNext = GetNextSiblingDefNode(oCur.ParentNode(), kind.sLineName);
                if (oNext && !oNext.HasChildNodes()) {
                    XmlNode oHolder = oNext.ParentNode();
                    AppendStructureError(oNext.NodeName(), kind.sMsgOfKind, GetAttrText(oHolder, kind.sCapFld1));
                    oNext = XmlNode();
                } else if (oNext && oNext.FirstChild().NodeName() == kind.sObjName) {
                    ++lIdx;
                    // The path still ends with the parent here, because siblings share it and only
                    // a descent or a climb changes it. lIdx is raised first, so the number
                    // appended is that of the entry the next pass creates.
                    At(kind.table, LastPathIndex(sPath)).sChildren.append(std::to_string(lIdx)).append("!");
                    oCur = oNext.FirstChild();
                } else {
                    oNext = XmlNode();
                }
            }
        }

        if (!oNext) {
            bDescend = false;
            --lLevel;
            if (lLevel >= lTop) {
                CutLastPathIndex(sPath);
                // Two steps up, over the line element to the object that holds it. That object was
                // filled on the way down, so bDescend is off and it is not entered a second time.
                oCur = oCur.ParentNode().ParentNode();
            } else {
                oCur = XmlNode();
            }
        }
    }
    // lIdx is raised only when another object has been found, so at the end it is the index of the
    // last filled entry. An error that leaves the walk early skips this line and the bound keeps
    // its former value.
    ThisRun().context.g_lMainUBound = lIdx;
}

void clsXMLPars::FillXItemStruct(const XmlNode& oTop) {
    Trap(kSource, "FillXItemStruct", [&] {
        // The top line's nodes belong to this document: forget them when the walk ends.
        struct TopLineScope {
            std::optional<LineChildren>& topLine;
            ~TopLineScope() { topLine.reset(); }
        } scope{m_topLine};
        // Set before the walk, because FillLAIAndRefDes compares each item's line with it. The
        // scope object above already exists, so the nodes are also dropped when the walk raises.
        m_topLine = ScanLine(oTop.ParentNode());
        WalkStructure(oTop, StructureKind<tItemRec>{ThisRun().records.g_arrItems, ThisRun().names.g_sCustItem, ThisRun().names.g_sCustItemPSDef, ThisRun().messages.g_sMsgOfItem,
                                                    ThisRun().fields.g_sItemCapFld1, &clsXMLPars::FillItemOfObjItem});
    });
}

void clsXMLPars::FillXDocStruct(const XmlNode& oTop) {
    Trap(kSource, "FillXDocStruct", [&] {
        WalkStructure(oTop, StructureKind<tDocRec>{ThisRun().records.g_arrDocs, ThisRun().names.g_sCustDoc, ThisRun().names.g_sCustDocPS, ThisRun().messages.g_sMsgOfDoc,
                                                   ThisRun().fields.g_sDocCapFld1, &clsXMLPars::FillDocOfObjDoc});
    });
}

void clsXMLPars::FillXFoldStruct(const XmlNode& oTop) {
    Trap(kSource, "FillXFoldStruct", [&] {
        WalkStructure(oTop, StructureKind<tFolderRec>{ThisRun().records.g_arrFolders, ThisRun().names.g_sCustFolder, ThisRun().names.g_sCustFolderPS,
                                                      ThisRun().messages.g_sMsgOfFolder, ThisRun().fields.g_sFoldCapFld1,
                                                      &clsXMLPars::FillFoldOfObjFolder});
    });
}

}  // namespace sheetforge
