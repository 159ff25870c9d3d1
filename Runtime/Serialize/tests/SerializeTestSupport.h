#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeReport.h"

#include <cstdint>
#include <string>
#include <vector>

// Collects what the serialization layer reports while it is alive.
class ReportCapture
{
public:
    struct Entry
    {
        std::string message;
        int32_t mode;
    };

    ReportCapture() { SetSerializeReportObserver(&ReportCapture::Observe, this, &m_Previous, &m_PreviousUserData); }

    ~ReportCapture() { SetSerializeReportObserver(m_Previous, m_PreviousUserData); }

    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    const std::vector<Entry>& Entries() const { return m_Entries; }

    size_t Count() const { return m_Entries.size(); }

private:
    static void Observe(const char* message, int32_t mode, void* userData)
    {
        static_cast<ReportCapture*>(userData)->m_Entries.push_back(Entry{message, mode});
    }

    std::vector<Entry> m_Entries;
    SerializeReportObserver m_Previous = nullptr;
    void* m_PreviousUserData = nullptr;
};

// A stream in memory blocks whose cacher calls are recorded.
class RecordingCacher : public CacheReaderBase
{
public:
    struct Call
    {
        enum Kind
        {
            kAcquire,
            kRelease,
            kDirect,
        } kind;

        uint64_t a;
        uint64_t b;

        bool operator==(const Call& other) const { return kind == other.kind && a == other.a && b == other.b; }
    };

    // Stream byte i holds uint8_t(i * 7 + 3), so misplaced bytes show.
    RecordingCacher(size_t length, size_t blockSize, const char* name = "test.stream")
        : m_Bytes(length)
        , m_Name(name)
    {
        for (size_t i = 0; i < length; ++i)
        {
            m_Bytes[i] = ByteAt(i);
        }
        for (size_t start = 0; start < length; start += blockSize)
        {
            m_BlockAddresses.push_back(m_Bytes.data() + start);
        }
        m_Inner =
            std::make_unique<MemoryCacherReadBlocks>(m_BlockAddresses.data(), static_cast<int32_t>(length), blockSize);
    }

    static uint8_t ByteAt(size_t i) { return static_cast<uint8_t>(i * 7 + 3); }

    void ReadDirect(void* destination, uint64_t position, uint64_t size) override
    {
        m_Calls.push_back(Call{Call::kDirect, position, size});
        m_Inner->ReadDirect(destination, position, size);
    }

    void AcquireBlock(int32_t blockIndex, uint8_t** begin, uint8_t** end) override
    {
        m_Calls.push_back(Call{Call::kAcquire, static_cast<uint64_t>(blockIndex), 0});
        m_Inner->AcquireBlock(blockIndex, begin, end);
    }

    void ReleaseBlock(int32_t blockIndex) override
    {
        m_Calls.push_back(Call{Call::kRelease, static_cast<uint64_t>(blockIndex), 0});
    }

    uint64_t GetBlockSize() const override { return m_Inner->GetBlockSize(); }

    EngineString GetStreamName() const override { return EngineString(m_Name.c_str()); }

    uint64_t GetStreamLength() const override { return m_Inner->GetStreamLength(); }

    std::vector<Call>& Calls() { return m_Calls; }

    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_BlockAddresses;
    std::string m_Name;
    std::unique_ptr<MemoryCacherReadBlocks> m_Inner;
    std::vector<Call> m_Calls;
};
