/*
 * Rehearses an export and reports how it would end. The run controller configures, reads and
 * builds the sheet in memory, while log entries are captured as lines instead of being written. A
 * Report gathers problems, which affect the status, and details, which do not; the configuration
 * file is then compared with what the survey counted in the export. The check works on this
 * thread's run state, so it begins and ends with StartRun, and the captured lines must be taken
 * out before the second one.
 */
#include "ExportCheck.hpp"

#include "ExportSurvey.hpp"
#include "MessageCatalogue.hpp"
#include "MisnamingWarnings.hpp"
#include "RunController.hpp"
#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "SheetWriter.hpp"
#include "Spreadsheet.hpp"
#include "SheetModel.hpp"
#include "WorkbookTarget.hpp"
#include "XmlDocument.hpp"
#include "sheetforge.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace sheetforge {
namespace {

namespace fs = std::filesystem;

// A section the run reads, and what stands in when it is missing ("" when
// the run fails without it).
struct Section {
    // Slash-separated and relative to the document element, as SectionAt passes it to
    // SelectSingleNode.
    std::string path;
    std::string standIn;
};

// Lists the sections in the order the report shows them. The attribute and caption lists of all
// three kinds are always included, because a run for items also reads documents and folders.
std::vector<Section> SectionsOf(ObjectKind kind, std::string_view globalSection) {
    std::vector<Section> sections = {
        {"MESSAGES", "the built-in English texts; CUSTOM_OBJECTS and CUSTOM_FIELDS are then not read"},
        {"CUSTOM_OBJECTS", ""},
        {"CUSTOM_FIELDS", "no file names, designators or supplier keys are read"},
        {"EXL_CAPTION_LBL", ""},
        {"PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", ""},
        {"PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", ""},
        {"PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", ""},
        {"PROPERTY_LBL/ITEM_LBL/ITEM_ATTR_LBL/ATTRIBUTE_LIST_LBL", ""},
        {"PROPERTY_LBL/DOCUMENT_LBL/DOC_ATTR_LBL/ATTRIBUTE_LIST_LBL", ""},
        {"PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/ATTRIBUTE_LIST_LBL", ""},
        {"PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/ATTRIBUTE_LIST_LBL", ""},
    };
    std::string_view kindWord = kind == ObjectKind::Item ? "ITEM" : kind == ObjectKind::Document ? "DOC" : "FOLDER";
    sections.push_back({"MAIN_LBL/" + std::string(kindWord), ""});
    // Alternates, manufacturers and vendors are listed for items only, so their absence is not
    // reported for a document or folder run.
    if (kind == ObjectKind::Item)
        for (const char* path :
             {"PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL", "PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL",
              "PROPERTY_LBL/VND_LBL/VND_CAP_LBL", "PROPERTY_LBL/MNF_LBL/MNF_ATTR_LBL/ATTRIBUTE_LIST_LBL",
              "PROPERTY_LBL/VND_LBL/VND_ATTR_LBL/ATTRIBUTE_LIST_LBL"})
            sections.push_back({path, ""});
    sections.push_back({"MAIN_ADD_LBL/" + std::string(kindWord), "no additional main-panel columns"});
    sections.push_back({std::string(globalSection), "the built-in panel captions"});
    return sections;
}

// The configuration's section at path, or nothing (a section without any
// child counts as missing, as for a run).
XmlNode SectionAt(const XmlDocument& configuration, std::string_view path) {
    const XmlNode root = configuration.DocumentElement();
    XmlNode section = root ? root.SelectSingleNode(path) : XmlNode();
    // Gives a null node in each of the three bad cases, so callers need a single test.
    return section && section.IsElement() && section.HasChildNodes() ? section : XmlNode();
}

// Duplicate ORDER numbers, and entries without one, of an ordered list.
void OrderProblems(const XmlNode& section, std::string_view path, std::vector<std::string>& problems) {
    // Keyed by the text of ORDER, not its number: "1" and "01" do not clash here, and "10" is
    // reported before "2".
    std::map<std::string, std::vector<std::string>> byOrder;
    for (XmlNode entry = section.FirstChild(); entry; entry = entry.NextSibling()) {
        // Skips comments and text between the entries, which carry no ORDER and would otherwise be
        // reported.
        if (!entry.IsElement()) continue;
        const std::optional<std::string_view> order = entry.GetAttribute("ORDER");
        if (!order)
            problems.push_back("ORDER: the entry " + std::string(entry.NodeName()) + " of " + std::string(path) +
                               " has no ORDER; a run leaves it out.");
        else
            byOrder[std::string(*order)].emplace_back(entry.NodeName());
    }
    // Entries A and B that both have ORDER 3 give one problem, "3 is given to 2 entries", with the
    // names in file order.
    for (const auto& [order, entries] : byOrder) {
        if (entries.size() < 2) continue;
        std::string names;
        for (const std::string& name : entries) names += (names.empty() ? "" : ", ") + name;
        problems.push_back("ORDER: " + order + " is given to " + std::to_string(entries.size()) + " entries of " +
                           std::string(path) + " (" + names + "); a run shows only one of them.");
    }
}

std::string Thousands(long number) {
    std::string digits = std::to_string(number);
    // Works from the right, so earlier insertions do not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. The test for '-' stops -123456 from becoming
    // "-,123,456".
    for (long at = static_cast<long>(digits.size()) - 3; at > 0 && digits[static_cast<std::size_t>(at - 1)] != '-';
         at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// A field the configuration reads and the element that should carry it.
struct Field {
    std::string element, attribute, where;
};

// Gathers the element and attribute pairs to be counted in the export. Captions come first, then
// the label tables, each matched with the element name that should carry its attributes, then
// single fields.
std::vector<Field> FieldsOf(const RunSetup& setup) {
    std::vector<Field> fields;
    const auto add = [&](const std::string& element, const std::string& attribute, std::string where) {
        // Pairs with an empty half are dropped here, so no caller needs to check whether a name
        // was configured.
        if (!element.empty() && !attribute.empty()) fields.push_back({element, attribute, std::move(where)});
    };
    for (const CaptionField& c : CaptionFields(setup))
        add(c.element, c.attribute, std::string(c.section) + " ORDER " + std::to_string(c.order));
    const auto table = [&](const StringTable& labels, const std::string& element, std::string_view where) {
        // UBound is inclusive, and IsEmpty is asked before it on each pass. Column 1 of a label
        // table supplies the attribute name.
        for (long i = 0; !labels.IsEmpty() && i <= labels.UBound(); ++i)
            add(element, labels.At(i, 1), std::string(where));
    };
    const LabelTables& labels = setup.labels;
    const CustomNames& names = setup.names;
    table(labels.itemAttributes, names.item, "ITEM_ATTR_LBL");
    table(labels.documentAttributes, names.document, "DOC_ATTR_LBL");
    table(labels.fileAttributes, names.dataset, "FILE_ATTR_LBL");
    table(labels.folderAttributes, names.folder, "FOLDER_ATTR_LBL");
    table(labels.manufacturerAttributes, names.itemManufacturer, "MNF_ATTR_LBL");
    table(labels.vendorAttributes, names.itemVendorManufacturer, "VND_ATTR_LBL");
    // The two main fields belong to the item line, so they are counted only when items are
    // exported.
    if (setup.objectKind == ObjectKind::Item) {
        add(names.itemLine, setup.fields.itemMainField3, "MAIN_LBL/ITEM ORDER 3");
        add(names.itemLine, setup.fields.itemMainField5, "MAIN_LBL/ITEM ORDER 5");
    }
    add(names.dataset, names.fileNameField, "CUSTOM_FIELDS/FILE_NAME");
    return fields;
}

// Keeps two lists apart: a single problem is enough to turn a clean result into warnings, while
// details are merely printed.
class Report {
public:
    void Problem(std::string line) { m_problems.push_back(std::move(line)); }
    void Detail(std::string line) { m_details.push_back(std::move(line)); }
    bool HasProblems() const { return !m_problems.empty(); }
    void PrependProblems(std::vector<std::string> lines) {
        // The problems found by the check are moved behind the given lines, so the captured log
        // entries come first in the report.
        lines.insert(lines.end(), std::make_move_iterator(m_problems.begin()),
                     std::make_move_iterator(m_problems.end()));
        m_problems = std::move(lines);
    }

    // Moves the collected lines into the result, so it can be called only once on a Report. The
    // status comes from the caller and is not derived here; the number of problems shows up in the
    // verdict only for kWarnings.
    CheckReport Finish(int status, std::string_view exportPath) {
        CheckReport report;
        report.status = status;
        const std::string verdict = status == CheckReport::kWouldFail ? "a run would fail"
                                    : status == CheckReport::kWarnings
                                        ? "a run would succeed with " + std::to_string(m_problems.size()) + " warning" +
                                              (m_problems.size() == 1 ? "" : "s")
                                        : "a run would succeed without warnings";
        report.lines.push_back("Check of " + std::string(exportPath) + ": " + verdict + ".");
        if (!m_problems.empty()) {
            report.lines.emplace_back("Problems:");
            for (std::string& line : m_problems) report.lines.push_back("  " + line);
        }
        for (std::string& line : m_details) report.lines.push_back(std::move(line));
        return report;
    }

private:
    std::vector<std::string> m_problems, m_details;
};

// What the run's configuration and export hold, once they were read.
void DescribeConfiguration(Report& report, std::string_view configPath, RunController& controller,
                           const ExportSurvey* survey) {
    // Parsed again here because SectionAt needs the XML nodes themselves. When the file does not
    // load, this part of the report is left out without a line of its own.
    XmlDocument configuration;
    if (!configuration.Load(configPath)) return;
    const RunSetup& setup = controller.Setup();

    // Yields names such as GLOBAL/ITEM_STRUCTURE or GLOBAL/DOC_COLLECTION; a kind other than item
    // or document falls to the folder names.
    std::string globalSection = "GLOBAL/";
    const bool structure = setup.spaceType == SpaceType::Structure;
    switch (setup.objectKind) {
    case ObjectKind::Item: globalSection += structure ? "ITEM_STRUCTURE" : "ITEM_COLLECTION"; break;
    case ObjectKind::Document: globalSection += structure ? "DOC_STRUCTURE" : "DOC_COLLECTION"; break;
    default: globalSection += structure ? "FOLDER_STRUCTURE" : "FOLDER_COLLECTION"; break;
    }
    std::vector<std::string> orderProblems, present, missing;
    for (const Section& section : SectionsOf(setup.objectKind, globalSection)) {
        const XmlNode node = SectionAt(configuration, section.path);
        if (node)
            present.push_back(section.path);
        else
            missing.push_back(
                "  " + section.path + ": " +
                (section.standIn.empty() ? "MISSING, a run fails" : "missing; instead: " + section.standIn));
        // The "_LBL" in a path marks the ordered lists. MESSAGES, CUSTOM_OBJECTS, CUSTOM_FIELDS
        // and the GLOBAL section are passed over, so their entries are not reported for lacking
        // ORDER.
        if (node && section.path.find("_LBL") != std::string::npos) OrderProblems(node, section.path, orderProblems);
    }
    // Missing sections are details and do not change the status by themselves; whether the run
    // fails is decided by the controller's own steps.
    report.Detail("Sections: " + std::to_string(present.size()) + " present" +
                  (missing.empty() ? "" : ", " + std::to_string(missing.size()) + " missing:"));
    for (std::string& line : missing) report.Detail(std::move(line));
    // A list that starts with "MESSAGES" stands for the whole section, which the loop above has
    // already listed as missing.
    if (const std::vector<std::string> messages = MissingMessages(controller.Configuration());
        !messages.empty() && messages.front() != "MESSAGES") {
        std::string keys;
        for (const std::string& key : messages) keys += (keys.empty() ? "" : ", ") + key;
        report.Detail("  MESSAGES lacks " + keys + "; their built-in English texts stand in");
    }
    // Unlike missing sections, clashing or absent ORDER values are problems and so raise the
    // status to warnings.
    for (std::string& problem : orderProblems) report.Problem(std::move(problem));

    // Without a survey the export was not read, and nothing can be counted; the section lines
    // above still stand.
    if (!survey) return;
    std::vector<std::pair<long, std::string>> onNone, carried;
    for (const Field& field : FieldsOf(setup)) {
        const long objects = survey->Elements(field.element);
        // An element that does not occur in the export says nothing about its fields. Skipping it
        // keeps "on none" for elements that are there but lack the attribute.
        if (objects == 0) continue;
        const long with = survey->WithAttribute(field.element, field.attribute);
        std::string line = "  " + Thousands(with) + " of " + Thousands(objects) + "  " + field.element + "@" +
                           field.attribute + " (" + field.where + ")";
        (with == 0 ? onNone : carried).emplace_back(with, std::move(line));
    }
    // Fields found on no element are listed first, as the likeliest misspelled names. Within each
    // group the order of FieldsOf is kept.
    report.Detail("Fields (how many of the elements that should carry each do):");
    for (auto& entry : onNone) report.Detail(entry.second + "  <- on none");
    for (auto& entry : carried) report.Detail(entry.second);

    // Elements of names the configuration does not give; the objects below
    // a manufacturer or supplier relation are read by position, not by name.
    std::set<std::string, std::less<>> known = ConfiguredElementNames(setup.names);
    // The root element has no configured name, so it is added by hand to keep it out of the
    // unknown ones.
    known.insert("Root_Element");
    const CustomNames& n = setup.names;
    std::vector<std::string> unknown;
    for (const auto& [name, count] : survey->ElementCounts()) {
        if (known.contains(name) || survey->OccursUnder(name, n.itemManufacturer) ||
            survey->OccursUnder(name, n.itemVendorManufacturer))
            continue;
        unknown.push_back("  " + name + ": " + Thousands(count));
    }
    report.Detail(unknown.empty() ? "Elements the configuration does not know: none"
                                  : "Elements the configuration does not know (name: count):");
    for (std::string& line : unknown) report.Detail(std::move(line));
}

}  // namespace

// Runs the steps of an export up to the built sheet. Report and controller are declared outside
// the try block, so details gathered before an exception still reach the caller.
CheckReport ExportCheck::Run(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
                             std::string_view requestedExtension) {
    // Nothing of an earlier run, and nothing written: every entry a run
    // would log is kept as a line.
    StartRun();
    ThisRun().context.captureLog = true;
    ThisRun().context.logFile = ThisHost().logFile;
    Report report;
    RunController controller;
    bool fails = false;
    try {
        // Each step runs only if the one before succeeded: the format, then the configuration,
        // then the export. read turns true only in the last condition, and by then the survey has
        // been handed to the controller.
        const std::optional<std::string> extension = WorkbookExtension(requestedExtension);
        ExportSurvey survey;
        bool read = false;
        if (!extension) {
            // Added to the captured lines directly, so the entry joins the logged ones that lead
            // the problems.
            ThisRun().context.appendedLines.push_back(UnknownFormatEntry(requestedExtension));
            fails = true;
        } else if (!controller.Configure(exportPath, configPath, setupString)) {
            fails = true;
        } else if (!(read = controller.Read(exportPath, &survey))) {
            fails = true;
        }
        // The target path depends on the caption rows in the setup, so it is worked out only after
        // a successful read.
        if (read) {
            const std::string target =
                TargetWorkbookPath(exportPath, *extension, controller.Setup().captions.captionRows);
            fs::path folder = fs::path(target).parent_path();
            // A target without a folder part goes into the current folder; is_directory would say
            // no to an empty path.
            if (folder.empty()) folder = ".";
            std::error_code ec;
            // Creating a file takes write and search permission on its folder, hence both flags.
            // access is not reached when the path is no directory.
            const bool writable = fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
            std::string clash;
            // RefuseInputFile reports a clash by throwing. It is caught right here, so the sheet
            // is still built and described; in the outer handler the check would end early.
            try {
                RefuseInputFile(target, exportPath, configPath);
            } catch (const automation::RuntimeError& error) {
                clash = error.what();
            }
            if (!writable) report.Problem("The folder " + folder.string() + " of the workbook is not writable.");
            if (!clash.empty()) report.Problem("The workbook path is an input file: " + clash + ".");
            // Either obstacle makes the check fail, but the code goes on in order to report the
            // sheet as well.
            fails = fails || !writable || !clash.empty();

            std::string format;
            // If building fails, format stays empty, and the workbook line below then leaves it
            // out.
            if (controller.BuildInMemory() && controller.Writer()) {
                const SheetWriter::SheetNeeds needs = controller.Writer()->Needs();
                // Three outcomes: .xlsx decides by itself, another extension gives the legacy
                // format when nothing speaks against it, and otherwise the reason is quoted in the
                // text.
                if (*extension == ".xlsx")
                    format = "Office Open XML (the extension .xlsx asks for it)";
                else if (needs.whyNotLegacy.empty())
                    format = "legacy (.xls)";
                else
                    format = "Office Open XML under the .xls name, because " + needs.whyNotLegacy;
                // For 3 worksheets the text says that the panel continues on 2 more, and the row
                // figure that follows is that of the last one. For a single sheet the text is
                // empty.
                const std::string sheets = needs.sheets > 1 ? Thousands(needs.sheets) +
                                                                  " worksheets (the property panel continues on " +
                                                                  Thousands(needs.sheets - 1) + " more), the last with "
                                                            : "";
                const std::string formulas =
                    needs.formulaLinks > 0 ? " and " + Thousands(needs.formulaLinks) + " as HYPERLINK formulas" : "";
                report.Detail("Sheet (built in memory, not saved): " + sheets + Thousands(needs.rows) + " of " +
                              Thousands(xl::kMaxRows) + " rows, " + Thousands(needs.links) + " of " +
                              Thousands(xl::kMaxHyperlinks) + " links" + formulas + ", " + Thousands(needs.cutTexts) +
                              " texts cut to " + Thousands(xl::kMaxCellCharacters) + " characters" +
                              (RunLosses().rowsPastLastRow.entries > 0
                                   ? "; " + Thousands(RunLosses().rowsPastLastRow.entries) +
                                         " blocks did not fit below the last row"
                                   : ""));
                // Mentioned in the detail line in any case; a count above zero is also a problem
                // and so changes the status.
                if (needs.cutTexts > 0)
                    report.Problem(Thousands(needs.cutTexts) + " texts would be cut to " +
                                   Thousands(xl::kMaxCellCharacters) + " characters.");
                // Has to run before the captured lines are moved out below, or its entries would
                // not reach the report.
                SheetWriter::LogLossTotals(controller.Setup(), controller.Records());
            } else {
                fails = true;
            }
            report.Detail("Workbook: " + target + " (folder " + (writable ? "writable" : "NOT writable") + ")" +
                          (format.empty() ? "" : ", format " + format));
        }
        // Stands outside the read block so that the configuration is described even when the
        // export could not be read; the null pointer then leaves out the field and element counts.
        if (controller.HasConfiguration())
            DescribeConfiguration(report, configPath, controller, read ? &survey : nullptr);
    } catch (const std::exception& error) {
        ThisRun().context.appendedLines.push_back(std::string("The check stopped: ") + error.what());
        fails = true;
    }
    // The lines live in the run state, so they are moved out before the run is released and
    // StartRun begins a new one.
    std::vector<std::string> logged = std::move(ThisRun().context.appendedLines);
    controller.ReleaseRun();
    StartRun();

    // The entries a run would log lead the problems.
    report.PrependProblems(std::move(logged));
    // A failure outranks warnings. HasProblems is asked after the prepending, so one captured log
    // entry is enough for kWarnings even if the check itself found nothing.
    const int status = fails                  ? CheckReport::kWouldFail
                       : report.HasProblems() ? CheckReport::kWarnings
                                              : CheckReport::kClean;
    return report.Finish(status, exportPath);
}

}  // namespace sheetforge
