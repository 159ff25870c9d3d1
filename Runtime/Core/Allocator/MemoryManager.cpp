/*
 * Routes labelled allocations to heaps through a table indexed by label, with a fallback heap
 * serving before set-up and after shutdown. The main thread's first InitializeCurrentThread builds
 * the heaps and raises the ready flags; its CleanupCurrentThread clears the flags, moves the heaps
 * to a retired list and points the table back at the fallback. Requests on the temporary label try
 * the calling thread's stack first and overflow to the default heap. A free treats its label as a
 * hint: when that allocator refuses the pointer, the owner is searched for by address.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/FormatToTempString.h"
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryPoisoning.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Allocator/VorlaDefaultAllocator.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

int32_t g_MemoryLabelIdentifiers[kMemLabelCount];
std::atomic<MemoryManager*> g_MemoryManager{nullptr};
// Follows the manager's m_Ready: set just after it at the end of set-up and cleared just after it
// at shutdown.
std::atomic<bool> g_MemoryManagerReady{false};

void InitializeMemoryLabelIds()
{
    for (int32_t i = 0; i < kMemLabelCount; ++i)
    {
        g_MemoryLabelIdentifiers[i] = i;
    }
}

namespace
{
using DefaultHeap = VorlaDefaultAllocator<LowLevelAllocator>;
// Sanitizer builds keep the fallback on system blocks too, so memory taken before main is checked.
using FallbackHeap = std::conditional_t<kSanitizerHeap, DefaultHeap, DynamicHeapAllocator<LowLevelAllocator>>;

constexpr size_t kFallbackPoolSize = 1048576;
constexpr size_t kMainThreadStackSize = 1048576;
constexpr size_t kWorkerThreadStackSize = 65536;
constexpr size_t kTempJobBlockSize = 262144;
constexpr int kTempJobMaxBlocks = 64;
constexpr int kOutOfMemoryReportMode = 0x8011;

// The manager and the allocators created at set-up live here; the storage is never freed.
constexpr size_t kArenaSize = 64 * 1024;
alignas(64) unsigned char g_Arena[kArenaSize];
size_t g_ArenaUsed = 0;
AllocatorSpinLock g_CreateLock;

template <class T, class... Args>
T* ArenaNew(Args&&... args)
{
    // Rounds up to T's alignment: with 100 bytes used and an alignment of 64, (100 + 63) & ~63
    // gives offset 128. The arena starts on a 64-byte boundary, so this yields aligned addresses
    // for alignments up to 64.
    size_t offset = (g_ArenaUsed + alignof(T) - 1) & ~(alignof(T) - 1);
    if (offset + sizeof(T) > kArenaSize)
    {
        fputs("Memory manager arena exhausted\n", stderr);
        abort();
    }
    // Claimed before the constructor runs, because MemoryManager's constructor calls ArenaNew for
    // the fallback heap; claiming afterwards would place that heap on top of the manager.
    g_ArenaUsed = offset + sizeof(T);
    return new (g_Arena + offset) T(static_cast<Args&&>(args)...);
}

// Raises an alignment to a multiple of 16, with 16 for 0: 8 gives (7 | 15) + 1 = 16, and 32 gives
// (31 | 15) + 1 = 32.
size_t RoundAlignment(size_t alignment)
{
    return alignment == 0 ? 16 : ((alignment - 1) | 15) + 1;
}

void ReportUnownedPointer(const void* ptr, const char* operation)
{
    char message[160];
    snprintf(message, sizeof(message), "%s of %p refused: the pointer was not allocated by any memory allocator",
             operation, ptr);
    ReportMessage(message, 0, "", __LINE__, kReportError, 0);
}

// Set while this thread builds an out-of-memory report. The report's strings need memory too, and
// a failure among them would otherwise start a report within the report.
thread_local bool t_ReportingOutOfMemory = false;
} // namespace

MemoryManager::MemoryManager()
{
    for (int i = 0; i < kCustomLabelSlots; ++i)
    {
        // An empty slot holds its index plus one, so values 1 to kCustomLabelSlots mean no
        // allocator and anything larger is an allocator's address.
        m_CustomSlots[i] = static_cast<uintptr_t>(i + 1);
    }
    m_FallbackAllocator = ArenaNew<FallbackHeap>(
#if !((defined(VORLA_ASAN) && VORLA_ASAN) || (defined(VORLA_TSAN) && VORLA_TSAN))
        kFallbackPoolSize, 0, true,
#endif
        "ALLOC_FALLBACK");
    for (LabelEntry& entry : m_LabelTable)
    {
        entry = LabelEntry{m_FallbackAllocator, 0};
    }
}

MemoryManager& CreateMemoryManager()
{
    // The pointer is tested under the lock, so threads that arrive together build one manager. The
    // release store follows construction, so a reader that acquires the pointer sees a finished
    // object.
    AllocatorLockScope<AllocatorSpinLock> lock(g_CreateLock);
    MemoryManager* manager = g_MemoryManager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        InitializeMemoryLabelIds();
        manager = ArenaNew<MemoryManager>();
        g_MemoryManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

BaseAllocator* MemoryManager::GetRegisteredAllocator(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

bool MemoryManager::IsTemporaryLabel(MemLabelIdentifier label) const
{
    return label >= 0 && label < kMemLabelCount && (m_LabelTable[label].flags & kLabelFlagTemporary) != 0;
}

int MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    // Aborts rather than write past the array. Registration order is also the order in which
    // GetAllocatorContainingPtr asks the heaps.
    if (m_NumAllocators >= kMaxAllocators)
    {
        fputs("Too many memory allocators registered\n", stderr);
        abort();
    }
    m_Allocators[m_NumAllocators] = allocator;
    return m_NumAllocators++;
}

// Gives every label the default heap with no flags, then writes the exceptions over that, so the
// overrides must come after the loop. Blocks already taken from the fallback heap stay there and
// are found by the owner search.
void MemoryManager::SetupAllocators()
{
    // The manager's heaps live until the process ends, so they may keep per-thread caches.
    DefaultHeap* defaultHeap = ArenaNew<DefaultHeap>("ALLOC_DEFAULT");
    defaultHeap->EnableThreadCache(true);
    RegisterAllocator(defaultHeap);
    for (LabelEntry& entry : m_LabelTable)
    {
        entry = LabelEntry{defaultHeap, 0};
    }

    // Kept out of m_Allocators, so cleanup, maintenance and the owner search each handle it
    // separately.
    m_TempAllocator = ArenaNew<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    m_LabelTable[kMemTempAlloc] = LabelEntry{m_TempAllocator, kLabelFlagTemporary};

    BaseAllocator* tempJob =
        ArenaNew<ThreadsafeLinearAllocator>(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
    RegisterAllocator(tempJob);
    m_LabelTable[kMemTempJobAlloc] = LabelEntry{tempJob, kLabelFlagTemporary};
    // This label keeps the default heap but counts as temporary, so a Reallocate that fails under
    // it is tried again under kMemDefault.
    m_LabelTable[kMemTempOverflow].flags |= kLabelFlagTemporary;

    BaseAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    RegisterAllocator(newDelete);
    m_LabelTable[kMemNewDelete].allocator = newDelete;

    DefaultHeap* gameObject = ArenaNew<DefaultHeap>("ALLOC_GAMEOBJECT");
    DefaultHeap* gfx = ArenaNew<DefaultHeap>("ALLOC_GFX");
    DefaultHeap* profiler = ArenaNew<DefaultHeap>("ALLOC_PROFILER");
    gameObject->EnableThreadCache();
    gfx->EnableThreadCache();
    profiler->EnableThreadCache();
    RegisterAllocator(gameObject);
    RegisterAllocator(gfx);
    RegisterAllocator(profiler);
    for (MemLabelIdentifier label :
         {kMemTexture, kMemBatchedGeometry, kMemVertexData, kMemGeometry, kMemImmediateGeometry, kMemDynamicGeometry})
    {
        m_LabelTable[label].allocator = gfx;
    }
    m_LabelTable[kMemBaseObject].allocator = gameObject;
    for (MemLabelIdentifier label : {kMemMemoryProfilerString, kMemMemoryProfiler, kMemProfiler})
    {
        m_LabelTable[label].allocator = profiler;
    }

    // Published last and with release order, so a thread that acquires a flag finds the heaps and
    // the label table complete.
    m_Initialized.store(true, std::memory_order_release);
    m_Ready.store(true, std::memory_order_release);
    g_MemoryManagerReady.store(true, std::memory_order_release);
}

BaseAllocator* MemoryManager::CustomAllocator(MemLabelIdentifier label) const
{
    // Custom labels are numbered from kMemLabelCount up: label kMemLabelCount + 2 uses slot 2,
    // while built-in and negative labels give a negative slot and so null.
    int slot = label - kMemLabelCount;
    if (slot < 0 || slot >= kCustomLabelSlots)
    {
        return nullptr;
    }
    uintptr_t value = m_CustomSlots[slot];
    return value > static_cast<uintptr_t>(kCustomLabelSlots) ? reinterpret_cast<BaseAllocator*>(value) : nullptr;
}

BaseAllocator* MemoryManager::AllocatorForLabel(MemLabelIdentifier label) const
{
    if (label >= 0 && label < kMemLabelCount)
    {
        return m_LabelTable[label].allocator;
    }
    // A custom label without an allocator of its own, or a negative one, uses the default label.
    BaseAllocator* custom = CustomAllocator(label);
    return custom != nullptr ? custom : m_LabelTable[kMemDefault].allocator;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelIdentifier label) const
{
    return AllocatorForLabel(label);
}

bool MemoryManager::SetCustomLabelAllocator(MemLabelIdentifier label, BaseAllocator* allocator)
{
    int slot = label - kMemLabelCount;
    if (slot < 0 || slot >= kCustomLabelSlots)
    {
        return false;
    }
    AllocatorLockScope<AllocatorSpinLock> lock(m_CustomLock);
    // A null allocator puts back the slot's empty value, and the label falls back to the default
    // label's heap again.
    m_CustomSlots[slot] =
        allocator != nullptr ? reinterpret_cast<uintptr_t>(allocator) : static_cast<uintptr_t>(slot + 1);
    return true;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelIdentifier label, int options, const char* file,
                              int line)
{
    // A zero-byte request becomes one byte, so it still gets a block of its own.
    if (size == 0)
    {
        size = 1;
    }
    alignment = RoundAlignment(alignment);
    // Before set-up and after shutdown the label is ignored, and a failure returns null without a
    // report.
    if (!IsReady())
    {
        return m_FallbackAllocator->Allocate(size, alignment);
    }
    if (label == kMemTempAlloc)
    {
        // The calling thread's stack is called directly: this is the engine's hottest path.
        StackAllocator* stack = m_TempAllocator->GetCurrentAllocator();
        // A thread without a stack, or one whose stack cannot fit the request, drops to the
        // default heap. The label changes with it, so an out-of-memory report names the default
        // label.
        if (stack != nullptr)
        {
            // The qualified name binds the call at compile time, which avoids virtual dispatch.
            if (void* ptr = stack->StackAllocator::Allocate(size, alignment))
            {
                return ptr;
            }
        }
        label = kMemDefault;
    }
    void* ptr = AllocatorForLabel(label)->Allocate(size, alignment);
    if (ptr == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
    {
        ReportOutOfMemory(size, alignment, label, line, file);
    }
    return ptr;
}

void MemoryManager::Deallocate(void* ptr, MemLabelIdentifier label)
{
    if (ptr == nullptr)
    {
        return;
    }
    if (!IsReady())
    {
        // The label is no guide here: after shutdown the table names only the fallback heap, while
        // the block may belong to a retired one.
        DeallocateByPointer(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        // Allocate may have overflowed this block to the default heap, so a pointer the stack
        // refuses is offered to that heap next.
        StackAllocator* stack = m_TempAllocator->GetCurrentAllocator();
        if (stack != nullptr && stack->StackAllocator::TryDeallocate(ptr))
        {
            return;
        }
        label = kMemDefault;
    }
    // Every label, the temporary ones included, frees only what its allocator owns.
    if (!AllocatorForLabel(label)->TryDeallocate(ptr))
    {
        DeallocateByPointer(ptr);
    }
}

void MemoryManager::DeallocateByPointer(void* ptr)
{
    if (ptr == nullptr)
    {
        return;
    }
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    // An owner found by Contains can still refuse the free; then, as with no owner, nothing is
    // freed and the pointer is reported.
    if (owner == nullptr || !owner->TryDeallocate(ptr))
    {
        ReportUnownedPointer(ptr, "Free");
    }
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr) const
{
    if (ptr == nullptr)
    {
        return nullptr;
    }
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsActiveForThread() && allocator->Contains(ptr))
        {
            return allocator;
        }
    }
    if (m_FallbackAllocator->Contains(ptr))
    {
        return m_FallbackAllocator;
    }
    {
        // The lock keeps SetCustomLabelAllocator from changing a slot while its allocator is being
        // asked.
        AllocatorLockScope<AllocatorSpinLock> lock(m_CustomLock);
        for (uintptr_t value : m_CustomSlots)
        {
            if (value > static_cast<uintptr_t>(kCustomLabelSlots) &&
                reinterpret_cast<BaseAllocator*>(value)->Contains(ptr))
            {
                return reinterpret_cast<BaseAllocator*>(value);
            }
        }
    }
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
    {
        return m_TempAllocator;
    }
    // Heaps retired at shutdown are still searched, so blocks that outlive it can be sized and
    // freed by their owner.
    for (int i = 0; i < m_NumRetiredAllocators; ++i)
    {
        if (m_RetiredAllocators[i]->Contains(ptr))
        {
            return m_RetiredAllocators[i];
        }
    }
    return nullptr;
}

// Allocates, copies, then frees, in that order, so a failed allocation leaves the old block
// untouched. The owner supplies the old size: moving 100 bytes into 40 copies 40, and into 200
// copies 100.
void* MemoryManager::MoveBlock(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                               const char* file, int line)
{
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    if (owner == nullptr)
    {
        // Copying from a block of unknown size could read past it: refuse.
        ReportUnownedPointer(ptr, "Reallocation");
        return nullptr;
    }
    size_t oldSize = owner->GetPtrSize(ptr);
    void* fresh = Allocate(size, alignment, label, options, file, line);
    if (fresh == nullptr)
    {
        return nullptr;
    }
    memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    if (!owner->TryDeallocate(ptr))
    {
        DeallocateByPointer(ptr);
    }
    return fresh;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
    {
        return Allocate(size, alignment, label, options, file, line);
    }
    // Takes at most two passes: a temporary label that cannot serve the block becomes kMemDefault,
    // whose table entry carries no temporary flag, so the second pass does not come back here.
    for (;;)
    {
        // Unlike Allocate, which raises 0 to 1, a zero size here frees the block, and the null
        // result is not a failure.
        if (size == 0)
        {
            Deallocate(ptr, label);
            return nullptr;
        }
        alignment = RoundAlignment(alignment);
        if (!IsReady())
        {
            if (m_FallbackAllocator->Contains(ptr))
            {
                return m_FallbackAllocator->Reallocate(ptr, size, alignment);
            }
            // A block from a retired heap moves into the fallback heap, the only one Allocate uses
            // while the manager is not ready.
            return MoveBlock(ptr, size, alignment, label, options, file, line);
        }
        if (IsTemporaryLabel(label))
        {
            BaseAllocator* temp = AllocatorForLabel(label);
            if (temp->Contains(ptr))
            {
                // A failure is not reported, since the default label is tried next; a block still
                // in the temporary allocator then moves out through MoveBlock.
                if (void* result = temp->Reallocate(ptr, size, alignment))
                {
                    return result;
                }
            }
            label = kMemDefault;
            continue;
        }
        break;
    }
    BaseAllocator* allocator = AllocatorForLabel(label);
    if (allocator->Contains(ptr))
    {
        void* result = allocator->Reallocate(ptr, size, alignment);
        if (result == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        {
            ReportOutOfMemory(size, alignment, label, line, file);
        }
        return result;
    }
    // The block belongs to another allocator than the label's, so it moves to the one the label
    // names.
    return MoveBlock(ptr, size, alignment, label, options, file, line);
}

void MemoryManager::InitializeCurrentThread(size_t stackSize)
{
    bool mainThread = CurrentThreadIsMainThread();
    // Only the main thread builds the heaps, so it must come first: a worker that calls earlier
    // finds IsReady false and gets no stack.
    if (mainThread && !IsInitialized())
    {
        SetupAllocators();
    }
    if (!IsReady() || m_TempAllocator == nullptr || m_TempAllocator->IsActiveForThread())
    {
        return;
    }
    if (stackSize == 0)
    {
        stackSize = mainThread ? kMainThreadStackSize : kWorkerThreadStackSize;
    }
    // The stack object comes from a heap, not the arena: the arena never takes space back, so one
    // object per thread could exhaust it.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr)
    {
        return;
    }
    StackAllocator* stack = new (memory) StackAllocator(stackSize, "ALLOC_TEMP_THREAD");
    m_TempAllocator->RegisterCurrentThread(stack);
}

void MemoryManager::CleanupCurrentThread()
{
    if (!IsReady())
    {
        return;
    }
    // Each ending thread unregisters from the allocators; only the main thread goes on to shut the
    // manager down.
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        m_Allocators[i]->UnregisterCurrentThread();
    }
    m_TempAllocator->UnregisterCurrentThread();
    if (!CurrentThreadIsMainThread())
    {
        return;
    }
    // Cleared before the lists change, so calls that test IsReady from here on use the fallback
    // heap and the owner search.
    m_Ready.store(false, std::memory_order_release);
    g_MemoryManagerReady.store(false, std::memory_order_release);
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        m_RetiredAllocators[m_NumRetiredAllocators++] = m_Allocators[i];
        m_Allocators[i] = nullptr;
    }
    m_RetiredAllocators[m_NumRetiredAllocators++] = m_TempAllocator;
    m_TempAllocator = nullptr;
    m_NumAllocators = 0;
    // GetAllocator reads this table without testing IsReady, so the entries must keep naming a
    // working heap.
    for (LabelEntry& entry : m_LabelTable)
    {
        entry = LabelEntry{m_FallbackAllocator, 0};
    }
}

void MemoryManager::PerformMaintenance(bool final)
{
    // m_TempAllocator is null before set-up and after shutdown, so this test also guards the call
    // below.
    if (!IsReady())
    {
        return;
    }
    m_TempAllocator->PerformMaintenance(final);
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        m_Allocators[i]->PerformMaintenance(final);
    }
}

// Affects the calling thread only, and does nothing when that thread has no stack or the manager
// is not ready.
void MemoryManager::SetTempStackSize(size_t bytes)
{
    if (IsReady())
    {
        if (StackAllocator* stack = m_TempAllocator->GetCurrentAllocator())
        {
            stack->Resize(bytes);
        }
    }
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label, int line,
                                      const char* file)
{
    if (t_ReportingOutOfMemory)
    {
        // The report itself could not get memory: say so without building any text.
        LogToConsole("%s", "Could not allocate memory: System out of memory!\n");
        return;
    }
    t_ReportingOutOfMemory = true;
    try
    {
        TempString text;
        // Reserved up front, so the appends below need no regrowth until the text passes 30720
        // characters.
        text.reserve(30720);
        text += "Could not allocate memory: System out of memory!\n";
        text += FormatToTempString("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                                   static_cast<int>(alignment), GetMemoryLabelName(label));
        text += FormatToTempString("Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
        text += "Memory overview\n\n";
        for (int i = 0; i < m_NumAllocators; ++i)
        {
            BaseAllocator* allocator = m_Allocators[i];
            text += FormatToTempString("[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                                       allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                                       allocator->GetReservedMemorySize());
        }
        LogToConsole("%s", text.c_str());
        ReportMessage(text.c_str(), 0, "", __LINE__, kOutOfMemoryReportMode, 0);
    }
    catch (...)
    {
        // Any exception from building or sending the report ends here. The fixed line needs no
        // string to be built, and execution goes on to clear the flag, so later failures on this
        // thread are reported again.
        LogToConsole("%s", "Could not allocate memory: System out of memory!\n");
    }
    t_ReportingOutOfMemory = false;
}

void* MemAllocLabelledWithOptions(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                                  const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

// A label that does not match the block costs a search by address, not a failed free.
void MemFreeLabelledNoThrow(void* ptr, MemLabelIdentifier label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

// A null `ptr` allocates, and a zero `size` frees the block and returns null.
void* MemReallocLabelled(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                         const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}
