#include "Runtime/Network/StatePacker.h"

#include "Runtime/Network/Kit/NetBitStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

StatePacker::StatePacker(VorlaNet::NetBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* base,
                         int32_t baseSize, bool reading)
    : m_Stream(stream)
    , m_Base(base)
    , m_BaseSize(base != nullptr && baseSize > 0 ? baseSize : 0)
    , m_NewState(newState)
    , m_Reading(reading)
{
    // Room for as many bytes as the base holds, which a state usually takes; the destructor cuts
    // the vector to what was packed, so values are stored without growing it one by one.
    if (m_NewState != nullptr)
    {
        m_NewStateStart = m_NewState->size();
        m_NewState->resize(m_NewStateStart + size_t(m_BaseSize));
    }
}

StatePacker::~StatePacker()
{
    if (m_NewState != nullptr)
    {
        m_NewState->resize(m_NewStateStart + size_t(m_WritePosition));
    }
}

uint8_t* StatePacker::NewStateRoom(size_t count)
{
    const size_t needed = m_NewStateStart + size_t(m_WritePosition) + count;
    if (needed > m_NewState->size())
    {
        m_NewState->resize(std::max(needed, m_NewState->size() * 2));
    }
    uint8_t* at = m_NewState->data() + m_NewStateStart + size_t(m_WritePosition);
    m_WritePosition += int32_t(count);
    return at;
}

StatePacker::StatePacker(VorlaNet::NetBitStream& stream, bool reading)
    : m_Stream(stream)
    , m_Reading(reading)
{
}

template <class T>
T StatePacker::TakePrevious()
{
    T previous{};
    if (m_BaseSize - m_BaseReadPosition >= int32_t(sizeof(T)))
    {
        std::memcpy(&previous, m_Base + m_BaseReadPosition, sizeof(T));
    }
    m_BaseReadPosition += int32_t(sizeof(T));
    return previous;
}

template <class T>
void StatePacker::Append(const T& value)
{
    std::memcpy(NewStateRoom(sizeof(T)), &value, sizeof(T));
}

namespace
{
// The full forms of the value kinds on the stream.
bool WriteFull(VorlaNet::NetBitStream& s, uint8_t v)
{
    s.WriteByte(v);
    return true;
}

bool WriteFull(VorlaNet::NetBitStream& s, int32_t v)
{
    s.WriteInt32(v);
    return true;
}

bool WriteFull(VorlaNet::NetBitStream& s, float v)
{
    s.WriteFloat(v);
    return true;
}

bool WriteFull(VorlaNet::NetBitStream& s, const NetworkViewID& v)
{
    return v.Write(s);
}

bool ReadFull(VorlaNet::NetBitStream& s, uint8_t& v)
{
    return s.ReadByte(v);
}

bool ReadFull(VorlaNet::NetBitStream& s, int32_t& v)
{
    return s.ReadInt32(v);
}

bool ReadFull(VorlaNet::NetBitStream& s, float& v)
{
    return s.ReadFloat(v);
}

bool ReadFull(VorlaNet::NetBitStream& s, NetworkViewID& v)
{
    return v.Read(s);
}

// The value with its change test, so that every kind shares one delta path. Answers what the new
// state keeps: the value read or written, or the previous one for an unchanged write.
template <class T, class Unchanged>
T Pack(VorlaNet::NetBitStream& stream, T& value, bool reading, bool delta, bool& changed, bool& ok, const T& previous,
       Unchanged&& unchanged)
{
    if (!delta)
    {
        if (reading)
        {
            T read = value;
            if (ReadFull(stream, read))
            {
                value = read;
            }
            else
            {
                ok = false;
            }
        }
        else
        {
            WriteFull(stream, value);
            changed = true;
        }
        return value;
    }
    if (reading)
    {
        bool bit = false;
        if (!stream.ReadBit(bit))
        {
            ok = false;
            value = previous;
            return value;
        }
        T read = previous;
        if (bit && !ReadFull(stream, read))
        {
            ok = false;
            read = previous;
        }
        value = read;
        return value;
    }
    if (unchanged(value, previous))
    {
        stream.WriteBit(false);
        return previous;
    }
    stream.WriteBit(true);
    WriteFull(stream, value);
    changed = true;
    return value;
}
} // namespace

void StatePacker::SerializeBool(bool& value)
{
    if (!IsDelta())
    {
        if (m_Reading)
        {
            bool read = false;
            if (m_Stream.ReadBit(read))
            {
                value = read;
            }
            else
            {
                m_Ok = false;
            }
        }
        else
        {
            m_Stream.WriteBit(value);
            m_Changed = true;
        }
        return;
    }
    const bool previous = TakePrevious<uint8_t>() != 0;
    if (m_Reading)
    {
        bool read = previous;
        if (!m_Stream.ReadBit(read))
        {
            m_Ok = false;
            read = previous;
        }
        value = read;
    }
    else
    {
        m_Stream.WriteBit(value);
        if (value != previous)
        {
            m_Changed = true;
        }
    }
    Append<uint8_t>(value ? 1 : 0);
}

void StatePacker::SerializeByte(uint8_t& value)
{
    const uint8_t previous = IsDelta() ? TakePrevious<uint8_t>() : 0;
    const auto kept = Pack(m_Stream, value, m_Reading, IsDelta(), m_Changed, m_Ok, previous,
                           [](uint8_t a, uint8_t b) { return a == b; });
    if (IsDelta())
    {
        Append(kept);
    }
}

void StatePacker::SerializeInt(int32_t& value)
{
    const int32_t previous = IsDelta() ? TakePrevious<int32_t>() : 0;
    const auto kept = Pack(m_Stream, value, m_Reading, IsDelta(), m_Changed, m_Ok, previous,
                           [](int32_t a, int32_t b) { return a == b; });
    if (IsDelta())
    {
        Append(kept);
    }
}

void StatePacker::SerializeViewID(NetworkViewID& value)
{
    const NetworkViewID previous = IsDelta() ? TakePrevious<NetworkViewID>() : NetworkViewID();
    const auto kept = Pack(m_Stream, value, m_Reading, IsDelta(), m_Changed, m_Ok, previous,
                           [](const NetworkViewID& a, const NetworkViewID& b) { return a == b; });
    if (IsDelta())
    {
        Append(kept);
    }
}

void StatePacker::SerializeFloat(float& value, float threshold)
{
    if (IsDelta() && !m_Reading)
    {
        float* values[1] = {&value};
        WriteFloatsDelta(values, threshold);
        return;
    }
    const float previous = IsDelta() ? TakePrevious<float>() : 0.0f;
    // A difference that is not a number fails the comparison, so it counts as changed.
    const auto kept = Pack(m_Stream, value, m_Reading, IsDelta(), m_Changed, m_Ok, previous,
                           [threshold](float a, float b) { return std::fabs(a - b) <= threshold; });
    if (IsDelta())
    {
        Append(kept);
    }
}

template <size_t Count>
void StatePacker::WriteFloatsDelta(float* const (&values)[Count], float threshold)
{
    // The common case of a view's state, a few floats at a time in locals: stores into the byte
    // vectors would otherwise make every member be read again after each value.
    float previous[Count];
    for (size_t i = 0; i < Count; ++i)
    {
        previous[i] = TakePrevious<float>();
    }
    uint8_t* room = NewStateRoom(Count * sizeof(float));
    bool changed = false;
    for (size_t i = 0; i < Count; ++i)
    {
        // A difference that is not a number fails the comparison, so it counts as changed.
        const float value = *values[i];
        const bool unchanged = std::fabs(value - previous[i]) <= threshold;
        m_Stream.WriteBit(!unchanged);
        if (!unchanged)
        {
            m_Stream.WriteFloat(value);
            changed = true;
        }
        std::memcpy(room + i * sizeof(float), unchanged ? &previous[i] : &value, sizeof(float));
    }
    m_Changed = m_Changed || changed;
}

void StatePacker::SerializeVector3(Vector3f& value, float threshold)
{
    if (IsDelta() && !m_Reading)
    {
        float* values[3] = {&value.x, &value.y, &value.z};
        WriteFloatsDelta(values, threshold);
        return;
    }
    SerializeFloat(value.x, threshold);
    SerializeFloat(value.y, threshold);
    SerializeFloat(value.z, threshold);
}

void StatePacker::SerializeQuaternion(Quaternionf& value, float threshold)
{
    if (IsDelta() && !m_Reading)
    {
        float* values[4] = {&value.x, &value.y, &value.z, &value.w};
        WriteFloatsDelta(values, threshold);
        return;
    }
    SerializeFloat(value.x, threshold);
    SerializeFloat(value.y, threshold);
    SerializeFloat(value.z, threshold);
    SerializeFloat(value.w, threshold);
}

void StatePacker::SerializeBytes(uint8_t* data, int32_t& length)
{
    if (length < 0)
    {
        length = 0;
    }
    if (!IsDelta())
    {
        if (m_Reading)
        {
            if (!m_Stream.ReadBytes(data, size_t(length)))
            {
                m_Ok = false;
            }
        }
        else
        {
            m_Stream.WriteBytes(data, size_t(length));
            m_Changed = true;
        }
        return;
    }
    // The previous block: its stored length, then its bytes; an empty block past the base's end.
    int32_t previousLength = 0;
    const uint8_t* previous = nullptr;
    if (m_BaseSize - m_BaseReadPosition >= 4)
    {
        std::memcpy(&previousLength, m_Base + m_BaseReadPosition, 4);
        if (previousLength < 0 || previousLength > m_BaseSize - m_BaseReadPosition - 4)
        {
            previousLength = 0;
        }
        previous = m_Base + m_BaseReadPosition + 4;
    }
    m_BaseReadPosition += 4 + previousLength;
    auto appendBlock = [this](const uint8_t* bytes, int32_t count)
    {
        Append(count);
        if (count > 0)
        {
            std::memcpy(NewStateRoom(size_t(count)), bytes, size_t(count));
        }
    };
    if (m_Reading)
    {
        bool bit = false;
        if (!m_Stream.ReadBit(bit))
        {
            m_Ok = false;
        }
        else if (bit)
        {
            if (m_Stream.ReadBytes(data, size_t(length)))
            {
                appendBlock(data, length);
                return;
            }
            m_Ok = false;
        }
        if (previous != nullptr && previousLength > 0)
        {
            std::memcpy(data, previous, size_t(std::min(previousLength, length)));
        }
        length = std::min(previousLength, length);
        appendBlock(previous, length);
        return;
    }
    // Compared as text: up to the first NUL of either block.
    const std::string_view before(reinterpret_cast<const char*>(previous),
                                  previous != nullptr ? size_t(previousLength) : 0);
    const std::string_view now(reinterpret_cast<const char*>(data), size_t(length));
    const auto asText = [](std::string_view v)
    {
        return v.substr(0, v.find('\0'));
    };
    if (asText(before) == asText(now))
    {
        m_Stream.WriteBit(false);
        appendBlock(previous, previous != nullptr ? previousLength : 0);
        return;
    }
    m_Stream.WriteBit(true);
    m_Stream.WriteBytes(data, size_t(length));
    appendBlock(data, length);
    m_Changed = true;
}
