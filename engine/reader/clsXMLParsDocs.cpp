// clsXMLPars: document and folder entries, with the datasets (files) of a
// document.
#include "clsXMLPars.hpp"

#include "DateTimeText.hpp"
#include "modGlobals.hpp"
#include "modLog.hpp"
#include "modResources.hpp"
#include "modTrap.hpp"

namespace sheetforge {
namespace {

// Fills one document or folder entry of the run's tables from its XML element. The structure walk
// calls FillDocOfObjDoc or FillFoldOfObjFolder right after adding the entry, so the index they get
// already exists. Each reads the main fields, then the caption and attributes, then the additional
// attributes if the run has such rows, and last the linked objects, whose upper bounds it stores.
// Documents also carry a list of files read from their dataset relations. The steps trap their own
// errors, so a failed one leaves its part incomplete and the next still runs.
constexpr std::string_view kSource = "clsXMLPars";

// Wraps the position and the document's caption between two messages, so one routine serves both a
// relation without children and one with the wrong child.
void AppendDatasetError(std::string_view sFirstMsg, long lPosition, std::string_view sDocCap,
                        std::string_view sSecondMsg) {
    std::string line = NowText();
    line.append(" ").append(ThisRun().messages.g_sMsgErrorXmlStructure).append(sFirstMsg).append(std::to_string(lPosition));
    line.append(ThisRun().messages.g_sMsgOfDoc).append(sDocCap).append(sSecondMsg);
    AppendLog(line, ThisRun().context.g_sLogFile);
}

// Documents and folders take every additional row from their own element,
// whatever its owner column says.
void FillAddAttrFromOwnElement(const XmlNode& oObj, StringArray& vAddAttr) {
    // The bound is read without a test for an Empty table; both entry procedures make that test
    // before they come here. The field name stands in column 0 of this table, not in column 1 as
    // in the label tables FillXAttr2 reads.
    const long lLast = ThisRun().captions.g_arrAddTags.UBound();
    std::vector<std::string>& values = vAddAttr.emplace(static_cast<std::size_t>(lLast + 1));
    for (long i = 0; i <= lLast; ++i)
        values[static_cast<std::size_t>(i)] = clsXMLPars::GetAttrText(oObj, ThisRun().captions.g_arrAddTags.At(i, 0));
}

}  // namespace

// ---- Documents ----

void clsXMLPars::FillDocOfObjDoc(const XmlNode& oDocElem, long lIdx, long lLevel) {
    Trap(kSource, "FillDocOfObjDoc", [&] {
        tDocRec& rec = At(ThisRun().records.g_arrDocs, lIdx);
        rec.lLevel = lLevel;
        rec.sMainFld6 = GetAttrText(oDocElem, ThisRun().fields.g_sDocMainFld6);
        rec.sMainFld5 = GetAttrText(oDocElem, ThisRun().fields.g_sDocMainFld5);
        FillDocStruct(oDocElem, rec.tCap);
        if (!ThisRun().captions.g_arrAddTags.IsEmpty()) FillAddAttrOfObjDoc(oDocElem, lIdx);
        // The link procedures return upper bounds, not counts: -1 stands for no linked object and
        // 0 for one.
        rec.lItemUB = FillItemArrayForDoc(oDocElem, lIdx);
        rec.lFolderUB = FillFolderArrayForDoc(oDocElem, lIdx);
        rec.lDocUB = FillDocArrayForDoc(oDocElem, lIdx);
    });
}

// Takes the caption record instead of an entry index, so it can fill any tDocCap and not just one
// in the main table.
void clsXMLPars::FillDocStruct(const XmlNode& oDocElem, tDocCap& cap) {
    Trap(kSource, "FillDocStruct", [&] {
        cap.sCapA = GetAttrText(oDocElem, ThisRun().fields.g_sDocCapFld1);
        // The numbering crosses over: the second caption comes from field 3 and the third from
        // field 2. Folders and items are read in the same way.
        cap.sCapB = GetAttrText(oDocElem, ThisRun().fields.g_sDocCapFld3);
        cap.sCapC = GetAttrText(oDocElem, ThisRun().fields.g_sDocCapFld2);
        FillXAttr2(oDocElem, cap.vAttr, ThisRun().labels.g_arrDocAttrLbl);

        const std::vector<XmlNode> relations = ChildElements(oDocElem, ThisRun().names.g_sCustDocDataset);
        // Three relations give 2 and none gives -1, which ends the procedure before any file is
        // touched.
        cap.lFileUB = static_cast<long>(relations.size()) - 1;
        if (cap.lFileUB < 0) return;
        cap.arrFiles.resize(relations.size());
        // A malformed relation is reported and keeps an empty, counted file.
        for (long i = 0; i <= cap.lFileUB; ++i) {
            const XmlNode& oRelation = relations[static_cast<std::size_t>(i)];
            if (!oRelation.HasChildNodes()) {
                // The reported position counts from 0, so the second relation is logged as 1. The
                // caption names the document in the message, which is why it is read before the
                // relations.
                AppendDatasetError(ThisRun().messages.g_sMsgDocDataset, i, cap.sCapA, ThisRun().messages.g_sMsgHaventChildren);
                continue;
            }
            const XmlNode oDataset = oRelation.FirstChild();
            if (oDataset.NodeName() != ThisRun().names.g_sCustDataset) {
                AppendDatasetError(ThisRun().messages.g_sMsgChildOfNode, i, cap.sCapA, ThisRun().messages.g_sMsgNotDataset);
                continue;
            }
            tFileRec& file = cap.arrFiles[static_cast<std::size_t>(i)];
            // The file's name and attributes come from the dataset element, not from the relation
            // that wraps it.
            file.sFileName = GetAttrText(oDataset, ThisRun().names.g_sFldFileName);
            FillXAttr2(oDataset, file.vAttr, ThisRun().labels.g_arrFileAttrLbl);
        }
    });
}

void clsXMLPars::FillAddAttrOfObjDoc(const XmlNode& oDocElem, long lIdx) {
    Trap(kSource, "FillAddAttrOfObjDoc",
         [&] { FillAddAttrFromOwnElement(oDocElem, At(ThisRun().records.g_arrDocs, lIdx).vAddAttr); });
}

// ---- Folders ----

void clsXMLPars::FillFoldOfObjFolder(const XmlNode& oFolder, long lIdx, long lLevel) {
    Trap(kSource, "FillFoldOfObjFolder", [&] {
        tFolderRec& rec = At(ThisRun().records.g_arrFolders, lIdx);
        rec.lLevel = lLevel;
        rec.sMainFld5 = GetAttrText(oFolder, ThisRun().fields.g_sFoldMainFld5);
        FillFoldStruct(oFolder, rec.tCap);
        // Tested here because the helper behind FillAddAttrOfObjFold takes the table's upper bound
        // unchecked. For a run without additional rows vAddAttr is left as the new entry had it.
        if (!ThisRun().captions.g_arrAddTags.IsEmpty()) FillAddAttrOfObjFold(oFolder, lIdx);
        rec.lItemUB = FillItemArrayForFold(oFolder, lIdx);
        rec.lDocUB = FillDocArrayForFold(oFolder, lIdx);
        rec.lFolderUB = FillFolderArrayForFolder(oFolder, lIdx);
    });
}

// Same pattern as FillDocStruct without the files, writing to the tObjCap type that items use too.
void clsXMLPars::FillFoldStruct(const XmlNode& oFolder, tObjCap& cap) {
    Trap(kSource, "FillFoldStruct", [&] {
        cap.sCapA = GetAttrText(oFolder, ThisRun().fields.g_sFoldCapFld1);
        cap.sCapB = GetAttrText(oFolder, ThisRun().fields.g_sFoldCapFld3);
        cap.sCapC = GetAttrText(oFolder, ThisRun().fields.g_sFoldCapFld2);
        FillXAttr2(oFolder, cap.vAttr, ThisRun().labels.g_arrFolderAttrLbl);
    });
}

void clsXMLPars::FillAddAttrOfObjFold(const XmlNode& oFolder, long lIdx) {
    Trap(kSource, "FillAddAttrOfObjFold",
         [&] { FillAddAttrFromOwnElement(oFolder, At(ThisRun().records.g_arrFolders, lIdx).vAddAttr); });
}

}  // namespace sheetforge
