// Stands in for the engine library in gridmint's tests: it records the
// arguments of ParseMain in the file $GRIDMINT_RECORD (each followed by a NUL)
// and returns $GRIDMINT_RESULT == "True". A built workbook is named
// /recorded/<package>.xls. With $GRIDMINT_PROGRESS_MS set, ParseMain reports
// each phase at 0, 50 and 100 percent to the observer set by name, pausing
// that many milliseconds after the first report.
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

class RecordingExport final : public automation::DispatchObject {
public:
    automation::Variant Invoke(std::string_view name, std::span<automation::Variant> args) override {
        if (automation::SameMethodName(name, "LogFile")) return automation::Variant("/recorded/ExportExcel.log");
        if (automation::SameMethodName(name, "WorkbookFile")) return automation::Variant(m_workbook);
        if (automation::SameMethodName(name, "Version")) return automation::Variant("0.9.9-recording");
        if (automation::SameMethodName(name, "SetProgressObserver")) {
            automation::RequireArgumentCount(args, 1);
            m_observer = args[0].AsSharedObject();
            return {};
        }
        if (!automation::SameMethodName(name, "ParseMain")) automation::Raise(automation::kNotSupported, name);
        if (const char* file = std::getenv("GRIDMINT_RECORD")) {
            std::ofstream out(file, std::ios::binary);
            for (const automation::Variant& arg : args) out << arg.AsString() << '\0';
        }
        ReportProgress();
        const char* result = std::getenv("GRIDMINT_RESULT");
        const bool built = result && std::string_view(result) == "True";
        m_workbook = built ? "/recorded/PK1.xls" : "";
        return automation::Variant(built);
    }

private:
    void ReportProgress() {
        const char* pause = std::getenv("GRIDMINT_PROGRESS_MS");
        if (!pause || !m_observer) return;
        bool first = true;
        for (const char* phase : {"reading", "building", "saving"}) {
            for (int percent : {0, 50, 100}) {
                std::vector<automation::Variant> report{automation::Variant(phase), automation::Variant(percent)};
                m_observer->Invoke("Progress", report);
                if (first) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
                first = false;
            }
        }
    }

    std::shared_ptr<automation::DispatchObject> m_observer;
    std::string m_workbook;
};

}  // namespace

extern "C" automation::DispatchObject* automation_create_object(const char* className) {
    if (className && std::string_view(className) == "iclsExportExcel")
        return std::make_unique<RecordingExport>().release();
    return nullptr;
}
