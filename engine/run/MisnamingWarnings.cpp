/*
 * Compares the names the configuration uses with those the export really carries, and logs a
 * warning where the two probably spell the same thing differently. WarnOfLikelyMisnaming runs two
 * independent checks: one on caption attributes, which needs a survey of the export, and one on
 * structure lines, which needs the document and the records read from it. Both rest on sets of
 * configured names, built from the setup, to tell unknown names from known ones.
 * SomeCaptionFieldUncarried asks a simpler question of the document without needing a finished
 * survey. The setup must be completely loaded before any of this, and nothing here changes it.
 */
#include "MisnamingWarnings.hpp"

#include "DetailSentences.hpp"
#include "ExportSurvey.hpp"
#include "XmlDocument.hpp"
#include "sheetforge.hpp"

#include <algorithm>
#include <utility>

namespace sheetforge {
namespace {

// Every attribute name the configuration reads from the export.
std::set<std::string, std::less<>> ConfiguredAttributes(const RunSetup& setup) {
    // The transparent comparison std::less<> lets the set be searched with other string types
    // without building a std::string. Unset fields put an empty string into the set, which does no
    // harm, as no XML attribute has an empty name.
    std::set<std::string, std::less<>> known;
    const FieldNames& f = setup.fields;
    for (const std::string* name : {&f.itemCaptionField1,
                                    &f.itemCaptionField2,
                                    &f.itemCaptionField3,
                                    &f.documentCaptionField1,
                                    &f.documentCaptionField2,
                                    &f.documentCaptionField3,
                                    &f.folderCaptionField1,
                                    &f.folderCaptionField2,
                                    &f.folderCaptionField3,
                                    &f.itemMainField5,
                                    &f.itemMainField3,
                                    &f.alternateListField1,
                                    &f.manufacturerCaptionField1,
                                    &f.manufacturerCaptionField2,
                                    &f.manufacturerCaptionField3,
                                    &f.vendorCaptionField1,
                                    &f.vendorCaptionField2,
                                    &f.vendorCaptionField3,
                                    &f.documentMainField5,
                                    &f.documentMainField6,
                                    &f.folderMainField5,
                                    &setup.names.fileNameField,
                                    &setup.names.designationKeyField,
                                    &setup.names.manufacturerVendorKeyField})
        known.insert(*name);
    const auto column = [&](const StringTable& table, int c) {
        // UBound is the last valid row, hence the inclusive end. The test for an empty table comes
        // first because LabelTableReader fills the manufacturer and vendor tables only for item
        // runs.
        for (long i = 0; !table.IsEmpty() && i <= table.UBound(); ++i) known.insert(table.At(i, c));
    };
    const LabelTables& labels = setup.labels;
    // Column 1 holds the field name in the label tables; column 0 is the label text shown to the
    // reader.
    for (const StringTable* table :
         {&labels.itemAttributes, &labels.documentAttributes, &labels.fileAttributes, &labels.folderAttributes,
          &labels.manufacturerAttributes, &labels.vendorAttributes})
        column(*table, 1);
    // In the additional fields the name comes first, so it is column 0 here.
    column(setup.captions.additionalFields, 0);
    return known;
}

// A caption field that no object of its kind carries, while the objects
// carry attributes the configuration does not know: most likely the export
// spells the field otherwise. Without an identifier every row is empty, so
// that one is warned of in any case.
void WarnOfMissingCaptionFields(const ExportSurvey& survey, const RunSetup& setup) {
    const std::set<std::string, std::less<>> configured = ConfiguredAttributes(setup);
    for (const CaptionField& field : CaptionFields(setup)) {
        const long objects = survey.Elements(field.element);
        // A single element that carries the attribute is enough to accept the field. Without
        // elements of the kind there is nothing to judge by, and an unset attribute has no name to
        // look for.
        if (field.attribute.empty() || objects == 0 || survey.WithAttribute(field.element, field.attribute) > 0)
            continue;
        std::vector<std::string> unknown;
        for (std::string& name : survey.AttributesOf(field.element))
            if (!configured.contains(name)) unknown.push_back(std::move(name));
        // Order 1 is the identifier. Say none of 40 elements carries the configured revision
        // attribute: if they carry an unknown one, the warning names it, and if all they carry is
        // configured, revision and name pass silently while a missing identifier is still
        // reported, with an empty list of names.
        if (unknown.empty() && field.order != 1) continue;
        LogWarning("the attribute " + field.attribute + ", configured as the " + std::string(field.role) + " of " +
                   field.element + " (" + std::string(field.section) + " ORDER " + std::to_string(field.order) +
                   "), occurs on none of the " + std::to_string(objects) + " " + field.element +
                   " elements of the export; attributes they carry that the configuration does not name: " +
                   NamesText(unknown) + ".");
    }
}

// A structure export whose top object yields no structure line although it
// has children of names the configuration does not know: most likely its
// structure lines are named otherwise.
void WarnOfUnknownStructureLines(const XmlDocument& doc, const RecordTables& records, const RunSetup& setup) {
    // Exactly one entry of the run's kind means that the records hold the top object alone, with
    // no line beneath it.
    if (setup.spaceType != SpaceType::Structure || records.EntryCount(setup.objectKind) != 1) return;
    const XmlNode root = doc.DocumentElement();
    // An empty document gives an empty node, which the next line turns away together with a first
    // child that is not an element.
    const XmlNode top = root ? root.FirstChild() : XmlNode();
    if (!top || !top.IsElement()) return;
    const std::set<std::string, std::less<>> known = ConfiguredElementNames(setup.names);
    std::vector<std::string> found;
    for (XmlNode child = top.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement() || known.contains(child.NodeName())) continue;
        // Keeps each name once, in the order of first appearance: unknown children A, B, A are
        // reported as A, B.
        if (std::find(found.begin(), found.end(), child.NodeName()) == found.end())
            found.emplace_back(child.NodeName());
    }
    // Children with configured names only are no sign of a misspelling; the object may simply have
    // no structure.
    if (found.empty()) return;
    std::string_view lineName, lineKey;
    switch (setup.objectKind) {
    case ObjectKind::Item: lineName = setup.names.itemLine, lineKey = "CUSTOM_OBJECTS/ITEM_PS_DEF"; break;
    case ObjectKind::Document: lineName = setup.names.documentLine, lineKey = "CUSTOM_OBJECTS/DOC_PS"; break;
    // Folder runs end up here, and so would any kind without a case of its own.
    default: lineName = setup.names.folderLine, lineKey = "CUSTOM_OBJECTS/FOLDER_PS"; break;
    }
    LogWarning("the top " + std::string(top.NodeName()) + " yields no structure line: none of its child elements is " +
               "named " + std::string(lineName) + " (" + std::string(lineKey) + "); it has " + NamesText(found) +
               ", which the configuration does not name.");
}

}  // namespace

// Covers the object names only; the three custom fields name attributes and belong to
// ConfiguredAttributes. Empty names are dropped because the configuration may lack them. A custom
// object added to CustomNames has to be listed here too, or its elements would be reported as
// unknown.
std::set<std::string, std::less<>> ConfiguredElementNames(const CustomNames& n) {
    std::set<std::string, std::less<>> known;
    for (const std::string* name : {&n.item,           &n.itemLine,     &n.itemManufacturer, &n.itemVendorManufacturer,
                                    &n.itemDocument,   &n.itemFolder,   &n.localAlternate,   &n.referenceDesignator,
                                    &n.document,       &n.documentLine, &n.documentDataset,  &n.documentItem,
                                    &n.documentFolder, &n.dataset,      &n.documentDocument, &n.folder,
                                    &n.folderLine,     &n.folderItem,   &n.folderDocument,   &n.folderFolder})
        if (!name->empty()) known.insert(*name);
    return known;
}

// The section and order repeat what LabelTableReader::ReadTables reads into the same fields, and
// the warning quotes them to show where to correct the configuration, so the two places must be
// kept in step. Order 1 has to remain the identifier, as WarnOfMissingCaptionFields treats that
// number specially.
std::vector<CaptionField> CaptionFields(const RunSetup& setup) {
    const FieldNames& f = setup.fields;
    const CustomNames& n = setup.names;
    return {
        {n.item, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", "identifier", 1, f.itemCaptionField1},
        {n.item, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", "revision", 2, f.itemCaptionField2},
        {n.item, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", "name", 3, f.itemCaptionField3},
        {n.document, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", "identifier", 1, f.documentCaptionField1},
        {n.document, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", "revision", 2, f.documentCaptionField2},
        {n.document, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", "name", 3, f.documentCaptionField3},
        {n.folder, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", "identifier", 1, f.folderCaptionField1},
        {n.folder, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", "revision", 2, f.folderCaptionField2},
        {n.folder, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", "name", 3, f.folderCaptionField3},
    };
}

// True as soon as one configured caption field is reported as NotCarried. This does not yet mean a
// warning: WarnOfMissingCaptionFields also looks at which other attributes the elements carry, and
// may pass over a revision or name.
bool SomeCaptionFieldUncarried(const XmlDocument& doc, const RunSetup& setup) {
    const std::vector<CaptionField> fields = CaptionFields(setup);
    std::vector<ExportSurvey::Carrier> asked;
    // Pairs with an empty element or attribute name are left out, since they name nothing that
    // could be found. The rest are asked in one call rather than field by field.
    for (const CaptionField& field : fields)
        if (!field.element.empty() && !field.attribute.empty()) asked.push_back({field.element, field.attribute});
    const std::vector<ExportSurvey::Carrying> found = ExportSurvey::CarryingOf(doc, asked);
    return std::find(found.begin(), found.end(), ExportSurvey::Carrying::NotCarried) != found.end();
}

void WarnOfLikelyMisnaming(const XmlDocument& doc, const ExportSurvey* survey, const RecordTables& records,
                           const RunSetup& setup) {
    // The survey may be null, which skips the caption check alone; the structure check does not
    // use it.
    if (survey) WarnOfMissingCaptionFields(*survey, setup);
    WarnOfUnknownStructureLines(doc, records, setup);
}

}  // namespace sheetforge
