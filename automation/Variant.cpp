/*
 * Converts the value a Variant holds to the type a caller asks for, or raises an error when it has
 * no such form. Each conversion switches on the held type, and the cases that do not convert break
 * out to the one Raise at the end. Empty converts to false, 0 or an empty text. Arrays and objects
 * are reached through their own accessors, which check the type but convert nothing.
 */
#include "Variant.hpp"

#include "RuntimeError.hpp"

#include <charconv>

namespace automation {

bool Variant::AsBoolean() const {
    switch (GetType()) {
    case Type::Empty: return false;
    case Type::Boolean: return std::get<bool>(m_v);
    case Type::Long: return std::get<std::int64_t>(m_v) != 0;
    case Type::String: {
        const auto& s = std::get<std::string>(m_v);
        if (s == "True" || s == "true" || s == "TRUE") return true;
        if (s == "False" || s == "false" || s == "FALSE") return false;
        // Other texts count as numbers: "0" gives false, " 12 " gives true, and "yes" raises a
        // type mismatch from AsLong.
        return Variant(AsLong()).AsBoolean();
    }
    case Type::Array:
    case Type::Object: break;
    }
    Raise(kTypeMismatch);
}

std::int64_t Variant::AsLong() const {
    switch (GetType()) {
    case Type::Empty: return 0;
    // True becomes -1, not 1; AsBoolean takes a nonzero number as true, so the value survives the
    // way back.
    case Type::Boolean: return std::get<bool>(m_v) ? -1 : 0;
    case Type::Long: return std::get<std::int64_t>(m_v);
    case Type::String: {
        const auto& s = std::get<std::string>(m_v);
        std::size_t first = s.find_first_not_of(' ');
        std::size_t last = s.find_last_not_of(' ');
        // A text that is empty or all spaces is a type mismatch, unlike Empty, which gives 0.
        if (first == std::string::npos) break;
        const char* begin = s.data() + first;
        const char* end = s.data() + last + 1;
        // from_chars accepts a minus sign but no plus sign.
        if (*begin == '+') ++begin;
        std::int64_t value = 0;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc::result_out_of_range) Raise(kOverflow);
        // The whole trimmed text must be used up: "12a" stops at the letter and is a mismatch.
        if (ec != std::errc() || ptr != end) break;
        return value;
    }
    case Type::Array:
    case Type::Object: break;
    }
    Raise(kTypeMismatch);
}

std::string Variant::AsString() const {
    switch (GetType()) {
    case Type::Empty: return {};
    case Type::Boolean: return std::get<bool>(m_v) ? "True" : "False";
    case Type::Long: return std::to_string(std::get<std::int64_t>(m_v));
    case Type::String: return std::get<std::string>(m_v);
    case Type::Array:
    case Type::Object: break;
    }
    Raise(kTypeMismatch);
}

const VariantArray& Variant::AsArray() const {
    if (!IsArray()) Raise(kTypeMismatch);
    return std::get<VariantArray>(m_v);
}

VariantArray& Variant::AsArray() {
    if (!IsArray()) Raise(kTypeMismatch);
    return std::get<VariantArray>(m_v);
}

DispatchObject& Variant::AsObject() const { return *AsSharedObject(); }

const std::shared_ptr<DispatchObject>& Variant::AsSharedObject() const {
    // A null pointer also has type Object, so it is checked here; AsObject dereferences the result
    // without a check of its own.
    if (GetType() != Type::Object || !std::get<std::shared_ptr<DispatchObject>>(m_v)) Raise(kObjectRequired);
    return std::get<std::shared_ptr<DispatchObject>>(m_v);
}

Variant MakeStringArray(const std::vector<std::string>& texts) {
    VariantArray array;
    array.reserve(texts.size());
    for (const auto& text : texts) array.emplace_back(text);
    return Variant(std::move(array));
}

}  // namespace automation
