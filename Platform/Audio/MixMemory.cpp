#include "Platform/Audio/MixMemory.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <atomic>
#include <cstdint>

namespace VorlaMix
{
namespace
{
struct Callbacks
{
    VORLAMIX_MEMORY_ALLOCCALLBACK alloc = nullptr;
    VORLAMIX_MEMORY_REALLOCCALLBACK realloc = nullptr;
    VORLAMIX_MEMORY_FREECALLBACK free = nullptr;
    VORLAMIX_MEMORY_TYPE types = 0;
};

// Installed before the first system exists and never changed while one lives: the mixer and
// loader threads of a live system read it without a lock.
Callbacks g_Callbacks;
std::atomic<int> g_LiveSystems{0};

bool SameCallbacks(const Callbacks& a, const Callbacks& b)
{
    return a.alloc == b.alloc && a.realloc == b.realloc && a.free == b.free && a.types == b.types;
}

MemLabelIdentifier LabelOf(VORLAMIX_MEMORY_TYPE type)
{
    switch (type & 0xFFFF)
    {
        case VORLAMIX_MEMORY_STREAM_FILE:
        case VORLAMIX_MEMORY_STREAM_DECODE:
            return kMemVorlaMixStream;
        case VORLAMIX_MEMORY_SAMPLEDATA:
            return kMemVorlaMixSample;
        case VORLAMIX_MEMORY_DSP_BUFFER:
            return kMemVorlaMixExtraDSP;
        default:
            return kMemVorlaMix;
    }
}

// The callbacks cover the types of the install mask; a type outside it uses the labelled memory.
bool UsesCallbacks(VORLAMIX_MEMORY_TYPE type)
{
    if (g_Callbacks.alloc == nullptr)
    {
        return false;
    }
    return g_Callbacks.types == VORLAMIX_MEMORY_ALL || type == VORLAMIX_MEMORY_NORMAL ||
           (g_Callbacks.types & type) != 0;
}

constexpr const char* kSource = "VorlaMix";

// Each block starts with a header that says where it came from, so a block outlives a change of
// callbacks and is always freed by the side that made it.
struct alignas(16) BlockHeader
{
    uint32_t fromCallbacks;
    uint32_t type;
};

static_assert(sizeof(BlockHeader) == 16);

void* Finish(void* base, bool fromCallbacks, VORLAMIX_MEMORY_TYPE type)
{
    if (base == nullptr)
    {
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(base);
    header->fromCallbacks = fromCallbacks ? 1 : 0;
    header->type = type;
    return header + 1;
}

BlockHeader* HeaderOf(void* ptr)
{
    return static_cast<BlockHeader*>(ptr) - 1;
}
} // namespace

void* KitAlloc(size_t size, VORLAMIX_MEMORY_TYPE type)
{
    if (size > kMaxKitAllocation)
    {
        return nullptr;
    }
    const size_t total = size + sizeof(BlockHeader);
    if (UsesCallbacks(type))
    {
        void* memory = g_Callbacks.alloc(static_cast<unsigned int>(total), type, kSource);
        // A callback that breaks the alignment promise is a programmer's mistake; refuse the block.
        if (memory != nullptr && (reinterpret_cast<uintptr_t>(memory) & 15) != 0)
        {
            g_Callbacks.free(memory, type, kSource);
            return nullptr;
        }
        return Finish(memory, true, type);
    }
    return Finish(
        MemAllocLabelledWithOptions(total, 16, LabelOf(type), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__),
        false, type);
}

void* KitRealloc(void* ptr, size_t size, VORLAMIX_MEMORY_TYPE type)
{
    if (ptr == nullptr)
    {
        return KitAlloc(size, type);
    }
    if (size > kMaxKitAllocation)
    {
        return nullptr;
    }
    BlockHeader* header = HeaderOf(ptr);
    const size_t total = size + sizeof(BlockHeader);
    const VORLAMIX_MEMORY_TYPE madeAs = header->type;
    if (header->fromCallbacks != 0)
    {
        return Finish(g_Callbacks.realloc(header, static_cast<unsigned int>(total), madeAs, kSource), true, madeAs);
    }
    return Finish(
        MemReallocLabelled(header, total, 16, LabelOf(madeAs), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__),
        false, madeAs);
}

void KitFree(void* ptr, VORLAMIX_MEMORY_TYPE)
{
    if (ptr == nullptr)
    {
        return;
    }
    BlockHeader* header = HeaderOf(ptr);
    if (header->fromCallbacks != 0)
    {
        g_Callbacks.free(header, header->type, kSource);
        return;
    }
    MemFreeLabelled(header, LabelOf(header->type));
}

VORLAMIX_RESULT InstallMemoryCallbacks(void* poolmem, int poollen, VORLAMIX_MEMORY_ALLOCCALLBACK alloc,
                                       VORLAMIX_MEMORY_REALLOCCALLBACK realloc, VORLAMIX_MEMORY_FREECALLBACK free,
                                       VORLAMIX_MEMORY_TYPE types)
{
    // No pool: only the three callbacks, all or none.
    if (poolmem != nullptr || poollen != 0)
    {
        return VORLAMIX_ERR_UNSUPPORTED;
    }
    if ((alloc == nullptr) != (free == nullptr) || (alloc == nullptr) != (realloc == nullptr))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    const Callbacks wanted{alloc, realloc, free, types};
    // A second system's start-up asks again for what is installed; that leaves the table alone,
    // while a different table would change the memory under the running threads.
    if (g_LiveSystems.load(std::memory_order_acquire) > 0)
    {
        return SameCallbacks(wanted, g_Callbacks) ? VORLAMIX_OK : VORLAMIX_ERR_INITIALIZED;
    }
    g_Callbacks = wanted;
    return VORLAMIX_OK;
}

void ResetMemoryCallbacks()
{
    if (g_LiveSystems.load(std::memory_order_acquire) == 0)
    {
        g_Callbacks = Callbacks{};
    }
}

void NoteSystemCreated()
{
    g_LiveSystems.fetch_add(1, std::memory_order_acq_rel);
}

void NoteSystemReleased()
{
    g_LiveSystems.fetch_sub(1, std::memory_order_acq_rel);
}
} // namespace VorlaMix
