// Writes every fixture workbook into a folder twice, as <name>.xls through the
// legacy serialiser and as <name>.xlsx through the Office Open XML one, so
// that independent readers can compare the two.
//   make_xls_fixtures /tmp/out [name ...]
#include <cstdio>
#include <string>

#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "XlsFixtures.hpp"
#include "XlsSerializer.hpp"
#include "XlsxSerializer.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [fixture ...]\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    for (const auto& fixture : xlsfixtures::Fixtures()) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || fixture.name == argv[i];
        if (!wanted) continue;
        try {
            sheetforge::xl::Workbook book;
            fixture.build(book);
            sheetforge::xl::SaveXlsWorkbook(book.Model(), folder + fixture.name + ".xls");
            sheetforge::xl::WriteXlsx(book.Model(), folder + fixture.name + ".xlsx");
        } catch (const automation::RuntimeError& error) {
            std::fprintf(stderr, "%s: error %ld: %s\n", fixture.name.c_str(), error.Number(),
                         error.Description().c_str());
            return 1;
        }
    }
    return 0;
}
