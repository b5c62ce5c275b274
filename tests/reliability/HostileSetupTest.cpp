// Control characters, NUL and very long texts in every setup field. A value
// that only fills a caption builds a complete workbook showing it; a value
// the run must decide on (space type, object type) or that names the
// workbook and cannot be a file name is refused with a log entry.
#include "ReliabilitySupport.hpp"

#include <gtest/gtest.h>

namespace reliability {
namespace {

using namespace std::chrono_literals;

const std::string kControls = std::string("a\0b", 3) + "\x01\x07\x08\x0b\x0c\x1b\x1f\x7f" + "\t\r\nz";
const std::string kLong = std::string(100'000, 'L');

struct SetupCase {
    std::string name;
    std::string SetupFields::*field;
    std::string value;
    bool built;
};

std::vector<SetupCase> Cases() {
    std::vector<SetupCase> cases;
    const std::pair<const char*, std::string SetupFields::*> fields[] = {
        {"User", &SetupFields::user},   {"Package", &SetupFields::package}, {"Project", &SetupFields::project},
        {"Space", &SetupFields::space}, {"Type", &SetupFields::type},       {"Setup", &SetupFields::setup}};
    for (auto [name, field] : fields) {
        const bool decides = field == &SetupFields::space || field == &SetupFields::type;
        cases.push_back({std::string(name) + "Controls", field, kControls, !decides});
        // A 100,000-character package id cannot be a file name.
        cases.push_back({std::string(name) + "Long", field, kLong, !decides && field != &SetupFields::package});
    }
    return cases;
}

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
    // The workbook is named after the package id, NUL and "/" made "_".
    std::string name = fields.package;
    for (char& ch : name)
        if (ch == '\0' || ch == '/') ch = '_';
    const WorkbookContent book = ReadWorkbook(folder.Path() / (name + ".xlsx"));
    ASSERT_TRUE(book.complete) << book.failure;
    // The visible text survives: what precedes and follows the controls.
    const std::string shown = c.value == kLong ? kLong : "z";
    EXPECT_NE(book.SharedStrings().find(shown), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSetup, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace reliability
