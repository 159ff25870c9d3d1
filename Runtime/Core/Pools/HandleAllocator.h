#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

// Hands out 32-bit handles: bits 0-23 an index, bits 24-31 a generation that changes each time the
// index is handed out again, so a stale handle is recognised. Index 0 is never handed out, so 0 is
// never a valid handle. Not locked: one thread at a time.
class HandleAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kGenerationShift = 24;

    explicit HandleAllocator(MemLabelIdentifier label = kMemDefault);

    // 0 (reported) when no index is left or after Clear.
    uint32_t Allocate();

    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // False (reported) for a handle or index that is not currently handed out.
    bool Free(uint32_t handle);
    bool FreeIndex(uint32_t index);
    bool IsValid(uint32_t handle) const;
    // Frees every handed-out index.
    void FreeAll();
    // Releases the storage; nothing can be allocated afterwards.
    void Clear();

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    bool IsAllocatedIndex(uint32_t index) const;
    void PushFree(uint32_t index);

    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
