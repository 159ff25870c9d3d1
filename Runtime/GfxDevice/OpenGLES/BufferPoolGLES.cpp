/*
 * Recycles OpenGL ES buffer objects by usage and size instead of creating one for each request.
 * Acquire takes a close fit from a free list or makes a new buffer, and the caller holds it until
 * Release. A buffer still in flight waits in the pending list until OnFrameEnd finds it landed and
 * moves it to its free list, where a periodic sweep deletes idle ones. Calls go through the gGles
 * table and need a current context.
 */
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <algorithm>

namespace
{
struct BufferBindingGLES
{
    uint32_t target;
    uint32_t usage;
};

// Indexed by the usage value, so the rows must stay in the order of the usage constants.
constexpr BufferBindingGLES kBufferBindings[kBufferUsageCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY},
    {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

// A free buffer goes when its idle frames plus a size bonus reach this; big buffers leave sooner.
constexpr float kBufferSweepLimit = 59.0f;
// Each 6000 bytes count as one more idle frame: a 60,000-byte buffer gets a bonus of 10 and is due
// after 49 idle frames instead of 59.
constexpr float kBufferSweepBytesPerFrame = 6000.0f;
// The cap is reached at 300,000 bytes, so even the largest buffer stays for 9 idle frames.
constexpr float kBufferSweepMaxBonus = 50.0f;
constexpr uint32_t kBufferSweepInterval = 10;

bool IsKnownBufferUsage(int32_t usage)
{
    return usage >= 0 && usage < kBufferUsageCount;
}
} // namespace

DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, int32_t size, int32_t usage)
    : m_Pool(pool)
    , m_Size(size)
    , m_Usage(usage)
{
    if (IsKnownBufferUsage(usage))
    {
        m_Target = kBufferBindings[usage].target;
        m_GLUsage = kBufferBindings[usage].usage;
    }
    else
    {
        LogToConsole("ERROR: Invalid DataBufferGLES binding: %d\n", int(usage));
        LogToConsole("ERROR: Invalid DataBufferGLES usage: %d\n", int(usage));
        m_Target = GL_COPY_WRITE_BUFFER;
        m_GLUsage = GL_DYNAMIC_DRAW;
    }
    // This only reserves a name; storage comes with the first Allocate, Upload or Map.
    gGles.glGenBuffers(1, &m_Name);
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Name != 0 && gGles.glDeleteBuffers != nullptr)
    {
        gGles.glDeleteBuffers(1, &m_Name);
    }
}

void DataBufferGLES::Bind() const
{
    gGles.glBindBuffer(m_Target, m_Name);
}

void DataBufferGLES::Allocate(int32_t size, const void* data)
{
    Bind();
    gGles.glBufferData(m_Target, size, data, m_GLUsage);
    m_Size = size;
    m_Allocated = true;
}

// Growing replaces the storage and loses the old contents; a smaller request keeps the larger
// buffer.
void DataBufferGLES::EnsureAllocated(int32_t size)
{
    if (!m_Allocated || m_Size < size)
    {
        Allocate(size, nullptr);
    }
}

void DataBufferGLES::Upload(int32_t offset, int32_t size, const void* data)
{
    if (!m_Allocated)
    {
        // A first upload that covers the whole buffer allocates and fills it in one call. For a
        // 256-byte buffer, Upload(0, 256) goes this way, while Upload(64, 32) first allocates all
        // 256 bytes and then writes its part.
        if (offset == 0 && size == m_Size)
        {
            Allocate(size, data);
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr)
    {
        Bind();
        gGles.glBufferSubData(m_Target, offset, size, data);
    }
}

// Write-only access that discards the contents of the whole buffer, even when a part is mapped.
// Written ranges must be passed to Flush before Unmap, and because the mapping is unsynchronized
// GL does not wait for pending use. Returns null if GL cannot map.
void* DataBufferGLES::Map(int32_t offset, int32_t size)
{
    if (!m_Allocated)
    {
        Allocate(m_Size, nullptr);
    }
    Bind();
    return gGles.glMapBufferRange(m_Target, offset, size,
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                      GL_MAP_UNSYNCHRONIZED_BIT);
}

// The offset counts from the start of the mapped range, not of the buffer: after Map(64, 32),
// Flush(0, 32) covers everything mapped.
void DataBufferGLES::Flush(int32_t offset, int32_t size)
{
    if (gGraphicsCapsGLES != nullptr && gGraphicsCapsGLES->hasMapBufferRange)
    {
        Bind();
        gGles.glFlushMappedBufferRange(m_Target, offset, size);
    }
}

void DataBufferGLES::Unmap()
{
    Bind();
    gGles.glUnmapBuffer(m_Target);
}

BufferPoolGLES& BufferPoolGLES::Get()
{
    // Never destroyed: buffers may be released while the process exits.
    static BufferPoolGLES* pool = new BufferPoolGLES;
    return *pool;
}

// The result may be larger than requested and may still hold data from its last use.
DataBufferGLES* BufferPoolGLES::Acquire(int32_t size, int32_t usage)
{
    if (IsKnownBufferUsage(usage))
    {
        std::multimap<int32_t, DataBufferGLES*>& free = m_Free[usage];
        auto found = free.lower_bound(size);
        // The smallest sufficient buffer is taken only if it is under twice the request: for 1000
        // bytes, 1999 fits and 2000 does not. The 64-bit product avoids overflow for requests of
        // 2^30 bytes and up.
        if (found != free.end() && int64_t(found->first) < 2 * int64_t(size))
        {
            DataBufferGLES* buffer = found->second;
            free.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES(*this, size, usage);
}

void BufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    if (!IsKnownBufferUsage(buffer->GetUsage()))
    {
        // No free list serves a fallback buffer, so it goes at once.
        delete buffer;
        return;
    }
    // The size at this moment becomes the key, so a buffer must not be reallocated while it is
    // listed.
    m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
}

// Hand each buffer back once; a second call would list the same pointer twice.
void BufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    if (IsInFlight(*buffer))
    {
        m_Pending.push_back(buffer);
    }
    else
    {
        AddFree(buffer);
    }
}

// Sets the frame from which the sweep counts idle time, so call it whenever the buffer is used.
void BufferPoolGLES::MarkUsed(DataBufferGLES* buffer)
{
    buffer->SetUseFrame(m_Frame);
}

void BufferPoolGLES::OnFrameEnd()
{
    ++m_Frame;
    // Buffers in flight move to the front in their old order; the tail is handed to AddFree and
    // then dropped from the list.
    auto landed = std::stable_partition(m_Pending.begin(), m_Pending.end(),
                                        [this](const DataBufferGLES* buffer) { return IsInFlight(*buffer); });
    for (auto it = landed; it != m_Pending.end(); ++it)
    {
        AddFree(*it);
    }
    m_Pending.erase(landed, m_Pending.end());

    if (m_Frame % kBufferSweepInterval != 0)
    {
        return;
    }
    for (std::multimap<int32_t, DataBufferGLES*>& free : m_Free)
    {
        for (auto it = free.begin(); it != free.end();)
        {
            // Idle time runs from the last use, not from the release. A free 60,000-byte buffer
            // last used in frame 100 is due at 149 and goes in the sweep at frame 150.
            const float idle = float(m_Frame - it->second->GetUseFrame());
            const float bonus = std::min(float(it->first) / kBufferSweepBytesPerFrame, kBufferSweepMaxBonus);
            if (idle + bonus >= kBufferSweepLimit)
            {
                delete it->second;
                it = free.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

// Deletes pending buffers without waiting for them to land. Buffers held by callers are not
// reached and can still be released later.
void BufferPoolGLES::DeleteAll()
{
    for (DataBufferGLES* buffer : m_Pending)
    {
        delete buffer;
    }
    m_Pending.clear();
    for (std::multimap<int32_t, DataBufferGLES*>& free : m_Free)
    {
        for (auto& entry : free)
        {
            delete entry.second;
        }
        free.clear();
    }
}

// Pending buffers are not counted.
size_t BufferPoolGLES::GetFreeCount(int32_t usage) const
{
    return IsKnownBufferUsage(usage) ? m_Free[usage].size() : 0;
}
