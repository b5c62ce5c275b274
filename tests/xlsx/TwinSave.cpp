// Saves the same workbook models through our Office Open XML writer and
// through the libxlsxwriter reference, for the differential test:
//
//     xlsx_twin_save OUT fixtures
//         every fixture workbook (the legacy tests' and this folder's)
//     xlsx_twin_save OUT export NAME EXPORT CONFIG SPACE OBJECT
//         the sheet a whole export builds
//
// Each model gives OUT/NAME.xlsx (ours), OUT/NAME.lxw.xlsx (the reference)
// and OUT/NAME.notes (what the reference refused, one line each).
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ExportRun.hpp"
#include "ReferenceXlsx.hpp"
#include "RuntimeError.hpp"
#include "BookModel.hpp"
#include "Workbook.hpp"
#include "XlsFixtures.hpp"
#include "XlsxFixtures.hpp"
#include "XlsxSerializer.hpp"

namespace {

using namespace sheetforge;

void SaveTwins(const xl::BookModel& book, const std::string& out, const std::string& name) {
    const std::string base = out + "/" + name;
    xl::WriteXlsx(book, base + ".xlsx");
    const xl::reference::ReferenceNotes notes = xl::reference::WriteReferenceXlsx(book, base + ".lxw.xlsx");
    std::ofstream list(base + ".notes");
    for (const std::string& refused : notes.refusedNames) list << "name " << refused << "\n";
    for (const std::string& refused : notes.refusedLinks) list << "link " << refused << "\n";
}

template <class Fixtures>
void SaveFixtures(const Fixtures& fixtures, const std::string& out) {
    for (const auto& fixture : fixtures) {
        xl::Workbook book;
        fixture.build(book);
        SaveTwins(book.Model(), out, fixture.name);
    }
}

int Run(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "fixtures" && argc == 3) {
        SaveFixtures(xlsfixtures::Fixtures(), argv[1]);
        SaveFixtures(xlsxfixtures::Fixtures(), argv[1]);
        return 0;
    }
    if (mode == "export" && argc == 8) {
        bench::ExportRun run({argv[4], argv[5], argv[6], argv[7]});
        const std::string workbook = std::string(argv[1]) + "/" + argv[3] + ".run.xlsx";
        if (!run.Run(workbook, bench::ExportRun::kKeepWorkbook).built || !run.Book()) {
            std::fprintf(stderr, "the export of %s failed\n", argv[4]);
            return 1;
        }
        SaveTwins(run.Book()->Model(), argv[1], argv[3]);
        return 0;
    }
    std::fprintf(stderr, "usage: %s OUT fixtures | %s OUT export NAME EXPORT CONFIG SPACE OBJECT\n", argv[0], argv[0]);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const automation::RuntimeError& error) {
        std::fprintf(stderr, "error %ld: %s\n", error.Number(), error.Description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
