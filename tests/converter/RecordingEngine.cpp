// Stands in for the engine library in gridmint's tests: it records the
// arguments of ParseMain in the file $GRIDMINT_RECORD (each followed by a NUL)
// and returns $GRIDMINT_RESULT == "True".
#include "DispatchObject.hpp"
#include "RuntimeError.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>

namespace {

class RecordingExport final : public automation::DispatchObject {
public:
    automation::Variant Invoke(std::string_view name, std::span<automation::Variant> args) override {
        if (name == "LogFile") return automation::Variant("/recorded/ExportExcel.log");
        if (name != "ParseMain") automation::Raise(automation::kNotSupported, name);
        if (const char* file = std::getenv("GRIDMINT_RECORD")) {
            std::ofstream out(file, std::ios::binary);
            for (const automation::Variant& arg : args) out << arg.AsString() << '\0';
        }
        const char* result = std::getenv("GRIDMINT_RESULT");
        return automation::Variant(result && std::string_view(result) == "True");
    }
};

}  // namespace

extern "C" automation::DispatchObject* automation_create_object(const char* className) {
    if (className && std::string_view(className) == "iclsExportExcel")
        return std::make_unique<RecordingExport>().release();
    return nullptr;
}
