// Runs one export through the engine's C entry, for tests that need another
// extension than gridmint's ".xls":
//
//     parse_main EXPORT CONFIG SETUP_STRING EXTENSION
//
// SHEETFORGE_SAVE_THREADS, as for gridmint, caps the threads of the save.
// Exits 0 when the workbook was built, 1 when the export failed, 2 on wrong use.
#include "sheetforge.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s EXPORT CONFIG SETUP_STRING EXTENSION\n", argv[0]);
        return 2;
    }
    if (const char* threads = std::getenv("SHEETFORGE_SAVE_THREADS")) sheetforge_set_save_threads(std::atoi(threads));
    return sheetforge_parse_main(argv[1], argv[2], argv[3], argv[4]) == 1 ? 0 : 1;
}
