// The run state a fuzz target needs around the engine's procedures: the
// example configuration loaded as a run loads it, and a private log that
// the target can check for trapped errors.
#pragma once

#include "FuzzSupport.hpp"
#include "clsXMLIniData.hpp"
#include "RunState.hpp"
#include "MessageCatalogue.hpp"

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

// Loads the configuration into configuration and reads the message catalogue;
// every log entry goes to a log of this process.
inline void StartRun() {
    ThisRun().context.logFile = (ScratchFolder() / "ExportExcel.log").string();
    ThisRun().context.configuration = std::make_unique<clsXMLIniData>();
    std::string errorText;
    Require(ThisRun().context.configuration->LoadXDoc(SHEETFORGE_FUZZ_CONFIG, errorText),
            "the example configuration loads");
    LoadMessageCatalogue();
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
    if (log.find(ThisRun().messages.runError) == std::string::npos) return;
    std::cerr << log;
    Require(false, what);
}

}  // namespace sheetforge::fuzz
