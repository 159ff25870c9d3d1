#pragma once

// The GI kit's stream over an open engine file, for one read or write of one GI data file. Small
// transfers go through a window of one 4096-byte page that starts at a multiple of 4096; a transfer
// that does not fit one page goes straight to the file.
#include "Platform/GIKit/GIStream.h"

#include <cstddef>
#include <cstdint>

class FileAccessor;

class VorlaGeoStream final : public VorlaGI::IStream
{
public:
    static constexpr int64_t kPageSize = 4096;

    // The accessor is open and outlives the stream; the stream does not own it.
    explicit VorlaGeoStream(FileAccessor& accessor);
    // Writes out bytes written into the window and not yet in the file; a failure there clears
    // the good flag.
    ~VorlaGeoStream() override;
    VorlaGeoStream(const VorlaGeoStream&) = delete;
    VorlaGeoStream& operator=(const VorlaGeoStream&) = delete;

    size_t Write(const void* source, size_t elementSize, size_t count) override;
    size_t Read(void* destination, size_t elementSize, size_t count) override;

    int64_t GetPosition() const override { return m_Position; }

    // Always succeeds: a position beyond the end shows at the next transfer.
    bool SetPosition(int64_t position) override
    {
        m_Position = position;
        return true;
    }

    bool IsEof() const override { return m_End != 0; }

    bool IsGood() const override { return m_Good != 0; }

    int64_t GetBytesLeft() const override;

    // Writes out the bytes written into the window and not yet in the file; false (good cleared)
    // when the file refuses them.
    bool Flush();

private:
    // The transfer's byte count; false when there is nothing to move, with good cleared for a
    // count that overflows or a negative position.
    bool StartTransfer(size_t elementSize, size_t count, int64_t& bytes);

    FileAccessor* m_Accessor;
    uint8_t m_Good = 1;
    uint8_t m_End = 0;
    int64_t m_Position = 0;
    int64_t m_WindowStart = 0;
    int64_t m_WindowFill = 0;
    uint8_t m_Buffer[kPageSize];
    // Set while the window holds written bytes that are not yet in the file, so a page read in
    // for reading is never written back.
    bool m_WindowWritten = false;
};
