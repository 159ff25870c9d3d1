#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <cstring>

namespace
{
template <class T>
T Field(const void* const* values, int field, size_t offset = 0)
{
    T value{};
    std::memcpy(&value, static_cast<const uint8_t*>(values[field]) + offset, sizeof(T));
    return value;
}

const float* Floats(const void* const* values, int field)
{
    return static_cast<const float*>(values[field]);
}

const int32_t* Ints(const void* const* values, int field)
{
    return static_cast<const int32_t*>(values[field]);
}

Matrix4x4f MatrixField(const void* const* values, int field)
{
    Matrix4x4f matrix;
    std::memcpy(static_cast<void*>(&matrix), values[field], 64);
    return matrix;
}
} // namespace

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
            device.SetBlendState(
                static_cast<const InternedBlendState*>(Field<const ThreadedDeviceState*>(values, 0)->realState),
                Field<float>(values, 1));
            return true;
        case Cmd_SetDepthState:
            device.SetDepthState(
                static_cast<const InternedDepthState*>(Field<const ThreadedDeviceState*>(values, 0)->realState));
            return true;
        case Cmd_SetStencilState:
            device.SetStencilState(
                static_cast<const InternedStencilState*>(Field<const ThreadedDeviceState*>(values, 0)->realState),
                Field<int32_t>(values, 1));
            return true;
        case Cmd_SetRasterState:
            device.SetRasterState(
                static_cast<const InternedRasterState*>(Field<const ThreadedDeviceState*>(values, 0)->realState));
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
            device.SetFFLighting(Field<uint8_t>(values, 0) != 0, Field<uint8_t>(values, 0, 1) != 0,
                                 Field<int32_t>(values, 0, 4));
            return true;
        case Cmd_SetMaterial:
        {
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
        case Cmd_EndWriteIndices:
        case Cmd_EndWriteVertices:
        {
            const uint64_t offset = Field<uint64_t>(values, 0, 8);
            const uint64_t count = Field<uint64_t>(values, 0, 16);
            const void* data = ReadBufferData(stream, int(count), false);
            const bool indices = id == Cmd_EndWriteIndices;
            GfxBuffer* real = indices ? static_cast<GfxBuffer*>(Field<ThreadedIndexBuffer*>(values, 0)->realBuffer)
                                      : static_cast<GfxBuffer*>(Field<ThreadedVertexBuffer*>(values, 0)->realBuffer);
            if (real == nullptr)
            {
                return true;
            }
            const uint64_t capacity = real->GetBufferSize();
            if (capacity < offset || capacity < count || capacity - offset < count)
            {
                ErrorString(indices ? "Illegal offset/size in BeginWriteIndices()"
                                    : "Illegal offset/size in BeginWriteVertices()");
                return true;
            }
            void* destination = indices ? device.BeginWriteIndices(static_cast<IndexBuffer*>(real), offset, count)
                                        : device.BeginWriteVertices(static_cast<VertexBuffer*>(real), offset, count);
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
        case Cmd_DeleteIndexBuffer:
        {
            ThreadedIndexBuffer* proxy = Field<ThreadedIndexBuffer*>(values, 0);
            if (proxy->realBuffer != nullptr)
            {
                device.DeleteIndexBuffer(proxy->realBuffer);
            }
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
            RenderSurfaceRef real = record->realSurface;
            if (real != nullptr)
            {
                device.DestroyRenderSurface(real);
            }
            delete record;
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
            RenderTargetBinding binding = Field<RenderTargetBinding>(values, 0);
            const auto resolve = [](RenderSurfaceRef entry, RenderSurfaceRef backBuffer)
            {
                RenderSurfaceRef real =
                    entry != nullptr ? static_cast<ThreadedRenderSurface*>(entry)->realSurface : nullptr;
                return real != nullptr ? real : backBuffer;
            };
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
        {
            const ThreadedIndexBuffer* indexProxy = Field<const ThreadedIndexBuffer*>(values, 0);
            const int32_t streamCount = Field<int32_t>(values, 0, 8);
            const int32_t rangeCount = Field<int32_t>(values, 0, 12);
            const ThreadedVertexDeclaration* declaration = Field<const ThreadedVertexDeclaration*>(values, 0, 16);
            const ShaderChannelBindings bindings = Field<ShaderChannelBindings>(values, 0, 24);
            const uint8_t* records = static_cast<const uint8_t*>(
                stream.GetReadDataPointer(uint32_t(streamCount < 0 ? 0 : streamCount) * 16u, 8));
            const DrawBuffersRange* ranges = static_cast<const DrawBuffersRange*>(stream.GetReadDataPointer(
                uint32_t(rangeCount < 0 ? 0 : rangeCount) * uint32_t(sizeof(DrawBuffersRange)), 4));
            constexpr int32_t kMaxStreams = 8;
            VertexStreamSource sources[kMaxStreams];
            // A draw that names a buffer never made on this device reaches no device call.
            bool drawable = streamCount >= 0 && streamCount <= kMaxStreams && rangeCount >= 0 &&
                            (indexProxy == nullptr || indexProxy->realBuffer != nullptr);
            for (int32_t i = 0; drawable && i < streamCount; ++i)
            {
                const ThreadedVertexBuffer* proxy = nullptr;
                std::memcpy(&proxy, records + size_t(i) * 16, sizeof(proxy));
                std::memcpy(&sources[i].stride, records + size_t(i) * 16 + 8, 4);
                sources[i].buffer = proxy != nullptr ? proxy->realBuffer : nullptr;
                drawable = proxy == nullptr || proxy->realBuffer != nullptr;
            }
            if (drawable)
            {
                device.DrawBuffers(indexProxy != nullptr ? indexProxy->realBuffer : nullptr, sources, streamCount,
                                   ranges, rangeCount, declaration != nullptr ? declaration->realDeclaration : nullptr,
                                   bindings);
            }
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_GetVertexDeclaration:
        {
            ThreadedVertexDeclaration* declaration = Field<ThreadedVertexDeclaration*>(values, 0);
            declaration->realDeclaration = device.GetVertexDeclaration(Field<VertexChannelLayout>(values, 1));
            stream.ReleaseReadData();
            return true;
        }
        case Cmd_CreateComputeProgram:
        {
            ThreadedComputeProgram* program = Field<ThreadedComputeProgram*>(values, 0);
            const uint64_t size = Field<uint64_t>(values, 1);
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
            stream.ReleaseReadData();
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
        default:
            return false;
    }
}
