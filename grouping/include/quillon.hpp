// Quillon: compresses reference designators into ranges and expands ranges
// back into single designators.
//
//     quillon::IclsGroup group;
//     auto entries = group.Group({"R3", "R1", "R2", "C5"});   // C5, R1-R3
//     auto singles = group.UngroupItem("R1-R3");              // R1, R2, R3
//
// A designator splits into a prefix and a number: it has a number only when
// its last character is an ASCII digit and its first is not, and the number is
// its trailing run of ASCII digits (R007 is R and 7; IC3A, 12 and TP have no
// number). Designators sort by prefix (byte-wise, so case-sensitive and in
// code point order for UTF-8), then by number, no number first.
//
// The same class is creatable by programmatic identifier ("Quillon.IclsGroup")
// and callable by name: Group, Ungroup, IsValidRange, UngroupItem. There an
// empty input gives one element that holds no value; here it gives no entries.
//
// Group, Ungroup and UngroupItem report failures as automation::RuntimeError
// (a std::runtime_error carrying the error number), with the numbers the C
// functions of quillon.h return: 9 a descending range (a bound under a
// prefix without a number counts as below 0, so R1-Rx is descending), 13 a
// bound that is not a number in a range that begins with a digit (3-X), 6 a
// bound too large or ranges expanding to more than a million designators in
// one call. IsValidRange never fails.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The C interface (quillon_group and the rest) and QUILLON_API.
#include "quillon.h"

namespace quillon {

class DesignatorGrouper;

class QUILLON_API IclsGroup {
public:
    IclsGroup();
    ~IclsGroup();
    IclsGroup(const IclsGroup&) = delete;
    IclsGroup& operator=(const IclsGroup&) = delete;

    // Sorts the designators and writes each maximal run of consecutive
    // numbers under one prefix as a range: R3, R1, R2, R7 gives R1-R3, R7.
    std::vector<std::string> Group(const std::vector<std::string>& input) const;

    // Expands every designator and range text, then sorts the lot:
    // R5-R6, C1 gives C1, R5, R6.
    std::vector<std::string> Ungroup(const std::vector<std::string>& input) const;

    // True for a single designator with a number (R0) or an ascending range
    // under one prefix (R1-R3); False for R3-R1, R1-C3, R, 1 and "".
    bool IsValidRange(std::string_view range) const noexcept;

    // Expands one range text (R1-R3 gives R1, R2, R3; 3-5 gives 3, 4, 5) or
    // returns a single designator's canonical text (R05 gives R5).
    std::vector<std::string> UngroupItem(std::string_view inputItem) const;

private:
    std::unique_ptr<DesignatorGrouper> m_group;
};

}  // namespace quillon
