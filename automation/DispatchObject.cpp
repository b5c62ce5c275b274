#include "DispatchObject.hpp"

#include "RuntimeError.hpp"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace automation {
namespace {

using CreateFunction = DispatchObject* (*)(const char*);

// The major version in the runtime names of the libraries this layer loads:
// they are built and shipped together with it.
constexpr int kLibraryMajorVersion = AUTOMATION_LIBRARY_MAJOR_VERSION;

// The real folder of the module (program or library) this code is linked
// into, symbolic links resolved: a program started through a link still
// finds the libraries installed beside or below the program itself.
std::string OwnModuleFolder() {
    Dl_info info{};
    link_map* module = nullptr;
    if (!dladdr1(reinterpret_cast<void*>(&OwnModuleFolder), &info, reinterpret_cast<void**>(&module),
                 RTLD_DL_LINKMAP) ||
        !module)
        return {};
    // The program's own entry has no name; the kernel knows its file.
    const char* file = module->l_name[0] != '\0' ? module->l_name : "/proc/self/exe";
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    return ec ? std::string() : real.parent_path().string() + "/";
}

// The runtime name a distribution ships (lib<name>.so.<major>) comes first,
// the development name (lib<name>.so) second; each is looked for beside the
// calling module, then through the loader's normal search (RPATH,
// LD_LIBRARY_PATH, system paths). Beside comes first because that is what
// RPATH $ORIGIN means, and callers whose dlopen is intercepted (the
// sanitizers) would be searched with someone else's RPATH.
void* OpenLibrary(const std::string& library) {
    const std::string folder = OwnModuleFolder();
    std::string reasons;
    const auto note = [&reasons] { reasons.append(reasons.empty() ? "" : "; ").append(dlerror()); };
    for (const std::string& file : {library + ".so." + std::to_string(kLibraryMajorVersion), library + ".so"}) {
        if (!folder.empty()) {
            const std::string beside = folder + file;
            if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
            // A library that is there but does not load says why.
            if (std::filesystem::exists(beside)) note();
        }
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        note();
    }
    Raise(kCantCreateObject, reasons);
}

// lib<lib in lower case>, without the suffix.
std::string LibraryName(std::string_view library) {
    std::string name = "lib";
    for (char c : library) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

// Libraries stay loaded for the life of the process: objects they created may
// outlive any one caller. The mutex guards the table, not the objects.
CreateFunction LoadCreateFunction(const std::string& library) {
    static std::mutex mutex;
    static std::map<std::string, CreateFunction> loaded;
    std::lock_guard lock(mutex);
    if (auto found = loaded.find(library); found != loaded.end()) return found->second;

    void* handle = OpenLibrary(library);
    auto create = reinterpret_cast<CreateFunction>(dlsym(handle, "automation_create_object"));
    if (!create) Raise(kCantCreateObject, library + " exports no automation_create_object");
    loaded.emplace(library, create);
    return create;
}

}  // namespace

ObjectPtr CreateObject(std::string_view progId) {
    std::size_t dot = progId.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == progId.size())
        Raise(kCantCreateObject, "'" + std::string(progId) + "' is not of the form Lib.Class");
    std::string library = LibraryName(progId.substr(0, dot));
    std::string className(progId.substr(dot + 1));
    CreateFunction create = LoadCreateFunction(library);
    ObjectPtr object(create(className.c_str()));
    if (!object) Raise(kCantCreateObject, library + " has no class '" + className + "'");
    return object;
}

void RequireArgumentCount(std::span<Variant> args, std::size_t count) {
    if (args.size() != count) Raise(kWrongArguments);
}

}  // namespace automation
