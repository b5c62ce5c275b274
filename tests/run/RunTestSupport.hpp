// Log reading and fixture editing shared by the run tests.
#pragma once

#include "Files.hpp"
#include "TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge::test {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The date-time of a log entry in the C locale ("%x %X").
inline std::string MaskDateTime(const std::string& line) {
    static const std::regex dateTime(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
    return std::regex_replace(line, dateTime, "<DT>");
}

// The log's lines with their date-times masked. Every line must end in CR LF.
inline std::vector<std::string> LogLines(const fs::path& path) {
    std::string text = ReadFile(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
        lines.push_back(MaskDateTime(line));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "log does not end in CR LF";
    return lines;
}

// text with the first stretch from `begin` to the end of the next `end` removed.
inline std::string Without(std::string text, std::string_view begin, std::string_view end) {
    std::size_t from = text.find(begin);
    if (from == std::string::npos) throw std::runtime_error("fixture lacks " + std::string(begin));
    std::size_t to = text.find(end, from);
    if (to == std::string::npos) throw std::runtime_error("fixture lacks " + std::string(end));
    return text.erase(from, to + end.size() - from);
}

inline std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture lacks " + std::string(from));
    return text.replace(at, from.size(), to);
}

inline std::string ReplacedAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace sheetforge::test
