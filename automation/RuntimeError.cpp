/*
 * Turns numbered failures into exceptions, and exceptions back into numbers. Raise builds a
 * RuntimeError from the standard text and an optional detail; at the other end, a trapping
 * procedure calls CurrentExceptionInfo inside its catch block to get a number and a text for
 * whatever was thrown. Both take their wording from StandardDescription. The current error behind
 * Err is kept per thread, and nothing here sets it: that is left to the trap.
 */
#include "RuntimeError.hpp"

#include <exception>
#include <new>

namespace automation {

// Bases are initialized before members, so the base class copies the text while it is still whole
// and the member then takes it by move.
RuntimeError::RuntimeError(long number, std::string description)
    : std::runtime_error(description), m_lNumber(number), m_sDescription(std::move(description)) {}

std::string_view StandardDescription(long number) {
    switch (number) {
    case kInvalidProcedureCall: return "Invalid procedure call or argument";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kSubscriptOutOfRange: return "Subscript out of range";
    case kTypeMismatch: return "Type mismatch";
    case kFileNotFound: return "File not found";
    case kPermissionDenied: return "Permission denied";
    case kPathNotFound: return "Path not found";
    case kObjectRequired: return "Object required";
    case kCantCreateObject: return "ActiveX component can't create object";
    case kNotSupported: return "Object doesn't support this property or method";
    case kWrongArguments: return "Wrong number of arguments or invalid property assignment";
    case kSpreadsheetFailed: return "Application-defined or object-defined error";
    default: return "";
    }
}

void Raise(long number, std::string_view detail) {
    std::string description(StandardDescription(number));
    if (!detail.empty()) {
        // A number without a standard text gets the detail alone, with no leading colon.
        if (!description.empty()) description += ": ";
        description += detail;
    }
    throw RuntimeError(number, std::move(description));
}

ErrInfo& Err() {
    thread_local ErrInfo current;
    return current;
}

ErrInfo CurrentExceptionInfo() {
    auto standard = [](long number, const char* what) {
        std::string description(StandardDescription(number));
        if (what && *what) description += std::string(": ") + what;
        return ErrInfo{number, description};
    };
    // Rethrowing lets the handlers sort the current exception by type. They run from specific to
    // general: RuntimeError is itself a std::exception, and behind that handler it would lose its
    // own number to 5.
    try {
        throw;
    } catch (const RuntimeError& e) {
        return ErrInfo{e.Number(), e.Description()};
    } catch (const std::bad_alloc&) {
        return ErrInfo{kOutOfMemory, std::string(StandardDescription(kOutOfMemory))};
    } catch (const std::length_error& e) {
        return standard(kOutOfMemory, e.what());
    } catch (const std::out_of_range& e) {
        return standard(kSubscriptOutOfRange, e.what());
    } catch (const std::overflow_error& e) {
        return standard(kOverflow, e.what());
    } catch (const std::exception& e) {
        return standard(kInvalidProcedureCall, e.what());
    } catch (...) {
        return standard(kInvalidProcedureCall, "unknown failure");
    }
}

}  // namespace automation
