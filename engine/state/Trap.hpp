// The error trap of the engine, written once. A trapping procedure wraps its
// body:
//
//     long clsXMLPars::FillMNFArray(const XmlNode& oItem, long lIdx) {
//         return Trap(kSource, "FillMNFArray", -1L, [&] { ... });
//     }
//
// On a runtime error the trap logs one error entry (the configured run-error
// text, the error's description and number, date-time and the source
// "Sheetforge:<module>[<procedure>]") and returns the fallback.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace sheetforge {

// The configured run-error text every trapped entry of this thread's run
// starts with: the run controller sets it once the message catalogue is
// read (a fresh run state holds "").
void SetRunErrorText(std::string_view text);
const std::string& RunErrorText();

// Logs the exception being handled (call only inside a catch block) with the
// message message, or the run-error text when message is null.
void LogTrappedError(std::string_view moduleName, std::string_view proc, const std::string_view* message = nullptr);

template <class R, class F>
R Trap(std::string_view moduleName, std::string_view proc, R fallback, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        LogTrappedError(moduleName, proc);
        return fallback;
    }
}

template <class F>
requires std::is_void_v<std::invoke_result_t<F>>
void Trap(std::string_view moduleName, std::string_view proc, F&& body) {
    try {
        std::forward<F>(body)();
    } catch (...) {
        LogTrappedError(moduleName, proc);
    }
}

// As Trap, with a fixed message in place of the configured run-error text.
template <class R, class F>
R TrapWithMessage(std::string_view message, std::string_view moduleName, std::string_view proc, R fallback, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        LogTrappedError(moduleName, proc, &message);
        return fallback;
    }
}

}  // namespace sheetforge
