/*
 * Carries bytes from one writer to one reader through a buffer addressed by offsets. Each side
 * reserves space with its own cursor; a reservation past the cursor's known end goes to
 * GrowStreamBuffer or WaitForReadData, which wrap, grow, wait or refuse. Progress crosses between
 * threads through two running totals: SubmitWrites publishes written bytes, ReleaseReadData
 * publishes freed ones, and each then wakes the other side if it sleeps. A waiting side first
 * spins or yields, then sleeps on its semaphore. Both sides must have stopped before Destroy.
 */
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>
#include <thread>

namespace
{
constexpr uint32_t kDefaultGrowStep = 8192;
constexpr int kDefaultSpinCount = 10000;
constexpr int kSingleProcessorYieldCount = 64;
// Reservations align offsets, not addresses, so a returned pointer is aligned only as far as the
// start of the storage is.
constexpr size_t kStorageAlignment = 64;

uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// The distance from `base` to `total` on the 32-bit running counters, clamped to 0 ... limit.
uint32_t ClampedDistance(uint32_t total, uint32_t base, int64_t offset, uint32_t limit)
{
    // The totals wrap at 2^32, so the difference is taken unsigned and read as signed: total 16
    // against base 4294967280 gives 32. It is negative while the other side has not reached this
    // side's lap; clamping makes that 0 instead of a huge unsigned limit.
    const int64_t distance = static_cast<int64_t>(static_cast<int32_t>(total - base)) + offset;
    return static_cast<uint32_t>(std::clamp<int64_t>(distance, 0, limit));
}

PlatformSemaphore* NewSemaphore()
{
    void* memory = MemAllocLabelled(sizeof(PlatformSemaphore), kMemUtility, 16, "", __LINE__);
    // Built by placement new in labelled memory, so DeleteSemaphore runs the destructor by hand
    // and frees under the same label.
    return new (memory) PlatformSemaphore();
}

void DeleteSemaphore(PlatformSemaphore* semaphore)
{
    if (semaphore != nullptr)
    {
        semaphore->~PlatformSemaphore();
        MemFreeLabelled(semaphore, kMemUtility);
    }
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer()
{
    SetDefaults();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size)
{
    // Create does not set the spin count, grow step or sleep flags, so they need their values
    // first.
    SetDefaults();
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStep = kDefaultGrowStep;
    m_YieldWhileWaiting = GetProcessorCount() == 1;
    m_SpinCount = m_YieldWhileWaiting ? kSingleProcessorYieldCount : kDefaultSpinCount;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterSleeping.store(0, std::memory_order_relaxed);
    m_ReaderSleeping.store(0, std::memory_order_relaxed);
    m_ReaderSleepTime = 0.0;
    m_WriterSleepTime = 0.0;
    m_Consumed.value.store(0, std::memory_order_relaxed);
    m_Written.value.store(0, std::memory_order_relaxed);
    m_Reader = Cursor();
    m_Writer = Cursor();
    // Destroy ends here too, so hooks and clock go with the buffer and must be installed again;
    // Create leaves them alone.
    m_Hooks = Hooks();
}

// Frees nothing it finds: an object that already owns storage or semaphores goes through Destroy
// first.
void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    m_Mode = mode;
    m_BufferSize = size;
    if (size != 0 && mode != kModeReadOnly)
    {
        m_Buffer = static_cast<uint8_t*>(MemAllocLabelled(size, kMemUtility, kStorageAlignment, "", __LINE__));
    }
    m_Consumed.value.store(0, std::memory_order_relaxed);
    m_Written.value.store(0, std::memory_order_relaxed);
    m_Reader = Cursor();
    m_Writer = Cursor();
    // The whole ring starts free, so the writer need not look at m_Consumed before offset `size`.
    // The reader's end stays 0, which sends its first read to WaitForReadData.
    m_Writer.end = size;
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = NewSemaphore();
        m_ReaderSemaphore = NewSemaphore();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* storage, uint32_t size)
{
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(storage));
    m_BufferSize = size;
    m_Consumed.value.store(0, std::memory_order_relaxed);
    m_Written.value.store(size, std::memory_order_relaxed);
    m_Reader = Cursor();
    // Reads are rounded up to 4 bytes: with 6 bytes present, a 2-byte read at offset 4 asks for
    // offset 8 and is refused.
    m_Reader.end = size;
    m_Writer = Cursor();
}

// Keeps the storage and its size, so refilling to the same length needs no reallocation.
void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader = Cursor();
    m_Writer = Cursor();
    m_Writer.end = m_BufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_Buffer != nullptr && m_Mode != kModeReadOnly)
    {
        MemFreeLabelled(m_Buffer, kMemUtility);
    }
    DeleteSemaphore(m_WriterSemaphore);
    DeleteSemaphore(m_ReaderSemaphore);
    // Comes last because it clears the mode and pointers tested above; a second Destroy then finds
    // nothing to free.
    SetDefaults();
}

void ThreadedStreamBuffer::ReadData(void* destination, uint32_t size, uint32_t alignment)
{
    // A refused read leaves the destination untouched.
    if (const void* source = GetReadDataPointer(size, alignment))
    {
        std::memcpy(destination, source, size);
    }
}

// The sequentially consistent store publishes the bytes before it (as a release would) and comes
// before the signal's look at the sleeper flag in the single order, as the sleeper's flag comes
// before its fence and its last look: one of the two sides sees the other.
void ThreadedStreamBuffer::SubmitWrites()
{
    m_Written.value.store(m_Writer.wrapBase + m_Writer.position, std::memory_order_seq_cst);
    SendReadSignal();
}

void ThreadedStreamBuffer::ReleaseReadData()
{
    m_Consumed.value.store(m_Reader.wrapBase + m_Reader.position, std::memory_order_seq_cst);
    SendWriteSignal();
}

// Only threaded mode raises the flag, so the null semaphore of the other modes is not reached. Of
// several callers one wins the exchange back to 0, which gives a single Signal per sleep.
void ThreadedStreamBuffer::SendReadSignal()
{
    // The exchange (a locked instruction) runs only for a sleeper.
    int32_t sleeping = 1;
    if (m_ReaderSleeping.load(std::memory_order_seq_cst) == 1 &&
        m_ReaderSleeping.compare_exchange_strong(sleeping, 0, std::memory_order_seq_cst))
    {
        m_ReaderSemaphore->Signal();
    }
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    int32_t sleeping = 1;
    if (m_WriterSleeping.load(std::memory_order_seq_cst) == 1 &&
        m_WriterSleeping.compare_exchange_strong(sleeping, 0, std::memory_order_seq_cst))
    {
        m_WriterSemaphore->Signal();
    }
}

// `lastSeen` is the total that proved too small in the caller's check. Returning does not promise
// enough bytes, so both callers loop and check again.
void ThreadedStreamBuffer::Sleep(bool reader, uint32_t lastSeen)
{
    std::atomic<int32_t>& flag = reader ? m_ReaderSleeping : m_WriterSleeping;
    const std::atomic<uint32_t>& watched = reader ? m_Written.value : m_Consumed.value;
    flag.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The other side may have published between the last check and the flag going up: then it
    // did not see the flag, so wake ourselves and let the wait below return at once.
    if (watched.load(std::memory_order_acquire) != lastSeen)
    {
        reader ? SendReadSignal() : SendWriteSignal();
    }
    // Wakes the other side as well if it sleeps, so that it checks the totals again before this
    // side blocks.
    reader ? SendWriteSignal() : SendReadSignal();
    WaitHook hook = reader ? m_Hooks.reader : m_Hooks.writer;
    if (hook != nullptr)
    {
        hook(1);
    }
    ClockFunction clock = m_Hooks.clock != nullptr ? m_Hooks.clock : &MonotonicNanoseconds;
    const uint64_t before = clock();
    (reader ? m_ReaderSemaphore : m_WriterSemaphore)->WaitForSignal();
    // Taken before the closing hook call and started after the opening one, so time spent in the
    // hooks is not counted.
    const double slept = static_cast<float>(static_cast<double>(clock() - before) * 1e-9);
    (reader ? m_ReaderSleepTime : m_WriterSleepTime) += slept;
    if (hook != nullptr)
    {
        hook(0);
    }
}

void ThreadedStreamBuffer::PauseWhileWaiting() const
{
    if (m_YieldWhileWaiting)
    {
        std::this_thread::yield();
        return;
    }
    CpuPause();
}

// Changes `start` and `end` when it wraps; the inline caller then stores them as the new position.
// While it waits, bytes reserved but not submitted stay unseen by the reader.
bool ThreadedStreamBuffer::GrowStreamBuffer(uint32_t& start, uint32_t& end)
{
    const uint32_t length = end - start;
    if (m_Mode == kModeGrowable)
    {
        // Enough for this value even when its alignment padding exceeds the grow step.
        const uint32_t grown = std::max(m_BufferSize + std::max(length, m_GrowStep), end);
        // An empty buffer asked for 16 bytes grows to max(0 + 8192, 16) = 8192. The storage may
        // move, so pointers from earlier reservations must not be used after a later one.
        m_Buffer =
            static_cast<uint8_t*>(MemReallocLabelled(m_Buffer, grown, kStorageAlignment, kMemUtility, 0, "", __LINE__));
        m_BufferSize = grown;
        m_Writer.end = grown;
        return true;
    }
    // Checked before the wait below, because a request longer than the ring would never be
    // satisfied there.
    if (m_Mode != kModeThreaded || length > m_BufferSize)
    {
        ErrorString(FormatString("ThreadedStreamBuffer: a write of %u bytes does not fit the %u-byte buffer (mode %d)",
                                 length, m_BufferSize, static_cast<int>(m_Mode))
                        .c_str());
        return false;
    }
    // A reservation is never split across the end. In a 1024-byte ring at position 1000, 40 bytes
    // would end at 1040, so they go to 0 ... 40, the last 24 bytes are skipped and wrapBase rises
    // by 1024.
    if (end > m_BufferSize)
    {
        end = length;
        start = 0;
        m_Writer.position = 0;
        m_Writer.wrapBase += m_BufferSize;
    }
    int failedChecks = 0;
    for (;;)
    {
        const uint32_t consumed = m_Consumed.value.load(std::memory_order_acquire);
        // The writer may go up to one ring length ahead of the reader. With wrapBase 1024, size
        // 1024 and 300 bytes consumed, the limit is 300 - 1024 + 1024 = 300: anything beyond still
        // holds unread data.
        m_Writer.end = ClampedDistance(consumed, m_Writer.wrapBase, m_BufferSize, m_BufferSize);
        if (end <= m_Writer.end)
        {
            return true;
        }
        // The count is not reset after a sleep, so a later failed check in the same wait sleeps at
        // once.
        if (failedChecks < m_SpinCount)
        {
            ++failedChecks;
            PauseWhileWaiting();
            continue;
        }
        Sleep(false, consumed);
    }
}

bool ThreadedStreamBuffer::WaitForReadData(uint32_t& start, uint32_t& end)
{
    const uint32_t length = end - start;
    if (m_Mode != kModeThreaded)
    {
        // Everything readable is already published: nothing can arrive by waiting.
        const uint32_t available = ClampedDistance(m_Written.value.load(std::memory_order_acquire), 0, 0, m_BufferSize);
        m_Reader.end = available;
        if (end <= available)
        {
            return true;
        }
        ErrorString(FormatString("ThreadedStreamBuffer: a read of %u bytes at offset %u runs past the %u bytes present",
                                 length, start, available)
                        .c_str());
        return false;
    }
    if (length > m_BufferSize)
    {
        ErrorString(FormatString("ThreadedStreamBuffer: a read of %u bytes does not fit the %u-byte buffer", length,
                                 m_BufferSize)
                        .c_str());
        return false;
    }
    // The same test on the same numbers as the writer's, so both skip the same tail. This holds
    // only while both sides reserve equal sizes and alignments in equal order.
    if (end > m_BufferSize)
    {
        end = length;
        start = 0;
        m_Reader.position = 0;
        m_Reader.wrapBase += m_BufferSize;
    }
    int failedChecks = 0;
    for (;;)
    {
        const uint32_t written = m_Written.value.load(std::memory_order_acquire);
        // With wrapBase 1024, a written total of 1000 gives 0 and the reader waits; 1064 gives 40,
        // enough for a 40-byte read at the start of the ring.
        m_Reader.end = ClampedDistance(written, m_Reader.wrapBase, 0, m_BufferSize);
        if (end <= m_Reader.end)
        {
            return true;
        }
        if (failedChecks < m_SpinCount)
        {
            ++failedChecks;
            PauseWhileWaiting();
            continue;
        }
        Sleep(true, written);
    }
}

// Sends the size, then the chunks: 10000 bytes in chunks of 4096 go as 4096, 4096 and 1808. A
// `chunkSize` of 0 sends the size word alone.
void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size);
    const uint32_t granule = std::max<uint32_t>(alignment, 4);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t offset = 0; offset < size && chunkSize != 0; offset += chunkSize)
    {
        const uint32_t length = std::min(size - offset, chunkSize);
        // Reserves whole granules but copies only `length` bytes: 10 bytes at alignment 8 take 16.
        const uint32_t rounded = (length + granule - 1) / granule * granule;
        void* target = GetWriteDataPointer(rounded, alignment);
        if (target == nullptr)
        {
            break; // reported; the reader refuses the same reservation
        }
        std::memcpy(target, bytes + offset, length);
        WriteValueType<uint32_t>(kStreamMarker);
        // Submitting each chunk lets the reader free its space while later chunks are still being
        // written.
        SubmitWrites();
    }
    // Publishes the size word when the loop sent no chunk.
    SubmitWrites();
}

// Needs the writer's size, alignment and chunk size, since the chunk layout is computed again here
// rather than read from the stream.
void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    // Steps over the size word without comparing it with `size`. With no chunks to read, it is
    // released only by the caller's next ReleaseReadData.
    GetReadDataPointer(sizeof(uint32_t), 4);
    const uint32_t granule = std::max<uint32_t>(alignment, 4);
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    for (uint32_t offset = 0; offset < size && chunkSize != 0; offset += chunkSize)
    {
        const uint32_t length = std::min(size - offset, chunkSize);
        const uint32_t rounded = (length + granule - 1) / granule * granule;
        const void* source = GetReadDataPointer(rounded, alignment);
        if (source == nullptr)
        {
            break;
        }
        if (bytes != nullptr)
        {
            std::memcpy(bytes + offset, source, length);
        }
        GetReadDataPointer(sizeof(uint32_t), 4);
        // Gives the chunk back only after the copy, since the writer may overwrite it from here
        // on.
        ReleaseReadData();
    }
}
