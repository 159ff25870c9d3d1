// The Metal device's buffers, vertex declarations and draws: the pipeline key of each draw, the
// encoder state that changed since the last one, and one interface draw per range.

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"

#include <algorithm>

using namespace MetalApi;

namespace
{
// Moves mesh data into Metal buffers and turns each draw request into encoder commands. Index and
// vertex buffers share the same update and write templates, which differ only in the counters
// their callers raise. DrawBuffers settles programs and depth state, describes them in a key,
// looks up the pipeline in m_StateCaches and lets BeforeDrawCall place the constants. It then
// sends the state whose dirty flag is set and walks the ranges. The pipeline, flags and stream
// bindings persist between draws, so code that destroys or replaces something they refer to must
// reset them too.
template <class Base>
BufferMetalImpl<Base>* AsMetal(Base* buffer)
{
    return static_cast<BufferMetalImpl<Base>*>(buffer);
}

// Usages 1 and 2 (dynamic and streamed) are written in place when the size holds; any other
// usage, or a change of usage, always gets a new interface buffer.
template <class Base>
bool UpdateMetalBuffer(Base* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data)
{
    BufferMetalImpl<Base>* metal = AsMetal(buffer);
    if (metal == nullptr)
    {
        return false;
    }
    const bool forceNew = usage != metal->GetUsage() || (usage != 1 && usage != 2);
    metal->Update(MetalGetDevice(), forceNew, data, bytes);
    // Recorded after the comparison above, which needs the buffer's previous usage.
    metal->SetUsageAndMode(usage, mode);
    // With null data the update still runs, but false keeps it out of the callers' upload
    // counters.
    return data != nullptr;
}

// The caller writes `size` bytes from `offset`; a range past the buffer gives none.
template <class Base>
void* BeginMetalWrite(Base* buffer, size_t offset, size_t size)
{
    BufferMetalImpl<Base>* metal = AsMetal(buffer);
    if (metal == nullptr || metal->GetMetalBuffer() == nullptr)
    {
        return nullptr;
    }
    const size_t length = metal->GetMetalBuffer()->GetLength();
    // Compared by subtraction, because offset + size could wrap around. The first test guarantees
    // that length - offset does not underflow. With a length of 256 and an offset of 200, a size
    // of 56 is accepted and 57 is refused.
    if (offset > length || size > length - offset)
    {
        return nullptr;
    }
    return GetMetalBufferContents(metal->GetMetalBuffer(), offset);
}

// Turns an index or vertex count into primitives for the statistics. Quads count as two triangles
// each, and dividing first drops an incomplete quad: 10 / 4 * 2 gives 4, not 5. An unknown
// topology counts as 0.
int32_t PrimitiveCount(int32_t topology, int32_t count)
{
    switch (topology)
    {
        case kPrimitiveTriangles:
            return count / 3;
        case kPrimitiveTriangleStrip:
            return count - 2;
        case kPrimitiveQuads:
            return count / 4 * 2;
        case kPrimitiveLines:
            return count / 2;
        case kPrimitiveLineStrip:
            return count - 1;
        case kPrimitivePoints:
            return count;
        default:
            return 0;
    }
}

// Gives the format for a pipeline key, with 0 standing for an absent attachment, whether the
// record or only its texture is null. `secondary` selects the texture that BuildPipelineKey uses
// for stencil.
uint64_t SurfacePixelFormat(const MetalSurfaceRecord* record, bool secondary)
{
    if (record == nullptr)
    {
        return 0;
    }
    const Texture* texture = secondary ? record->secondaryTexture : record->primaryTexture;
    return texture != nullptr ? uint64_t(texture->GetPixelFormat()) : 0;
}
} // namespace

// ---- buffers ----

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    auto* buffer = new BufferMetalImpl<IndexBuffer>;
    RegisterIndexBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                                       uint32_t)
{
    // True only when data was supplied, so merely sizing a buffer is not counted as an upload.
    if (UpdateMetalBuffer(buffer, usage, mode, bytes, data))
    {
        m_Stats.m_Draw.indexBufferUploads += 1;
        m_Stats.m_Draw.indexBufferUploadBytes += int32_t(bytes);
    }
}

void* GfxDeviceMetal::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    void* contents = BeginMetalWrite(buffer, offset, size);
    if (contents != nullptr)
    {
        m_Stats.m_Draw.indexBufferUploads += 1;
        m_Stats.m_Draw.indexBufferUploadBytes += int32_t(buffer->GetBufferSize());
    }
    return contents;
}

void GfxDeviceMetal::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    UnregisterIndexBuffer(buffer);
    // Deleted as the type CreateIndexBuffer allocated. AsMetal is an unchecked cast, so a buffer
    // of any other implementation must not reach these methods.
    delete AsMetal(buffer);
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    auto* buffer = new BufferMetalImpl<VertexBuffer>;
    RegisterVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes,
                                        const void* data, uint32_t)
{
    if (UpdateMetalBuffer(buffer, usage, mode, bytes, data))
    {
        m_Stats.m_Draw.vertexBufferUploads += 1;
        m_Stats.m_Draw.vertexBufferUploadBytes += int32_t(bytes);
    }
}

void* GfxDeviceMetal::BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size)
{
    void* contents = BeginMetalWrite(buffer, offset, size);
    if (contents != nullptr)
    {
        m_Stats.m_Draw.vertexBufferUploads += 1;
        m_Stats.m_Draw.vertexBufferUploadBytes += int32_t(buffer->GetBufferSize());
    }
    return contents;
}

void GfxDeviceMetal::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    UnregisterVertexBuffer(buffer);
    delete AsMetal(buffer);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr)
    {
        static_cast<GpuProgramMetal*>(program)->SetLabel(name);
    }
}

// Removes what refers to the program here before the base class destroys it. Pipeline keys hold
// the program's address, so an entry left behind could match a later program allocated at the same
// address.
void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
    {
        return;
    }
    auto& pipelines = m_StateCaches.pipelines;
    for (auto it = pipelines.begin(); it != pipelines.end();)
    {
        if (it->first.vertexProgram == program || it->first.fragmentProgram == program)
        {
            // Checked before the entry is released. Forgetting the current pipeline makes the next
            // draw set its own, even if a new pipeline object reuses the old address.
            if (it->second == m_CurrentPipeline)
            {
                m_CurrentPipeline = nullptr;
                m_PipelineSet = false;
            }
            ReleaseAndClear(it->second);
            // erase returns the following entry, so only the other branch advances the iterator.
            it = pipelines.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // There is no early exit, since one program may be bound to several stages.
    for (ShaderStageBinding& stage : m_Stages)
    {
        if (stage.program == program)
        {
            stage = ShaderStageBinding{};
            // The stored masks still count the removed stage. Clearing this flag makes
            // WriteBuiltinMatricesAndCommit rebuild them from m_Stages.
            m_StageMasksCurrent = false;
            // Otherwise BeforeDrawCall would take its short path and dereference the layout of a
            // stage that has just been reset.
            m_PlainPairPlaced = false;
        }
    }
    GfxThreadableDevice::DestroyGpuProgram(program);
}

// ---- draws ----

void GfxDeviceMetal::BuildPipelineKey(PipelineStateKeyMetal& key, const VertexStreamSource* streams,
                                      int32_t streamCount, const VertexDeclarationMetal& declaration,
                                      const ShaderChannelBindings& bindings) const
{
    // Programs and declaration enter the key as pointers, so they are told apart by identity and
    // not by content.
    key.vertexProgram = static_cast<const GpuProgramMetal*>(m_Stages[kShaderVertex].program);
    key.fragmentProgram = static_cast<const GpuProgramMetal*>(m_Stages[kShaderFragment].program);
    key.declaration = &declaration;
    key.blendState = m_CurrentBlend;
    key.targetMask = bindings.targetMask;
    key.sourceMask = bindings.sourceMask;
    std::copy(bindings.channels, bindings.channels + kShaderInputSlotCount, key.sourceChannels);
    for (int32_t i = 0; i < kMaxMetalStreams && i < streamCount; ++i)
    {
        key.streamStrides[i] = uint8_t(streams[i].stride & 0xFF);
    }
    const ActiveRenderTargetsMetal& active = MetalActiveTargets();
    for (int32_t i = 0; i < active.colorCount && i < kMaxColorAttachments; ++i)
    {
        key.colorFormats[i] = SurfacePixelFormat(active.color[i], false);
    }
    key.depthFormat = SurfacePixelFormat(active.depth, false);
    key.stencilFormat = SurfacePixelFormat(active.depth, true);
    // Set only when the depth target has both a depth and a stencil format.
    key.hasStencilTexture = key.stencilFormat != 0 && key.depthFormat != 0 ? 1 : 0;
    // The first colour target decides for the whole pass; without one, or with a count below 1,
    // the result is 1.
    key.sampleCount = active.color[0] != nullptr ? std::max(active.color[0]->samples, 1) : 1;
    key.depthWrite = m_CurrentDepth != nullptr ? m_CurrentDepth->sourceState.depthWrite : 0;
    for (int slot = 0; slot < kShaderInputSlotCount; ++slot)
    {
        const uint8_t source = bindings.channels[slot];
        if (slot < kMetalFixedInputSlots && source < kShaderChannelCount)
        {
            key.fixedInputMode = 1;
        }
        // A slot the program reads needs the default stream when no channel feeds it, or when the
        // mesh lacks that channel (dimension 0). With targetMask 5, slots 0 and 2 are tested and
        // an unfed slot 1 is ignored. The range test on `source` must come first, because it
        // guards the array index.
        if ((bindings.targetMask & (1u << slot)) != 0 &&
            (source >= kShaderChannelCount || declaration.GetLayout().channels[source].dimension == 0))
        {
            key.needsDefaultStream = 1;
        }
    }
}

// Needs a current raster state, which DrawBuffers checks before calling.
void GfxDeviceMetal::ApplyRasterState(RenderCommandEncoder& encoder)
{
    const RasterStateDesc& raster = m_CurrentRaster->sourceState;
    // A forced mode of -1 means none is forced, so the raster state's own mode applies.
    const int32_t cull = m_ForcedCullMode != -1 ? m_ForcedCullMode : raster.cullMode;
    const uint32_t cullIndex = cull >= 0 && cull <= 2 ? uint32_t(cull) : 0;
    encoder.SetCullMode(MetalCullModeTable[cullIndex]);
    // With culling on, toggling any one of the three flags reverses the winding. If scale and flip
    // are both false they are equal, so the result is counter-clockwise only when the projection
    // is inverted.
    const bool counterClockwise =
        cull != kCullOff && ((m_OddNegativeScale == m_FrontFaceFlip) == m_InvertProjectionMatrix);
    encoder.SetFrontFacingWinding(counterClockwise ? 1 : 0);
    encoder.SetDepthBias(float(raster.depthBias) + m_GlobalDepthBias,
                         raster.slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
    encoder.SetTriangleFillMode(m_Wireframe ? 1 : 0);
}

void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                 const ShaderChannelBindings& bindings)
{
    m_VertexColorPresent = bindings.channels[1] == kShaderChannelColor;
    // Fixed-function programs step in when either stage lacks a program; if they cannot be
    // applied, the draw is dropped.
    if ((m_Stages[kShaderVertex].program == nullptr || m_Stages[kShaderFragment].program == nullptr) &&
        !ApplyFixedFunctionPrograms(bindings))
    {
        return;
    }
    if (declaration == nullptr || (rangeCount > 0 && ranges == nullptr) || (streamCount > 0 && streams == nullptr))
    {
        return;
    }
    // A draw that never had a depth state set draws with depth off (no write, always passes).
    if (m_CurrentDepth == nullptr)
    {
        DepthStateDesc off;
        off.depthWrite = 0;
        off.depthFunc = kFuncAlways;
        // Must happen before the key is built, as BuildPipelineKey reads depthWrite from the
        // current depth state.
        SetDepthState(CreateDepthState(off));
    }
    // SetShadersThreadable found the constant block too large. Leaving here keeps the dirty flags
    // set, so the next accepted draw still sends the pending state.
    if (m_ConstantBlockRefused)
    {
        return;
    }
    PipelineStateKeyMetal key;
    BuildPipelineKey(key, streams, streamCount, static_cast<const VertexDeclarationMetal&>(*declaration), bindings);
    RenderPipelineState* pipeline =
        GetPipelineStateMetal(MetalGetDevice(), m_StateCaches, key, MetalActiveTargets().colorCount);

    // Has to precede fetching the encoder, since ensuring the render pass can change which encoder
    // is current.
    BeforeDrawCall();
    RenderCommandEncoder* encoder = MetalCurrentEncoder();
    // Between the end of a pass and the next activation there is no encoder to draw with.
    if (encoder == nullptr)
    {
        return;
    }
    if (!m_PipelineSet || pipeline != m_CurrentPipeline)
    {
        encoder->SetRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline;
        m_PipelineSet = true;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKeyMetal depthKey;
        depthKey.depthState = m_CurrentDepth;
        depthKey.stencilState = m_CurrentStencil;
        depthKey.invertProjection = m_InvertProjectionMatrix ? 1 : 0;
        const MetalShellServices& services = GetMetalShellServices();
        // Without the callback, the newer system is assumed.
        const bool system81 = services.isSystem81OrLater == nullptr || services.isSystem81OrLater();
        encoder->SetDepthStencilState(GetDepthStencilStateMetal(MetalGetDevice(), m_StateCaches, depthKey, system81));
        // The reference is sent only in this branch, so a change to it must also set
        // m_DepthStencilDirty. Negative values become 0 instead of wrapping to a huge unsigned
        // number.
        encoder->SetStencilReferenceValue(uint32_t(std::max(m_StencilRef, 0)));
    }
    // With no raster state yet, the flag stays set until a draw that has one.
    if (m_RasterDirty && m_CurrentRaster != nullptr)
    {
        m_RasterDirty = false;
        ApplyRasterState(*encoder);
    }
    if (m_TexturesDirty)
    {
        // Cleared before the loop because BindTextureMetal sets it again if it finds no encoder.
        m_TexturesDirty = false;
        for (int32_t type = 0; type < kShaderTypeCount; ++type)
        {
            for (int32_t unit = 0; unit < kMaxTextureUnits; ++unit)
            {
                if (m_BoundTextures[type][unit] != -1)
                {
                    BindTextureMetal(type, unit, unit, m_BoundTextures[type][unit]);
                }
            }
        }
    }
    // A pipeline that failed to build (already reported) has nothing to draw with.
    if (pipeline == nullptr)
    {
        return;
    }

    Buffer* indices = indexBuffer != nullptr ? AsMetal(indexBuffer)->GetMetalBuffer() : nullptr;
    const int32_t boundStreams = std::clamp(streamCount, 0, int32_t(kMaxMetalStreams));
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // Streams depend on the range only through baseVertex, so consecutive ranges sharing it
        // skip this step. Testing r == 0 first keeps ranges[r - 1] in bounds.
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
        {
            for (int32_t j = 0; j < boundStreams; ++j)
            {
                Buffer* buffer = streams[j].buffer != nullptr ? AsMetal(streams[j].buffer)->GetMetalBuffer() : nullptr;
                // The base vertex is applied as a byte offset into each stream, as the draw calls
                // below are not given one. Base vertex 100 with a stride of 32 starts at byte
                // 3200.
                const size_t offset = size_t(std::max(range.baseVertex, 0)) * streams[j].stride;
                StreamBinding& cached = m_StreamBindings[j];
                // `valid` distinguishes a slot never bound from one bound to a null buffer at
                // offset 0.
                if (!cached.valid || cached.buffer != buffer || cached.offset != offset)
                {
                    encoder->SetVertexBuffer(buffer, offset, uint32_t(j) + 1);
                    cached = StreamBinding{buffer, offset, true};
                }
            }
        }
        if (key.needsDefaultStream != 0)
        {
            encoder->SetVertexBuffer(m_MetalDefaultVertexStream, 0, kMetalDefaultStreamIndex);
        }
        // An out-of-range topology draws with table entry 0, while PrimitiveCount below receives
        // the raw value and adds 0 primitives.
        const uint32_t topology =
            range.topology >= 0 && range.topology <= kPrimitivePoints ? uint32_t(range.topology) : 0;
        int32_t drawn = 0;
        if (indexBuffer != nullptr)
        {
            // A range past the index storage (or a buffer never filled) would read outside it.
            const uint64_t end = uint64_t(std::max(range.firstIndexByte, 0)) +
                                 uint64_t(std::max(range.indexCount, 0)) * sizeof(uint16_t);
            // The start is in bytes and the count in 16-bit indices: byte 600 plus 300 indices
            // ends at 1200, which a 1200-byte buffer just holds. A range that fails is skipped
            // together with its counters, and later ranges still draw.
            if (indices == nullptr || end > indices->GetLength())
            {
                continue;
            }
            encoder->DrawIndexedPrimitives(MetalPrimitiveTable[topology], uint32_t(std::max(range.indexCount, 0)),
                                           kIndexTypeUInt16, indices, size_t(std::max(range.firstIndexByte, 0)));
            drawn = range.indexCount;
        }
        else
        {
            encoder->DrawPrimitives(MetalPrimitiveTable[topology], uint32_t(std::max(range.firstVertex, 0)),
                                    uint32_t(std::max(range.vertexCount, 0)));
            drawn = range.vertexCount;
        }
        const int32_t primitives = PrimitiveCount(range.topology, drawn);
        m_Stats.m_Draw.drawCounters[0] += 1;
        m_Stats.m_Draw.drawCounters[1] += primitives;
        m_Stats.m_Draw.drawCounters[2] += primitives;
        m_Stats.m_Draw.drawCounters[3] += range.vertexCount;
    }
    // Counts once per call, whereas drawCounters[0] counts ranges. Three ranges with one skipped
    // add 1 here and 2 there; the early returns above add nothing.
    m_Stats.m_Draw.drawCalls += 1;
}
