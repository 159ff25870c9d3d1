#pragma once

#include "Runtime/Serialize/CacheWriterBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The write cursor of every writing transfer. It moves forward block by block: a write that ends
// exactly on a block boundary takes the next block at once.
class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Block 0, cursor at its start.
    void InitWrite(CacheWriterBase& writer);
    // Releases the block and records the position reached as the stream's length.
    void CompleteWriting();

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Cursor - m_BlockBegin) + static_cast<uint64_t>(m_BlockIndex) * BlockSize();
    }

    // Moves within the current block or into the next one; any other target is reported and ignored.
    bool SetPosition(uint64_t position);
    // Writes zero bytes until the position is a multiple of 4.
    void Align4();

    CacheWriterBase* GetCacher() const { return m_Writer; }

    // The inline fast path: true when `size` bytes fit before the block's end (strictly).
    bool Fits(size_t size) const { return size < static_cast<size_t>(m_BlockEnd - m_Cursor); }

    // Public so the inline primitive steps can reach them.
    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = -1;
    CacheWriterBase* m_Writer = nullptr;

private:
    uint64_t BlockSize() const { return m_Writer != nullptr ? m_Writer->GetBlockSize() : 0; }
};

// The slow path of every primitive write; `size` at most one block (larger sizes are reported
// and written through WriteCachedBytesLarge).
void WriteCachedBytes(CachedWriter& writer, const void* source, size_t size);
// Any size.
void WriteCachedBytesLarge(CachedWriter& writer, const void* source, size_t size);

template <class T>
inline void WriteCached(CachedWriter& writer, const T& value)
{
    if (writer.Fits(sizeof(T)))
    {
        std::memcpy(writer.m_Cursor, &value, sizeof(T));
        writer.m_Cursor += sizeof(T);
    }
    else
    {
        WriteCachedBytes(writer, &value, sizeof(T));
    }
}

inline void WriteCached8(CachedWriter& writer, uint8_t value)
{
    WriteCached(writer, value);
}
