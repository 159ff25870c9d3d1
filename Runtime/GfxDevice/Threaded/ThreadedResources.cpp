/*
 * Creates, updates and deletes graphics objects through proxy records that the caller receives at
 * once. GfxProxyMode picks the path: with a stream, a command carrying the record's address is
 * written for the render thread; without one, the real device is called directly and its result is
 * stored in the record. Commands refer to records by address, so a record has to outlive the
 * commands that name it, and a streamed delete leaves the freeing to the reader. Both buffer kinds
 * share one set of templates, device states are looked up by the bytes of their description, and
 * vertex declarations come from a cache by layout.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

#include <cstring>

namespace
{
void WritePointerCommand(ThreadedStreamBuffer& stream, uint32_t id, const void* record)
{
    // Each entry of values is the address of a field's bytes. The field here is the pointer
    // itself, so the address of the local variable is passed; passing record would send the first
    // bytes of the object instead.
    const void* values[] = {&record};
    WriteGfxCommandFields(stream, *FindGfxCommandInfo(id), values);
}

// Tells a recording that it contains an operation it cannot keep. The flag is only ever raised
// here, and callers without one pass null. The command is still written afterwards.
void MarkFailed(const GfxProxyMode& mode)
{
    if (mode.recordingFailed != nullptr)
    {
        *mode.recordingFailed = true;
    }
}

// The update, begin-write and end-write paths are the same for both buffer kinds.
template <class Proxy>
void UpdateBuffer(const GfxProxyMode& mode, uint32_t id, Proxy* buffer, int32_t usage, int32_t updateMode, size_t size,
                  const void* data, uint32_t flags)
{
    // The proxy takes the new values before the command is written, so the calling thread sees the
    // new size on return, whether or not the command has been carried out.
    buffer->usage = usage;
    buffer->mode = updateMode;
    buffer->SetStoredSize(size);
    // Packed by hand: record at 0, usage at 8, mode at 12, size at 16, flags at 24 and the data
    // marker at 28, 32 bytes in all. The size is widened to 64 bits. The reader of the command
    // relies on these offsets, so both sides have to change together.
    uint8_t payload[32] = {};
    const void* record = buffer;
    const uint64_t size64 = size;
    // Tells the reader whether a data block follows. An update with size 1024 and null data sends
    // the size with a 0 here and nothing after it; a reader that expected data would take the next
    // command for it.
    const int32_t hasData = data != nullptr ? 1 : 0;
    std::memcpy(payload, &record, 8);
    std::memcpy(payload + 8, &usage, 4);
    std::memcpy(payload + 12, &updateMode, 4);
    std::memcpy(payload + 16, &size64, 8);
    std::memcpy(payload + 24, &flags, 4);
    std::memcpy(payload + 28, &hasData, 4);
    const void* values[] = {payload};
    WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(id), values);
    if (data != nullptr)
    {
        WriteBufferData(*mode.stream, data, uint32_t(size), (flags & 1u) != 0, mode.recording);
    }
}

template <class Proxy>
void* BeginStaging(Proxy* buffer, size_t offset, size_t size)
{
    // Offset 0 with size 0 means the whole buffer. For a 4096-byte buffer, (0, 0) stages 4096
    // bytes, while (256, 0) stays an empty range.
    if (offset == 0 && size == 0)
    {
        size = buffer->GetBufferSize();
    }
    // An empty range still allocates one byte, so the caller gets a real address; stagingSize
    // below keeps the true 0.
    buffer->staging = MemAllocLabelled(size != 0 ? size : 1, kMemGfxThread, 32, __FILE__, __LINE__);
    // The offset has to be remembered here because the end of the write is told only how many
    // bytes were written.
    buffer->stagingOffset = offset;
    buffer->stagingSize = size;
    return buffer->staging;
}

template <class Proxy>
void EndStaging(const GfxProxyMode& mode, uint32_t id, Proxy* buffer, size_t bytesWritten)
{
    // With nothing written no command goes out, and the call only drops the staging memory.
    if (bytesWritten > 0 && buffer->staging != nullptr)
    {
        uint8_t payload[24] = {};
        const void* record = buffer;
        const uint64_t written = bytesWritten;
        std::memcpy(payload, &record, 8);
        // The offset is copied into the command, not left for the reader to fetch from the record,
        // because the fields are reset below, possibly before the command is read.
        std::memcpy(payload + 8, &buffer->stagingOffset, 8);
        std::memcpy(payload + 16, &written, 8);
        const void* values[] = {payload};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(id), values);
        // Only the written part travels: after staging 4096 bytes and writing 100, the stream gets
        // 100.
        WriteBufferData(*mode.stream, buffer->staging, uint32_t(bytesWritten), false, mode.recording);
    }
    // The staged bytes are in the stream now, so the staging memory can go in every case.
    if (buffer->staging != nullptr)
    {
        MemFreeLabelled(buffer->staging, kMemGfxThread);
    }
    // With the pointer cleared, a second end without a new begin sends nothing and frees nothing.
    buffer->staging = nullptr;
    buffer->stagingOffset = 0;
    buffer->stagingSize = 0;
}
// The real device's operations and the commands for one kind of buffer proxy.
template <class Proxy>
struct BufferKind;

// Index buffer side of the shared templates. They reach the device only through these names, so
// whatever they use has to exist here and in the vertex version under the same name.
template <>
struct BufferKind<ThreadedIndexBuffer>
{
    static constexpr uint32_t kCreate = Cmd_CreateIndexBuffer;
    static constexpr uint32_t kUpdate = Cmd_UpdateIndexBuffer;
    // There is no matching command for the begin: with a stream, beginning a write only allocates
    // staging memory, and the whole write is sent at its end.
    static constexpr uint32_t kEndWrite = Cmd_EndWriteIndices;
    static constexpr uint32_t kDelete = Cmd_DeleteIndexBuffer;

    static void Register(GfxDevice& device, IndexBuffer* buffer) { device.RegisterIndexBuffer(buffer); }

    static void Unregister(GfxDevice& device, IndexBuffer* buffer) { device.UnregisterIndexBuffer(buffer); }

    static IndexBuffer* Create(GfxDevice& device) { return device.CreateIndexBuffer(); }

    static void Update(GfxDevice& device, IndexBuffer* buffer, int32_t usage, int32_t mode, size_t size,
                       const void* data, uint32_t flags)
    {
        device.UpdateIndexBuffer(buffer, usage, mode, size, data, flags);
    }

    static void* BeginWrite(GfxDevice& device, IndexBuffer* buffer, size_t offset, size_t size)
    {
        return device.BeginWriteIndices(buffer, offset, size);
    }

    static void EndWrite(GfxDevice& device, IndexBuffer* buffer, size_t bytesWritten)
    {
        device.EndWriteIndices(buffer, bytesWritten);
    }

    static void Delete(GfxDevice& device, IndexBuffer* buffer) { device.DeleteIndexBuffer(buffer); }
};

// Vertex buffer side, with the same names and signatures as the index version, so that the
// templates compile for either proxy type.
template <>
struct BufferKind<ThreadedVertexBuffer>
{
    static constexpr uint32_t kCreate = Cmd_CreateVertexBuffer;
    static constexpr uint32_t kUpdate = Cmd_UpdateVertexBuffer;
    static constexpr uint32_t kEndWrite = Cmd_EndWriteVertices;
    static constexpr uint32_t kDelete = Cmd_DeleteVertexBuffer;

    static void Register(GfxDevice& device, VertexBuffer* buffer) { device.RegisterVertexBuffer(buffer); }

    static void Unregister(GfxDevice& device, VertexBuffer* buffer) { device.UnregisterVertexBuffer(buffer); }

    static VertexBuffer* Create(GfxDevice& device) { return device.CreateVertexBuffer(); }

    static void Update(GfxDevice& device, VertexBuffer* buffer, int32_t usage, int32_t mode, size_t size,
                       const void* data, uint32_t flags)
    {
        device.UpdateVertexBuffer(buffer, usage, mode, size, data, flags);
    }

    static void* BeginWrite(GfxDevice& device, VertexBuffer* buffer, size_t offset, size_t size)
    {
        return device.BeginWriteVertices(buffer, offset, size);
    }

    static void EndWrite(GfxDevice& device, VertexBuffer* buffer, size_t bytesWritten)
    {
        device.EndWriteVertices(buffer, bytesWritten);
    }

    static void Delete(GfxDevice& device, VertexBuffer* buffer) { device.DeleteVertexBuffer(buffer); }
};

template <class Proxy>
Proxy* CreateBuffer(const GfxProxyMode& mode, GfxDevice& device)
{
    Proxy* buffer = NewGfxThreadRecord<Proxy>();
    // The device registers the proxy, not the real buffer, and does so on the calling thread in
    // both modes. DeleteBuffer undoes it in the same way.
    BufferKind<Proxy>::Register(device, buffer);
    if (mode.stream != nullptr)
    {
        // realBuffer is not set on this path; the command carries the record's address so that the
        // render thread can fill it in. Until then the calling thread cannot count on it.
        WritePointerCommand(*mode.stream, BufferKind<Proxy>::kCreate, buffer);
        mode.stream->SubmitWrites();
    }
    else
    {
        buffer->realBuffer = BufferKind<Proxy>::Create(device);
    }
    return buffer;
}

template <class Proxy>
void UpdateProxyBuffer(const GfxProxyMode& mode, GfxDevice& device, Proxy* buffer, int32_t usage, int32_t updateMode,
                       size_t size, const void* data, uint32_t flags)
{
    if (mode.stream != nullptr)
    {
        UpdateBuffer(mode, BufferKind<Proxy>::kUpdate, buffer, usage, updateMode, size, data, flags);
        return;
    }
    // The same bookkeeping as in UpdateBuffer, repeated because that function is only used with a
    // stream. A field added to one has to be added to the other, or the proxy would differ between
    // modes.
    buffer->usage = usage;
    buffer->mode = updateMode;
    buffer->SetStoredSize(size);
    BufferKind<Proxy>::Update(device, buffer->realBuffer, usage, updateMode, size, data, flags);
}

// A write has to begin and end in the same mode. The staging memory made here with a stream is
// sent and freed only by the streamed end, and the direct end expects a write begun on the real
// device.
template <class Proxy>
void* BeginWriteBuffer(const GfxProxyMode& mode, GfxDevice& device, Proxy* buffer, size_t offset, size_t size)
{
    if (mode.stream != nullptr)
    {
        return BeginStaging(buffer, offset, size);
    }
    return BufferKind<Proxy>::BeginWrite(device, buffer->realBuffer, offset, size);
}

template <class Proxy>
void EndWriteBuffer(const GfxProxyMode& mode, GfxDevice& device, Proxy* buffer, size_t bytesWritten)
{
    if (mode.stream != nullptr)
    {
        EndStaging(mode, BufferKind<Proxy>::kEndWrite, buffer, bytesWritten);
        return;
    }
    BufferKind<Proxy>::EndWrite(device, buffer->realBuffer, bytesWritten);
}

template <class Proxy>
void DeleteBuffer(const GfxProxyMode& mode, GfxDevice& device, Proxy* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    // Unregistering has to come before the command: once that is submitted, the render thread may
    // free the record at any moment, and this thread must not touch it again.
    BufferKind<Proxy>::Unregister(device, buffer);
    if (mode.stream != nullptr)
    {
        // The render thread deletes the real buffer and frees the record.
        WritePointerCommand(*mode.stream, BufferKind<Proxy>::kDelete, buffer);
        mode.stream->SubmitWrites();
        return;
    }
    // A proxy that never got a real buffer still has its record freed below.
    if (buffer->realBuffer != nullptr)
    {
        BufferKind<Proxy>::Delete(device, buffer->realBuffer);
    }
    DeleteGfxThreadRecord(buffer);
}
} // namespace

// Records are allocated on one thread and may be freed on another, so they share one memory label,
// and FreeGfxThreadRecord has to name the same one.
void* AllocateGfxThreadRecord(size_t size)
{
    return MemAllocLabelled(size, kMemGfxThread, 16, __FILE__, __LINE__);
}

void FreeGfxThreadRecord(void* memory)
{
    MemFreeLabelled(memory, kMemGfxThread);
}

ThreadedResources::ThreadedResources(GfxDevice& realDevice)
    : m_RealDevice(realDevice)
{
    // Made before a real device exists: their real surfaces stay null.
    m_BackBufferColor = std::make_unique<ThreadedRenderSurface>();
    m_BackBufferColor->colorSurface = true;
    // This mark has two effects: ResolveSurface asks the real device for its current surface, and
    // DestroyRenderSurface leaves the record alone.
    m_BackBufferColor->backBuffer = true;
    m_BackBufferColor->samples = 1;
    m_BackBufferDepth = std::make_unique<ThreadedRenderSurface>();
    m_BackBufferDepth->colorSurface = false;
    m_BackBufferDepth->backBuffer = true;
    m_BackBufferDepth->samples = 1;
}

ThreadedResources::~ThreadedResources() = default;

// Finds the record for a description or adds one, and reports through added whether the caller
// still has to create the real state. Two descriptions are the same when their bytes are the same,
// and size must not exceed the key.
ThreadedDeviceState* ThreadedResources::FindOrAddState(StateMap& map, const void* desc, size_t size, bool& added)
{
    // The key starts zeroed so that the bytes past a shorter description are always equal;
    // otherwise equal descriptions could miss each other.
    StateKey key{};
    std::memcpy(key.data(), desc, size);
    auto [entry, inserted] = map.try_emplace(key);
    added = inserted;
    if (inserted)
    {
        // The record keeps its own copy because the create command carries only the record's
        // address, and the caller's description may be gone when it is read.
        std::memcpy(entry->second.description, desc, size);
    }
    // This address is handed to callers and written into commands, so the map must not move its
    // entries when others are added.
    return &entry->second;
}

ThreadedDeviceState* ThreadedResources::CreateBlendState(const GfxProxyMode& mode, const BlendStateDesc& desc)
{
    bool added = false;
    ThreadedDeviceState* state = FindOrAddState(m_BlendStates, &desc, sizeof(desc), added);
    // Only the first request for a description creates anything. Asking twice for the same blend
    // description writes one command and returns the same record both times.
    if (added)
    {
        if (mode.stream != nullptr)
        {
            WritePointerCommand(*mode.stream, Cmd_CreateBlendState, state);
            mode.stream->SubmitWrites();
        }
        else
        {
            state->realState = m_RealDevice.CreateBlendState(desc);
        }
    }
    return state;
}

ThreadedDeviceState* ThreadedResources::CreateDepthState(const GfxProxyMode& mode, const DepthStateDesc& desc)
{
    bool added = false;
    // Each kind of state has its own map. In a shared one, a depth and a blend description with
    // equal bytes would get the same record and so the wrong real state.
    ThreadedDeviceState* state = FindOrAddState(m_DepthStates, &desc, sizeof(desc), added);
    if (added)
    {
        if (mode.stream != nullptr)
        {
            WritePointerCommand(*mode.stream, Cmd_CreateDepthState, state);
            mode.stream->SubmitWrites();
        }
        else
        {
            state->realState = m_RealDevice.CreateDepthState(desc);
        }
    }
    return state;
}

ThreadedDeviceState* ThreadedResources::CreateStencilState(const GfxProxyMode& mode, const StencilStateDesc& desc)
{
    bool added = false;
    ThreadedDeviceState* state = FindOrAddState(m_StencilStates, &desc, sizeof(desc), added);
    if (added)
    {
        if (mode.stream != nullptr)
        {
            // The record is returned before the command has been carried out, so with a stream
            // realState may still be unset when the caller receives it.
            WritePointerCommand(*mode.stream, Cmd_CreateStencilState, state);
            mode.stream->SubmitWrites();
        }
        else
        {
            state->realState = m_RealDevice.CreateStencilState(desc);
        }
    }
    return state;
}

ThreadedDeviceState* ThreadedResources::CreateRasterState(const GfxProxyMode& mode, const RasterStateDesc& desc)
{
    bool added = false;
    ThreadedDeviceState* state = FindOrAddState(m_RasterStates, &desc, sizeof(desc), added);
    if (added)
    {
        if (mode.stream != nullptr)
        {
            WritePointerCommand(*mode.stream, Cmd_CreateRasterState, state);
            mode.stream->SubmitWrites();
        }
        else
        {
            // The direct path fills realState before returning, so the record can be used with the
            // real device at once.
            state->realState = m_RealDevice.CreateRasterState(desc);
        }
    }
    return state;
}

void ThreadedResources::SetBlendState(const GfxProxyMode& mode, const ThreadedDeviceState* state, float alphaRef)
{
    if (mode.stream != nullptr)
    {
        const void* record = state;
        // The record's address is sent, not its realState, which may not be filled in yet.
        // Commands are read in order, so a create written earlier has been handled by the time
        // this one is reached.
        const void* values[] = {&record, &alphaRef};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_SetBlendState), values);
        return;
    }
    // The direct path reads realState now, so state must not be null and must already have its
    // real state.
    m_RealDevice.SetBlendState(static_cast<const InternedBlendState*>(state->realState), alphaRef);
}

ThreadedIndexBuffer* ThreadedResources::CreateIndexBuffer(const GfxProxyMode& mode)
{
    return CreateBuffer<ThreadedIndexBuffer>(mode, m_RealDevice);
}

void ThreadedResources::UpdateIndexBuffer(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer, int32_t usage,
                                          int32_t updateMode, size_t size, const void* data, uint32_t flags)
{
    UpdateProxyBuffer(mode, m_RealDevice, buffer, usage, updateMode, size, data, flags);
}

// The returned memory is staging memory with a stream and the real device's own without one.
// Either way it is only good until EndWriteIndices.
void* ThreadedResources::BeginWriteIndices(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer, size_t offset,
                                           size_t size)
{
    return BeginWriteBuffer(mode, m_RealDevice, buffer, offset, size);
}

void ThreadedResources::EndWriteIndices(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer, size_t bytesWritten)
{
    EndWriteBuffer(mode, m_RealDevice, buffer, bytesWritten);
}

// Null is accepted. The pointer is passed by value, so the caller's copy is not cleared and must
// not be used afterwards.
void ThreadedResources::DeleteIndexBuffer(const GfxProxyMode& mode, ThreadedIndexBuffer* buffer)
{
    DeleteBuffer(mode, m_RealDevice, buffer);
}

ThreadedVertexBuffer* ThreadedResources::CreateVertexBuffer(const GfxProxyMode& mode)
{
    return CreateBuffer<ThreadedVertexBuffer>(mode, m_RealDevice);
}

// Null data is allowed and sets usage, mode and size without sending contents.
void ThreadedResources::UpdateVertexBuffer(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer, int32_t usage,
                                           int32_t updateMode, size_t size, const void* data, uint32_t flags)
{
    UpdateProxyBuffer(mode, m_RealDevice, buffer, usage, updateMode, size, data, flags);
}

void* ThreadedResources::BeginWriteVertices(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer, size_t offset,
                                            size_t size)
{
    return BeginWriteBuffer(mode, m_RealDevice, buffer, offset, size);
}

// With a stream, a bytesWritten of 0 throws the staged vertices away and leaves the buffer as it
// was.
void ThreadedResources::EndWriteVertices(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer, size_t bytesWritten)
{
    EndWriteBuffer(mode, m_RealDevice, buffer, bytesWritten);
}

void ThreadedResources::DeleteVertexBuffer(const GfxProxyMode& mode, ThreadedVertexBuffer* buffer)
{
    DeleteBuffer(mode, m_RealDevice, buffer);
}

RenderSurfaceRef ThreadedResources::CreateRenderColorSurface(const GfxProxyMode& mode, TextureID texture, int32_t width,
                                                             int32_t height, int32_t samples, int32_t depth,
                                                             int32_t dimension, int32_t format, uint32_t flags)
{
    ThreadedRenderSurface* surface = NewGfxThreadRecord<ThreadedRenderSurface>();
    // The description is stored before the paths split, so the caller can read it from the record
    // right away. depth is the exception: it is only passed on and not kept.
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->flags = flags;
    surface->colorSurface = true;
    surface->dimension = dimension;
    surface->format = format;
    if (mode.stream != nullptr)
    {
        // The texture takes 8 bytes and the seven words 28, so 36 of the 40 bytes are used and the
        // last 4 stay zero.
        uint8_t arguments[40] = {};
        const int64_t texture64 = int64_t(texture);
        const int32_t words[] = {width, height, samples, depth, dimension, format, int32_t(flags)};
        std::memcpy(arguments, &texture64, 8);
        std::memcpy(arguments + 8, words, sizeof(words));
        const void* record = surface;
        const void* values[] = {&record, arguments};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_CreateRenderColorSurface), values);
    }
    else
    {
        surface->realSurface =
            m_RealDevice.CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, flags);
    }
    return surface;
}

RenderSurfaceRef ThreadedResources::CreateRenderDepthSurface(const GfxProxyMode& mode, TextureID texture, int32_t width,
                                                             int32_t height, int32_t samples, int32_t dimension,
                                                             int32_t depthFormat, uint32_t flags)
{
    ThreadedRenderSurface* surface = NewGfxThreadRecord<ThreadedRenderSurface>();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->flags = flags;
    surface->colorSurface = false;
    surface->dimension = dimension;
    surface->depthFormat = depthFormat;
    if (mode.stream != nullptr)
    {
        // Here 8 bytes of texture and six words of 4 fill the 32 bytes exactly. The words are not
        // those of the color command: there is no depth, and the depth format takes the place of
        // the format.
        uint8_t arguments[32] = {};
        const int64_t texture64 = int64_t(texture);
        const int32_t words[] = {width, height, samples, dimension, depthFormat, int32_t(flags)};
        std::memcpy(arguments, &texture64, 8);
        std::memcpy(arguments + 8, words, sizeof(words));
        const void* record = surface;
        const void* values[] = {&record, arguments};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_CreateRenderDepthSurface), values);
    }
    else
    {
        surface->realSurface =
            m_RealDevice.CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, flags);
    }
    return surface;
}

void ThreadedResources::DestroyRenderSurface(const GfxProxyMode& mode, RenderSurfaceRef& surface)
{
    ThreadedRenderSurface* record = static_cast<ThreadedRenderSurface*>(surface);
    // The caller's reference is cleared before any test, so it also becomes null when a
    // back-buffer record is passed and nothing is destroyed.
    surface = nullptr;
    if (record == nullptr || record->backBuffer)
    {
        return; // the back-buffer records live as long as the client
    }
    if (mode.stream != nullptr)
    {
        // The record is not freed here because the command still points to it.
        WritePointerCommand(*mode.stream, Cmd_DestroyRenderSurface, record);
        return;
    }
    if (record->realSurface != nullptr)
    {
        m_RealDevice.DestroyRenderSurface(record->realSurface);
    }
    DeleteGfxThreadRecord(record);
}

// Turns a proxy into the real device's surface. An ordinary surface without a real one resolves to
// null, as does a null reference.
RenderSurfaceRef ThreadedResources::ResolveSurface(RenderSurfaceRef surface) const
{
    const ThreadedRenderSurface* record = static_cast<const ThreadedRenderSurface*>(surface);
    if (record == nullptr)
    {
        return nullptr;
    }
    // The answer is not stored in the record, so each call asks the device again and follows a
    // change of its back buffer.
    if (record->realSurface == nullptr && record->backBuffer)
    {
        return record->colorSurface ? m_RealDevice.GetBackBufferColorSurface()
                                    : m_RealDevice.GetBackBufferDepthSurface();
    }
    return record->realSurface;
}

void ThreadedResources::SetRenderTargets(const GfxProxyMode& mode, const RenderTargetBinding& binding)
{
    if (mode.stream != nullptr)
    {
        // The binding goes out with the proxies still in it. Resolving them here could read a
        // realSurface that has not been set yet.
        const void* values[] = {&binding};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_SetRenderTargets), values);
        mode.stream->SubmitWrites();
        return;
    }
    // The caller's binding is const and holds proxies, so a copy is translated. Every color slot
    // is resolved, used or not; empty ones stay null.
    RenderTargetBinding real = binding;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        real.color[i] = ResolveSurface(binding.color[i]);
    }
    real.depth = ResolveSurface(binding.depth);
    m_RealDevice.SetRenderTargets(real);
}

ThreadedTextureCombiners* ThreadedResources::CreateTextureCombiners(const GfxProxyMode& mode, int32_t stageCount,
                                                                    const Prismark::TextureStageDesc* stages,
                                                                    const Prismark::PropertySheet* sheet,
                                                                    bool hasVertexColor, bool usesAddSpecular)
{
    // Null is the refusal. Both checks come before the first allocation, so there is nothing to
    // undo. With 4 texture units, 4 stages pass and 5 are refused.
    if (stageCount < 0 || stageCount > GetGraphicsCaps().maxTexUnits)
    {
        return nullptr;
    }
    // The real device is asked directly even when there is a stream, because the caller needs to
    // know now whether the combiners can be made.
    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(m_RealDevice);
    for (int32_t i = 0; i < stageCount; ++i)
    {
        if (!threadable.IsCombineModeSupported(stages[i].colorCombiner) ||
            !threadable.IsCombineModeSupported(stages[i].alphaCombiner))
        {
            return nullptr;
        }
    }
    ThreadedTextureCombiners* combiners = NewGfxThreadRecord<ThreadedTextureCombiners>();
    combiners->stageCount = stageCount;
    // With no stages the record is still made, but stages is not allocated, which is why the
    // delete tests it.
    if (stageCount > 0)
    {
        combiners->stages = static_cast<Prismark::TextureStageDesc*>(
            AllocateGfxThreadRecord(sizeof(Prismark::TextureStageDesc) * size_t(stageCount)));
        // The record gets its own array since the command is read later, when the caller's stages
        // may no longer exist.
        std::memcpy(static_cast<void*>(combiners->stages), stages,
                    sizeof(Prismark::TextureStageDesc) * size_t(stageCount));
    }
    if (mode.stream != nullptr)
    {
        // The sheet is used only by the direct call below and is not part of the command, and a
        // recording is marked as failed.
        MarkFailed(mode);
        // Bytes 0 to 3 hold the stage count, byte 4 the vertex color flag and byte 5 the specular
        // flag; the last two stay zero.
        uint8_t word[8] = {};
        std::memcpy(word, &stageCount, 4);
        word[4] = hasVertexColor ? 1 : 0;
        word[5] = usesAddSpecular ? 1 : 0;
        const void* record = combiners;
        const void* values[] = {&record, word};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_CreateTextureCombiners), values);
    }
    else
    {
        combiners->realCombiners =
            m_RealDevice.CreateTextureCombiners(stageCount, stages, sheet, hasVertexColor, usesAddSpecular);
    }
    return combiners;
}

void ThreadedResources::DeleteTextureCombiners(const GfxProxyMode& mode, ThreadedTextureCombiners*& combiners)
{
    ThreadedTextureCombiners* record = combiners;
    combiners = nullptr;
    if (record == nullptr)
    {
        return;
    }
    if (mode.stream != nullptr)
    {
        WritePointerCommand(*mode.stream, Cmd_DeleteTextureCombiners, record);
        return;
    }
    if (record->realCombiners != nullptr)
    {
        m_RealDevice.DeleteTextureCombiners(record->realCombiners);
    }
    if (record->stages != nullptr)
    {
        // The stage array is an allocation of its own and has to go before the record that holds
        // the only pointer to it.
        FreeGfxThreadRecord(record->stages);
    }
    DeleteGfxThreadRecord(record);
}

ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache()
{
    // Has to be called from this destructor: once the base destructor runs, virtual calls no
    // longer reach the DestroyVertexDeclaration of this class.
    Clear();
}

// The layout is not needed yet. The cache gets an empty record, and GetVertexDeclaration completes
// it on first use.
VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelLayout&)
{
    return NewGfxThreadRecord<ThreadedVertexDeclaration>();
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    DeleteGfxThreadRecord(static_cast<ThreadedVertexDeclaration*>(declaration));
}

ThreadedVertexDeclaration* ThreadedResources::GetVertexDeclaration(const GfxProxyMode& mode,
                                                                   const VertexChannelLayout& layout)
{
    ThreadedVertexDeclaration* declaration =
        static_cast<ThreadedVertexDeclaration*>(m_Declarations.GetVertexDeclaration(layout));
    // A cached record may be new and still empty; created tells the two apart. The first request
    // for a layout goes on to the code below, later ones return here.
    if (declaration == nullptr || declaration->created)
    {
        return declaration;
    }
    if (mode.stream != nullptr)
    {
        const void* record = declaration;
        // The layout is sent along with the address because the record does not store it.
        const void* values[] = {&record, &layout};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_GetVertexDeclaration), values);
        mode.stream->SubmitWrites();
    }
    else
    {
        declaration->realDeclaration = m_RealDevice.GetVertexDeclaration(layout);
    }
    // Set as soon as the command is written, not when it is carried out. A second request in
    // between would otherwise write the command again.
    declaration->created = true;
    return declaration;
}

ThreadedGPUSkinPoseBuffer* ThreadedResources::CreateGPUSkinPoseBuffer(const GfxProxyMode& mode)
{
    ThreadedGPUSkinPoseBuffer* buffer = NewGfxThreadRecord<ThreadedGPUSkinPoseBuffer>();
    if (mode.stream != nullptr)
    {
        WritePointerCommand(*mode.stream, Cmd_CreateGPUSkinPoseBuffer, buffer);
        mode.stream->SubmitWrites();
    }
    else
    {
        buffer->realBuffer = m_RealDevice.CreateGPUSkinPoseBuffer();
    }
    return buffer;
}

void ThreadedResources::UpdateSkinPoseBuffer(const GfxProxyMode& mode, ThreadedGPUSkinPoseBuffer* buffer,
                                             const Matrix4x4f* bones, int32_t boneCount)
{
    // Kept on the proxy in both modes, so the calling thread knows the count without asking the
    // real device.
    buffer->boneCount = boneCount;
    if (mode.stream != nullptr)
    {
        const void* record = buffer;
        const void* values[] = {&record, &boneCount};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_UpdateSkinPoseBuffer), values);
        // A bone is a 4x4 float matrix of 64 bytes, so 50 bones send 3200 bytes. The count is
        // written first so that the reader knows how much follows.
        WriteBufferData(*mode.stream, bones, uint32_t(boneCount) * 64u, false, mode.recording);
        mode.stream->SubmitWrites();
        return;
    }
    m_RealDevice.UpdateSkinPoseBuffer(buffer->realBuffer, bones, boneCount);
}

void ThreadedResources::DeleteGPUSkinPoseBuffer(const GfxProxyMode& mode, ThreadedGPUSkinPoseBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    if (mode.stream != nullptr)
    {
        // From here on the record belongs to the reader of the command, so the function returns
        // without freeing it.
        WritePointerCommand(*mode.stream, Cmd_DeleteGPUSkinPoseBuffer, buffer);
        mode.stream->SubmitWrites();
        return;
    }
    if (buffer->realBuffer != nullptr)
    {
        m_RealDevice.DeleteGPUSkinPoseBuffer(buffer->realBuffer);
    }
    DeleteGfxThreadRecord(buffer);
}

ThreadedComputeProgram* ThreadedResources::CreateComputeProgram(const GfxProxyMode& mode, const uint8_t* code,
                                                                size_t size)
{
    ThreadedComputeProgram* program = NewGfxThreadRecord<ThreadedComputeProgram>();
    if (mode.stream != nullptr)
    {
        // A recording that creates a compute program is marked as failed, though the command and
        // the code are still written.
        MarkFailed(mode);
        const void* record = program;
        const uint64_t size64 = size;
        // The size goes ahead of the code, since the reader needs it to know where the code ends.
        const void* values[] = {&record, &size64};
        WriteGfxCommandFields(*mode.stream, *FindGfxCommandInfo(Cmd_CreateComputeProgram), values);
        mode.stream->WriteStreamingData(code, uint32_t(size), 4, 4096);
    }
    else
    {
        program->realProgram = m_RealDevice.CreateComputeProgram(code, size);
    }
    return program;
}

void ThreadedResources::DestroyComputeProgram(const GfxProxyMode& mode, ThreadedComputeProgram*& program)
{
    ThreadedComputeProgram* record = program;
    // The caller's pointer is cleared in both modes, so it cannot be used again once the record
    // has been given up.
    program = nullptr;
    if (record == nullptr)
    {
        return;
    }
    if (mode.stream != nullptr)
    {
        WritePointerCommand(*mode.stream, Cmd_DestroyComputeProgram, record);
        return;
    }
    m_RealDevice.DestroyComputeProgram(record->realProgram);
    DeleteGfxThreadRecord(record);
}

namespace
{
// Also the length of the local handle arrays below, which is why the count has to be checked
// before they are filled.
constexpr int32_t kMaxConstantBuffers = 16;

// Accepts 0 to 16. A count of 17 would run past the handle arrays, so it is reported and the whole
// call is dropped, not shortened.
bool CheckConstantBufferCount(int32_t count)
{
    if (count < 0 || count > kMaxConstantBuffers)
    {
        ErrorString("Compute constant buffers: at most 16 per call");
        return false;
    }
    return true;
}

void WriteConstantBufferCommand(ThreadedStreamBuffer& stream, uint32_t id, int32_t count,
                                ThreadedConstantBuffer* const* buffers)
{
    const void* values[] = {&count};
    WriteGfxCommandFields(stream, *FindGfxCommandInfo(id), values);
    for (int32_t i = 0; i < count; ++i)
    {
        // The addresses follow the count in array order. A null entry is written as well, so the
        // number of pointers always matches the count.
        stream.WriteValueType<const void*>(buffers[i]);
    }
}
} // namespace

void ThreadedResources::CreateComputeConstantBuffers(const GfxProxyMode& mode, int32_t count, const uint32_t* sizes,
                                                     ThreadedConstantBuffer** out)
{
    if (!CheckConstantBufferCount(count))
    {
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The records have to exist before the command is written, because their addresses are its
        // contents. After a refused count, out is left untouched.
        out[i] = NewGfxThreadRecord<ThreadedConstantBuffer>();
        out[i]->size = int32_t(sizes[i]);
    }
    if (mode.stream != nullptr)
    {
        WriteConstantBufferCommand(*mode.stream, Cmd_CreateComputeConstantBuffers, count, out);
        return;
    }
    // The real device fills a plain handle array, which is then spread over the records by index.
    ConstantBufferHandle handles[kMaxConstantBuffers] = {};
    m_RealDevice.CreateComputeConstantBuffers(count, sizes, handles);
    for (int32_t i = 0; i < count; ++i)
    {
        out[i]->realBuffer = handles[i];
    }
}

void ThreadedResources::DestroyComputeConstantBuffers(const GfxProxyMode& mode, int32_t count,
                                                      ThreadedConstantBuffer** buffers)
{
    if (!CheckConstantBufferCount(count))
    {
        return;
    }
    if (mode.stream != nullptr)
    {
        WriteConstantBufferCommand(*mode.stream, Cmd_DestroyComputeConstantBuffers, count, buffers);
    }
    else
    {
        // Handles are copied out before their records are freed, so the real device can destroy
        // them all in one call afterwards. A null entry keeps its slot with an empty handle.
        ConstantBufferHandle handles[kMaxConstantBuffers] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            if (buffers[i] != nullptr)
            {
                handles[i] = buffers[i]->realBuffer;
            }
            DeleteGfxThreadRecord(buffers[i]);
        }
        m_RealDevice.DestroyComputeConstantBuffers(count, handles);
    }
    // Clearing comes last because both paths still read the addresses from this array. With a
    // stream, the records themselves are still in use by the command.
    for (int32_t i = 0; i < count; ++i)
    {
        buffers[i] = nullptr;
    }
}
