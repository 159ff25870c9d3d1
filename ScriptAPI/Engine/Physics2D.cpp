/*
 * Gives scripts 2D bodies, colliders, materials and physics queries by forwarding each operation
 * to an engine internal call, then registers the classes with the managed runtime. Scalars and
 * object pointers are passed directly, while vectors and bounds go through pointers to locals.
 * Queries for a single hit funnel through shorter and longer overloads into an Internal_ method
 * that fills a RaycastHit2D; the All queries call their site themselves and return a managed
 * array. Physics2D also owns one static list, which EnsureInitialized creates before any of its
 * internal calls run. A hit finds its body and transform through its collider.
 */
#include "ScriptAPI/Engine/Physics2D.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cstddef>
#include <limits>

namespace VorlaEngine
{
// The collider pointer takes the last eight bytes, 32 + 8 = 40, so nothing may follow it. Both
// numbers matter: the offset for a single hit written through a pointer, and the size as the
// stride between elements of the arrays the All queries return.
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, m_Collider) == 32,
              "the script hit has the native hit's layout");

namespace
{
using Managed::InternalCallSite;

// Used as the pair -kInfinity, kInfinity for a depth range with no limits, since every finite
// depth lies between the two.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Every layer but layer 2, the one queries leave out by default.
constexpr int32_t kDefaultRaycastLayers = -5;

// clang-format off
constinit InternalCallSite s_GetGravity("VorlaEngine.Physics2D::INTERNAL_get_gravity(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetGravity("VorlaEngine.Physics2D::INTERNAL_set_gravity(VorlaEngine.Vector2&)");
// The mask comes before the two depths here, while the ray and box casts put a distance ahead of
// the mask. The function type given to Get has to repeat each site's own order.
constinit InternalCallSite s_Linecast("VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Linecast(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Int32,System.Single,System.Single,VorlaEngine.RaycastHit2D&)");
constinit InternalCallSite s_LinecastAll("VorlaEngine.Physics2D::INTERNAL_CALL_LinecastAll(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Int32,System.Single,System.Single)");
constinit InternalCallSite s_Raycast("VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,VorlaEngine.RaycastHit2D&)");
constinit InternalCallSite s_RaycastAll("VorlaEngine.Physics2D::INTERNAL_CALL_RaycastAll(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single)");
constinit InternalCallSite s_BoxCast("VorlaEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Single,VorlaEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,VorlaEngine.RaycastHit2D&)");
// The body is spelled out as the first parameter in this name, as it is for AddForce. In names
// such as the velocity ones below it is absent, though the C++ call passes it first in both cases.
constinit InternalCallSite s_MovePosition("VorlaEngine.Rigidbody2D::INTERNAL_CALL_MovePosition(VorlaEngine.Rigidbody2D,VorlaEngine.Vector2&)");
constinit InternalCallSite s_GetVelocity("VorlaEngine.Rigidbody2D::INTERNAL_get_velocity(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetVelocity("VorlaEngine.Rigidbody2D::INTERNAL_set_velocity(VorlaEngine.Vector2&)");
constinit InternalCallSite s_GetAngularVelocity("VorlaEngine.Rigidbody2D::get_angularVelocity()");
constinit InternalCallSite s_SetAngularVelocity("VorlaEngine.Rigidbody2D::set_angularVelocity(System.Single)");
constinit InternalCallSite s_SetMass("VorlaEngine.Rigidbody2D::set_mass(System.Single)");
constinit InternalCallSite s_GetGravityScale("VorlaEngine.Rigidbody2D::get_gravityScale()");
constinit InternalCallSite s_SetGravityScale("VorlaEngine.Rigidbody2D::set_gravityScale(System.Single)");
constinit InternalCallSite s_GetIsKinematic("VorlaEngine.Rigidbody2D::get_isKinematic()");
constinit InternalCallSite s_SetIsKinematic("VorlaEngine.Rigidbody2D::set_isKinematic(System.Boolean)");
constinit InternalCallSite s_SetFixedAngle("VorlaEngine.Rigidbody2D::set_fixedAngle(System.Boolean)");
// The last parameter is named by its enum type here; the C++ side passes it as an int32_t.
constinit InternalCallSite s_AddForce("VorlaEngine.Rigidbody2D::INTERNAL_CALL_AddForce(VorlaEngine.Rigidbody2D,VorlaEngine.Vector2&,VorlaEngine.ForceMode2D)");
constinit InternalCallSite s_GetIsTrigger("VorlaEngine.Collider2D::get_isTrigger()");
constinit InternalCallSite s_SetIsTrigger("VorlaEngine.Collider2D::set_isTrigger(System.Boolean)");
constinit InternalCallSite s_GetOffset("VorlaEngine.Collider2D::INTERNAL_get_offset(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetOffset("VorlaEngine.Collider2D::INTERNAL_set_offset(VorlaEngine.Vector2&)");
constinit InternalCallSite s_GetAttachedRigidbody("VorlaEngine.Collider2D::get_attachedRigidbody()");
constinit InternalCallSite s_GetBounds("VorlaEngine.Collider2D::INTERNAL_get_bounds(VorlaEngine.Bounds&)");
constinit InternalCallSite s_GetSharedMaterial("VorlaEngine.Collider2D::get_sharedMaterial()");
constinit InternalCallSite s_SetSharedMaterial("VorlaEngine.Collider2D::set_sharedMaterial(VorlaEngine.PhysicsMaterial2D)");
constinit InternalCallSite s_GetRadius("VorlaEngine.CircleCollider2D::get_radius()");
constinit InternalCallSite s_SetRadius("VorlaEngine.CircleCollider2D::set_radius(System.Single)");
constinit InternalCallSite s_GetSize("VorlaEngine.BoxCollider2D::INTERNAL_get_size(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetSize("VorlaEngine.BoxCollider2D::INTERNAL_set_size(VorlaEngine.Vector2&)");
constinit InternalCallSite s_GetPoints("VorlaEngine.EdgeCollider2D::get_points()");
// The points cross as a managed Vector2 array, so this site takes the array object itself and not
// a pointer to a first element.
constinit InternalCallSite s_SetPoints("VorlaEngine.EdgeCollider2D::set_points(VorlaEngine.Vector2[])");
constinit InternalCallSite s_GetBounciness("VorlaEngine.PhysicsMaterial2D::get_bounciness()");
constinit InternalCallSite s_GetFriction("VorlaEngine.PhysicsMaterial2D::get_friction()");
// clang-format on
} // namespace

// Rigidbody2D

void Rigidbody2D::MovePosition(const Vector2& position)
{
    // INTERNAL_CALL_MovePosition wants a mutable pointer and position is const, so a local copy
    // supplies the address. The local lives until the call returns.
    Vector2 copy = position;
    INTERNAL_CALL_MovePosition(this, &copy);
}

Vector2 Rigidbody2D::get_velocity()
{
    // The velocity comes back through a pointer, not as a return value: the internal call fills
    // this local, which is then returned by value.
    Vector2 value;
    INTERNAL_get_velocity(&value);
    return value;
}

void Rigidbody2D::set_velocity(const Vector2& value)
{
    Vector2 copy = value;
    INTERNAL_set_velocity(&copy);
}

float Rigidbody2D::get_angularVelocity()
{
    // A float needs no local or pointer, so the scalar properties go to their site in one step,
    // with the body as the first argument.
    return s_GetAngularVelocity.Get<float(Rigidbody2D*)>()(this);
}

void Rigidbody2D::set_angularVelocity(float value)
{
    s_SetAngularVelocity.Get<void(Rigidbody2D*, float)>()(this, value);
}

void Rigidbody2D::set_mass(float value)
{
    s_SetMass.Get<void(Rigidbody2D*, float)>()(this, value);
}

float Rigidbody2D::get_gravityScale()
{
    return s_GetGravityScale.Get<float(Rigidbody2D*)>()(this);
}

void Rigidbody2D::set_gravityScale(float value)
{
    s_SetGravityScale.Get<void(Rigidbody2D*, float)>()(this, value);
}

bool Rigidbody2D::get_isKinematic()
{
    // The C++ bool stands for System.Boolean, both as a result here and as an argument in the
    // setters.
    return s_GetIsKinematic.Get<bool(Rigidbody2D*)>()(this);
}

void Rigidbody2D::set_isKinematic(bool value)
{
    s_SetIsKinematic.Get<void(Rigidbody2D*, bool)>()(this, value);
}

void Rigidbody2D::set_fixedAngle(bool value)
{
    s_SetFixedAngle.Get<void(Rigidbody2D*, bool)>()(this, value);
}

void Rigidbody2D::AddForce(const Vector2& force, ForceMode2D mode)
{
    // Only the vector is copied; mode is already a by-value parameter and goes on unchanged.
    Vector2 copy = force;
    INTERNAL_CALL_AddForce(this, &copy, mode);
}

// Takes the body as an explicit self, matching the site's name, where MovePosition supplies this.
void Rigidbody2D::INTERNAL_CALL_MovePosition(Rigidbody2D* self, Vector2* position)
{
    s_MovePosition.Get<void(Rigidbody2D*, Vector2*)>()(self, position);
}

// Uses this as the receiver, so value is the one explicit parameter, just as in the site's name.
// It must point to a Vector2 the call can write to.
void Rigidbody2D::INTERNAL_get_velocity(Vector2* value)
{
    s_GetVelocity.Get<void(Rigidbody2D*, Vector2*)>()(this, value);
}

void Rigidbody2D::INTERNAL_set_velocity(Vector2* value)
{
    s_SetVelocity.Get<void(Rigidbody2D*, Vector2*)>()(this, value);
}

// The mode is converted explicitly to int32_t because the function type given to Get has an
// integer in that place. A change to the enum's underlying type would leave this argument's width
// as it is.
void Rigidbody2D::INTERNAL_CALL_AddForce(Rigidbody2D* self, Vector2* force, ForceMode2D mode)
{
    s_AddForce.Get<void(Rigidbody2D*, Vector2*, int32_t)>()(self, force, int32_t(mode));
}

// PhysicsMaterial2D

float PhysicsMaterial2D::get_bounciness()
{
    // Materials are read-only through this class: bounciness and friction have getters here but no
    // setters.
    return s_GetBounciness.Get<float(PhysicsMaterial2D*)>()(this);
}

float PhysicsMaterial2D::get_friction()
{
    return s_GetFriction.Get<float(PhysicsMaterial2D*)>()(this);
}

// Collider2D and its kinds

bool Collider2D::get_isTrigger()
{
    return s_GetIsTrigger.Get<bool(Collider2D*)>()(this);
}

void Collider2D::set_isTrigger(bool value)
{
    s_SetIsTrigger.Get<void(Collider2D*, bool)>()(this, value);
}

Vector2 Collider2D::get_offset()
{
    // The offset is filled in through a pointer by INTERNAL_get_offset, the same path that
    // get_bounds and BoxCollider2D::get_size take.
    Vector2 value;
    INTERNAL_get_offset(&value);
    return value;
}

void Collider2D::set_offset(const Vector2& value)
{
    // The copy gives the internal call an address it may write to without touching the caller's
    // const vector.
    Vector2 copy = value;
    INTERNAL_set_offset(&copy);
}

// Returns the pointer from the internal call untested. RaycastHit2D::get_transform checks it with
// op_Implicit before use, and other callers that dereference it need a test as well.
Rigidbody2D* Collider2D::get_attachedRigidbody()
{
    return s_GetAttachedRigidbody.Get<Rigidbody2D*(Collider2D*)>()(this);
}

Bounds Collider2D::get_bounds()
{
    // Bounds is the one non-vector struct that crosses by pointer in this group; the site's name
    // has Bounds& in the matching place.
    Bounds value;
    INTERNAL_get_bounds(&value);
    return value;
}

PhysicsMaterial2D* Collider2D::get_sharedMaterial()
{
    return s_GetSharedMaterial.Get<PhysicsMaterial2D*(Collider2D*)>()(this);
}

void Collider2D::set_sharedMaterial(PhysicsMaterial2D* value)
{
    // The material is passed as an object pointer with no test here, so a null value reaches the
    // internal call as null.
    s_SetSharedMaterial.Get<void(Collider2D*, PhysicsMaterial2D*)>()(this, value);
}

void Collider2D::INTERNAL_get_offset(Vector2* value)
{
    s_GetOffset.Get<void(Collider2D*, Vector2*)>()(this, value);
}

void Collider2D::INTERNAL_set_offset(Vector2* value)
{
    s_SetOffset.Get<void(Collider2D*, Vector2*)>()(this, value);
}

// Shared by all collider kinds below, as they derive from Collider2D; the receiver is therefore
// typed as the base class.
void Collider2D::INTERNAL_get_bounds(Bounds* value)
{
    s_GetBounds.Get<void(Collider2D*, Bounds*)>()(this, value);
}

Vector2 BoxCollider2D::get_size()
{
    Vector2 value;
    INTERNAL_get_size(&value);
    return value;
}

void BoxCollider2D::set_size(const Vector2& value)
{
    // Size follows the same route as offset: copy, take the address, then call the internal
    // setter.
    Vector2 copy = value;
    INTERNAL_set_size(&copy);
}

// The receiver is typed BoxCollider2D*, not Collider2D*, because size belongs to the box class in
// the site's name.
void BoxCollider2D::INTERNAL_get_size(Vector2* value)
{
    s_GetSize.Get<void(BoxCollider2D*, Vector2*)>()(this, value);
}

void BoxCollider2D::INTERNAL_set_size(Vector2* value)
{
    s_SetSize.Get<void(BoxCollider2D*, Vector2*)>()(this, value);
}

float CircleCollider2D::get_radius()
{
    // A radius is a single float, so unlike the box's size it is returned directly.
    return s_GetRadius.Get<float(CircleCollider2D*)>()(this);
}

void CircleCollider2D::set_radius(float value)
{
    s_SetRadius.Get<void(CircleCollider2D*, float)>()(this, value);
}

Managed::ArrayOf<Vector2>* EdgeCollider2D::get_points()
{
    // Hands back the managed array exactly as the internal call returns it, with no copy or null
    // test on this side.
    return s_GetPoints.Get<Managed::ArrayOf<Vector2>*(EdgeCollider2D*)>()(this);
}

void EdgeCollider2D::set_points(Managed::ArrayOf<Vector2>* value)
{
    // Passes the array on without looking at its length or contents, so empty and null arrays are
    // left to the internal call.
    s_SetPoints.Get<void(EdgeCollider2D*, Managed::ArrayOf<Vector2>*)>()(this, value);
}

// RaycastHit2D

Rigidbody2D* RaycastHit2D::get_rigidbody() const
{
    // The op_Implicit test must come first, since the collider is dereferenced right after it. A
    // hit whose collider fails the test gives nullptr, which is how a query that met nothing can
    // be read without a crash.
    return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}

// Prefers the body's transform over the collider's own. If a collider on a child object is
// attached to a body on its parent, the result is the parent's transform; with no body, it is the
// child's.
Transform* RaycastHit2D::get_transform() const
{
    Rigidbody2D* body = get_rigidbody();
    // A false result here has two causes that look the same: no usable collider, or a collider
    // without a body.
    if (Object::op_Implicit(body))
    {
        return body->get_transform();
    }
    // Because of those two cases the collider has to be tested again before it is dereferenced;
    // with no collider the result is nullptr.
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}

// Physics2D

Managed::List<Rigidbody2D*>* Physics2D::m_LastDisabledRigidbody2D = nullptr;

// Creates the static list on first use and does nothing afterwards. It runs ahead of every
// Physics2D internal call: directly in the gravity accessors, LinecastAll with a mask and
// RaycastAll, and inside the three Internal_ methods for the rest. A new method that calls a site
// directly should begin with it too; one that forwards to an existing method need not.
void Physics2D::EnsureInitialized()
{
    if (m_LastDisabledRigidbody2D == nullptr)
    {
        // The pointer starts as nullptr, so this allocation is kept out of static initialization.
        m_LastDisabledRigidbody2D = Managed::NewList<Rigidbody2D*>();
    }
}

Vector2 Physics2D::get_gravity()
{
    // Reading gravity counts as a first use of the class, so the list exists even if no query has
    // run yet.
    EnsureInitialized();
    Vector2 value;
    s_GetGravity.Get<void(Vector2*)>()(&value);
    return value;
}

void Physics2D::set_gravity(const Vector2& value)
{
    EnsureInitialized();
    // As with the other vector setters, the internal call sees the address of a copy. Gravity
    // belongs to no object, so there is no receiver argument.
    Vector2 copy = value;
    s_SetGravity.Get<void(Vector2*)>()(&copy);
}

RaycastHit2D Physics2D::Linecast(const Vector2& start, const Vector2& end, int32_t layerMask)
{
    // Supplies an unlimited depth range and lets the five-argument overload do the work.
    // Linecast(a, b, 1), for example, becomes Linecast(a, b, 1, -infinity, +infinity), with just
    // bit 0 of the mask set.
    return Linecast(start, end, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::Linecast(const Vector2& start, const Vector2& end, int32_t layerMask, float minDepth,
                                 float maxDepth)
{
    // Internal_Linecast returns void and writes into this local, so there is no separate flag for
    // success. Callers learn whether something was met from the record itself, for instance
    // through its collider.
    RaycastHit2D hit;
    Internal_Linecast(start, end, layerMask, minDepth, maxDepth, &hit);
    return hit;
}

Managed::ArrayOf<RaycastHit2D>* Physics2D::LinecastAll(const Vector2& start, const Vector2& end)
{
    // The default mask is -5, whose low bits are 11111011. Layer 0 is tested as -5 & 1 = 1 and
    // layer 3 as -5 & 8 = 8, so both take part, while layer 2 gives -5 & 4 = 0 and is left out.
    return LinecastAll(start, end, kDefaultRaycastLayers);
}

Managed::ArrayOf<RaycastHit2D>* Physics2D::LinecastAll(const Vector2& start, const Vector2& end, int32_t layerMask)
{
    // This overload reaches its site without an Internal_ method in between, so it has to make
    // sure of the list itself. The two-argument overload gets this by forwarding here.
    EnsureInitialized();
    Vector2 from = start;
    Vector2 to = end;
    // The depth range is fixed to unlimited, as no LinecastAll overload takes depths. The result
    // is the managed array from the internal call, returned untested.
    return s_LinecastAll.Get<Managed::ArrayOf<RaycastHit2D>*(Vector2*, Vector2*, int32_t, float, float)>()(
        &from, &to, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask)
{
    // Distance comes before the mask. An int and a float convert to each other silently in C++, so
    // swapping the two would still compile and cast with the wrong values.
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    RaycastHit2D hit;
    // The address of the local goes in last; the call is finished before hit is returned by value,
    // so no pointer to it is left in use by this method.
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, &hit);
    return hit;
}

// Has the same shape as LinecastAll, but takes a direction and a distance in place of an end
// point. There is no overload with a default mask, so callers always choose the layers.
Managed::ArrayOf<RaycastHit2D>* Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction, float distance,
                                                      int32_t layerMask)
{
    // Needed here for the same reason as in LinecastAll: the site is called directly below.
    EnsureInitialized();
    Vector2 from = origin;
    Vector2 towards = direction;
    return s_RaycastAll.Get<Managed::ArrayOf<RaycastHit2D>*(Vector2*, Vector2*, float, int32_t, float, float)>()(
        &from, &towards, distance, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                float distance, int32_t layerMask)
{
    // Adds the unlimited depth range and passes the other six arguments on in the same order.
    // Eight arguments select the longer overload, so this does not recurse.
    return BoxCast(origin, size, angle, direction, distance, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                float distance, int32_t layerMask, float minDepth, float maxDepth)
{
    RaycastHit2D hit;
    // The angle sits between size and direction, and is passed on as given, with no conversion of
    // units.
    Internal_BoxCast(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, &hit);
    return hit;
}

// The one place where single-hit line casts meet the engine, which both Linecast overloads go
// through. raycastHit is passed on without a test, so it must point to a record that can be
// written to.
void Physics2D::Internal_Linecast(const Vector2& start, const Vector2& end, int32_t layerMask, float minDepth,
                                  float maxDepth, RaycastHit2D* raycastHit)
{
    EnsureInitialized();
    // Both end points are copied because the site takes mutable pointers, while start and end may
    // refer to const or temporary vectors.
    Vector2 from = start;
    Vector2 to = end;
    s_Linecast.Get<void(Vector2*, Vector2*, int32_t, float, float, RaycastHit2D*)>()(&from, &to, layerMask, minDepth,
                                                                                     maxDepth, raycastHit);
}

// Both Raycast overloads end here. The direction is passed on as given; this code does not
// normalize it, so any scaling of its length is up to the caller or the internal call.
void Physics2D::Internal_Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D* raycastHit)
{
    EnsureInitialized();
    Vector2 from = origin;
    Vector2 towards = direction;
    s_Raycast.Get<void(Vector2*, Vector2*, float, int32_t, float, float, RaycastHit2D*)>()(
        &from, &towards, distance, layerMask, minDepth, maxDepth, raycastHit);
}

void Physics2D::Internal_BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                 float distance, int32_t layerMask, float minDepth, float maxDepth,
                                 RaycastHit2D* raycastHit)
{
    // Comes before the copies and the call, so the static list exists by the time the engine is
    // entered.
    EnsureInitialized();
    // Three vectors cross by pointer here, each with a local of its own. In the call, extent comes
    // second and towards fourth, with the angle between them; as both are Vector2 pointers, the
    // compiler would not notice a swap.
    Vector2 from = origin;
    Vector2 extent = size;
    Vector2 towards = direction;
    s_BoxCast.Get<void(Vector2*, Vector2*, float, Vector2*, float, int32_t, float, float, RaycastHit2D*)>()(
        &from, &extent, angle, &towards, distance, layerMask, minDepth, maxDepth, raycastHit);
}

namespace
{
// Pairs each name the managed enum will show with its C++ value. A new enumerator has to be added
// here as well to be registered.
Detail::EnumMember<ForceMode2D> s_ForceMode2DMembers[] = {
    {"Force", ForceMode2D::Force},
    {"Impulse", ForceMode2D::Impulse},
};

// Initializers within one source file run from top to bottom, so the enum is registered before
// Rigidbody2D, whose AddForce has it as a parameter type.
Managed::Class* const s_ForceMode2D = Detail::RegisterEnum("VorlaEngine", "ForceMode2D", s_ForceMode2DMembers);

using R = Rigidbody2D;
// The INTERNAL_ helpers are left out of this list, so it holds just the methods meant for scripts.
// The string is the managed name and the template argument the C++ function; the two are matched
// by hand.
Managed::Class* const s_Rigidbody2D = Managed::ClassBuilder<R>(kEngineImage, "VorlaEngine", "Rigidbody2D")
                                          .Parent<Component>()
                                          .Method<&R::MovePosition>("MovePosition")
                                          .Method<&R::get_velocity>("get_velocity")
                                          .Method<&R::set_velocity>("set_velocity")
                                          .Method<&R::get_angularVelocity>("get_angularVelocity")
                                          .Method<&R::set_angularVelocity>("set_angularVelocity")
                                          .Method<&R::set_mass>("set_mass")
                                          .Method<&R::get_gravityScale>("get_gravityScale")
                                          .Method<&R::set_gravityScale>("set_gravityScale")
                                          .Method<&R::get_isKinematic>("get_isKinematic")
                                          .Method<&R::set_isKinematic>("set_isKinematic")
                                          .Method<&R::set_fixedAngle>("set_fixedAngle")
                                          .Method<&R::AddForce>("AddForce")
                                          .Register();

using M = PhysicsMaterial2D;
// Its parent is Object and not Component, unlike the body above: a material is referred to by
// colliders through sharedMaterial.
Managed::Class* const s_PhysicsMaterial2D = Managed::ClassBuilder<M>(kEngineImage, "VorlaEngine", "PhysicsMaterial2D")
                                                .Parent<Object>()
                                                .Method<&M::get_bounciness>("get_bounciness")
                                                .Method<&M::get_friction>("get_friction")
                                                .Register();

using C = Collider2D;
// Derives from Behaviour, where Rigidbody2D derives from Component. This registration stands ahead
// of the box, circle and edge kinds, so it has run by the time they name Collider2D as their
// parent.
Managed::Class* const s_Collider2D = Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "Collider2D")
                                         .Parent<Behaviour>()
                                         .Method<&C::get_isTrigger>("get_isTrigger")
                                         .Method<&C::set_isTrigger>("set_isTrigger")
                                         .Method<&C::get_offset>("get_offset")
                                         .Method<&C::set_offset>("set_offset")
                                         .Method<&C::get_attachedRigidbody>("get_attachedRigidbody")
                                         .Method<&C::get_bounds>("get_bounds")
                                         .Method<&C::get_sharedMaterial>("get_sharedMaterial")
                                         .Method<&C::set_sharedMaterial>("set_sharedMaterial")
                                         .Register();

using B = BoxCollider2D;
// Lists just what the box adds; trigger, offset, bounds and material members are registered once,
// on Collider2D.
Managed::Class* const s_BoxCollider2D = Managed::ClassBuilder<B>(kEngineImage, "VorlaEngine", "BoxCollider2D")
                                            .Parent<Collider2D>()
                                            .Method<&B::get_size>("get_size")
                                            .Method<&B::set_size>("set_size")
                                            .Register();

using Ci = CircleCollider2D;
Managed::Class* const s_CircleCollider2D = Managed::ClassBuilder<Ci>(kEngineImage, "VorlaEngine", "CircleCollider2D")
                                               .Parent<Collider2D>()
                                               .Method<&Ci::get_radius>("get_radius")
                                               .Method<&Ci::set_radius>("set_radius")
                                               .Register();

using E = EdgeCollider2D;
// Both methods use a managed Vector2 array, so a script changes points by assigning an array
// through set_points.
Managed::Class* const s_EdgeCollider2D = Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "EdgeCollider2D")
                                             .Parent<Collider2D>()
                                             .Method<&E::get_points>("get_points")
                                             .Method<&E::set_points>("set_points")
                                             .Register();

using H = RaycastHit2D;
// All six fields are registered, though m_Centroid and m_Distance have no getter in this list.
// get_rigidbody and get_transform have no field behind them: they are worked out from m_Collider
// at each call.
Managed::Class* const s_RaycastHit2D = Managed::ClassBuilder<H>(kEngineImage, "VorlaEngine", "RaycastHit2D")
                                           .Field<&H::m_Centroid>("m_Centroid", Managed::kFieldPrivate)
                                           .Field<&H::m_Point>("m_Point", Managed::kFieldPrivate)
                                           .Field<&H::m_Normal>("m_Normal", Managed::kFieldPrivate)
                                           .Field<&H::m_Distance>("m_Distance", Managed::kFieldPrivate)
                                           .Field<&H::m_Fraction>("m_Fraction", Managed::kFieldPrivate)
                                           .Field<&H::m_Collider>("m_Collider", Managed::kFieldPrivate)
                                           .Method<&H::get_point>("get_point")
                                           .Method<&H::get_normal>("get_normal")
                                           .Method<&H::get_fraction>("get_fraction")
                                           .Method<&H::get_collider>("get_collider")
                                           .Method<&H::get_rigidbody>("get_rigidbody")
                                           .Method<&H::get_transform>("get_transform")
                                           .Register();

using P = Physics2D;
using HitArray = Managed::ArrayOf<RaycastHit2D>*;
// The static field is registered by the address of the C++ variable, so EnsureInitialized and the
// managed class refer to the same slot. Linecast, LinecastAll, Raycast and BoxCast are overloaded
// and need a static_cast to pick one function by its parameters; RaycastAll has a single form and
// needs none. The Internal_ methods are registered too, but as private.
Managed::Class* const s_Physics2D =
    Managed::ClassBuilder<P>(kEngineImage, "VorlaEngine", "Physics2D")
        .StaticClass()
        .StaticField<Managed::List<Rigidbody2D*>*>("m_LastDisabledRigidbody2D", &P::m_LastDisabledRigidbody2D,
                                                   Managed::kFieldPrivate)
        .Method<&P::get_gravity>("get_gravity")
        .Method<&P::set_gravity>("set_gravity")
        .Method<static_cast<RaycastHit2D (*)(const Vector2&, const Vector2&, int32_t)>(&P::Linecast)>("Linecast")
        .Method<static_cast<RaycastHit2D (*)(const Vector2&, const Vector2&, int32_t, float, float)>(&P::Linecast)>(
            "Linecast")
        .Method<static_cast<HitArray (*)(const Vector2&, const Vector2&)>(&P::LinecastAll)>("LinecastAll")
        .Method<static_cast<HitArray (*)(const Vector2&, const Vector2&, int32_t)>(&P::LinecastAll)>("LinecastAll")
        .Method<static_cast<RaycastHit2D (*)(const Vector2&, const Vector2&, float, int32_t)>(&P::Raycast)>("Raycast")
        .Method<static_cast<RaycastHit2D (*)(const Vector2&, const Vector2&, float, int32_t, float, float)>(
            &P::Raycast)>("Raycast")
        .Method<&P::RaycastAll>("RaycastAll")
        .Method<static_cast<RaycastHit2D (*)(const Vector2&, const Vector2&, float, const Vector2&, float, int32_t)>(
            &P::BoxCast)>("BoxCast")
        .Method<static_cast<RaycastHit2D (*)(const Vector2&, const Vector2&, float, const Vector2&, float, int32_t,
                                             float, float)>(&P::BoxCast)>("BoxCast")
        .Method<&P::Internal_Linecast>("Internal_Linecast", Managed::kMethodPrivate)
        .Method<&P::Internal_Raycast>("Internal_Raycast", Managed::kMethodPrivate)
        .Method<&P::Internal_BoxCast>("Internal_BoxCast", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
