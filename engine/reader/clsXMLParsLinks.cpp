// clsXMLPars: the link arrays of items, documents and folders. The eight
// relations share one procedure; each keeps its own name in the log.
#include "clsXMLPars.hpp"

#include "RunState.hpp"
#include "modResources.hpp"
#include "modTrap.hpp"

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";

}  // namespace

// The upper bound counts link elements, not objects read: a link whose first
// child is not the related object keeps an empty record at its place.
template <class Rec, class GetArray>
long clsXMLPars::FillLinkArray(const XmlNode& oNode, std::string_view sLinkName, std::string_view sObjName,
                               void (clsXMLPars::*fillSummary)(const XmlNode&, Rec&), GetArray&& getArray) {
    // Collects the link elements by name once; their order here fixes the slot each related object
    // gets in the array.
    const std::vector<XmlNode> links = ChildElements(oNode, sLinkName);
    const long n = static_cast<long>(links.size()) - 1;
    // With no links the procedure leaves before getArray runs, so lIdx is not looked up and the
    // record's array keeps whatever it held. Calling it on a filled record does not empty that
    // array.
    if (n < 0) return -1L;
    std::vector<Rec>& arr = getArray();
    // Sizes the array and blanks its records in one step, before any filling. With three links
    // whose second starts with some other element, arr[0] and arr[2] are filled, arr[1] stays a
    // default Rec, and the result is 2. The array's own records are passed on by reference, so
    // fillSummary must not resize this array or the one that holds its owner.
    arr.assign(links.size(), Rec{});
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!links[i].HasChildNodes()) continue;
        const XmlNode oObject = links[i].FirstChild();
        // Only the first child is compared, and exactly; a related object standing behind another
        // node is not searched for.
        if (oObject.NodeName() == sObjName) (this->*fillSummary)(oObject, arr[i]);
    }
    return n;
}

// The -1L handed to Trap is also what FillLinkArray returns for an item without links, so a caller
// should not read -1 as proof of either case.
long clsXMLPars::FillDocArrayForItem(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillDocArrayForItem", -1L, [&] {
        // The array is passed as a lambda so that At looks up lIdx late, inside the Trap and only
        // when there are links. Its "auto&" return type matters: a plain lambda would return a
        // copy, which cannot bind to the reference FillLinkArray takes.
        return FillLinkArray(oNode, ThisRun().names.g_sCustItemDoc, ThisRun().names.g_sCustDoc, &clsXMLPars::FillDocStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrItems, lIdx).arrDocs; });
    });
}

long clsXMLPars::FillFolderArrayForItem(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillFolderArrayForItem", -1L, [&] {
        return FillLinkArray(oNode, ThisRun().names.g_sCustItemFolder, ThisRun().names.g_sCustFolder, &clsXMLPars::FillFoldStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrItems, lIdx).arrFolders; });
    });
}

// Here lIdx counts in g_arrDocs, not in g_arrItems; the item summaries land in that document's own
// arrItems.
long clsXMLPars::FillItemArrayForDoc(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillItemArrayForDoc", -1L, [&] {
        return FillLinkArray(oNode, ThisRun().names.g_sCustDocItem, ThisRun().names.g_sCustItem, &clsXMLPars::FillItemStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrDocs, lIdx).arrItems; });
    });
}

long clsXMLPars::FillFolderArrayForDoc(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillFolderArrayForDoc", -1L, [&] {
        return FillLinkArray(oNode, ThisRun().names.g_sCustDocFolder, ThisRun().names.g_sCustFolder, &clsXMLPars::FillFoldStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrDocs, lIdx).arrFolders; });
    });
}

// Both ends of this relation are documents: lIdx picks the owner in g_arrDocs, and the related
// ones go into its arrDocs, leaving the length of g_arrDocs alone.
long clsXMLPars::FillDocArrayForDoc(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillDocArrayForDoc", -1L, [&] {
        return FillLinkArray(oNode, ThisRun().names.g_sCustDocDoc, ThisRun().names.g_sCustDoc, &clsXMLPars::FillDocStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrDocs, lIdx).arrDocs; });
    });
}

// From here on lIdx counts in g_arrFolders.
long clsXMLPars::FillItemArrayForFold(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillItemArrayForFold", -1L, [&] {
        return FillLinkArray(oNode, ThisRun().names.g_sCustFolderItem, ThisRun().names.g_sCustItem, &clsXMLPars::FillItemStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrFolders, lIdx).arrItems; });
    });
}

long clsXMLPars::FillDocArrayForFold(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillDocArrayForFold", -1L, [&] {
        return FillLinkArray(oNode, ThisRun().names.g_sCustFolderDoc, ThisRun().names.g_sCustDoc, &clsXMLPars::FillDocStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrFolders, lIdx).arrDocs; });
    });
}

// As with documents linked to documents, the related folders go into the owner's arrFolders and
// not into g_arrFolders.
long clsXMLPars::FillFolderArrayForFolder(const XmlNode& oNode, long lIdx) {
    return Trap(kSource, "FillFolderArrayForFolder", -1L, [&] {
        return FillLinkArray(oNode, ThisRun().names.g_sCustFolderFolder, ThisRun().names.g_sCustFolder, &clsXMLPars::FillFoldStruct,
                             [&]() -> auto& { return At(ThisRun().records.g_arrFolders, lIdx).arrFolders; });
    });
}

}  // namespace sheetforge
