#pragma once

#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandEntries.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTypes.h"

#include <cstdint>
#include <cstring>

struct ShaderChannelBindings;

// The entry of a command id; null for ids the stream never carries.
constexpr const GfxCommandInfo* FindGfxCommandInfo(uint32_t id)
{
    const uint32_t slot = id - kFirstGfxCommand;
    if (slot >= GfxCommandEntries::kIdRange)
    {
        return nullptr;
    }
    const uint8_t entry = GfxCommandEntries::kCommandIndex.entries[slot];
    return entry != 0xFF ? &GfxCommandEntries::kGfxCommandInfos[entry] : nullptr;
}

// Every entry, in id order.
const GfxCommandInfo* GetGfxCommandInfos(int* count);

// Writes the id and the fixed reservations, each copied from values[i] (the field's size, minus
// its hole). The tail is the caller's. False (reported by the stream) when a reservation failed.
inline bool WriteGfxCommandFields(ThreadedStreamBuffer& stream, const GfxCommandInfo& info, const void* const* values);
// Reads the fixed reservations of a command whose id was already read; values[i] points at each
// in the stream's buffer and stays valid until the reader releases it.
bool ReadGfxCommandFields(ThreadedStreamBuffer& stream, const GfxCommandInfo& info, const void** values);
// The tail's size (data block or streamed bytes) or text count, from the fields read.
uint64_t GetGfxCommandTailSize(const GfxCommandInfo& info, const void* const* values);
// True when the tail is a data block passed by address.
bool IsGfxCommandTailByAddress(const GfxCommandInfo& info, const void* const* values);

// A text of length L takes (L + 4) & ~3 bytes: its characters and at least one zero.
uint32_t GetGfxCommandTextSize(uint32_t length);
void WriteGfxCommandText(ThreadedStreamBuffer& stream, const char* text, uint32_t length);
// `count` is the length + 1 the header carries; the text lies in place.
const char* ReadGfxCommandText(ThreadedStreamBuffer& stream, uint32_t count);

// One data block after its command: by address only the pointer; larger than half the ring and
// not recording, streamed in pieces; otherwise copied inline. The copied forms publish.
void WriteBufferData(ThreadedStreamBuffer& stream, const void* data, uint32_t size, bool byAddress, bool recording);

// The channel record of Cmd_ImmediateBegin: target mask, source mask and the 28 slot bytes. The
// pass flags of ShaderChannelBindings stay on the main thread.
constexpr uint32_t kChannelRecordSize = 36;
void WriteChannelRecord(ThreadedStreamBuffer& stream, const ShaderChannelBindings& bindings);
// Reads the record in place; the pass flags come back as a fresh record's.
ShaderChannelBindings ReadChannelRecord(ThreadedStreamBuffer& stream);

namespace GfxCommandEntries
{
// The common field sizes as copies of a size the compiler knows, which it makes inline moves.
inline void CopyFieldBytes(uint8_t* target, const uint8_t* source, uint32_t size)
{
    switch (size)
    {
        case 4:
            std::memcpy(target, source, 4);
            return;
        case 8:
            std::memcpy(target, source, 8);
            return;
        case 16:
            std::memcpy(target, source, 16);
            return;
        case 32:
            std::memcpy(target, source, 32);
            return;
        case 64:
            std::memcpy(target, source, 64);
            return;
        default:
            std::memcpy(target, source, size);
            return;
    }
}
} // namespace GfxCommandEntries

// Inline, so a command named by a constant is written with its sizes known.
inline bool WriteGfxCommandFields(ThreadedStreamBuffer& stream, const GfxCommandInfo& info, const void* const* values)
{
    stream.WriteValueType<uint32_t>(info.id);
    for (int i = 0; i < info.fieldCount; ++i)
    {
        const GfxCommandField& field = info.fields[i];
        uint8_t* target = static_cast<uint8_t*>(stream.GetWriteDataPointer(field.size, field.alignment));
        if (target == nullptr)
        {
            return false;
        }
        const uint8_t* source = static_cast<const uint8_t*>(values[i]);
        if (field.holeSize == 0)
        {
            GfxCommandEntries::CopyFieldBytes(target, source, field.size);
            continue;
        }
        const uint32_t holeEnd = uint32_t(field.holeOffset) + field.holeSize;
        std::memcpy(target, source, field.holeOffset);
        if (holeEnd < field.size)
        {
            std::memcpy(target + holeEnd, source + holeEnd, field.size - holeEnd);
        }
    }
    return true;
}
