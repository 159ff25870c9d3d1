// The 2D physics queries: line and ray casts, point overlaps and the 3D ray intersection that the
// cameras' mouse events use.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInfiniteDistance = 100000.0f;
// 2^-46: a segment no longer than 2^-23 is cast as a point.
constexpr float kShortestSquaredSegment = 1.4210855e-14f;

struct QueryFilter
{
    int32_t layerMask;
    float minDepth;
    float maxDepth;
    bool hitTriggers;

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
        auto* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        const Vorla::GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || ((uint32_t(layerMask) >> gameObject->GetLayer()) & 1u) == 0)
        {
            return nullptr;
        }
        const float depth = Depth(*collider);
        return depth >= minDepth && depth <= maxDepth ? collider : nullptr;
    }

    static float Depth(const Collider2D& collider)
    {
        const auto* transform = static_cast<const Transform*>(collider.GetGameObjectPtr()->GetTransform());
        return transform != nullptr ? transform->GetPosition().z : 0.0f;
    }
};

class RaycastCallback final : public b2RayCastCallback
{
public:
    RaycastCallback(const QueryFilter& filter, const b2Vec2& start, dynamic_array<RaycastHit2D>& hits)
        : m_Filter(filter)
        , m_Start(start)
        , m_Hits(hits)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr)
        {
            return -1.0f;
        }
        RaycastHit2D hit;
        hit.centroid = hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = fraction > 0.0f ? (point - m_Start).Length() : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider;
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

class OverlapPointCallback final : public b2QueryCallback
{
public:
    OverlapPointCallback(const QueryFilter& filter, const b2Vec2& point, dynamic_array<Collider2D*>& colliders)
        : m_Filter(filter)
        , m_Point(point)
        , m_Colliders(colliders)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider != nullptr && std::find(m_Colliders.begin(), m_Colliders.end(), collider) == m_Colliders.end() &&
            fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), m_Point))
        {
            m_Colliders.push_back(collider);
        }
        return true;
    }

private:
    const QueryFilter& m_Filter;
    b2Vec2 m_Point;
    dynamic_array<Collider2D*>& m_Colliders;
};

size_t OverlapPoint(const QueryFilter& filter, const Vector2f& point, dynamic_array<Collider2D*>& colliders)
{
    colliders.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y))
    {
        return 0;
    }
    const b2Vec2 at(point.x, point.y);
    OverlapPointCallback callback(filter, at, colliders);
    b2AABB box;
    box.lowerBound = at;
    box.upperBound = at;
    world->QueryAABB(&callback, box);
    std::stable_sort(colliders.begin(), colliders.end(),
                     [](const Collider2D* a, const Collider2D* b)
                     { return QueryFilter::Depth(*a) < QueryFilter::Depth(*b); });
    return colliders.size();
}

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
    if (settings == nullptr || settings->GetSettings().raycastsStartInColliders)
    {
        dynamic_array<Collider2D*> inside(kMemTempAlloc);
        OverlapPoint(filter, start, inside);
        const float length = std::sqrt(squaredLength);
        const Vector2f back = squaredLength > kShortestSquaredSegment ? segment * (-1.0f / length) : Vector2f(0, 0);
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.centroid = hit.point = start;
            hit.normal = back;
            hit.collider = collider;
            hits.push_back(hit);
        }
    }
    if (squaredLength > kShortestSquaredSegment)
    {
        RaycastCallback callback(filter, b2Vec2(start.x, start.y), hits);
        world->RayCast(&callback, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
        std::stable_sort(hits.begin(), hits.end(),
                         [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }
    return hits.size();
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

size_t Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int32_t layerMask,
                                     dynamic_array<RaycastHit2D>& hits, float minDepth, float maxDepth) const
{
    return CastLine(QueryFilter(layerMask, minDepth, maxDepth), start, end, hits);
}

size_t Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, int32_t layerMask,
                                    dynamic_array<RaycastHit2D>& hits, float distance, float minDepth,
                                    float maxDepth) const
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const Vector2f unit = length > 0.0f ? direction * (1.0f / length) : Vector2f(0.0f, 0.0f);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float reach = infinite ? kInfiniteDistance : distance;
    Vector2f end = origin + unit * reach;
    if (!std::isfinite(end.x) || !std::isfinite(end.y))
    {
        end = origin + unit * kInfiniteDistance;
    }
    const size_t count = CastLine(QueryFilter(layerMask, minDepth, maxDepth), origin, end, hits);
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

size_t Physics2DManager::GetRayIntersectionAll(const Ray& ray, int32_t layerMask, dynamic_array<RaycastHit2D>& hits,
                                               float distance) const
{
    hits.clear();
    const Vector3f direction = NormalizedOrZero(ray.direction);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float reach = infinite ? kInfiniteDistance : distance;
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const float endZ = ray.origin.z + reach * direction.z;
    if (!(std::fabs(ray.origin.z - endZ) > 1e-6f))
    {
        return 0;
    }
    dynamic_array<RaycastHit2D> cast(kMemTempAlloc);
    const Vector3f end = ray.origin + direction * reach;
    if (CastLine(QueryFilter(layerMask, ray.origin.z, endZ), Vector2f(ray.origin.x, ray.origin.y),
                 Vector2f(end.x, end.y), cast) == 0)
    {
        return 0;
    }
    const bool forward = endZ > ray.origin.z;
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
        if (std::fabs(direction.z) <= 1e-6f)
        {
            continue;
        }
        const float t = (depth - ray.origin.z) / direction.z;
        if (t < 0.0f)
        {
            continue;
        }
        const Vector3f at = ray.origin + direction * t;
        if (!hit.collider->OverlapPoint(Vector2f(at.x, at.y)))
        {
            continue;
        }
        RaycastHit2D crossing = hit;
        crossing.point = Vector2f(at.x, at.y);
        // The distance in world units along the ray, the fraction scaled by the ray's length.
        crossing.distance = t;
        crossing.fraction = t * scale;
        hits.push_back(crossing);
    }
    return hits.size();
}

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
