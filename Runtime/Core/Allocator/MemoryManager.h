#pragma once

#include "Runtime/Core/Allocator/AllocatorLock.h"
#include "Runtime/Core/Allocator/HeapThreadCache.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Options bit 0: return a quiet null on failure instead of the out-of-memory report.
constexpr int kAllocateOptionReturnNullIfOutOfMemory = 1;

// The engine's allocation entry points. Every alignment is raised to at least 16. `file` and `line`
// are used only by the out-of-memory report; engine code passes an empty file name.
inline void* MemAllocLabelled(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line);
void* MemAllocLabelledWithOptions(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                                  const char* file, int line);
inline void MemFreeLabelled(void* ptr, MemLabelIdentifier label);
void MemFreeLabelledNoThrow(void* ptr, MemLabelIdentifier label);
void* MemReallocLabelled(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                         const char* file, int line);

// Convenience forms for engine code.
#define VORLA_MALLOC(label, size) MemAllocLabelled((size), (label), 16, "", __LINE__)
#define VORLA_MALLOC_ALIGNED(label, size, align) MemAllocLabelled((size), (label), (align), "", __LINE__)
#define VORLA_REALLOC(label, ptr, size) MemReallocLabelled((ptr), (size), 16, (label), 0, "", __LINE__)
#define VORLA_FREE(label, ptr) MemFreeLabelled((ptr), (label))

// The single memory manager that routes labels to allocators. It builds itself inside a static
// arena on the first request and serves everything from a fallback heap until the main thread's
// first InitializeCurrentThread sets the real allocators up.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kCustomLabelSlots = 512;
    static constexpr uint32_t kLabelFlagTemporary = 2;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, int options = 0, const char* file = "",
                   int line = 0);
    void Deallocate(void* ptr, MemLabelIdentifier label);
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options = 0,
                     const char* file = "", int line = 0);
    // Frees a block through whichever allocator owns it; a pointer no allocator owns is reported
    // and left alone.
    void DeallocateByPointer(void* ptr);

    BaseAllocator* GetAllocator(MemLabelIdentifier label) const;
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr) const;

    // Every engine thread calls this when it starts (0 means the default temporary stack size:
    // 1 MiB on the main thread, 64 KiB elsewhere); the main thread's first call sets the
    // allocators up. A thread that already has a stack keeps it.
    void InitializeCurrentThread(size_t stackSize = 0);
    void CleanupCurrentThread();
    void PerformMaintenance(bool final);
    // Resizes the calling thread's temporary stack; only while it holds no allocation.
    void SetTempStackSize(size_t bytes);

    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }

    int GetAllocatorCount() const { return m_NumAllocators; }

    BaseAllocator* GetRegisteredAllocator(int index) const;

    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }

    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator; }

    bool IsTemporaryLabel(MemLabelIdentifier label) const;

    // Places an allocator into a custom label's slot (label kMemLabelCount and up); false when the
    // label is out of range.
    bool SetCustomLabelAllocator(MemLabelIdentifier label, BaseAllocator* allocator);

    // Texts of the out-of-memory report, also used by tests.
    void ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file);

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        uint32_t flags;
    };

    void SetupAllocators();
    int RegisterAllocator(BaseAllocator* allocator);
    BaseAllocator* AllocatorForLabel(MemLabelIdentifier label) const;
    BaseAllocator* CustomAllocator(MemLabelIdentifier label) const;
    void* MoveBlock(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options, const char* file,
                    int line);

    int m_NumAllocators = 0;
    std::atomic<bool> m_Initialized{false};
    std::atomic<bool> m_Ready{false};
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    BaseAllocator* m_FallbackAllocator = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    // Torn-down allocators keep answering for the blocks they handed out, so blocks freed after
    // teardown (static destructors) still reach the heap they came from.
    BaseAllocator* m_RetiredAllocators[kMaxAllocators + 1] = {};
    int m_NumRetiredAllocators = 0;
    mutable AllocatorSpinLock m_CustomLock;
    uintptr_t m_CustomSlots[kCustomLabelSlots];
    LabelEntry m_LabelTable[kMemLabelCount];
};

// Builds the manager on the first request; later requests are one atomic load.
MemoryManager& CreateMemoryManager();
extern std::atomic<MemoryManager*> g_MemoryManager;
// The manager's ready byte, mirrored where the inline paths read it with one load.
extern std::atomic<bool> g_MemoryManagerReady;

inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
    return manager != nullptr ? *manager : CreateMemoryManager();
}

// Every built-in label's own number, filled on the first request for the manager.
extern int32_t g_MemoryLabelIdentifiers[kMemLabelCount];
void InitializeMemoryLabelIds();

// The common cases are served here inline: the temporary label's bump of the calling thread's
// stack, and the default label's small blocks from the thread's cache of "ALLOC_DEFAULT". A
// thread's stack and cache are made only while the manager is ready, but teardown may clear the
// ready byte while other threads still hold theirs, so allocation checks the byte too. Frees need
// not: a block on a live stack or cache goes back there after teardown as well.
inline bool MemoryManagerIsReady()
{
    return g_MemoryManagerReady.load(std::memory_order_acquire);
}

inline void* MemAllocLabelled(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line)
{
    if (alignment <= 16)
    {
        if (label == kMemTempAlloc)
        {
            StackAllocator* stack = t_CurrentTempStack;
            if (stack != nullptr && MemoryManagerIsReady()) [[likely]]
            {
                if (void* ptr = stack->AllocateFast(size != 0 ? size : 1)) [[likely]]
                {
                    return ptr;
                }
            }
        }
        else if (label == kMemDefault && size <= HeapThreadCache::kMaxSize)
        {
            HeapThreadCache* cache = t_HeapCaches[0];
            if (cache != nullptr && MemoryManagerIsReady()) [[likely]]
            {
                if (void* ptr = cache->TryAllocate(size != 0 ? size : 1)) [[likely]]
                {
                    return ptr;
                }
            }
        }
    }
    return GetMemoryManager().Allocate(size, alignment, label, 0, file, line);
}

inline void MemFreeLabelled(void* ptr, MemLabelIdentifier label)
{
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = t_CurrentTempStack;
        if (stack != nullptr && stack->TryDeallocateFast(ptr)) [[likely]]
        {
            return;
        }
    }
    else if (label == kMemDefault)
    {
        HeapThreadCache* cache = t_HeapCaches[0];
        if (cache != nullptr && cache->TryFree(ptr)) [[likely]]
        {
            return;
        }
    }
    GetMemoryManager().Deallocate(ptr, label);
}
