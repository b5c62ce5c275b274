// Runtime errors as the automation layer reports them: a number and a
// description, plus the per-thread "current error" that trapping procedures
// log (the Err object of the classic automation runtime).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// Familiar error numbers of the automation runtime.
enum ErrorNumber : long {
    kInvalidProcedureCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kTypeMismatch = 13,
    kFileNotFound = 53,
    kPermissionDenied = 70,
    kPathNotFound = 76,
    kObjectRequired = 424,
    kCantCreateObject = 429,
    kNotSupported = 438,
    kWrongArguments = 450,
    kSpreadsheetFailed = 1004,
};

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(long number, std::string description);

    long Number() const noexcept { return m_lNumber; }
    const std::string& Description() const noexcept { return m_sDescription; }

private:
    long m_lNumber;
    std::string m_sDescription;
};

// The standard description of a familiar error number ("" for others).
std::string_view StandardDescription(long number);

// Throws the error with its standard description, or with `detail` appended
// after ": " when given.
[[noreturn]] void Raise(long number, std::string_view detail = {});

// The error being handled right now, as a trapping procedure sees it.
struct ErrInfo {
    long Number = 0;
    std::string Description;
};

// Per-thread current error: set when a trap catches, read by the logger.
ErrInfo& Err();

// Converts the exception being handled (call only inside a catch block) into
// an error number and description: our own errors as they are, standard
// failures mapped to the familiar numbers.
ErrInfo CurrentExceptionInfo();

}  // namespace automation
