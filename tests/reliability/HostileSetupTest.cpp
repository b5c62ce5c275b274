// Control characters, NUL and very long texts in every setup field. A value
// that only fills a caption builds a complete workbook showing it; a value
// the run must decide on (space type, object type) or that names the
// workbook and cannot be a file name is refused with a log entry.
#include "ReliabilitySupport.hpp"

#include <gtest/gtest.h>

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string kNul = std::string("a\0z", 3);
const std::string kControls = "a\x01\x07\x08\x0b\x0c\x1b\x1f\x7f\t\r\nz";
const std::string kLong = std::string(100'000, 'L');

struct SetupCase {
    std::string name;
    std::string SetupFields::*field;
    std::string value;
    bool built;
    std::string bookName = {};  // the workbook's file name, when it is known
};

std::vector<SetupCase> Cases() {
    std::vector<SetupCase> cases;
    const std::pair<const char*, std::string SetupFields::*> fields[] = {
        {"User", &SetupFields::user},   {"Package", &SetupFields::package}, {"Project", &SetupFields::project},
        {"Space", &SetupFields::space}, {"Type", &SetupFields::type},       {"Setup", &SetupFields::setup}};
    for (auto [name, field] : fields) {
        const bool decides = field == &SetupFields::space || field == &SetupFields::type;
        // Control characters in the package id become "_" in the workbook's
        // name (the setup string reads CR LF as one LF), so its path is one line.
        cases.push_back({std::string(name) + "Controls", field, kControls, !decides,
                         field == &SetupFields::package ? "a__________z.xlsx" : ""});
        // No XML text holds a NUL: the setup string is refused.
        cases.push_back({std::string(name) + "Nul", field, kNul, false});
        // A 100,000-character package id cannot be a file name.
        cases.push_back({std::string(name) + "Long", field, kLong, !decides && field != &SetupFields::package});
    }
    return cases;
}

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

class HostileSetup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(HostileSetup, BuildsOrRefusesCleanly) {
    const SetupCase& c = GetParam();
    ExportFolder folder;
    const fs::path exportPath = folder.Path() / "export.xml";
    WriteFile(exportPath, "<?xml version=\"1.0\"?><Root_Element><Part Number=\"A\"/></Root_Element>");
    SetupFields fields;
    fields.*c.field = c.value;
    const std::string config = folder.Config();
    const std::string setup = SetupString(fields);

    const ChildOutcome outcome =
        RunInChild([&] { return RunExport(folder, exportPath.string(), config, setup); }, 60s);
    ASSERT_TRUE(outcome.exited) << outcome.Describe();
    const std::string log = folder.Log();
    std::cout << "[ outcome  ] " << c.name << ": " << outcome.Describe() << "; log: "
              << (log.empty() ? "(empty)" : log.substr(0, std::min<std::size_t>(log.find('\n'), 300))) << std::endl;
    if (!c.built) {
        EXPECT_EQ(outcome.exitCode, 1) << log;
        EXPECT_FALSE(log.empty()) << "a refused export says why";
        return;
    }
    ASSERT_EQ(outcome.exitCode, 0) << log;
    // The workbook is named after the package id as the setup string reads
    // it (line ends normalised, "/" made "_"): the one workbook in the folder.
    std::vector<fs::path> books;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path().extension() == ".xlsx") books.push_back(entry.path());
    ASSERT_EQ(books.size(), 1u);
    if (!c.bookName.empty()) {
        EXPECT_EQ(books.front().filename().string(), c.bookName);
    }
    const WorkbookContent book = ReadWorkbook(books.front());
    ASSERT_TRUE(book.complete) << book.failure;
    // The export date stands in for the setup name; the other fields show
    // what follows the controls, or as much of a long text as a cell holds.
    if (c.field == &SetupFields::setup) return;
    const std::string shown = c.value == kLong ? kLong.substr(0, 32767) : "z";
    EXPECT_NE(book.Text().find(shown), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSetup, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace reliability
