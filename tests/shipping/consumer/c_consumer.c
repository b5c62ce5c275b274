/* Groups designators and runs one export through the installed libraries,
 * from C99 by their C headers; prints the grouped entries and the workbook:
 *
 *     c_consumer EXPORT CONFIG SETUP_STRING
 */
#include <quillon.h>
#include <sheetforge.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const char* refs[] = {"R3", "R1", "R2", "C5"};
    quillon_list entries;
    if (quillon_group(refs, 4, &entries) != 0 || entries.count != 2) return 1;
    printf("c %s,%s\n", entries.items[0], entries.items[1]);
    quillon_free_list(&entries);
    if (!sheetforge_parse_main(argv[1], argv[2], argv[3], "")) return 1;
    printf("workbook %s\n", sheetforge_workbook_file());
    return 0;
}
