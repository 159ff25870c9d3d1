/*
 * Encodes and decodes what follows a command's id in the stream: the fixed fields a table entry
 * describes, then a tail such as text, a data block or a channel record. Nothing in the stream
 * marks where a field begins, so writer and reader must make the same reservations with the same
 * sizes and alignments. A reader collects field pointers with ReadGfxCommandFields and passes them
 * to the tail queries to learn how much still follows.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"

#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace
{
// Uses memcpy because the value may lie at an offset that does not suit its type. A width other
// than 8 is read as 4 bytes and zero-extended.
uint64_t ReadFieldInteger(const void* const* values, uint8_t field, uint8_t offset, uint8_t width)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(values[field]) + offset;
    if (width == 8)
    {
        uint64_t value = 0;
        std::memcpy(&value, bytes, 8);
        return value;
    }
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}
} // namespace

const GfxCommandInfo* GetGfxCommandInfos(int* count)
{
    *count = GfxCommandEntries::kCommandCount;
    return GfxCommandEntries::kGfxCommandInfos;
}

bool ReadGfxCommandFields(ThreadedStreamBuffer& stream, const GfxCommandInfo& info, const void** values)
{
    for (int i = 0; i < info.fieldCount; ++i)
    {
        values[i] = stream.GetReadDataPointer(info.fields[i].size, info.fields[i].alignment);
        if (values[i] == nullptr)
        {
            return false;
        }
    }
    return true;
}

uint64_t GetGfxCommandTailSize(const GfxCommandInfo& info, const void* const* values)
{
    const GfxCommandTail& tail = info.tail;
    if (tail.kind != kTailDataBlock && tail.kind != kTailText && tail.kind != kTailStreaming)
    {
        return 0;
    }
    // The product is formed in 64 bits: a count of 3 with a scale of 16 gives 48.
    return ReadFieldInteger(values, tail.sizeField, tail.sizeOffset, tail.sizeWidth) * tail.sizeScale;
}

bool IsGfxCommandTailByAddress(const GfxCommandInfo& info, const void* const* values)
{
    const GfxCommandTail& tail = info.tail;
    if (tail.kind != kTailDataBlock || tail.flagsField < 0)
    {
        return false;
    }
    return (ReadFieldInteger(values, uint8_t(tail.flagsField), tail.flagsOffset, 4) & 1u) != 0;
}

uint32_t GetGfxCommandTextSize(uint32_t length)
{
    // Length 3 gives 7 & ~3 = 4, while length 4 gives 8, a whole extra word for the zero.
    return (length + 4) & ~3u;
}

void WriteGfxCommandText(ThreadedStreamBuffer& stream, const char* text, uint32_t length)
{
    const uint32_t size = GetGfxCommandTextSize(length);
    if (char* target = static_cast<char*>(stream.GetWriteDataPointer(size, 4)))
    {
        std::memcpy(target, text, length);
        std::memset(target + length, 0, size - length);
    }
}

const char* ReadGfxCommandText(ThreadedStreamBuffer& stream, uint32_t count)
{
    if (count == 0)
    {
        return "";
    }
    // The count includes the final zero, so the writer's length is count - 1. A count of 4 must
    // reserve 4 bytes; passing 4 as the length would reserve 8.
    return static_cast<const char*>(stream.GetReadDataPointer(GetGfxCommandTextSize(count - 1), 4));
}

void WriteBufferData(ThreadedStreamBuffer& stream, const void* data, uint32_t size, bool byAddress, bool recording)
{
    if (byAddress)
    {
        // The memory must stay valid until the reader has used it.
        stream.WriteValueType<const void*>(data);
        stream.SubmitWrites();
        return;
    }
    if (size > stream.GetHalfSize() && !recording)
    {
        stream.WriteStreamingData(data, size, 4, 4096);
        return;
    }
    // Publishing first lets the reader work through earlier commands while this block is reserved.
    stream.SubmitWrites();
    stream.WriteData(data, size, 4);
    stream.SubmitWrites();
}

void WriteChannelRecord(ThreadedStreamBuffer& stream, const ShaderChannelBindings& bindings)
{
    static_assert(kChannelRecordSize == 8 + kShaderInputSlotCount);
    uint8_t* record = static_cast<uint8_t*>(stream.GetWriteDataPointer(kChannelRecordSize, 4));
    if (record == nullptr)
    {
        return;
    }
    std::memcpy(record, &bindings.targetMask, 4);
    std::memcpy(record + 4, &bindings.sourceMask, 4);
    std::memcpy(record + 8, bindings.channels, kShaderInputSlotCount);
}

ShaderChannelBindings ReadChannelRecord(ThreadedStreamBuffer& stream)
{
    ShaderChannelBindings bindings;
    const uint8_t* record = static_cast<const uint8_t*>(stream.GetReadDataPointer(kChannelRecordSize, 4));
    if (record != nullptr)
    {
        std::memcpy(&bindings.targetMask, record, 4);
        std::memcpy(&bindings.sourceMask, record + 4, 4);
        std::memcpy(bindings.channels, record + 8, kShaderInputSlotCount);
    }
    return bindings;
}
