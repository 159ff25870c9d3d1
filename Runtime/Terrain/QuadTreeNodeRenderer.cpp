/*
 * Draws terrain patches through renderer objects that live in a memory pool, which a pair of init
 * callbacks creates and tears down. Initialize ties a renderer to a patch and its buffer source,
 * and Render refreshes whatever buffers are stale before submitting one indexed triangle range.
 * The refreshed buffers and cleared flags are written to the patch itself, so a later draw of the
 * same patch can reuse them. A renderer from Create must end in Destroy, because its memory
 * belongs to the pool.
 */
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Terrain/HeightmapPatch.h"
#include "Runtime/Transform/Transform.h"

#include <new>

namespace
{
constexpr int kPoolChunkBytes = 6800;
constexpr int kPoolAlignment = 16;

MemoryPool* g_QuadTreeNodeRendererPool = nullptr;

void CreateQuadTreeNodeRendererPool()
{
    // The pool object is built by placement new in labelled memory, so its teardown has to call
    // the destructor by hand and free with the same label.
    void* memory = MemAllocLabelled(sizeof(MemoryPool), kMemRenderer, alignof(MemoryPool), "", __LINE__);
    g_QuadTreeNodeRendererPool =
        new (memory) MemoryPool(true, "QuadTreeNodeRenderer", int(sizeof(QuadTreeNodeRenderer)), kPoolChunkBytes,
                                kMemPoolAlloc, kPoolAlignment);
}

void DestroyQuadTreeNodeRendererPool()
{
    if (g_QuadTreeNodeRendererPool != nullptr)
    {
        g_QuadTreeNodeRendererPool->~MemoryPool();
        MemFreeLabelled(g_QuadTreeNodeRendererPool, kMemRenderer);
        // Create tests this pointer, so after the reset it returns null instead of using a dead
        // pool.
        g_QuadTreeNodeRendererPool = nullptr;
    }
}

const RegisterInitCallbacksOnLoad g_QuadTreeNodeRendererCallbacks(&CreateQuadTreeNodeRendererPool,
                                                                  &DestroyQuadTreeNodeRendererPool, 0);
} // namespace

MemoryPool* GetQuadTreeNodeRendererPool()
{
    return g_QuadTreeNodeRendererPool;
}

QuadTreeNodeRenderer::QuadTreeNodeRenderer()
    : IntermediateRenderer(kRendererIntermediate)
{
}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer() = default;

QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create()
{
    if (g_QuadTreeNodeRendererPool == nullptr)
    {
        return nullptr;
    }
    void* block = g_QuadTreeNodeRendererPool->Allocate();
    return block != nullptr ? new (block) QuadTreeNodeRenderer() : nullptr;
}

void QuadTreeNodeRenderer::Destroy()
{
    // The destructor runs first and the block goes back second; after that no member may be
    // touched.
    this->~QuadTreeNodeRenderer();
    g_QuadTreeNodeRendererPool->Deallocate(this);
}

void QuadTreeNodeRenderer::Initialize(HeightmapPatchBuffers* buffers, HeightmapPatch* patch,
                                      int32_t reflectionProbeUsage, const Transform* probeAnchor)
{
    m_Buffers = buffers;
    m_Patch = patch;
    m_ReflectionProbeUsage = reflectionProbeUsage;
    m_ProbeAnchor = probeAnchor != nullptr ? probeAnchor->GetInstanceID() : 0;
}

void QuadTreeNodeRenderer::SetLightmap(uint16_t index, const Vector4f& tilingOffset, int32_t slot)
{
    // Slots other than 0 and 1 are ignored, so no other index reaches the arrays below.
    if (slot < 0 || slot > 1)
    {
        return;
    }
    m_LightmapIndex[slot] = index;
    m_LightmapTilingOffset[slot] = tilingOffset;
}

void QuadTreeNodeRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (m_Buffers == nullptr || m_Patch == nullptr || device == nullptr)
    {
        return;
    }
    if (m_CustomProperties != nullptr)
    {
        device->ApplyShaderProperties(*m_CustomProperties);
    }
    HeightmapPatch& patch = *m_Patch;
    if ((patch.flags & HeightmapPatch::kVerticesStale) != 0 || patch.vertexBuffer.buffer == nullptr)
    {
        if (patch.vertexBuffer.buffer != nullptr)
        {
            // The old buffer is handed back before the next line overwrites the only handle used
            // here to release it.
            m_Buffers->ReleaseVertexBuffer(patch.vertexBuffer);
        }
        patch.vertexBuffer = m_Buffers->AcquireVertexBuffer(patch.x, patch.z, patch.level, patch.vertexCount);
        patch.firstVertex = 0;
        // Only this bit is cleared: a stale index flag must survive until the block below has
        // dealt with it.
        patch.flags &= ~uint32_t(HeightmapPatch::kVerticesStale);
    }
    if ((patch.flags & HeightmapPatch::kIndicesStale) != 0 || patch.indexBuffer == nullptr)
    {
        patch.indexBuffer = m_Buffers->GetIndexBuffer(patch.edgeMask, patch.indexCount);
        patch.firstIndex = 0;
        patch.baseVertex = 0;
        patch.flags &= ~uint32_t(HeightmapPatch::kIndicesStale);
    }
    VertexFormat* format = m_Buffers->GetVertexFormat();
    // Acquiring can leave a buffer null even though its stale flag is now cleared. The null tests
    // above still catch that on the next Render, so the patch tries again.
    if (format == nullptr || patch.vertexBuffer.buffer == nullptr || patch.indexBuffer == nullptr)
    {
        return;
    }
    MeshDrawBuffers buffers;
    buffers.indexBuffer = patch.indexBuffer;
    buffers.streams[0] = patch.vertexBuffer;
    buffers.streamCount = 1;
    VertexDeclaration* declaration = format->GetVertexDeclaration(channels.sourceMask, nullptr);
    AddDefaultVertexStreams(buffers, patch.vertexCount, channels.sourceMask, format->GetAvailableChannels());
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    // The range wants a byte offset while the patch counts 16-bit indices: a first index of 6
    // becomes byte 12.
    range.firstIndexByte = patch.firstIndex * int32_t(sizeof(uint16_t));
    range.indexCount = patch.indexCount;
    range.baseVertex = patch.baseVertex;
    range.firstVertex = patch.firstVertex;
    range.vertexCount = patch.vertexCount;
    device->DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, declaration, channels);
}
