#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstddef>
#include <cstdint>

// What the two stream-reading kinds share: the flags, the memory label of the object being read
// and the cursor on its bytes (whose resource images supply array data stored by offset). It is
// not a transfer kind itself, so a transfer function of one kind never accepts the other.
class StreamReadTransferBase : public TransferAllocatorSlot
{
public:
    uint32_t GetFlags() const { return m_Flags; }

    MemLabelIdentifier GetMemLabel() const { return m_MemLabel; }

    CachedReader& GetCachedReader() { return m_Cache; }

    // Moves to the next multiple of 4 of the stream position (no move when already there).
    void Align() { m_Cache.Align4(); }

    // Reads `size` bytes into `buffer`, or skips them when it is null; then aligns. Nothing for 0.
    void TransferBlobBytes(uint32_t size, void* buffer);

    // Raw bytes at the current position.
    void ReadDirect(void* buffer, size_t size) { ReadCachedBytesLarge(m_Cache, buffer, size); }

protected:
    StreamReadTransferBase(uint32_t flags, MemLabelIdentifier label)
        : m_Flags(flags)
        , m_MemLabel(label)
    {
    }

    ~StreamReadTransferBase() = default;
    StreamReadTransferBase(const StreamReadTransferBase&) = delete;
    StreamReadTransferBase& operator=(const StreamReadTransferBase&) = delete;

    uint32_t m_Flags;
    MemLabelIdentifier m_MemLabel;
    CachedReader m_Cache;
};

// Reads an object's fields stored in the machine's byte order.
class BinaryReadTransfer : public StreamReadTransferBase
{
public:
    BinaryReadTransfer(uint32_t flags, MemLabelIdentifier label)
        : StreamReadTransferBase(flags, label)
    {
    }

    void TransferBlobSize(uint32_t& size) { ReadCached(m_Cache, size); }

    // One field of any supported type; defined in TransferPrimitives.h.
    template <class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    void DeclareVersion(int32_t) {}

    // The length, then the characters; the caller aligns. A length that cannot fit the object's
    // remaining bytes is reported and leaves the string as it was.
    template <class StringT>
    void TransferString(StringT& string);
};

// Reads an object's fields stored in the opposite byte order: every multi-byte value is reversed.
class SwappedReadTransfer : public StreamReadTransferBase
{
public:
    SwappedReadTransfer(uint32_t flags, MemLabelIdentifier label)
        : StreamReadTransferBase(flags, label)
    {
    }

    void TransferBlobSize(uint32_t& size)
    {
        ReadCached(m_Cache, size);
        size = __builtin_bswap32(size);
    }

    // One field of any supported type; defined in TransferPrimitives.h.
    template <class T>
    void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    void DeclareVersion(int32_t) {}

    // The length, then the characters; the caller aligns. A length that cannot fit the object's
    // remaining bytes is reported and leaves the string as it was.
    template <class StringT>
    void TransferString(StringT& string);
};
