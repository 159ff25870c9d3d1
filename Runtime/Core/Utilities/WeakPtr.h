#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/WeakPtrSharedData.h"

#include <atomic>
#include <new>
#include <utility>

// A counted reference to an object's shared record, which reads null once the object is gone. The
// object makes the record (count 1, its own reference), clears the target when it dies and drops
// its reference; the last reference frees the record. Counts change atomically, so references may
// be copied and dropped on any thread; the target itself is the owner's to guard.
template <class T>
class WeakPtr
{
public:
    class SharedData final : public WeakPtrSharedData
    {
    public:
        SharedData(T* target, MemLabelIdentifier label)
            : WeakPtrSharedData(label)
            , m_Target(target)
        {
        }

        // Allocated under `label`, which the last release frees it with.
        static SharedData* Create(T* target, MemLabelIdentifier label)
        {
            void* memory = MemAllocLabelled(sizeof(SharedData), label, alignof(SharedData), "", __LINE__);
            return new (memory) SharedData(target, label);
        }

        T* Get() const { return m_Target.load(std::memory_order_acquire); }

        void ClearTarget() { m_Target.store(nullptr, std::memory_order_release); }

    private:
        std::atomic<T*> m_Target;
    };

    WeakPtr() = default;

    explicit WeakPtr(SharedData* data)
        : m_Data(data)
    {
        if (m_Data != nullptr)
        {
            m_Data->AddRef();
        }
    }

    WeakPtr(const WeakPtr& other)
        : WeakPtr(other.m_Data)
    {
    }

    WeakPtr(WeakPtr&& other) noexcept
        : m_Data(std::exchange(other.m_Data, nullptr))
    {
    }

    ~WeakPtr()
    {
        if (m_Data != nullptr)
        {
            m_Data->Release();
        }
    }

    WeakPtr& operator=(const WeakPtr& other)
    {
        if (m_Data != other.m_Data)
        {
            WeakPtr copy(other);
            std::swap(m_Data, copy.m_Data);
        }
        return *this;
    }

    WeakPtr& operator=(WeakPtr&& other) noexcept
    {
        if (this != &other)
        {
            WeakPtr taken(std::move(other));
            std::swap(m_Data, taken.m_Data);
        }
        return *this;
    }

    T* Get() const { return m_Data != nullptr ? m_Data->Get() : nullptr; }

    // Set and its target still alive.
    bool IsValid() const { return Get() != nullptr; }

    bool IsNull() const { return m_Data == nullptr; }

    SharedData* GetSharedData() const { return m_Data; }

    bool operator==(const WeakPtr& other) const { return m_Data == other.m_Data; }

private:
    SharedData* m_Data = nullptr;
};
