#pragma once

#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <cstdint>

// The kit's output and input stream in memory: cooked bytes are written into an owned buffer that
// grows as needed, and read back from it or from caller memory.
class MemoryStream final : public VorlaPhys::OutputStream, public VorlaPhys::InputStream
{
public:
    // Reads the caller's bytes, which it neither owns nor writes: a write moves into an own buffer.
    MemoryStream(const void* data, uint32_t length);
    // An own buffer of `capacity` bytes (0 allowed).
    explicit MemoryStream(uint32_t capacity);
    ~MemoryStream() override;

    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends the bytes; a full buffer grows by twice the count for more than 4096 bytes, else by
    // 4096. Answers the count, or 0 when the stream cannot grow that far.
    uint32_t write(const void* source, uint32_t count) override;
    // Copies at most `count` bytes from the read position: up to the caller's length, or up to
    // what was written into an own buffer.
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Buffer; }

    uint32_t GetSize() const { return m_Size; }

    uint32_t GetCapacity() const { return m_Capacity; }

    uint32_t GetPosition() const { return m_Position; }

private:
    bool m_OwnsBuffer = false;
    uint32_t m_Position = 0;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};
