// Sheetforge: turns an XML export of product data into a formatted workbook.
//
//     sheetforge::iclsExportExcel engine;
//     bool ok = engine.ParseMain("/data/export.xml", "/data/config.xml", setup, ".xlsx");
//
// Every failure is written to the log ExportExcel.log in the export folder;
// the caller learns success or failure, and can ask for the lines the run
// logged (LoggedLines, sheetforge_parse_main_logged). The same classes are
// creatable by programmatic identifier ("Sheetforge.iclsExportExcel",
// "Sheetforge.clsXMLIniData") and callable by name. By name the export entry
// also answers LogFile, LoggedLines, WorkbookFile and Version, and takes an
// object whose Progress(phase, percent) it calls through
// SetProgressObserver(object).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Marks the library's public classes and functions; everything else in it
// is hidden.
#define SHEETFORGE_API __attribute__((visibility("default")))

namespace sheetforge {

class XmlNode;
class XmlNodeList;

// The export entry: one call runs one complete export.
class SHEETFORGE_API iclsExportExcel {
public:
    // sXFullPath: the export data file (the workbook goes beside it);
    // sXIniFullPath: the configuration; sSetupXString: the setup XML string;
    // sExtension: the workbook's extension with its dot, "" for ".xls".
    // True only when the workbook was built.
    bool ParseMain(std::string_view sXFullPath, std::string_view sXIniFullPath,
                   std::string_view sSetupXString, std::string_view sExtension);

    // The lines the last ParseMain on this thread appended to the log (its
    // reasons when it failed, its notes when it succeeded), without line
    // ends. A line that could not be appended went to stderr instead.
    std::vector<std::string> LoggedLines() const;
};

// Order table of GetOrderedAttrList: [0][k] the position in the returned
// list of the k-th entry in ORDER, [1][k] its ORDER number.
using OrderTable = std::array<std::vector<long>, 2>;

// Reader of configuration-style XML (the configuration document and the
// setup string). Most look-ups are relative to a current node chosen with
// SetCurNode. Labels and keys enter queries as literals, never as query text.
class SHEETFORGE_API clsXMLIniData {
public:
    clsXMLIniData();
    ~clsXMLIniData();
    clsXMLIniData(const clsXMLIniData&) = delete;
    clsXMLIniData& operator=(const clsXMLIniData&) = delete;

    // Loads a file; on a parse error sErr = date-time, " IniDoc Load Parse
    // error: ", reason, " On Line: ", line, " At Position: ", column.
    bool LoadXDoc(std::string_view sXDocPath, std::string& sErr);
    // Parses a string (texts are trimmed), with " String Load Parse error: ".
    bool LoadXString(std::string_view sXString, std::string& sErr);

    // Selects the first element matching sNodePath from the document element;
    // False (and no current node) when there is none or it has no child.
    bool SetCurNode(std::string_view sNodePath);
    long CurNodeChildNumber() const;

    // Text of the first element matching lblCap from the current node. When
    // sIndex is non-empty on entry it receives that element's sIndAttr.
    std::string GetLabelUseCurNode(std::string_view lblCap);
    std::string GetLabelUseCurNode(std::string_view lblCap, std::string& sIndex,
                                   std::string_view sIndAttr = "");
    // The same for the entry whose ORDER is lInd.
    std::string GetLabelUseCurNodeByID(long lInd);
    std::string GetLabelUseCurNodeByID(long lInd, std::string& sIndex, std::string_view sIndAttr = "");
    // The same from the document element; the current node is not used.
    std::string GetLabelUsePath(std::string_view sLblCapPath);
    std::string GetLabelUsePath(std::string_view sLblCapPath, std::string& sIndex,
                                std::string_view sIndAttr = "");
    // SetCurNode(sParentPath), then GetLabelUseCurNodeByID.
    std::string GetLabelUsePathByID(std::string_view sParentPath, long lInd);
    std::string GetLabelUsePathByID(std::string_view sParentPath, long lInd, std::string& sIndex);

    // FIELD of the entry whose ORDER is lInd; sAlterName when there is none.
    std::string GetFieldNameUseCurNodeByID(long lInd, std::string_view sAlterName = "");

    // Element name (or FIELD) of the first entry whose text is sLabel.
    std::string GetNodeNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition = false);
    std::string GetNodeNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition,
                                             std::string& sPos, std::string_view sPosAttr = "");
    std::string GetFieldNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition = false);
    std::string GetFieldNameUseCurNodeByLabel(std::string_view sLabel, bool bWithPosition,
                                              std::string& sPos, std::string_view sPosAttr = "");
    std::string GetNodeNameUsePathByLabel(std::string_view sParentPath, std::string_view sLabel);

    // Attribute attrName of oElement, "" when absent.
    std::string GetAttrValue(const XmlNode& oElement, std::string_view attrName);

    // Rows needed to show the visible entries of an attribute list, two
    // columns an entry, iColPerRow columns a row.
    long GetAttrRows(std::string_view sAttrXPath, std::string_view sVisib, long iColPerRow);

    // The entries (ORDER > 0) of the section sAttrPath in document order;
    // lAttrCount their count less one (-1 when none); arrOrder sorted by
    // ORDER with the exchange sort the lists have always used.
    XmlNodeList GetOrderedAttrList(std::string_view sAttrPath, long& lAttrCount, OrderTable& arrOrder);

private:
    struct State;
    std::unique_ptr<State> m_p;
};

}  // namespace sheetforge

// C interface. Texts are NUL-terminated UTF-8; a null text counts as empty.
// Runs, their results and their observers belong to the calling thread.
//
//     sheetforge_lines logged;
//     if (!sheetforge_parse_main_logged(xml, ini, setup, "", &logged))
//         for (size_t i = 0; i < logged.count; ++i) fprintf(stderr, "%s\n", logged.items[i]);
//     sheetforge_free_lines(&logged);
extern "C" {

struct sheetforge_lines {
    char** items;  // `count` NUL-terminated UTF-8 texts
    size_t count;
};

// The export entry: 1 when the workbook was built, else 0.
SHEETFORGE_API int sheetforge_parse_main(const char* sXFullPath, const char* sXIniFullPath,
                                         const char* sSetupXString, const char* sExtension);

// The same, and *logged receives the lines this run appended to the log
// (empty when it logged nothing); release them with sheetforge_free_lines.
// A null `logged` is allowed.
SHEETFORGE_API int sheetforge_parse_main_logged(const char* sXFullPath, const char* sXIniFullPath,
                                                const char* sSetupXString, const char* sExtension,
                                                sheetforge_lines* logged);

// Releases lines filled by sheetforge_parse_main_logged; empty lines are fine.
SHEETFORGE_API void sheetforge_free_lines(sheetforge_lines* lines);

// Removes the temporary files the saves of every thread are writing now.
// Async-signal-safe: for hosts with signal handlers of their own, to call
// from their SIGINT, SIGTERM or SIGHUP handler before the process ends. (The
// old workbook is never touched until a complete new one replaces it, so
// after this nothing of the interrupted run remains.)
SHEETFORGE_API void sheetforge_remove_temporary_files(void);

// The path of the workbook the last run on this thread built, "" when it
// built none. Valid until the next run on this thread.
SHEETFORGE_API const char* sheetforge_workbook_file(void);

// The engine's version, "major.minor.patch".
SHEETFORGE_API const char* sheetforge_version(void);

// Progress of the runs on this thread. The observer is called on the running
// thread whenever the phase or its percentage (0 to 100) changes; the phases
// come in this order: "reading" (the export file), "building" (the sheet),
// "saving" (the workbook). A run that fails early may skip phases. A null
// observer removes the one set before.
typedef void (*sheetforge_progress_observer)(void* context, const char* phase, int percent);
SHEETFORGE_API void sheetforge_set_progress_observer(sheetforge_progress_observer observer, void* context);

}  // extern "C"
