#pragma once

// The kit's memory. An allocator is installed before any other kit call and removed last; every
// block of the kit, 16-byte aligned, comes from it, so code outside the kit frees kit blocks
// through the same allocator. With none installed the kit's calls answer failure and allocate
// nothing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace VorlaGI
{
constexpr size_t kBlockAlignment = 16;

class IAllocator
{
public:
    virtual ~IAllocator() = default;
    // Null when refused. Alignment is a power of two, at least kBlockAlignment.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Free(void* block) = 0;
};

// Null removes the allocator; blocks still live must already have been freed.
void SetAllocator(IAllocator* allocator);
IAllocator* GetAllocator();

// Kit blocks: null when no allocator is installed, the size is 0 or the allocator refuses.
void* KitAlloc(size_t size);
void KitFree(void* block);

template <class T, class... Args>
T* KitNew(Args&&... args)
{
    void* memory = KitAlloc(sizeof(T));
    return memory != nullptr ? ::new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void KitDelete(T* object)
{
    if (object != nullptr)
    {
        object->~T();
        KitFree(object);
    }
}

// A standard allocator over kit blocks; refusal throws std::bad_alloc, which the kit's entry
// points turn into failure.
template <class T>
struct KitAllocator
{
    using value_type = T;

    KitAllocator() = default;

    template <class U>
    KitAllocator(const KitAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        if (count > (size_t(1) << 40) / sizeof(T))
        {
            throw std::bad_alloc();
        }
        void* memory = KitAlloc(count * sizeof(T));
        if (memory == nullptr)
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }

    void deallocate(T* block, size_t) { KitFree(block); }

    template <class U>
    bool operator==(const KitAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using KitVector = std::vector<T, KitAllocator<T>>;

// An allocator over the engine's labelled memory that counts its live blocks and can be told to
// refuse after a number of further allocations (tests, fuzzing, tools).
class CountingAllocator : public IAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override;
    void Free(void* block) override;

    int64_t GetLiveCount() const { return m_Live.load(std::memory_order_relaxed); }

    int64_t GetAllocationCount() const { return m_Allocations.load(std::memory_order_relaxed); }

    // -1 never refuses; n >= 0 serves n more blocks and refuses every later one.
    void RefuseAfter(int64_t allocations) { m_Budget.store(allocations, std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_Live{0};
    std::atomic<int64_t> m_Allocations{0};
    std::atomic<int64_t> m_Budget{-1};
};

// Installs the allocator for a scope and puts back the one it replaced, so scopes nest.
class ScopedAllocator
{
public:
    explicit ScopedAllocator(IAllocator& allocator)
        : m_Previous(GetAllocator())
    {
        SetAllocator(&allocator);
    }

    ~ScopedAllocator() { SetAllocator(m_Previous); }

    ScopedAllocator(const ScopedAllocator&) = delete;
    ScopedAllocator& operator=(const ScopedAllocator&) = delete;

private:
    IAllocator* m_Previous;
};
} // namespace VorlaGI
