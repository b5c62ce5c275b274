// A sheet that would pass the row limit: the block that overflows logs error
// 1004, and the rest of the sheet and the saved workbook stay valid.
#include "ReliabilitySupport.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace reliability {
namespace {

using namespace std::chrono_literals;

constexpr long kSheetRows = 1'048'576;

TEST(RowLimit, OverflowingFileListLogs1004AndTheWorkbookStaysValid) {
    ExportFolder folder;
    const fs::path exportPath = folder.Path() / "export.xml";
    {
        // One document with more files than the sheet has rows, then one
        // more document whose block no longer fits at all. The files have no
        // file name, so they take rows but none of the sheet's 65,530
        // hyperlinks, which would run out first.
        std::ofstream out(exportPath);
        out << "<?xml version=\"1.0\"?>\n<!-- COLLECTION -->\n<Root_Element>"
               "<Document Number=\"D1\" Revision=\"A\" Title=\"Many files\">";
        for (long i = 0; i < kSheetRows + 1000; ++i)
            out << "<DocumentDataset><Dataset FileName=\"\" Format=\"f" << i << "\"/></DocumentDataset>";
        out << "</Document><Document Number=\"D2\" Revision=\"A\" Title=\"After\"/></Root_Element>\n";
    }
    SetupFields fields;
    fields.space = "COLLECTION";
    fields.type = "Document";
    const std::string config = folder.Config();
    const std::string setup = SetupString(fields);

    const ChildOutcome outcome =
        RunInChild([&] { return RunExport(folder, exportPath.string(), config, setup); }, 1200s);
    ASSERT_TRUE(outcome.exited && !outcome.timedOut) << outcome.Describe();
    const std::string log = folder.Log();
    std::cout << "[ outcome  ] RowLimit: " << outcome.Describe() << "; log:\n" << log.substr(0, 3000) << std::endl;
    EXPECT_NE(log.find(" 1004 "), std::string::npos) << log;

    const fs::path book = folder.Path() / (fields.package + ".xlsx");
    const WorkbookContent content = ReadWorkbook(book);
    ASSERT_TRUE(content.complete) << content.failure;
    // The main panel above the overflow and the first files are there.
    EXPECT_NE(content.Text().find(">D1<"), std::string::npos);
    EXPECT_NE(content.Text().find(">f0<"), std::string::npos);
    EXPECT_EQ(log.find("hyperlinks"), std::string::npos) << "the row limit, not the link limit, was reached";
    EXPECT_EQ(outcome.exitCode, 0) << "the workbook was built, though one block overflowed";
}

}  // namespace
}  // namespace reliability
