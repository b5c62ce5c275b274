/*
 * Runs an export in a forked child and reads back what it left on disk. A test creates an
 * ExportFolder, gets its inputs from SetupString and Config, and passes RunExport as the body to
 * RunInChild, which reports how the child ended and what it used. Afterwards the test reads the
 * log through the folder and the result through ReadWorkbook. Parent and child share no memory
 * after the fork, so results come back only as the exit status, the resource usage and files in
 * that folder.
 */
#include "ReliabilitySupport.hpp"

#include "sheetforge.hpp"

#include <pugixml.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace reliability {
namespace {

// Works character by character, so an ampersand it adds is not escaped again: A&B becomes A&amp;B.
// Control characters and NUL pass unchanged, which lets tests put them into a setup string.
std::string Escape(std::string_view value) {
    std::string escaped;
    for (char c : value) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string Element(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ">" + Escape(value) + "</" + std::string(name) + ">";
}

// The next code point of UTF-8 text at i, or -1 when the bytes there are no
// valid UTF-8 (overlong forms and surrogates included).
long NextCodePoint(std::string_view text, std::size_t& i) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would turn negative and the
    // shifts and comparisons below would fail.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The top bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A
    // continuation byte such as 0x82 fits no pattern and yields 0.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return -1;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC it is 0x0F, leaving 2; the
    // loop then makes 2 * 64 + 2 = 130 and 130 * 64 + 44 = 8364, which is U+20AC.
    long cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length, the smallest value that needs that many bytes. C0 AF decodes to 0x2F,
    // below 0x80, and is rejected as overlong.
    static constexpr long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    // Moves on only after success, so on failure i still points at the offending sequence.
    i += length;
    return cp;
}

// Empty when the text holds only characters XML 1.0 allows, in valid UTF-8.
std::string BadCharacter(std::string_view text) {
    // Has no increment of its own: NextCodePoint advances i by one to four bytes, or the function
    // returns.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const long cp = NextCodePoint(text, i);
        if (cp < 0) return "invalid UTF-8 at byte " + std::to_string(at);
        if ((cp < 0x20 && cp != 0x9 && cp != 0xA && cp != 0xD) || cp == 0xFFFE || cp == 0xFFFF)
            return "character U+" + std::to_string(cp) + " (decimal) not allowed in XML at byte " + std::to_string(at);
    }
    return {};
}

}  // namespace

std::string SetupString(const SetupFields& f) {
    return "<EXCEL>" + Element("USER_NAME", f.user) + Element("PACKAGE_ID", f.package) +
           Element("PROJECT_ID", f.project) + Element("SPACE_TYPE", f.space) + Element("OBJECT_TYPE", f.type) +
           Element("SETUP_NAME", f.setup) +
           "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/>"
           "<LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

ExportFolder::ExportFolder() { fs::create_directories(LogFile().parent_path()); }

// Has to match the place where the engine writes its log below APPDATA, which RunExport points at
// this folder.
fs::path ExportFolder::LogFile() const {
    return AppData() / "Corvane" / "Addin Modules" / "Bundlery" / "Export" / "ExportExcel.log";
}

std::string ExportFolder::Log() const { return ReadFile(LogFile()); }

// Replaces the first occurrence of each key, in key order, so a later key also sees text put in by
// an earlier one. A key that is not found throws, so a test cannot run unnoticed on an unchanged
// configuration. The hash in the file name lets several configurations stand side by side in one
// folder.
std::string ExportFolder::Config(const std::map<std::string, std::string>& replace) const {
    std::string text = ReadFile(SHEETFORGE_SOURCE_DIR "/examples/config.xml");
    for (const auto& [from, to] : replace) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::runtime_error("not in the configuration: " + from);
        text.replace(at, from.size(), to);
    }
    const fs::path path = Path() / ("config-" + std::to_string(std::hash<std::string>{}(text)) + ".xml");
    WriteFile(path, text);
    return path.string();
}

std::string ChildOutcome::Describe() const {
    std::ostringstream text;
    if (timedOut) text << "timed out, ";
    if (exited) text << "exit code " << exitCode;
    else text << "killed by signal " << signal;
    text << ", " << seconds << " s, peak memory " << maxRssKb / 1024 << " MB";
    return text.str();
}

// Resident memory of this process now, in KiB.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    // If the file cannot be read, resident stays 0 and nothing is subtracted from the child's
    // peak. With pages of 4,096 bytes, 1,000 pages make 4,000 KiB.
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Polls instead of blocking, so that it can enforce the timeout and call watch while the child
// runs. The watch function is called until it first returns false.
ChildOutcome RunInChild(const std::function<int()>& body, std::chrono::milliseconds timeout,
                        const std::function<bool(pid_t)>& watch) {
    // The child starts with the pages of this process; only its own growth counts.
    const long inheritedKb = ResidentKb();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int code = 3;
        try {
            code = body();
        } catch (...) {
            // An exception that escapes the body gets its own code, so it cannot pass for a
            // refused export, which is 1.
            code = 4;
        }
        // Ends the child at once, without static destructors or exit handlers; returning instead
        // would carry on with a second copy of the test run.
        std::_Exit(code);
    }
    ChildOutcome outcome;
    bool watching = static_cast<bool>(watch);
    int status = 0;
    rusage usage{};
    while (true) {
        // wait4 delivers the resource usage of this one child along with its status. It comes
        // before the timeout check, so a child that has already ended is not reported as timed
        // out.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() - start > timeout) {
            outcome.timedOut = true;
            kill(pid, SIGKILL);
            // Blocks until the killed child is collected, which avoids a zombie and still fills in
            // status and usage.
            wait4(pid, &status, 0, &usage);
            break;
        }
        if (watching) watching = watch(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(watching ? 1 : 5));
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Linux gives ru_maxrss in KiB. An inherited 150,000 and a peak of 180,000 leave 30,000; a
    // peak below the inherited size counts as 0.
    outcome.maxRssKb = std::max(0L, usage.ru_maxrss - inheritedKb);
    return outcome;
}

// Meant to run inside RunInChild: setenv changes the whole process, and in the child that change
// ends with it. The result of ParseMain becomes the exit code, 0 for True and 1 for False.
int RunExport(const ExportFolder& folder, const std::string& exportPath, const std::string& configPath,
              const std::string& setup, std::string_view extension) {
    setenv("APPDATA", folder.AppData().c_str(), 1);
    sheetforge::iclsExportExcel engine;
    return engine.ParseMain(exportPath, configPath, setup, extension) ? 0 : 1;
}

// Returns an empty string when the part is missing, which ReadWorkbook takes as a sign of an
// incomplete workbook.
std::string WorkbookContent::Sheet() const {
    auto found = parts.find("xl/worksheets/sheet1.xml");
    return found == parts.end() ? std::string() : found->second;
}

std::string WorkbookContent::SharedStrings() const {
    auto found = parts.find("xl/sharedStrings.xml");
    return found == parts.end() ? std::string() : found->second;
}

// Works in two passes: first it unpacks all entries, then it checks the XML parts. The first pass
// stops at the first entry it cannot read and returns that failure with the parts read so far.
WorkbookContent ReadWorkbook(const fs::path& path) {
    WorkbookContent content;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        content.failure = "not a zip package (missing or truncated)";
        return content;
    }
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            content.failure = "unreadable entry";
            break;
        }
        std::string data;
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data.append(buffer, n);
        // A negative count is a read error. Closing the entry also compares the checksum of the
        // data just read, so damage that still unpacks is found here.
        if (n < 0 || unzCloseCurrentFile(zip) != UNZ_OK) {
            content.failure = std::string("damaged entry ") + name;
            break;
        }
        content.parts[name] = std::move(data);
    }
    unzClose(zip);
    if (!content.failure.empty()) return content;
    if (content.Sheet().empty()) content.failure = "no worksheet part";
    for (const auto& [name, data] : content.parts) {
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        // Checked separately because pugixml does not reject invalid UTF-8 or forbidden control
        // characters while parsing.
        if (std::string bad = BadCharacter(data); !bad.empty()) {
            content.failure = name + ": " + bad;
            break;
        }
        pugi::xml_document doc;
        if (pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size()); !parsed) {
            content.failure = name + ": " + parsed.description();
            break;
        }
    }
    content.complete = content.failure.empty();
    return content;
}

// Settled at compile time. Sanitizers add memory of their own for bookkeeping, so callers raise
// their limits when this is true.
bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

}  // namespace reliability
