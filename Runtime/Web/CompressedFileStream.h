#pragma once

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Web/FileStream.h"

#include <memory>

struct LzmaDecoderState;

// LZMA payloads: the 13-byte header, then a raw LZMA decoder of known output size.
class CompressedFileStream : public FileStream
{
public:
    static constexpr size_t kOutputBufferSize = 0x40000;

    CompressedFileStream();
    ~CompressedFileStream() override;

    void ProcessData(const uint8_t* bytes, size_t length) override;
    void Finish() override;
    void Abort() override;

    uint64_t GetTotalSize() const override { return m_UncompressedTotal.load(std::memory_order_acquire); }

    uint64_t GetProcessedSize() const override { return m_Processed.load(std::memory_order_acquire); }

protected:
    // The decoded bytes [processed, processed + length) are in the output buffer.
    virtual void BlockReady(size_t length);
    bool Commit() override = 0;
    bool PrepareFolder() override = 0;

    const uint8_t* GetOutputBuffer() const { return m_Output; }

private:
    bool ReadLzmaHeader(const uint8_t* bytes, size_t length);
    void ReleaseDecoder();

    bool m_DecoderReady = false;
    std::unique_ptr<LzmaDecoderState> m_Decoder;
    std::atomic<uint64_t> m_UncompressedTotal{0};
    std::atomic<uint64_t> m_Processed{0};
    uint8_t* m_Output = nullptr;
};

// Entries into the memory file system below "mem:/".
class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    ~CompressedFileStreamMemory() override;

    int GetKind() const override { return kCompressedMemory; }

protected:
    bool Commit() override { return true; }

    bool PrepareFolder() override;
};

// Entries into a temporary folder of the download cache, moved into place at the commit.
class CompressedFileStreamDiskCache : public CompressedFileStreamMemory
{
public:
    CompressedFileStreamDiskCache(const EngineString& url, const Hash128& hash);

    int GetKind() const override { return kCompressedDiskCache; }

protected:
    bool Commit() override;
    bool PrepareFolder() override;

private:
    EngineString m_URL;
    Hash128 m_Hash;
};

// The root of the memory file system the memory streams write below.
inline constexpr const char* kStreamMemoryRoot = "mem:/";
// Registers the memory file system when it is not registered yet.
void EnsureMemoryFileSystemMounted();
