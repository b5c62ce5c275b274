// Objects callable by method name, and creation by programmatic identifier.
//
// A programmatic identifier "Lib.Class" names the shared library
// lib<lib in lower case>: its runtime name lib<lib>.so.<major> first, its
// development name lib<lib>.so second, each beside the calling module, then
// through the dynamic loader's normal search (RPATH, LD_LIBRARY_PATH, system
// paths). That library exports the C entry point `automation_create_object`,
// which creates a class by name.
#pragma once

#include "Variant.hpp"

#include <memory>
#include <span>
#include <string_view>

namespace automation {

class DispatchObject {
public:
    virtual ~DispatchObject() = default;

    // Calls the method `name`, matched by SameMethodName (MethodName.hpp);
    // arguments passed by reference are updated in place in `args`. Unknown
    // methods raise 438, a wrong argument count 450.
    virtual Variant Invoke(std::string_view name, std::span<Variant> args) = 0;
};

using ObjectPtr = std::unique_ptr<DispatchObject>;

// Creates "Lib.Class"; raises 429 with the loader's reason when the library
// cannot be loaded or does not know the class.
ObjectPtr CreateObject(std::string_view progId);

// The address of the C function `symbol` that the library of "Lib.Class"
// (or just "Lib") exports, loading the library when needed; nullptr when it
// exports no such function. Raises 429 when the library cannot be loaded.
void* FindLibraryFunction(std::string_view progId, const char* symbol);

// Raises 450 unless exactly `count` arguments were passed.
void RequireArgumentCount(std::span<Variant> args, std::size_t count);

}  // namespace automation

// What a library built with hidden visibility shows its callers.
#define AUTOMATION_EXPORT __attribute__((visibility("default")))

// The entry point every automation library exports. Returns a new object the
// caller owns, or nullptr when the library has no class of that name.
extern "C" AUTOMATION_EXPORT automation::DispatchObject* automation_create_object(const char* className);
