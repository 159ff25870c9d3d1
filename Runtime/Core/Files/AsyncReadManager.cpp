/*
 * Passes file requests from any thread to one reader thread. Request queues a pointer and signals
 * the semaphore; ThreadLoop takes the whole queue and runs Handle on each request in order;
 * Complete publishes the status and wakes a waiting requester. One mutex guards the queue and the
 * waiting flags, while the cached files belong to the reader thread and need no lock. Create must
 * come before Get, and no request may be made once Destroy has begun.
 */
#include "Runtime/Core/Files/AsyncReadManager.h"

#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FilesMemory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cassert>
#include <cstdio>

namespace
{
AsyncReadManager* g_Manager = nullptr;
}

void AsyncReadManager::Create()
{
    assert(g_Manager == nullptr);
    g_Manager = FilesMemory::New<AsyncReadManager>(kMemFile);
}

void AsyncReadManager::Destroy()
{
    FilesMemory::Delete(kMemFile, g_Manager);
    g_Manager = nullptr;
}

AsyncReadManager& AsyncReadManager::Get()
{
    assert(g_Manager != nullptr);
    return *g_Manager;
}

AsyncReadManager::AsyncReadManager()
    : m_Pending(kMemDynamicArray)
{
    m_Pending.reserve(16);
    // The file objects must exist before the thread starts below, because the thread uses them
    // without checking.
    for (File*& file : m_Files)
    {
        file = FilesMemory::New<File>(kMemFile);
    }
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(&AsyncReadManager::ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    // The quit flag is set before the signal, so the woken thread finds it at its next loop test.
    // Without the signal it could sleep on, and the wait below would not end.
    m_Thread.SignalQuit();
    m_Semaphore.Signal();
    m_Thread.WaitForExit(false);
    // The reader thread has ended, so this thread may now touch the slots.
    for (int slot = 0; slot < kCachedFileCount; ++slot)
    {
        CloseSlot(slot);
        FilesMemory::Delete(kMemFile, m_Files[slot]);
    }
}

void AsyncReadManager::Request(AsyncReadRequest& request)
{
    {
        ScopedMutexLock lock(m_Mutex);
        // Set before the pointer is queued: set later, it could overwrite the finished status with
        // "queued", and a waiter would then sleep for good.
        request.status.store(kAsyncReadQueued);
        m_Pending.push_back(&request);
    }
    m_Semaphore.Signal();
}

void AsyncReadManager::WaitForRequest(AsyncReadRequest& request)
{
    if (request.status.load() != kAsyncReadQueued)
    {
        return;
    }
    m_Mutex.Lock();
    // Looks again under the lock that Complete holds while it sets the status and reads the flag.
    // Either the finished status is seen here, or Complete sees the waiting flag and signals.
    if (request.status.load() != kAsyncReadQueued)
    {
        m_Mutex.Unlock();
        return;
    }
    request.waiting = true;
    m_Mutex.Unlock();
    request.semaphore.WaitForSignal();
    // Complete signals while holding the mutex, so taking it here makes sure Complete has let go
    // of the request before the caller destroys it.
    ScopedMutexLock lock(m_Mutex);
    request.waiting = false;
}

void AsyncReadManager::CloseCachedFile(const char* path)
{
    // The request can live on the stack because the wait below lasts until it is handled. Called
    // on the reader thread, this would wait for itself.
    AsyncReadRequest request;
    request.path = path;
    request.command = kAsyncReadCommandCloseFile;
    Request(request);
    WaitForRequest(request);
}

void* AsyncReadManager::ThreadEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->ThreadLoop();
    return nullptr;
}

void AsyncReadManager::ThreadLoop()
{
    dynamic_array<AsyncReadRequest*> local(kMemFile);
    local.reserve(16);
    while (!m_Thread.IsQuitSignaled())
    {
        // One pass may serve several requests: three queued together can be handled on the first
        // signal, and the two signals left over just find an empty queue.
        m_Semaphore.WaitForSignal();
        {
            ScopedMutexLock lock(m_Mutex);
            // Copying the pointers frees the mutex before the slow file work, so requesters are
            // not held up by a read.
            local.assign(m_Pending.begin(), m_Pending.end());
            m_Pending.clear_dont_free();
        }
        for (AsyncReadRequest* request : local)
        {
            Handle(*request);
        }
        local.clear_dont_free();
    }
}

void AsyncReadManager::Handle(AsyncReadRequest& request)
{
    switch (request.command)
    {
        case kAsyncReadCommandCloseAll:
            for (int slot = 0; slot < kCachedFileCount; ++slot)
            {
                CloseSlot(slot);
            }
            Complete(request, kAsyncReadDone);
            return;
        case kAsyncReadCommandCloseFile:
            for (int slot = 0; slot < kCachedFileCount; ++slot)
            {
                if (m_Paths[slot] == request.path)
                {
                    CloseSlot(slot);
                }
            }
            Complete(request, kAsyncReadDone);
            return;
        case kAsyncReadCommandRead:
        {
            File* file = CachedFile(request.path);
            if (file == nullptr)
            {
                Complete(request, kAsyncReadFailed);
                return;
            }
            uint64_t read = file->ReadAt(request.offset, request.buffer, request.size);
            // A short read, such as a range that runs past the end of the file, counts as failed
            // even though part of the buffer was filled.
            Complete(request, read == request.size ? kAsyncReadDone : kAsyncReadFailed);
            return;
        }
        default:
            // An unknown command is still completed, or its requester would wait forever.
            Complete(request, kAsyncReadFailed);
            return;
    }
}

void AsyncReadManager::Complete(AsyncReadRequest& request, int32_t status)
{
    ScopedMutexLock lock(m_Mutex);
    // Once the status leaves "queued" a requester that is not waiting may free the request at
    // once, so the waiting flag is read first.
    bool waiting = request.waiting;
    request.status.store(status);
    if (waiting)
    {
        request.semaphore.Signal();
    }
}

void AsyncReadManager::CloseSlot(int slot)
{
    m_Files[slot]->Close();
    m_Paths[slot].clear();
    // A zero stamp makes an emptied slot the first choice for reuse; the counter is raised before
    // each use, so its first stamp is 1.
    m_Stamps[slot] = 0;
}

File* AsyncReadManager::CachedFile(const FileString& path)
{
    ++m_UseCounter;
    for (int slot = 0; slot < kCachedFileCount; ++slot)
    {
        if (!m_Paths[slot].empty() && m_Paths[slot] == path)
        {
            m_Stamps[slot] = m_UseCounter;
            return m_Files[slot];
        }
    }
    // The lowest stamp is the least recently used: with 4, 2, 5, 1, 3 slot 3 is replaced. On a tie
    // the lower slot wins.
    int oldest = 0;
    for (int slot = 1; slot < kCachedFileCount; ++slot)
    {
        if (m_Stamps[slot] < m_Stamps[oldest])
        {
            oldest = slot;
        }
    }
    // The old file is given up before the new one is tried, so a failed open leaves the slot
    // empty.
    CloseSlot(oldest);
    if (m_Files[oldest]->Open(path.c_str(), kFileReadMode, 0))
    {
        m_Stamps[oldest] = m_UseCounter;
        m_Paths[oldest] = path;
        return m_Files[oldest];
    }
    char message[FilesPathDetail::kPathBufferSize + 64];
    snprintf(message, sizeof(message), "Could not open file %s for read", path.c_str());
    ReportMessage(message, 0, "", __LINE__, kReportError, 0);
    m_Stamps[oldest] = 0;
    m_Paths[oldest].clear();
    return nullptr;
}
