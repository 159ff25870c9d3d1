#pragma once

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"

#include <cstdint>

class HeightmapPatchBuffers;
class MemoryPool;
class Transform;
struct HeightmapPatch;

// Draws one terrain patch for one frame: before drawing it gives the patch a vertex buffer for its
// place in the quadtree and an index buffer for its edge stitching wherever one is missing or
// flagged stale, then draws the patch's range straight from the two. Comes from its own pool.
class QuadTreeNodeRenderer final : public IntermediateRenderer
{
public:
    QuadTreeNodeRenderer();
    ~QuadTreeNodeRenderer() override;

    // A renderer from the pool, not yet in any list; null without the pool (outside the start-up
    // callbacks) or when the pool is out of memory.
    static QuadTreeNodeRenderer* Create();

    // The anchor's instance id (0 without one) goes to the probe settings with the usage.
    void Initialize(HeightmapPatchBuffers* buffers, HeightmapPatch* patch, int32_t reflectionProbeUsage,
                    const Transform* probeAnchor);
    using IntermediateRenderer::Initialize;

    // Slot 0 the baked lightmap, 1 the real-time one.
    void SetLightmap(uint16_t index, const Vector4f& tilingOffset, int32_t slot);

    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    // It holds no mesh.
    void OnSourceDestroyed() override {}

    void Destroy() override;

    HeightmapPatchBuffers* GetPatchBuffers() const { return m_Buffers; }

    HeightmapPatch* GetPatch() const { return m_Patch; }

private:
    HeightmapPatchBuffers* m_Buffers = nullptr;
    HeightmapPatch* m_Patch = nullptr;
};

// The pool of the renderers; none outside the start-up callbacks.
MemoryPool* GetQuadTreeNodeRendererPool();
