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

#include <string_view>
#include <type_traits>
#include <utility>

namespace sheetforge {

// Logs the exception being handled (call only inside a catch block) with the
// message sMessage, or g_sMsgRunError when sMessage is null.
void LogTrappedError(std::string_view sModule, std::string_view sProc,
                     const std::string_view* sMessage = nullptr);

template <class R, class F>
R Trap(std::string_view sModule, std::string_view sProc, R fallback, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        LogTrappedError(sModule, sProc);
        return fallback;
    }
}

template <class F>
    requires std::is_void_v<std::invoke_result_t<F>>
void Trap(std::string_view sModule, std::string_view sProc, F&& body) {
    try {
        std::forward<F>(body)();
    } catch (...) {
        LogTrappedError(sModule, sProc);
    }
}

// As Trap, with a fixed message in place of the configured run-error text.
template <class R, class F>
R TrapWithMessage(std::string_view sMessage, std::string_view sModule, std::string_view sProc,
                  R fallback, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        LogTrappedError(sModule, sProc, &sMessage);
        return fallback;
    }
}

}  // namespace sheetforge
