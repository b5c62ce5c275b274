// The growth check shared by the micro-benchmarks: run every registered
// benchmark as usual, then compare the time of each named benchmark at a
// large argument with its time at a small one.
//
//     int main(int argc, char** argv) {
//         return benchsupport::RunWithScalingCheck(argc, argv, {"BM_GroupClass"}, 10'000, 100'000, 15.0);
//     }
#pragma once

#include <initializer_list>
#include <string_view>

namespace benchsupport {

// Prints "name: time(large)/time(small) = r (limit l)" per benchmark that ran
// at both arguments; 0 when every ratio is within limit, else 1.
int RunWithScalingCheck(int argc, char** argv, std::initializer_list<std::string_view> names, long small, long large,
                        double limit);

}  // namespace benchsupport
