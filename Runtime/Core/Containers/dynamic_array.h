#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

// Stops the program: an array asked for more elements than memory can hold, or the memory manager
// gave no memory after its out-of-memory report. Containers have no path that goes on without it.
[[noreturn]] void DynamicArrayAllocationFailed(size_t count, size_t elementSize);

// count * elementSize, stopping the program when the product does not fit in size_t.
inline size_t DynamicArrayByteCount(size_t count, size_t elementSize)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, elementSize, &bytes))
    {
        DynamicArrayAllocationFailed(count, elementSize);
    }
    return bytes;
}

// The engine's growable array of plain elements. Storage comes from the memory manager under the
// array's label; the top bit of the capacity marks external storage that the array never frees.
template <class T, size_t Alignment = alignof(T)>
class dynamic_array
{
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array holds plain data only");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr uint64_t kExternalFlag = uint64_t(1) << 63;

    explicit dynamic_array(MemLabelIdentifier label = kMemDynamicArray)
        : m_Label(label)
    {
    }

    dynamic_array(size_t count, MemLabelIdentifier label)
        : m_Label(label)
    {
        resize_uninitialized(count);
    }

    dynamic_array(size_t count, const T& value, MemLabelIdentifier label)
        : m_Label(label)
    {
        resize_initialized(count, value);
    }

    dynamic_array(std::initializer_list<T> values, MemLabelIdentifier label = kMemDynamicArray)
        : m_Label(label)
    {
        assign(values.begin(), values.end());
    }

    // Same label as the source, capacity exactly the source's size; an empty source allocates nothing.
    dynamic_array(const dynamic_array& other)
        : m_Label(other.m_Label)
    {
        CopyConstruct(other);
    }

    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data)
        , m_Label(other.m_Label)
        , m_Size(other.m_Size)
        , m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }

    ~dynamic_array() { FreeOwned(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        CopyAssign(other);
        return *this;
    }

    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            FreeOwned();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    T* data() { return m_Data; }

    const T* data() const { return m_Data; }

    size_t size() const { return static_cast<size_t>(m_Size); }

    size_t capacity() const { return static_cast<size_t>(m_Capacity & ~kExternalFlag); }

    bool empty() const { return m_Size == 0; }

    bool owns_data() const { return (m_Capacity & kExternalFlag) == 0; }

    MemLabelIdentifier get_label() const { return m_Label; }

    T& operator[](size_t i) { return m_Data[i]; }

    const T& operator[](size_t i) const { return m_Data[i]; }

    T& front() { return m_Data[0]; }

    const T& front() const { return m_Data[0]; }

    T& back() { return m_Data[m_Size - 1]; }

    const T& back() const { return m_Data[m_Size - 1]; }

    iterator begin() { return m_Data; }

    iterator end() { return m_Data + m_Size; }

    const_iterator begin() const { return m_Data; }

    const_iterator end() const { return m_Data + m_Size; }

    // External storage is copied into a fresh owned block; owned storage is reallocated.
    void reserve(size_t count)
    {
        if (capacity() >= count)
        {
            return;
        }
        size_t bytes = DynamicArrayByteCount(count, sizeof(T));
        T* block = nullptr;
        if (!owns_data())
        {
            block = static_cast<T*>(MemAllocLabelled(bytes, m_Label, Alignment, "", __LINE__));
            if (block != nullptr && m_Size != 0)
            {
                std::memcpy(block, m_Data, size() * sizeof(T));
            }
        }
        else
        {
            block = static_cast<T*>(MemReallocLabelled(m_Data, bytes, Alignment, m_Label, 0, "", __LINE__));
        }
        if (block == nullptr)
        {
            DynamicArrayAllocationFailed(count, sizeof(T));
        }
        m_Data = block;
        m_Capacity = count;
    }

    void Reserve(size_t count) { reserve(count); }

    // Single appends double the capacity (1, 2, 4, 8, ...).
    T& push_back_uninitialized()
    {
        if (m_Size + 1 > capacity())
        {
            reserve(capacity() == 0 ? 1 : GrownCapacity());
        }
        return m_Data[m_Size++];
    }

    T* PushBackUninitialized() { return &push_back_uninitialized(); }

    // For callers that made room beforehand (reserve): no capacity check.
    T& push_back_unchecked() { return m_Data[m_Size++]; }

    void push_back(const T& value)
    {
        T copy = value; // the value may live inside this array
        push_back_uninitialized() = copy;
    }

    T& emplace_back() { return push_back_uninitialized() = T(); }

    void pop_back() { --m_Size; }

    void resize_uninitialized(size_t count, bool doubleOnGrow = false)
    {
        Grow(count, doubleOnGrow);
        m_Size = count;
    }

    void resize_initialized(size_t count, const T& value = T(), bool doubleOnGrow = false)
    {
        T copy = value;
        size_t oldSize = size();
        Grow(count, doubleOnGrow);
        for (size_t i = oldSize; i < count; ++i)
        {
            m_Data[i] = copy;
        }
        m_Size = count;
    }

    void ResizeUninitialized(size_t count, bool doubleOnGrow = false) { resize_uninitialized(count, doubleOnGrow); }

    void ResizeInitialized(size_t count, const T& value = T(), bool doubleOnGrow = false)
    {
        resize_initialized(count, value, doubleOnGrow);
    }

    // Grows exactly to the range's size. The range may lie inside this array.
    void assign(const T* first, const T* last)
    {
        size_t count = static_cast<size_t>(last - first);
        if (capacity() < count)
        {
            if (owns_data() && m_Data != nullptr && first >= m_Data && first < m_Data + m_Size)
            {
                // Growing would move the source; copy it out of the old block first.
                dynamic_array copy(m_Label);
                copy.assign(first, last);
                *this = std::move(copy);
                return;
            }
            reserve(count);
        }
        if (count != 0)
        {
            std::memmove(m_Data, first, count * sizeof(T));
        }
        m_Size = count;
    }

    void Assign(const T* first, const T* last) { assign(first, last); }

    void CopyConstruct(const dynamic_array& other)
    {
        if (other.m_Size != 0)
        {
            reserve(other.size());
            std::memcpy(m_Data, other.m_Data, other.size() * sizeof(T));
            m_Size = other.m_Size;
        }
    }

    // The size is taken over; storage grows exactly to it when needed. The label stays.
    void CopyAssign(const dynamic_array& other)
    {
        if (this == &other)
        {
            return;
        }
        if (capacity() < other.size())
        {
            reserve(other.size());
        }
        if (other.m_Size != 0)
        {
            std::memcpy(m_Data, other.m_Data, other.size() * sizeof(T));
        }
        m_Size = other.m_Size;
    }

    // Points the array at someone else's storage; the array never frees or reallocates it.
    void assign_external(T* first, T* last)
    {
        FreeOwned();
        m_Data = first;
        m_Size = static_cast<uint64_t>(last - first);
        m_Capacity = m_Size | kExternalFlag;
    }

    // Hands external storage to the array, which frees it under its label from then on.
    void set_owns_data(bool owns) { m_Capacity = owns ? (m_Capacity & ~kExternalFlag) : (m_Capacity | kExternalFlag); }

    void AssignExternal(T* first, T* last) { assign_external(first, last); }

    // Inserts [first, last) before `where`; a short capacity grows to the larger of twice the
    // capacity and the new size. The range must not lie inside this array.
    iterator insert(iterator where, const T* first, const T* last)
    {
        size_t index = static_cast<size_t>(where - m_Data);
        size_t count = static_cast<size_t>(last - first);
        if (count == 0)
        {
            return m_Data + index;
        }
        size_t newSize = size() + count;
        if (newSize > capacity())
        {
            reserve(std::max(GrownCapacity(), newSize));
        }
        std::memmove(m_Data + index + count, m_Data + index, (size() - index) * sizeof(T));
        std::memcpy(m_Data + index, first, count * sizeof(T));
        m_Size = newSize;
        return m_Data + index;
    }

    iterator insert(iterator where, const T& value)
    {
        size_t index = static_cast<size_t>(where - m_Data);
        T copy = value;
        push_back_uninitialized();
        std::memmove(m_Data + index + 1, m_Data + index, (m_Size - 1 - index) * sizeof(T));
        m_Data[index] = copy;
        return m_Data + index;
    }

    iterator erase(iterator where) { return erase(where, where + 1); }

    iterator erase(iterator first, iterator last)
    {
        const size_t count = static_cast<size_t>(last - first);
        const size_t tail = static_cast<size_t>(end() - last);
        // An empty array has no storage, and memmove must not be given a null pointer.
        if (count != 0 && tail != 0)
        {
            std::memmove(first, last, tail * sizeof(T));
        }
        m_Size -= count;
        return first;
    }

    // Frees owned storage (external storage is only dropped) and leaves no storage behind.
    void clear()
    {
        FreeOwned();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    void Clear() { clear(); }

    // Keeps the storage; only the size becomes 0.
    void clear_dont_free() { m_Size = 0; }

private:
    size_t GrownCapacity() const { return DynamicArrayByteCount(capacity(), 2); }

    void Grow(size_t count, bool doubleOnGrow)
    {
        if (count > capacity())
        {
            size_t doubled = GrownCapacity();
            reserve(doubleOnGrow && count < doubled ? doubled : count);
        }
    }

    void FreeOwned()
    {
        if (owns_data() && m_Data != nullptr)
        {
            MemFreeLabelled(m_Data, m_Label);
        }
    }

    T* m_Data = nullptr;
    MemLabelIdentifier m_Label;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
};
