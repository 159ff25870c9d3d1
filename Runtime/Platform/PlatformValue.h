#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A value the platform hands the engine (a notification's payload, its user info): a bool, an
// integer, a real, a UTF-8 text, bytes, an array, or a dictionary that keeps its keys in the order
// they were set. A default value is none of these.
class PlatformValue
{
public:
    enum class Kind
    {
        None,
        Bool,
        Integer,
        Real,
        Text,
        Data,
        Array,
        Dictionary,
    };

    using Entry = std::pair<std::string, PlatformValue>;

    PlatformValue() = default;
    static PlatformValue Bool(bool value);
    static PlatformValue Integer(int64_t value);
    static PlatformValue Real(double value);
    static PlatformValue Text(std::string_view value);
    static PlatformValue Data(std::vector<uint8_t> value);
    static PlatformValue Array();
    static PlatformValue Dictionary();

    Kind GetKind() const { return m_Kind; }

    bool IsNumber() const { return m_Kind == Kind::Bool || m_Kind == Kind::Integer || m_Kind == Kind::Real; }

    // The value as its own kind; a number of another kind converts, anything else gives the default.
    bool AsBool(bool otherwise = false) const;
    int64_t AsInteger(int64_t otherwise = 0) const;
    double AsReal(double otherwise = 0.0) const;
    const std::string& AsText() const;
    const std::vector<uint8_t>& AsData() const;

    // An array's items; empty for other kinds.
    const std::vector<PlatformValue>& Items() const;
    // Appends to an array (a value of another kind becomes an empty array first).
    void Append(PlatformValue value);

    // A dictionary's entries in order; empty for other kinds.
    const std::vector<Entry>& Entries() const;
    // The value under the key, or null.
    const PlatformValue* Find(std::string_view key) const;
    // Replaces the key's value in place, or appends the key (a value of another kind becomes an empty
    // dictionary first).
    void Set(std::string_view key, PlatformValue value);

    bool operator==(const PlatformValue& other) const;

private:
    Kind m_Kind = Kind::None;
    bool m_Bool = false;
    int64_t m_Integer = 0;
    double m_Real = 0.0;
    std::string m_Text;
    std::vector<uint8_t> m_Data;
    std::vector<PlatformValue> m_Items;
    std::vector<Entry> m_Entries;
};
