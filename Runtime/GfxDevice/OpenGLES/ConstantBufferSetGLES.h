#pragma once

#include <cstdint>
#include <vector>

// The uniform buffers behind the constant-buffer parameters of GLSL programs, one per block name and
// size, shared by every program that declares the block. Each keeps a CPU copy; a draw sends the
// copies that changed and binds the buffers to their binding points. Used on the thread that owns
// the GL context.
class ConstantBufferSetGLES
{
public:
    struct Record
    {
        std::vector<uint8_t> data;
        uint32_t buffer = 0;
        int16_t bindIndex = -1;
        bool dirty = true;
    };

    ConstantBufferSetGLES() = default;
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    static uint32_t MakeKey(int32_t nameID, int32_t size) { return (uint32_t(size) << 16) | uint32_t(nameID); }

    // Makes the buffer of a block unless one with the same name and size exists.
    void Register(int32_t nameID, int32_t size);
    // The record index of a block, -1 when none; a binding index of at least 0 is stored in it.
    int32_t Find(int32_t nameID, int32_t size, int32_t bindIndex);
    // Copies `size` bytes into the record's CPU copy at `offset`; the record turns dirty only when
    // bytes change. Writes reaching past the copy are cut at its end.
    void Write(int32_t record, int32_t offset, const void* value, int32_t size);
    void ResetBindings();
    // Sends dirty copies and binds every record that has a binding index.
    void Upload();
    // Deletes the GL buffers and forgets every record.
    void Clear();

    const std::vector<uint32_t>& GetKeys() const { return m_Keys; }

    const std::vector<Record>& GetRecords() const { return m_Records; }

private:
    std::vector<uint32_t> m_Keys;
    std::vector<Record> m_Records;
};

// The current OpenGL ES device's set, for the uniform upload; null while no device exists.
extern ConstantBufferSetGLES* gGlesConstantBuffers;
