/*
 * Moves a write cursor through a block-based writer, holding one block at a time. The header's
 * inline writes copy into the current block; a write that reaches or crosses its end comes to
 * WriteCachedBytes, which splits it and lets SetPosition swap the blocks. InitWrite has to run
 * first, because the other methods use the writer and block it binds, and CompleteWriting comes
 * last.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeReport.h"

#include <algorithm>
#include <cinttypes>

void CachedWriter::InitWrite(CacheWriterBase& writer)
{
    m_Writer = &writer;
    m_BlockIndex = 0;
    writer.AcquireBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

void CachedWriter::CompleteWriting()
{
    // The length is where the cursor stands, not the furthest byte written, so a step back inside
    // the block just before this call shortens the stream.
    uint64_t position = GetPosition();
    m_Writer->ReleaseBlock(m_BlockIndex);
    m_Writer->SetStreamLength(position);
}

bool CachedWriter::SetPosition(uint64_t position)
{
    uint64_t blockSize = BlockSize();
    uint64_t blockIndex = position / blockSize;
    uint64_t current = static_cast<uint64_t>(m_BlockIndex);
    if (blockIndex == current)
    {
        m_Cursor = m_BlockBegin + (position - blockIndex * blockSize);
        return true;
    }
    if (blockIndex == current + 1 && blockIndex <= static_cast<uint64_t>(INT32_MAX))
    {
        // The old block is given up here, so bytes meant for it must be copied before the position
        // moves.
        m_Writer->ReleaseBlock(m_BlockIndex);
        m_BlockIndex = static_cast<int32_t>(blockIndex);
        m_Writer->AcquireBlock(m_BlockIndex, &m_BlockBegin, &m_BlockEnd);
        m_Cursor = m_BlockBegin + (position - blockIndex * blockSize);
        return true;
    }
    // The blocks behind the cursor may already be gone; moving anywhere else would lose data.
    ReportSerializeMessageF(kReportError,
                            "Writing '%s': cannot move the write position from %" PRIu64 " to %" PRIu64
                            "; a writer moves forward block by block only",
                            m_Writer->GetStreamName().c_str(), GetPosition(), position);
    return false;
}

void CachedWriter::Align4()
{
    // A zero that fills the block moves the cursor to offset 0 of the next one, which also ends
    // the loop.
    while (((m_Cursor - m_BlockBegin) & 3) != 0)
    {
        WriteCached8(*this, 0);
    }
}

void WriteCachedBytes(CachedWriter& writer, const void* source, size_t size)
{
    uint64_t blockSize = writer.m_Writer->GetBlockSize();
    if (size > blockSize)
    {
        ReportSerializeMessageF(kReportError,
                                "Writing '%s': %zu bytes in one step exceed the block size %" PRIu64
                                "; they are written in pieces",
                                writer.m_Writer->GetStreamName().c_str(), size, blockSize);
        WriteCachedBytesLarge(writer, source, size);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t position = writer.GetPosition();
    // With 16-byte blocks and the cursor at 14, a 4-byte write puts 2 bytes here, SetPosition(18)
    // enters block 1, and the other 2 bytes go to that block's start.
    size_t first = std::min(size, static_cast<size_t>(writer.m_BlockEnd - writer.m_Cursor));
    std::memcpy(writer.m_Cursor, in, first);
    if (!writer.SetPosition(position + size))
    {
        return;
    }
    if (first < size)
    {
        std::memcpy(writer.m_BlockBegin, in + first, size - first);
    }
}

void WriteCachedBytesLarge(CachedWriter& writer, const void* source, size_t size)
{
    if (size == 0)
    {
        return;
    }
    if (writer.Fits(size))
    {
        std::memcpy(writer.m_Cursor, source, size);
        writer.m_Cursor += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    size_t blockSize = static_cast<size_t>(writer.m_Writer->GetBlockSize());
    while (size != 0)
    {
        // No piece exceeds a block, so WriteCachedBytes does not hand it back to this function; 40
        // bytes with 16-byte blocks go as 16, 16 and 8.
        size_t piece = std::min(blockSize, size);
        WriteCachedBytes(writer, in, piece);
        in += piece;
        size -= piece;
    }
}
