// A program run as a child process, with what it printed and how it ended.
//
//     auto outcome = testsupport::RunProgram({GRIDMINT, "a;b"}, {{"APPDATA", "/tmp/x"}});
//     EXPECT_EQ(outcome.status, 2) << outcome.err;
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramOutcome {
    int status = -1;  // the exit status; -1 when the program was killed by a signal
    std::string out, err;
};

// Runs argv[0] (a path, no search) with the arguments argv[1...], in this
// process's environment with `env` set on top of it; waits for it to end.
ProgramOutcome RunProgram(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env = {});

}  // namespace testsupport
