// Helpers shared by the XML adapter tests: runtime-error capture and files
// in a temporary folder.
#pragma once

#include "RuntimeError.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace sheetforge::testing {

// The number of the runtime error `body` raises, 0 when it raises none.
template <class F>
long ErrorNumberOf(F&& body) {
    try {
        body();
    } catch (const automation::RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

// A fresh folder removed with the test.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sf-xml-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Write(std::string_view name, std::string_view content) const {
        std::filesystem::path file = m_path / name;
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace sheetforge::testing
