/*
 * Turns a view id into text and into a self-describing bit form, and back. Leading bits tell the
 * reader which layout follows, so Write and Read must agree on prefix bits, field order and field
 * widths. Both go through the same two field helpers, and a change to one side needs the matching
 * change on the other.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Runtime/Network/Kit/NetBitStream.h"

#include <cstdio>

namespace
{
void WriteField(VorlaNet::NetBitStream& stream, uint32_t value, uint32_t bits)
{
    stream.WriteBits(reinterpret_cast<const uint8_t*>(&value), bits);
}

bool ReadField(VorlaNet::NetBitStream& stream, uint32_t& value, uint32_t bits)
{
    // Starts at zero because fewer than 32 bits are filled; the caller's value changes only when
    // the read succeeds.
    uint32_t read = 0;
    if (!stream.ReadBits(reinterpret_cast<uint8_t*>(&read), bits))
    {
        return false;
    }
    value = read;
    return true;
}
} // namespace

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (type == kScene)
    {
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    }
    else
    {
        std::snprintf(text, sizeof(text), "AllocatedID: %u", id);
    }
    return text;
}

bool NetworkViewID::Write(VorlaNet::NetBitStream& stream) const
{
    if (type == kScene)
    {
        // Ten id bits and four prefix bits limit this form: id 1023 with prefix 15 takes 16 bits,
        // while id 1024 or prefix 16 moves to the 32-bit form.
        if (id < 1024 && levelPrefix <= 15)
        {
            stream.WriteBit(false);
            stream.WriteBit(false);
            WriteField(stream, levelPrefix, 4);
            WriteField(stream, id, 10);
            return true;
        }
        if (id <= kLargestSceneID && levelPrefix <= kLargestLevelPrefix)
        {
            stream.WriteBit(true);
            stream.WriteBit(false);
            stream.WriteBit(false);
            WriteField(stream, levelPrefix, 15);
            WriteField(stream, id, 14);
            return true;
        }
        return false;
    }
    // An allocated id's level prefix is not written, so it reads back as 0.
    if (id <= 16383)
    {
        stream.WriteBit(false);
        stream.WriteBit(true);
        WriteField(stream, id, 14);
        return true;
    }
    if (id <= kLargestAllocatedID)
    {
        stream.WriteBit(true);
        stream.WriteBit(false);
        stream.WriteBit(true);
        WriteField(stream, id, 29);
        return true;
    }
    return false;
}

void NetworkViewID::WriteReservedForm(VorlaNet::NetBitStream& stream, Kind kind)
{
    stream.WriteBit(true);
    stream.WriteBit(true);
    stream.WriteBit(kind == kAllocated);
    const uint64_t zero = 0;
    stream.WriteBits(reinterpret_cast<const uint8_t*>(&zero), 61);
}

bool NetworkViewID::Read(VorlaNet::NetBitStream& stream)
{
    *this = NetworkViewID();
    // The shortest form has 16 bits, so this one check covers the prefix bits and all fields of
    // both short forms.
    if (stream.GetNumberOfUnreadBits() < 16)
    {
        return false;
    }
    bool first = false;
    bool second = false;
    stream.ReadBit(first);
    stream.ReadBit(second);
    NetworkViewID read;
    if (!first)
    {
        if (second)
        {
            read.type = kAllocated;
            ReadField(stream, read.id, 14);
        }
        else
        {
            read.type = kScene;
            ReadField(stream, read.levelPrefix, 4);
            ReadField(stream, read.id, 10);
        }
        *this = read;
        return true;
    }
    // Two bits are already consumed: 32 - 2 = 30 and 64 - 2 = 62. On failure they stay consumed
    // and the id stays zero.
    const uint32_t needed = second ? 62 : 30;
    if (stream.GetNumberOfUnreadBits() < needed)
    {
        return false;
    }
    bool allocated = false;
    stream.ReadBit(allocated);
    read.type = allocated ? kAllocated : kScene;
    if (second)
    {
        // The reserved form: nothing of it is read beyond its three prefix bits.
        read.levelPrefix = 0;
        read.id = 0;
        *this = read;
        return true;
    }
    if (allocated)
    {
        ReadField(stream, read.id, 29);
    }
    else
    {
        ReadField(stream, read.levelPrefix, 15);
        ReadField(stream, read.id, 14);
    }
    *this = read;
    return true;
}
