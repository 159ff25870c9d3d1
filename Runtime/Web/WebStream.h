#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Web/WebStreamHeader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class FileStream;

// Unpacks one downloading container while it arrives: the feeder copies bytes into 128 KiB blocks,
// the stream's "WebStreamDecompression" thread pushes full blocks through a file stream, and the
// per-frame update counts the levels that are available. Reference-counted under the global
// web-stream mutex; the last Release destroys it.
class WebStream
{
public:
    static constexpr size_t kBlockSize = 131072;
    static constexpr int kMaxBlocksInFlight = 9;
    static constexpr int kMaxFreeBlocks = 4;

    // A new stream (memory label "File") with no reference yet; the creator retains it. An empty
    // cache URL writes into memory, otherwise into the download cache; checksum 0 means none.
    static WebStream* Create(const char* cacheURL, const Hash128& hash, uint32_t checksum);

    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    void Retain();
    void Release();

    // The bytes that arrived since the last call; `finished` marks the last call. Calls for one
    // stream must not overlap.
    void Feed(const uint8_t* bytes, size_t length, bool finished);

    bool IsDone() const;
    // Waits for the decompression thread to end, then updates this stream.
    void WaitAndUpdate();
    void SetThreadPriority(int priority);

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }

    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }

    bool HasError() const { return m_ErrorFlag.load(std::memory_order_acquire); }

    // Valid once HasError answers true.
    const EngineString& GetError() const { return m_Error; }

    int GetLevelsAvailable() const { return m_LevelsAvailable; }

    uint32_t GetBytesConsumed() const { return m_BytesConsumed.load(std::memory_order_acquire); }

    // A count the decompression thread raises each time it consumes bytes or fails: a waiter reads
    // it, checks what it waits for, then blocks until the count moves on from what it read.
    uint32_t GetProgress() const { return m_Progress.load(std::memory_order_acquire); }

    void WaitForProgress(uint32_t seen) const { m_Progress.wait(seen, std::memory_order_acquire); }

    int GetBlocksInFlight() const { return m_BlocksInFlight.load(std::memory_order_acquire); }

    // The most blocks this stream ever had in flight at once.
    int GetPeakBlocksInFlight() const { return m_PeakBlocksInFlight.load(std::memory_order_acquire); }

    const WebStreamHeader& GetHeader() const { return m_Header; }

    // The cache URL; empty for a memory stream or after the fall-back to memory.
    const EngineString& GetCacheURL() const { return m_CacheURL; }

    // The file stream, read under the global web-stream mutex; null until the first data.
    FileStream* GetFileStream() const { return m_FileStream.get(); }

    // On the active list (updated each frame).
    bool IsActive() const { return m_Link.next != nullptr; }

    // The decompression thread was started and has not been joined yet.
    bool HoldsThread() const { return m_Thread.GetPlatformThread().HasHandle(); }

    int32_t assetBundleID = 0;

private:
    friend void UpdateAllWebStreams();
    friend void FinishFedWebStreams();
    friend void ShutdownWebStreams();
    friend int CountActiveWebStreams();

    struct QueuedBlock
    {
        size_t used;
        uint8_t* block;
    };

    WebStream(const char* cacheURL, const Hash128& hash, uint32_t checksum);
    ~WebStream();

    static void* DecompressionThreadMain(void* stream);
    void RunDecompression();
    bool ProcessChunk(const uint8_t* bytes, size_t length);
    // Adds to the consumed bytes and wakes whoever waits for progress.
    void NoteConsumed(size_t length);
    bool CreateFileStream();
    void DestroyFileStream();
    bool CheckLength();
    void FinishStream();
    void Fail(const EngineString& text);
    uint8_t* GetBlock();
    void ReleaseBlock(uint8_t* block);
    void Update();
    void Unlink();

public:
    // A link of a circular list (the active streams, the live ones), guarded by the global mutex;
    // null links while off it.
    struct ListNode
    {
        ListNode* prev = nullptr;
        ListNode* next = nullptr;
        WebStream* owner = nullptr;
    };

private:
    ListNode m_Link;
    // On the list of live streams from creation until the last Release.
    ListNode m_LiveLink;

    std::atomic<int> m_BlocksInFlight{0};
    std::atomic<int> m_PeakBlocksInFlight{0};
    EngineString m_CacheURL;
    Hash128 m_Hash;
    int m_LevelsAvailable = 0;
    int m_RefCount = 0;
    std::atomic<uint32_t> m_BytesConsumed{0};
    std::atomic<uint32_t> m_Progress{0};
    uint32_t m_ExpectedChecksum = 0;
    uint64_t m_BytesFed = 0;

    std::atomic<bool> m_Ready{false};
    bool m_HeaderConsumed = false;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Complete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_ErrorFlag{false};
    EngineString m_Error;

    WebStreamHeader m_Header;
    Thread m_Thread;
    std::unique_ptr<FileStream> m_FileStream;
    bool m_FellBackToMemory = false;

    Mutex m_QueueMutex;
    std::deque<QueuedBlock> m_Queue;
};

// Once per frame from the player loop: updates every active stream.
void UpdateAllWebStreams();
// For a stepped clock, before the frame's update: waits until every active stream whose bytes have
// all been fed is unpacked, so that a whole download is never seen half done.
void FinishFedWebStreams();
// For tests of the stepped clock: each decompression thread sleeps this long before each block it
// unpacks (0, the default, not at all).
void SetWebStreamDecompressionDelayForTesting(double seconds);
// Engine clean-up: stops every stream not yet destroyed and joins its thread.
void ShutdownWebStreams();
// The number of streams on the active list.
int CountActiveWebStreams();
// The global web-stream mutex (active list, reference counts, file-stream creation).
Mutex& GetWebStreamMutex();
