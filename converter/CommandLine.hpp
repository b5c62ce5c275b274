// Gridmint's command line: the eight fields, as one text split at ";" or as
// named options, and the options that say what to do with them.
//
//     const CommandLine line = ParseCommandLine({"-q", "/x/data.xml;/x/cfg.xml;jdoe;PK1;PR7;STRUCTURE;Part;Std"});
//     ... line.fields[0] is "/x/data.xml", line.quiet is true ...
//
// Options come first: an argument is an option when it starts with "-" and
// its name holds no ";" (so a fields text never is one); "--" or the first
// other argument ends them, and the arguments from there on, joined with
// single blanks, are the fields text. A command line gridmint cannot use
// raises a CommandLineError whose text says what is wrong.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// EXPORT, CONFIG, USER, PACKAGE, PROJECT, SPACE, TYPE, SETUP, in this order.
inline constexpr std::size_t kFieldCount = 8;

class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    enum class Action { Export, Check, Help, Version };

    Action action = Action::Export;
    std::array<std::string, kFieldCount> fields;
    // Text after the eighth field of the fields text, which is ignored.
    std::optional<std::string> ignoredText;
    // The fourth argument of ParseMain: "" (the default), ".xls" or ".xlsx".
    std::string extension;
    std::optional<std::string> outputFile, logFile;
    bool quiet = false;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
