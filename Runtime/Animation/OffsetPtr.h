#pragma once

#include <cstddef>
#include <cstdint>

// A pointer stored as a signed 64-bit byte offset from the pointer field itself, so that a block
// holding both the pointer and its target still resolves after it is moved with memcpy. Offset 0
// is null (a field never points at itself).
template <class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;

    // A copy points at the same target from its own address.
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }

    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    T* Get() const
    {
        if (m_Offset == 0)
        {
            return nullptr;
        }
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(&m_Offset) + static_cast<uintptr_t>(m_Offset));
    }

    void Set(T* target)
    {
        m_Offset =
            target == nullptr
                ? 0
                : static_cast<int64_t>(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(&m_Offset));
    }

    bool IsNull() const { return m_Offset == 0; }

    T* operator->() const { return Get(); }

    T& operator*() const { return *Get(); }

    T& operator[](size_t index) const { return Get()[index]; }

    int64_t GetOffset() const { return m_Offset; }

private:
    int64_t m_Offset = 0;
};

static_assert(sizeof(OffsetPtr<int>) == 8);

// An array inside a relocatable blob: its element count and its storage.
template <class T>
struct BlobArray
{
    uint32_t size = 0;
    OffsetPtr<T> data;

    T& operator[](size_t index) const { return data[index]; }

    T* begin() const { return data.Get(); }

    T* end() const { return data.Get() + size; }

    bool empty() const { return size == 0; }
};
