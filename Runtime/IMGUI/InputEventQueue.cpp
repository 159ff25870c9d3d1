/*
 * Keeps input events in arrival order and owns the single global queue that holds them. Push
 * stamps each accepted event with the next sequence number, and the Find methods search by that
 * number, so events may only be added at the back. The queue is created by the start-up callback
 * or by the first GetInputEventQueue call, whichever comes first.
 */
#include "Runtime/IMGUI/InputEventQueue.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <algorithm>
#include <new>

namespace
{
InputEventQueue* g_InputEventQueue = nullptr;

void CreateInputEventQueue()
{
    if (g_InputEventQueue == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(InputEventQueue), kMemInput, alignof(InputEventQueue), "", __LINE__);
        g_InputEventQueue = new (memory) InputEventQueue();
    }
}

void DestroyInputEventQueue()
{
    if (g_InputEventQueue != nullptr)
    {
        // Placement new needs the destructor called by hand before the labelled memory is
        // returned.
        g_InputEventQueue->~InputEventQueue();
        MemFreeLabelled(g_InputEventQueue, kMemInput);
        g_InputEventQueue = nullptr;
    }
}

const RegisterInitCallbacksOnLoad g_InputEventQueueCallbacks(&CreateInputEventQueue, &DestroyInputEventQueue, 0);
} // namespace

void InputEventQueue::Push(const InputEvent& event)
{
    if (!IsQueuedEventType(event.type))
    {
        return;
    }
    m_Entries.push_back(Entry{event, m_NextSequence++});
}

bool InputEventQueue::PopFront(InputEvent& out)
{
    if (m_Entries.empty())
    {
        return false;
    }
    out = m_Entries.front().event;
    m_Entries.pop_front();
    return true;
}

void InputEventQueue::Remove(int32_t index)
{
    m_Entries.erase(m_Entries.begin() + index);
}

int32_t InputEventQueue::FindSequence(uint64_t sequence) const
{
    // With sequences 4, 6 and 9 queued, 6 finds index 1, while 7 lands on 9 and gives -1.
    const int32_t index = FindFirstAfter(sequence - 1);
    return index < GetCount() && m_Entries[static_cast<size_t>(index)].sequence == sequence ? index : -1;
}

int32_t InputEventQueue::FindFirstAfter(uint64_t sequence) const
{
    // Sequence numbers rise from front to back: removals keep the order and pushes add larger ones.
    auto it = std::upper_bound(m_Entries.begin(), m_Entries.end(), sequence,
                               [](uint64_t value, const Entry& entry) { return value < entry.sequence; });
    return static_cast<int32_t>(it - m_Entries.begin());
}

void InputEventQueue::Clear()
{
    // The counter runs on, so numbers from before the clear never match later events.
    m_Entries.clear();
}

InputEventQueue& GetInputEventQueue()
{
    CreateInputEventQueue();
    return *g_InputEventQueue;
}

InputEventQueue* GetInputEventQueuePtr()
{
    return g_InputEventQueue;
}
