/*
 * Keeps the host's allocator and error callback in two process-wide atomics and routes kit memory,
 * Bullet memory and reports through them. InstallHost has to run before the first kit allocation,
 * and RemoveHost after the last block is freed. Bounds arithmetic and a slab of fixed-size blocks
 * make up the rest.
 */
#include "Platform/Physics/PhysCommon.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
std::atomic<AllocatorCallback*> g_Allocator{nullptr};
std::atomic<ErrorCallback*> g_ErrorCallback{nullptr};

// Bullet asks for 16 bytes or more of alignment; the block's start is kept in the word before
// the aligned pointer, so the host always sees 16-byte requests.
void* BulletAlignedAllocate(size_t size, int alignment)
{
    const size_t align = alignment < 16 ? 16 : static_cast<size_t>(alignment);
    AllocatorCallback* allocator = g_Allocator.load(std::memory_order_acquire);
    void* raw = allocator->allocate(size + align, "Bullet", __FILE__, __LINE__);
    if (raw == nullptr)
    {
        return nullptr;
    }
    // Moves up by 1 to align bytes, even from an aligned start, to leave room for the word below:
    // raw 0x1010 with align 32 gives 0x1020. The mask needs a power of two, and the word fits only
    // if the host returns 16-byte aligned blocks.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + align) & ~(uintptr_t(align) - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void BulletAlignedFree(void* ptr)
{
    if (ptr != nullptr)
    {
        g_Allocator.load(std::memory_order_acquire)->deallocate(static_cast<void**>(ptr)[-1]);
    }
}

void* BulletAllocate(size_t size)
{
    // Takes the aligned path so that plain blocks carry the stored start too, which lets
    // BulletAlignedFree serve both hooks.
    return BulletAlignedAllocate(size, 16);
}
} // namespace

void* KitAllocate(size_t size, const char* file, int line)
{
    AllocatorCallback* allocator = g_Allocator.load(std::memory_order_acquire);
    void* ptr = allocator != nullptr ? allocator->allocate(size, "VorlaPhys", file, line) : nullptr;
    if (ptr == nullptr)
    {
        // A missing allocator and a failed request end alike, so callers never see null, as
        // std::vector requires of its allocator.
        throw std::bad_alloc();
    }
    return ptr;
}

void KitFree(void* ptr)
{
    if (ptr != nullptr)
    {
        g_Allocator.load(std::memory_order_acquire)->deallocate(ptr);
    }
}

void ReportKitError(ErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    ErrorCallback* callback = g_ErrorCallback.load(std::memory_order_acquire);
    if (callback == nullptr)
    {
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The text lives in this stack frame, cut to 511 characters, so the callback must copy it to
    // keep it.
    callback->reportError(code, text, file, line);
}

void InstallHost(AllocatorCallback* allocator, ErrorCallback* errorCallback)
{
    // Stored before Bullet's hooks are set, because these call through g_Allocator without testing
    // it; RemoveHost undoes the steps in reverse.
    g_Allocator.store(allocator, std::memory_order_release);
    g_ErrorCallback.store(errorCallback, std::memory_order_release);
    btAlignedAllocSetCustom(BulletAllocate, BulletAlignedFree);
    btAlignedAllocSetCustomAligned(BulletAlignedAllocate, BulletAlignedFree);
}

void RemoveHost()
{
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
    g_ErrorCallback.store(nullptr, std::memory_order_release);
    g_Allocator.store(nullptr, std::memory_order_release);
}

bool HostInstalled()
{
    return g_Allocator.load(std::memory_order_acquire) != nullptr;
}

Bounds3 InflateBounds(const btVector3& minimum, const btVector3& maximum, float inflation)
{
    const btVector3 centre = (minimum + maximum) * 0.5f;
    // Inflation is a factor, not a margin: an extent of 0 to 2 with 1.5 becomes -0.5 to 2.5, and 1
    // keeps the box.
    const btVector3 half = (maximum - minimum) * (0.5f * inflation);
    return Bounds3{FromBullet(centre - half), FromBullet(centre + half)};
}

void UniteBounds(Bounds3& into, const Bounds3& other)
{
    into.minimum = Vector3f(std::fmin(into.minimum.x, other.minimum.x), std::fmin(into.minimum.y, other.minimum.y),
                            std::fmin(into.minimum.z, other.minimum.z));
    into.maximum = Vector3f(std::fmax(into.maximum.x, other.maximum.x), std::fmax(into.maximum.y, other.maximum.y),
                            std::fmax(into.maximum.z, other.maximum.z));
}

namespace
{
constexpr size_t kSlabChunkBlocks = 64;
constexpr size_t kCacheLine = 64;
} // namespace

// Rounds up to whole cache lines: 100 bytes become 128, and 64 stay 64.
KitSlab::KitSlab(size_t blockSize)
    : m_BlockSize((blockSize + kCacheLine - 1) / kCacheLine * kCacheLine)
{
}

KitSlab::~KitSlab()
{
    // Frees raw memory only, so objects in the blocks must already be destroyed.
    for (void* chunk : m_Chunks)
    {
        KitFree(chunk);
    }
}

void* KitSlab::Take()
{
    if (m_Free.empty())
    {
        auto* chunk = static_cast<unsigned char*>(KitAllocate(m_BlockSize * kSlabChunkBlocks, __FILE__, __LINE__));
        m_Chunks.push_back(chunk);
        // The lowest address is taken first.
        for (size_t i = kSlabChunkBlocks; i-- > 0;)
        {
            m_Free.push_back(chunk + i * m_BlockSize);
        }
    }
    void* block = m_Free.back();
    m_Free.pop_back();
    return block;
}

void KitSlab::Give(void* block)
{
    // The next Take returns this block first. It must come from this slab and be given back once,
    // or two owners would share it.
    m_Free.push_back(block);
}

} // namespace Detail
} // namespace VorlaPhys
