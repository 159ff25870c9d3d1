#pragma once

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstddef>
#include <cstdint>

// Writes an object's fields in the machine's byte order.
class BinaryWriteTransfer : public TransferAllocatorSlot
{
public:
    explicit BinaryWriteTransfer(uint32_t flags)
        : m_Flags(flags)
    {
    }

    uint32_t GetFlags() const { return m_Flags; }

    // One field of any supported type; defined in TransferPrimitives.h.
    template <class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    void DeclareVersion(int32_t) {}

    // The length, then every character; the caller aligns.
    template <class StringT>
    void TransferString(StringT& string);

    CachedWriter& GetCachedWriter() { return m_Cache; }

    // Writes zero bytes until the position is a multiple of 4.
    void Align() { m_Cache.Align4(); }

    void TransferBlobSize(uint32_t size) { WriteCached(m_Cache, size); }

    // Writes the bytes, then aligns (also for 0 bytes).
    void TransferBlobBytes(uint32_t size, const void* bytes)
    {
        WriteCachedBytesLarge(m_Cache, bytes, size);
        Align();
    }

private:
    uint32_t m_Flags;
    CachedWriter m_Cache;
};
