/*
 * Forwards gravity, ray casts and collider bounds from the script classes to the engine's internal
 * calls, and registers those classes with the managed runtime. An InternalCallSite names one
 * managed signature; a wrapper asks it for a function of the matching C++ type and calls that.
 * Vectors cross as pointers, so the wrappers copy const arguments into locals first. Both Raycast
 * overloads end in Internal_Raycast, and the Ray form of RaycastAll ends in the vector form. The
 * registrations at the end run as dynamic initializers, before any explicit call into this code is
 * needed.
 */
#include "ScriptAPI/Engine/Physics.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <cstddef>

namespace VorlaEngine
{
// With 12-byte vectors, m_Point and m_Normal fill bytes 0 to 23, m_FaceID sits at 24 and
// m_Distance at 28, so m_UV starts at 32 and its 8 bytes put m_Collider at 40. Hits are written
// through a raw RaycastHit pointer, so a moved or resized field would receive another field's
// data.
static_assert(offsetof(RaycastHit, m_UV) == 32 && offsetof(RaycastHit, m_Collider) == 40,
              "the hit has the 3D physics layer's record layout");

namespace
{
using Managed::InternalCallSite;

// clang-format off
constinit InternalCallSite s_GetGravity("VorlaEngine.Physics::INTERNAL_get_gravity(VorlaEngine.Vector3&)");
constinit InternalCallSite s_SetGravity("VorlaEngine.Physics::INTERNAL_set_gravity(VorlaEngine.Vector3&)");
// This string and the type given to Get in Internal_Raycast are written separately and must agree
// in order and kind: two vector references, the hit reference, a float for System.Single and an
// int32_t for System.Int32.
constinit InternalCallSite s_Raycast("VorlaEngine.Physics::INTERNAL_CALL_Internal_Raycast(VorlaEngine.Vector3&,VorlaEngine.Vector3&,VorlaEngine.RaycastHit&,System.Single,System.Int32)");
constinit InternalCallSite s_RaycastAll("VorlaEngine.Physics::INTERNAL_CALL_RaycastAll(VorlaEngine.Vector3&,VorlaEngine.Vector3&,System.Single,System.Int32)");
constinit InternalCallSite s_GetBounds("VorlaEngine.Collider::INTERNAL_get_bounds(VorlaEngine.Bounds&)");
// clang-format on
} // namespace

Bounds Collider::get_bounds()
{
    Bounds value;
    INTERNAL_get_bounds(&value);
    return value;
}

// The site's name lists just the Bounds reference, yet the receiver still travels, as the first
// argument of the C++ function type.
void Collider::INTERNAL_get_bounds(Bounds* value)
{
    s_GetBounds.Get<void(Collider*, Bounds*)>()(this, value);
}

Vector3 Physics::get_gravity()
{
    Vector3 value;
    s_GetGravity.Get<void(Vector3*)>()(&value);
    return value;
}

void Physics::set_gravity(const Vector3& value)
{
    // The internal call takes a mutable pointer, so it gets the address of a copy and the caller's
    // const value can't be changed through it.
    Vector3 copy = value;
    s_SetGravity.Get<void(Vector3*)>()(&copy);
}

// The two vectors are copied, but hitInfo is passed on as it came, so the hit is written straight
// into the caller's record. The bool is the internal call's own result.
bool Physics::Internal_Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hitInfo, float maxDistance,
                               int32_t layermask)
{
    Vector3 from = origin;
    Vector3 towards = direction;
    return s_Raycast.Get<bool(Vector3*, Vector3*, RaycastHit*, float, int32_t)>()(&from, &towards, hitInfo, maxDistance,
                                                                                  layermask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hitInfo, float maxDistance,
                      int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask);
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hitInfo, float maxDistance, int32_t layerMask)
{
    return Internal_Raycast(ray.origin(), ray.direction(), hitInfo, maxDistance, layerMask);
}

Managed::ArrayOf<RaycastHit>* Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                  int32_t layermask)
{
    Vector3 from = origin;
    Vector3 towards = direction;
    return s_RaycastAll.Get<Managed::ArrayOf<RaycastHit>*(Vector3*, Vector3*, float, int32_t)>()(
        &from, &towards, maxDistance, layermask);
}

Managed::ArrayOf<RaycastHit>* Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask)
{
    // Four arguments select the vector overload, while this one takes three, so the call does not
    // recurse.
    return RaycastAll(ray.origin(), ray.direction(), maxDistance, layerMask);
}

namespace
{
using Co = Collider;
Managed::Class* const s_Collider = Managed::ClassBuilder<Co>(kEngineImage, "VorlaEngine", "Collider")
                                       .Parent<Component>()
                                       .Method<&Co::get_bounds>("get_bounds")
                                       .Register();

using CH = ControllerColliderHit;
// Construct has an empty body, so construction through it assigns none of the fields. m_Push is
// registered as a field but, unlike the other six, has no getter.
Managed::Class* const s_ControllerColliderHit =
    Managed::ClassBuilder<CH>(kEngineImage, "VorlaEngine", "ControllerColliderHit")
        .Field<&CH::m_Controller>("m_Controller", Managed::kFieldPrivate)
        .Field<&CH::m_Collider>("m_Collider", Managed::kFieldPrivate)
        .Field<&CH::m_Point>("m_Point", Managed::kFieldPrivate)
        .Field<&CH::m_Normal>("m_Normal", Managed::kFieldPrivate)
        .Field<&CH::m_MoveDirection>("m_MoveDirection", Managed::kFieldPrivate)
        .Field<&CH::m_MoveLength>("m_MoveLength", Managed::kFieldPrivate)
        .Field<&CH::m_Push>("m_Push", Managed::kFieldPrivate)
        .Constructor<&CH::Construct>()
        .Method<&CH::get_controller>("get_controller")
        .Method<&CH::get_collider>("get_collider")
        .Method<&CH::get_point>("get_point")
        .Method<&CH::get_normal>("get_normal")
        .Method<&CH::get_moveDirection>("get_moveDirection")
        .Method<&CH::get_moveLength>("get_moveLength")
        .Register();

using H = RaycastHit;
// m_FaceID and m_UV have no getters but are registered all the same, as they take up space in the
// record whose offsets are asserted above.
Managed::Class* const s_RaycastHit = Managed::ClassBuilder<H>(kEngineImage, "VorlaEngine", "RaycastHit")
                                         .Field<&H::m_Point>("m_Point", Managed::kFieldPrivate)
                                         .Field<&H::m_Normal>("m_Normal", Managed::kFieldPrivate)
                                         .Field<&H::m_FaceID>("m_FaceID", Managed::kFieldPrivate)
                                         .Field<&H::m_Distance>("m_Distance", Managed::kFieldPrivate)
                                         .Field<&H::m_UV>("m_UV", Managed::kFieldPrivate)
                                         .Field<&H::m_Collider>("m_Collider", Managed::kFieldPrivate)
                                         .Method<&H::get_point>("get_point")
                                         .Method<&H::get_normal>("get_normal")
                                         .Method<&H::get_distance>("get_distance")
                                         .Method<&H::get_collider>("get_collider")
                                         .Register();

using P = Physics;
using HitArray = Managed::ArrayOf<RaycastHit>*;
// Raycast and RaycastAll are overloaded, so their bare addresses would be ambiguous; the
// static_cast picks one by its parameter list. Both overloads then go under one managed name and
// differ by signature.
Managed::Class* const s_Physics =
    Managed::ClassBuilder<P>(kEngineImage, "VorlaEngine", "Physics")
        .StaticClass()
        .Method<&P::get_gravity>("get_gravity")
        .Method<&P::set_gravity>("set_gravity")
        .Method<&P::Internal_Raycast>("Internal_Raycast", Managed::kMethodPrivate)
        .Method<static_cast<bool (*)(const Vector3&, const Vector3&, RaycastHit*, float, int32_t)>(&P::Raycast)>(
            "Raycast")
        .Method<static_cast<bool (*)(const Ray&, RaycastHit*, float, int32_t)>(&P::Raycast)>("Raycast")
        .Method<static_cast<HitArray (*)(const Ray&, float, int32_t)>(&P::RaycastAll)>("RaycastAll")
        .Method<static_cast<HitArray (*)(const Vector3&, const Vector3&, float, int32_t)>(&P::RaycastAll)>("RaycastAll")
        .Register();
} // namespace
} // namespace VorlaEngine
