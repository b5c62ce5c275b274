// The number of the runtime error a call raises.
//
//     EXPECT_EQ(testsupport::ErrorNumberOf([&] { book.Save(); }), 1004);
#pragma once

#include "RuntimeError.hpp"

namespace testsupport {

// 0 when body raises no runtime error; any other exception passes through.
template <class F>
long ErrorNumberOf(F&& body) {
    try {
        body();
    } catch (const automation::RuntimeError& error) {
        return error.Number();
    }
    return 0;
}

}  // namespace testsupport
