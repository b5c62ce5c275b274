// The state of a run, one per thread: what the setup string decided, the
// tables and field names built from the configuration, the vocabulary read
// from it (messages, custom object and field names) and the record tables
// the reader fills for the writer. Grouped by what it is, under the names the
// engine has always used for each variable.
//
// A run starts from an empty state (StartRun), so no run depends on an
// earlier one on the same thread; the per-run tables are also emptied at the
// end of a run (ResetRunTables). Two threads never share a run state. The
// host's settings (ThisHost) are no run state: they last until set again.
//
//     ThisRun().captions.captionRows.At(0, 1);  // the first caption value
//     ResetRunState();                          // a fresh state (tests, hosts)
#pragma once

#include "StringTable.hpp"
#include "Records.hpp"

#include <memory>
#include <string>
#include <vector>

namespace sheetforge {

class clsXMLIniData;

// Object kinds and space types as the setup string decides them; None before
// the first decision.
enum class ObjectKind : long { None = 0, Item = 1, Document = 2, Folder = 3 };
enum class SpaceType : long { None = 0, Structure = 1, Collection = 2 };

// What this run is: its log, its configuration reader, and the object kind
// and space type the setup string decided.
struct RunContext {
    std::string logFile;
    std::string workbookFile;                      // the workbook the last run built; "" when it built none
    std::unique_ptr<clsXMLIniData> configuration;  // only during a run
    std::string spaceTypeName;
    std::string objectType;
    SpaceType spaceType = SpaceType::None;
    ObjectKind objectKind = ObjectKind::None;
    long mainUpperBound = -1;  // highest index of the run's record table; -1 = no top object
    // The lines this run appended to logFile, for the caller to show.
    std::vector<std::string> appendedLines;
    // A check: the lines go to appendedLines only, nothing is written.
    bool captureLog = false;
    long writingIndex = -1;  // the record whose rows the writer is writing, for loss entries

    RunContext();
    ~RunContext();
    RunContext(RunContext&&) noexcept;
    RunContext& operator=(RunContext&&) noexcept;
};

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

// What the reader read, for the writer.
struct RecordTables {
    std::vector<ItemRecord> items;
    std::vector<DocumentRecord> documents;
    std::vector<FolderRecord> folders;
};

// A loss the sheet's limits cause again and again: after the first entries
// only counted, then told in one entry.
struct LossCount {
    long entries = 0;
    long lastIndex = -1;   // the record concerned last (rows, links)
    std::string lastCell;  // the cell concerned last (cut texts)
};
// How many entries of one kind of loss are logged one by one.
constexpr long kLossesLoggedOneByOne = 10;
struct LossCounts {
    LossCount rowsPastLastRow, linksPastLastLink, cutTexts;
};

struct RunState {
    RunContext context;
    LossCounts losses;
    CaptionTables captions;
    LabelTables labels;
    FieldNames fields;
    Messages messages;
    CustomNames names;
    RecordTables records;
};

// This thread's run state.
RunState& ThisRun();

// What the host set for the following runs on this thread: "" keeps the
// default (the log in the export folder, the workbook beside the export).
struct HostSettings {
    std::string logFile;
    std::string outputFile;
};
HostSettings& ThisHost();

// An empty run state for the run that starts now (the host settings stay).
void StartRun();

// Replaces this thread's run state and host settings with fresh ones, as a
// thread that never ran an export has them.
void ResetRunState();

// The run's configuration reader; raises "Object required" (424) outside a run.
clsXMLIniData& Configuration();

// Empties the tables a run fills, as the last thing a run does (the folder
// labels stay).
void ResetRunTables();

}  // namespace sheetforge
