/*
 * Ends the life of a reference-counted shared object when its last reference is dropped.
 */
#include "Runtime/Core/Allocator/ThreadSharedObject.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

void ThreadSharedObject::Release(const ThreadSharedObject* object, MemLabelIdentifier label)
{
    if (object == nullptr)
    {
        return;
    }
    // fetch_sub returns the count before the drop, so exactly one caller sees 1 and destroys the
    // object.
    if (object->m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        ThreadSharedObject* owned = const_cast<ThreadSharedObject*>(object);
        owned->~ThreadSharedObject();
        MemFreeLabelled(owned, label);
    }
}
