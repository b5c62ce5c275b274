// clsXMLPars: item entries, their structure line (local alternates and
// grouped reference designators), manufacturers and vendors.
#include "clsXMLPars.hpp"

#include "DispatchObject.hpp"
#include "modGlobals.hpp"
#include "modResources.hpp"
#include "modStrings.hpp"
#include "modTrap.hpp"

namespace sheetforge {
namespace {

// Fills one item entry: its caption, the data of the structure line above it, its manufacturers
// with their vendors, and its linked documents and folders. FillItemOfObjItem runs the steps in a
// fixed order, since additional attributes may need the grouped designators and vendors are
// matched by a key stored with their manufacturer. Lists are collected first and sized from what
// was found, and their upper bounds are kept beside them, with -1 for none. Grouping the
// designators is left to an automation object. The line above the top items is scanned once per
// walk and shared through m_topLine.
constexpr std::string_view kSource = "clsXMLPars";
constexpr std::string_view kGroupProgId = "Quillon.IclsGroup";

// A vendor relation with a second child node belongs to a manufacturer.
bool HasSecondChild(const XmlNode& oRelation) {
    // A relation without children gives an empty first node, which is tested before its sibling is
    // asked for; such a relation counts as having no second child.
    XmlNode first = oRelation.FirstChild();
    return first && first.NextSibling();
}

}  // namespace

// ---- Item entries ----

void clsXMLPars::FillItemOfObjItem(const XmlNode& oItem, long lIdx, long lLevel) {
    Trap(kSource, "FillItemOfObjItem", [&] {
        tItemRec& rec = At(ThisRun().records.g_arrItems, lIdx);
        const XmlNode oLine = oItem.ParentNode();
        // Entry 0 has no structure line above it.
        if (lIdx >= 1) {
            rec.sMainFld5 = GetAttrText(oLine, ThisRun().fields.g_sItemMainFld5);
            rec.sMainFld3 = GetAttrText(oLine, ThisRun().fields.g_sItemMainFld3);
        }
        rec.lLevel = lLevel;
        FillItemStruct(oItem, rec.tCap);
        // FillLAIAndRefDes returns nothing and writes this bound only when it finds alternates, so
        // "none" has to be set beforehand.
        rec.lLAIUB = -1;
        FillLAIAndRefDes(oLine, lIdx);
        // Has to follow FillLAIAndRefDes, because rows owned by REF_DES_DEF copy the sRefDes text
        // built there.
        if (!ThisRun().captions.g_arrAddTags.IsEmpty()) FillAddAttrOfObjItem(oItem, lIdx);
        rec.lMnfUB = FillMNFArray(oItem, lIdx);
        rec.lDocUB = FillDocArrayForItem(oItem, lIdx);
        rec.lFolderUB = FillFolderArrayForItem(oItem, lIdx);
    });
}

void clsXMLPars::FillItemStruct(const XmlNode& oItem, tObjCap& cap) {
    Trap(kSource, "FillItemStruct", [&] {
        cap.sCapA = GetAttrText(oItem, ThisRun().fields.g_sItemCapFld1);
        cap.sCapB = GetAttrText(oItem, ThisRun().fields.g_sItemCapFld3);
        cap.sCapC = GetAttrText(oItem, ThisRun().fields.g_sItemCapFld2);
        FillXAttr2(oItem, cap.vAttr, ThisRun().labels.g_arrItemAttrLbl);
    });
}

void clsXMLPars::FillAddAttrOfObjItem(const XmlNode& oItem, long lIdx) {
    Trap(kSource, "FillAddAttrOfObjItem", [&] {
        tItemRec& rec = At(ThisRun().records.g_arrItems, lIdx);
        const long lLast = ThisRun().captions.g_arrAddTags.UBound();
        std::vector<std::string>& values = rec.vAddAttr.emplace(static_cast<std::size_t>(lLast + 1));
        for (long i = 0; i <= lLast; ++i) {
            const std::string& sField = ThisRun().captions.g_arrAddTags.At(i, 0);
            const std::string& sOwner = ThisRun().captions.g_arrAddTags.At(i, 2);
            std::string& value = values[static_cast<std::size_t>(i)];
            // The owner in column 2 decides where a value comes from: the item element, its
            // structure line or the grouped designators. A row with another owner keeps its slot
            // with "", so value i still belongs to row i.
            if (sOwner == "ITEM")
                value = GetAttrText(oItem, sField);
            else if (sOwner == "ITEM_PS_DEF") {
                if (lIdx > 0) value = GetAttrText(oItem.ParentNode(), sField);
            } else if (sOwner == "REF_DES_DEF")
                value = rec.sRefDes;
        }
    });
}

// ---- Structure line: local alternates and reference designators ----

clsXMLPars::LineChildren clsXMLPars::ScanLine(const XmlNode& oLine) {
    // The line itself is kept with its children so that FillLAIAndRefDes can tell whether a stored
    // scan belongs to the item at hand.
    LineChildren children{oLine, {}, {}};
    for (XmlNode child = oLine.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) continue;
        const std::string_view sName = child.NodeName();
        if (sName == ThisRun().names.g_sCustLocalAltItem) children.alternates.push_back(child);
        if (sName == ThisRun().names.g_sCustRefDesDef) children.designators.push_back(child);
    }
    return children;
}

void clsXMLPars::FillLAIAndRefDes(const XmlNode& oLine, long lIdx) {
    Trap(kSource, "FillLAIAndRefDes", [&] {
        tItemRec& rec = At(ThisRun().records.g_arrItems, lIdx);
        std::optional<LineChildren> scanned;
        // Both branches yield an existing object, so the reference binds without copying the node
        // lists. The fresh scan lives in the optional declared above, which has to outlast every
        // use of line.
        const LineChildren& line =
            m_topLine && m_topLine->oLine == oLine ? *m_topLine : scanned.emplace(ScanLine(oLine));

        if (!line.alternates.empty()) {
            rec.arrLAI.assign(line.alternates.size(), tObjCap{});
            for (std::size_t i = 0; i < line.alternates.size(); ++i)
                rec.arrLAI[i].sCapA = GetAttrText(line.alternates[i], ThisRun().fields.g_sAltListFld1);
            rec.lLAIUB = static_cast<long>(line.alternates.size()) - 1;
        }

        // The alternates are stored by now, so neither this return nor an error in the grouping
        // below can lose them. The automation object is created only for lines that have
        // designators.
        if (line.designators.empty()) return;
        automation::ObjectPtr oGroup = automation::CreateObject(kGroupProgId);
        automation::VariantArray arrRefDes;
        arrRefDes.reserve(line.designators.size());
        for (const XmlNode& oRefDes : line.designators)
            arrRefDes.emplace_back(GetAttrText(oRefDes, ThisRun().names.g_sFldDesignationKey));
        // The whole list travels as one argument that is itself an array, not as one argument per
        // designator.
        automation::Variant args[] = {automation::Variant(std::move(arrRefDes))};
        const automation::Variant vGrouped = oGroup->Invoke("Group", args);
        // Any other kind of result leaves sRefDes as it was.
        if (!vGrouped.IsArray()) return;
        std::string sJoined;
        // Every entry is followed by a comma, the last one too: "R1-R3" and "R7" give "R1-R3,R7,".
        // The next call works from that last comma.
        for (const automation::Variant& vEntry : vGrouped.AsArray()) sJoined.append(vEntry.AsString()).append(",");
        rec.sRefDes = GetStrBeforeAfterLast(sJoined, ",", false, false);
    });
}

// ---- Manufacturers and vendors ----

long clsXMLPars::FillMNFArray(const XmlNode& oItem, long lIdx) {
    return Trap(kSource, "FillMNFArray", -1L, [&] {
        tItemRec& rec = At(ThisRun().records.g_arrItems, lIdx);
        long iState = 0;
        const std::vector<XmlNode> relations = ChildElements(oItem, ThisRun().names.g_sCustItemMnf);
        const long n = static_cast<long>(relations.size()) - 1;
        if (n >= 0) {
            // Sized in full before the loop, so the reference taken in each round stays valid
            // while FillVNDOfMNF reaches the same record by index.
            rec.arrMnf.assign(relations.size(), tMnfRec{});
            for (long i = 0; i <= n; ++i) {
                const XmlNode& oRelation = relations[static_cast<std::size_t>(i)];
                tMnfRec& mnf = rec.arrMnf[static_cast<std::size_t>(i)];
                if (oRelation.HasChildNodes()) {
                    const XmlNode oMaker = oRelation.FirstChild();
                    mnf.sCapA = GetAttrText(oMaker, ThisRun().fields.g_sMnfCapFld1);
                    mnf.sCapB = GetAttrText(oMaker, ThisRun().fields.g_sMnfCapFld2);
                }
                // Read from the relation, even when it has no manufacturer below it. It has to be
                // set before FillVNDOfMNF, which compares the vendor keys with this very field.
                mnf.sCapC = GetAttrText(oRelation, ThisRun().fields.g_sMnfCapFld3);
                FillXAttr2(oRelation, mnf.vAttr, ThisRun().labels.g_arrMnfAttrLbl);
                mnf.lVndUB = FillVNDOfMNF(oItem, lIdx, i);
                // 2 stands for a manufacturer with vendors and 1 for one without. Manufacturers
                // with 2, 0 and 1 vendors take the state from 0 to 2, then to 3, where it stays;
                // an item without manufacturers keeps 0.
                MergeVndState(iState, mnf.lVndUB >= 0 ? 2 : 1);
            }
        }
        rec.iVndState = iState;
        rec.lVndUB = FillVNDOfItem(oItem, lIdx);
        return n;
    });
}

long clsXMLPars::FillVNDOfMNF(const XmlNode& oItem, long lIdx, long lMnf) {
    return Trap(kSource, "FillVNDOfMNF", -1L, [&] {
        tMnfRec& mnf = At(At(ThisRun().records.g_arrItems, lIdx).arrMnf, lMnf);
        // A literal comparison: no character of the key can change what matches.
        // Like an attribute test, a relation without the key field matches nothing.
        std::vector<XmlNode> tied;
        oItem.ForEachChildElement(ThisRun().names.g_sCustItmVndMnf, [&](const XmlNode& oRelation) {
            std::optional<std::string_view> sKey = oRelation.GetAttribute(ThisRun().names.g_sFldMnfVndKey);
            // The presence test matters when the manufacturer's own key is "": a relation with an
            // empty key then matches, one without the field does not.
            if (sKey && *sKey == mnf.sCapC) tied.push_back(oRelation);
        });
        const long n = static_cast<long>(tied.size()) - 1;
        if (n >= 0) {
            mnf.arrVnd.assign(tied.size(), tObjCap{});
            for (std::size_t i = 0; i < tied.size(); ++i) ReadVendor(tied[i], mnf.arrVnd[i]);
        }
        return n;
    });
}

long clsXMLPars::FillVNDOfItem(const XmlNode& oItem, long lIdx) {
    return Trap(kSource, "FillVNDOfItem", -1L, [&] {
        tItemRec& rec = At(ThisRun().records.g_arrItems, lIdx);
        // Sized by the relations taken, so an inconsistent document neither
        // overflows the list nor leaves counted elements that were never read.
        std::vector<XmlNode> own;
        oItem.ForEachChildElement(ThisRun().names.g_sCustItmVndMnf, [&](const XmlNode& oRelation) {
            // This goes by the number of child nodes alone, while FillVNDOfMNF goes by the key
            // alone. A change to one test does not carry over to the other.
            if (!HasSecondChild(oRelation)) own.push_back(oRelation);
        });
        const long n = static_cast<long>(own.size()) - 1;
        if (n >= 0) {
            rec.arrVnd.assign(own.size(), tObjCap{});
            for (std::size_t i = 0; i < own.size(); ++i) ReadVendor(own[i], rec.arrVnd[i]);
        }
        return n;
    });
}

// Has no trap of its own, so an error in here ends the calling list procedure, which then returns
// -1.
void clsXMLPars::ReadVendor(const XmlNode& oRelation, tObjCap& vnd) {
    // A relation without the vendor object keeps an empty identifier and name.
    if (oRelation.HasChildNodes()) {
        const XmlNode oVendor = oRelation.FirstChild();
        vnd.sCapA = GetAttrText(oVendor, ThisRun().fields.g_sVndCapFld1);
        vnd.sCapB = GetAttrText(oVendor, ThisRun().fields.g_sVndCapFld2);
    }
    // The third caption and the attributes belong to the relation, not to the vendor object, and
    // are read even when that object is absent.
    vnd.sCapC = GetAttrText(oRelation, ThisRun().fields.g_sVndCapFld3);
    FillXAttr2(oRelation, vnd.vAttr, ThisRun().labels.g_arrVndAttrLbl);
}

// FillMNFArray passes only 1 or 2. Once the state is 3 no branch changes it, so the order of the
// manufacturers does not affect the result.
void clsXMLPars::MergeVndState(long& iState, long iFlag) {
    if (iState == 0)
        iState = iFlag;
    else if ((iState == 1 && iFlag > 1) || (iState == 2 && iFlag == 1))
        iState = 3;
}

}  // namespace sheetforge
