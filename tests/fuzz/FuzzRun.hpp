// The run state a fuzz target needs around the engine's procedures: the
// example configuration loaded as a run loads it, and a private log that
// the target can check for trapped errors.
#pragma once

#include "FuzzSupport.hpp"
#include "RunController.hpp"
#include "RunState.hpp"
#include "Trap.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace sheetforge::fuzz {

// A scratch folder of this process, removed at exit.
inline const std::filesystem::path& ScratchFolder() {
    static const struct Folder {
        std::filesystem::path path;
        Folder() {
            const char* base = std::getenv("TMPDIR");
            path = std::filesystem::path(base && *base ? base : "/tmp") / ("sheetforge-fuzz-" + std::to_string(getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

// The run that holds the example configuration and its message catalogue
// for every input.
inline RunController& ConfiguredRun() {
    static RunController run;
    return run;
}

// Loads the configuration and reads the message catalogue, as a run does
// first; every log entry goes to a log of this process.
inline void StartRun() {
    ThisRun().context.logFile = (ScratchFolder() / "ExportExcel.log").string();
    Require(ConfiguredRun().LoadConfiguration(SHEETFORGE_FUZZ_CONFIG), "the example configuration loads");
    ConfiguredRun().LoadMessages();
}

// A setup for one input: the catalogue and the names of the configuration,
// nothing decided yet.
inline RunSetup FreshSetup() {
    RunSetup setup;
    setup.messages = ConfiguredRun().Setup().messages;
    setup.names = ConfiguredRun().Setup().names;
    return setup;
}

// What the run logged since the last call; the log starts empty again.
inline std::string TakeLog() {
    std::string text;
    {
        std::ifstream log(ThisRun().context.logFile, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }
    if (!text.empty()) std::ofstream(ThisRun().context.logFile, std::ios::binary | std::ios::trunc);
    return text;
}

// Aborts when the run trapped a runtime error: the configured run-error text
// starts every such entry.
inline void RequireNoTrappedError(std::string_view what) {
    const std::string log = TakeLog();
    if (log.find(RunErrorText()) == std::string::npos) return;
    std::cerr << log;
    Require(false, what);
}

}  // namespace sheetforge::fuzz
