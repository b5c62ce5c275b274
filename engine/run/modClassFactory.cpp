// The engine library's entry points: creation by class name for the
// automation layer ("Sheetforge.iclsExportExcel", "Sheetforge.clsXMLIniData")
// and the C interface of the export.
#include "DispatchObject.hpp"
#include "MethodName.hpp"
#include "RuntimeError.hpp"
#include "clsXMLIniDataDispatch.hpp"
#include "modGlobals.hpp"
#include "modProgress.hpp"
#include "sheetforge.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using automation::Variant;

constexpr const char* kVersion = SHEETFORGE_VERSION;

// Progress passed on by name: the observer's Progress(phase, percent).
sheetforge::ProgressObserver ByNameObserver(std::shared_ptr<automation::DispatchObject> oObserver) {
    return [oObserver](std::string_view sPhase, int iPercent) {
        std::vector<Variant> args{Variant(sPhase), Variant(iPercent)};
        oObserver->Invoke("Progress", args);
    };
}

// Puts an object's observer in place for one call, and the thread's own back.
class ObserverInPlace {
public:
    explicit ObserverInPlace(const std::shared_ptr<automation::DispatchObject>& oObserver)
        : m_bSet(static_cast<bool>(oObserver)) {
        if (m_bSet) m_previous = sheetforge::SetProgressObserver(ByNameObserver(oObserver));
    }
    ~ObserverInPlace() {
        if (m_bSet) sheetforge::SetProgressObserver(std::move(m_previous));
    }
    ObserverInPlace(const ObserverInPlace&) = delete;
    ObserverInPlace& operator=(const ObserverInPlace&) = delete;

private:
    bool m_bSet;
    sheetforge::ProgressObserver m_previous;
};

// iclsExportExcel called by name. Besides ParseMain it answers LogFile and
// WorkbookFile (the log and the workbook of the last run on this thread, so
// a caller can point its user to them), Version, and SetProgressObserver:
// an object (or Empty to remove it) whose Progress(phase, percent) each
// later ParseMain of this object calls.
class iclsExportExcelDispatch final : public automation::DispatchObject {
public:
    Variant Invoke(std::string_view name, std::span<Variant> args) override {
        if (automation::SameMethodName(name, "ParseMain")) {
            automation::RequireArgumentCount(args, 4);
            ObserverInPlace observing(m_oObserver);
            return Variant(m_oEngine.ParseMain(args[0].AsString(), args[1].AsString(), args[2].AsString(),
                                               args[3].AsString()));
        }
        if (automation::SameMethodName(name, "LogFile")) {
            automation::RequireArgumentCount(args, 0);
            return Variant(sheetforge::ThisRun().context.g_sLogFile);
        }
        if (automation::SameMethodName(name, "WorkbookFile")) {
            automation::RequireArgumentCount(args, 0);
            return Variant(sheetforge::ThisRun().context.g_sWorkbookFile);
        }
        if (automation::SameMethodName(name, "Version")) {
            automation::RequireArgumentCount(args, 0);
            return Variant(kVersion);
        }
        if (automation::SameMethodName(name, "SetProgressObserver")) {
            automation::RequireArgumentCount(args, 1);
            m_oObserver = args[0].IsEmpty() ? nullptr : args[0].AsSharedObject();
            return Variant();
        }
        automation::Raise(automation::kNotSupported, name);
    }

private:

    sheetforge::iclsExportExcel m_oEngine;
    std::shared_ptr<automation::DispatchObject> m_oObserver;
};

std::string_view TextOf(const char* s) { return s ? std::string_view(s) : std::string_view(); }

}  // namespace

extern "C" automation::DispatchObject* automation_create_object(const char* className) {
    const std::string_view sClass = TextOf(className);
    if (sClass == "iclsExportExcel") return std::make_unique<iclsExportExcelDispatch>().release();
    if (sClass == "clsXMLIniData") return sheetforge::NewXMLIniDataDispatch().release();
    return nullptr;
}

// A null argument counts as an empty text.
extern "C" int sheetforge_parse_main(const char* sXFullPath, const char* sXIniFullPath,
                                     const char* sSetupXString, const char* sExtension) {
    sheetforge::iclsExportExcel oEngine;
    return oEngine.ParseMain(TextOf(sXFullPath), TextOf(sXIniFullPath), TextOf(sSetupXString),
                             TextOf(sExtension))
               ? 1
               : 0;
}

extern "C" const char* sheetforge_workbook_file(void) { return sheetforge::ThisRun().context.g_sWorkbookFile.c_str(); }

extern "C" const char* sheetforge_version(void) { return kVersion; }

extern "C" void sheetforge_set_progress_observer(sheetforge_progress_observer observer, void* context) {
    if (!observer) {
        sheetforge::SetProgressObserver(nullptr);
        return;
    }
    sheetforge::SetProgressObserver([observer, context](std::string_view sPhase, int iPercent) {
        observer(context, std::string(sPhase).c_str(), iPercent);
    });
}
