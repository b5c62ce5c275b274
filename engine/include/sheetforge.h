/* Sheetforge's C interface: turns an XML export of product data into a
 * formatted workbook. Usable from C99 and C++ (sheetforge.hpp includes it and
 * adds the C++ classes). Link with -lsheetforge.
 *
 *     sheetforge_lines logged;
 *     if (!sheetforge_parse_main_logged(xml, ini, setup, ".xlsx", &logged))
 *         for (size_t i = 0; i < logged.count; ++i) fprintf(stderr, "%s\n", logged.items[i]);
 *     sheetforge_free_lines(&logged);
 *
 * Texts are NUL-terminated UTF-8; a null text counts as empty. Runs, their
 * results and their observers belong to the calling thread. Every failure of
 * a run is written to the log ExportExcel.log in the export folder; nothing
 * is raised or printed to the caller.
 *
 * The setup XML string (setupString) is the context of one run, passed as
 * text, not as a file:
 *
 *     <EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PKG-1001</PACKAGE_ID>
 *     <PROJECT_ID>PRJ-7</PROJECT_ID><SPACE_TYPE>STRUCTURE</SPACE_TYPE>
 *     <OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>Standard BOM</SETUP_NAME></EXCEL>
 *
 *   - The root element is EXCEL (its name is not checked); its six child
 *     elements are looked up by name, so their order does not matter, other elements are ignored
 *     (gridmint adds EXPORTED_LINKS, which the engine does not read), and a
 *     missing element reads as "". Each value is the element's text with
 *     leading and trailing white space removed.
 *   - SPACE_TYPE is always read: "STRUCTURE" (one top object and everything
 *     below it) or "COLLECTION" (every top object), exactly, in upper case.
 *   - OBJECT_TYPE is always read: the configuration's custom name of parts,
 *     documents or folders (Part, Document, Folder in examples/config.xml),
 *     compared exactly, tested in that order.
 *   - USER_NAME, PACKAGE_ID, PROJECT_ID and SETUP_NAME are read only when the
 *     configuration's EXL_CAPTION_LBL section names them as caption entries;
 *     the second caption value names the workbook.
 *   - Values are XML text: write & < > as &amp; &lt; &gt; (gridmint escapes
 *     every field). A string that does not parse, a SPACE_TYPE or OBJECT_TYPE
 *     that is missing, empty or none of the allowed values, or a
 *     configuration without caption entries fails the run with the
 *     configured setup-string message in the log.
 *
 * The extension (extension) names the workbook's format: "" or ".xls" a
 * legacy workbook (a sheet past 65,536 rows or 256 columns is saved as Office
 * Open XML under that name, and the log says why), ".xlsx" Office Open XML.
 * Letter case does not matter and a missing dot is added ("XLSX" is
 * ".xlsx"); any other extension fails the run at its start, with a log entry
 * naming the two allowed ones, and nothing is written.
 */
#ifndef SHEETFORGE_H
#define SHEETFORGE_H

#include <stddef.h>

/* Marks the library's public classes and functions; everything else in it
 * is hidden. */
#define SHEETFORGE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sheetforge_lines {
    char** items; /* `count` NUL-terminated UTF-8 texts */
    size_t count;
} sheetforge_lines;

/* The export entry: the export data file (the workbook goes beside it), the
 * configuration file, the setup XML string and the extension described
 * above. 1 when the workbook was built, else 0. */
SHEETFORGE_API int sheetforge_parse_main(const char* exportPath, const char* configPath, const char* setupString,
                                         const char* extension);

/* The same, and *logged receives the lines this run appended to the log
 * (empty when it logged nothing); release them with sheetforge_free_lines.
 * A null `logged` is allowed. */
SHEETFORGE_API int sheetforge_parse_main_logged(const char* exportPath, const char* configPath, const char* setupString,
                                                const char* extension, sheetforge_lines* logged);

/* Checks a configuration and an export as a run would, without saving the
 * workbook and without writing anything at all (no log line, no temporary
 * file). Returns 0 when a run would succeed without warnings, 1 when it would
 * fail, 3 when it would succeed with warnings; *lines receives the report
 * (*count lines: a heading, the problems, then the details), released with
 * sheetforge_free_lines on a sheetforge_lines {*lines, *count}. */
SHEETFORGE_API int sheetforge_check(const char* exportPath, const char* configPath, const char* setupString,
                                    const char* extension, char*** lines, size_t* count);

/* The log file of the following runs on this thread; "" or null for the
 * default log in the export folder. */
SHEETFORGE_API void sheetforge_set_log_file(const char* path);

/* The workbook path of the following runs on this thread; "" or null to
 * derive it beside the export as usual. It is checked as the derived one is
 * (never an input file, its folder writable), and its extension names the
 * format. */
SHEETFORGE_API void sheetforge_set_output_file(const char* path);

/* Releases lines filled by sheetforge_parse_main_logged; empty lines are fine. */
SHEETFORGE_API void sheetforge_free_lines(sheetforge_lines* lines);

/* Removes the temporary files the saves of every thread are writing now.
 * Async-signal-safe: for hosts with signal handlers of their own, to call
 * from their SIGINT, SIGTERM or SIGHUP handler before the process ends. (The
 * old workbook is never touched until a complete new one replaces it, so
 * after this nothing of the interrupted run remains.) */
SHEETFORGE_API void sheetforge_remove_temporary_files(void);

/* The path of the workbook the last run on this thread built, "" when it
 * built none. Valid until the next run on this thread. */
SHEETFORGE_API const char* sheetforge_workbook_file(void);

/* The engine's version, "major.minor.patch". */
SHEETFORGE_API const char* sheetforge_version(void);

/* At most `threads` threads compress every later Office Open XML save of the
 * process, beside the saving thread; 0 (the default) or less: as many as the
 * processors the process may run on allow. The workbook's bytes are the same
 * whatever the number. */
SHEETFORGE_API void sheetforge_set_save_threads(int threads);

/* Progress of the runs on this thread. The observer is called on the running
 * thread whenever the phase or its percentage (0 to 100) changes; the phases
 * come in this order: "reading" (the export file), "building" (the sheet),
 * "saving" (the workbook). A run that fails early may skip phases. A null
 * observer removes the one set before. */
typedef void (*sheetforge_progress_observer)(void* context, const char* phase, int percent);
SHEETFORGE_API void sheetforge_set_progress_observer(sheetforge_progress_observer observer, void* context);

#ifdef __cplusplus
}
#endif

#endif /* SHEETFORGE_H */
