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
// (a std::runtime_error carrying the error number): 13 a range bound that is
// not a number, 9 a descending range, 6 ranges expanding to more than a
// million designators in one call. IsValidRange never fails.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Marks the library's public classes and functions; everything else in it
// is hidden.
#define QUILLON_API __attribute__((visibility("default")))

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

// C interface. Each list function returns 0 and fills *result, or returns the
// runtime error number, leaves *result empty and sets the text that
// quillon_last_error() returns (per thread, until the next failing call).
//
//     const char* refs[] = {"R2", "R1"};
//     quillon_list entries;
//     if (quillon_group(refs, 2, &entries) == 0) { /* entries.items[0] is "R1-R2" */ }
//     quillon_free_list(&entries);
extern "C" {

struct quillon_list {
    char** items;  // `count` NUL-terminated UTF-8 texts
    size_t count;
};

QUILLON_API long quillon_group(const char* const* items, size_t count, quillon_list* result);
QUILLON_API long quillon_ungroup(const char* const* items, size_t count, quillon_list* result);
QUILLON_API long quillon_ungroup_item(const char* item, quillon_list* result);
// 1 when the text is a valid designator or range, else 0.
QUILLON_API int quillon_is_valid_range(const char* range);
// Releases a list filled by the functions above; an empty list is fine.
QUILLON_API void quillon_free_list(quillon_list* list);
QUILLON_API const char* quillon_last_error(void);

}  // extern "C"
