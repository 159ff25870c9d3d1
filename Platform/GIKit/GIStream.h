#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VorlaGI
{
// The stream the kit reads and writes its precomputed objects through. Transfers move whole
// elements; a failed or short transfer clears the good flag for good.
class IStream
{
public:
    virtual ~IStream() = default;
    // Answers the number of whole elements written.
    virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
    // Answers the number of whole elements read.
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    virtual int64_t GetPosition() const = 0;
    virtual bool SetPosition(int64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsGood() const = 0;

    // Bytes between the position and the end of the data, or -1 when the stream cannot tell. The
    // readers refuse a block longer than what is left before they allocate for it.
    virtual int64_t GetBytesLeft() const { return -1; }
};

// A stream over a byte vector it owns: writes grow it, reads past its end fail.
class MemoryStream : public IStream
{
public:
    MemoryStream() = default;

    explicit MemoryStream(std::vector<uint8_t> bytes)
        : m_Bytes(std::move(bytes))
    {
    }

    size_t Write(const void* source, size_t elementSize, size_t count) override;
    size_t Read(void* destination, size_t elementSize, size_t count) override;

    int64_t GetPosition() const override { return static_cast<int64_t>(m_Position); }

    bool SetPosition(int64_t position) override;

    bool IsEof() const override { return m_Position >= m_Bytes.size(); }

    bool IsGood() const override { return m_Good; }

    int64_t GetBytesLeft() const override
    {
        return m_Position < m_Bytes.size() ? static_cast<int64_t>(m_Bytes.size() - m_Position) : 0;
    }

    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
    bool m_Good = true;
};
} // namespace VorlaGI
