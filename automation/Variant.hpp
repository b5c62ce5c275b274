// The value that crosses every automation call: Empty, Boolean, Long,
// String (UTF-8), an array of Variant with lower bound 0, or an object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace automation {

class DispatchObject;
class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
public:
    enum class Type { Empty, Boolean, Long, String, Array, Object };

    Variant() = default;
    Variant(bool b) : m_v(b) {}
    Variant(int l) : m_v(static_cast<std::int64_t>(l)) {}
    Variant(long l) : m_v(static_cast<std::int64_t>(l)) {}
    Variant(long long l) : m_v(static_cast<std::int64_t>(l)) {}
    Variant(std::string s) : m_v(std::move(s)) {}
    Variant(std::string_view s) : m_v(std::string(s)) {}
    Variant(const char* s) : m_v(std::string(s)) {}
    Variant(VariantArray a) : m_v(std::move(a)) {}
    Variant(std::shared_ptr<DispatchObject> o) : m_v(std::move(o)) {}

    Type GetType() const { return static_cast<Type>(m_v.index()); }
    bool IsEmpty() const { return GetType() == Type::Empty; }
    bool IsArray() const { return GetType() == Type::Array; }
    bool IsString() const { return GetType() == Type::String; }

    // Conversions as the automation runtime makes them; a value that does
    // not convert raises "Type mismatch" (13).
    bool AsBoolean() const;
    std::int64_t AsLong() const;
    std::string AsString() const;

    // The array held; raises "Type mismatch" when the value is no array.
    const VariantArray& AsArray() const;
    VariantArray& AsArray();

    // The object held; raises "Object required" (424) otherwise.
    DispatchObject& AsObject() const;
    // The same, shared: for a callee that keeps the object.
    const std::shared_ptr<DispatchObject>& AsSharedObject() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, bool, std::int64_t, std::string, VariantArray, std::shared_ptr<DispatchObject>> m_v;
};

// A Variant holding an array of texts, as the grouping methods return them.
Variant MakeStringArray(const std::vector<std::string>& texts);

}  // namespace automation
