// Groups designators with the installed grouping library, by its C++ class
// and by its C interface; prints both results.
#include <quillon.hpp>

#include <cstdio>
#include <string>

int main() {
    std::string grouped;
    for (const std::string& entry : quillon::IclsGroup().Group({"R3", "R1", "R2", "C5"}))
        grouped += (grouped.empty() ? "" : ",") + entry;
    std::printf("class %s\n", grouped.c_str());

    const char* refs[] = {"R2", "R1"};
    quillon_list entries;
    if (quillon_group(refs, 2, &entries) != 0 || entries.count != 1) return 1;
    std::printf("c %s\n", entries.items[0]);
    quillon_free_list(&entries);
    return 0;
}
