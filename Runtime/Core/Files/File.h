#pragma once

#include <cstdint>

class FileSystemEntry;
class FileAccessor;

// Open flag: retry a failing open (five attempts, 0.2 s apart) for files briefly held by a writer.
constexpr uint32_t kFileFlagRetryOpen = 0x2;

// A file opened once, then read and written at positions. Positions and sizes are 64-bit.
class File
{
public:
    using SleepFunction = void (*)(double seconds);

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const char* path, int32_t mode, uint32_t flags = 0);
    bool Open(const FileSystemEntry& entry, int32_t mode, uint32_t flags = 0);
    // False (with an error report) when the handler failed to close the file; the file is closed
    // either way.
    bool Close();

    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    // Bytes read (0 on failure); the position advances by them.
    uint64_t Read(void* buffer, uint64_t size);
    // Bytes read; the position becomes `position` plus them.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    // True only when every byte was written.
    bool Write(const void* buffer, uint64_t size);
    bool WriteAt(uint64_t position, const void* buffer, uint64_t size);

    uint64_t GetPosition() const { return m_Position; }

    const char* GetPath() const;

    // The sleep between open attempts (ThreadSleep unless a test replaces it); null restores it.
    static void SetOpenRetrySleep(SleepFunction sleep);

private:
    FileSystemEntry* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
};
