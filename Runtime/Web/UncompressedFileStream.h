#pragma once

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Web/FileStream.h"

class MemoryFileSystem;

// Stored payloads, entries into the memory file system below "mem:/".
class UncompressedFileStream : public FileStream
{
public:
    static constexpr size_t kWorkBufferSize = 0x40000;

    UncompressedFileStream();
    ~UncompressedFileStream() override;

    void ProcessData(const uint8_t* bytes, size_t length) override;
    void Finish() override;
    void Abort() override;

    int GetKind() const override { return kUncompressedMemory; }

    // With an unknown total (format version 1) the processed count stands in for it.
    uint64_t GetTotalSize() const override;

    uint64_t GetProcessedSize() const override { return m_Processed.load(std::memory_order_acquire); }

    // Set by the loader: the complete file size minus the header size.
    void SetExpectedTotal(uint64_t total);

protected:
    bool IsTotalSizeKnown() const override { return m_TotalKnown.load(std::memory_order_acquire); }

    bool Commit() override { return true; }

    bool PrepareFolder() override;
    // The data [processed, processed + length) of the payload.
    virtual void WriteData(const uint8_t* bytes, size_t length);
    // Gives the entry file its final size in memory before it is written.
    bool CreateMemoryFile(const char* path, uint64_t size) override;

private:
    std::atomic<uint64_t> m_ExpectedTotal{0};
    std::atomic<bool> m_TotalKnown{false};
    std::atomic<uint64_t> m_Processed{0};
    uint8_t* m_WorkBuffer = nullptr;
    MemoryFileSystem* m_MemoryFileSystem = nullptr;
};

// Stored payloads into a temporary folder of the download cache, moved into place at the commit.
class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const EngineString& url, const Hash128& hash);

    int GetKind() const override { return kUncompressedDiskCache; }

protected:
    bool Commit() override;
    bool PrepareFolder() override;

    bool CreateMemoryFile(const char*, uint64_t) override { return true; }

private:
    EngineString m_URL;
    Hash128 m_Hash;
};
