/*
 * Buffers small kit transfers over a FileAccessor in one page of memory that reads and writes
 * share. Read and Write size the move with StartTransfer, then use the window, move it, or go
 * straight to the file. Written bytes wait in the window until Flush, which runs before the window
 * moves and in the destructor. A failed transfer clears the good flag, and nothing here sets it
 * again.
 */
#include "Runtime/Lighting/GI/VorlaGeoStream.h"

#include "Runtime/Core/Files/FileSystemEntry.h"

#include <algorithm>
#include <cstring>

namespace
{
// Element transfers above this many bytes are refused rather than risking an overflow.
constexpr uint64_t kMaxTransferBytes = uint64_t(1) << 40;

bool TransferBytes(size_t elementSize, size_t count, int64_t& bytes)
{
    if (elementSize == 0 || count == 0)
    {
        bytes = 0;
        return true;
    }
    // Dividing the limit keeps the check itself from overflowing: with 16-byte elements, counts up
    // to 2^36 pass.
    if (count > kMaxTransferBytes / elementSize)
    {
        return false;
    }
    bytes = int64_t(elementSize * count);
    return true;
}
} // namespace

VorlaGeoStream::VorlaGeoStream(FileAccessor& accessor)
    : m_Accessor(&accessor)
{
}

VorlaGeoStream::~VorlaGeoStream()
{
    Flush();
}

bool VorlaGeoStream::Flush()
{
    if (!m_WindowWritten)
    {
        return true;
    }
    uint64_t written = 0;
    if (m_WindowFill > 0 &&
        (!m_Accessor->WriteAt(uint64_t(m_WindowStart), uint64_t(m_WindowFill), m_Buffer, &written) ||
         written != uint64_t(m_WindowFill)))
    {
        m_Good = 0;
        return false;
    }
    m_WindowWritten = false;
    return true;
}

bool VorlaGeoStream::StartTransfer(size_t elementSize, size_t count, int64_t& bytes)
{
    if (!TransferBytes(elementSize, count, bytes) || m_Position < 0)
    {
        m_Good = 0;
        return false;
    }
    return bytes != 0;
}

size_t VorlaGeoStream::Read(void* destination, size_t elementSize, size_t count)
{
    int64_t bytes = 0;
    if (!StartTransfer(elementSize, count, bytes))
    {
        return 0;
    }
    const auto inWindow = [&]
    {
        return m_Position >= m_WindowStart && m_Position + bytes <= m_WindowStart + m_WindowFill;
    };
    if (!inWindow())
    {
        // A 100-byte read at 5000 loads the page at 4096 (5000 - 904); a 4000-byte one would end
        // at 9000, past 8192, and leaves the window alone.
        const int64_t page = m_Position - m_Position % kPageSize;
        if (m_Position + bytes <= page + kPageSize)
        {
            if (!Flush())
            {
                return 0;
            }
            uint64_t read = 0;
            if (!m_Accessor->ReadAt(uint64_t(page), uint64_t(kPageSize), m_Buffer, &read))
            {
                m_WindowFill = 0;
                m_Good = 0;
                return 0;
            }
            m_WindowStart = page;
            // Near the end of the file fewer bytes arrive, so the window is tested again below; a
            // transfer it cannot cover falls to the direct read.
            m_WindowFill = int64_t(read);
        }
    }
    if (inWindow())
    {
        std::memcpy(destination, m_Buffer + (m_Position - m_WindowStart), size_t(bytes));
    }
    else
    {
        uint64_t read = 0;
        const bool ok = m_Accessor->ReadAt(uint64_t(m_Position), uint64_t(bytes), destination, &read);
        if (!ok || read != uint64_t(bytes))
        {
            m_Good = 0;
            return ok ? size_t(read) / elementSize : 0;
        }
    }
    m_Position += bytes;
    return count;
}

size_t VorlaGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    int64_t bytes = 0;
    if (!StartTransfer(elementSize, count, bytes))
    {
        return 0;
    }
    // The third test keeps gaps out of the window: with 100 bytes held from 0, a write at 200
    // starts a new window, or Flush would send 100 bytes nobody wrote.
    if (m_Position < m_WindowStart || m_Position + bytes > m_WindowStart + kPageSize ||
        m_Position > m_WindowStart + m_WindowFill)
    {
        if (!Flush())
        {
            return 0;
        }
        m_WindowFill = 0;
        m_WindowStart = m_Position;
    }
    if (m_Position + bytes <= m_WindowStart + kPageSize && m_Position <= m_WindowStart + m_WindowFill)
    {
        std::memcpy(m_Buffer + (m_Position - m_WindowStart), source, size_t(bytes));
        m_WindowFill = std::max(m_WindowFill, m_Position + bytes - m_WindowStart);
        m_WindowWritten = true;
        m_Position += bytes;
        return count;
    }
    uint64_t written = 0;
    if (!m_Accessor->WriteAt(uint64_t(m_Position), uint64_t(bytes), source, &written) || written != uint64_t(bytes))
    {
        m_Good = 0;
        return 0;
    }
    m_Position += bytes;
    return count;
}

int64_t VorlaGeoStream::GetBytesLeft() const
{
    int64_t size = int64_t(m_Accessor->Size());
    if (m_WindowWritten)
    {
        // Unflushed bytes can lie past the file's end: 100 in the file and 300 in a window from 0
        // count as 300.
        size = std::max(size, m_WindowStart + m_WindowFill);
    }
    return m_Position < size ? size - m_Position : 0;
}
