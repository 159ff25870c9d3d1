#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// Base of objects shared between threads: a reference count that starts at 1 for the creator.
// The object must have been allocated with the memory manager under the label given to Release.
class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Drops one reference; the last one destroys the object and frees it under the label.
    static void Release(const ThreadSharedObject* object, MemLabelIdentifier label);

private:
    mutable std::atomic<int32_t> m_RefCount{1};
};
