/*
 * Implements a tagged value: the kind selects which one of the members is meaningful, and the
 * others keep their defaults. The factories set the kind and its member together, and the readers
 * check the kind before touching a member. Numbers convert among themselves, while text, bytes and
 * containers do not convert. Append and Set are the two methods here that can change the kind of
 * an existing value.
 */
#include "Runtime/Platform/PlatformValue.h"

#include <cmath>
#include <limits>

namespace
{
// Shared empties that the reference-returning readers give for a wrong kind, so that they never
// refer to a temporary.
const std::string kNoText;
const std::vector<uint8_t> kNoData;
const std::vector<PlatformValue> kNoItems;
const std::vector<PlatformValue::Entry> kNoEntries;
} // namespace

PlatformValue PlatformValue::Bool(bool value)
{
    PlatformValue made;
    made.m_Kind = Kind::Bool;
    made.m_Bool = value;
    return made;
}

PlatformValue PlatformValue::Integer(int64_t value)
{
    PlatformValue made;
    made.m_Kind = Kind::Integer;
    made.m_Integer = value;
    return made;
}

PlatformValue PlatformValue::Real(double value)
{
    PlatformValue made;
    made.m_Kind = Kind::Real;
    made.m_Real = value;
    return made;
}

PlatformValue PlatformValue::Text(std::string_view value)
{
    PlatformValue made;
    made.m_Kind = Kind::Text;
    made.m_Text = std::string(value);
    return made;
}

PlatformValue PlatformValue::Data(std::vector<uint8_t> value)
{
    PlatformValue made;
    made.m_Kind = Kind::Data;
    made.m_Data = std::move(value);
    return made;
}

PlatformValue PlatformValue::Array()
{
    PlatformValue made;
    made.m_Kind = Kind::Array;
    return made;
}

PlatformValue PlatformValue::Dictionary()
{
    PlatformValue made;
    made.m_Kind = Kind::Dictionary;
    return made;
}

bool PlatformValue::AsBool(bool otherwise) const
{
    switch (m_Kind)
    {
        case Kind::Bool:
            return m_Bool;
        case Kind::Integer:
            return m_Integer != 0;
        // NaN compares unequal to zero, so it reads as true.
        case Kind::Real:
            return m_Real != 0.0;
        default:
            return otherwise;
    }
}

int64_t PlatformValue::AsInteger(int64_t otherwise) const
{
    switch (m_Kind)
    {
        case Kind::Bool:
            return m_Bool ? 1 : 0;
        case Kind::Integer:
            return m_Integer;
        case Kind::Real:
        {
            // Truncated toward zero; NaN gives the default and the ends of the range saturate.
            if (std::isnan(m_Real))
            {
                return otherwise;
            }
            // This is 2^63, one above the largest int64_t, and that maximum has no exact double.
            // Hence the test is >=: the cast below would be undefined for 2^63 itself.
            if (m_Real >= 9.2233720368547758e18)
            {
                return std::numeric_limits<int64_t>::max();
            }
            if (m_Real <= -9.2233720368547758e18)
            {
                return std::numeric_limits<int64_t>::min();
            }
            return int64_t(m_Real);
        }
        default:
            return otherwise;
    }
}

double PlatformValue::AsReal(double otherwise) const
{
    switch (m_Kind)
    {
        case Kind::Bool:
            return m_Bool ? 1.0 : 0.0;
        case Kind::Integer:
            // Beyond 2^53 not every integer has a double: 9007199254740993 reads as
            // 9007199254740992.
            return double(m_Integer);
        case Kind::Real:
            return m_Real;
        default:
            return otherwise;
    }
}

const std::string& PlatformValue::AsText() const
{
    return m_Kind == Kind::Text ? m_Text : kNoText;
}

const std::vector<uint8_t>& PlatformValue::AsData() const
{
    return m_Kind == Kind::Data ? m_Data : kNoData;
}

const std::vector<PlatformValue>& PlatformValue::Items() const
{
    return m_Kind == Kind::Array ? m_Items : kNoItems;
}

void PlatformValue::Append(PlatformValue value)
{
    // Whatever the value held before is dropped. The argument is taken by value, so a value
    // appended to itself was copied before this reset.
    if (m_Kind != Kind::Array)
    {
        *this = Array();
    }
    m_Items.push_back(std::move(value));
}

const std::vector<PlatformValue::Entry>& PlatformValue::Entries() const
{
    return m_Kind == Kind::Dictionary ? m_Entries : kNoEntries;
}

// A linear search by exact key. On anything but a dictionary the entries are empty, so the result
// is null. The pointer leads into this value's own storage and can dangle after a later Set.
const PlatformValue* PlatformValue::Find(std::string_view key) const
{
    for (const Entry& entry : Entries())
    {
        if (entry.first == key)
        {
            return &entry.second;
        }
    }
    return nullptr;
}

void PlatformValue::Set(std::string_view key, PlatformValue value)
{
    if (m_Kind != Kind::Dictionary)
    {
        *this = Dictionary();
    }
    for (Entry& entry : m_Entries)
    {
        if (entry.first == key)
        {
            // The key keeps its place: setting a again in {a, b} leaves a first.
            entry.second = std::move(value);
            return;
        }
    }
    m_Entries.emplace_back(std::string(key), std::move(value));
}

// Kinds must match before contents are compared, without conversion: Integer(1) differs from
// Real(1.0) and from Bool(true).
bool PlatformValue::operator==(const PlatformValue& other) const
{
    if (m_Kind != other.m_Kind)
    {
        return false;
    }
    switch (m_Kind)
    {
        case Kind::None:
            return true;
        case Kind::Bool:
            return m_Bool == other.m_Bool;
        case Kind::Integer:
            return m_Integer == other.m_Integer;
        case Kind::Real:
            // A NaN makes a value unequal even to itself, and so does one nested in an array or a
            // dictionary.
            return m_Real == other.m_Real;
        case Kind::Text:
            return m_Text == other.m_Text;
        case Kind::Data:
            return m_Data == other.m_Data;
        case Kind::Array:
            return m_Items == other.m_Items;
        case Kind::Dictionary:
            // Compares entries in order, so {a, b} and {b, a} with the same values are unequal.
            return m_Entries == other.m_Entries;
    }
    return false;
}
