#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstdint>

// A temporary buffer for one scope: requests padded to at most kTempArrayStackLimit bytes live in
// the holder itself (so on the caller's stack), larger ones come from "TempAlloc" and are freed when
// the holder goes away. A request of 0 bytes gives null. The pointer is aligned to 16.
class TempArrayHolder
{
public:
    static constexpr size_t kTempArrayStackLimit = 1999;

    explicit TempArrayHolder(size_t bytes)
    {
        if (bytes == 0)
        {
            return;
        }
        m_PaddedSize = bytes | 15;
        if (m_PaddedSize <= kTempArrayStackLimit)
        {
            m_Pointer = m_Stack;
            return;
        }
        m_Heap = MemAllocLabelled(m_PaddedSize, kMemTempAlloc, 16, "", __LINE__);
        m_Pointer = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(m_Heap) + 15) & ~uintptr_t(15));
    }

    ~TempArrayHolder()
    {
        if (m_Heap != nullptr)
        {
            MemFreeLabelled(m_Heap, kMemTempAlloc);
        }
    }

    TempArrayHolder(const TempArrayHolder&) = delete;
    TempArrayHolder& operator=(const TempArrayHolder&) = delete;

    void* Get() const { return m_Pointer; }

    bool IsOnHeap() const { return m_Heap != nullptr; }

    size_t GetPaddedSize() const { return m_PaddedSize; }

private:
    void* m_Pointer = nullptr;
    void* m_Heap = nullptr;
    size_t m_PaddedSize = 0;
    alignas(16) unsigned char m_Stack[kTempArrayStackLimit + 1];
};
