#include "KeptText.hpp"

#include <deque>

namespace sheetforge::test {
namespace {

// A deque never moves what it holds, so every view stays valid.
std::deque<std::string>& Texts() {
    static std::deque<std::string> texts;
    return texts;
}

}  // namespace

std::string_view Kept(std::string text) { return Texts().emplace_back(std::move(text)); }

std::vector<std::string_view> Kept(const std::vector<std::string>& texts) {
    std::vector<std::string_view> views;
    views.reserve(texts.size());
    for (const std::string& text : texts) views.push_back(Kept(text));
    return views;
}

}  // namespace sheetforge::test
