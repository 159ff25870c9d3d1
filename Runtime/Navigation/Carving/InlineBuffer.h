/*
 * Functions take a GrowableBuffer<T>& and so work with any inline capacity, while InlineBuffer<T,
 * N> supplies the array behind it. m_Data points at that array until grow() first moves the
 * elements to m_Heap, and from then on it stays on the heap, even after clear(). Elements are
 * moved as raw bytes, so T must be trivially copyable, and growth leaves earlier pointers and
 * spans stale.
 */
#pragma once

// A plain-data list that starts in storage the owner supplies (usually on the stack) and moves onto
// "TempAlloc" when it outgrows it, so clipping and hull work allocates nothing in the usual case yet
// never writes past a fixed buffer.
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstring>
#include <span>

namespace VorlaNav
{
template <class T>
class GrowableBuffer
{
public:
    // m_Data may point into the object itself, so a copied buffer would use the other one's
    // storage.
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    size_t size() const { return m_Size; }

    bool empty() const { return m_Size == 0; }

    T* data() { return m_Data; }

    const T* data() const { return m_Data; }

    T* begin() { return m_Data; }

    T* end() { return m_Data + m_Size; }

    const T* begin() const { return m_Data; }

    const T* end() const { return m_Data + m_Size; }

    T& operator[](size_t i) { return m_Data[i]; }

    const T& operator[](size_t i) const { return m_Data[i]; }

    T& back() { return m_Data[m_Size - 1]; }

    bool onHeap() const { return m_Data != m_Inline; }

    operator std::span<const T>() const { return {m_Data, m_Size}; }

    void clear() { m_Size = 0; }

    void push_back(const T& value)
    {
        if (m_Size == m_Capacity)
        {
            const T copy = value; // value may live in this buffer
            grow(m_Capacity * 2);
            m_Data[m_Size++] = copy;
            return;
        }
        m_Data[m_Size++] = value;
    }

    void pop_back() { --m_Size; }

    // New elements are not set here. Growth at least doubles: from capacity 12, resize(13) gives
    // 24 and resize(30) gives 30.
    void resize(size_t count)
    {
        if (count > m_Capacity)
        {
            grow(count > m_Capacity * 2 ? count : m_Capacity * 2);
        }
        m_Size = count;
    }

    void erase(size_t index)
    {
        std::memmove(m_Data + index, m_Data + index + 1, (m_Size - index - 1) * sizeof(T));
        --m_Size;
    }

    void assign(std::span<const T> values)
    {
        resize(values.size());
        if (!values.empty())
        {
            // values may be part of this buffer: it then fits the capacity, so resize moved
            // nothing, and memmove copes with the overlap.
            std::memmove(m_Data, values.data(), values.size() * sizeof(T));
        }
    }

protected:
    GrowableBuffer(T* inlineStorage, size_t inlineCapacity)
        : m_Data(inlineStorage)
        , m_Inline(inlineStorage)
        , m_Capacity(inlineCapacity)
    {
    }

    ~GrowableBuffer() = default;

private:
    void grow(size_t capacity)
    {
        // Doubling an inline capacity of 0 would stay at 0.
        if (capacity == 0)
        {
            capacity = 1;
        }
        if (!onHeap())
        {
            m_Heap.resize_uninitialized(capacity);
            if (m_Size != 0)
            {
                std::memcpy(m_Heap.data(), m_Data, m_Size * sizeof(T));
            }
        }
        else
        {
            m_Heap.resize_uninitialized(capacity);
        }
        m_Data = m_Heap.data();
        m_Capacity = capacity;
    }

    T* m_Data;
    T* m_Inline;
    size_t m_Size = 0;
    size_t m_Capacity;
    dynamic_array<T> m_Heap = dynamic_array<T>(kMemTempAlloc);
};

template <class T, size_t N>
class InlineBuffer : public GrowableBuffer<T>
{
public:
    // The base is constructed before m_Storage, so it may only store the address here.
    InlineBuffer()
        : GrowableBuffer<T>(m_Storage, N)
    {
    }

private:
    T m_Storage[N];
};
} // namespace VorlaNav
