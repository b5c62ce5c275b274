// Whole files as text, byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Replaces the file's content (creating its folder first when missing).
void WriteFile(const std::filesystem::path& path, std::string_view content);

}  // namespace testsupport
