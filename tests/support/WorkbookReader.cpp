/*
 * Runs the reader script through RunProgram and joins its output and error text, so a failing
 * script shows its message in the compared text; the exit status is not passed on.
 */
#include "WorkbookReader.hpp"

#include "ChildProcess.hpp"

namespace testsupport {

std::string ReadWorkbook(std::string_view listing, const std::filesystem::path& workbook,
                         const std::vector<std::string>& args) {
    std::vector<std::string> argv{SYSTEM_PYTHON, WORKBOOK_READER, std::string(listing), workbook.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The variable keeps Python from leaving bytecode files beside imported modules.
    const ProgramOutcome outcome = RunProgram(argv, {{"PYTHONDONTWRITEBYTECODE", "1"}});
    return outcome.out + outcome.err;
}

}  // namespace testsupport
