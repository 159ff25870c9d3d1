#pragma once

// Where a sound's bytes come from: the file callbacks over a window of a file, or bytes in memory.
#include "Platform/Audio/MixMemory.h"
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VorlaMix
{
struct FileCallbacks
{
    VORLAMIX_FILE_OPENCALLBACK open = nullptr;
    VORLAMIX_FILE_CLOSECALLBACK close = nullptr;
    VORLAMIX_FILE_READCALLBACK read = nullptr;
    VORLAMIX_FILE_SEEKCALLBACK seek = nullptr;
};

// The default file access: the engine's file-system registry.
FileCallbacks DefaultFileCallbacks();

using KitBytes = std::vector<uint8_t, KitAllocator<uint8_t, VORLAMIX_MEMORY_SAMPLEDATA>>;

// A readable, seekable run of bytes of a known size. Reads answer VORLAMIX_OK, VORLAMIX_ERR_FILE_EOF
// (fewer bytes than asked, none past the end), VORLAMIX_ERR_NOTREADY (try again later) or a
// failure.
class DataSource : public KitObject
{
public:
    virtual ~DataSource() = default;
    virtual VORLAMIX_RESULT Read(void* buffer, uint32_t size, uint32_t* got) = 0;
    virtual VORLAMIX_RESULT Seek(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;
    virtual uint64_t Tell() const = 0;
    // A fresh source over bytes [offset, offset + length) of this one, clipped to its end.
    virtual std::unique_ptr<DataSource> OpenWindow(uint64_t offset, uint64_t length, VORLAMIX_RESULT* result) = 0;

    // Reads exactly `size` bytes; anything short is VORLAMIX_ERR_FORMAT for a parser.
    bool ReadExact(void* buffer, uint32_t size);
    // Reads for parsers and decoding libraries, whose reads know no "later": a not-ready source is
    // waited for a while (on the loader thread) before the read fails.
    VORLAMIX_RESULT ReadPatiently(void* buffer, uint32_t size, uint32_t* got);
};

// Bytes held in memory (a compressed sample's data, a bank's payload).
class MemorySource final : public DataSource
{
public:
    MemorySource(std::shared_ptr<const KitBytes> bytes, uint64_t offset, uint64_t length);
    VORLAMIX_RESULT Read(void* buffer, uint32_t size, uint32_t* got) override;
    VORLAMIX_RESULT Seek(uint64_t position) override;

    uint64_t Size() const override { return m_Length; }

    uint64_t Tell() const override { return m_Position; }

    std::unique_ptr<DataSource> OpenWindow(uint64_t offset, uint64_t length, VORLAMIX_RESULT* result) override;

private:
    std::shared_ptr<const KitBytes> m_Bytes;
    uint64_t m_Offset;
    uint64_t m_Length;
    uint64_t m_Position = 0;
};

// A file opened through the callbacks; the window starts at `offset` and is `length` bytes, clipped
// to the end of the file (UINT64_MAX: to the end).
class CallbackSource final : public DataSource
{
public:
    ~CallbackSource() override;
    static std::unique_ptr<DataSource> Open(const FileCallbacks& callbacks, const char* name, uint64_t offset,
                                            uint64_t length, VORLAMIX_RESULT* result);
    VORLAMIX_RESULT Read(void* buffer, uint32_t size, uint32_t* got) override;
    VORLAMIX_RESULT Seek(uint64_t position) override;

    uint64_t Size() const override { return m_Length; }

    uint64_t Tell() const override { return m_Position; }

    std::unique_ptr<DataSource> OpenWindow(uint64_t offset, uint64_t length, VORLAMIX_RESULT* result) override;

private:
    CallbackSource() = default;

    FileCallbacks m_Callbacks;
    const char* m_Name = nullptr;
    void* m_Handle = nullptr;
    void* m_UserData = nullptr;
    uint64_t m_Offset = 0;
    uint64_t m_Length = 0;
    uint64_t m_Position = 0;
    // The file's own read position, so a read right after a read needs no seek.
    uint64_t m_FilePosition = UINT64_MAX;
};
} // namespace VorlaMix
