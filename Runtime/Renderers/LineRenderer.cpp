/*
 * Keeps a list of points and draws them as a line. The setters change the points or parameters,
 * and those that can alter the extent call BoundsChanged; UpdateTransformInfo then derives the
 * local and world boxes from the points. Render hands world-space points to DrawLineStrip, which
 * builds the geometry again on each call. m_UseWorldSpace decides whether the stored points are
 * already in world space or must first pass through the transform.
 */
#include "Runtime/Renderers/LineRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace
{
const bool g_LineRendererRegistered = []
{
    // The old field name "m_WorldSpace" is in the serialization layer's renamed-field table.
    RegisterClassImplementation(
        LineRenderer::kClassID,
        ClassImplementation{&ProduceObject<LineRenderer>, int32_t(sizeof(LineRenderer)), nullptr, nullptr, nullptr});
    return true;
}();

// The box around the points (origin-centred and empty for none).
AABB LinePointsBox(const dynamic_array<Vector3f>& points)
{
    // With no points the box below would never be grown, so its corners would give no meaningful
    // centre or extent.
    if (points.empty())
    {
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    MinMaxAABB box;
    for (const Vector3f& point : points)
    {
        box.Encapsulate(point);
    }
    // AABB takes a centre and a half-size: the points (0, 0, 0) and (0, 0, 1) give centre (0, 0,
    // 0.5) and extent (0, 0, 0.5).
    return AABB((box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}
} // namespace

LineRenderer::LineRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererLine)
    , m_Positions(label)
{
    m_KindSetsWorldAABB = true;
    UpdateActiveState(false);
}

void LineRenderer::Reset()
{
    Renderer::Reset();
    m_UseWorldSpace = true;
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0, 0, 0));
    m_Positions.push_back(Vector3f(0, 0, 1));
    m_Parameters.startColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    UpdateActiveState(true);
}

void LineRenderer::AfterLoad(int32_t mode)
{
    Renderer::AfterLoad(mode);
    UpdateActiveState(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
    {
        BoundsChanged();
    }
}

void LineRenderer::SetVertexCount(int32_t count)
{
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    LinkPending();
    m_Positions.resize_initialized(size_t(count), Vector3f(0, 0, 0));
    // This is the same two-point rule as in AfterLoad and Render, so shrinking to one point
    // switches the line off.
    UpdateActiveState(count >= 2);
    BoundsChanged();
}

void LineRenderer::SetPosition(int32_t index, const Vector3f& position)
{
    LinkPending();
    if (index >= 0 && size_t(index) < m_Positions.size())
    {
        m_Positions[size_t(index)] = position;
    }
    else
    {
        ErrorString("LineRenderer.SetPosition index out of bounds!");
    }
    BoundsChanged();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    BoundsChanged();
}

void LineRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    if (m_BoundsDirty)
    {
        BoundsChanged();
    }
}

void LineRenderer::UpdateTransformInfo()
{
    // The flag is lowered only for the base call and then put back, so the base class sees clean
    // bounds while the pending request still reaches the test below.
    const bool boundsDirty = m_BoundsDirty;
    // The matrix; the points' box below takes the place of local bounds.
    m_BoundsDirty = false;
    Renderer::UpdateTransformInfo();
    m_BoundsDirty = boundsDirty;
    if (!boundsDirty)
    {
        return;
    }
    const AABB box = LinePointsBox(m_Positions);
    if (m_UseWorldSpace)
    {
        m_WorldAABB = box;
        const Transform* transform = GetTransform();
        // World-space points give the world box directly, and the local box is derived backwards
        // through the inverse matrix. Without a transform both boxes are the same.
        m_LocalAABB = transform != nullptr ? TransformAABB(box, transform->GetWorldToLocalMatrix()) : box;
    }
    else
    {
        m_LocalAABB = box;
        // This needs the matrix from the base call above, so the box cannot be computed before it.
        m_WorldAABB = TransformAABB(box, m_WorldMatrix);
    }
}

void LineRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    const size_t count = m_Positions.size();
    if (count < 2)
    {
        return;
    }
    TempArrayHolder scratch(count * sizeof(Vector3f));
    Vector3f* points = static_cast<Vector3f*>(scratch.Get());
    // A null transform here means "use the points as they are", which covers both world-space
    // lines and a renderer without a transform.
    const Transform* transform = m_UseWorldSpace ? nullptr : GetTransform();
    for (size_t i = 0; i < count; ++i)
    {
        points[i] = transform != nullptr ? transform->TransformPoint(m_Positions[i]) : m_Positions[i];
    }
    // DrawLineStrip grows a box as it builds, but the bounds come from UpdateTransformInfo, so
    // this one is dropped.
    MinMaxAABB unused;
    DrawLineStrip(*this, m_Parameters, points, int32_t(count), unused, channels);
}

template <class TransferT>
void LineRenderer::Transfer(TransferT& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", 0x800);
    transfer.Transfer(m_Parameters, "m_Parameters", 0x800);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(LineRenderer)
