// A library creatable as "<Lib>.Where": its Path is the file it was loaded
// from, so a test sees which of several copies the loader chose.
#include "DispatchObject.hpp"
#include "MethodName.hpp"
#include "RuntimeError.hpp"

#include <dlfcn.h>

#include <memory>
#include <string_view>

namespace {

class Where final : public automation::DispatchObject {
public:
    automation::Variant Invoke(std::string_view name, std::span<automation::Variant>) override {
        if (!automation::SameMethodName(name, "Path")) automation::Raise(automation::kNotSupported, name);
        Dl_info info{};
        dladdr(reinterpret_cast<void*>(&automation_create_object), &info);
        return automation::Variant(info.dli_fname ? info.dli_fname : "");
    }
};

}  // namespace

extern "C" automation::DispatchObject* automation_create_object(const char* className) {
    if (className && std::string_view(className) == "Where") return std::make_unique<Where>().release();
    return nullptr;
}
