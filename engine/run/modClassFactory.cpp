// The engine library's entry points: creation by class name for the
// automation layer ("Sheetforge.iclsExportExcel", "Sheetforge.clsXMLIniData")
// and the C interface of the export.
#include "DispatchObject.hpp"
#include "MethodName.hpp"
#include "RuntimeError.hpp"
#include "clsXMLIniDataDispatch.hpp"
#include "modGlobals.hpp"
#include "sheetforge.hpp"

#include <memory>
#include <string_view>

namespace {

using automation::Variant;

// iclsExportExcel called by name. Besides ParseMain it answers LogFile: the
// log path of the last run on this thread, so a caller can point its user
// to the entries of a failed run.
class iclsExportExcelDispatch final : public automation::DispatchObject {
public:
    Variant Invoke(std::string_view name, std::span<Variant> args) override {
        if (automation::SameMethodName(name, "ParseMain")) {
            automation::RequireArgumentCount(args, 4);
            return Variant(m_oEngine.ParseMain(args[0].AsString(), args[1].AsString(), args[2].AsString(),
                                               args[3].AsString()));
        }
        if (automation::SameMethodName(name, "LogFile")) {
            automation::RequireArgumentCount(args, 0);
            return Variant(sheetforge::ThisRun().context.g_sLogFile);
        }
        automation::Raise(automation::kNotSupported, name);
    }

private:
    sheetforge::iclsExportExcel m_oEngine;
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
