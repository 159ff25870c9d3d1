#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>

class File;

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1,
    kAsyncReadFailed = 2,
    kAsyncReadIdle = 3,
};

enum AsyncReadCommand : int32_t
{
    kAsyncReadCommandRead = 0,
    kAsyncReadCommandCloseFile = 1,
    kAsyncReadCommandCloseAll = 2,
};

// One read of a byte range, owned by the requester. It must stay alive and unchanged from
// AsyncReadManager::Request until its status leaves "queued".
struct AsyncReadRequest
{
    AsyncReadRequest() = default;
    AsyncReadRequest(const AsyncReadRequest&) = delete;
    AsyncReadRequest& operator=(const AsyncReadRequest&) = delete;

    FileString path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{kAsyncReadIdle};
    int32_t command = kAsyncReadCommandRead;
    bool waiting = false; // guarded by the manager's mutex
    PlatformSemaphore semaphore;
};

// Reads byte ranges of files on its own thread, "AsyncReadManager", keeping up to five files open
// between requests and reusing them in least-recently-used order.
class AsyncReadManager
{
public:
    static constexpr int kCachedFileCount = 5;

    static void Create();
    static void Destroy();
    static AsyncReadManager& Get();

    void Request(AsyncReadRequest& request);
    // Returns once the request is no longer queued (at once when it is not queued).
    void WaitForRequest(AsyncReadRequest& request);
    // Makes the reader thread close its cached file of this path (before it is written or deleted).
    void CloseCachedFile(const char* path);

    // Construction starts the reader thread; destruction stops it and closes the cached files.
    // Engine code uses Create and Destroy.
    AsyncReadManager();
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

private:
    static void* ThreadEntry(void* manager);
    void ThreadLoop();
    void Handle(AsyncReadRequest& request);
    void Complete(AsyncReadRequest& request, int32_t status);
    File* CachedFile(const FileString& path);
    void CloseSlot(int slot);

    dynamic_array<AsyncReadRequest*> m_Pending;
    Mutex m_Mutex;
    Thread m_Thread;
    PlatformSemaphore m_Semaphore;

    // Touched only by the reader thread.
    File* m_Files[kCachedFileCount] = {};
    FileString m_Paths[kCachedFileCount];
    uint32_t m_Stamps[kCachedFileCount] = {};
    uint32_t m_UseCounter = 0;
};
