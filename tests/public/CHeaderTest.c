/* A C99 program that knows both libraries only by their C headers: it
 * includes sheetforge.h and quillon.h, links both libraries and calls every
 * C function, so a header that is not valid C99, or a function the library
 * does not export, fails the build or this run.
 *
 *     CHeaderTest EXAMPLES_FOLDER
 */
#define _XOPEN_SOURCE 700

#include "quillon.h"
#include "sheetforge.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Failures are counted instead of ending the run, so one run reports each failed check; main turns
   a count above zero into exit status 1. */
static int g_failures = 0;

static void Check(int ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "failed: %s\n", what);
    ++g_failures;
}

/* The length is compared first, because text + length - tail_length would otherwise point before
   the text. With the tail "/PK1.xlsx" of 9 characters, a text of 3 is refused without reaching
   strcmp. */
static int EndsWith(const char* text, const char* tail) {
    size_t length = strlen(text), tail_length = strlen(tail);
    return length >= tail_length && strcmp(text + length - tail_length, tail) == 0;
}

/* Every designator list function, and the error numbers quillon.h promises. */
static void CallsQuillon(void) {
    const char* refs[] = {"R3", "R1", "R2", "C5"};
    quillon_list list;
    /* The list needs no initial value, as quillon_group fills it in. The count is tested before
       the items, so && keeps a short result from being indexed past its end. */
    Check(quillon_group(refs, 4, &list) == 0 && list.count == 2 && strcmp(list.items[0], "C5") == 0 &&
              strcmp(list.items[1], "R1-R3") == 0,
          "quillon_group");
    /* The same struct serves the calls that follow, so each filled list is released before it is
       passed on. */
    quillon_free_list(&list);
    Check(list.items == NULL && list.count == 0, "quillon_free_list empties the list");

    const char* ranges[] = {"R5-R6", "C1"};
    Check(quillon_ungroup(ranges, 2, &list) == 0 && list.count == 3 && strcmp(list.items[2], "R6") == 0,
          "quillon_ungroup");
    quillon_free_list(&list);
    /* A single designator expands to a list of one, and its number loses the leading zero: R05
       comes back as R5. */
    Check(quillon_ungroup_item("R05", &list) == 0 && list.count == 1 && strcmp(list.items[0], "R5") == 0,
          "quillon_ungroup_item");
    quillon_free_list(&list);
    Check(quillon_is_valid_range("R1-R3") == 1 && quillon_is_valid_range("R3-R1") == 0, "quillon_is_valid_range");

    /* Each row pairs an item with the number its expansion must return: 9 for a bad or descending
       end of a range, 13 where the item starts with a digit, and 6 for overflow, which is reported
       at R2000000 although that number would fit into 32 bits. */
    static const struct {
        const char* item;
        long number;
    } failures[] = {
        {"R3-R1", 9}, {"R1-Rx", 9}, {"R1-R", 9}, {"3-X", 13}, {"3-", 13}, {"R1-R2000000", 6},
    };
    for (size_t i = 0; i < sizeof failures / sizeof failures[0]; ++i) {
        const long number = quillon_ungroup_item(failures[i].item, &list);
        /* Three things must hold after a failure: the number is the expected one, the list is
           empty, and the message quotes the item. The message is read before another library call
           could replace it. */
        if (number != failures[i].number || list.count != 0 || !strstr(quillon_last_error(), failures[i].item)) {
            fprintf(stderr, "failed: quillon_ungroup_item(\"%s\") returned %ld (%s), expected %ld\n",
                    failures[i].item, number, quillon_last_error(), failures[i].number);
            ++g_failures;
        }
    }
    Check(quillon_group(NULL, 2, &list) == 5 && quillon_group(refs, 1, NULL) == 5, "5 for a missing list");
}

/* Runs as the library's progress callback; context is the int whose address was registered. Only
   reports of 100 percent count, so the number of steps within a phase does not matter. */
static void CountPhase(void* context, const char* phase, int percent) {
    (void)phase;
    if (percent == 100) ++*(int*)context;
}

static int CopyFile(const char* from, const char* to) {
    FILE* in = fopen(from, "rb");
    FILE* out = fopen(to, "wb");
    char buffer[4096];
    size_t read = 0;
    int ok = in && out;
    while (ok && (read = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, read, out) == read;
    if (in) fclose(in);
    /* Buffered bytes may be written only when the file is closed, so a failing fclose makes the
       copy fail too. */
    if (out && fclose(out) != 0) ok = 0;
    return ok;
}

/* A failed run and its logged lines, then the example built as Office Open
 * XML, watched by a progress observer. */
static void CallsSheetforge(const char* folder, const char* examples) {
    char missing[512], exported[512], config[512];
    snprintf(missing, sizeof missing, "%s/none.xml", folder);
    snprintf(exported, sizeof exported, "%s/item-structure.xml", folder);
    snprintf(config, sizeof config, "%s/config.xml", examples);
    const char* setup =
        "<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PK1</PACKAGE_ID><PROJECT_ID>PR7</PROJECT_ID>"
        "<SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>Std</SETUP_NAME></EXCEL>";

    sheetforge_lines logged;
    /* Comparing the result of strstr with the start of the line demands that the line begins with
       the text, not merely contains it. */
    Check(sheetforge_parse_main_logged(missing, missing, setup, "", &logged) == 0 && logged.count == 1 &&
              strstr(logged.items[0], "INI FILE ") == logged.items[0],
          "sheetforge_parse_main_logged of a missing configuration");
    sheetforge_free_lines(&logged);
    Check(logged.count == 0, "sheetforge_free_lines empties the lines");
    /* Null arguments give a plain failure, and the workbook name is then an empty string that can
       be read without a null check. */
    Check(sheetforge_parse_main(NULL, NULL, NULL, NULL) == 0 && sheetforge_workbook_file()[0] == '\0',
          "sheetforge_parse_main of nothing");

    char source[512];
    /* The example is copied to the temporary folder because the workbook is written beside the
       export file. */
    snprintf(source, sizeof source, "%s/item-structure.xml", examples);
    Check(CopyFile(source, exported), "the example is copied");
    int phases = 0;
    sheetforge_set_progress_observer(CountPhase, &phases);
    Check(sheetforge_parse_main(exported, config, setup, ".xlsx") == 1, "sheetforge_parse_main of the example");
    /* The observer is withdrawn while phases still exists, so the library keeps no pointer to a
       local variable of a finished function. */
    sheetforge_set_progress_observer(NULL, NULL);
    Check(EndsWith(sheetforge_workbook_file(), "/PK1.xlsx") && access(sheetforge_workbook_file(), R_OK) == 0,
          "sheetforge_workbook_file");
    /* Three phases each report 100 percent once. */
    Check(phases == 3, "sheetforge_set_progress_observer");
    Check(strchr(sheetforge_version(), '.') != NULL, "sheetforge_version");
    sheetforge_remove_temporary_files();
}

/* nftw stops at the first result other than zero, so a failed removal ends the walk. remove takes
   both files and empty folders. */
static int RemoveEntry(const char* path, const struct stat* status, int kind, struct FTW* walk) {
    (void)status;
    (void)kind;
    (void)walk;
    return remove(path);
}

/* Exit status 2 means the run could not start, for a wrong argument count or no temporary folder;
   1 means that a check failed. */
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    /* mkdtemp writes the chosen name over the X characters, so this must be a writable array, not
       a pointer to a literal. */
    char folder[] = "/tmp/sheetforge-c-header-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    /* The log goes below a user data folder of this program's own. */
    setenv("APPDATA", folder, 1);

    CallsQuillon();
    CallsSheetforge(folder, argv[1]);

    /* FTW_DEPTH visits the contents before their folder, without which remove would meet folders
       that are not empty. FTW_PHYS does not follow symbolic links, so nothing outside the folder
       is deleted. */
    nftw(folder, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return g_failures == 0 ? 0 : 1;
}
