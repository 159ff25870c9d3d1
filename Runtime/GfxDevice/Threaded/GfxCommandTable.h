#pragma once

#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

#include <cstdint>

struct ShaderChannelBindings;

class ThreadedStreamBuffer;

// How a command is written: S while the client serializes, T only when it was created threaded,
// either in both cases; whether it publishes at once, waits for the reply, and marks the current
// recording context failed.
enum GfxCommandFlags : uint32_t
{
    kGfxCommandSerialized = 1 << 0,
    kGfxCommandThreadedOnly = 1 << 1,
    kGfxCommandEither = 1 << 2,
    kGfxCommandPublishes = 1 << 3,
    kGfxCommandWaits = 1 << 4,
    kGfxCommandMarksFailed = 1 << 5,
};

// One reservation of a payload: its bytes start at the position rounded up to `alignment`. The
// hole is a byte range inside it that the writer leaves as the ring held it.
struct GfxCommandField
{
    uint16_t size;
    uint8_t alignment;
    uint8_t holeOffset;
    uint8_t holeSize;
};

// What follows the fixed reservations. A data block's size (and by-address flag, bit 0) and a
// text's count are read from a fixed field at a byte offset; kTailCustom is read by the command's
// own code (arrays whose length the payload or a record gives).
enum GfxCommandTailKind : uint8_t
{
    kTailNone,
    kTailDataBlock,
    kTailText,
    kTailStreaming,
    kTailCustom,
};

struct GfxCommandTail
{
    GfxCommandTailKind kind = kTailNone;
    uint8_t sizeField = 0;
    uint8_t sizeOffset = 0;
    uint8_t sizeWidth = 4;  // 4 or 8
    uint8_t sizeScale = 1;  // bytes per counted unit
    int8_t flagsField = -1; // -1: the block is always copied
    uint8_t flagsOffset = 0;
};

constexpr int kMaxGfxCommandFields = 4;

struct GfxCommandInfo
{
    uint32_t id;
    const char* name;
    uint32_t flags;
    GfxCommandTail tail;
    int fieldCount;
    GfxCommandField fields[kMaxGfxCommandFields];
};

// The entry of a command id; null for ids the stream never carries.
const GfxCommandInfo* FindGfxCommandInfo(uint32_t id);
// Every entry, in id order.
const GfxCommandInfo* GetGfxCommandInfos(int* count);

// Writes the id and the fixed reservations, each copied from values[i] (the field's size, minus
// its hole). The tail is the caller's. False (reported by the stream) when a reservation failed.
bool WriteGfxCommandFields(ThreadedStreamBuffer& stream, const GfxCommandInfo& info, const void* const* values);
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
