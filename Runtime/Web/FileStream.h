#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Hash128;

// One file of a streamed container: its normalised name, the written file's full path (empty until
// the file is complete) and its byte range [start, end) in the decompressed data.
struct FileStreamEntry
{
    EngineString name;
    EngineString path;
    uint64_t end = 0;
    uint64_t start = 0;
};

// Holds a folder's "__lock" file open for the stream's life. On the local disk the file carries an
// exclusive advisory lock, so the file system's in-use test sees the folder as in use.
class StreamLockFile
{
public:
    StreamLockFile() = default;

    ~StreamLockFile() { Close(); }

    StreamLockFile(const StreamLockFile&) = delete;
    StreamLockFile& operator=(const StreamLockFile&) = delete;

    bool Open(const char* path);
    void Close();

    bool IsOpen() const { return m_Descriptor >= 0 || m_File.IsOpen(); }

private:
    int m_Descriptor = -1;
    File m_File;
};

inline constexpr const char* kStreamLockFileName = "__lock";
inline constexpr const char* kEntryInfoFileName = "__info";

// The writer of one container's entries: the directory parse, the entry files and the folder they
// go to. Four concrete kinds cover the two payload forms times the two destinations.
class FileStream
{
public:
    enum Kind
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3,
    };

    FileStream();
    virtual ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Consecutive payload bytes (the stream header already removed). Ignored once aborted or failed.
    virtual void ProcessData(const uint8_t* bytes, size_t length) = 0;
    // Once, after the last byte: the checksum, then the commit.
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual int GetKind() const = 0;
    virtual uint64_t GetTotalSize() const = 0;
    virtual uint64_t GetProcessedSize() const = 0;
    virtual void AddEntry(const EngineString& name, uint32_t start, uint32_t end);

    // Reads the directory at the head of the data into the entry list. False with the error text
    // set: either the data is not complete yet, or (IsDirectoryRefused) the directory is bad for good.
    bool ParseDirectory(const uint8_t* data, size_t size);

    bool IsDirectoryRefused() const { return m_DirectoryRefused; }

    const EngineString& GetError() const { return m_Error; }

    bool HasError() const { return !m_Error.empty(); }

    void SetExpectedChecksum(uint32_t checksum) { m_ExpectedChecksum = checksum; }

    uint32_t GetExpectedChecksum() const { return m_ExpectedChecksum; }

    // The entry list is rebuilt under this mutex; readers on other threads take it too.
    Mutex& GetEntryMutex() const { return m_EntryMutex; }

    const std::vector<FileStreamEntry>& GetEntries() const { return m_Entries; }

    std::vector<FileStreamEntry> CopyEntries() const;

    // The folder the entries go to; empty until the directory has been read.
    const EngineString& GetFolder() const { return m_Folder; }

    uint64_t GetBytesWritten() const { return m_BytesWritten; }

protected:
    // False when the total is unknown (a stored payload of format version 1): the directory's
    // end-of-data test and the length checks are skipped then.
    virtual bool IsTotalSizeKnown() const { return true; }

    virtual bool PrepareFolder() = 0;
    virtual bool Commit() = 0;

    // Gives a new entry file its size before it is opened; true when nothing needs doing.
    virtual bool CreateMemoryFile(const char* path, uint64_t size);

    // Writes the block covering data offsets [processed, processed + length) into the entry files,
    // reading the directory first. False when the stream failed or waits for more directory bytes.
    bool WriteEntryData(const uint8_t* block, size_t length, uint64_t processed);

    // Before the commit: the directory was read and every entry is complete (empty entries get
    // their empty files here). Guards stored payloads of unknown length against a cut download.
    bool CheckEntriesComplete();
    // Completes and compares the running checksum; false (with the error set) on a mismatch.
    bool CheckChecksum();

    // Folder choice below a root: the first entry's "CAB-" style name, else "VorlaWebStream-" 1 to 9999.
    bool PrepareFolderBelow(const char* root);
    // A temporary folder of the download cache named after the URL and the version hash.
    bool PrepareDiskCacheFolder(const EngineString& url, const Hash128& hash);
    bool CommitToDiskCache(const EngineString& url, const Hash128& hash);

    // Closes the open files and deletes the lock file, every written entry file and the folder.
    void RemoveWrittenFiles();

    void SetError(const EngineString& text) { m_Error = text; }

    void SetError(const char* text) { m_Error = text; }

    std::atomic<bool> m_Aborted{false};

private:
    bool OpenEntryFile(size_t index);
    bool WriteToOpenEntry(size_t index, const uint8_t* block, size_t length, uint64_t processed);
    // Confinement of one normalised name against the names already listed.
    bool IsAcceptableEntryName(const EngineString& name, const std::vector<EngineString>& lowered) const;

    std::vector<FileStreamEntry> m_Entries;
    mutable Mutex m_EntryMutex;
    EngineString m_Error;
    uint32_t m_ExpectedChecksum = 0;
    uint32_t m_RunningChecksum = 0;
    bool m_DirectoryRefused = false;

    EngineString m_Folder;
    // Index of the entry whose file is open; -1 when none.
    int64_t m_OpenEntry = -1;
    File m_OpenFile;
    StreamLockFile m_LockFile;
    uint64_t m_BytesWritten = 0;
    bool m_DirectoryRead = false;
    dynamic_array<uint8_t> m_DirectoryBuffer;
    // Entries before this index are complete; entries are ascending, so the scan starts here.
    size_t m_FirstPendingEntry = 0;
};
