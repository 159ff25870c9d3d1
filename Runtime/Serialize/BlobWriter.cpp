/*
 * Builds the output as a stack of data blocks inside one growing byte array. A pointer field
 * stores the distance to where the next block will begin and sets a flag; the next BeginValue sees
 * the flag and pushes that block, and EndValue pops it, which returns writing to the parent.
 * Blocks keep positions instead of addresses because growing the array may move its bytes.
 */
#include "Runtime/Serialize/BlobWriter.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cassert>
#include <cstring>

namespace
{
uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0);
    // The unsigned negation gives the distance to the next multiple: 20 with alignment 16 adds 12
    // and gives 32, while 32 adds 0.
    return value + ((0 - value) & (alignment - 1));
}
} // namespace

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, int32_t transferFlags, int32_t targetLayout)
    : m_TransferFlags(transferFlags)
    , m_Output(output)
    , m_TargetLayout(targetLayout)
    , m_EightByteOffsets(TargetUsesEightByteOffsets(targetLayout))
    , m_Swap((static_cast<uint32_t>(transferFlags) & kSwapEndianess) != 0)
{
}

bool BlobWriter::TargetUsesEightByteOffsets(int32_t targetLayout)
{
    return targetLayout == -2 || targetLayout == 19 || targetLayout == 20 || targetLayout == 25;
}

void BlobWriter::PushDataBlock(size_t size, const void* source, size_t alignment)
{
    uint64_t base = RoundUp(m_Output.size(), alignment);
    m_Blocks.push_back(DataBlock{base, 0, source, size});
    m_Output.resize_initialized(static_cast<size_t>(base + size), 0);
    // Cleared so that the block's own fields are written into it instead of opening blocks
    // themselves.
    m_NewBlock = false;
}

void BlobWriter::PopDataBlock()
{
    assert(!m_Blocks.empty());
    if (!m_Blocks.empty())
    {
        m_Blocks.pop_back();
    }
}

bool BlobWriter::BeginValue(size_t size, const void* source, size_t alignment)
{
    bool pushed = false;
    if (m_NewBlock)
    {
        PushDataBlock(size, source, alignment);
        pushed = true;
    }
    AlignWriteOffset(alignment);
    return pushed;
}

void BlobWriter::EndValue(bool pushed)
{
    if (pushed)
    {
        PopDataBlock();
    }
}

void BlobWriter::AlignWriteOffset(size_t alignment)
{
    assert(!m_Blocks.empty());
    DataBlock& block = m_Blocks.back();
    // Aligns the position in the output, not the offset in the block: base 4, offset 2 and
    // alignment 8 give position 8, so offset 4.
    block.offset = RoundUp(block.base + block.offset, alignment) - block.base;
}

void BlobWriter::WriteBytes(const void* bytes, size_t size, bool reverse)
{
    assert(!m_Blocks.empty());
    DataBlock& block = m_Blocks.back();
    uint64_t position = block.base + block.offset;
    // A size pass that disagrees with the fields would write over the next block or past the end.
    if (block.offset + size > block.size)
    {
        assert(false && "blob value written past its data block");
        ReportSerializeMessage("Blob writer: a value does not fit its data block; the value is dropped", kReportError);
        return;
    }
    uint8_t* out = m_Output.data() + position;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (reverse)
    {
        for (size_t i = 0; i < size; ++i)
        {
            // The whole run is reversed as one number, so each call must carry a single scalar.
            out[i] = in[size - 1 - i];
        }
    }
    else
    {
        std::memcpy(out, in, size);
    }
    block.offset += size;
}

void BlobWriter::TransferOffsetPointer(bool hasTarget, size_t alignment)
{
    assert(!m_Blocks.empty());
    m_NewBlock = hasTarget;
    // Foretells the base that PushDataBlock will compute, so the target must be the next block
    // opened and use the same alignment. With the field at 8, 20 bytes of output and alignment 8,
    // the target is 24 and the stored offset 16.
    uint64_t target = RoundUp(m_Output.size(), alignment);
    DataBlock& block = m_Blocks.back();
    uint64_t position = block.base + block.offset;
    size_t fieldSize = OffsetPointerFieldSize();
    if (block.offset + fieldSize > block.size)
    {
        assert(false && "blob pointer field written past its data block");
        ReportSerializeMessage("Blob writer: a pointer field does not fit its data block; the field is dropped",
                               kReportError);
        // No pointer leads to a target now, so the next value must not open a block.
        m_NewBlock = false;
        return;
    }
    WriteOffset(position, hasTarget ? static_cast<int64_t>(target - position) : 0);
    // The bytes after the offset (layout -2) were zero-filled when the block was reserved.
    block.offset += fieldSize;
}

void BlobWriter::WriteOffset(uint64_t position, int64_t value)
{
    size_t width = m_EightByteOffsets ? 8 : 4;
    if (position > m_Output.size() || m_Output.size() - position < width)
    {
        assert(false && "blob offset written past the output");
        return;
    }
    uint8_t* out = m_Output.data() + position;
    if (m_EightByteOffsets)
    {
        uint64_t word = static_cast<uint64_t>(value);
        if (m_Swap)
        {
            word = __builtin_bswap64(word);
        }
        // Copied as bytes, since the output's address need not be aligned for the word.
        std::memcpy(out, &word, sizeof(word));
    }
    else
    {
        uint32_t word = static_cast<uint32_t>(value);
        if (m_Swap)
        {
            word = __builtin_bswap32(word);
        }
        std::memcpy(out, &word, sizeof(word));
    }
}
