// The engine library's entry points: creation by class name for the
// automation layer ("Sheetforge.iclsExportExcel", "Sheetforge.clsXMLIniData")
// and the C interface of the export.
#include "DispatchObject.hpp"
#include "DispatchTable.hpp"
#include "HostSaveSettings.hpp"
#include "RuntimeError.hpp"
#include "TemporaryFiles.hpp"
#include "ConfigurationDispatch.hpp"
#include "ExportCheck.hpp"
#include "RunState.hpp"
#include "Progress.hpp"
#include "sheetforge.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using automation::Variant;

constexpr const char* kVersion = SHEETFORGE_VERSION;
// More compressing threads than this are never asked for.
constexpr std::int64_t kMostSaveThreads = 1024;

// The host's thread count for the saves: 0 or less, as many as the
// processors allow.
void SetSaveThreads(std::int64_t threads) {
    sheetforge::xl::SetHostSaveThreads(static_cast<unsigned>(std::clamp<std::int64_t>(threads, 0, kMostSaveThreads)));
}

// Progress passed on by name: the observer's Progress(phase, percent).
sheetforge::ProgressObserver ByNameObserver(std::shared_ptr<automation::DispatchObject> observerObject) {
    return [observerObject](std::string_view phase, int percent) {
        std::vector<Variant> args{Variant(phase), Variant(percent)};
        observerObject->Invoke("Progress", args);
    };
}

// Puts an object's observer in place for one call, and the thread's own back.
class ObserverInPlace {
public:
    explicit ObserverInPlace(const std::shared_ptr<automation::DispatchObject>& observerObject)
        : m_set(static_cast<bool>(observerObject)) {
        if (m_set) m_previous = sheetforge::SetProgressObserver(ByNameObserver(observerObject));
    }
    ~ObserverInPlace() {
        if (m_set) sheetforge::SetProgressObserver(std::move(m_previous));
    }
    ObserverInPlace(const ObserverInPlace&) = delete;
    ObserverInPlace& operator=(const ObserverInPlace&) = delete;

private:
    bool m_set;
    sheetforge::ProgressObserver m_previous;
};

// iclsExportExcel called by name. Besides ParseMain it answers LogFile and
// WorkbookFile (the log and the workbook of the last run on this thread, so
// a caller can point its user to them), LoggedLines (the lines that run
// appended to the log, an array of texts, so a caller can show why a run
// failed or what it noted), Version, SetProgressObserver: an object (or
// Empty to remove it) whose Progress(phase, percent) each later ParseMain of
// this object calls, Check (the report of a run that writes nothing: a Long
// status, then its lines), SetLogFile and SetOutputFile (the log and the
// workbook of the later runs on this thread; "" for the defaults), and
// SetSaveThreads(n): at most n threads compress every later save of the
// process (0: as many as the processors allow).
class iclsExportExcelDispatch final : public automation::DispatchObject {
public:
    Variant Invoke(std::string_view name, automation::Args args) override;

    sheetforge::iclsExportExcel m_engine;
    std::shared_ptr<automation::DispatchObject> m_observer;
};

using Self = iclsExportExcelDispatch;

constexpr std::array<automation::Method<Self>, 10> kExportMethods{{
    {"ParseMain", 4, 4,
     [](Self& self, automation::Args args) {
         ObserverInPlace observing(self.m_observer);
         return Variant(
             self.m_engine.ParseMain(args[0].AsString(), args[1].AsString(), args[2].AsString(), args[3].AsString()));
     }},
    {"LogFile", 0, 0, [](Self&, automation::Args) { return Variant(sheetforge::ThisRun().context.logFile); }},
    {"WorkbookFile", 0, 0, [](Self&, automation::Args) { return Variant(sheetforge::ThisRun().context.workbookFile); }},
    {"Version", 0, 0, [](Self&, automation::Args) { return Variant(kVersion); }},
    {"SetProgressObserver", 1, 1,
     [](Self& self, automation::Args args) {
         self.m_observer = args[0].IsEmpty() ? nullptr : args[0].AsSharedObject();
         return Variant();
     }},
    {"LoggedLines", 0, 0,
     [](Self& self, automation::Args) { return automation::MakeStringArray(self.m_engine.LoggedLines()); }},
    {"Check", 4, 4,
     [](Self&, automation::Args args) {
         const sheetforge::CheckReport report = sheetforge::ExportCheck().Run(args[0].AsString(), args[1].AsString(),
                                                                              args[2].AsString(), args[3].AsString());
         std::vector<Variant> result{Variant(report.status)};
         for (const std::string& line : report.lines) result.emplace_back(line);
         return Variant(std::move(result));
     }},
    {"SetLogFile", 1, 1,
     [](Self&, automation::Args args) {
         sheetforge::ThisHost().logFile = args[0].AsString();
         return Variant();
     }},
    {"SetOutputFile", 1, 1,
     [](Self&, automation::Args args) {
         sheetforge::ThisHost().outputFile = args[0].AsString();
         return Variant();
     }},
    {"SetSaveThreads", 1, 1,
     [](Self&, automation::Args args) {
         SetSaveThreads(args[0].AsLong());
         return Variant();
     }},
}};

Variant iclsExportExcelDispatch::Invoke(std::string_view name, automation::Args args) {
    return automation::CallByName(*this, "iclsExportExcel", kExportMethods, name, args);
}

std::string_view TextOf(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// Lines in C memory (malloc), for sheetforge_free_lines. Nothing when memory
// runs out: the run's result still stands.
sheetforge_lines CopyLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return {nullptr, 0};
    auto** items = static_cast<char**>(std::calloc(lines.size(), sizeof(char*)));
    if (!items) return {nullptr, 0};
    sheetforge_lines copy{items, lines.size()};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        items[i] = static_cast<char*>(std::malloc(lines[i].size() + 1));
        if (!items[i]) {
            sheetforge_free_lines(&copy);
            return {nullptr, 0};
        }
        std::memcpy(items[i], lines[i].c_str(), lines[i].size() + 1);
    }
    return copy;
}

}  // namespace

extern "C" automation::DispatchObject* automation_create_object(const char* className) {
    const std::string_view classText = TextOf(className);
    if (classText == "iclsExportExcel") return std::make_unique<iclsExportExcelDispatch>().release();
    if (classText == "clsXMLIniData") return sheetforge::NewConfigurationDispatch().release();
    return nullptr;
}

extern "C" int sheetforge_parse_main(const char* exportPath, const char* configPath, const char* setupString,
                                     const char* extension) {
    return sheetforge_parse_main_logged(exportPath, configPath, setupString, extension, nullptr);
}

extern "C" const char* sheetforge_workbook_file(void) { return sheetforge::ThisRun().context.workbookFile.c_str(); }

extern "C" const char* sheetforge_version(void) { return kVersion; }

extern "C" void sheetforge_set_save_threads(int threads) { SetSaveThreads(threads); }

extern "C" void sheetforge_set_progress_observer(sheetforge_progress_observer observer, void* context) {
    if (!observer) {
        sheetforge::SetProgressObserver(nullptr);
        return;
    }
    sheetforge::SetProgressObserver([observer, context](std::string_view phase, int percent) {
        observer(context, std::string(phase).c_str(), percent);
    });
}

extern "C" int sheetforge_parse_main_logged(const char* exportPath, const char* configPath, const char* setupString,
                                            const char* extension, sheetforge_lines* logged) {
    if (logged) *logged = {nullptr, 0};
    sheetforge::iclsExportExcel engine;
    const bool built = engine.ParseMain(TextOf(exportPath), TextOf(configPath), TextOf(setupString), TextOf(extension));
    if (logged) *logged = CopyLines(engine.LoggedLines());
    return built ? 1 : 0;
}

extern "C" void sheetforge_free_lines(sheetforge_lines* lines) {
    if (!lines) return;
    for (std::size_t i = 0; i < lines->count; ++i) std::free(lines->items[i]);
    std::free(static_cast<void*>(lines->items));
    *lines = {nullptr, 0};
}

extern "C" int sheetforge_check(const char* export_path, const char* config_path, const char* setup,
                                const char* extension, char*** lines, size_t* count) {
    if (lines) *lines = nullptr;
    if (count) *count = 0;
    const sheetforge::CheckReport report =
        sheetforge::ExportCheck().Run(TextOf(export_path), TextOf(config_path), TextOf(setup), TextOf(extension));
    if (lines && count) {
        const sheetforge_lines copy = CopyLines(report.lines);
        *lines = copy.items;
        *count = copy.count;
    }
    return report.status;
}

extern "C" void sheetforge_set_log_file(const char* path) {
    sheetforge::ThisHost().logFile = std::string(TextOf(path));
}

extern "C" void sheetforge_set_output_file(const char* path) {
    sheetforge::ThisHost().outputFile = std::string(TextOf(path));
}

extern "C" void sheetforge_remove_temporary_files(void) { sheetforge::xl::RemoveTemporaryFilesNow(); }
