// Runs one export through the installed engine, by its C++ class, and names
// the workbook through the C interface:
//
//     engine_consumer EXPORT CONFIG SETUP_STRING
#include <sheetforge.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::printf("engine %s\n", sheetforge_version());
    sheetforge::iclsExportExcel engine;
    if (!engine.ParseMain(argv[1], argv[2], argv[3], "")) return 1;
    std::printf("workbook %s\n", sheetforge_workbook_file());
    return 0;
}
