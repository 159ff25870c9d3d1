/*
 * Performs on the real device the commands whose ids have been read from the stream.
 * PerformDrawCommand serves the commands of a draw and reads their fields itself with sizes known
 * at compile time, while ExecuteDeviceCommand gets fields that are already read; both share the
 * helpers whose names end in FromStream. Many commands name a proxy record, whose real object is
 * filled in by a create command and looked up by later ones, so creation has to come first in the
 * stream. Payloads are consumed even when the device call is skipped, because the next id follows
 * directly behind them. Commands that another thread waits for store their results, release the
 * stream space and then signal.
 */
#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Copies a value out of a field at a byte offset, so Field<int32_t>(values, 0, 8) takes bytes 8 to
// 11 of the first field. T has to be trivially copyable, and offset plus its size must stay inside
// the field. The memcpy makes the read independent of alignment and of the type the bytes were
// written as.
template <class T>
T Field(const void* const* values, int field, size_t offset = 0)
{
    T value{};
    std::memcpy(&value, static_cast<const uint8_t*>(values[field]) + offset, sizeof(T));
    return value;
}

// Views the field in place without copying, as Ints does below. The pointer is good only as long
// as the stream space has not been released, so device calls that take it come before
// ReleaseReadData.
const float* Floats(const void* const* values, int field)
{
    return static_cast<const float*>(values[field]);
}

const int32_t* Ints(const void* const* values, int field)
{
    return static_cast<const int32_t*>(values[field]);
}

// Takes the 64 bytes of sixteen floats. The result is a copy, so it does not depend on the stream
// space afterwards.
Matrix4x4f MatrixField(const void* const* values, int field)
{
    Matrix4x4f matrix;
    std::memcpy(static_cast<void*>(&matrix), values[field], 64);
    return matrix;
}

// The real surface of a record; null for a null record or one whose surface was never made.
RenderSurfaceRef RealSurface(RenderSurfaceRef record)
{
    // A RenderSurfaceRef that travels in the stream points at a ThreadedRenderSurface record and
    // not at a surface of the device, which is why the cast is needed and why it must not be
    // applied to a real surface.
    return record != nullptr ? static_cast<ThreadedRenderSurface*>(record)->realSurface : nullptr;
}

// More stages than any device combines; the local texture matrices are sized by it.
constexpr uint32_t kMaxTextureCombinerStages = 16;

// Size and alignment are template arguments so that the inlined reservation works with constants.
// False means that the stream refused the reservation, and value is then null.
template <uint32_t Size, uint32_t Alignment>
[[gnu::always_inline]] inline bool ReadFieldOf(ThreadedStreamBuffer& stream, const void*& value)
{
    value = stream.GetReadDataPointer(Size, Alignment);
    return value != nullptr;
}

template <uint32_t Id, size_t... Field>
[[gnu::always_inline]] inline bool ReadFieldsOf(ThreadedStreamBuffer& stream, const void** values,
                                                std::index_sequence<Field...>)
{
    // The lookup runs at compile time, so the field sizes below become constants in each
    // instantiation.
    constexpr const GfxCommandInfo* info = FindGfxCommandInfo(Id);
    // Each reservation in field order, stopping at the first the stream refuses.
    return (ReadFieldOf<info->fields[Field].size, info->fields[Field].alignment>(stream, values[Field]) && ...);
}

// The fixed fields of a command named by a constant, read with their sizes and alignments known.
template <uint32_t Id>
[[gnu::always_inline]] inline bool ReadFieldsOf(ThreadedStreamBuffer& stream, const void** values)
{
    constexpr const GfxCommandInfo* info = FindGfxCommandInfo(Id);
    static_assert(info != nullptr, "a command of the table");
    // A command with three fields expands to reads of fields 0, 1 and 2. One without fields gives
    // an empty && fold, which is true.
    return ReadFieldsOf<Id>(stream, values, std::make_index_sequence<size_t(info->fieldCount)>());
}
} // namespace

// Serves the four state commands for both execution paths. The blend command carries a float and
// the stencil command an integer in a second field; the depth and raster commands have nothing but
// the record pointer, which must not be null.
inline void GfxDeviceWorker::SetStateFromStream(uint32_t id, const void* const* values)
{
    GfxDevice& device = *m_Device;
    // A state the device never made is not set.
    const void* real = Field<const ThreadedDeviceState*>(values, 0)->realState;
    if (real == nullptr)
    {
        return;
    }
    if (id == Cmd_SetBlendState)
    {
        device.SetBlendState(static_cast<const InternedBlendState*>(real), Field<float>(values, 1));
    }
    else if (id == Cmd_SetDepthState)
    {
        device.SetDepthState(static_cast<const InternedDepthState*>(real));
    }
    else if (id == Cmd_SetStencilState)
    {
        device.SetStencilState(static_cast<const InternedStencilState*>(real), Field<int32_t>(values, 1));
    }
    else
    {
        // Raster is what remains of the four ids the callers pass. An id added to their case lists
        // needs its own branch above, or its state would be handed on as a raster state.
        device.SetRasterState(static_cast<const InternedRasterState*>(real));
    }
}

// Everything sits in a single field: three integers at bytes 0, 4 and 8, the 64-bit texture id at
// 16, an integer at 24 and a float at 28. Bytes 12 to 15 are not read, which leaves the id on an
// 8-byte boundary.
inline void GfxDeviceWorker::SetTextureFromStream(const void* const* values)
{
    m_Device->SetTexture(Field<int32_t>(values, 0), Field<int32_t>(values, 0, 4), Field<int32_t>(values, 0, 8),
                         TextureID(Field<int64_t>(values, 0, 16)), Field<int32_t>(values, 0, 24),
                         Field<float>(values, 0, 28));
}

// The record array comes first and the float array after it, and both are used in place. There is
// no release here, so the space is handed back by a later command that does release, such as the
// draw.
inline void GfxDeviceWorker::ApplyPropertiesFromStream(ThreadedStreamBuffer& stream, const void* const* values)
{
    // A negative count is treated as 0, so it cannot turn into a huge unsigned size in the
    // reservations below.
    const int32_t recordCount = std::max(Field<int32_t>(values, 0), 0);
    const int32_t valueCount = std::max(Field<int32_t>(values, 1), 0);
    ShaderPropertyValues properties;
    properties.records = static_cast<const ShaderPropertyRecord*>(
        stream.GetReadDataPointer(uint32_t(recordCount) * uint32_t(sizeof(ShaderPropertyRecord)), 4));
    properties.recordCount = recordCount;
    properties.values = static_cast<const float*>(stream.GetReadDataPointer(uint32_t(valueCount) * 4u, 4));
    properties.valueCount = valueCount;
    m_Device->ApplyShaderProperties(properties);
}

// The header holds six program pointers from byte 0, six parameter pointers from byte 48 and six
// sizes from byte 96. For type 2 that means bytes 16, 64 and 104. The offsets are tied to six
// shader types, so a change of kShaderTypeCount needs a new layout on the writing side as well.
inline void GfxDeviceWorker::SetShadersFromStream(ThreadedStreamBuffer& stream, const void* const* values)
{
    const uint8_t* header = static_cast<const uint8_t*>(values[0]);
    ShaderStageBinding stages[kShaderTypeCount];
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        std::memcpy(&stages[type].program, header + type * 8, 8);
        std::memcpy(&stages[type].parameters, header + 48 + type * 8, 8);
        int32_t size = 0;
        std::memcpy(&size, header + 96 + type * 4, 4);
        // The value blocks follow the header in type order, each padded to whole words, so a size
        // of 18 takes 20 bytes. A type without values has no block and must not reserve one, or
        // the blocks after it would be read from the wrong place.
        stages[type].values =
            size > 0 ? static_cast<const uint8_t*>(stream.GetReadDataPointer((uint32_t(size) + 3u) & ~3u, 4)) : nullptr;
    }
    // The values still point into the stream during this call. The cast requires the real device
    // to be a GfxThreadableDevice.
    static_cast<GfxThreadableDevice&>(*m_Device).SetShadersThreadable(stages);
}

// The fixed part holds the index buffer proxy at byte 0, the stream and range counts at 8 and 12,
// the declaration proxy at 16 and the channel bindings from 24. The vertex stream records and the
// ranges follow as payload. Both arrays are read before anything is judged, so a rejected draw
// still leaves the stream at the next command.
inline void GfxDeviceWorker::DrawBuffersFromStream(ThreadedStreamBuffer& stream, const void* const* values)
{
    const ThreadedIndexBuffer* indexProxy = Field<const ThreadedIndexBuffer*>(values, 0);
    const int32_t streamCount = Field<int32_t>(values, 0, 8);
    const int32_t rangeCount = Field<int32_t>(values, 0, 12);
    const ThreadedVertexDeclaration* declaration = Field<const ThreadedVertexDeclaration*>(values, 0, 16);
    const ShaderChannelBindings bindings = Field<ShaderChannelBindings>(values, 0, 24);
    // Each record is 16 bytes, with the buffer proxy at 0 and the stride at 8; two streams take 32
    // bytes.
    const uint8_t* records =
        static_cast<const uint8_t*>(stream.GetReadDataPointer(uint32_t(streamCount < 0 ? 0 : streamCount) * 16u, 8));
    const DrawBuffersRange* ranges = static_cast<const DrawBuffersRange*>(
        stream.GetReadDataPointer(uint32_t(rangeCount < 0 ? 0 : rangeCount) * uint32_t(sizeof(DrawBuffersRange)), 4));
    constexpr int32_t kMaxStreams = 8;
    // Sized for the largest stream count that passes the check below; a larger count makes the
    // draw undrawable before the loop writes anything here.
    VertexStreamSource sources[kMaxStreams];
    // A draw that names a buffer never made on this device reaches no device call.
    bool drawable = streamCount >= 0 && streamCount <= kMaxStreams && rangeCount >= 0 &&
                    (indexProxy == nullptr || indexProxy->realBuffer != nullptr) &&
                    (declaration == nullptr || declaration->realDeclaration != nullptr);
    // Stops at the first stream whose buffer was never made, because drawable is part of the
    // condition.
    for (int32_t i = 0; drawable && i < streamCount; ++i)
    {
        const ThreadedVertexBuffer* proxy = nullptr;
        std::memcpy(&proxy, records + size_t(i) * 16, sizeof(proxy));
        std::memcpy(&sources[i].stride, records + size_t(i) * 16 + 8, 4);
        sources[i].buffer = proxy != nullptr ? proxy->realBuffer : nullptr;
        // A stream without a proxy is allowed and reaches the device as a null buffer. A proxy
        // without a real buffer cancels the draw.
        drawable = proxy == nullptr || proxy->realBuffer != nullptr;
    }
    if (drawable)
    {
        m_Device->DrawBuffers(indexProxy != nullptr ? indexProxy->realBuffer : nullptr, sources, streamCount, ranges,
                              rangeCount, declaration != nullptr ? declaration->realDeclaration : nullptr, bindings);
    }
    // Done after the draw, since the ranges point into the stream while the device call runs, and
    // done for a skipped draw as well, so the writer gets the room back either way.
    stream.ReleaseReadData();
}

namespace
{
// Distance in bytes from the current id to the first prefetched address. Together with the second
// prefetch, the addresses 512 and 576 bytes ahead are asked for.
constexpr size_t kReadAhead = 512;
} // namespace

uint32_t GfxDeviceWorker::ReadCommandId(ThreadedStreamBuffer& stream)
{
    const void* idBytes = stream.GetReadDataPointer(sizeof(uint32_t), alignof(uint32_t));
    uint32_t id = 0;
    if (idBytes != nullptr)
    {
        std::memcpy(&id, idBytes, sizeof(id));
        // The ring is read long after it was written, from the outer caches: ask for the lines of
        // the next commands while this one runs. A look past the ring's end touches nothing.
        __builtin_prefetch(static_cast<const uint8_t*>(idBytes) + kReadAhead);
        __builtin_prefetch(static_cast<const uint8_t*>(idBytes) + kReadAhead + 64);
    }
    return id;
}

// One id is always read ahead: it comes in as the argument, and the one that ends the loop goes
// out as the result. The caller has to perform that id, since its bytes are already consumed and
// cannot be read again.
uint32_t GfxDeviceWorker::ExecuteDrawCommands(ThreadedStreamBuffer& stream, uint32_t id)
{
    while (PerformDrawCommand(stream, id))
    {
        // Stored after the command and before the next read, so while this thread waits for more
        // commands the last one performed is already on record.
        s_LastCommand.store(id, std::memory_order_relaxed);
        id = ReadCommandId(stream);
    }
    return id;
}

// The entry for a single command. The loop above uses the same inlined body, so both treat a
// command alike.
bool GfxDeviceWorker::ExecuteDrawCommand(ThreadedStreamBuffer& stream, uint32_t id)
{
    return PerformDrawCommand(stream, id);
}

// Answers whether the id belongs to the draw commands, not whether the device call took place. The
// default case returns before it reads anything, so the caller can still read the fields through
// the command table.
[[gnu::always_inline]] inline bool GfxDeviceWorker::PerformDrawCommand(ThreadedStreamBuffer& stream, uint32_t id)
{
    const void* values[kMaxGfxCommandFields] = {};
    switch (id)
    {
        case Cmd_SetBlendState:
        case Cmd_SetDepthState:
        case Cmd_SetStencilState:
        case Cmd_SetRasterState:
        {
            // The id is known only at run time, but each branch names a constant, which lets every
            // kind be read with its own fixed layout.
            const bool read = id == Cmd_SetBlendState     ? ReadFieldsOf<Cmd_SetBlendState>(stream, values)
                              : id == Cmd_SetDepthState   ? ReadFieldsOf<Cmd_SetDepthState>(stream, values)
                              : id == Cmd_SetStencilState ? ReadFieldsOf<Cmd_SetStencilState>(stream, values)
                                                          : ReadFieldsOf<Cmd_SetRasterState>(stream, values);
            if (read)
            {
                SetStateFromStream(id, values);
            }
            // True even when the fields were refused: the id was dealt with, and false would make
            // the caller try to read the same fields once more.
            return true;
        }
        case Cmd_SetWorldMatrix:
            if (ReadFieldsOf<Cmd_SetWorldMatrix>(stream, values))
            {
                m_Device->SetWorldMatrix(MatrixField(values, 0));
            }
            return true;
        case Cmd_SetColor:
            if (ReadFieldsOf<Cmd_SetColor>(stream, values))
            {
                m_Device->SetColor(Floats(values, 0));
            }
            return true;
        case Cmd_SetTexture:
            if (ReadFieldsOf<Cmd_SetTexture>(stream, values))
            {
                SetTextureFromStream(values);
            }
            return true;
        case Cmd_ApplyShaderProperties:
            if (ReadFieldsOf<Cmd_ApplyShaderProperties>(stream, values))
            {
                ApplyPropertiesFromStream(stream, values);
            }
            return true;
        case Cmd_SetShadersMainThread:
            if (ReadFieldsOf<Cmd_SetShadersMainThread>(stream, values))
            {
                SetShadersFromStream(stream, values);
            }
            return true;
        case Cmd_DrawBuffers:
            if (ReadFieldsOf<Cmd_DrawBuffers>(stream, values))
            {
                DrawBuffersFromStream(stream, values);
            }
            return true;
        default:
            return false;
    }
}

// Expects a device and the fixed fields already read; only the payload is still in the stream.
// False makes ExecuteOtherCommand skip the payload, so a case must not consume part of it and then
// return false. Cases that call ReleaseReadData hand their space to the writer at once, and the
// others leave it to a later release.
bool GfxDeviceWorker::ExecuteDeviceCommand(ThreadedStreamBuffer& stream, uint32_t id, const void* const* values)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
        case Cmd_InvalidateState:
            device.InvalidateState();
            return true;
        case Cmd_SetDeviceParameter:
            device.SetDeviceParameter(Field<int32_t>(values, 0));
            return true;
        case Cmd_Clear:
            device.Clear(Field<uint32_t>(values, 0), Floats(values, 1), Field<float>(values, 2),
                         Field<int32_t>(values, 3));
            // The second argument of the clear points into the stream, so the space is given back
            // only after the call.
            stream.ReleaseReadData();
            return true;
        case Cmd_SetFrontFaceFlip:
            device.SetFrontFaceFlip(Field<int32_t>(values, 0) != 0);
            return true;
        case Cmd_SetForcedCullMode:
            device.SetForcedCullMode(Field<int32_t>(values, 0));
            return true;
        case Cmd_SetInvertProjectionMatrix:
            device.SetInvertProjectionMatrix(Field<int32_t>(values, 0) != 0);
            return true;
        // The record keeps its description as raw bytes, and the command id alone tells which type
        // they form; the three cases below do the same for their own types. The result goes into
        // the record, where the set commands look for it. If it is null they skip the state.
        case Cmd_CreateBlendState:
        {
            ThreadedDeviceState* state = Field<ThreadedDeviceState*>(values, 0);
            BlendStateDesc desc;
            std::memcpy(&desc, state->description, sizeof(desc));
            state->realState = device.CreateBlendState(desc);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_CreateDepthState:
        {
            ThreadedDeviceState* state = Field<ThreadedDeviceState*>(values, 0);
            DepthStateDesc desc;
            std::memcpy(&desc, state->description, sizeof(desc));
            state->realState = device.CreateDepthState(desc);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_CreateStencilState:
        {
            ThreadedDeviceState* state = Field<ThreadedDeviceState*>(values, 0);
            StencilStateDesc desc;
            std::memcpy(&desc, state->description, sizeof(desc));
            state->realState = device.CreateStencilState(desc);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_CreateRasterState:
        {
            ThreadedDeviceState* state = Field<ThreadedDeviceState*>(values, 0);
            RasterStateDesc desc;
            std::memcpy(&desc, state->description, sizeof(desc));
            state->realState = device.CreateRasterState(desc);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_SetBlendState:
        case Cmd_SetDepthState:
        case Cmd_SetStencilState:
        case Cmd_SetRasterState:
            // Uses the helper of the draw path, so a state is set in the same way whichever path
            // its command takes.
            SetStateFromStream(id, values);
            return true;
        case Cmd_SetSRGBWrite:
            device.SetSRGBWrite(Field<int32_t>(values, 0) != 0);
            return true;
        case Cmd_SetWorldMatrix:
            device.SetWorldMatrix(MatrixField(values, 0));
            return true;
        case Cmd_SetViewMatrix:
            device.SetViewMatrix(MatrixField(values, 0));
            return true;
        case Cmd_SetProjectionMatrix:
            device.SetProjectionMatrix(MatrixField(values, 0));
            return true;
        case Cmd_SetLODFade:
            device.SetLODFade(Field<float>(values, 0));
            return true;
        case Cmd_SetLightmapScaleOffset:
            device.SetLightmapScaleOffset(Floats(values, 0));
            return true;
        case Cmd_SetOddNegativeScale:
            device.SetOddNegativeScale(Field<uint8_t>(values, 0) != 0);
            return true;
        case Cmd_SetFFLighting:
            // Two flag bytes at 0 and 1 are followed by an integer at byte 4; bytes 2 and 3 are
            // not read.
            device.SetFFLighting(Field<uint8_t>(values, 0) != 0, Field<uint8_t>(values, 0, 1) != 0,
                                 Field<int32_t>(values, 0, 4));
            return true;
        case Cmd_SetMaterial:
        {
            // Seventeen floats: four groups of four, starting at 0, 4, 8 and 12, and a single
            // value at index 16.
            const float* colors = Floats(values, 0);
            device.SetMaterial(colors, colors + 4, colors + 8, colors + 12, colors[16]);
            return true;
        }
        case Cmd_SetColor:
            device.SetColor(Floats(values, 0));
            return true;
        case Cmd_SetViewport:
            device.SetViewport(Ints(values, 0));
            return true;
        case Cmd_SetScissorRect:
            device.SetScissorRect(Ints(values, 0));
            return true;
        case Cmd_DisableScissor:
            device.DisableScissor();
            return true;
        case Cmd_DisableLights:
            device.DisableLights(Field<int32_t>(values, 0));
            return true;
        case Cmd_SetLight:
            device.SetLight(Field<int32_t>(values, 0), Field<GfxLight>(values, 1));
            return true;
        case Cmd_SetAmbient:
            device.SetAmbient(Floats(values, 0));
            return true;
        case Cmd_EnableFog:
            device.EnableFog(Field<FogSettings>(values, 0));
            return true;
        case Cmd_DisableFog:
            device.DisableFog();
            return true;
        case Cmd_IncrementSetPassCount:
            device.IncrementSetPassCount();
            return true;
        case Cmd_DeleteTexture:
            device.DeleteTexture(TextureID(Field<int64_t>(values, 0)));
            return true;
        case Cmd_BeginFrame:
            device.BeginFrame();
            return true;
        case Cmd_EndFrame:
            device.EndFrame();
            return true;
        case Cmd_FinishRendering:
            // The reply is sent only after this call has returned, so the waiting thread goes on
            // when the device has finished.
            device.FinishRendering();
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        case Cmd_SetGlobalDepthBias:
            device.SetGlobalDepthBias(Field<float>(values, 0), Field<float>(values, 1));
            return true;
        case Cmd_SetWireframe:
            device.SetWireframe(Field<int32_t>(values, 0) != 0);
            return true;
        case Cmd_IssuePluginEvent:
            device.IssuePluginEvent(Field<int32_t>(values, 0));
            return true;
        case Cmd_CreateIndexBuffer:
            // The sender knows the buffer only by its proxy. Later commands in the stream find the
            // real buffer there, and those that test for null skip their device call if creation
            // gave none.
            Field<ThreadedIndexBuffer*>(values, 0)->realBuffer = device.CreateIndexBuffer();
            stream.ReleaseReadData();
            return true;
        case Cmd_CreateVertexBuffer:
            Field<ThreadedVertexBuffer*>(values, 0)->realBuffer = device.CreateVertexBuffer();
            stream.ReleaseReadData();
            return true;
        case Cmd_UpdateIndexBuffer:
        case Cmd_UpdateVertexBuffer:
        {
            // The field holds the proxy at byte 0, then usage at 8, mode at 12, the 64-bit size at
            // 16, the flags at 24 and at 28 a word that is zero when no data follows. Without data
            // the device gets a null pointer together with the size. Bit 0 of the flags means that
            // the data was sent by address and not as bytes.
            const int32_t usage = Field<int32_t>(values, 0, 8);
            const int32_t mode = Field<int32_t>(values, 0, 12);
            const uint64_t size = Field<uint64_t>(values, 0, 16);
            const uint32_t flags = Field<uint32_t>(values, 0, 24);
            const void* data =
                Field<int32_t>(values, 0, 28) != 0 ? ReadBufferData(stream, int(size), (flags & 1u) != 0) : nullptr;
            // A buffer whose creation failed is never handed to the device; its data is still consumed.
            if (id == Cmd_UpdateIndexBuffer)
            {
                if (IndexBuffer* real = Field<ThreadedIndexBuffer*>(values, 0)->realBuffer)
                {
                    device.UpdateIndexBuffer(real, usage, mode, size_t(size), data, flags);
                }
            }
            else if (VertexBuffer* real = Field<ThreadedVertexBuffer*>(values, 0)->realBuffer)
            {
                device.UpdateVertexBuffer(real, usage, mode, size_t(size), data, flags);
            }
            return true;
        }
        // Begin, copy and end on the real buffer take place here in one go, with bytes that came
        // through the stream. The field holds the proxy at byte 0, the offset at 8 and the byte
        // count at 16.
        case Cmd_EndWriteIndices:
        case Cmd_EndWriteVertices:
        {
            const uint64_t offset = Field<uint64_t>(values, 0, 8);
            const uint64_t count = Field<uint64_t>(values, 0, 16);
            // Read ahead of the checks, so that an early return below still leaves the stream at
            // the next command.
            const void* data = ReadBufferData(stream, int(count), false);
            const bool indices = id == Cmd_EndWriteIndices;
            GfxBuffer* real = indices ? static_cast<GfxBuffer*>(Field<ThreadedIndexBuffer*>(values, 0)->realBuffer)
                                      : static_cast<GfxBuffer*>(Field<ThreadedVertexBuffer*>(values, 0)->realBuffer);
            if (real == nullptr)
            {
                return true;
            }
            const uint64_t capacity = real->GetBufferSize();
            // The first two comparisons keep the subtraction from wrapping below zero. With a
            // capacity of 100, an offset of 80 and a count of 30, the remaining 20 is less than 30
            // and the write is refused; an offset of 120 is already stopped by the first
            // comparison.
            if (capacity < offset || capacity < count || capacity - offset < count)
            {
                ErrorString(indices ? "Illegal offset/size in BeginWriteIndices()"
                                    : "Illegal offset/size in BeginWriteVertices()");
                return true;
            }
            void* destination = indices ? device.BeginWriteIndices(static_cast<IndexBuffer*>(real), offset, count)
                                        : device.BeginWriteVertices(static_cast<VertexBuffer*>(real), offset, count);
            // When the device gives no memory, the bytes are dropped and there is no end call, as
            // nothing was begun.
            if (destination != nullptr)
            {
                std::memcpy(destination, data, size_t(count));
                if (indices)
                {
                    device.EndWriteIndices(static_cast<IndexBuffer*>(real), count);
                }
                else
                {
                    device.EndWriteVertices(static_cast<VertexBuffer*>(real), count);
                }
            }
            return true;
        }
        // The proxy is freed on this side and in stream order, so commands ahead of this one can
        // still follow its address. No later command may name it.
        case Cmd_DeleteIndexBuffer:
        {
            ThreadedIndexBuffer* proxy = Field<ThreadedIndexBuffer*>(values, 0);
            if (proxy->realBuffer != nullptr)
            {
                device.DeleteIndexBuffer(proxy->realBuffer);
            }
            // Freed last, because the pointer to the real buffer is stored in the proxy.
            DeleteGfxThreadRecord(proxy);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_DeleteVertexBuffer:
        {
            ThreadedVertexBuffer* proxy = Field<ThreadedVertexBuffer*>(values, 0);
            if (proxy->realBuffer != nullptr)
            {
                device.DeleteVertexBuffer(proxy->realBuffer);
            }
            DeleteGfxThreadRecord(proxy);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_CreateRenderColorSurface:
        {
            ThreadedRenderSurface* record = Field<ThreadedRenderSurface*>(values, 0);
            // Skips the eight bytes of the texture id that open the field, so words[0] lies at
            // byte 8. The colour surface takes seven words from there and the depth surface six.
            const int32_t* words = static_cast<const int32_t*>(values[1]) + 2;
            record->realSurface =
                device.CreateRenderColorSurface(TextureID(Field<int64_t>(values, 1)), words[0], words[1], words[2],
                                                words[3], words[4], words[5], uint32_t(words[6]));
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_CreateRenderDepthSurface:
        {
            ThreadedRenderSurface* record = Field<ThreadedRenderSurface*>(values, 0);
            const int32_t* words = static_cast<const int32_t*>(values[1]) + 2;
            record->realSurface =
                device.CreateRenderDepthSurface(TextureID(Field<int64_t>(values, 1)), words[0], words[1], words[2],
                                                words[3], words[4], uint32_t(words[5]));
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_DestroyRenderSurface:
        {
            ThreadedRenderSurface* record = Field<ThreadedRenderSurface*>(values, 0);
            // Null when the surface was never made. The record still has to be freed in that case,
            // so only the device call depends on it.
            RenderSurfaceRef real = record->realSurface;
            if (real != nullptr)
            {
                device.DestroyRenderSurface(real);
            }
            DeleteGfxThreadRecord(record);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_DiscardContents:
        {
            RenderSurfaceRef real = Field<ThreadedRenderSurface*>(values, 0)->realSurface;
            if (real != nullptr)
            {
                device.DiscardContents(real);
            }
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_SetRenderTargets:
        {
            // A copy, since the record pointers in it are replaced below by real surfaces before
            // the device sees it.
            RenderTargetBinding binding = Field<RenderTargetBinding>(values, 0);
            const auto resolve = [](RenderSurfaceRef entry, RenderSurfaceRef backBuffer)
            {
                RenderSurfaceRef real =
                    entry != nullptr ? static_cast<ThreadedRenderSurface*>(entry)->realSurface : nullptr;
                // A null record and a record without a real surface both end up as the back
                // buffer, for the colour entries as well as for depth.
                return real != nullptr ? real : backBuffer;
            };
            // Limits the loop to the entries the array has: -1 becomes 0, and a count above
            // kMaxColorRenderTargets becomes that maximum.
            const int count = binding.colorCount < 0                        ? 0
                              : binding.colorCount > kMaxColorRenderTargets ? kMaxColorRenderTargets
                                                                            : binding.colorCount;
            for (int i = 0; i < count; ++i)
            {
                binding.color[i] = resolve(binding.color[i], device.GetBackBufferColorSurface());
            }
            binding.depth = resolve(binding.depth, device.GetBackBufferDepthSurface());
            device.SetRenderTargets(binding);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_DrawBuffers:
            DrawBuffersFromStream(stream, values);
            return true;
        case Cmd_GetVertexDeclaration:
        {
            ThreadedVertexDeclaration* declaration = Field<ThreadedVertexDeclaration*>(values, 0);
            // The real declaration is stored in the record, where DrawBuffersFromStream and the
            // dynamic buffer draw look for it.
            declaration->realDeclaration = device.GetVertexDeclaration(Field<VertexChannelLayout>(values, 1));
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_CreateComputeProgram:
        {
            ThreadedComputeProgram* program = Field<ThreadedComputeProgram*>(values, 0);
            const uint64_t size = Field<uint64_t>(values, 1);
            // The program is streamed into m_Scratch because the device takes it as one contiguous
            // block, and reading it in pieces does not ask the ring for that much space in one
            // run. The scratch bytes are needed only during the create call.
            m_Scratch.resize_uninitialized(size_t(size));
            stream.ReadStreamingData(m_Scratch.data(), uint32_t(size), 4, 4096);
            program->realProgram = device.CreateComputeProgram(m_Scratch.data(), size_t(size));
            ReleaseScratch();
            return true;
        }
        case Cmd_DestroyComputeProgram:
        {
            ThreadedComputeProgram* program = Field<ThreadedComputeProgram*>(values, 0);
            device.DestroyComputeProgram(program->realProgram);
            // The record goes after the device call, which takes the real program out of it.
            DeleteGfxThreadRecord(program);
            return true;
        }
        case Cmd_PrepareComputeProgram:
            device.PrepareComputeProgram(Field<ThreadedComputeProgram*>(values, 0)->realProgram);
            return true;
        case Cmd_DispatchComputeProgram:
            device.DispatchComputeProgram(Field<ThreadedComputeProgram*>(values, 0)->realProgram,
                                          Field<int32_t>(values, 1), Field<int32_t>(values, 2),
                                          Field<int32_t>(values, 3));
            return true;
        case Cmd_CreateComputeConstantBuffers:
        // Both commands carry a count and then that many record pointers, so the reading and the
        // limit check are shared and the paths part only afterwards.
        case Cmd_DestroyComputeConstantBuffers:
        {
            const int32_t count = Field<int32_t>(values, 0);
            constexpr int32_t kMaxBuffers = 16;
            ThreadedConstantBuffer* records[kMaxBuffers] = {};
            // The whole payload is read whatever the count, so the stream stays in step.
            for (int32_t i = 0; i < count; ++i)
            {
                ThreadedConstantBuffer* record = stream.ReadValueType<ThreadedConstantBuffer*>();
                if (i < kMaxBuffers)
                {
                    records[i] = record;
                }
            }
            // The pointers have been copied into records by now, so nothing below depends on the
            // stream.
            stream.ReleaseReadData();
            // With a count of 20, all 20 pointers have been consumed and 16 of them kept, but the
            // command is reported and has no effect on the device or the records.
            if (count < 0 || count > kMaxBuffers)
            {
                ErrorString("Compute constant buffers: more than 16 in one command; none were made or destroyed");
                return true;
            }
            ConstantBufferHandle handles[kMaxBuffers] = {};
            if (id == Cmd_CreateComputeConstantBuffers)
            {
                uint32_t sizes[kMaxBuffers] = {};
                for (int32_t i = 0; i < count; ++i)
                {
                    // A null record keeps its place with a size of 0, so that handles[i] still
                    // belongs to records[i] after the call.
                    sizes[i] = records[i] != nullptr ? uint32_t(records[i]->size) : 0u;
                }
                device.CreateComputeConstantBuffers(count, sizes, handles);
                for (int32_t i = 0; i < count; ++i)
                {
                    if (records[i] != nullptr)
                    {
                        records[i]->realBuffer = handles[i];
                    }
                }
                return true;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                if (records[i] != nullptr)
                {
                    // The handle is copied out before its record is freed, because the device call
                    // comes after the loop and needs the handles alone.
                    handles[i] = records[i]->realBuffer;
                    DeleteGfxThreadRecord(records[i]);
                }
            }
            device.DestroyComputeConstantBuffers(count, handles);
            return true;
        }
        case Cmd_SetStereoTarget:
            device.SetStereoTarget(Field<int32_t>(values, 0));
            return true;
        case Cmd_CreateTextureCombiners:
        {
            ThreadedTextureCombiners* record = Field<ThreadedTextureCombiners*>(values, 0);
            // The sheet is never passed on this path: the stage values arrive with each use.
            record->realCombiners =
                device.CreateTextureCombiners(Field<int32_t>(values, 1), record->stages, nullptr,
                                              Field<uint8_t>(values, 1, 4) != 0, Field<uint8_t>(values, 1, 5) != 0);
            // The second field held the stage count at byte 0 and two flags at bytes 4 and 5. The
            // combiners are now in the record, where Cmd_SetTextureCombiners finds them.
            return true;
        }
        case Cmd_DeleteTextureCombiners:
        {
            ThreadedTextureCombiners* record = Field<ThreadedTextureCombiners*>(values, 0);
            if (record->realCombiners != nullptr)
            {
                device.DeleteTextureCombiners(record->realCombiners);
            }
            // The stage array is an allocation of its own, reachable only through the record, so
            // it has to be freed before the record is.
            if (record->stages != nullptr)
            {
                FreeGfxThreadRecord(record->stages);
            }
            DeleteGfxThreadRecord(record);
            return true;
        }
        case Cmd_SetTextureCombiners:
            SetTextureCombiners(stream, Field<const ThreadedTextureCombiners*>(values, 0));
            stream.ReleaseReadData();
            return true;
        case Cmd_SetTexture:
            SetTextureFromStream(values);
            return true;
        case Cmd_SetTextureParams:
            // One field holds the texture id at byte 0, integers at 8, 12, 16 and 20, a flag byte
            // at 24 and a last integer at 28.
            device.SetTextureParams(TextureID(Field<int64_t>(values, 0)), Field<int32_t>(values, 0, 8),
                                    Field<int32_t>(values, 0, 12), Field<int32_t>(values, 0, 16),
                                    Field<int32_t>(values, 0, 20), Field<uint8_t>(values, 0, 24) != 0,
                                    Field<int32_t>(values, 0, 28));
            stream.ReleaseReadData();
            return true;
        case Cmd_ApplyShaderProperties:
            ApplyPropertiesFromStream(stream, values);
            return true;
        case Cmd_CreateGpuProgram:
        {
            // All three addresses lie in the sender's memory: the source text, the build result
            // and the place for the program pointer. They have to stay valid until the reply,
            // which is why this command is one the sender waits for.
            const char* text = Field<const char*>(values, 0);
            ProgramBuildResult* output = Field<ProgramBuildResult*>(values, 0, 8);
            GpuProgram** result = Field<GpuProgram**>(values, 0, 16);
            *result = device.CreateGpuProgram(std::string(text != nullptr ? text : ""), *output);
            // The waiting thread reads the program only after the reply.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        }
        case Cmd_SetShadersMainThread:
            SetShadersFromStream(stream, values);
            return true;
        case Cmd_DestroySubProgram:
            device.DestroySubProgram(Field<Prismark::SubProgram*>(values, 0));
            return true;
        case Cmd_RegisterConstantBuffer:
            device.RegisterConstantBuffer(Field<int32_t>(values, 0), Field<int32_t>(values, 1));
            return true;
        case Cmd_EndAllAsyncVertexWrites:
            device.EndAllAsyncVertexWrites();
            stream.ReleaseReadData();
            return true;
        case Cmd_EndAsyncVertexWrite:
            device.FinishAsyncVertexWrite(Field<uint32_t>(values, 0));
            return true;
        case Cmd_BeginAsyncVertexWrites:
        {
            // Each request takes 32 bytes in the stream, so three of them take 96. The address of
            // the job function is passed on unchanged.
            JobFunc* function = Field<JobFunc*>(values, 0);
            const uint8_t* records = static_cast<const uint8_t*>(
                stream.GetReadDataPointer(uint32_t(std::max(Field<int32_t>(values, 1), 0)) * 32u, 8));
            // A reservation the stream refused (and reported) has no records to read.
            const int32_t count = records != nullptr ? std::max(Field<int32_t>(values, 1), 0) : 0;
            // The requests are copied because their buffer pointers must be replaced. The copies
            // live until the end of this case, so the device cannot rely on this array after the
            // call returns.
            std::vector<VertexWriteRequest> requests(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
            {
                std::memcpy(&requests[size_t(i)], records + size_t(i) * 32, sizeof(VertexWriteRequest));
                const ThreadedVertexBuffer* proxy =
                    static_cast<const ThreadedVertexBuffer*>(requests[size_t(i)].buffer);
                // In the stream the buffer member holds the address of a proxy. A missing proxy,
                // or one without a real buffer, becomes a null buffer; the request itself stays in
                // the list, so the count does not change.
                requests[size_t(i)].buffer = proxy != nullptr ? proxy->realBuffer : nullptr;
            }
            device.BeginAsyncVertexWrites(function, requests.data(), count);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_BeginDynamicBatching:
        {
            // The bindings open the field, followed by two words at bytes 40 and 44, the
            // declaration proxy at 48, two 64-bit numbers at 56 and 64 and an integer at 72. The
            // 64-bit numbers are narrowed to 32 bits and have to fit.
            const ShaderChannelBindings bindings = Field<ShaderChannelBindings>(values, 0);
            const ThreadedVertexDeclaration* declaration = Field<const ThreadedVertexDeclaration*>(values, 0, 48);
            device.BeginDynamicBatching(bindings, Field<uint32_t>(values, 0, 40), Field<uint32_t>(values, 0, 44),
                                        declaration != nullptr ? declaration->realDeclaration : nullptr,
                                        int32_t(Field<int64_t>(values, 0, 56)), int32_t(Field<int64_t>(values, 0, 64)),
                                        Field<int32_t>(values, 0, 72));
            return true;
        }
        case Cmd_AddStaticBatchStats:
            device.AddStaticBatchStats(Ints(values, 0)[0], Ints(values, 0)[1], Ints(values, 0)[2]);
            stream.ReleaseReadData();
            return true;
        case Cmd_AddDynamicBatchStats:
            device.AddDynamicBatchStats(Ints(values, 0)[0], Ints(values, 0)[1], Ints(values, 0)[2]);
            return true;
        case Cmd_DynamicBatchMesh:
        {
            // The matrix fills bytes 0 to 63 and the vertex description starts at 64. The next
            // number is read at byte 160, which leaves 160 - 64 = 96 bytes for the description. If
            // the type outgrows them, the writer's layout has to change too.
            static_assert(sizeof(VertexBufferData) <= 96, "the mesh record holds the vertex description");
            VertexBufferData vertices;
            std::memcpy(static_cast<void*>(&vertices), static_cast<const uint8_t*>(values[0]) + 64,
                        sizeof(VertexBufferData));
            // The indices arrive as an address and not as bytes, so the sender has to keep them in
            // place until this command has run.
            device.DynamicBatchMesh(MatrixField(values, 0), vertices, Field<int32_t>(values, 0, 160),
                                    Field<int32_t>(values, 0, 164), Field<const uint16_t*>(values, 0, 168),
                                    Field<int32_t>(values, 0, 176), Field<uint32_t>(values, 0, 180));
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_DynamicBatchInstances:
        {
            // The payload is an array of template pointers, then a word count, then that many
            // 32-bit words of instance data.
            const int32_t templateCount = std::max(Field<int32_t>(values, 0), 0);
            const auto* templates = static_cast<const BatchInstanceTemplate* const*>(
                stream.GetReadDataPointer(uint32_t(templateCount) * 8u, 8));
            const int32_t words = std::max(stream.ReadValueType<int32_t>(), 0);
            const void* instances = stream.GetReadDataPointer(uint32_t(words) * 4u, 4);
            // Only whole instances are handed on, so nothing past the words is read.
            const int32_t instanceCount = words / int32_t(sizeof(BatchInstanceData) / 4);
            device.DynamicBatchInstances(templates, templateCount, static_cast<const BatchInstanceData*>(instances),
                                         instanceCount);
            // Templates and instances are both used in place, so the space can go back only after
            // the device call.
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_DynamicBatchGeometry:
            // The matrix fills the first 64 bytes. The vertex address is at 64 and the index
            // address at 80, each with an integer behind it at 72 and 88, and a last word is at
            // 92. Bytes 76 to 79 are not read, which keeps the second address on an 8-byte
            // boundary.
            device.DynamicBatchGeometry(MatrixField(values, 0), Field<const void*>(values, 0, 64),
                                        Field<int32_t>(values, 0, 72), Field<const uint16_t*>(values, 0, 80),
                                        Field<int32_t>(values, 0, 88), Field<uint32_t>(values, 0, 92));
            stream.ReleaseReadData();
            return true;
        case Cmd_EndDynamicBatching:
            device.EndDynamicBatching(TransformType(Field<int32_t>(values, 0)));
            stream.ReleaseReadData();
            return true;
        case Cmd_ReleaseSharedMeshData:
            // The reference is dropped in stream order, so commands ahead of this one have
            // finished with the data. The memory label has to be the one the data was allocated
            // under, which is why meshes and textures have separate commands.
            ThreadSharedObject::Release(Field<const ThreadSharedObject*>(values, 0), kMemVertexData);
            return true;
        case Cmd_ReleaseSharedTextureData:
            ThreadSharedObject::Release(Field<const ThreadSharedObject*>(values, 0), kMemTexture);
            return true;
        case Cmd_CreateGPUSkinPoseBuffer:
            Field<ThreadedGPUSkinPoseBuffer*>(values, 0)->realBuffer = device.CreateGPUSkinPoseBuffer();
            stream.ReleaseReadData();
            return true;
        case Cmd_DeleteGPUSkinPoseBuffer:
        {
            // Same order as for the other buffers: the real object first, then the proxy that
            // holds its address.
            ThreadedGPUSkinPoseBuffer* proxy = Field<ThreadedGPUSkinPoseBuffer*>(values, 0);
            if (proxy->realBuffer != nullptr)
            {
                device.DeleteGPUSkinPoseBuffer(proxy->realBuffer);
            }
            DeleteGfxThreadRecord(proxy);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_UpdateSkinPoseBuffer:
        {
            const int32_t bones = std::max(Field<int32_t>(values, 1), 0);
            // A bone is one 4x4 float matrix of 64 bytes, so 30 bones take 1920. The matrices are
            // read before the buffer is looked at, which keeps the stream in step when the real
            // buffer was never made.
            const void* data = ReadBufferData(stream, bones * 64, false);
            if (GPUSkinPoseBuffer* real = Field<ThreadedGPUSkinPoseBuffer*>(values, 0)->realBuffer)
            {
                device.UpdateSkinPoseBuffer(real, static_cast<const Matrix4x4f*>(data), bones);
            }
            // The data may lie in the ring or in m_Scratch, depending on its size, so both are
            // given back once the device is done. The texture uploads below end in the same way.
            stream.ReleaseReadData();
            ReleaseScratch();
            return true;
        }
        case Cmd_SkinOnGPU:
        {
            // One field carries four proxies: the source buffer at byte 0 with its stride at 8,
            // the weights at 16, the pose at 24 and the destination at 32. The numbers follow at
            // 40, 44 and 48, with a flag byte at 52.
            const auto* sourceProxy = Field<const ThreadedVertexBuffer*>(values, 0);
            const auto* weights = Field<const ThreadedVertexBuffer*>(values, 0, 16);
            const auto* pose = Field<const ThreadedGPUSkinPoseBuffer*>(values, 0, 24);
            const auto* destination = Field<const ThreadedVertexBuffer*>(values, 0, 32);
            VertexStreamSource source;
            source.buffer = sourceProxy != nullptr ? sourceProxy->realBuffer : nullptr;
            source.stride = Field<uint32_t>(values, 0, 8);
            const bool made = source.buffer != nullptr && weights != nullptr && weights->realBuffer != nullptr &&
                              pose != nullptr && pose->realBuffer != nullptr && destination != nullptr &&
                              destination->realBuffer != nullptr;
            // Skinning needs all four real buffers, so a single one that is missing cancels the
            // call.
            if (made)
            {
                device.SkinOnGPU(source, weights->realBuffer, pose->realBuffer, destination->realBuffer,
                                 Field<int32_t>(values, 0, 40), Field<int32_t>(values, 0, 44),
                                 Field<uint32_t>(values, 0, 48), Field<uint8_t>(values, 0, 52) != 0);
            }
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_ResolveColorSurface:
        {
            RenderSurfaceRef source = RealSurface(Field<RenderSurfaceRef>(values, 0));
            RenderSurfaceRef destination = RealSurface(Field<RenderSurfaceRef>(values, 1));
            // Both ends are required here. The two commands below differ in that they accept a
            // null record for either surface.
            if (source != nullptr && destination != nullptr)
            {
                device.ResolveColorSurface(source, destination);
            }
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_ResolveDepthIntoTexture:
        case Cmd_GrabIntoRenderTexture:
        {
            const RenderSurfaceRef colorRecord = Field<RenderSurfaceRef>(values, 0);
            // The two commands pack the second record differently: the grab has it at byte 8 of
            // its first field, while the depth resolve has it in a field of its own.
            const RenderSurfaceRef depthRecord = Field<RenderSurfaceRef>(
                values, id == Cmd_GrabIntoRenderTexture ? 0 : 1, id == Cmd_GrabIntoRenderTexture ? 8 : 0);
            RenderSurfaceRef color = RealSurface(colorRecord);
            RenderSurfaceRef depth = RealSurface(depthRecord);
            // A null record stands for no surface; a record whose surface was never made stops the call.
            if ((colorRecord == nullptr || color != nullptr) && (depthRecord == nullptr || depth != nullptr))
            {
                if (id == Cmd_ResolveDepthIntoTexture)
                {
                    device.ResolveDepthIntoTexture(color, depth);
                }
                else
                {
                    device.GrabIntoRenderTexture(color, depth, Field<int32_t>(values, 0, 16),
                                                 Field<int32_t>(values, 0, 20), Field<int32_t>(values, 0, 24),
                                                 Field<int32_t>(values, 0, 28));
                }
            }
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_SetSurfaceFlags:
            if (RenderSurfaceRef surface = RealSurface(Field<RenderSurfaceRef>(values, 0)))
            {
                device.SetSurfaceFlags(surface, Field<int32_t>(values, 1), Field<int32_t>(values, 2));
            }
            stream.ReleaseReadData();
            return true;
        case Cmd_RegisterNativeTexture:
            device.RegisterNativeTexture(TextureID(Field<int64_t>(values, 0)), Field<uint64_t>(values, 0, 8));
            stream.ReleaseReadData();
            return true;
        case Cmd_UnregisterNativeTexture:
            device.UnregisterNativeTexture(TextureID(Field<int64_t>(values, 0)));
            stream.ReleaseReadData();
            return true;
        case Cmd_UploadTexture2D:
        {
            // The size is at byte 12 and the flags are at byte 32. Both are needed before the data
            // can be read, because they decide how much there is and whether it was sent by
            // address.
            const int32_t size = Field<int32_t>(values, 0, 12);
            const uint32_t flags = Field<uint32_t>(values, 0, 32);
            const void* data = ReadBufferData(stream, size, (flags & 1u) != 0);
            device.UploadTexture2D(TextureID(Field<int64_t>(values, 0)), Field<int32_t>(values, 0, 8), data, size,
                                   Field<int32_t>(values, 0, 16), Field<int32_t>(values, 0, 20),
                                   Field<int32_t>(values, 0, 24), Field<int32_t>(values, 0, 28), flags,
                                   Field<int32_t>(values, 0, 36), Field<int32_t>(values, 0, 40));
            stream.ReleaseReadData();
            ReleaseScratch();
            return true;
        }
        case Cmd_UploadTextureSubData2D:
        {
            const int32_t size = Field<int32_t>(values, 0, 8);
            const void* data = ReadBufferData(stream, size, false);
            // Steps over twelve bytes, the 8-byte texture id and the 4-byte size. This command has
            // no flags, so its data is never taken by address.
            const int32_t* words = Ints(values, 0) + 3;
            device.UploadTextureSubData2D(TextureID(Field<int64_t>(values, 0)), data, size, words[0], words[1],
                                          words[2], words[3], words[4], words[5], words[6]);
            stream.ReleaseReadData();
            ReleaseScratch();
            return true;
        }
        case Cmd_UploadTextureCube:
        case Cmd_UploadTexture3D:
        {
            const int32_t size = Field<int32_t>(values, 0, 8);
            const int32_t* words = Ints(values, 0) + 3;
            // The volume texture has one more integer ahead of its flags, so they are at byte 12 +
            // 5 * 4 = 32 instead of 12 + 4 * 4 = 28. Taking the wrong one would misread whether
            // the data comes by address.
            const uint32_t flags = uint32_t(id == Cmd_UploadTextureCube ? words[4] : words[5]);
            const void* data = ReadBufferData(stream, size, (flags & 1u) != 0);
            const TextureID texture = TextureID(Field<int64_t>(values, 0));
            if (id == Cmd_UploadTextureCube)
            {
                device.UploadTextureCube(texture, data, size, words[0], words[1], words[2], words[3], flags, words[5]);
            }
            else
            {
                device.UploadTexture3D(texture, data, size, words[0], words[1], words[2], words[3], words[4], flags);
            }
            stream.ReleaseReadData();
            ReleaseScratch();
            return true;
        }
        case Cmd_QueryTextureValues:
        {
            // Five integers follow the 8-byte address, from byte 8 to 27. The address for the
            // results is at byte 32, in memory the sender has to keep until the reply.
            const int32_t* words = Ints(values, 0) + 2;
            device.QueryTextureValues(Field<const void*>(values, 0), words[0], words[1], words[2], words[3], words[4],
                                      Field<int32_t*>(values, 0, 32));
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        }
        case Cmd_UploadTextureBlock:
        {
            const int32_t size = Field<int32_t>(values, 0, 20);
            // A size of 0 means that no block was written, so nothing may be read either. SkipTail
            // makes the same distinction.
            const void* data = size != 0 ? ReadBufferData(stream, size, false) : nullptr;
            device.UploadTextureBlock(Field<const void*>(values, 0), Field<int32_t>(values, 0, 8),
                                      Field<int32_t>(values, 0, 12), Field<int32_t>(values, 0, 16), data, size,
                                      Field<int32_t>(values, 0, 24));
            stream.ReleaseReadData();
            ReleaseScratch();
            return true;
        }
        case Cmd_HandleInvalidState:
            *Field<uint8_t*>(values, 0) = device.HandleInvalidState() ? 1 : 0;
            // The answer has been written through the sender's pointer by now, so the woken thread
            // can read it at once.
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        case Cmd_ImmediateVertex:
            device.ImmediateVertex(Floats(values, 0)[0], Floats(values, 0)[1], Floats(values, 0)[2]);
            stream.ReleaseReadData();
            return true;
        case Cmd_ImmediateNormal:
            device.ImmediateNormal(Floats(values, 0)[0], Floats(values, 0)[1], Floats(values, 0)[2]);
            stream.ReleaseReadData();
            return true;
        case Cmd_ImmediateColor:
            device.ImmediateColor(Floats(values, 0)[0], Floats(values, 0)[1], Floats(values, 0)[2],
                                  Floats(values, 0)[3]);
            stream.ReleaseReadData();
            return true;
        case Cmd_ImmediateTexCoordAll:
            device.ImmediateTexCoordAll(Floats(values, 0)[0], Floats(values, 0)[1], Floats(values, 0)[2]);
            stream.ReleaseReadData();
            return true;
        case Cmd_ImmediateTexCoord:
            // The first field selects the coordinate set by number, and the second holds its three
            // floats.
            device.ImmediateTexCoord(Field<int32_t>(values, 0), Floats(values, 1)[0], Floats(values, 1)[1],
                                     Floats(values, 1)[2]);
            stream.ReleaseReadData();
            return true;
        case Cmd_DynamicVBOChunk:
            // The bytes go from the stream into the device's own dynamic buffer, which the draw
            // command below also uses. A chunk therefore has to come ahead of the draw that needs
            // it.
            DynamicVBOChunk(stream, &device.GetDynamicVBO());
            return true;
        case Cmd_DynamicVBODraw:
            DynamicVBODraw(stream, &device.GetDynamicVBO());
            return true;
        case Cmd_ImmediateBegin:
        {
            ShaderChannelBindings bindings;
            const bool hasBindings = Field<int32_t>(values, 0, 4) == 1;
            if (hasBindings)
            {
                bindings = ReadChannelRecord(stream);
            }
            device.ImmediateBegin(Field<int32_t>(values, 0), hasBindings ? &bindings : nullptr);
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_ImmediateEnd:
            device.ImmediateEnd();
            stream.ReleaseReadData();
            return true;
        case Cmd_ReadbackImage:
        {
            // Four integers are followed by the address of the image at byte 16 and the address of
            // a result byte at 24. Both lie in the sender's memory and are written before the
            // signal.
            const int32_t* words = Ints(values, 0);
            const bool done =
                device.ReadbackImage(words[0], words[1], words[2], words[3], *Field<GfxReadbackImage*>(values, 0, 16));
            *Field<uint8_t*>(values, 0, 24) = done ? 1 : 0;
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        }
        case Cmd_ReadbackTexture:
        {
            // The image address takes the first eight bytes and six integers follow, so the
            // address of the result byte is at 8 + 6 * 4 = 32.
            const int32_t* words = Ints(values, 0) + 2;
            const bool done = device.ReadbackTexture(*Field<GfxReadbackImage*>(values, 0), words[0], words[1], words[2],
                                                     words[3], words[4], words[5]);
            *Field<uint8_t*>(values, 0, 32) = done ? 1 : 0;
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        }
        case Cmd_ReservedSyncOp:
            device.ReservedSyncOp(Field<int64_t>(values, 0));
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        case Cmd_ResetFrameStats:
            device.ResetFrameStats();
            return true;
        case Cmd_BeginFrameStats:
            device.GetFrameStats().BeginFrameTimer();
            // Only the time spent executing counts: the wait for commands starts again from 0.
            (m_MainStream != nullptr ? *m_MainStream : stream).ResetReaderSleepTime();
            return true;
        case Cmd_EndFrameStats:
        {
            GfxDeviceStats& stats = device.GetFrameStats();
            stats.EndFrameTimer();
            // Takes out the time the reader slept since Cmd_BeginFrameStats reset it, so a frame
            // timed at 16 with 4 spent waiting is stored as 12. The main stream is asked even if
            // the command came from a list, and it has to be the stream that was reset.
            stats.m_FrameTime -= float((m_MainStream != nullptr ? *m_MainStream : stream).GetReaderSleepTime());
            return true;
        }
        case Cmd_SaveStats:
            device.SaveStats();
            return true;
        case Cmd_RestoreStats:
            device.RestoreStats();
            return true;
        case Cmd_SetComputeBufferData:
        {
            const uint64_t size = Field<uint64_t>(values, 1);
            // The device takes the data as one contiguous block, so it is gathered in m_Scratch
            // first and dropped once the call returns.
            m_Scratch.resize_uninitialized(size_t(size));
            stream.ReadStreamingData(m_Scratch.data(), uint32_t(size), 4, 4096);
            device.SetComputeBufferData(ComputeBufferID(Field<int64_t>(values, 0)), m_Scratch.data(), size_t(size));
            ReleaseScratch();
            return true;
        }
        case Cmd_GetComputeBufferData:
            // The payload holds the size before the destination; the device takes them the other way.
            device.GetComputeBufferData(ComputeBufferID(Field<int64_t>(values, 0)), Field<void*>(values, 2),
                                        size_t(Field<uint64_t>(values, 1)));
            // The device has written to the sender's memory by now. Signalling earlier would let
            // the sender read or free the destination too soon.
            stream.ReleaseReadData();
            m_ReplySemaphore.Signal();
            return true;
        case Cmd_CopyComputeBufferCount:
            device.CopyComputeBufferCount(ComputeBufferID(Field<int64_t>(values, 0)),
                                          ComputeBufferID(Field<int64_t>(values, 1)), Field<uint32_t>(values, 2));
            return true;
        case Cmd_SetRandomWriteTargetTexture:
            device.SetRandomWriteTargetTexture(Field<int32_t>(values, 0), TextureID(Field<int64_t>(values, 1)));
            return true;
        case Cmd_SetRandomWriteTargetBuffer:
            device.SetRandomWriteTargetBuffer(Field<int32_t>(values, 0), ComputeBufferID(Field<int64_t>(values, 1)));
            return true;
        case Cmd_ClearRandomWriteTargets:
            device.ClearRandomWriteTargets();
            return true;
        case Cmd_CreateComputeBuffer:
            device.CreateComputeBuffer(ComputeBufferID(Field<int64_t>(values, 0)), size_t(Field<uint64_t>(values, 1)),
                                       size_t(Field<uint64_t>(values, 2)), Field<uint32_t>(values, 3));
            return true;
        case Cmd_DestroyComputeBuffer:
            device.DestroyComputeBuffer(ComputeBufferID(Field<int64_t>(values, 0)));
            return true;
        case Cmd_UpdateComputeConstantBuffers:
            UpdateComputeConstantBuffers(stream, Field<int32_t>(values, 0), Field<uint32_t>(values, 1));
            stream.ReleaseReadData();
            return true;
        case Cmd_UpdateComputeResources:
            UpdateComputeResources(stream, Field<int32_t>(values, 0));
            stream.ReleaseReadData();
            return true;
        case Cmd_DrawNullGeometry:
            device.DrawNullGeometry(Field<int32_t>(values, 0), Field<int32_t>(values, 1), Field<int32_t>(values, 2));
            return true;
        case Cmd_DrawNullGeometryIndirect:
            device.DrawNullGeometryIndirect(Field<int32_t>(values, 0), ComputeBufferID(Field<int64_t>(values, 1)),
                                            Field<int32_t>(values, 2));
            return true;
        case Cmd_SetTextureName:
        case Cmd_SetRenderSurfaceName:
        case Cmd_SetVertexBufferName:
        case Cmd_SetIndexBufferName:
        case Cmd_SetGpuProgramName:
            SetObjectName(stream, id, values);
            return true;
        case Cmd_SetCameraStereoMode:
            device.SetCameraStereoMode(Field<int32_t>(values, 0));
            stream.ReleaseReadData();
            return true;
        case Cmd_CallDisplayList:
            // Switches the current stream to the list's bytes, so the next command no longer comes
            // from the stream passed in here. RunLoop copes with this by taking m_CurrentStream
            // again on every turn.
            CallDisplayList(stream, Field<ThreadedDisplayList*>(values, 0));
            return true;
        case Cmd_DisplayListEnd:
            EndDisplayList();
            return true;
        default:
            // Nothing beyond the fixed fields has been read for such an id, so the caller can
            // still skip its payload.
            return false;
    }
}

void GfxDeviceWorker::SetTextureCombiners(ThreadedStreamBuffer& stream, const ThreadedTextureCombiners* record)
{
    // The count is taken from the record and not from the stream, so it has to equal the count the
    // writer used. A null record counts as no stages and reserves nothing.
    const uint32_t stages = record != nullptr ? uint32_t(std::max(record->stageCount, 0)) : 0u;
    // Each stage has 16 bytes of binding and 16 of scale and offset, but they are stored as two
    // arrays and not interleaved. For three stages the bindings fill bytes 0 to 47 and the scales
    // 48 to 95; the 48 bytes of colours are a reservation of their own.
    const uint8_t* bindingsAndScales = static_cast<const uint8_t*>(stream.GetReadDataPointer(stages * 32u, 16));
    const Vector4f* colors = static_cast<const Vector4f*>(stream.GetReadDataPointer(stages * 16u, 4));
    // A record whose combiners were never made on this device has nothing to set.
    if (record == nullptr || record->realCombiners == nullptr || stages > kMaxTextureCombinerStages)
    {
        return;
    }
    const auto* bindings = reinterpret_cast<const Prismark::TexEnvBindingValue*>(bindingsAndScales);
    const float* scaleOffsets = reinterpret_cast<const float*>(bindingsAndScales + stages * 16u);
    // Has room for kMaxTextureCombinerStages matrices, which the check above guarantees to be
    // enough. Entries from stages on are not filled in.
    Matrix4x4f matrices[kMaxTextureCombinerStages];
    for (uint32_t i = 0; i < stages; ++i)
    {
        const float* scaleOffset = scaleOffsets + i * 4;
        matrices[i].SetIdentity();
        // Turns four floats into a texture matrix. For (2, 3, 0.5, 0.25) the diagonal gets 2 and 3
        // and the last column 0.5 and 0.25, which scales the coordinates first and shifts them
        // afterwards.
        matrices[i].Get(0, 0) = scaleOffset[0];
        matrices[i].Get(1, 1) = scaleOffset[1];
        matrices[i].Get(0, 3) = scaleOffset[2];
        matrices[i].Get(1, 3) = scaleOffset[3];
    }
    // Bindings and colours still point into the stream, and the matrices are local. The caller
    // releases the stream space after this returns.
    static_cast<GfxThreadableDevice*>(m_Device)->SetTextureCombinersThreadable(record->realCombiners, bindings,
                                                                               matrices, colors);
}

// Payload: for each buffer a record pointer and three words, then a 64-bit size and the data that
// all the buffers share. Everything is consumed before the count is judged.
void GfxDeviceWorker::UpdateComputeConstantBuffers(ThreadedStreamBuffer& stream, int32_t count, uint32_t bindMask)
{
    constexpr int32_t kMaxBuffers = 16;
    ConstantBufferHandle handles[kMaxBuffers] = {};
    // Turns the words of each entry into one array per word. Entry 2 with words 64, 128 and 1
    // gives arrays[0][2] = 64, arrays[1][2] = 128 and arrays[2][2] = 1.
    uint32_t arrays[3][kMaxBuffers] = {};
    // Every entry is read whatever the count, so the stream stays in step.
    for (int32_t i = 0; i < count; ++i)
    {
        const ThreadedConstantBuffer* record = stream.ReadValueType<const ThreadedConstantBuffer*>();
        const uint32_t* words = static_cast<const uint32_t*>(stream.GetReadDataPointer(12, 4));
        if (i < kMaxBuffers && words != nullptr)
        {
            // A null record leaves an empty handle in its place, so the positions still match the
            // arrays.
            handles[i] = record != nullptr ? record->realBuffer : ConstantBufferHandle();
            for (int a = 0; a < 3; ++a)
            {
                arrays[a][i] = words[a];
            }
        }
    }
    const uint64_t size = stream.ReadValueType<uint64_t>();
    // The data is gathered in m_Scratch so that the offsets of the buffers refer to one contiguous
    // block.
    m_Scratch.resize_uninitialized(size_t(size));
    stream.ReadStreamingData(m_Scratch.data(), uint32_t(size), 4, 4096);
    // Judged only now, when the entries and the data have all been read, so that a refused update
    // still leaves the stream at the next command.
    if (count < 0 || count > kMaxBuffers)
    {
        ErrorString("Compute constant buffers: more than 16 in one update; none were updated");
    }
    else
    {
        // The device takes the first two per-buffer arrays: sizes and offsets into the data.
        m_Device->UpdateComputeConstantBuffers(count, handles, bindMask, arrays[0], arrays[1], m_Scratch.data());
    }
    ReleaseScratch();
}

// Reads four counted lists in the order they were written: textures, samplers, buffers and write
// buffers. The first count comes from the fixed fields and the other three from the payload, each
// just ahead of its list.
void GfxDeviceWorker::UpdateComputeResources(ThreadedStreamBuffer& stream, int32_t firstCount)
{
    constexpr int32_t kMax = ComputeResources::kMaxEntries;
    ComputeResources resources;
    bool fits = true;
    // Reads one list of entries made of a 64-bit handle, a second 64-bit value if seconds is
    // given, and a 32-bit word. Entries past kMax are read and dropped, so the arrays are not
    // overrun and the next count is still found.
    const auto readPairs = [&](int32_t count, uint64_t* handles, uint64_t* seconds, int32_t* words)
    {
        // Once false it stays false, so one list that is too long rejects the whole update even if
        // the later ones fit.
        fits = fits && count >= 0 && count <= kMax;
        for (int32_t i = 0; i < count; ++i)
        {
            // Separate statements fix the order of the reads. As arguments of a single call their
            // order would be unspecified, and the fields could be swapped.
            const uint64_t handle = stream.ReadValueType<uint64_t>();
            const uint64_t second = seconds != nullptr ? stream.ReadValueType<uint64_t>() : 0;
            const int32_t word = stream.ReadValueType<int32_t>();
            if (i < kMax)
            {
                handles[i] = handle;
                if (seconds != nullptr)
                {
                    seconds[i] = second;
                }
                words[i] = word;
            }
        }
    };
    resources.textureCount = firstCount;
    readPairs(firstCount, resources.textures, nullptr, resources.textureUnits);
    resources.samplerCount = stream.ReadValueType<int32_t>();
    fits = fits && resources.samplerCount >= 0 && resources.samplerCount <= kMax;
    // Samplers are single words without a handle, so they do not go through readPairs, but they
    // follow the same limit.
    for (int32_t i = 0; i < resources.samplerCount; ++i)
    {
        const int32_t word = stream.ReadValueType<int32_t>();
        if (i < kMax)
        {
            resources.samplers[i] = word;
        }
    }
    resources.bufferCount = stream.ReadValueType<int32_t>();
    readPairs(resources.bufferCount, resources.buffers, nullptr, resources.bufferUnits);
    resources.writeBufferCount = stream.ReadValueType<int32_t>();
    // Write buffers carry one more 64-bit value per entry than the other lists, which is why this
    // call alone passes an array for it.
    readPairs(resources.writeBufferCount, resources.writeBuffers, resources.writeCounters, resources.writeBufferUnits);
    // Nothing has reached the device up to here, so a refused update leaves its bindings as they
    // were and no list is bound in part.
    if (!fits)
    {
        ErrorString("Compute resources: more than 16 of one kind in one update; none were bound");
        return;
    }
    m_Device->UpdateComputeResources(resources);
}

void GfxDeviceWorker::SetObjectName(ThreadedStreamBuffer& stream, uint32_t id, const void* const* values)
{
    // The length is at byte 8, behind the 8-byte object reference. The text is read before the
    // object is looked at, so a name for an object that was never made is consumed all the same.
    const char* name = ReadGfxCommandText(stream, Field<uint32_t>(values, 0, 8));
    if (name == nullptr)
    {
        return;
    }
    GfxDevice& device = *m_Device;
    switch (id)
    {
        case Cmd_SetTextureName:
            device.SetTextureName(TextureID(Field<int64_t>(values, 0)), name);
            break;
        case Cmd_SetRenderSurfaceName:
            // Surfaces and buffers are named through their proxies and are skipped when no real
            // object exists. Textures go by id, and GPU programs by the real pointer.
            if (RenderSurfaceRef surface = RealSurface(Field<RenderSurfaceRef>(values, 0)))
            {
                device.SetRenderSurfaceName(surface, name);
            }
            break;
        case Cmd_SetVertexBufferName:
            if (const ThreadedVertexBuffer* proxy = Field<const ThreadedVertexBuffer*>(values, 0);
                proxy != nullptr && proxy->realBuffer != nullptr)
            {
                device.SetVertexBufferName(proxy->realBuffer, name);
            }
            break;
        case Cmd_SetIndexBufferName:
            if (const ThreadedIndexBuffer* proxy = Field<const ThreadedIndexBuffer*>(values, 0);
                proxy != nullptr && proxy->realBuffer != nullptr)
            {
                device.SetIndexBufferName(proxy->realBuffer, name);
            }
            break;
        default:
            // The GPU program is the last of the five ids the caller passes, so an id added there
            // needs its own case above.
            device.SetGpuProgramName(Field<GpuProgram*>(values, 0), name);
            break;
    }
}

void GfxDeviceWorker::DynamicVBOChunk(ThreadedStreamBuffer& stream, DynamicVBO* vbo)
{
    DynamicVBOChunkHeader header;
    if (const void* block = stream.GetReadDataPointer(uint32_t(sizeof(header)), 4))
    {
        std::memcpy(&header, block, sizeof(header));
    }
    // The writer streamed exactly these counts, so the same products keep the reads in step.
    const uint32_t vertexBytes = header.vertexCount * uint32_t(header.stride);
    // The chunk is a header, the vertex bytes and then, if there are any, 16-bit indices. Four
    // vertices with a stride of 24 and six indices make 96 and then 12 bytes.
    const uint32_t indexCount = uint32_t(header.indexCount);
    void* vertices = nullptr;
    void* indices = nullptr;
    // The real chunk is asked for with the counts that were written, not the main thread's maxima.
    const bool ok =
        vbo != nullptr && vbo->GetChunk(uint32_t(header.stride), header.vertexCount, indexCount,
                                        int32_t(header.renderMode), &vertices, indexCount != 0 ? &indices : nullptr);
    if (!ok)
    {
        // A null destination makes the reads below drop their bytes. Both pointers are cleared, so
        // nothing is written through an address left over from a request that failed.
        vertices = nullptr;
        indices = nullptr;
    }
    stream.ReadStreamingData(vertices, vertexBytes, 4, 4096);
    // Without indices the writer sent no second block, and no index memory was asked for either.
    if (indexCount != 0)
    {
        stream.ReadStreamingData(indices, indexCount * 2u, 4, 4096);
    }
    if (ok)
    {
        // Comes after both reads have filled the chunk, and only for a chunk that was obtained.
        vbo->ReleaseChunk(header.vertexCount, indexCount);
    }
    stream.ReleaseReadData();
}

// Draws what an earlier chunk command left in the buffer; the block itself has just the channel
// bindings and the declaration. With a null buffer, as when SkipTail calls it, the block is read
// and nothing is drawn.
void GfxDeviceWorker::DynamicVBODraw(ThreadedStreamBuffer& stream, DynamicVBO* vbo)
{
    DynamicVBODrawBlock draw;
    // Reserved on an 8-byte boundary because the block contains a pointer.
    if (const void* block = stream.GetReadDataPointer(uint32_t(sizeof(draw)), 8))
    {
        std::memcpy(static_cast<void*>(&draw), block, sizeof(draw));
    }
    // A declaration whose real one was never made is not handed on.
    VertexDeclaration* real = draw.declaration != nullptr ? draw.declaration->realDeclaration : nullptr;
    if (vbo != nullptr && real != nullptr)
    {
        vbo->DrawChunk(draw.bindings, real);
    }
    stream.ReleaseReadData();
}
