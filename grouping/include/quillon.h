/* Quillon's C interface: compresses reference designators into ranges and
 * expands ranges back into single designators. Usable from C99 and C++
 * (quillon.hpp includes it and adds the class quillon::IclsGroup). Link with
 * -lquillon.
 *
 *     const char* refs[] = {"R2", "R1"};
 *     quillon_list entries;
 *     if (quillon_group(refs, 2, &entries) == 0) { ... entries.items[0] is "R1-R2" ... }
 *     quillon_free_list(&entries);
 *
 * Texts are NUL-terminated UTF-8; a null text counts as empty. Each list
 * function returns 0 and fills *result, or returns the runtime error number,
 * leaves *result empty and sets the text quillon_last_error() returns:
 *
 *    5  a null result, or null items with a count above 0
 *    7  out of memory
 *    6  a range that expands, with the call's other ranges, to more than a
 *       million designators, or a bound too large for a number
 *    9  a descending range (R3-R1). A bound under a prefix that has no number
 *       counts as no number, below 0: R1-Rx and R1-R are descending.
 *   13  a bound that is not a number in a range that begins with a digit
 *       (3-X, 3-)
 *
 * A designator has a number only when its last character is an ASCII digit
 * and its first is not; the number is its trailing run of digits (R007 is R
 * and 7; IC3A, 12 and TP have none). A range is split at its first "-" and
 * expands under the first bound's prefix: R1-C3 gives R1, R2, R3.
 */
#ifndef QUILLON_H
#define QUILLON_H

#include <stddef.h>

/* Marks the library's public classes and functions; everything else in it
 * is hidden. */
#define QUILLON_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct quillon_list {
    char** items; /* `count` NUL-terminated UTF-8 texts */
    size_t count;
} quillon_list;

/* Sorts the designators and writes each maximal run of consecutive numbers
 * under one prefix as a range: R3, R1, R2, C5 gives C5, R1-R3. */
QUILLON_API long quillon_group(const char* const* items, size_t count, quillon_list* result);
/* Expands every designator and range text, then sorts the lot: R5-R6, C1
 * gives C1, R5, R6. */
QUILLON_API long quillon_ungroup(const char* const* items, size_t count, quillon_list* result);
/* Expands one range text (R1-R3 gives R1, R2, R3) or gives a single
 * designator's canonical text (R05 gives R5). */
QUILLON_API long quillon_ungroup_item(const char* item, quillon_list* result);
/* 1 when the text is a designator with a number (R0) or an ascending range
 * under one prefix (R1-R3), else 0. Never fails. */
QUILLON_API int quillon_is_valid_range(const char* range);
/* Releases a list filled by the functions above; an empty list is fine. */
QUILLON_API void quillon_free_list(quillon_list* list);
/* What the last failing list function on this thread reported: the error's
 * description and the text at fault, for example "Subscript out of range:
 * descending range 'R3-R1'". "" before any failure; a successful call leaves it as it was.
 * Valid until the next failing call on this thread. */
QUILLON_API const char* quillon_last_error(void);

#ifdef __cplusplus
}
#endif

#endif /* QUILLON_H */
