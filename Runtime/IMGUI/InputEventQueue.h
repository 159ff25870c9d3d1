#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Input/InputEvent.h"

#include <cstdint>
#include <deque>

// The input events of one frame on their way from the platform layer to the immediate-mode GUI
// and to scripts that take them. Records are stored by value under the "Input" label; pushes at the
// back and pops at the front move no other record. Main thread only.
//
// Every queued record carries a sequence number, unique for the run and rising in push order, so
// that a caller can name a record whose index may shift while scripts pop records meanwhile.
class InputEventQueue
{
public:
    InputEventQueue() = default;
    InputEventQueue(const InputEventQueue&) = delete;
    InputEventQueue& operator=(const InputEventQueue&) = delete;

    // Copies the record in at the back; records of type ignore (11) and context click (16) are dropped.
    void Push(const InputEvent& event);
    // False, with `out` unchanged, when the queue is empty.
    bool PopFront(InputEvent& out);

    int32_t GetCount() const { return static_cast<int32_t>(m_Entries.size()); }

    // Index from the front, below GetCount.
    InputEvent& Get(int32_t index) { return m_Entries[static_cast<size_t>(index)].event; }

    const InputEvent& Get(int32_t index) const { return m_Entries[static_cast<size_t>(index)].event; }

    uint64_t GetSequence(int32_t index) const { return m_Entries[static_cast<size_t>(index)].sequence; }

    // Removes the record at an index below GetCount; the ones behind it move up by one.
    void Remove(int32_t index);
    // The index of the record with the sequence number, or -1 when it is no longer queued.
    int32_t FindSequence(uint64_t sequence) const;
    // The index of the first record pushed after the one with the sequence number, or GetCount.
    int32_t FindFirstAfter(uint64_t sequence) const;
    void Clear();

private:
    struct Entry
    {
        InputEvent event;
        uint64_t sequence = 0;
    };

    std::deque<Entry, stl_allocator<Entry, kMemInput>> m_Entries;
    uint64_t m_NextSequence = 1;
};

// The queue, made and freed by a start-up and clean-up callback pair.
InputEventQueue& GetInputEventQueue();
// Null outside the start-up callbacks' lifetime.
InputEventQueue* GetInputEventQueuePtr();
