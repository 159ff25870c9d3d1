/*
 * A byte stream that either reads the caller's memory in place or owns an aligned buffer that
 * grows. Writes append at m_Size and reads advance m_Position, so neither moves the other.
 * m_OwnsBuffer decides where reads end and whether the destructor frees.
 */
#include "Runtime/Physics3D/MemoryStream.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kStreamGrowth = 4096;
constexpr size_t kStreamAlignment = 16;
} // namespace

// The memory is not copied, so it must outlive the reads from it.
MemoryStream::MemoryStream(const void* data, uint32_t length)
    : m_Capacity(data != nullptr ? length : 0)
    , m_Buffer(static_cast<uint8_t*>(const_cast<void*>(data)))
{
}

MemoryStream::MemoryStream(uint32_t capacity)
    : m_OwnsBuffer(true)
    , m_Capacity(capacity)
{
    if (capacity > 0)
    {
        m_Buffer = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemFile, capacity, kStreamAlignment));
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
    {
        VORLA_FREE(kMemFile, m_Buffer);
    }
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    if (count == 0)
    {
        return 0;
    }
    // The caller's memory is only read: the first write moves into an own buffer.
    if (!m_OwnsBuffer || uint64_t(m_Size) + count >= m_Capacity)
    {
        // With capacity 4096 and size 4000, writing 200 bytes grows to 8192; writing 5000 adds
        // 10000 instead.
        const uint64_t growth = count > kStreamGrowth ? uint64_t(count) * 2 : kStreamGrowth;
        const uint64_t capacity = uint64_t(m_Capacity) + growth;
        // The sums are 64-bit so they cannot wrap; a refused write leaves the stream unchanged.
        if (capacity > UINT32_MAX)
        {
            return 0;
        }
        auto* grown = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemFile, size_t(capacity), kStreamAlignment));
        if (m_Size > 0)
        {
            std::memcpy(grown, m_Buffer, m_Size);
        }
        if (m_OwnsBuffer && m_Buffer != nullptr)
        {
            VORLA_FREE(kMemFile, m_Buffer);
        }
        m_Buffer = grown;
        m_Capacity = uint32_t(capacity);
        m_OwnsBuffer = true;
    }
    std::memcpy(m_Buffer + m_Size, source, count);
    m_Size += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // An own buffer holds valid bytes only up to m_Size, while the caller's memory is readable to
    // its full length.
    const uint32_t end = m_OwnsBuffer ? m_Size : m_Capacity;
    const uint32_t available = m_Position < end ? end - m_Position : 0;
    const uint32_t copied = std::min(count, available);
    if (copied > 0)
    {
        std::memcpy(destination, m_Buffer + m_Position, copied);
        m_Position += copied;
    }
    return copied;
}
