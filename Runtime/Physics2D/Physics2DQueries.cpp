// The 2D physics queries: line and ray casts, point overlaps and the 3D ray intersection that the
// cameras' mouse events use.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// In world units. Infinite distances are swapped for it because CastLine returns no hits when an
// end point is not finite.
constexpr float kInfiniteDistance = 100000.0f;
// 2^-46: a segment no longer than 2^-23 is cast as a point.
constexpr float kShortestSquaredSegment = 1.4210855e-14f;

// Decides which fixtures a query may see. It is built once per query and the callbacks keep only a
// reference to it, so it must outlive them.
struct QueryFilter
{
    int32_t layerMask;
    float minDepth;
    float maxDepth;
    bool hitTriggers;

    // The depth limits come in either order: 5 and -2 give the range -2 to 5.
    // GetRayIntersectionAll relies on this when its ray travels towards smaller z. Without
    // settings, triggers are hit.
    QueryFilter(int32_t mask, float a, float b)
        : layerMask(mask)
        , minDepth(std::min(a, b))
        , maxDepth(std::max(a, b))
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        hitTriggers = settings == nullptr || settings->GetSettings().raycastsHitTriggers;
    }

    // The fixture's collider when the query takes it; none otherwise.
    Collider2D* Accept(b2Fixture* fixture) const
    {
        if (fixture->IsSensor() && !hitTriggers)
        {
            return nullptr;
        }
        // The user data must hold the address of the Collider2D base itself, since this cast
        // adjusts no pointer. A fixture with null user data is skipped.
        auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        const Vorla::GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        // The layer is the index of a bit in the mask, so layer 3 needs the bit of value 8. The
        // mask is made unsigned first so that the shift brings in zeros, and the layer has to lie
        // between 0 and 31 for the shift to be defined.
        if (gameObject == nullptr || ((uint32_t(layerMask) >> gameObject->GetLayer()) & 1u) == 0)
        {
            return nullptr;
        }
        // Depth dereferences the game object, so it may run only after the null test above. Both
        // limits are inclusive.
        const float depth = Depth(*collider);
        return depth >= minDepth && depth <= maxDepth ? collider : nullptr;
    }

    // The caller must know that the collider has a game object; the sorts below may call this
    // because Accept has already turned away colliders without one. A missing Transform counts as
    // depth 0.
    static float Depth(const Collider2D& collider)
    {
        const auto* transform = static_cast<const Transform*>(collider.GetGameObjectPtr()->GetTransform());
        return transform != nullptr ? transform->GetPosition().z : 0.0f;
    }
};

// Box2D reports fixtures in the order of its tree, not by distance, so this callback only collects
// and CastLine sorts afterwards. The list may already hold colliders that contain the start point.
class Raycast2DQuery final : public b2RayCastCallback
{
public:
    Raycast2DQuery(const QueryFilter& filter, const b2Vec2& start, dynamic_array<RaycastHit2D>& hits)
        : m_Filter(filter)
        , m_Start(start)
        , m_Hits(hits)
    {
    }

    // Returning -1 makes Box2D ignore the fixture, and returning 1 goes on with the ray at full
    // length. Returning the fraction would clip the ray there and lose the colliders behind the
    // hit.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr)
        {
            return -1.0f;
        }
        RaycastHit2D hit;
        hit.centroid = hit.point = FromLibrary(point);
        // A direction has no length unit, so the normal is copied without the conversion that the
        // point goes through.
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = fraction > 0.0f ? FromLibraryLength((point - m_Start).Length()) : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider;
        // Keeps one entry per collider, the earliest. If two fixtures of a collider are hit at 0.6
        // and then at 0.2, the second hit replaces the whole entry, so point, normal and distance
        // stay consistent with the fraction.
        for (RaycastHit2D& known : m_Hits)
        {
            if (known.collider == collider)
            {
                if (fraction < known.fraction)
                {
                    known = hit;
                }
                return 1.0f;
            }
        }
        m_Hits.push_back(hit);
        return 1.0f;
    }

private:
    const QueryFilter& m_Filter;
    b2Vec2 m_Start;
    dynamic_array<RaycastHit2D>& m_Hits;
};

// The tree query matches bounding boxes only, so each accepted fixture is still tested against its
// real shape. Edge and chain shapes enclose no area and answer false to TestPoint.
class OverlapPointQuery2D final : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const QueryFilter& filter, const b2Vec2& point, dynamic_array<Collider2D*>& colliders)
        : m_Filter(filter)
        , m_Point(point)
        , m_Colliders(colliders)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        // A collider can be reported several times through its fixtures; the search keeps it
        // single and spares it further shape tests.
        if (collider != nullptr && std::find(m_Colliders.begin(), m_Colliders.end(), collider) == m_Colliders.end() &&
            fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), m_Point))
        {
            m_Colliders.push_back(collider);
        }
        // True asks for the next fixture; false would end the query early.
        return true;
    }

private:
    const QueryFilter& m_Filter;
    b2Vec2 m_Point;
    dynamic_array<Collider2D*>& m_Colliders;
};

// The list is cleared before any early return, so a missing world or a non-finite point leaves it
// empty instead of holding old results.
size_t OverlapPoint(const QueryFilter& filter, const Vector2f& point, dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y))
    {
        return 0;
    }
    const Vector2f library = ToLibrary(point);
    const b2Vec2 at(library.x, library.y);
    OverlapPointQuery2D callback(filter, at, colliders);
    b2AABB box;
    box.lowerBound = at;
    box.upperBound = at;
    world->QueryAABB(&callback, box);
    // Smallest depth first. The sort is stable, so colliders of equal depth stay in the order the
    // tree reported them.
    std::stable_sort(colliders.begin(), colliders.end(),
                     [](const Collider2D* a, const Collider2D* b)
                     { return QueryFilter::Depth(*a) < QueryFilter::Depth(*b); });
    return colliders.size();
}

// Works in two stages: first the colliders that contain the start, if the settings allow them,
// then the cast itself, both into the same list. The list is cleared first, and non-finite input
// gives 0 hits.
size_t CastLine(const QueryFilter& filter, const Vector2f& start, const Vector2f& end,
                dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) ||
        !std::isfinite(end.y))
    {
        return 0;
    }
    const Vector2f segment = end - start;
    const float squaredLength = segment.x * segment.x + segment.y * segment.y;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The library's ray cast does not report a polygon or circle that the ray starts inside, so
    // those colliders have to be found by a point overlap.
    if (settings == nullptr || settings->GetSettings().raycastsStartInColliders)
    {
        dynamic_array<Collider2D*> inside(kMemTempAlloc);
        OverlapPoint(filter, start, inside);
        const float length = std::sqrt(squaredLength);
        // Such a hit has no surface normal, so it takes the direction back along the cast: from
        // (0, 0) to (3, 4) that is (-0.6, -0.8). A segment too short to have a direction gets
        // zero, which also avoids dividing by a zero length.
        const Vector2f back = squaredLength > kShortestSquaredSegment ? segment * (-1.0f / length) : Vector2f(0, 0);
        for (Collider2D* collider : inside)
        {
            // Distance and fraction are left at the values RaycastHit2D starts with, and the sort
            // below places the hit by that fraction.
            RaycastHit2D hit;
            hit.centroid = hit.point = start;
            hit.normal = back;
            hit.collider = collider;
            hits.push_back(hit);
        }
    }
    // Box2D requires a ray of non-zero length. A point cast therefore ends with the overlaps
    // alone, still in depth order.
    if (squaredLength > kShortestSquaredSegment)
    {
        const Vector2f from = ToLibrary(start);
        const Vector2f to = ToLibrary(end);
        Raycast2DQuery callback(filter, b2Vec2(from.x, from.y), hits);
        world->RayCast(&callback, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
        // Being stable, the sort leaves hits of equal fraction in their earlier order, with start
        // overlaps ahead of cast hits.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }
    return hits.size();
}

// The zero vector comes back as zero instead of being divided by its length.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

size_t Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int32_t layerMask,
                                     dynamic_array<RaycastHit2D>& hits, float minDepth, float maxDepth) const
{
    // The filter is a temporary that lives until the whole return expression is done, which covers
    // the callbacks holding references to it.
    return CastLine(QueryFilter(layerMask, minDepth, maxDepth), start, end, hits);
}

// Turns origin, direction and distance into a segment for CastLine. The direction need not be
// normalised. A zero direction puts the end on the origin, so only colliders containing the origin
// can be found, and a negative distance casts backwards.
size_t Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, int32_t layerMask,
                                    dynamic_array<RaycastHit2D>& hits, float distance, float minDepth,
                                    float maxDepth) const
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const Vector2f unit = length > 0.0f ? direction * (1.0f / length) : Vector2f(0.0f, 0.0f);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float reach = infinite ? kInfiniteDistance : distance;
    Vector2f end = origin + unit * reach;
    // Catches a NaN distance, negative infinity and an end that overflows. Unlike the infinite
    // case, the fractions then stay between 0 and 1. A non-finite origin is still non-finite here
    // and is refused by CastLine.
    if (!std::isfinite(end.x) || !std::isfinite(end.y))
    {
        end = origin + unit * kInfiniteDistance;
    }
    const size_t count = CastLine(QueryFilter(layerMask, minDepth, maxDepth), origin, end, hits);
    // With an infinite distance a share of the length says little, so the fraction becomes a
    // distance in world units: a hit 50 units away has the fraction 0.0005, which turns into 50.
    if (infinite)
    {
        for (RaycastHit2D& hit : hits)
        {
            hit.fraction *= kInfiniteDistance;
        }
    }
    return count;
}

size_t Physics2DManager::OverlapPointAll(const Vector2f& point, int32_t layerMask,
                                         dynamic_array<Collider2D*>& colliders, float minDepth, float maxDepth) const
{
    return OverlapPoint(QueryFilter(layerMask, minDepth, maxDepth), point, colliders);
}

// Casts the ray's projection onto the XY plane to gather candidates whose depth lies between the
// ray's two ends, then works out where the ray really crosses each candidate's depth and keeps
// those that contain that point. The direction is normalised first so that the ray parameter is a
// length in world units.
size_t Physics2DManager::GetRayIntersectionAll(const Ray& ray, int32_t layerMask, dynamic_array<RaycastHit2D>& hits,
                                               float distance) const
{
    hits.clear();
    const Vector3f direction = NormalizedOrZero(ray.direction);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float reach = infinite ? kInfiniteDistance : distance;
    // Turns a length along the ray into a fraction: at distance 10 a crossing 4 units away gets
    // 0.4, while an infinite distance leaves it at 4. A distance of 0 divides by zero, but the
    // depth test below returns before the scale is used.
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const float endZ = ray.origin.z + reach * direction.z;
    // A ray that stays at one depth crosses no collider's plane. The negated comparison also sends
    // NaN this way.
    if (!(std::fabs(ray.origin.z - endZ) > 1e-6f))
    {
        return 0;
    }
    dynamic_array<RaycastHit2D> cast(kMemTempAlloc);
    const Vector3f end = ray.origin + direction * reach;
    // A ray along z projects to a single point, so its candidates come from CastLine's overlap
    // test at the start and not from a cast.
    if (CastLine(QueryFilter(layerMask, ray.origin.z, endZ), Vector2f(ray.origin.x, ray.origin.y),
                 Vector2f(end.x, end.y), cast) == 0)
    {
        return 0;
    }
    const bool forward = endZ > ray.origin.z;
    // CastLine orders by fraction along the projection, but the result must follow the ray through
    // depth: smallest z first when it travels towards larger z, largest first otherwise.
    std::stable_sort(cast.begin(), cast.end(),
                     [forward](const RaycastHit2D& a, const RaycastHit2D& b)
                     {
                         const float da = QueryFilter::Depth(*a.collider);
                         const float db = QueryFilter::Depth(*b.collider);
                         return forward ? da < db : da > db;
                     });
    for (const RaycastHit2D& hit : cast)
    {
        const float depth = QueryFilter::Depth(*hit.collider);
        // A long ray can pass the earlier test with a tiny slope: 1e-7 over 100000 units still
        // changes z by 0.01. The division below is not done for such a slope.
        if (std::fabs(direction.z) <= 1e-6f)
        {
            continue;
        }
        // From z -10 with a direction z of 0.5, a collider at depth 0 is reached after 20 units.
        const float t = (depth - ray.origin.z) / direction.z;
        if (t < 0.0f)
        {
            continue;
        }
        const Vector3f at = ray.origin + direction * t;
        // The projection may touch a collider somewhere other than where the ray passes through
        // its depth, so the crossing point itself has to lie inside the collider.
        if (!hit.collider->OverlapPoint(Vector2f(at.x, at.y)))
        {
            continue;
        }
        // Centroid and normal keep the values of the flat cast; point, distance and fraction are
        // replaced.
        RaycastHit2D crossing = hit;
        crossing.point = Vector2f(at.x, at.y);
        // The distance in world units along the ray, the fraction scaled by the ray's length.
        crossing.distance = t;
        crossing.fraction = t * scale;
        hits.push_back(crossing);
    }
    return hits.size();
}

// Gives the first crossing in the ray's direction of travel. On false, the caller's hit is left
// untouched.
bool Physics2DManager::RaycastHits(const Ray& ray, int32_t layerMask, RaycastHit2D& hit, float distance)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (GetRayIntersectionAll(ray, layerMask, hits, distance) == 0)
    {
        return false;
    }
    hit = hits[0];
    return true;
}

// The attached body's game object takes precedence, so a collider on a child object answers with
// the object that carries the Rigidbody2D.
Object* Physics2DManager::GetHitObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
    {
        return nullptr;
    }
    if (const Rigidbody2D* body = hit.collider->GetAttachedRigidbody())
    {
        return body->GetGameObjectPtr();
    }
    return hit.collider->GetGameObjectPtr();
}

namespace
{
// The array must have room for the smaller of count and the number of hits. Entries beyond the
// returned number are not written: with 3 hits and a count of 2, two are copied and the third is
// dropped.
size_t CopyFirstHits(const dynamic_array<RaycastHit2D>& all, RaycastHit2D* hits, size_t count)
{
    const size_t written = std::min(count, all.size());
    std::copy(all.begin(), all.begin() + written, hits);
    return written;
}
} // namespace

size_t Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int32_t layerMask, RaycastHit2D* hits,
                                  size_t count, float minDepth, float maxDepth) const
{
    // Returning here also means the array is not touched when count is 0. For any other count all
    // hits are gathered first, since the nearest ones are known only after sorting.
    if (count == 0)
    {
        return 0;
    }
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    LinecastAll(start, end, layerMask, all, minDepth, maxDepth);
    return CopyFirstHits(all, hits, count);
}

size_t Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, int32_t layerMask,
                                 RaycastHit2D* hits, size_t count, float distance, float minDepth, float maxDepth) const
{
    if (count == 0)
    {
        return 0;
    }
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    RaycastAll(origin, direction, layerMask, all, distance, minDepth, maxDepth);
    return CopyFirstHits(all, hits, count);
}

size_t Physics2DManager::GetRayIntersection(const Ray& ray, int32_t layerMask, RaycastHit2D* hits, size_t count,
                                            float distance) const
{
    if (count == 0)
    {
        return 0;
    }
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    GetRayIntersectionAll(ray, layerMask, all, distance);
    // The list is in the ray's order of travel, so a small count keeps the crossings nearest to
    // the ray's origin.
    return CopyFirstHits(all, hits, count);
}

namespace
{
constexpr float kSmallestBoxSide = 1e-4f;

// Collects candidates by bounding box; the exact test follows in BoxCast. A chain has one tree
// entry per child, so the same fixture can be collected more than once, which the merging by
// collider there absorbs.
class SweptAreaCallback final : public b2QueryCallback
{
public:
    SweptAreaCallback(const QueryFilter& filter, std::vector<b2Fixture*>& found)
        : m_Filter(filter)
        , m_Found(found)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        if (m_Filter.Accept(fixture) != nullptr)
        {
            m_Found.push_back(fixture);
        }
        return true;
    }

private:
    const QueryFilter& m_Filter;
    std::vector<b2Fixture*>& m_Found;
};

// The earliest touch found on one fixture: which child of its shape was touched, and when, as a
// share of the cast from 0 to 1. A child of -1 means no touch.
struct BoxCandidate
{
    b2Fixture* fixture;
    int32_t child;
    float time;
};

// The manifold of the cast box against one child of the fixture's shape, with the normal pointing
// from the fixture towards the box; false without contact points.
bool EvaluateBoxContact(const b2PolygonShape& box, const b2Transform& boxPose, b2Fixture& fixture, int32_t child,
                        b2Vec2& point, b2Vec2& normal)
{
    const b2Transform& pose = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    b2Manifold manifold;
    b2WorldManifold world;
    // Records which shape was given to the library first. A world manifold's normal points from
    // the first shape to the second, so this decides the sign of the result.
    bool boxFirst = true;
    b2EdgeShape edge;
    switch (shape->GetType())
    {
        case b2Shape::e_polygon:
            b2CollidePolygons(&manifold, &box, boxPose, static_cast<const b2PolygonShape*>(shape), pose);
            break;
        case b2Shape::e_circle:
            b2CollidePolygonAndCircle(&manifold, &box, boxPose, static_cast<const b2CircleShape*>(shape), pose);
            break;
        case b2Shape::e_edge:
            // The library's edge routine takes the edge as the first shape, so here the box comes
            // second.
            b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(shape), pose, &box, boxPose);
            boxFirst = false;
            break;
        case b2Shape::e_chain:
            // A chain is collided one segment at a time, through a temporary edge. This is the
            // only shape type that uses the child index.
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
            b2CollideEdgeAndPolygon(&manifold, &edge, pose, &box, boxPose);
            boxFirst = false;
            break;
        default:
            return false;
    }
    if (manifold.pointCount == 0)
    {
        return false;
    }
    // The poses and radii must be passed in the same order as in the collide call above, or the
    // points would be computed in the wrong frames.
    if (boxFirst)
    {
        world.Initialize(&manifold, boxPose, box.m_radius, pose, shape->m_radius);
        normal = -world.normal;
    }
    else
    {
        world.Initialize(&manifold, pose, shape->m_radius, boxPose, box.m_radius);
        normal = world.normal;
    }
    // A face contact can have two points; the first stands for the contact.
    point = world.points[0];
    return true;
}
} // namespace

// Gathers fixtures near the swept box, finds each one's time of impact, sorts by time and then
// builds a contact at the touching pose to get point and normal. The angle stays fixed for the
// whole cast.
size_t Physics2DManager::BoxCast(const Vector2f& origin, const Vector2f& size, const Vector2f& direction,
                                 int32_t layerMask, RaycastHit2D* hits, size_t count, float angle, float distance,
                                 float minDepth, float maxDepth) const
{
    b2World* world = GetPhysics2DWorld();
    // The comparisons are negated so that a NaN size is refused together with sides that are too
    // small or negative.
    if (count == 0 || world == nullptr || !(size.x > kSmallestBoxSide) || !(size.y > kSmallestBoxSide))
    {
        return 0;
    }
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const Vector2f unit = length > 0.0f ? direction * (1.0f / length) : Vector2f(0.0f, 0.0f);
    // A negative distance becomes 0, which tests the box where it stands. Infinite and NaN
    // distances become 100000.
    const float reach = std::isfinite(distance) ? std::max(distance, 0.0f) : kInfiniteDistance;
    const float radians = angle * 0.017453292f;
    const Vector2f from = ToLibrary(origin);
    const Vector2f to = ToLibrary(Vector2f(origin.x + unit.x * reach, origin.y + unit.y * reach));
    const b2Vec2 start(from.x, from.y);
    const b2Vec2 end(to.x, to.y);

    b2PolygonShape box;
    box.SetAsBox(ToLibraryLength(size.x * 0.5f), ToLibraryLength(size.y * 0.5f));
    // The cast box keeps the library's own skin: thinner, its time-of-impact search misses walls it
    // starts against.
    box.m_radius = GetPhysics2DTuning().polygonRadius;
    // Because the box moves in a straight line without turning, the union of its bounds at both
    // ends contains its bounds at each moment between.
    b2AABB swept;
    b2AABB atEnd;
    box.ComputeAABB(&swept, b2Transform(start, b2Rot(radians)), 0);
    box.ComputeAABB(&atEnd, b2Transform(end, b2Rot(radians)), 0);
    swept.Combine(atEnd);

    const QueryFilter filter(layerMask, minDepth, maxDepth);
    std::vector<b2Fixture*> found;
    SweptAreaCallback callback(filter, found);
    world->QueryAABB(&callback, swept);

    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool startInside = settings == nullptr || settings->GetSettings().raycastsStartInColliders;
    // Shape A is the cast box moving from start to end, and shape B is a fixture held at its
    // body's present pose.
    b2TOIInput input;
    input.proxyA.Set(&box, 0);
    input.sweepA.localCenter.SetZero();
    input.sweepA.c0 = start;
    input.sweepA.c = end;
    input.sweepA.a0 = radians;
    input.sweepA.a = radians;
    input.sweepA.alpha0 = 0.0f;
    std::vector<BoxCandidate> candidates;
    for (b2Fixture* fixture : found)
    {
        const b2Body* body = fixture->GetBody();
        // The sweep is given the body's origin, not its centre of mass, so the local centre must
        // be zero; otherwise the shape would be placed off by that offset.
        input.sweepB.localCenter.SetZero();
        input.sweepB.c0 = body->GetPosition();
        input.sweepB.c = body->GetPosition();
        input.sweepB.a0 = body->GetAngle();
        input.sweepB.a = body->GetAngle();
        input.sweepB.alpha0 = 0.0f;
        // Reset for each fixture and shortened with each touch found, so a later child cannot
        // replace it with a later touch. After a touch at 0.6, the next child is searched only
        // from 0 to 0.6.
        input.tMax = 1.0f;
        BoxCandidate candidate{fixture, -1, 1.0f};
        for (int32_t child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
        {
            input.proxyB.Set(fixture->GetShape(), child);
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            // Overlapping means the box starts inside the child; this counts as a touch at time 0
            // if the settings allow it. Otherwise that child is passed over, while other children
            // of the fixture can still be hit.
            if (output.state == b2TOIOutput::e_touching || (output.state == b2TOIOutput::e_overlapped && startInside))
            {
                const float time = output.state == b2TOIOutput::e_overlapped ? 0.0f : output.t;
                candidate.child = child;
                candidate.time = time;
                input.tMax = time;
            }
        }
        if (candidate.child >= 0)
        {
            candidates.push_back(candidate);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const BoxCandidate& a, const BoxCandidate& b) { return a.time < b.time; });

    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    for (const BoxCandidate& candidate : candidates)
    {
        auto* collider = reinterpret_cast<Collider2D*>(candidate.fixture->GetUserData().pointer);
        // Candidates arrive by rising time, so a collider's first usable touch is kept and a later
        // or equal one is skipped. A candidate that gave no contact was never listed, so another
        // fixture of the same collider can still supply the hit.
        auto earlier = std::find_if(all.begin(), all.end(),
                                    [collider](const RaycastHit2D& hit) { return hit.collider == collider; });
        if (earlier != all.end() && !(candidate.time < earlier->fraction))
        {
            continue;
        }
        // The box centre at the moment of touch: with start x 0, end x 8 and time 0.25 it is 2.
        const b2Vec2 centre = (1.0f - candidate.time) * start + candidate.time * end;
        b2Vec2 point;
        b2Vec2 normal;
        // The time of impact can end at a pose where the manifold has no points; without a point
        // and a normal there is no hit to report.
        if (!EvaluateBoxContact(box, b2Transform(centre, b2Rot(radians)), *candidate.fixture, candidate.child, point,
                                normal))
        {
            continue;
        }
        RaycastHit2D hit;
        hit.centroid = FromLibrary(centre);
        hit.point = FromLibrary(point);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.fraction = candidate.time;
        // Computed from the world-unit reach, so no conversion is needed: 0.25 of 40 units is 10.
        // The fraction stays between 0 and 1 even for an infinite distance, unlike in RaycastAll.
        hit.distance = candidate.time * reach;
        hit.collider = collider;
        if (earlier != all.end())
        {
            *earlier = hit;
        }
        else
        {
            all.push_back(hit);
        }
    }
    return CopyFirstHits(all, hits, count);
}
