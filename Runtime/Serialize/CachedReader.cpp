/*
 * Reads a byte range of a stream through a window on one cached block at a time. InitRead binds
 * the cursor to a block source and a range, SetPosition swaps blocks as the position moves, and
 * End gives the last block back and returns where reading stopped. Small reads copy from at most
 * two windows, while large ones fetch whole blocks directly. A position outside the stream or
 * range sets a flag, after which SetPosition stays put and checked reads deliver zeros.
 */
#include "Runtime/Serialize/CachedReader.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeReport.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

void CachedReader::InitRead(CacheReaderBase& cacher, uint64_t position, uint64_t size)
{
    // A cursor reused without End gives its block back first.
    if (m_Cacher != nullptr && m_BlockIndex >= 0)
    {
        m_Cacher->ReleaseBlock(m_BlockIndex);
    }
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetBlockSize();
    assert(m_BlockSize != 0);
    m_RangeStart = position;
    // Saturates instead of wrapping, so a huge size cannot put the range's end before its start.
    m_RangeEnd = size > UINT64_MAX - position ? UINT64_MAX : position + size;
    m_OutOfBounds = false;
    m_BlockIndex = -1;
    m_Cursor = m_BlockBegin = m_WindowEnd = nullptr;

    uint64_t blockIndex = position / m_BlockSize;
    if (blockIndex > static_cast<uint64_t>(INT32_MAX))
    {
        ReportOutOfBounds();
        return;
    }
    EnterBlock(static_cast<int32_t>(blockIndex));
    // With 256-byte blocks, position 300 and size 50, the range ends at 350, which is 94 bytes
    // into block 1; the window is cut to those 94 bytes.
    uint64_t rangeInBlock = m_RangeEnd - blockIndex * m_BlockSize;
    if (rangeInBlock < static_cast<uint64_t>(m_WindowEnd - m_BlockBegin))
    {
        m_WindowEnd = m_BlockBegin + rangeInBlock;
    }
    // Leaves the cursor at a defined place if SetPosition fails its check.
    m_Cursor = m_BlockBegin;
    SetPosition(position);
}

uint64_t CachedReader::End()
{
    uint64_t position = GetPosition();
    // Skip and Align4 can move the cursor without a check, so the final position is checked here.
    CheckBounds(position, 0);
    if (m_BlockIndex >= 0)
    {
        m_Cacher->ReleaseBlock(m_BlockIndex);
    }
    m_BlockIndex = -1;
    m_Cursor = m_BlockBegin = m_WindowEnd = nullptr;
    return position;
}

void CachedReader::EnterBlock(int32_t blockIndex)
{
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Cacher->AcquireBlock(blockIndex, &begin, &end);
    m_BlockIndex = blockIndex;
    m_BlockBegin = begin;
    m_WindowEnd = end;
}

void CachedReader::SetPosition(uint64_t position)
{
    // Size 0 lets the position equal the end. At 512 in a 512-byte stream of 256-byte blocks,
    // block 2 is entered and its window is empty.
    CheckBounds(position, 0);
    if (m_OutOfBounds)
    {
        return;
    }
    uint64_t blockIndex = position / m_BlockSize;
    if (blockIndex > static_cast<uint64_t>(INT32_MAX))
    {
        ReportOutOfBounds();
        return;
    }
    if (static_cast<int32_t>(blockIndex) != m_BlockIndex)
    {
        if (m_BlockIndex >= 0)
        {
            m_Cacher->ReleaseBlock(m_BlockIndex);
        }
        EnterBlock(static_cast<int32_t>(blockIndex));
    }
    m_Cursor = m_BlockBegin + (position - blockIndex * m_BlockSize);
}

void CachedReader::Skip(int64_t count)
{
    if (count >= 0 && Fits(static_cast<size_t>(count)))
    {
        m_Cursor += count;
        return;
    }
    uint64_t position = GetPosition();
    // Negating count + 1 avoids overflow for the lowest int64_t. At position 4 a skip of -5 is
    // refused; at position 5 it passes, and the unsigned sum below wraps round to 0.
    if (count < 0 && static_cast<uint64_t>(-(count + 1)) >= position)
    {
        ReportOutOfBounds();
        return;
    }
    SetPosition(position + static_cast<uint64_t>(count));
}

void CachedReader::Align4()
{
    // Rounds the offset in the block, which matches the stream position as long as the block size
    // is a multiple of 4; 13 becomes 16.
    size_t offset = static_cast<size_t>(m_Cursor - m_BlockBegin);
    m_Cursor = m_BlockBegin + ((offset + 3) & ~static_cast<size_t>(3));
}

void CachedReader::ReportOutOfBounds()
{
    m_OutOfBounds = true;
    EngineString message("The file '");
    if (m_Cacher != nullptr)
    {
        message += m_Cacher->GetStreamName();
    }
    message += "' is corrupted! Remove it and launch vorla again!\n[Position out of bounds!]";
    ReportSerializeMessage(message.c_str(), kReportCorruptStream);
}

void CachedReader::CheckBounds(uint64_t position, uint64_t size)
{
    // One failure is enough: later checks neither report again nor clear the flag.
    if (m_OutOfBounds)
    {
        return;
    }
    // Written as subtractions so that a huge size from a corrupt file cannot wrap around.
    uint64_t streamLength = m_Cacher->GetStreamLength();
    if (size > streamLength || position > streamLength - size)
    {
        ReportOutOfBounds();
    }
    // A read can lie inside the stream and still leave the range given to InitRead.
    if (size > m_RangeEnd || position > m_RangeEnd - size)
    {
        ReportOutOfBounds();
    }
    if (position < m_RangeStart)
    {
        ReportOutOfBounds();
    }
}

namespace
{
// Copies the part of the stream range [position, position + size) that lies in the reader's
// current block window to the matching place of `destination`; answers the bytes copied.
size_t CopyFromWindow(const CachedReader& reader, uint8_t* destination, uint64_t position, size_t size)
{
    uint64_t blockStart = static_cast<uint64_t>(reader.m_BlockIndex) * reader.m_BlockSize;
    uint64_t windowStart = blockStart;
    uint64_t windowEnd = blockStart + static_cast<uint64_t>(reader.m_WindowEnd - reader.m_BlockBegin);
    uint64_t from = std::max(position, windowStart);
    uint64_t to = std::min(position + size, windowEnd);
    if (from >= to)
    {
        return 0;
    }
    // A 12-byte read at 250 over 256-byte blocks copies 6 bytes to offset 0 from block 0, then 6
    // bytes to offset 6 from block 1.
    std::memcpy(destination + (from - position), reader.m_BlockBegin + (from - blockStart), to - from);
    return static_cast<size_t>(to - from);
}
} // namespace

void ReadCachedBytes(CachedReader& reader, void* destination, size_t size)
{
    // With this limit a read touches at most two blocks, which the two copies below cover.
    assert(size <= reader.m_BlockSize);
    if (size == 0)
    {
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = reader.GetPosition();
    reader.CheckBounds(position, size);
    if (reader.m_OutOfBounds)
    {
        std::memset(out, 0, size);
        return;
    }
    // The cursor may stand at the window's end, a position that belongs to the next block; this
    // enters it.
    reader.SetPosition(position);

    // Bytes that no block window supplies (a cacher that delivered a short block) stay zero, so a
    // short read is never parsed as if it were complete.
    std::memset(out, 0, size);
    CopyFromWindow(reader, out, position, size);
    if (reader.Fits(size))
    {
        reader.m_Cursor += size;
        return;
    }
    int32_t firstBlock = reader.m_BlockIndex;
    reader.SetPosition(position + size);
    if (reader.m_BlockIndex != firstBlock)
    {
        CopyFromWindow(reader, out, position, size);
    }
}

void ReadCachedBytesLarge(CachedReader& reader, void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (size == 0)
    {
        return;
    }
    if (reader.Fits(size))
    {
        std::memcpy(out, reader.m_Cursor, size);
        reader.m_Cursor += size;
        return;
    }
    uint64_t position = reader.GetPosition();
    reader.CheckBounds(position, size);
    if (reader.m_OutOfBounds)
    {
        std::memset(out, 0, size);
        return;
    }
    // Position 200 and size 700 over 256-byte blocks split into a head of 56 bytes, 512 read
    // directly and a tail of 132.
    const uint64_t blockSize = reader.m_BlockSize;
    uint64_t remaining = size;

    uint64_t intoBlock = position % blockSize;
    if (intoBlock != 0)
    {
        size_t head = static_cast<size_t>(std::min(blockSize - intoBlock, remaining));
        ReadCachedBytes(reader, out, head);
        out += head;
        position += head;
        remaining -= head;
    }

    uint64_t available = std::min(reader.m_Cacher->GetStreamLength(), position + remaining) - position;
    uint64_t whole = available / blockSize;
    if (whole != 0)
    {
        uint64_t direct = whole * blockSize;
        reader.m_Cacher->ReadDirect(out, position, direct);
        // The cursor may now lie past the window; the next read enters the right block.
        reader.m_Cursor += direct;
        out += direct;
        position += direct;
        remaining -= direct;
    }

    while (remaining != 0)
    {
        size_t piece = static_cast<size_t>(std::min(blockSize, remaining));
        ReadCachedBytes(reader, out, piece);
        out += piece;
        remaining -= piece;
    }
}

// Answers a pointer into the active image's own memory, not a copy, so it is valid no longer than
// that image's data; null means a failure that has been reported. Size 0 at an offset equal to the
// image size passes and gives the end pointer.
const uint8_t* ResolveResourceImageOffset(CachedReader& reader, uint64_t offset, uint64_t size)
{
    const ResourceImage* image = reader.m_ActiveResourceImage;
    EngineString streamName = reader.m_Cacher != nullptr ? reader.m_Cacher->GetStreamName() : EngineString();
    if (image == nullptr)
    {
        EngineString message("Resource image for '");
        message += streamName;
        message += "' couldn't be loaded!";
        ReportSerializeMessage(message.c_str(), kReportError);
        return nullptr;
    }
    // The offset and size come from the stream, so the range is checked against the image.
    if (image->GetData() == nullptr || size > image->GetSize() || offset > image->GetSize() - size)
    {
        EngineString message("Resource image '");
        message += image->GetPath();
        message += "' of '";
        message += streamName;
        message += "' is too small for the data it should hold!";
        ReportSerializeMessage(message.c_str(), kReportCorruptStream);
        return nullptr;
    }
    return image->GetData() + offset;
}
