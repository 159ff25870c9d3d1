/*
 * Passes each request to the memory manager with the stored label and frees under that same label,
 * skipping null pointers.
 */
#include "Runtime/Animation/kinovo/KinovoAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace kinovo::memory
{
void* KinovoAllocator::Allocate(size_t size, size_t alignment)
{
    return MemAllocLabelled(size, m_Label, alignment, __FILE__, __LINE__);
}

void KinovoAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
    {
        MemFreeLabelled(pointer, m_Label);
    }
}
} // namespace kinovo::memory
