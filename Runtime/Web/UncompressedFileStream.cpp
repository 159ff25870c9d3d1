/*
 * Passes container payload that arrives uncompressed to the base class's entry writer, in blocks
 * of at most kWorkBufferSize bytes, and counts what has gone through. ProcessData takes
 * consecutive bytes; Finish then checks the entries and the checksum before it commits. The
 * running count doubles as the payload offset of the next block, so bytes must come in order. The
 * disk cache variant shares this path and differs in folder, commit and file preallocation.
 */
#include "Runtime/Web/UncompressedFileStream.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Web/CompressedFileStream.h"

#include <algorithm>
#include <cstring>

UncompressedFileStream::UncompressedFileStream() = default;

UncompressedFileStream::~UncompressedFileStream()
{
    // Entries in the memory file system last no longer than this stream, because its files are
    // removed here.
    RemoveWrittenFiles();
    if (m_WorkBuffer != nullptr)
    {
        VORLA_FREE(kMemFile, m_WorkBuffer);
    }
}

uint64_t UncompressedFileStream::GetTotalSize() const
{
    return IsTotalSizeKnown() ? m_ExpectedTotal.load(std::memory_order_acquire) : GetProcessedSize();
}

void UncompressedFileStream::SetExpectedTotal(uint64_t total)
{
    // The total is stored before the flag: a thread that sees the flag set and then loads the
    // total finds this value, not the initial 0.
    m_ExpectedTotal.store(total, std::memory_order_release);
    m_TotalKnown.store(true, std::memory_order_release);
}

void UncompressedFileStream::ProcessData(const uint8_t* bytes, size_t length)
{
    if (m_Aborted.load(std::memory_order_acquire) || HasError())
    {
        return;
    }
    if (m_WorkBuffer == nullptr)
    {
        m_WorkBuffer = static_cast<uint8_t*>(MemAllocLabelledWithOptions(
            kWorkBufferSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (m_WorkBuffer == nullptr)
        {
            return;
        }
    }
    const uint64_t expected = m_ExpectedTotal.load(std::memory_order_relaxed);
    if (IsTotalSizeKnown() && GetProcessedSize() > expected)
    {
        ErrorString(FormatString("Processing more than expected, %llu < %llu",
                                 static_cast<unsigned long long>(expected),
                                 static_cast<unsigned long long>(GetProcessedSize()))
                        .c_str());
        return;
    }
    while (length > 0)
    {
        // A call with 600000 bytes goes through as blocks of 262144, 262144 and 75712.
        const size_t n = std::min(length, kWorkBufferSize);
        std::memcpy(m_WorkBuffer, bytes, n);
        WriteData(m_WorkBuffer, n);
        // Must follow WriteData, which reads the count as the start offset of the block.
        m_Processed.fetch_add(n, std::memory_order_acq_rel);
        bytes += n;
        length -= n;
    }
}

void UncompressedFileStream::WriteData(const uint8_t* bytes, size_t length)
{
    // False can simply mean that the directory is still incomplete, so the result alone is not
    // taken as an error.
    WriteEntryData(bytes, length, m_Processed.load(std::memory_order_relaxed));
}

bool UncompressedFileStream::CreateMemoryFile(const char* path, uint64_t size)
{
    if (m_MemoryFileSystem == nullptr)
    {
        m_MemoryFileSystem = &FileSystem::Get().GetMemoryFileSystem();
    }
    if (size == 0)
    {
        return true; // opening makes the empty file
    }
    void* memory =
        MemAllocLabelledWithOptions(size_t(size), 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
    {
        return false;
    }
    return m_MemoryFileSystem->SetFileContents(path, memory, size, true);
}

void UncompressedFileStream::Finish()
{
    if (m_Aborted.load(std::memory_order_acquire) || HasError())
    {
        return;
    }
    // An incomplete entry ends the stream before the checksum is compared, and the commit needs
    // both checks to pass.
    if (!CheckEntriesComplete() || !CheckChecksum())
    {
        return;
    }
    Commit();
}

void UncompressedFileStream::Abort()
{
    // ProcessData and Finish test this flag on entry; files already written are not removed here.
    m_Aborted.store(true, std::memory_order_release);
}

bool UncompressedFileStream::PrepareFolder()
{
    // The memory file system must be mounted before a folder is chosen below its root.
    EnsureMemoryFileSystemMounted();
    return PrepareFolderBelow(kStreamMemoryRoot);
}

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const EngineString& url, const Hash128& hash)
    : m_URL(url)
    , m_Hash(hash)
{
}

bool UncompressedFileStreamDiskCache::Commit()
{
    // Takes the same URL and hash as PrepareFolder, so both refer to the same cache folder.
    return CommitToDiskCache(m_URL, m_Hash);
}

bool UncompressedFileStreamDiskCache::PrepareFolder()
{
    return PrepareDiskCacheFolder(m_URL, m_Hash);
}
