/*
 * Brings a renderer's world bounds up to date and chooses the source of its light-probe lighting.
 * The inline GetWorldAABB enters RecomputeWorldAABB while a dirty flag is set, and that relies on
 * the kind's UpdateTransformInfo. Probe lighting comes from the current lightmap settings, by
 * stored index or by position.
 */
#include "Runtime/Renderers/BaseRenderer.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Transform/Transform.h"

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

void BaseRenderer::RenderBatch(const BatchRenderObject*, int32_t, bool, const ShaderChannelBindings&) {}

void BaseRenderer::RecomputeWorldAABB()
{
    // Runs first because the box below is built from the matrix it refreshes.
    UpdateTransformInfo();
    if (!m_KindSetsWorldAABB)
    {
        m_WorldAABB = TransformAABB(m_LocalAABB, m_WorldMatrix);
    }
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

bool BaseRenderer::ShouldUseLightProbes(bool probesPresent, bool secondDataPresent) const
{
    // Indices from 0xFFFE up mean no lightmap.
    const bool lightmapped = m_LightmapIndex[0] < 0xFFFE || m_LightmapIndex[1] < 0xFFFE;
    const bool usable = (m_LightProbeUsage == 1 && probesPresent) || (m_LightProbeUsage == 2 && secondDataPresent);
    return usable && !lightmapped;
}

bool BaseRenderer::GetLightProbeInterpolation(const AABB& worldBox, float* coefficients)
{
    const ILightmapSettings& settings = GetLightmapSettings();
    if (m_LightProbeUsage == 2)
    {
        return settings.GetProbeCoefficients(m_LightingIndex, coefficients);
    }
    if (m_LightProbeUsage != 1)
    {
        return false;
    }
    Vector3f position = worldBox.m_Center;
    if (m_ProbeAnchor != 0)
    {
        // An anchor id that does not resolve to a Transform leaves the box centre in use.
        if (const Transform* anchor = dynamic_cast<Transform*>(DereferenceInstanceID(m_ProbeAnchor)))
        {
            position = anchor->GetPosition();
        }
    }
    // The tetrahedron index carries over between calls, which is why this method is not const.
    return settings.InterpolateLightProbes(position, m_LastLightProbeTetIndex, coefficients);
}
