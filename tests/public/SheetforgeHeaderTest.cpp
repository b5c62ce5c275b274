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

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    ++g_failures;
}

const char* const kConfig =
    "<INI><MAIN_LBL><ITEM>"
    "<C1 ORDER=\"2\" FIELD=\"rev\" POS=\"p2\">Revision</C1>"
    "<C2 ORDER=\"1\" FIELD=\"id\" POS=\"p1\" VISIBLE=\"1\">Number</C2>"
    "</ITEM></MAIN_LBL></INI>";

void CallsTheConfigurationReader(const std::string& sConfigPath) {
    using sheetforge::clsXMLIniData;
    clsXMLIniData oIni;
    std::string sErr;
    Check(oIni.LoadXString("<EXCEL><SPACE_TYPE> STRUCTURE </SPACE_TYPE></EXCEL>", sErr), "LoadXString");
    Check(oIni.GetLabelUsePath("SPACE_TYPE") == "STRUCTURE", "GetLabelUsePath");
    Check(!oIni.LoadXString("<EXCEL>", sErr) && !sErr.empty(), "LoadXString reports a parse error");
    sErr.clear();
    Check(oIni.LoadXDoc(sConfigPath, sErr) && sErr.empty(), "LoadXDoc");

    Check(oIni.SetCurNode("MAIN_LBL/ITEM"), "SetCurNode");
    Check(oIni.CurNodeChildNumber() == 2, "CurNodeChildNumber");
    Check(oIni.GetLabelUseCurNode("C2") == "Number", "GetLabelUseCurNode");
    std::string sIndex = "?";
    Check(oIni.GetLabelUseCurNode("C2", sIndex, "POS") == "Number" && sIndex == "p1", "GetLabelUseCurNode with index");
    Check(oIni.GetLabelUseCurNodeByID(2) == "Revision", "GetLabelUseCurNodeByID");
    sIndex = "?";
    Check(oIni.GetLabelUseCurNodeByID(2, sIndex, "POS") == "Revision" && sIndex == "p2",
          "GetLabelUseCurNodeByID with index");
    Check(oIni.GetFieldNameUseCurNodeByID(1) == "id", "GetFieldNameUseCurNodeByID");
    Check(oIni.GetFieldNameUseCurNodeByID(9, "alt") == "alt", "GetFieldNameUseCurNodeByID default");
    Check(oIni.GetNodeNameUseCurNodeByLabel("Revision") == "C1", "GetNodeNameUseCurNodeByLabel");
    std::string sPos;
    Check(oIni.GetNodeNameUseCurNodeByLabel("Revision", false, sPos, "POS") == "C1",
          "GetNodeNameUseCurNodeByLabel with position");
    Check(oIni.GetFieldNameUseCurNodeByLabel("Number") == "id", "GetFieldNameUseCurNodeByLabel");
    Check(oIni.GetFieldNameUseCurNodeByLabel("Number", false, sPos, "POS") == "id",
          "GetFieldNameUseCurNodeByLabel with position");
    Check(oIni.GetLabelUsePath("MAIN_LBL/ITEM/C1") == "Revision", "GetLabelUsePath from the document");
    sIndex = "?";
    Check(oIni.GetLabelUsePath("MAIN_LBL/ITEM/C1", sIndex, "POS") == "Revision" && sIndex == "p2",
          "GetLabelUsePath with index");
    Check(oIni.GetLabelUsePathByID("MAIN_LBL/ITEM", 1) == "Number", "GetLabelUsePathByID");
    Check(oIni.GetLabelUsePathByID("MAIN_LBL/ITEM", 2, sIndex) == "Revision", "GetLabelUsePathByID with index");
    Check(oIni.GetNodeNameUsePathByLabel("MAIN_LBL/ITEM", "Number") == "C2", "GetNodeNameUsePathByLabel");
    Check(oIni.GetAttrRows("MAIN_LBL/ITEM", "", 6) >= 0, "GetAttrRows");

    long lCount = -1;
    sheetforge::OrderTable arrOrder;
    const sheetforge::XmlNodeList oEntries = oIni.GetOrderedAttrList("MAIN_LBL/ITEM", lCount, arrOrder);
    Check(lCount == 1 && oEntries.Length() == 2, "GetOrderedAttrList");
    Check(arrOrder[1].size() == 2 && arrOrder[1][0] == 1 && arrOrder[1][1] == 2, "the order table");
    const sheetforge::XmlNode oFirst = oEntries.Item(arrOrder[0][0]);
    Check(oIni.GetAttrValue(oFirst, "FIELD") == "id", "GetAttrValue");
    long lSeen = 0;
    for (const sheetforge::XmlNode& oEntry : oEntries) lSeen += oEntry.IsElement();
    Check(lSeen == 2 && !oEntries.Item(2) && !oEntries.Item(-1), "the node list");
}

void CallsTheNodes(const std::string& sConfigPath) {
    sheetforge::clsXMLIniData oIni;
    std::string sErr;
    oIni.LoadXDoc(sConfigPath, sErr);
    long lCount = -1;
    sheetforge::OrderTable arrOrder;
    const sheetforge::XmlNodeList oEntries = oIni.GetOrderedAttrList("MAIN_LBL/ITEM", lCount, arrOrder);
    const sheetforge::XmlNode oC1 = oEntries.Item(0);
    Check(oC1 && !oC1.IsNothing() && oC1.IsElement() && !oC1.IsAttribute(), "a node's kind");
    Check(oC1.NodeName() == "C1" && oC1.Text() == "Revision", "NodeName and Text");
    const sheetforge::XmlNode oItem = oC1.ParentNode();
    Check(oItem.NodeName() == "ITEM" && oItem.HasChildNodes() && oItem.ChildNodes().Length() == 2, "ParentNode");
    Check(oItem.FirstChild() == oC1 && oC1.NextSibling() == oEntries.Item(1), "FirstChild and NextSibling");
    Check(oItem.FirstChildElement("C2") == oEntries.Item(1) && !oC1.NextSiblingElement("C1"),
          "FirstChildElement and NextSiblingElement");
    long lChildren = 0;
    oItem.ForEachChildElement("C1", [&](const sheetforge::XmlNode&) { ++lChildren; });
    Check(lChildren == 1, "ForEachChildElement");
    const sheetforge::XmlNode oByLabel = oItem.SelectSingleNode("*[text() = $label]", {{"label", "Number"}});
    Check(oByLabel.NodeName() == "C2", "SelectSingleNode with a variable");
    Check(oItem.SelectNodes("*[@ORDER > $n]", {{"n", 1.0}}).Length() == 1, "SelectNodes with a variable");
    Check(oC1.GetAttribute("FIELD") == std::optional<std::string_view>("rev") && !oC1.GetAttribute("NONE"),
          "GetAttribute");
    const sheetforge::XmlNode oPos = oC1.GetAttributeNode("POS");
    Check(oPos.IsAttribute() && oPos.Text() == "p2" && !oC1.GetAttributeNode("NONE"), "GetAttributeNode");
    bool bRaised = false;
    try {
        sheetforge::XmlNode().NodeName();
    } catch (const std::exception&) {
        bRaised = true;
    }
    Check(bRaised, "a member called on nothing raises");
}

void CallsTheExport(const std::string& sFolder) {
    // The log goes to the export folder below a user data folder of this
    // program's own.
    const std::string sExportFolder = sFolder + "/Corvane/Addin Modules/Bundlery/Export";
    std::filesystem::create_directories(sExportFolder);
    setenv("APPDATA", sFolder.c_str(), 1);
    sheetforge::iclsExportExcel oEngine;
    Check(!oEngine.ParseMain(sFolder + "/none.xml", sFolder + "/none.xml", "", ""), "ParseMain of a missing file");
    Check(sheetforge_parse_main(nullptr, nullptr, nullptr, nullptr) == 0, "sheetforge_parse_main of nothing");
    Check(std::string(sheetforge_workbook_file()).empty(), "sheetforge_workbook_file after a failed run");
    std::ifstream log(sExportFolder + "/ExportExcel.log");
    std::string sFirst;
    std::getline(log, sFirst);
    Check(sFirst.rfind("INI FILE " + sFolder + "/none.xml WAS NOT FOUND", 0) == 0, "the log names the missing file");

    // A run that builds its workbook, watched.
    const std::string sExport = sFolder + "/item-structure.xml";
    std::filesystem::copy_file(SHEETFORGE_EXAMPLES "/item-structure.xml", sExport);
    std::string sPhases;
    sheetforge_set_progress_observer(
        [](void* context, const char* phase, int percent) {
            std::string& phases = *static_cast<std::string*>(context);
            if (percent == 100) phases += std::string(phase) + " ";
        },
        &sPhases);
    const char* const kSetup =
        "<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PK1</PACKAGE_ID><PROJECT_ID>PR7</PROJECT_ID>"
        "<SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>Std</SETUP_NAME></EXCEL>";
    Check(sheetforge_parse_main(sExport.c_str(), SHEETFORGE_EXAMPLES "/config.xml", kSetup, ".xlsx") == 1,
          "sheetforge_parse_main of the example");
    sheetforge_set_progress_observer(nullptr, nullptr);
    Check(std::string(sheetforge_workbook_file()) == sFolder + "/PK1.xlsx", "sheetforge_workbook_file");
    Check(sPhases == "reading building saving ", "sheetforge_set_progress_observer");
    Check(std::string(sheetforge_version()).find('.') != std::string::npos, "sheetforge_version");
}

}  // namespace

int main() {
    char sPattern[] = "/tmp/sheetforge-header-XXXXXX";
    if (!mkdtemp(sPattern)) return 2;
    const std::string sFolder = sPattern;
    const std::string sConfigPath = sFolder + "/config.xml";
    std::ofstream(sConfigPath) << kConfig;

    CallsTheConfigurationReader(sConfigPath);
    CallsTheNodes(sConfigPath);
    CallsTheExport(sFolder);

    std::error_code ec;
    std::filesystem::remove_all(sFolder, ec);
    return g_failures == 0 ? 0 : 1;
}
