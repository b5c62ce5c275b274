// The library's entry points: creation by class name for the automation
// layer, and the C interface.
#include "DispatchObject.hpp"
#include "IclsGroupDispatch.hpp"
#include "RuntimeError.hpp"
#include "quillon.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

// Matches the name exactly, case included; a null or unknown name gives null. The released pointer
// makes the caller the owner of the new object.
extern "C" automation::DispatchObject* automation_create_object(const char* className) {
    if (className && std::string_view(className) == "IclsGroup")
        return std::make_unique<quillon::IclsGroupDispatch>().release();
    return nullptr;
}

namespace {

// One message per thread, written by FillList on failure and left as it is by later successes.
thread_local std::string t_sLastError;

std::vector<std::string> TextsOf(const char* const* items, size_t count) {
    if (count > 0 && !items) automation::Raise(automation::kInvalidProcedureCall, "no items");
    std::vector<std::string> texts;
    texts.reserve(count);
    // A null entry becomes an empty text, so positions and count stay those of the caller.
    for (size_t i = 0; i < count; ++i) texts.emplace_back(items[i] ? items[i] : "");
    return texts;
}

// One block holds the pointer table and the texts, so one free releases it.
quillon_list ListOf(const std::vector<std::string>& texts) {
    if (texts.empty()) return {nullptr, 0};
    // With 8-byte pointers, R1 and C10 need 16 bytes of table plus 3 and 4 bytes of text with
    // terminators, 23 in all.
    size_t bytes = texts.size() * sizeof(char*);
    for (const std::string& text : texts) bytes += text.size() + 1;
    void* block = std::malloc(bytes);
    if (!block) automation::Raise(automation::kOutOfMemory);
    auto** items = static_cast<char**>(block);
    char* next = reinterpret_cast<char*>(items + texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        items[i] = next;
        std::memcpy(next, texts[i].c_str(), texts[i].size() + 1);
        next += texts[i].size() + 1;
    }
    return {items, texts.size()};
}

// No exception may cross the C boundary: a failure becomes its error number.
template <class F>
long FillList(quillon_list* result, F&& produce) {
    try {
        // Checked inside the try, so a null result also comes back as an error number.
        if (!result) automation::Raise(automation::kInvalidProcedureCall, "no result list");
        *result = {nullptr, 0};
        *result = ListOf(produce());
        return 0;
    } catch (...) {
        automation::ErrInfo info = automation::CurrentExceptionInfo();
        t_sLastError = info.Description;
        return info.Number;
    }
}

}  // namespace

extern "C" {

long quillon_group(const char* const* items, size_t count, quillon_list* result) {
    // TextsOf runs within the lambda, so what it raises is caught by FillList too.
    return FillList(result, [&] { return quillon::IclsGroup().Group(TextsOf(items, count)); });
}

long quillon_ungroup(const char* const* items, size_t count, quillon_list* result) {
    return FillList(result, [&] { return quillon::IclsGroup().Ungroup(TextsOf(items, count)); });
}

long quillon_ungroup_item(const char* item, quillon_list* result) {
    return FillList(result, [&] { return quillon::IclsGroup().UngroupItem(item ? item : ""); });
}

int quillon_is_valid_range(const char* range) { return range && quillon::IclsGroup().IsValidRange(range) ? 1 : 0; }

// The texts lie in the same block as items, so one free releases them; the reset makes a second
// call on the list harmless.
void quillon_free_list(quillon_list* list) {
    if (!list) return;
    std::free(list->items);
    *list = {nullptr, 0};
}

// The pointer is good until the next failure on this thread replaces the text.
const char* quillon_last_error(void) { return t_sLastError.c_str(); }

}  // extern "C"
