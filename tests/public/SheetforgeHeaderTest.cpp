// A program that knows the engine only by its public header: it includes
// sheetforge.hpp alone, links libsheetforge.so and calls every public member,
// so a header that needs another of the engine's headers, or a member the
// library does not export, fails the build or this run.
#include "sheetforge.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int g_failures = 0;

// Reports a failed check and carries on, so later checks still run; main reads the count for the
// exit status.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    ++g_failures;
}

// ORDER runs against the document order: C1 comes first but has ORDER 2. A lookup that confused
// position with ORDER would thus return the wrong label. No whitespace stands between the
// elements, so the child nodes are exactly C1 and C2.
const char* const kConfig =
    "<INI><MAIN_LBL><ITEM>"
    "<C1 ORDER=\"2\" FIELD=\"rev\" POS=\"p2\">Revision</C1>"
    "<C2 ORDER=\"1\" FIELD=\"id\" POS=\"p1\" VISIBLE=\"1\">Number</C2>"
    "</ITEM></MAIN_LBL></INI>";

// One reader object goes through text, a failed parse and then the file, and the queries after
// LoadXDoc depend on that last load. Those without a path also depend on the node chosen by
// SetCurNode.
void CallsTheConfigurationReader(const std::string& configPath) {
    using sheetforge::clsXMLIniData;
    clsXMLIniData configuration;
    std::string errorText;
    Check(configuration.LoadXString("<EXCEL><SPACE_TYPE> STRUCTURE </SPACE_TYPE></EXCEL>", errorText), "LoadXString");
    // The path starts below the root element, so EXCEL is not named, and the blanks around
    // STRUCTURE are trimmed.
    Check(configuration.GetLabelUsePath("SPACE_TYPE") == "STRUCTURE", "GetLabelUsePath");
    Check(!configuration.LoadXString("<EXCEL>", errorText) && !errorText.empty(), "LoadXString reports a parse error");
    // Cleared so that an empty text after LoadXDoc speaks for that call and not for the failed
    // parse before it.
    errorText.clear();
    Check(configuration.LoadXDoc(configPath, errorText) && errorText.empty(), "LoadXDoc");

    // Selects ITEM as the current node, which the UseCurNode queries below search.
    Check(configuration.SetCurNode("MAIN_LBL/ITEM"), "SetCurNode");
    Check(configuration.CurNodeChildNumber() == 2, "CurNodeChildNumber");
    Check(configuration.GetLabelUseCurNode("C2") == "Number", "GetLabelUseCurNode");
    // The question mark stands in neither entry, so finding p1 afterwards proves that the call
    // wrote the attribute value.
    std::string indexValue = "?";
    Check(configuration.GetLabelUseCurNode("C2", indexValue, "POS") == "Number" && indexValue == "p1",
          "GetLabelUseCurNode with index");
    // The ID is matched with ORDER, not with the position: 2 finds C1, the first child.
    Check(configuration.GetLabelUseCurNodeByID(2) == "Revision", "GetLabelUseCurNodeByID");
    indexValue = "?";
    Check(configuration.GetLabelUseCurNodeByID(2, indexValue, "POS") == "Revision" && indexValue == "p2",
          "GetLabelUseCurNodeByID with index");
    Check(configuration.GetFieldNameUseCurNodeByID(1) == "id", "GetFieldNameUseCurNodeByID");
    // No entry has ORDER 9, so the caller's default comes back.
    Check(configuration.GetFieldNameUseCurNodeByID(9, "alt") == "alt", "GetFieldNameUseCurNodeByID default");
    Check(configuration.GetNodeNameUseCurNodeByLabel("Revision") == "C1", "GetNodeNameUseCurNodeByLabel");
    std::string position;
    Check(configuration.GetNodeNameUseCurNodeByLabel("Revision", false, position, "POS") == "C1",
          "GetNodeNameUseCurNodeByLabel with position");
    Check(configuration.GetFieldNameUseCurNodeByLabel("Number") == "id", "GetFieldNameUseCurNodeByLabel");
    Check(configuration.GetFieldNameUseCurNodeByLabel("Number", false, position, "POS") == "id",
          "GetFieldNameUseCurNodeByLabel with position");
    Check(configuration.GetLabelUsePath("MAIN_LBL/ITEM/C1") == "Revision", "GetLabelUsePath from the document");
    indexValue = "?";
    Check(configuration.GetLabelUsePath("MAIN_LBL/ITEM/C1", indexValue, "POS") == "Revision" && indexValue == "p2",
          "GetLabelUsePath with index");
    Check(configuration.GetLabelUsePathByID("MAIN_LBL/ITEM", 1) == "Number", "GetLabelUsePathByID");
    Check(configuration.GetLabelUsePathByID("MAIN_LBL/ITEM", 2, indexValue) == "Revision",
          "GetLabelUsePathByID with index");
    Check(configuration.GetNodeNameUsePathByLabel("MAIN_LBL/ITEM", "Number") == "C2", "GetNodeNameUsePathByLabel");
    Check(configuration.GetAttrRows("MAIN_LBL/ITEM", "", 6) >= 0, "GetAttrRows");

    // Starts at -1, a value the call must replace. For two entries it becomes 1, as the last index
    // of the list would be, while Length gives 2.
    long count = -1;
    sheetforge::OrderTable order;
    const sheetforge::XmlNodeList entries = configuration.GetOrderedAttrList("MAIN_LBL/ITEM", count, order);
    Check(count == 1 && entries.Length() == 2, "GetOrderedAttrList");
    // Row 1 of the table holds the ORDER values in ascending sequence, and row 0 the matching
    // indexes into the node list. The list itself keeps document order, so order[0][0] is 1 and
    // leads to C2, whose FIELD is id.
    Check(order[1].size() == 2 && order[1][0] == 1 && order[1][1] == 2, "the order table");
    const sheetforge::XmlNode firstNode = entries.Item(order[0][0]);
    Check(configuration.GetAttrValue(firstNode, "FIELD") == "id", "GetAttrValue");
    long seen = 0;
    for (const sheetforge::XmlNode& entry : entries) seen += entry.IsElement();
    // An index outside the list, above or below, gives a node that tests false instead of raising.
    Check(seen == 2 && !entries.Item(2) && !entries.Item(-1), "the node list");
}

void CallsTheNodes(const std::string& configPath) {
    sheetforge::clsXMLIniData configuration;
    std::string errorText;
    configuration.LoadXDoc(configPath, errorText);
    long count = -1;
    sheetforge::OrderTable order;
    const sheetforge::XmlNodeList entries = configuration.GetOrderedAttrList("MAIN_LBL/ITEM", count, order);
    // Item 0 is C1, first in the document, although its ORDER is 2.
    const sheetforge::XmlNode oC1 = entries.Item(0);
    Check(oC1 && !oC1.IsNothing() && oC1.IsElement() && !oC1.IsAttribute(), "a node's kind");
    Check(oC1.NodeName() == "C1" && oC1.Text() == "Revision", "NodeName and Text");
    const sheetforge::XmlNode item = oC1.ParentNode();
    Check(item.NodeName() == "ITEM" && item.HasChildNodes() && item.ChildNodes().Length() == 2, "ParentNode");
    Check(item.FirstChild() == oC1 && oC1.NextSibling() == entries.Item(1), "FirstChild and NextSibling");
    // C2 is the only sibling after C1, so a search for another C1 finds nothing.
    Check(item.FirstChildElement("C2") == entries.Item(1) && !oC1.NextSiblingElement("C1"),
          "FirstChildElement and NextSiblingElement");
    long children = 0;
    item.ForEachChildElement("C1", [&](const sheetforge::XmlNode&) { ++children; });
    Check(children == 1, "ForEachChildElement");
    // The label is handed over as an XPath variable, so its text needs no quoting inside the
    // expression.
    const sheetforge::XmlNode byLabel = item.SelectSingleNode("*[text() = $label]", {{"label", "Number"}});
    Check(byLabel.NodeName() == "C2", "SelectSingleNode with a variable");
    // The variable is a number, so ORDER is compared numerically; only C1 with 2 exceeds 1.
    Check(item.SelectNodes("*[@ORDER > $n]", {{"n", 1.0}}).Length() == 1, "SelectNodes with a variable");
    // The optional result keeps a missing attribute apart from one that is present but empty.
    Check(oC1.GetAttribute("FIELD") == std::optional<std::string_view>("rev") && !oC1.GetAttribute("NONE"),
          "GetAttribute");
    const sheetforge::XmlNode pos = oC1.GetAttributeNode("POS");
    Check(pos.IsAttribute() && pos.Text() == "p2" && !oC1.GetAttributeNode("NONE"), "GetAttributeNode");
    bool raised = false;
    try {
        // A default-constructed node refers to nothing. It can be tested, but asking for its name
        // must raise.
        sheetforge::XmlNode().NodeName();
    } catch (const std::exception&) {
        raised = true;
    }
    Check(raised, "a member called on nothing raises");
}

void CallsTheExport(const std::string& folder) {
    // The log goes to the export folder below a user data folder of this
    // program's own.
    const std::string exportFolder = folder + "/Corvane/Addin Modules/Bundlery/Export";
    std::filesystem::create_directories(exportFolder);
    // Set before the engine exists, so that the log of its first run already lands in the
    // temporary folder.
    setenv("APPDATA", folder.c_str(), 1);
    sheetforge::iclsExportExcel engine;
    Check(!engine.ParseMain(folder + "/none.xml", folder + "/none.xml", "", ""), "ParseMain of a missing file");
    Check(sheetforge_parse_main(nullptr, nullptr, nullptr, nullptr) == 0, "sheetforge_parse_main of nothing");
    Check(std::string(sheetforge_workbook_file()).empty(), "sheetforge_workbook_file after a failed run");
    std::ifstream log(exportFolder + "/ExportExcel.log");
    std::string firstText;
    // Only the first line is read: it belongs to the ParseMain run above, whatever the run with
    // null arguments added after it.
    std::getline(log, firstText);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    Check(firstText.rfind("INI FILE " + folder + "/none.xml WAS NOT FOUND", 0) == 0, "the log names the missing file");

    // A run that builds its workbook, watched.
    const std::string exportFile = folder + "/item-structure.xml";
    // SHEETFORGE_EXAMPLES must be a string literal, since it is joined to the next literal at
    // compile time. The copy keeps the workbook, written beside the export file, out of the
    // examples folder.
    std::filesystem::copy_file(SHEETFORGE_EXAMPLES "/item-structure.xml", exportFile);
    std::string phasesText;
    // The lambda captures nothing, as only then does it convert to a C function pointer; the text
    // it appends to travels through context.
    sheetforge_set_progress_observer(
        [](void* context, const char* phase, int percent) {
            std::string& phases = *static_cast<std::string*>(context);
            if (percent == 100) phases += std::string(phase) + " ";
        },
        &phasesText);
    // PACKAGE_ID reappears in the workbook name: PK1 with the extension .xlsx gives the PK1.xlsx
    // expected below.
    const char* const kSetup =
        "<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PK1</PACKAGE_ID><PROJECT_ID>PR7</PROJECT_ID>"
        "<SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>Std</SETUP_NAME></EXCEL>";
    Check(sheetforge_parse_main(exportFile.c_str(), SHEETFORGE_EXAMPLES "/config.xml", kSetup, ".xlsx") == 1,
          "sheetforge_parse_main of the example");
    // Withdrawn before phasesText goes out of scope, because the library was given its address.
    sheetforge_set_progress_observer(nullptr, nullptr);
    Check(std::string(sheetforge_workbook_file()) == folder + "/PK1.xlsx", "sheetforge_workbook_file");
    // Fixes the order of the phases as well as their number; a phase reporting 100 percent twice
    // would appear twice and fail.
    Check(phasesText == "reading building saving ", "sheetforge_set_progress_observer");
    Check(std::string(sheetforge_version()).find('.') != std::string::npos, "sheetforge_version");
}

}  // namespace

int main() {
    char pattern[] = "/tmp/sheetforge-header-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const std::string folder = pattern;
    const std::string configPath = folder + "/config.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the readers open it.
    std::ofstream(configPath) << kConfig;

    CallsTheConfigurationReader(configPath);
    CallsTheNodes(configPath);
    CallsTheExport(folder);

    std::error_code ec;
    // With an error code, a failed removal neither throws nor changes the exit status.
    std::filesystem::remove_all(folder, ec);
    return g_failures == 0 ? 0 : 1;
}
