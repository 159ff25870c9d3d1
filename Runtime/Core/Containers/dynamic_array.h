#pragma once

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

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

    dynamic_array(const dynamic_array& other)
        : m_Label(other.m_Label)
    {
        if (other.m_Size != 0)
        {
            reserve(other.m_Size);
            std::memcpy(m_Data, other.m_Data, other.m_Size * sizeof(T));
            m_Size = other.m_Size;
        }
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
        if (this != &other)
        {
            if (capacity() < other.m_Size)
            {
                reserve(other.m_Size);
            }
            if (other.m_Size != 0)
            {
                std::memcpy(m_Data, other.m_Data, other.m_Size * sizeof(T));
            }
            m_Size = other.m_Size;
        }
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

    void reserve(size_t count)
    {
        if (capacity() >= count)
        {
            return;
        }
        if (!owns_data())
        {
            T* block = static_cast<T*>(MemAllocLabelled(count * sizeof(T), m_Label, Alignment, "", __LINE__));
            if (m_Size != 0)
            {
                std::memcpy(block, m_Data, m_Size * sizeof(T));
            }
            m_Data = block;
        }
        else
        {
            m_Data = static_cast<T*>(MemReallocLabelled(m_Data, count * sizeof(T), Alignment, m_Label, 0, "", __LINE__));
        }
        m_Capacity = count;
    }

    T& push_back_uninitialized()
    {
        if (m_Size + 1 > capacity())
        {
            reserve(capacity() == 0 ? 1 : capacity() * 2);
        }
        return m_Data[m_Size++];
    }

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

    void assign(const T* first, const T* last)
    {
        size_t count = static_cast<size_t>(last - first);
        if (capacity() < count)
        {
            reserve(count);
        }
        if (count != 0)
        {
            std::memmove(m_Data, first, count * sizeof(T));
        }
        m_Size = count;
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
    void set_owns_data(bool owns)
    {
        m_Capacity = owns ? (m_Capacity & ~kExternalFlag) : (m_Capacity | kExternalFlag);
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
        size_t count = static_cast<size_t>(last - first);
        std::memmove(first, last, (end() - last) * sizeof(T));
        m_Size -= count;
        return first;
    }

    void clear()
    {
        FreeOwned();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    // Keeps the storage; only the size becomes 0.
    void clear_dont_free() { m_Size = 0; }

private:
    void Grow(size_t count, bool doubleOnGrow)
    {
        if (count > capacity())
        {
            size_t doubled = capacity() * 2;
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
