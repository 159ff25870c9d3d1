/*
 * Runs a download through three parties. The feeder copies bytes into queued blocks, or unpacks a
 * small raw container itself; a thread per stream takes blocks off the queue, parses the header
 * from the first one and drives the file stream; the frame update turns processed bytes into
 * available levels. One global mutex guards both stream lists, the reference counts and the
 * file-stream pointer, while each queue and the shared block pool have their own. Atomic flags
 * carry stop, complete, finished and error between the threads. A stream's thread takes the global
 * mutex to create its file stream, so it must be joined with that mutex released.
 */
#include "Runtime/Web/WebStream.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Web/CompressedFileStream.h"
#include "Runtime/Web/UncompressedFileStream.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Polling interval, 50 ms: how long an idle decompression thread, or a feeder at the block limit,
// sleeps before it looks again.
constexpr double kWaitSeconds = 0.05;
std::atomic<double> g_DecompressionDelaySeconds{0.0};

// A function-local static, so the mutex exists from its first use, even by another static
// initializer.
Mutex& GlobalMutex()
{
    static Mutex mutex;
    return mutex;
}

WebStream::ListNode g_ActiveHead;
// Every stream not yet destroyed, on or off the active list.
WebStream::ListNode g_LiveHead;

// A head links to itself when its list is empty; made on first use or by the start-up callback.
WebStream::ListNode& ListHead(WebStream::ListNode& head)
{
    if (head.next == nullptr)
    {
        head.prev = &head;
        head.next = &head;
    }
    return head;
}

WebStream::ListNode& ActiveHead()
{
    return ListHead(g_ActiveHead);
}

WebStream::ListNode& LiveHead()
{
    return ListHead(g_LiveHead);
}

// Works for an empty list too: head.prev is then the head itself, so head.next becomes the node.
// The head must already link to itself.
void LinkAtEnd(WebStream::ListNode& head, WebStream::ListNode& node)
{
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Does nothing for a node that is off its list, so a stream that Update already took off can be
// unlinked again by Release or shutdown.
void UnlinkNode(WebStream::ListNode& node)
{
    if (node.next != nullptr)
    {
        node.prev->next = node.next;
        node.next->prev = node.prev;
        node.prev = nullptr;
        node.next = nullptr;
    }
}

// Free 128 KiB blocks shared by every stream.
struct BlockPool
{
    Mutex mutex;
    std::vector<uint8_t*, stl_allocator<uint8_t*, kMemManager>> free;
};

BlockPool& GetBlockPool()
{
    static BlockPool pool;
    return pool;
}

void InitializeActiveList()
{
    ScopedMutexLock lock(GlobalMutex());
    ActiveHead();
    LiveHead();
}

// Empties the pool but leaves it usable: a block released later is simply kept again.
void FreeBlockPool()
{
    BlockPool& pool = GetBlockPool();
    ScopedMutexLock lock(pool.mutex);
    for (uint8_t* block : pool.free)
    {
        VORLA_FREE(kMemFile, block);
    }
    pool.free.clear();
    pool.free.shrink_to_fit();
}

const RegisterInitCallbacksOnLoad g_ActiveListCallbacks(&InitializeActiveList, &ShutdownWebStreams, 0);
// No start-up part is needed, as GetBlockPool builds the pool on first use.
const RegisterInitCallbacksOnLoad g_BlockPoolCallbacks(nullptr, &FreeBlockPool, 0);
} // namespace

Mutex& GetWebStreamMutex()
{
    return GlobalMutex();
}

WebStream* WebStream::Create(const char* cacheURL, const Hash128& hash, uint32_t checksum)
{
    // Raw memory plus placement new, matched in Release by an explicit destructor call and
    // VORLA_FREE; a plain delete would not pair with this allocation.
    void* memory = VORLA_MALLOC(kMemFile, sizeof(WebStream));
    return new (memory) WebStream(cacheURL, hash, checksum);
}

WebStream::WebStream(const char* cacheURL, const Hash128& hash, uint32_t checksum)
    : m_CacheURL(cacheURL != nullptr ? cacheURL : "")
    , m_Hash(hash)
    , m_ExpectedChecksum(checksum)
{
    m_Link.owner = this;
    m_LiveLink.owner = this;
    m_Thread.SetName("WebStreamDecompression");
    // All members are constructed before the constructor body runs, so the thread may use the
    // queue and the flags at once. It finds the queue empty and sleeps.
    m_Thread.Run(&DecompressionThreadMain, this, 0, -1);
    ScopedMutexLock lock(GlobalMutex());
    LinkAtEnd(ActiveHead(), m_Link);
    LinkAtEnd(LiveHead(), m_LiveLink);
}

WebStream::~WebStream()
{
    // Set before the join: without it the thread of an unfinished download would wait for more
    // bytes for ever.
    m_Stop.store(true, std::memory_order_release);
    // Joined even when it already ended: the running flag drops before the join.
    m_Thread.WaitForExit(true);
    // After the join nothing else on the thread can be using the file stream or the queue. Blocks
    // are left over when the stream stopped early, and they go back through ReleaseBlock.
    DestroyFileStream();
    for (const QueuedBlock& queued : m_Queue)
    {
        ReleaseBlock(queued.block);
    }
    m_Queue.clear();
}

void WebStream::Unlink()
{
    UnlinkNode(m_Link);
}

void WebStream::Retain()
{
    ScopedMutexLock lock(GlobalMutex());
    ++m_RefCount;
}

// Drops one reference and destroys the stream with the last one. Both links go under the same lock
// that brings the count to zero, so no list walk can find a dying stream and take a new reference.
// The destructor runs after the lock is dropped because it joins the thread, which may be waiting
// for this mutex in CreateFileStream.
void WebStream::Release()
{
    {
        ScopedMutexLock lock(GlobalMutex());
        if (--m_RefCount > 0)
        {
            return;
        }
        Unlink();
        UnlinkNode(m_LiveLink);
    }
    this->~WebStream();
    VORLA_FREE(kMemFile, this);
}

void WebStream::SetThreadPriority(int priority)
{
    m_Thread.SetPriority(priority);
}

// Reserves a place under the limit first, then takes a pooled block or allocates one. With 9
// blocks of 128 KiB a stream holds at most 1152 KiB. Returns null only when the limit is reached
// and the stream has failed or is stopping, since blocks might then never be freed.
uint8_t* WebStream::GetBlock()
{
    int count = m_BlocksInFlight.fetch_add(1, std::memory_order_acq_rel) + 1;
    while (count > kMaxBlocksInFlight)
    {
        // Takes the reservation back before sleeping. With nine blocks out, the tenth request
        // raises the count to 10, lowers it to 9 and tries again after the wait.
        m_BlocksInFlight.fetch_sub(1, std::memory_order_acq_rel);
        if (HasError() || m_Stop.load(std::memory_order_acquire))
        {
            return nullptr;
        }
        ThreadSleep(kWaitSeconds);
        count = m_BlocksInFlight.fetch_add(1, std::memory_order_acq_rel) + 1;
    }
    int peak = m_PeakBlocksInFlight.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends when this count is stored or another thread
    // has stored one at least as high.
    while (count > peak && !m_PeakBlocksInFlight.compare_exchange_weak(peak, count, std::memory_order_acq_rel))
    {
    }
    BlockPool& pool = GetBlockPool();
    {
        ScopedMutexLock lock(pool.mutex);
        if (!pool.free.empty())
        {
            uint8_t* block = pool.free.back();
            pool.free.pop_back();
            return block;
        }
    }
    return static_cast<uint8_t*>(VORLA_MALLOC(kMemFile, kBlockSize));
}

// Gives up the place under the limit, then keeps the block for reuse or frees it. The pool holds
// up to 4 idle blocks, 512 KiB, for all streams together.
void WebStream::ReleaseBlock(uint8_t* block)
{
    m_BlocksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    BlockPool& pool = GetBlockPool();
    ScopedMutexLock lock(pool.mutex);
    if (pool.free.size() < size_t(kMaxFreeBlocks))
    {
        pool.free.push_back(block);
        return;
    }
    VORLA_FREE(kMemFile, block);
}

void WebStream::Feed(const uint8_t* bytes, size_t length, bool finished)
{
    // A whole stored container in one final call is unpacked right here. Only when nothing was fed
    // before: otherwise these bytes do not start with the header.
    if (finished && m_BytesFed == 0 && !m_HeaderConsumed)
    {
        // A local header for a first look; ProcessChunk parses the same bytes again into m_Header.
        // With nothing fed yet the queue is empty, so the decompression thread touches neither the
        // header nor the file stream while this thread does the work.
        WebStreamHeader header;
        if (ParseWebStreamHeader(header, bytes, bytes + length) == kWebStreamHeaderParsed && !header.compressed)
        {
            m_BytesFed += length;
            if (ProcessChunk(bytes, length) && CheckLength())
            {
                FinishStream();
            }
            // The thread sees finished before complete and ends without finishing again.
            m_Finished.store(true, std::memory_order_release);
            m_Complete.store(true, std::memory_order_release);
            return;
        }
    }
    m_BytesFed += length;
    while (length > 0)
    {
        QueuedBlock target{0, nullptr};
        {
            // Tops up a partly filled last block before asking for a new one. Feeding 200000 bytes
            // into an empty queue gives one block of 131072 and one of 68928, and the next call
            // adds up to 62144 bytes to the second. While off the queue the block belongs to the
            // feeder alone, so the copy needs no lock.
            ScopedMutexLock lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().used < kBlockSize)
            {
                target = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (target.block == nullptr)
        {
            target.block = GetBlock();
            if (target.block == nullptr)
            {
                // The stream has failed or is stopping: the remaining bytes are dropped.
                break;
            }
        }
        const size_t n = std::min(kBlockSize - target.used, length);
        std::memcpy(target.block + target.used, bytes, n);
        target.used += n;
        bytes += n;
        length -= n;
        ScopedMutexLock lock(m_QueueMutex);
        m_Queue.push_back(target);
    }
    if (finished)
    {
        // Set after the last block is queued, so a thread that sees it also finds every block.
        m_Complete.store(true, std::memory_order_release);
    }
}

void* WebStream::DecompressionThreadMain(void* stream)
{
    static_cast<WebStream*>(stream)->RunDecompression();
    return nullptr;
}

void WebStream::RunDecompression()
{
    while (!m_Stop.load(std::memory_order_acquire))
    {
        // Read before the queue is looked at. In the other order the queue could look empty, the
        // last block and the flag could then arrive, and the thread would take the stream for
        // drained and lose that block.
        const bool complete = m_Complete.load(std::memory_order_acquire);
        QueuedBlock taken{0, nullptr};
        bool queueEmpty = false;
        {
            ScopedMutexLock lock(m_QueueMutex);
            queueEmpty = m_Queue.empty();
            // A partly filled block is taken only once the stream is complete; until then it stays
            // for Feed to top up.
            if (!queueEmpty && (complete || m_Queue.front().used == kBlockSize))
            {
                taken = m_Queue.front();
                m_Queue.pop_front();
            }
        }
        if (taken.block != nullptr)
        {
            if (const double delay = g_DecompressionDelaySeconds.load(std::memory_order_relaxed); delay > 0.0)
            {
                ThreadSleep(delay);
            }
            const bool processed = ProcessChunk(taken.block, taken.used);
            ReleaseBlock(taken.block);
            if (!processed)
            {
                return;
            }
            continue;
        }
        if (!queueEmpty || !complete)
        {
            ThreadSleep(kWaitSeconds);
            continue;
        }
        // Complete and drained. A container finished inside the final Feed is not finished again.
        if (!m_Finished.load(std::memory_order_acquire) && CheckLength())
        {
            FinishStream();
        }
        return;
    }
    // Reached only through the stop flag; the other ways out return from inside the loop.
    if (m_FileStream != nullptr)
    {
        m_FileStream->Abort();
    }
}

// The text is written before the flag is released, so whoever sees HasError can read it. The
// progress count moves last, so a woken waiter already finds the error.
void WebStream::Fail(const EngineString& text)
{
    m_Error = text;
    m_ErrorFlag.store(true, std::memory_order_release);
    m_Progress.fetch_add(1, std::memory_order_acq_rel);
    m_Progress.notify_all();
}

void WebStream::NoteConsumed(size_t length)
{
    m_BytesConsumed.fetch_add(uint32_t(length), std::memory_order_acq_rel);
    m_Progress.fetch_add(1, std::memory_order_acq_rel);
    m_Progress.notify_all();
}

// Picks one of four file streams, by compressed or raw and by cache URL or memory. The mutex also
// publishes the header: Update reads m_Header only after it has seen a file stream under the same
// mutex.
bool WebStream::CreateFileStream()
{
    ScopedMutexLock lock(GlobalMutex());
    if (!m_Header.parsed)
    {
        return false;
    }
    const bool cached = !m_CacheURL.empty();
    std::unique_ptr<FileStream> stream;
    if (m_Header.compressed)
    {
        if (cached)
        {
            stream = std::make_unique<CompressedFileStreamDiskCache>(m_CacheURL, m_Hash);
        }
        else
        {
            stream = std::make_unique<CompressedFileStreamMemory>();
        }
    }
    else
    {
        std::unique_ptr<UncompressedFileStream> raw;
        if (cached)
        {
            raw = std::make_unique<UncompressedFileStreamDiskCache>(m_CacheURL, m_Hash);
        }
        else
        {
            raw = std::make_unique<UncompressedFileStream>();
        }
        // Only these versions carry a complete size. A complete size of 1000 with a 60-byte header
        // gives an expected total of 940.
        if (m_Header.formatVersion >= 2)
        {
            // A complete size below the header size cannot be met: the length check then fails.
            raw->SetExpectedTotal(
                m_Header.completeFileSize >= m_Header.headerSize ? m_Header.completeFileSize - m_Header.headerSize : 0);
        }
        stream = std::move(raw);
    }
    stream->SetExpectedChecksum(m_ExpectedChecksum);
    m_FileStream = std::move(stream);
    return true;
}

void WebStream::DestroyFileStream()
{
    ScopedMutexLock lock(GlobalMutex());
    m_FileStream.reset();
}

// Takes the next bytes in order, on the decompression thread or inside the final Feed, never on
// both. A false result means the stream is given up.
bool WebStream::ProcessChunk(const uint8_t* bytes, size_t length)
{
    if (!m_HeaderConsumed)
    {
        // A header that needs more data fails here as well: the thread passes a full block or the
        // last one, so the whole header must fit in the first 128 KiB.
        if (ParseWebStreamHeader(m_Header, bytes, bytes + length) != kWebStreamHeaderParsed)
        {
            Fail("Invalid Vorla Web File (Can't parse header).");
            m_Stop.store(true, std::memory_order_release);
            NoteConsumed(length);
            return false;
        }
        // Checked before any file stream exists. Versions below 2 have a size of 0 here and pass.
        if (!m_Header.compressed && m_Header.completeFileSize > GetWebStreamSizeLimit())
        {
            Fail(FormatWebStreamSizeLimitError("complete file size", m_Header.completeFileSize));
            m_Stop.store(true, std::memory_order_release);
            return false;
        }
        bytes += m_Header.headerSize;
        length -= m_Header.headerSize;
        m_HeaderConsumed = true;
    }
    // Only the first chunk can be replayed after a failure, because the blocks of earlier chunks
    // have been released.
    const bool firstData = m_FileStream == nullptr;
    if (firstData && !CreateFileStream())
    {
        return false;
    }
    m_FileStream->ProcessData(bytes, length);
    if (m_FileStream->GetError().empty())
    {
        // Counts payload only: the header size was taken off length above.
        NoteConsumed(length);
        return true;
    }
    if (firstData && !m_CacheURL.empty() && !m_FellBackToMemory)
    {
        // The download cache could not take it: continue in memory, once.
        m_FileStream->Abort();
        DestroyFileStream();
        {
            ScopedMutexLock lock(GlobalMutex());
            // The empty URL makes the next CreateFileStream choose a memory stream.
            m_CacheURL.clear();
        }
        m_FellBackToMemory = true;
        CreateFileStream();
        m_FileStream->ProcessData(bytes, length);
        if (m_FileStream->GetError().empty())
        {
            NoteConsumed(length);
            return true;
        }
    }
    Fail(m_FileStream->GetError());
    m_FileStream->Abort();
    return false;
}

// Decides whether a stream with all its bytes may be finished. A download that ended without a
// byte has no file stream and fails as a bad header.
bool WebStream::CheckLength()
{
    if (m_FileStream == nullptr)
    {
        if (!HasError())
        {
            Fail("Invalid Vorla Web File (Can't parse header).");
        }
        m_Finished.store(true, std::memory_order_release);
        return false;
    }
    if (m_FileStream->GetProcessedSize() != m_FileStream->GetTotalSize() && !HasError())
    {
        Fail("Bad file length.");
        m_Finished.store(true, std::memory_order_release);
        m_FileStream->Abort();
        return false;
    }
    return !HasError();
}

// Call only after CheckLength has answered true, which ensures a file stream. Finish can still
// fail, so the error is recorded before the finished flag is released.
void WebStream::FinishStream()
{
    m_FileStream->Finish();
    if (!m_FileStream->GetError().empty())
    {
        Fail(m_FileStream->GetError());
    }
    m_Finished.store(true, std::memory_order_release);
}

// An error also counts as done, so callers have to check HasError. Readiness can come before
// FinishStream has run; with an expected checksum the answer waits for that too.
bool WebStream::IsDone() const
{
    if (HasError())
    {
        return true;
    }
    if (m_ExpectedChecksum != 0)
    {
        return IsFinished() && IsReady();
    }
    return IsReady();
}

// Counts the levels whose end offset has been reached; call it with the global mutex held. With
// ends at 100, 250 and 400 and 300 bytes processed, two levels are available.
void WebStream::Update()
{
    if (HasError() || m_FileStream == nullptr)
    {
        return;
    }
    const int count = int(m_Header.levels.size());
    const uint64_t processed = m_FileStream->GetProcessedSize();
    int i = m_LevelsAvailable;
    while (i < count && processed >= uint64_t(m_Header.levels[size_t(i)].second))
    {
        ++i;
    }
    const bool finished = IsFinished();
    if (count == 0)
    {
        // Nothing to count: the stream is ready once it has been unpacked.
        if (!finished)
        {
            return;
        }
    }
    else if (i == m_LevelsAvailable)
    {
        return;
    }
    const int kind = m_FileStream->GetKind();
    // Levels in the download cache are held back until the stream is finished. m_LevelsAvailable
    // stays as it was, so a later update counts them again.
    if ((kind == FileStream::kCompressedDiskCache || kind == FileStream::kUncompressedDiskCache) && !finished)
    {
        return;
    }
    m_LevelsAvailable = i;
    // Stored after the level count, so a thread that sees IsReady also sees the count behind it.
    // Without levels both sides are 0 and the stream is ready.
    m_Ready.store(uint32_t(i) >= m_Header.levelsBeforeStreaming, std::memory_order_release);
    // Nothing is left to count, so the stream needs no further frame updates.
    if (i == count)
    {
        ScopedMutexLock lock(GlobalMutex());
        Unlink();
    }
}

// Call it after the final Feed: without all bytes, an error or a stop, the thread does not end and
// this blocks. The wait comes before the lock because the thread may need the mutex.
void WebStream::WaitAndUpdate()
{
    m_Thread.WaitForExit(false);
    ScopedMutexLock lock(GlobalMutex());
    Update();
}

void UpdateAllWebStreams()
{
    ScopedMutexLock lock(GlobalMutex());
    WebStream::ListNode& head = ActiveHead();
    for (WebStream::ListNode* node = head.next; node != &head;)
    {
        // Saved first, because Update may unlink the node and null its links.
        WebStream::ListNode* next = node->next;
        node->owner->Update();
        node = next;
    }
}

void FinishFedWebStreams()
{
    // Joined outside the mutex: a thread may be waiting for it to create its file stream. The
    // references keep each stream alive until its join.
    std::vector<WebStream*> fed;
    {
        ScopedMutexLock lock(GlobalMutex());
        WebStream::ListNode& head = ActiveHead();
        for (WebStream::ListNode* node = head.next; node != &head; node = node->next)
        {
            WebStream* stream = node->owner;
            // Streams still downloading are skipped, as their threads would not end.
            if (stream->m_Complete.load(std::memory_order_acquire))
            {
                ++stream->m_RefCount;
                fed.push_back(stream);
            }
        }
    }
    for (WebStream* stream : fed)
    {
        // A thread with every byte ends once it has unpacked them or failed.
        stream->m_Thread.WaitForExit(false);
        stream->Release();
    }
}

// Affects only blocks taken by the thread, not a raw container unpacked inside Feed.
void SetWebStreamDecompressionDelayForTesting(double seconds)
{
    g_DecompressionDelaySeconds.store(seconds, std::memory_order_relaxed);
}

void ShutdownWebStreams()
{
    // Every live stream, not only the active ones: a finished stream leaves the active list while
    // its owner may hold it to the end, and its thread is joined here at the latest. Stop and unlink
    // under the mutex, join outside it: a thread may be waiting for the mutex to create its file
    // stream. The references keep each stream alive until its join.
    std::vector<WebStream*> stopped;
    {
        ScopedMutexLock lock(GlobalMutex());
        WebStream::ListNode& head = LiveHead();
        for (WebStream::ListNode* node = head.next; node != &head; node = node->next)
        {
            WebStream* stream = node->owner;
            // All streams are told to stop before the first join, so their threads wind down side
            // by side.
            stream->m_Stop.store(true, std::memory_order_release);
            stream->Unlink();
            ++stream->m_RefCount;
            stopped.push_back(stream);
        }
    }
    for (WebStream* stream : stopped)
    {
        stream->m_Thread.WaitForExit(true);
        // Destroys the stream if nobody else holds a reference; otherwise its owner's last Release
        // does so later.
        stream->Release();
    }
}

int CountActiveWebStreams()
{
    ScopedMutexLock lock(GlobalMutex());
    WebStream::ListNode& head = ActiveHead();
    int count = 0;
    for (WebStream::ListNode* node = head.next; node != &head; node = node->next)
    {
        ++count;
    }
    return count;
}
