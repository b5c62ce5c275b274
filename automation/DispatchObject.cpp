#include "DispatchObject.hpp"

#include "RuntimeError.hpp"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace automation {
namespace {

using CreateFunction = DispatchObject* (*)(const char*);

// The folder of the module (program or library) this code is linked into.
std::string OwnModuleFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnModuleFolder), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The loader's normal search first; then beside the calling module, which is
// what RPATH $ORIGIN means, for callers whose dlopen is intercepted (the
// sanitizers) and so searched with someone else's RPATH.
void* OpenLibrary(const std::string& file) {
    if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    std::string reason = dlerror();
    std::string folder = OwnModuleFolder();
    if (!folder.empty())
        if (void* handle = dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    Raise(kCantCreateObject, reason);
}

std::string LibraryFileName(std::string_view library) {
    std::string file = "lib";
    for (char c : library) file += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return file + ".so";
}

// Libraries stay loaded for the life of the process: objects they created may
// outlive any one caller. The mutex guards the table, not the objects.
CreateFunction LoadCreateFunction(const std::string& file) {
    static std::mutex mutex;
    static std::map<std::string, CreateFunction> loaded;
    std::lock_guard lock(mutex);
    if (auto found = loaded.find(file); found != loaded.end()) return found->second;

    void* handle = OpenLibrary(file);
    auto create = reinterpret_cast<CreateFunction>(dlsym(handle, "automation_create_object"));
    if (!create) Raise(kCantCreateObject, file + " exports no automation_create_object");
    loaded.emplace(file, create);
    return create;
}

}  // namespace

ObjectPtr CreateObject(std::string_view progId) {
    std::size_t dot = progId.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == progId.size())
        Raise(kCantCreateObject, "'" + std::string(progId) + "' is not of the form Lib.Class");
    std::string file = LibraryFileName(progId.substr(0, dot));
    std::string className(progId.substr(dot + 1));
    CreateFunction create = LoadCreateFunction(file);
    ObjectPtr object(create(className.c_str()));
    if (!object) Raise(kCantCreateObject, file + " has no class '" + className + "'");
    return object;
}

void* FindLibraryFunction(std::string_view progId, const char* symbol) {
    const std::string file = LibraryFileName(progId.substr(0, progId.find('.')));
    // Loaded once more only counts up the loader's reference: the library
    // stays loaded for the life of the process anyway.
    return dlsym(OpenLibrary(file), symbol);
}

void RequireArgumentCount(std::span<Variant> args, std::size_t count) {
    if (args.size() != count) Raise(kWrongArguments);
}

}  // namespace automation
