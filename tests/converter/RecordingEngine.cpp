// Stands in for the engine library in gridmint's tests: it records the
// arguments of ParseMain and Check in the file $GRIDMINT_RECORD (each followed
// by a NUL); ParseMain returns $GRIDMINT_RESULT == "True". A built workbook is
// named /recorded/PK1.xls, or the path given to SetOutputFile; the log is
// /recorded/ExportExcel.log, or the path given to SetLogFile. Check returns
// the status $GRIDMINT_CHECK_STATUS (0 when unset) and two report lines.
// SetSaveThreads writes its count into the file $GRIDMINT_SAVE_THREADS_RECORD.
//
// With $GRIDMINT_PROGRESS_MS set, ParseMain reports each phase at 0, 50 and
// 100 percent to the observer set by name, pausing that many milliseconds
// after the first report. With $GRIDMINT_MARK set, ParseMain creates that
// file at the moment $GRIDMINT_MARK_AT names ("building": after the building
// phase's 50% report; "renamed": after the saving phase, as when the
// workbook has just been renamed into place) and then pauses
// $GRIDMINT_MARK_MS milliseconds (500 when unset), so that a test can send a
// signal then.
#include "DispatchObject.hpp"
#include "MethodName.hpp"
#include "RuntimeError.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

void Pause(std::string_view milliseconds, int otherwise) {
    const int ms = milliseconds.empty() ? otherwise : std::atoi(std::string(milliseconds).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The test's moment to act, when it asked for this one.
void MarkIfAt(std::string_view moment) {
    if (Environment("GRIDMINT_MARK").empty() || Environment("GRIDMINT_MARK_AT") != moment) return;
    std::ofstream(std::string(Environment("GRIDMINT_MARK"))) << moment;
    Pause(Environment("GRIDMINT_MARK_MS"), 500);
}

void Record(std::span<automation::Variant> args) {
    if (Environment("GRIDMINT_RECORD").empty()) return;
    std::ofstream out(std::string(Environment("GRIDMINT_RECORD")), std::ios::binary);
    for (const automation::Variant& arg : args) out << arg.AsString() << '\0';
}

class RecordingExport final : public automation::DispatchObject {
public:
    automation::Variant Invoke(std::string_view name, std::span<automation::Variant> args) override {
        if (automation::SameMethodName(name, "LogFile")) return automation::Variant(m_logFile);
        if (automation::SameMethodName(name, "WorkbookFile")) return automation::Variant(m_workbook);
        if (automation::SameMethodName(name, "LoggedLines")) return automation::MakeStringArray({});
        if (automation::SameMethodName(name, "Version")) return automation::Variant("0.9.9-recording");
        if (automation::SameMethodName(name, "SetProgressObserver")) {
            automation::RequireArgumentCount(args, 1);
            m_observer = args[0].IsEmpty() ? nullptr : args[0].AsSharedObject();
            return {};
        }
        if (automation::SameMethodName(name, "SetLogFile")) {
            automation::RequireArgumentCount(args, 1);
            m_logFile = args[0].AsString().empty() ? kLogFile : args[0].AsString();
            return {};
        }
        if (automation::SameMethodName(name, "SetOutputFile")) {
            automation::RequireArgumentCount(args, 1);
            m_outputFile = args[0].AsString();
            return {};
        }
        if (automation::SameMethodName(name, "SetSaveThreads")) {
            automation::RequireArgumentCount(args, 1);
            if (!Environment("GRIDMINT_SAVE_THREADS_RECORD").empty())
                std::ofstream(std::string(Environment("GRIDMINT_SAVE_THREADS_RECORD"))) << args[0].AsLong();
            return {};
        }
        if (automation::SameMethodName(name, "Check")) {
            automation::RequireArgumentCount(args, 4);
            Record(args);
            const std::string status(Environment("GRIDMINT_CHECK_STATUS"));
            return automation::Variant(
                automation::VariantArray{automation::Variant(status.empty() ? 0 : std::stoi(status)),
                                         automation::Variant("report line 1"), automation::Variant("report line 2")});
        }
        if (!automation::SameMethodName(name, "ParseMain")) automation::Raise(automation::kNotSupported, name);
        automation::RequireArgumentCount(args, 4);
        Record(args);
        ReportProgress();
        const bool built = Environment("GRIDMINT_RESULT") == "True";
        if (built) MarkIfAt("renamed");
        m_workbook = !built ? "" : m_outputFile.empty() ? "/recorded/PK1.xls" : m_outputFile;
        return automation::Variant(built);
    }

private:
    static constexpr const char* kLogFile = "/recorded/ExportExcel.log";

    void ReportProgress() {
        if (!m_observer) return;
        const std::string_view pause = Environment("GRIDMINT_PROGRESS_MS");
        bool first = true;
        for (const char* phase : {"reading", "building", "saving"}) {
            for (int percent : {0, 50, 100}) {
                if (pause.empty() && Environment("GRIDMINT_MARK").empty()) return;
                std::vector<automation::Variant> report{automation::Variant(phase), automation::Variant(percent)};
                m_observer->Invoke("Progress", report);
                if (first && !pause.empty()) Pause(pause, 0);
                first = false;
                if (std::string_view(phase) == "building" && percent == 50) MarkIfAt("building");
            }
        }
    }

    std::shared_ptr<automation::DispatchObject> m_observer;
    std::string m_workbook;
    std::string m_logFile = kLogFile;
    std::string m_outputFile;
};

}  // namespace

extern "C" automation::DispatchObject* automation_create_object(const char* className) {
    if (className && std::string_view(className) == "iclsExportExcel")
        return std::make_unique<RecordingExport>().release();
    return nullptr;
}

// gridmint calls it from its signal handlers; the stand-in writes no files.
extern "C" AUTOMATION_EXPORT void sheetforge_remove_temporary_files(void) {}
