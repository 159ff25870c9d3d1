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
    out = renderer.GetWorldAABB();
}

const AABB& BaseRenderer::GetWorldAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        if (!m_KindSetsWorldAABB)
        {
            m_WorldAABB = TransformAABB(m_LocalAABB, m_WorldMatrix);
        }
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_WorldAABB;
}
