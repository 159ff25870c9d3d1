#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ResourceImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The read cursor of every transfer: it walks one object's byte range [range start, range end)
// of a cacher's stream block by block. While a value fits the window the inline steps below copy
// it directly; block switches, bounds violations and large arrays go through the out-of-line calls.
// Once a read leaves the range or the stream the corruption is reported, the out-of-bounds flag
// sticks, and every later read that needs the slow path delivers zeros.
class CachedReader
{
public:
    CachedReader() = default;
    ~CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Binds the cursor to [position, position + size) of the cacher and enters the block of
    // `position`; the first window stops at the end of the range.
    void InitRead(CacheReaderBase& cacher, uint64_t position, uint64_t size);

    // The absolute position reached; releases the block.
    uint64_t End();

    void SetPosition(uint64_t position);

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Cursor - m_BlockBegin) + static_cast<uint64_t>(m_BlockIndex) * m_BlockSize;
    }

    void Skip(int64_t count);
    // Rounds the cursor up to a multiple of 4 inside its block; a later read checks and switches.
    void Align4();

    bool IsOutOfBounds() const { return m_OutOfBounds; }

    CacheReaderBase* GetCacher() const { return m_Cacher; }

    uint64_t GetRangeStart() const { return m_RangeStart; }

    uint64_t GetRangeEnd() const { return m_RangeEnd; }

    void SetResourceImage(ResourceImageKind kind, ResourceImage* image) { m_ResourceImages[kind] = image; }

    ResourceImage* GetResourceImage(ResourceImageKind kind) const { return m_ResourceImages[kind]; }

    // The image that the next array's data lives in, set before that array and cleared after it.
    void SetActiveResourceImage(ResourceImageKind kind) { m_ActiveResourceImage = m_ResourceImages[kind]; }

    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }

    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }

    // Tests the range [position, position + size) against the stream and the object's range;
    // each failing test reports the corruption and sets the flag. Nothing once the flag is set.
    void CheckBounds(uint64_t position, uint64_t size);

    // The inline fast path: true when `size` bytes at the cursor lie inside the window.
    bool Fits(size_t size) const
    {
        return m_Cursor <= m_WindowEnd && size <= static_cast<size_t>(m_WindowEnd - m_Cursor);
    }

    // Public so the inline primitive steps can reach them; only this file's operations change them.
    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_WindowEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int32_t m_BlockIndex = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    ResourceImage* m_ActiveResourceImage = nullptr;
    ResourceImage* m_ResourceImages[kResourceImageKindCount] = {nullptr, nullptr, nullptr};

private:
    void EnterBlock(int32_t blockIndex);
    void ReportOutOfBounds();
};

// The slow path of every primitive read; `size` is at most one block.
void ReadCachedBytes(CachedReader& reader, void* destination, size_t size);

// Any size: bytes up to the next block boundary through the block, whole blocks straight into the
// destination, the rest through the block again.
void ReadCachedBytesLarge(CachedReader& reader, void* destination, size_t size);

// Address of [offset, offset + size) inside the active resource image, or null after a report.
const uint8_t* ResolveResourceImageOffset(CachedReader& reader, uint64_t offset, uint64_t size);

// Reads one plain value at the cursor.
template <class T>
inline void ReadCached(CachedReader& reader, T& value)
{
    if (reader.Fits(sizeof(T)))
    {
        std::memcpy(&value, reader.m_Cursor, sizeof(T));
        reader.m_Cursor += sizeof(T);
    }
    else
    {
        ReadCachedBytes(reader, &value, sizeof(T));
    }
}

// Reads one plain value at an absolute stream position; the cursor ends just after it.
template <class T>
inline void ReadCachedAt(CachedReader& reader, T& value, uint64_t position)
{
    uint64_t blockStart = static_cast<uint64_t>(reader.m_BlockIndex) * reader.m_BlockSize;
    if (reader.m_BlockIndex >= 0 && position >= blockStart &&
        position - blockStart + sizeof(T) <= static_cast<uint64_t>(reader.m_WindowEnd - reader.m_BlockBegin))
    {
        const uint8_t* source = reader.m_BlockBegin + (position - blockStart);
        std::memcpy(&value, source, sizeof(T));
        reader.m_Cursor = reader.m_BlockBegin + (position - blockStart) + sizeof(T);
    }
    else
    {
        reader.SetPosition(position);
        ReadCachedBytes(reader, &value, sizeof(T));
    }
}

inline void ReadCached8(CachedReader& reader, uint8_t& value)
{
    ReadCached(reader, value);
}

inline void ReadCached8At(CachedReader& reader, uint8_t& value, uint64_t position)
{
    ReadCachedAt(reader, value, position);
}

inline void ReadCached8At(CachedReader& reader, int8_t& value, uint64_t position)
{
    ReadCachedAt(reader, value, position);
}

inline void ReadCached32At(CachedReader& reader, uint32_t& value, uint64_t position)
{
    ReadCachedAt(reader, value, position);
}

inline void ReadCached64At(CachedReader& reader, uint64_t& value, uint64_t position)
{
    ReadCachedAt(reader, value, position);
}
