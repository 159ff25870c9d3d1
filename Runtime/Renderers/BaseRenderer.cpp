#include "Runtime/Renderers/BaseRenderer.h"

#include "Runtime/Core/Math/Intersection.h"

BaseRenderer::BaseRenderer(uint8_t kind)
    : m_RendererKind(kind)
{
    for (Vector4f& tilingOffset : m_LightmapTilingOffset)
    {
        tilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
    m_WorldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::RenderBatch(const BatchRenderObject*, int32_t, const ShaderChannelBindings&) {}

void BaseRenderer::GetWorldAABB(BaseRenderer& renderer, AABB& out)
{
    if (renderer.m_TransformDirty || renderer.m_BoundsDirty)
    {
        renderer.UpdateTransformInfo();
        renderer.m_WorldAABB = TransformAABB(renderer.m_LocalAABB, renderer.m_WorldMatrix);
        renderer.m_TransformDirty = false;
        renderer.m_BoundsDirty = false;
    }
    out = renderer.m_WorldAABB;
}
