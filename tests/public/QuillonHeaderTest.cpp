// A program that knows the grouping library only by its public header: it
// includes quillon.hpp alone, links libquillon.so and calls every public
// member and C function, so a header that needs another of the library's
// headers, or a member the library does not export, fails the build or this run.
#include "quillon.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    ++g_failures;
}

using Texts = std::vector<std::string>;

void CallsTheClass() {
    const quillon::IclsGroup group;
    Check(group.Group({"R3", "R1", "R2", "C5"}) == Texts{"C5", "R1-R3"}, "Group");
    Check(group.Ungroup({"R5-R6", "C1"}) == Texts{"C1", "R5", "R6"}, "Ungroup");
    Check(group.IsValidRange("R1-R3") && !group.IsValidRange("R3-R1"), "IsValidRange");
    Check(group.UngroupItem("R1-R3") == Texts{"R1", "R2", "R3"}, "UngroupItem");
    bool raised = false;
    try {
        group.UngroupItem("R3-R1");
    } catch (const std::runtime_error&) {
        raised = true;
    }
    Check(raised, "a descending range raises");
}

Texts TextsOf(const quillon_list& list) {
    Texts texts;
    for (size_t i = 0; i < list.count; ++i) texts.emplace_back(list.items[i]);
    return texts;
}

void CallsTheCInterface() {
    const char* refs[] = {"R2", "R1"};
    quillon_list list{};
    Check(quillon_group(refs, 2, &list) == 0 && TextsOf(list) == Texts{"R1-R2"}, "quillon_group");
    quillon_free_list(&list);
    const char* ranges[] = {"R1-R2"};
    Check(quillon_ungroup(ranges, 1, &list) == 0 && TextsOf(list) == Texts{"R1", "R2"}, "quillon_ungroup");
    quillon_free_list(&list);
    Check(quillon_ungroup_item("C1-C2", &list) == 0 && TextsOf(list) == Texts{"C1", "C2"}, "quillon_ungroup_item");
    quillon_free_list(&list);
    Check(list.items == nullptr && list.count == 0, "quillon_free_list empties the list");
    Check(quillon_is_valid_range("R1-R3") == 1 && quillon_is_valid_range("R") == 0, "quillon_is_valid_range");
    Check(quillon_ungroup_item("R3-R1", &list) == 9 && list.count == 0, "a descending range is error 9");
    Check(std::string(quillon_last_error()).size() > 0, "quillon_last_error");
}

}  // namespace

int main() {
    CallsTheClass();
    CallsTheCInterface();
    return g_failures == 0 ? 0 : 1;
}
