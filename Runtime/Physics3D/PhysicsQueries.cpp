/*
 * Answers the manager's ray queries: a ray is checked, its length is capped, and it goes to the
 * scene with a CastFilter that decides which shapes and hits count. The nearest-hit query makes
 * shapes block and reads back the single block, while the all-hits query makes them touch and
 * gathers them in batches through a callback into the manager's list. Both turn kit hits into
 * engine hits with the same conversion. Two helpers beside them read a shape's geometry and its
 * world pose.
 */
#include "Runtime/Physics3D/PhysicsQueries.h"

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/PhysicsManager.h"

#include <cmath>

CastFilter::CastFilter(VorlaPhys::QueryHitType::Enum postFilterResult, const VorlaPhys::RigidActor* ignore,
                       uint32_t layerMask, bool blocking)
    : m_PostFilterResult(postFilterResult)
    , m_Ignore(ignore)
    , m_LayerMask(layerMask)
    , m_Blocking(blocking)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Read once for each filter, so a filter kept across queries would miss a later change of the
    // setting. With no manager, triggers are hit.
    m_HitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
}

VorlaPhys::QueryHitType::Enum CastFilter::preFilter(const VorlaPhys::FilterData& filterData,
                                                    const VorlaPhys::Shape* shape, const VorlaPhys::RigidActor* actor,
                                                    VorlaPhys::HitFlags&)
{
    if (shape == nullptr || actor == m_Ignore)
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    if (!m_HitTriggers && (shape->getFlags() & VorlaPhys::ShapeFlag::eTRIGGER_SHAPE) != 0)
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    const VorlaPhys::FilterData data = shape->getQueryFilterData();
    // The layer sits in the low byte of word0, and the remainder keeps the shift below 32, since
    // shifting a 32-bit value further is undefined. For example 0x105 gives byte 5, layer 5 and
    // mask bit 0x20, while byte 40 wraps to layer 8.
    const uint32_t layer = (data.word0 & 0xFFu) % 32u;
    if ((m_LayerMask & (1u << layer)) == 0 || PhysicsManager::IsPairIgnored(filterData, data))
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    // A block ends the search at the nearest such shape; a touch is reported and lets the ray go
    // on.
    return m_Blocking ? VorlaPhys::QueryHitType::eBLOCK : VorlaPhys::QueryHitType::eTOUCH;
}

VorlaPhys::QueryHitType::Enum CastFilter::postFilter(const VorlaPhys::FilterData&, const VorlaPhys::RaycastHit& hit)
{
    // A ray starting inside or on the shape does not hit it.
    return hit.distance > 0.0f ? m_PostFilterResult : VorlaPhys::QueryHitType::eNONE;
}

// The result points into this object's own members, so it is valid only while the object lives and
// until another shape of the same type is read into it.
const VorlaPhys::Geometry* ShapeGeometry::Read(const VorlaPhys::Shape& shape)
{
    switch (shape.getGeometryType())
    {
        case VorlaPhys::GeometryType::eBOX:
            return shape.getBoxGeometry(box) ? &box : nullptr;
        case VorlaPhys::GeometryType::eSPHERE:
            return shape.getSphereGeometry(sphere) ? &sphere : nullptr;
        case VorlaPhys::GeometryType::eCAPSULE:
            return shape.getCapsuleGeometry(capsule) ? &capsule : nullptr;
        case VorlaPhys::GeometryType::eCONVEXMESH:
            return shape.getConvexMeshGeometry(convex) ? &convex : nullptr;
        case VorlaPhys::GeometryType::eTRIANGLEMESH:
            return shape.getTriangleMeshGeometry(mesh) ? &mesh : nullptr;
        case VorlaPhys::GeometryType::eHEIGHTFIELD:
            return shape.getHeightFieldGeometry(field) ? &field : nullptr;
        default:
            return nullptr;
    }
}

VorlaPhys::Transform ShapeWorldPose(const VorlaPhys::Shape& shape)
{
    const VorlaPhys::RigidActor* actor = shape.getActor();
    const VorlaPhys::Transform local = shape.getLocalPose();
    if (actor == nullptr)
    {
        return local;
    }
    const VorlaPhys::Transform global = actor->getGlobalPose();
    // The local offset is turned by the actor's rotation before the actor's position is added.
    // With the actor at (10, 0, 0) turned 90 degrees about y, a local offset of (0, 0, 1) becomes
    // (1, 0, 0) and the shape lies at (11, 0, 0).
    return VorlaPhys::Transform(global.p + RotateVectorByQuaternion(global.q, local.p), global.q * local.q);
}

namespace
{
// Asks for what ConvertHit copies: position, normal, distance and the u, v pair. The two should
// change together.
constexpr VorlaPhys::HitFlags kRayHitFlags = VorlaPhys::HitFlag::ePOSITION | VorlaPhys::HitFlag::eNORMAL |
                                             VorlaPhys::HitFlag::eDISTANCE | VorlaPhys::HitFlag::eUV;
// The two filter bits make the kit call preFilter and postFilter; without them CastFilter would
// have no say.
constexpr VorlaPhys::QueryFlags kRayQueryFlags = VorlaPhys::QueryFlag::eSTATIC | VorlaPhys::QueryFlag::eDYNAMIC |
                                                 VorlaPhys::QueryFlag::ePREFILTER | VorlaPhys::QueryFlag::ePOSTFILTER;

// The longest ray handed to the kit. The largest float would overflow the kit's squared ray
// length, and the ray would then hit nothing at all.
constexpr float kLongestKitRay = 1e18f;

float KitRayLength(float maxDistance)
{
    // The cap squared is 1e36, which still fits below the largest float of about 3.4e38. An
    // infinite distance is capped here too.
    return maxDistance < kLongestKitRay ? maxDistance : kLongestKitRay;
}

// Infinity is allowed as a distance because KitRayLength caps it, but NaN and negative distances
// are refused, as is any origin or direction component that is not finite.
bool IsUsableRay(const Vector3f& origin, const Vector3f& direction, float maxDistance)
{
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
           std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z) &&
           !std::isnan(maxDistance) && maxDistance >= 0.0f;
}

::RaycastHit ConvertHit(const VorlaPhys::RaycastHit& kit)
{
    ::RaycastHit hit;
    // Relies on each shape's userData holding its Collider; the cast cannot check it.
    hit.collider = kit.shape != nullptr ? static_cast<Collider*>(kit.shape->userData) : nullptr;
    hit.point = kit.position;
    hit.normal = kit.normal;
    hit.distance = kit.distance;
    // The kit's face index of a triangle mesh already went through the mesh's triangle remap.
    const bool mesh = kit.shape != nullptr && kit.shape->getGeometryType() == VorlaPhys::GeometryType::eTRIANGLEMESH;
    // Only triangle meshes report a face; all other shapes give -1.
    hit.faceID = mesh ? int32_t(kit.faceIndex) : -1;
    hit.textureCoord = Vector2f(kit.u, kit.v);
    return hit;
}
} // namespace

// The all-hits query's callback: each batch of touches is converted into the manager's hit list.
class RaycastCallback final : public VorlaPhys::RaycastCallback
{
public:
    // Both the buffer and the result list are borrowed and must outlive the query.
    RaycastCallback(VorlaPhys::RaycastHit* buffer, uint32_t capacity, dynamic_array<::RaycastHit>& results)
        : VorlaPhys::RaycastCallback(buffer, capacity)
        , m_Results(results)
    {
    }

    bool processTouches(const VorlaPhys::RaycastHit* buffer, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Converted and copied at once, because the kit reuses the buffer for the next batch.
            m_Results.push_back(ConvertHit(buffer[i]));
        }
        // True asks the kit to carry on; false would end the query after this batch.
        return true;
    }

    void finalizeQuery() override {}

private:
    dynamic_array<::RaycastHit>& m_Results;
};

bool PhysicsManager::Raycast(const Vector3f& origin, const Vector3f& direction, ::RaycastHit& hit, uint32_t layerMask,
                             float maxDistance)
{
    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || !IsUsableRay(origin, direction, maxDistance))
    {
        return false;
    }
    CastFilter filter(VorlaPhys::QueryHitType::eBLOCK, nullptr, layerMask, true);
    VorlaPhys::RaycastBuffer buffer;
    VorlaPhys::QueryFilterData filterData;
    filterData.flags = kRayQueryFlags;
    // The call's result alone is not enough, since `block` holds a hit only when hasBlock is set.
    // `hit` is left untouched on every failure.
    if (!scene->raycast(origin, direction, KitRayLength(maxDistance), buffer, kRayHitFlags, filterData, &filter) ||
        !buffer.hasBlock)
    {
        return false;
    }
    hit = ConvertHit(buffer.block);
    return true;
}

const dynamic_array<::RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, uint32_t layerMask, float maxDistance)
{
    // Keeps the storage for the next query. Callers get a reference to this same list, so each
    // call overwrites the previous result.
    m_AllHits.clear_dont_free();
    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || !IsUsableRay(ray.origin, ray.direction, maxDistance))
    {
        return m_AllHits;
    }
    CastFilter filter(VorlaPhys::QueryHitType::eTOUCH, nullptr, layerMask, false);
    // The scratch size sets how many hits come in one batch, not how many the query can return.
    RaycastCallback callback(m_QueryScratch.data(), uint32_t(m_QueryScratch.size()), m_AllHits);
    VorlaPhys::QueryFilterData filterData;
    filterData.flags = kRayQueryFlags;
    // The return value is not needed, as an empty list already says nothing was hit. The hits stay
    // in the order the kit delivers them; no sorting is done here.
    scene->raycast(ray.origin, ray.direction, KitRayLength(maxDistance), callback, kRayHitFlags, filterData, &filter);
    return m_AllHits;
}
