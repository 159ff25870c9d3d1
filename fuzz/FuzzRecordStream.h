#pragma once

// What the record fuzz targets share: the engine's class set-up with reports kept quiet, and the
// input's record bytes as a read stream whose every 16-byte block is its own allocation, so that a
// read past any block shows.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TransferFlags.h"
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
    SetConsoleHook([](int, const char*, va_list) { return true; });
}

class FuzzRecordStream
{
public:
    static constexpr size_t kBlockSize = 16;

    FuzzRecordStream(const uint8_t* data, size_t length)
        : m_Length(length)
    {
        for (size_t start = 0; start < length || m_Blocks.empty(); start += kBlockSize)
        {
            m_Storage.push_back(std::make_unique<uint8_t[]>(kBlockSize));
            const size_t piece = start < length ? std::min(kBlockSize, length - start) : 0;
            if (piece != 0)
            {
                std::memcpy(m_Storage.back().get(), data + start, piece);
            }
            m_Blocks.push_back(m_Storage.back().get());
        }
        m_Cacher = std::make_unique<MemoryCacherReadBlocks>(m_Blocks.data(), static_cast<int32_t>(length), kBlockSize);
    }

    MemoryCacherReadBlocks& Cacher() { return *m_Cacher; }

    size_t Length() const { return m_Length; }

private:
    size_t m_Length;
    std::vector<std::unique_ptr<uint8_t[]>> m_Storage;
    std::vector<uint8_t*> m_Blocks;
    std::unique_ptr<MemoryCacherReadBlocks> m_Cacher;
};

// Reads `object` from the stream: kind 0 the binary read, 1 the byte-swapped read, anything else
// the checked read against `tree` as class `className`.
template <class T>
void ReadFuzzRecord(T& object, uint8_t kind, const TypeTree& tree, const char* className, FuzzRecordStream& stream)
{
    MemoryCacherReadBlocks& cacher = stream.Cacher();
    const size_t length = stream.Length();
    if (kind == 0)
    {
        BinaryReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, length);
        object.Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
    }
    else if (kind == 1)
    {
        SwappedReadTransfer transfer(kSwapEndianess, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, length);
        object.Transfer_SwappedRead(transfer);
        transfer.GetCachedReader().End();
    }
    else
    {
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, length, 0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, length);
        transfer.TransferRoot(object, className);
        transfer.GetCachedReader().End();
    }
}
