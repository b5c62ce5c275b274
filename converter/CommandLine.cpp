/*
 * Parses the arguments in two stages: first the options, looked up in one table, then whatever is
 * left as the fields text. The eight fields come from one of the two sources, never from a mix.
 * Each problem found ends parsing with a CommandLineError, so a CommandLine that is returned has
 * passed all the checks here.
 */
#include "CommandLine.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace {

enum class OptionKind { Field, Output, Format, Log, Quiet, Check, Help, Version };

struct OptionSpec {
    std::string_view name;
    std::string_view shortName;  // "" for none
    OptionKind kind;
    // Index into CommandLine::fields, so the table has to follow the order EXPORT to SETUP; the
    // other kinds leave it 0 and unread.
    std::size_t field;  // for OptionKind::Field
};

constexpr OptionSpec kOptions[] = {
    {"--export", "", OptionKind::Field, 0},    {"--config", "", OptionKind::Field, 1},
    {"--user", "", OptionKind::Field, 2},      {"--package", "", OptionKind::Field, 3},
    {"--project", "", OptionKind::Field, 4},   {"--space", "", OptionKind::Field, 5},
    {"--type", "", OptionKind::Field, 6},      {"--setup", "", OptionKind::Field, 7},
    {"--output", "-o", OptionKind::Output, 0}, {"--format", "", OptionKind::Format, 0},
    {"--log", "", OptionKind::Log, 0},         {"--quiet", "-q", OptionKind::Quiet, 0},
    {"--check", "", OptionKind::Check, 0},     {"--help", "-h", OptionKind::Help, 0},
    {"--version", "", OptionKind::Version, 0},
};

// A new kind that needs a value must be added here: ParseCommandLine dereferences the value for
// these kinds without a further test.
bool TakesValue(OptionKind kind) {
    return kind == OptionKind::Field || kind == OptionKind::Output || kind == OptionKind::Format ||
           kind == OptionKind::Log;
}

// Being noreturn, it can stand at the end of SpecOf and ExtensionOf in place of a return value.
[[noreturn]] void Refuse(const std::string& reason) { throw CommandLineError(reason + " (see gridmint --help)"); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "--name=value" names the option by what stands before "=".
std::string_view NameOf(std::string_view arg) { return arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg; }

bool IsOption(std::string_view arg) {
    // Only the name is searched for ";": "--user=a;b" is an option, while "-x;b" is the start of a
    // fields text. A lone "-" is no option either.
    return arg.size() > 1 && arg[0] == '-' && NameOf(arg).find(';') == std::string_view::npos;
}

// Names must match in full, abbreviations are unknown options. The reference points into the
// static table and stays valid.
const OptionSpec& SpecOf(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name || (!spec.shortName.empty() && name == spec.shortName)) return spec;
    Refuse("unknown option " + Quoted(name));
}

std::string ExtensionOf(std::string_view format) {
    std::string lower(format);
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "xls" || lower == "xlsx") return "." + lower;
    Refuse("--format takes xls or xlsx, not " + Quoted(format));
}

// The fields text split at every ";"; text after the eighth field is kept
// apart so that a warning can name it.
void SplitFieldsText(std::string_view text, CommandLine& line) {
    // count is the index of the field being cut. Eight fields without a further ";" break out at
    // 7; a ";" after the eighth lets the loop run to 8 and sets ignoredText, even to an empty text
    // when nothing follows. "a;b" breaks out at 1 and is reported as 2 fields.
    std::size_t count = 0, start = 0;
    for (; count < kFieldCount; ++count) {
        const std::size_t separator = text.find(';', start);
        line.fields[count] = text.substr(start, separator - start);
        if (separator == std::string_view::npos) break;
        start = separator + 1;
        if (count == kFieldCount - 1) line.ignoredText = std::string(text.substr(start));
    }
    if (count < kFieldCount - 1)
        throw CommandLineError("the command line has " + std::to_string(count + 1) +
                               " field(s) separated by \";\", eight are needed (see gridmint --help)");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Holds the long names from the table, so "-o" followed by "--output" counts as given twice.
    std::set<std::string_view> given;
    bool fieldOptions = false;
    std::size_t i = 0;
    for (; i < args.size() && IsOption(args[i]); ++i) {
        const std::string& arg = args[i];
        // Has to come before the lookup, which would refuse "--" as unknown. Stepping past it
        // keeps it out of the fields text.
        if (arg == "--") {
            ++i;
            break;
        }
        const std::string_view name = NameOf(arg);
        const OptionSpec& spec = SpecOf(name);
        if (!given.insert(spec.name).second) Refuse("option " + Quoted(spec.name) + " is given twice");
        std::optional<std::string> value;
        // "--user=" gives an empty value, which is not the same as none: the next argument is then
        // left alone.
        if (name.size() < arg.size()) value = arg.substr(name.size() + 1);
        if (TakesValue(spec.kind) && !value) {
            if (i + 1 == args.size()) Refuse("option " + Quoted(name) + " needs a value");
            // The next argument is taken whatever it looks like, so "--output -q" writes to a file
            // named "-q" and does not set quiet.
            value = args[++i];
        }
        if (!TakesValue(spec.kind) && value) Refuse("option " + Quoted(name) + " takes no value");
        switch (spec.kind) {
        case OptionKind::Field:
            line.fields[spec.field] = *value;
            fieldOptions = true;
            break;
        case OptionKind::Output: line.outputFile = *value; break;
        case OptionKind::Format: line.extension = ExtensionOf(*value); break;
        case OptionKind::Log: line.logFile = *value; break;
        case OptionKind::Quiet: line.quiet = true; break;
        case OptionKind::Check: line.action = CommandLine::Action::Check; break;
        case OptionKind::Help:
        // What was parsed so far is dropped and what follows is not looked at. An error further
        // left has already been thrown, so "--bogus --help" is still refused.
        case OptionKind::Version:
            // Asked for anywhere, they are all that is done.
            line = CommandLine();
            line.action = spec.kind == OptionKind::Help ? CommandLine::Action::Help : CommandLine::Action::Version;
            return line;
        }
    }

    if (i < args.size()) {
        if (fieldOptions) Refuse("the fields are given both as options and as the text " + Quoted(args[i]));
        std::string text;
        // Puts a text the shell split at blanks together again: "/x/my" and "data.xml;..." become
        // "/x/my data.xml;...".
        for (std::size_t first = i; i < args.size(); ++i) text.append(i > first ? " " : "").append(args[i]);
        SplitFieldsText(text, line);
    } else if (!fieldOptions) {
        Refuse("no fields: give them as one text 'EXPORT;CONFIG;USER;PACKAGE;PROJECT;SPACE;TYPE;SETUP' or as options");
    } else {
        // Only the presence of the option is tested, so "--export=" passes with an empty path.
        for (std::string_view required : {"--export", "--config"})
            if (!given.contains(required)) Refuse("option " + Quoted(required) + " is needed");
    }
    return line;
}
