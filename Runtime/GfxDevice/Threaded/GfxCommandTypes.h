#pragma once

#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

#include <cstdint>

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
