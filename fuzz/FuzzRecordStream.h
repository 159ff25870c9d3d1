#pragma once

// What the record fuzz targets share: the engine's class set-up with reports kept quiet, a fresh
// object of a class and the tree it is stored under, the input's record bytes as a read stream whose
// every 16-byte block sits between poisoned gaps, so that a read past any block shows, and the
// binary, byte-swapped and type-tree-checked reads of a record from that stream.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

inline void StartFuzzRecordEngine()
{
    RunInitCallbacks();
    StartEngineClasses();
    SetSerializeReportObserver([](const char*, int32_t, void*) {}, nullptr);
    SetConsoleHook([](int, const char*, va_list) { return false; });
}

// A fresh object of class T, as a load makes it before reading the record.
template <class T>
T* NewFuzzRecordObject(MemLabelIdentifier label)
{
    return static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, label));
}

// The stored tree of class T that the checked read takes (GenerateFuzzRecordTree fills it).
template <class T>
TypeTree& FuzzRecordTree()
{
    static TypeTree tree;
    return tree;
}

// Fills FuzzRecordTree<T>() with the tree this program writes for a fresh object of class T stored
// as `className`.
template <class T>
void GenerateFuzzRecordTree(const char* className, MemLabelIdentifier label)
{
    T* sample = NewFuzzRecordObject<T>(label);
    GenerateTypeTree(*sample, className, FuzzRecordTree<T>(), 0);
    DeleteObjectNow(sample);
}

// The blocks share one allocation, each after a gap that AddressSanitizer is told to refuse: as
// strict as a heap block per piece, at one allocation an input instead of one per 16 bytes.
class FuzzRecordStream
{
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kGap = 16; // a multiple of the sanitizer's 8-byte granule

    FuzzRecordStream(const uint8_t* data, size_t length)
        : m_Length(length)
    {
        const size_t count = std::max<size_t>((length + kBlockSize - 1) / kBlockSize, 1);
        m_Size = kGap + count * (kBlockSize + kGap);
        m_Storage = std::make_unique<uint8_t[]>(m_Size);
        m_Blocks.reserve(count);
        VORLA_POISON_MEMORY(m_Storage.get(), kGap);
        for (size_t k = 0; k < count; ++k)
        {
            uint8_t* block = m_Storage.get() + kGap + k * (kBlockSize + kGap);
            const size_t start = k * kBlockSize;
            const size_t piece = start < length ? std::min(kBlockSize, length - start) : 0;
            if (piece != 0)
            {
                std::memcpy(block, data + start, piece);
            }
            VORLA_POISON_MEMORY(block + kBlockSize, kGap);
            m_Blocks.push_back(block);
        }
        m_Cacher = std::make_unique<MemoryCacherReadBlocks>(m_Blocks.data(), static_cast<int32_t>(length), kBlockSize);
    }

    ~FuzzRecordStream() { VORLA_UNPOISON_MEMORY(m_Storage.get(), m_Size); }

    FuzzRecordStream(const FuzzRecordStream&) = delete;
    FuzzRecordStream& operator=(const FuzzRecordStream&) = delete;

    MemoryCacherReadBlocks& Cacher() { return *m_Cacher; }

    size_t Length() const { return m_Length; }

private:
    size_t m_Length;
    size_t m_Size = 0;
    std::unique_ptr<uint8_t[]> m_Storage;
    std::vector<uint8_t*> m_Blocks;
    std::unique_ptr<MemoryCacherReadBlocks> m_Cacher;
};

// The record's binary bytes, for comparing an object before and after a refused read or putting it
// back later; `flags` the transfer's flags.
template <class T>
std::vector<uint8_t> WrittenFuzzRecord(T& object, uint32_t flags = 0)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

// The binary read of `object` from the whole stream, `flags` the transfer's flags.
template <class T>
void ReadFuzzBinary(T& object, FuzzRecordStream& stream, uint32_t flags = 0)
{
    BinaryReadTransfer transfer(flags, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
    object.Transfer_BinaryRead(transfer);
    transfer.GetCachedReader().End();
}

// The byte-swapped read of `object` from the whole stream, `flags` the transfer's flags.
template <class T>
void ReadFuzzSwapped(T& object, uint32_t flags, FuzzRecordStream& stream)
{
    SwappedReadTransfer transfer(flags, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
    object.Transfer_SwappedRead(transfer);
    transfer.GetCachedReader().End();
}

// The checked read of the whole stream against a stored tree, of bytes in the other byte order when
// `flags` holds kSwapEndianess: the object reads itself from Transfer() while this lives. The
// cursor is bound to the stream from construction to destruction, also when the transfer refused
// the tree (Started() is false; every field then reads as missing, as in a stored file's load).
class FuzzCheckedRead
{
public:
    FuzzCheckedRead(const TypeTree& tree, uint32_t flags, FuzzRecordStream& stream)
        : m_Started(m_Transfer.Init(tree.Root(), 0, stream.Length(), flags, kMemTempAlloc))
    {
        m_Transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
    }

    ~FuzzCheckedRead() { m_Transfer.GetCachedReader().End(); }

    FuzzCheckedRead(const FuzzCheckedRead&) = delete;
    FuzzCheckedRead& operator=(const FuzzCheckedRead&) = delete;

    bool Started() const { return m_Started; }

    SafeReadTransfer& Transfer() { return m_Transfer; }

private:
    SafeReadTransfer m_Transfer;
    bool m_Started;
};

// Reads `object` from the stream: kind 0 the binary read, 1 the byte-swapped read, anything else
// the checked read against `tree` as class `className`.
template <class T>
void ReadFuzzRecord(T& object, uint8_t kind, const TypeTree& tree, const char* className, FuzzRecordStream& stream)
{
    if (kind == 0)
    {
        ReadFuzzBinary(object, stream);
    }
    else if (kind == 1)
    {
        ReadFuzzSwapped(object, kSwapEndianess, stream);
    }
    else
    {
        FuzzCheckedRead read(tree, 0, stream);
        read.Transfer().TransferRoot(object, className);
    }
}

// The transfer flags of the checked read that bits 0-1 of a mode byte choose: 3 reads the bytes in
// the other byte order, 2 in the machine's.
inline uint32_t FuzzCheckedReadFlags(uint8_t mode)
{
    return (mode & 3) == 3 ? uint32_t(kSwapEndianess) : 0u;
}

// Reads `object` from the stream as bits 0-1 of `mode` choose: 0 the binary read, 1 the
// byte-swapped read, 2 and 3 the checked read against `tree` as class `className`, 3 of bytes in
// the other byte order.
template <class T>
void ReadFuzzRecordEitherOrder(T& object, uint8_t mode, const TypeTree& tree, const char* className,
                               FuzzRecordStream& stream)
{
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(object, stream);
            break;
        case 1:
            ReadFuzzSwapped(object, 0, stream);
            break;
        default:
        {
            FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
            read.Transfer().TransferRoot(object, className);
            break;
        }
    }
}
