/*
 * Keeps one uniform buffer and one CPU copy for each distinct pair of block name and size.
 * Register makes the records, Find turns a pair into a record index and notes its binding point,
 * Write changes the CPU copy, and Upload sends what changed and binds. Keys and records are
 * parallel vectors, so an index found in one is used in the other and stays valid until Clear
 * empties both.
 */
#include "Runtime/GfxDevice/OpenGLES/ConstantBufferSetGLES.h"

#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <algorithm>
#include <cstring>

ConstantBufferSetGLES* gGlesConstantBuffers = nullptr;

void ConstantBufferSetGLES::Register(int32_t nameID, int32_t size)
{
    if (size <= 0)
    {
        return;
    }
    const uint32_t key = MakeKey(nameID, size);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
    {
        return;
    }
    Record record;
    // The copy starts as zeroes and a new record starts dirty, so the first Upload sends defined
    // contents even if nothing was written.
    record.data.assign(size_t(size), 0);
    GLuint buffer = 0;
    gGles.glGenBuffers(1, &buffer);
    gGles.glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    gGles.glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    record.buffer = buffer;
    m_Records.push_back(std::move(record));
    m_Keys.push_back(key);
}

int32_t ConstantBufferSetGLES::Find(int32_t nameID, int32_t size, int32_t bindIndex)
{
    const uint32_t key = MakeKey(nameID, size);
    const auto found = std::find(m_Keys.begin(), m_Keys.end(), key);
    if (found == m_Keys.end())
    {
        return -1;
    }
    const int32_t index = int32_t(found - m_Keys.begin());
    if (bindIndex >= 0)
    {
        m_Records[size_t(index)].bindIndex = int16_t(bindIndex);
    }
    return index;
}

void ConstantBufferSetGLES::Write(int32_t record, int32_t offset, const void* value, int32_t size)
{
    // The -1 that Find returns for an unknown block ends here, and the write is dropped.
    if (record < 0 || size_t(record) >= m_Records.size() || offset < 0 || size <= 0)
    {
        return;
    }
    Record& target = m_Records[size_t(record)];
    if (size_t(offset) >= target.data.size())
    {
        return;
    }
    // Writing 16 bytes at offset 56 of a 64-byte copy keeps min(16, 64 - 56) = 8 bytes.
    const size_t bytes = std::min(size_t(size), target.data.size() - size_t(offset));
    uint8_t* at = target.data.data() + offset;
    if (std::memcmp(at, value, bytes) != 0)
    {
        std::memcpy(at, value, bytes);
        target.dirty = true;
    }
}

void ConstantBufferSetGLES::ResetBindings()
{
    for (Record& record : m_Records)
    {
        record.bindIndex = -1;
    }
}

void ConstantBufferSetGLES::Upload()
{
    for (Record& record : m_Records)
    {
        if (record.dirty)
        {
            gGles.glBindBuffer(GL_UNIFORM_BUFFER, record.buffer);
            gGles.glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(record.data.size()), record.data.data(), GL_DYNAMIC_DRAW);
            gGles.glBindBuffer(GL_UNIFORM_BUFFER, 0);
        }
        // A clean record is bound too, because its binding index may have changed since the last
        // call.
        if (record.bindIndex >= 0)
        {
            gGles.glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(record.bindIndex), record.buffer);
        }
        record.dirty = false;
    }
}

void ConstantBufferSetGLES::Clear()
{
    for (Record& record : m_Records)
    {
        if (record.buffer != 0)
        {
            const GLuint name = record.buffer;
            gGles.glDeleteBuffers(1, &name);
        }
    }
    m_Records.clear();
    m_Keys.clear();
}
