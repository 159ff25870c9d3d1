/*
 * Answers the engine's ray queries: single and all-hit casts go straight to the physics manager,
 * while segment batches are resolved here against the kit. A batch makes one box overlap around
 * its segments, reads geometry, pose and bounds of the shapes it finds, then casts each segment
 * against the candidates whose bounds it meets and keeps the nearest hit. The single instance is
 * owned by a file-level pointer; creating it publishes it as the engine's raycast interface, and
 * destroying it withdraws it before the object goes.
 */
#include "Runtime/Physics3D/PhysXRaycast.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsQueries.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<PhysXRaycast> g_Raycast;

// An axis-aligned segment has a box with no thickness; the margin gives it some. From (0,0,0) to
// (2,0,0) the grown box has half extents of about 1.00001, 0.00001 and 0.00001.
constexpr float kSegmentBoundsMargin = 1e-5f;
constexpr float kShortestSegment = 1e-6f;

struct QueryBox
{
    Vector3f minimum;
    Vector3f maximum;

    void Grow(float margin)
    {
        minimum -= Vector3f(margin, margin, margin);
        maximum += Vector3f(margin, margin, margin);
    }

    bool Overlaps(const QueryBox& other) const
    {
        return minimum.x <= other.maximum.x && other.minimum.x <= maximum.x && minimum.y <= other.maximum.y &&
               other.minimum.y <= maximum.y && minimum.z <= other.maximum.z && other.minimum.z <= maximum.z;
    }
};

QueryBox SegmentBox(const CollisionRay& ray)
{
    return QueryBox{Min(ray.start, ray.end), Max(ray.start, ray.end)};
}

// kitGeometry points into the candidate's own geometry, so a candidate must stay where it is once
// read; the vector in BatchIntersect is sized once and filled in place.
struct SegmentCandidate
{
    VorlaPhys::Shape* shape = nullptr;
    ShapeGeometry geometry;
    // Into `geometry`; null for a shape whose geometry could not be read.
    const VorlaPhys::Geometry* kitGeometry = nullptr;
    VorlaPhys::Transform pose;
    QueryBox bounds;
};
} // namespace

bool PhysXRaycast::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->Raycast(ray.origin, ray.direction, hit, layerMask, maxDistance);
}

// Appends to what the caller's array already holds; without a manager the array comes back
// unchanged.
dynamic_array<RaycastHit>& PhysXRaycast::RaycastAll(const Ray& ray, uint32_t layerMask, dynamic_array<RaycastHit>& hits,
                                                    float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
    {
        return hits;
    }
    const dynamic_array<RaycastHit>& found = manager->RaycastAll(ray, layerMask, maxDistance);
    if (hits.capacity() < hits.size() + found.size())
    {
        hits.reserve(hits.size() + found.size());
    }
    for (const RaycastHit& hit : found)
    {
        hits.push_back(hit);
    }
    return hits;
}

// A collider attached to a body reports the body's game object, so a hit on a child collider
// resolves to the object that moves; a hit without a collider gives null.
Object* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    auto* collider = dynamic_cast<Collider*>(hit.collider);
    if (collider == nullptr)
    {
        return nullptr;
    }
    if (Rigidbody* body = collider->GetRigidbody())
    {
        return body->GetGameObjectPtr();
    }
    return collider->GetGameObjectPtr();
}

int PhysXRaycast::BatchIntersect(const CollisionRay* rays, int count, CollisionHit* hits, uint32_t layerMask,
                                 bool staticOnly)
{
    VorlaPhys::Scene* scene = GetPhysicsScene();
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    if (scene == nullptr || kit == nullptr || rays == nullptr || hits == nullptr || count <= 0)
    {
        return 0;
    }
    QueryBox all = SegmentBox(rays[0]);
    for (int i = 1; i < count; ++i)
    {
        const QueryBox box = SegmentBox(rays[i]);
        all.minimum = Min(all.minimum, box.minimum);
        all.maximum = Max(all.maximum, box.maximum);
    }
    all.Grow(kSegmentBoundsMargin);
    const Vector3f centre = (all.minimum + all.maximum) * 0.5f;
    const Vector3f half = (all.maximum - all.minimum) * 0.5f;
    // An infinite endpoint makes the common box unusable, so the whole batch then answers no hits.
    if (!std::isfinite(half.x) || !std::isfinite(half.y) || !std::isfinite(half.z))
    {
        return 0;
    }

    VorlaPhys::OverlapHit touched[kMaxSegmentShapes];
    VorlaPhys::OverlapBuffer overlaps(touched, kMaxSegmentShapes);
    // Reporting touches lets the overlap gather many shapes instead of stopping at the first one;
    // the prefilter flag below is what lets the filter's layer mask take effect.
    CastFilter filter(VorlaPhys::QueryHitType::eTOUCH, nullptr, layerMask, false);
    VorlaPhys::QueryFilterData filterData;
    filterData.flags = VorlaPhys::QueryFlags(VorlaPhys::QueryFlag::eSTATIC | VorlaPhys::QueryFlag::ePREFILTER |
                                             (staticOnly ? 0 : VorlaPhys::QueryFlag::eDYNAMIC));
    scene->overlap(VorlaPhys::BoxGeometry(half), VorlaPhys::Transform(centre), overlaps, filterData, &filter);

    const uint32_t shapeCount = std::min(overlaps.nbTouches, uint32_t(kMaxSegmentShapes));
    std::vector<SegmentCandidate> candidates(shapeCount);
    for (uint32_t s = 0; s < shapeCount; ++s)
    {
        SegmentCandidate& candidate = candidates[s];
        candidate.shape = touched[s].shape;
        candidate.kitGeometry = candidate.shape != nullptr ? candidate.geometry.Read(*candidate.shape) : nullptr;
        if (candidate.kitGeometry == nullptr)
        {
            continue;
        }
        candidate.pose = ShapeWorldPose(*candidate.shape);
        const VorlaPhys::Bounds3 bounds = kit->GetGeometryWorldBounds(*candidate.kitGeometry, candidate.pose, 1.0f);
        candidate.bounds = QueryBox{bounds.minimum, bounds.maximum};
        candidate.bounds.Grow(kSegmentBoundsMargin);
    }

    int written = 0;
    for (int j = 0; j < count; ++j)
    {
        const CollisionRay& segment = rays[j];
        const QueryBox segmentBox = SegmentBox(segment);
        bool near = false;
        for (const SegmentCandidate& candidate : candidates)
        {
            if (candidate.kitGeometry != nullptr && segmentBox.Overlaps(candidate.bounds))
            {
                near = true;
                break;
            }
        }
        if (!near)
        {
            continue;
        }
        const Vector3f along = segment.end - segment.start;
        const float length = Magnitude(along);
        // Written as a negated comparison so that a NaN length is rejected too; a shorter segment
        // has no usable direction to divide out.
        if (!(length > kShortestSegment) || !std::isfinite(length))
        {
            continue;
        }
        const Vector3f direction = along / length;
        const Vector3f halfAlong = direction * (length * 0.5f);
        // Centre plus and minus the absolute half vector gives ordered corners for either
        // direction: from x=2 to x=0, halfAlong.x is -1, the centre 1 and the box 0 to 2.
        QueryBox rayBox{segment.start + halfAlong - Abs(halfAlong), segment.start + halfAlong + Abs(halfAlong)};
        rayBox.Grow(kSegmentBoundsMargin);

        bool found = false;
        float nearest = 0.0f;
        VorlaPhys::RaycastHit best;
        const Collider* bestCollider = nullptr;
        for (const SegmentCandidate& candidate : candidates)
        {
            if (candidate.kitGeometry == nullptr || !rayBox.Overlaps(candidate.bounds))
            {
                continue;
            }
            const auto* collider = static_cast<const Collider*>(candidate.shape->userData);
            if (collider == nullptr || (collider->SupportsTrigger() && collider->GetIsTrigger()))
            {
                continue;
            }
            VorlaPhys::RaycastHit hit;
            const VorlaPhys::HitFlags flags = VorlaPhys::HitFlag::ePOSITION | VorlaPhys::HitFlag::eNORMAL;
            if (kit->RaycastGeometry(segment.start, direction, *candidate.kitGeometry, candidate.pose, length, flags, 1,
                                     &hit) == 0)
            {
                continue;
            }
            const float squared = SqrMagnitude(hit.position - segment.start);
            // Squared distances sort the same as distances without a root; the strict comparison
            // keeps the earlier candidate on a tie.
            if (!found || squared < nearest)
            {
                found = true;
                nearest = squared;
                best = hit;
                bestCollider = collider;
            }
        }
        if (found)
        {
            // Hits are packed, at most one per segment, so the output needs room for count entries
            // and rayIndex leads back to the segment: if just segments 1 and 3 hit, entries 0 and
            // 1 hold those indices.
            CollisionHit& out = hits[written++];
            out.rayIndex = j;
            out.point = best.position;
            out.normal = best.normal;
            out.colliderInstanceID = bestCollider->GetInstanceID();
            const Rigidbody* body = bestCollider->GetRigidbody();
            out.ownerInstanceID = body != nullptr ? body->GetInstanceID() : bestCollider->GetInstanceID();
        }
    }
    return written;
}

PhysXRaycast* GetPhysXRaycast()
{
    return g_Raycast.get();
}

void CreatePhysXRaycast()
{
    g_Raycast = std::make_unique<PhysXRaycast>();
    SetIPhysXRaycast(g_Raycast.get());
}

void DestroyPhysXRaycast()
{
    // The interface is cleared only while it still points here, so another registered
    // implementation is kept, and before the reset so that nobody is handed a destroyed object.
    if (GetIPhysXRaycast() == g_Raycast.get())
    {
        SetIPhysXRaycast(nullptr);
    }
    g_Raycast.reset();
}
