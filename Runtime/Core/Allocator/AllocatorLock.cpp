#include "Runtime/Core/Allocator/AllocatorLock.h"

namespace
{
// The address of a thread-local byte identifies the calling thread without any call that could
// allocate.
thread_local char t_ThreadMarker;
} // namespace

void AllocatorRecursiveLock::Lock()
{
    const void* self = &t_ThreadMarker;
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return;
    }
    m_Lock.Lock();
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
}

void AllocatorRecursiveLock::Unlock()
{
    if (--m_Depth == 0)
    {
        m_Owner.store(nullptr, std::memory_order_relaxed);
        m_Lock.Unlock();
    }
}
