/*
 * Wraps a file entry and its accessor as one open file with a tracked position. Open makes both
 * objects and Close frees both, so between calls the two pointers are either both set or both
 * null, and the read and write methods test just the accessor. The count-returning reads give 0
 * both for failure and for no data, while the writes succeed only when every byte was written.
 */
#include "Runtime/Core/Files/File.h"

#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FilesMemory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdio>

namespace
{
constexpr int kRetryAttempts = 5;
// With five tries there are four pauses, so a failing open sleeps for about 0.8 seconds in all.
constexpr double kRetryPauseSeconds = 0.2;

void DefaultSleep(double seconds)
{
    ThreadSleep(seconds);
}

// Atomic because the function may be replaced while another thread is opening a file.
std::atomic<File::SleepFunction> g_RetrySleep{&DefaultSleep};
} // namespace

void File::SetOpenRetrySleep(SleepFunction sleep)
{
    g_RetrySleep.store(sleep != nullptr ? sleep : &DefaultSleep);
}

File::~File()
{
    Close();
}

const char* File::GetPath() const
{
    return m_Entry != nullptr ? m_Entry->Path() : "";
}

bool File::Open(const char* path, int32_t mode, uint32_t flags)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool File::Open(const FileSystemEntry& entry, int32_t mode, uint32_t flags)
{
    // An object that is already open is closed first, since its entry and accessor are about to be
    // replaced.
    Close();
    m_Position = 0;
    // Keeps a copy, so the caller's entry, such as the local one in the overload above, may go
    // away.
    m_Entry = FilesMemory::New<FileSystemEntry>(kMemResource, entry);
    m_Accessor = FilesMemory::New<FileAccessor>(kMemResource);
    const int attempts = (flags & kFileFlagRetryOpen) != 0 ? kRetryAttempts : 1;
    for (int attempt = 1; attempt <= attempts; ++attempt)
    {
        if (m_Accessor->Open(*m_Entry, mode, 0))
        {
            return true;
        }
        // No pause follows the last try, as nothing is left to wait for.
        if (attempt < attempts)
        {
            g_RetrySleep.load()(kRetryPauseSeconds);
        }
    }
    Close();
    return false;
}

bool File::Close()
{
    bool closed = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        char message[FilesPathDetail::kPathBufferSize + 32];
        snprintf(message, sizeof(message), "Closing file %s", GetPath());
        ReportMessage(message, 0, "", __LINE__, kReportError, 0);
        closed = false;
    }
    // Freed after the message, because GetPath reads the entry. Both objects go even when closing
    // failed, so the close cannot be tried again.
    FilesMemory::Delete(kMemResource, m_Entry);
    FilesMemory::Delete(kMemResource, m_Accessor);
    m_Entry = nullptr;
    m_Accessor = nullptr;
    return closed;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    uint64_t bytesRead = 0;
    if (m_Accessor == nullptr || !m_Accessor->Read(size, buffer, &bytesRead))
    {
        return 0;
    }
    // Advances by what was read, not by what was asked for.
    m_Position += bytesRead;
    return bytesRead;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    uint64_t bytesRead = 0;
    if (m_Accessor == nullptr || !m_Accessor->ReadAt(position, size, buffer, &bytesRead))
    {
        return 0;
    }
    // Reading 20 bytes at 100 leaves the position at 120; a failed read leaves it where it was.
    m_Position = position + bytesRead;
    return bytesRead;
}

bool File::Write(const void* buffer, uint64_t size)
{
    uint64_t written = 0;
    if (m_Accessor == nullptr)
    {
        return false;
    }
    bool wrote = m_Accessor->Write(size, buffer, &written);
    // Bytes written before a failure still move the position, although the call then returns
    // false.
    m_Position += written;
    return wrote && written == size;
}

bool File::WriteAt(uint64_t position, const void* buffer, uint64_t size)
{
    uint64_t written = 0;
    if (m_Accessor == nullptr)
    {
        return false;
    }
    bool wrote = m_Accessor->WriteAt(position, size, buffer, &written);
    // Unlike in ReadAt, the position moves even when the call fails: with nothing written it ends
    // at the requested position.
    m_Position = position + written;
    return wrote && written == size;
}
