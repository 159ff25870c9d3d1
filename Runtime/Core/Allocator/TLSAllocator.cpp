/*
 * Forwards allocation calls to the stack allocator registered by the calling thread, and keeps a
 * process-wide table of those stacks for the size totals. RegisterCurrentThread sets the
 * thread-local pointer and enters the stack in the table; UnregisterCurrentThread undoes both and
 * destroys the stack. Allocation, freeing and lookup go through the thread-local pointer and take
 * no table lock, while the three size queries walk the table under its lock. A thread has to
 * register before it gets memory here, and must itself unregister, because nobody else can reach
 * its pointer.
 */
#include "Runtime/Core/Allocator/TLSAllocator.h"

#include "Runtime/Core/Allocator/AllocatorLock.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"

constinit thread_local StackAllocator* t_CurrentTempStack = nullptr;

namespace
{
AllocatorSpinLock g_TableLock;
// A null entry is a free slot. Entries are read and written only under g_TableLock.
StackAllocator* g_RegisteredStacks[TLSAllocator<StackAllocator>::kMaxRegisteredThreads];
std::atomic<int> g_InstanceCount{0};

using TableLock = AllocatorLockScope<AllocatorSpinLock>;
} // namespace

template <class Alloc>
TLSAllocator<Alloc>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    // fetch_add returns the count before the increment: the first instance sees 0, a second one
    // sees 1 and is reported. The constructor still completes, so the destructor's decrement stays
    // balanced.
    if (g_InstanceCount.fetch_add(1) != 0)
    {
        ReportMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "",
                      __LINE__, kReportError, 0);
    }
}

template <class Alloc>
TLSAllocator<Alloc>::~TLSAllocator()
{
    g_InstanceCount.fetch_sub(1);
}

template <class Alloc>
Alloc* TLSAllocator<Alloc>::GetCurrentAllocator() const
{
    return t_CurrentTempStack;
}

template <class Alloc>
void TLSAllocator<Alloc>::RegisterCurrentThread(StackAllocator* stack)
{
    t_CurrentTempStack = stack;
    TableLock lock(g_TableLock);
    // With every slot taken the loop ends without storing anything: the stack still serves its
    // thread but is absent from the size totals.
    for (StackAllocator*& slot : g_RegisteredStacks)
    {
        if (slot == nullptr)
        {
            slot = stack;
            break;
        }
    }
}

template <class Alloc>
void TLSAllocator<Alloc>::UnregisterCurrentThread()
{
    StackAllocator* stack = t_CurrentTempStack;
    if (stack == nullptr)
    {
        return;
    }
    // Cleared before the teardown, so a call made by this thread while the stack is being
    // destroyed finds no current stack.
    t_CurrentTempStack = nullptr;
    {
        // The slot must be emptied before the destructor runs. Size queries hold this lock while
        // they call into the stacks, so none can still be using this one afterwards.
        TableLock lock(g_TableLock);
        for (StackAllocator*& slot : g_RegisteredStacks)
        {
            if (slot == stack)
            {
                slot = nullptr;
                break;
            }
        }
    }
    // The stack is destroyed in place and its storage returned separately, so it must have been
    // allocated under kMemManager.
    stack->~StackAllocator();
    MemFreeLabelled(stack, kMemManager);
}

template <class Alloc>
void* TLSAllocator<Alloc>::Allocate(size_t size, size_t alignment)
{
    Alloc* stack = t_CurrentTempStack;
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

template <class Alloc>
void* TLSAllocator<Alloc>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    Alloc* stack = t_CurrentTempStack;
    return stack != nullptr ? stack->Reallocate(ptr, size, alignment) : nullptr;
}

template <class Alloc>
bool TLSAllocator<Alloc>::TryDeallocate(void* ptr)
{
    Alloc* stack = t_CurrentTempStack;
    // Only the caller's own stack is asked; stacks of other threads are not searched.
    return stack != nullptr && stack->TryDeallocate(ptr);
}

template <class Alloc>
void TLSAllocator<Alloc>::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

template <class Alloc>
bool TLSAllocator<Alloc>::Contains(const void* ptr) const
{
    Alloc* stack = t_CurrentTempStack;
    return stack != nullptr && stack->Contains(ptr);
}

template <class Alloc>
size_t TLSAllocator<Alloc>::GetPtrSize(const void* ptr) const
{
    Alloc* stack = t_CurrentTempStack;
    return stack != nullptr ? stack->GetPtrSize(ptr) : 0;
}

template <class Alloc>
bool TLSAllocator<Alloc>::IsActiveForThread() const
{
    return t_CurrentTempStack != nullptr;
}

template <class Alloc>
void TLSAllocator<Alloc>::PerformMaintenance(bool final)
{
    if (Alloc* stack = t_CurrentTempStack)
    {
        stack->PerformMaintenance(final);
    }
}

template <class Alloc>
size_t TLSAllocator<Alloc>::GetAllocatedMemorySize() const
{
    // Held for the whole sum, which keeps another thread from unregistering and destroying a stack
    // halfway through.
    TableLock lock(g_TableLock);
    size_t total = 0;
    for (StackAllocator* stack : g_RegisteredStacks)
    {
        total += stack != nullptr ? stack->GetAllocatedMemorySize() : 0;
    }
    return total;
}

template <class Alloc>
size_t TLSAllocator<Alloc>::GetReservedMemorySize() const
{
    TableLock lock(g_TableLock);
    size_t total = 0;
    for (StackAllocator* stack : g_RegisteredStacks)
    {
        total += stack != nullptr ? stack->GetReservedMemorySize() : 0;
    }
    return total;
}

template <class Alloc>
size_t TLSAllocator<Alloc>::GetBookkeepingMemorySize() const
{
    TableLock lock(g_TableLock);
    size_t total = 0;
    for (StackAllocator* stack : g_RegisteredStacks)
    {
        total += stack != nullptr ? stack->GetBookkeepingMemorySize() : 0;
    }
    return total;
}

// The member definitions are in this source file, so the instantiation needed by other translation
// units has to be emitted here.
template class TLSAllocator<StackAllocator>;
