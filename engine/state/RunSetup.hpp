// What a run reads and writes by, decided before the export is read: the
// object kind and space type of the setup string, the caption rows and
// tables built from the configuration, the field names, the export's
// vocabulary, the message catalogue and the labels of the sheet. The
// controller builds one RunSetup per run; the reader and the writer take it
// as it is and never change it, so a test builds one as a value.
//
//     RunSetup setup;
//     setup.objectKind = ObjectKind::Item;
//     setup.names.item = "Part";
//     ExportReader reader(setup);
#pragma once

#include "StringTable.hpp"

#include <string>
#include <vector>

namespace sheetforge {

// Object kinds and space types as the setup string decides them; None before
// the first decision.
enum class ObjectKind : long { None = 0, Item = 1, Document = 2, Folder = 3 };
enum class SpaceType : long { None = 0, Structure = 1, Collection = 2 };

// The caption rows and the additional main-panel fields.
struct CaptionTables {
    StringTable captionRows;       // column 0 label, column 1 value from the setup string
    StringTable additionalFields;  // column 0 field name, 1 label, 2 owner
};

// Attribute label tables: column 0 label, column 1 field name.
struct LabelTables {
    StringTable itemAttributes;
    StringTable documentAttributes;
    StringTable fileAttributes;
    StringTable folderAttributes;
    StringTable manufacturerAttributes;
    StringTable vendorAttributes;
};

// Names of the export-data fields that carry captions and main-panel values.
struct FieldNames {
    std::string itemCaptionField1, itemCaptionField2, itemCaptionField3;
    std::string documentCaptionField1, documentCaptionField2, documentCaptionField3;
    std::string folderCaptionField1, folderCaptionField2, folderCaptionField3;
    std::string itemMainField5, itemMainField3;
    std::string alternateListField1;
    std::string manufacturerCaptionField1, manufacturerCaptionField2, manufacturerCaptionField3;
    std::string vendorCaptionField1, vendorCaptionField2, vendorCaptionField3;
    std::string documentMainField5, documentMainField6;
    std::string folderMainField5;
};

// The message catalogue: texts composed into log entries.
struct Messages {
    std::string fileNameEmpty, file, wasNotFound;
    std::string incorrectConfiguration, setupStringError, runError;
    std::string loadParseError, onLine, atPosition;
    std::string errorXmlStructure, rootNodeNotFound, firstChildNodeNot;
    std::string ofItem, hasNoChildren, childOfNode;
    std::string ofDocument, ofFolder, notDataset, datasetOfDocument;
};

// The export data's vocabulary: element names of the object kinds and links
// (custom objects), and attribute names with a fixed role (custom fields).
struct CustomNames {
    std::string item, itemLine, itemManufacturer, itemVendorManufacturer;
    std::string itemDocument, itemFolder, localAlternate, referenceDesignator;
    std::string document, documentLine, documentDataset, documentItem;
    std::string documentFolder, dataset, documentDocument;
    std::string folder, folderLine, folderItem;
    std::string folderDocument, folderFolder;
    std::string fileNameField, designationKeyField, manufacturerVendorKeyField;
};

// The three labels of a header row, in the columns A, C and E.
struct HeaderLabels {
    std::string first, second, third;
};

// Every label the writer shows, read from the configuration before the sheet
// is written, each with its built-in default already in place where it has
// one.
struct SheetLabels {
    std::string mainPanel, propertyPanel;
    // The main panel's headings in ORDER; empty when the kind has none.
    std::vector<std::string> mainPanelHeadings;
    std::string attributes;
    HeaderLabels itemHeader, documentHeader, folderHeader;
    HeaderLabels manufacturerHeader, supplierHeader;
    std::string items, documents, folders, referenceDocuments, referenceFolders;
    std::string filesOfDocument, fileName;
    std::string documentChildren, folderChildren;  // no built-in default
    std::string partList, child, findNumber, quantity, description, referenceDesignators;
    std::string localAlternatives, alternateId;
    std::string manufacturers, suppliers;
    std::string manufacturersWithSuppliers, suppliersOfManufacturer;  // no built-in default
};

struct RunSetup {
    ObjectKind objectKind = ObjectKind::None;
    SpaceType spaceType = SpaceType::None;
    std::string objectType;  // the object element the setup string names
    CaptionTables captions;
    LabelTables labels;
    FieldNames fields;
    CustomNames names;
    Messages messages;
    SheetLabels sheetLabels;
};

}  // namespace sheetforge
