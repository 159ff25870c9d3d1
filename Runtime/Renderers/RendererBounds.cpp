/*
 * Answers box queries for a game object from the first renderer found on it. Both queries zero
 * `out` before anything can fail, so a false result leaves no stale box behind. The local query
 * refreshes the renderer itself, while the world query relies on what GetWorldAABB returns.
 */
#include "Runtime/Renderers/RendererBounds.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Renderer* FirstRenderer(Vorla::GameObject& gameObject)
{
    return dynamic_cast<Renderer*>(gameObject.FindComponentDerivedFrom(Renderer::kClassID));
}
} // namespace

bool GetRendererLocalAABB(Vorla::GameObject& gameObject, AABB& out)
{
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Renderer* renderer = FirstRenderer(gameObject);
    const auto* transform = static_cast<const Transform*>(gameObject.GetTransform());
    if (renderer == nullptr || transform == nullptr)
    {
        return false;
    }
    // This must precede the reads below, or a moved or resized renderer would give an old box or
    // matrix.
    if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
    {
        renderer->UpdateTransformInfo();
    }
    const AABB& local = renderer->GetLocalAABB();
    if (local.m_Extent == Vector3f(0.0f, 0.0f, 0.0f))
    {
        return false;
    }
    // Takes the box from renderer space to the world and on into the object's space. If the two
    // matrices are inverses, the product is the identity and the box stays as it was.
    Matrix4x4f rendererToLocal;
    MultiplyMatrices3x4(transform->GetWorldToLocalMatrix(), renderer->GetWorldMatrix(), rendererToLocal);
    out = TransformAABB(local, rendererToLocal);
    return true;
}

bool GetRendererWorldAABB(Vorla::GameObject& gameObject, AABB& out)
{
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Renderer* renderer = FirstRenderer(gameObject);
    if (renderer == nullptr)
    {
        return false;
    }
    const AABB& world = renderer->GetWorldAABB();
    if (world.m_Extent == Vector3f(0.0f, 0.0f, 0.0f))
    {
        return false;
    }
    out = world;
    return true;
}
