#include "DispatchObject.hpp"

#include "RuntimeError.hpp"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace automation {
namespace {

using CreateFunction = DispatchObject* (*)(const char*);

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

    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) Raise(kCantCreateObject, dlerror());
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

void RequireArgumentCount(std::span<Variant> args, std::size_t count) {
    if (args.size() != count) Raise(kWrongArguments);
}

}  // namespace automation
