// The methods of a by-name object as one table, matched by the one rule of
// SameMethodName, with the argument count checked before the call:
//
//     constexpr std::array<automation::Method<Grouper>, 1> kMethods{{
//         {"Group", 1, 1, [](Grouper& self, automation::Args args) { return self.Group(args[0]); }},
//     }};
//     Variant Grouper::Invoke(std::string_view name, automation::Args args) {
//         return automation::CallByName(*this, "IclsGroup", kMethods, name, args);
//     }
//
// An unknown name raises 438 ("<object> has no method '<name>'"), a count
// outside [minArgs, maxArgs] raises 450.
#pragma once

#include "MethodName.hpp"
#include "RuntimeError.hpp"
#include "Variant.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace automation {

using Args = std::span<Variant>;

template <class Self>
struct Method {
    std::string_view name;
    std::size_t minArgs, maxArgs;
    Variant (*call)(Self&, Args);
};

template <class Self, std::size_t N>
Variant CallByName(Self& self, std::string_view objectName, const std::array<Method<Self>, N>& methods,
                   std::string_view name, Args args) {
    for (const Method<Self>& method : methods) {
        if (!SameMethodName(name, method.name)) continue;
        if (args.size() < method.minArgs || args.size() > method.maxArgs) Raise(kWrongArguments, std::string(name));
        return method.call(self, args);
    }
    Raise(kNotSupported, std::string(objectName) + " has no method '" + std::string(name) + "'");
}

}  // namespace automation
