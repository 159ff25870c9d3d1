// The internal calls of the script-side 2D physics: gravity, the line, ray and box casts, and the
// members of Rigidbody2D, Collider2D, the circle, box and edge colliders and PhysicsMaterial2D that
// scripts reach. A script object whose engine object is null or gone raises the null-reference
// exception before anything else happens.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>

namespace
{
// VorlaEngine.RaycastHit2D: the native hit's layout with the script collider in place of the native.
struct ScriptRaycastHit2D
{
    // Member order matters here: ToScriptHit fills this struct by position and ToScriptHits copies
    // it byte for byte into script array elements. With two-float vectors, the three vectors and
    // two floats take 32 bytes, so the reference that follows starts at offset 32 without padding.
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    // A managed reference, filled from the wrapper of the native collider; it takes the place of
    // the native pointer and has to be the same width for the size check below to hold.
    ScriptingObjectPtr collider;
};

// Only the total size is compared. Swapping two members of equal size still compiles, so a
// reordering on either side has to be matched by hand.
static_assert(sizeof(ScriptRaycastHit2D) == sizeof(RaycastHit2D), "the script hit shares the native layout");

// VorlaEngine.Bounds: centre and extents.
struct ScriptBounds
{
    // Filled by position from the native box's m_Center and m_Extent, so these two must stay in
    // this order.
    Vector3f center;
    Vector3f extents;
};

// Converts one hit for both the single and the array queries. It may create the collider's wrapper
// on the way, so a call can cost more than a plain copy.
ScriptRaycastHit2D ToScriptHit(const RaycastHit2D& hit)
{
    // The braces assign by position. The first three values share a type, so a changed order would
    // compile and silently mix up centroid, point and normal.
    return ScriptRaycastHit2D{hit.centroid, hit.point,
                              hit.normal,   hit.distance,
                              hit.fraction, GetOrCreateScriptingWrapper(static_cast<Object*>(hit.collider))};
}

// A single-hit query writes the caller's record only when it found a hit.
void WriteHit(size_t found, const RaycastHit2D& hit, ScriptRaycastHit2D* record)
{
    // The count is tested first because the hit holds a result only when the query reported one.
    // On a miss the caller's record keeps the values it had, and a null record is skipped.
    if (found != 0 && record != nullptr)
    {
        *record = ToScriptHit(hit);
    }
}

// A new script array of the hits, empty (never null) when there are none.
ScriptingArrayPtr ToScriptHits(const dynamic_array<RaycastHit2D>& hits)
{
    // The element class comes from the scripting manager's common classes. Without a manager or
    // that class no array can be typed, and the result is null; this is separate from finding no
    // hits, which gives an array of length 0.
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().raycastHit2D : nullptr;
    if (klass == nullptr)
    {
        return nullptr;
    }
    // The element size given here must equal the one used for addressing and copying in the loop
    // below, or the elements would not line up.
    ScriptingArrayPtr array = NewScriptingArray(klass, int32_t(sizeof(ScriptRaycastHit2D)), int32_t(hits.size()));
    if (array == nullptr)
    {
        return nullptr;
    }
    // Hit i goes to element i, so the script sees the hits in the order in which the query stored
    // them.
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // The hit is converted into a local first, wrapper included, and the element's address is
        // fetched only afterwards, directly before the copy.
        const ScriptRaycastHit2D hit = ToScriptHit(hits[i]);
        std::memcpy(GetScriptingArrayElementPtr(array, int32_t(i), int32_t(sizeof(ScriptRaycastHit2D))), &hit,
                    sizeof(hit));
    }
    return array;
}

// Physics2D

void Physics2D_INTERNAL_get_gravity(Vector2f* value)
{
    // Without a settings object gravity reads as (0, 0), so the caller's vector is written on
    // either path.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    *value = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, 0.0f);
}

// The vector arrives by pointer but is only read. When there is no settings object the new value
// is dropped without an error.
void Physics2D_INTERNAL_set_gravity(Vector2f* value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
    {
        settings->SetGravity(*value);
    }
}

// Asks for a single hit: the buffer is one local record and the capacity passed is 1. A missing
// manager counts as zero hits, which leaves the script's record untouched, just as a miss does.
void Physics2D_INTERNAL_CALL_Internal_Linecast(Vector2f* start, Vector2f* end, int32_t layerMask, float minDepth,
                                               float maxDepth, ScriptRaycastHit2D* raycastHit)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    RaycastHit2D hit;
    const size_t found =
        manager != nullptr ? manager->Linecast(*start, *end, layerMask, &hit, 1, minDepth, maxDepth) : 0;
    WriteHit(found, hit, raycastHit);
}

// The native hits live in a temporary array that unwinding frees too, should a managed exception
// leave the call.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_LinecastAll(Vector2f* start, Vector2f* end, int32_t layerMask, float minDepth,
                                                      float maxDepth)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Without a manager the list stays empty, so the script gets the same empty array as for a
    // line that hits nothing.
    if (const Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->LinecastAll(*start, *end, layerMask, hits, minDepth, maxDepth);
    }
    return ToScriptHits(hits);
}

// Works like the line cast, but the argument order changes on the way: the script side sends
// distance before layerMask, while the manager takes the mask first and the distance after the
// buffer and its capacity. Numbers convert implicitly in C++, so a mix-up may well compile.
void Physics2D_INTERNAL_CALL_Internal_Raycast(Vector2f* origin, Vector2f* direction, float distance, int32_t layerMask,
                                              float minDepth, float maxDepth, ScriptRaycastHit2D* raycastHit)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    RaycastHit2D hit;
    const size_t found = manager != nullptr
                             ? manager->Raycast(*origin, *direction, layerMask, &hit, 1, distance, minDepth, maxDepth)
                             : 0;
    WriteHit(found, hit, raycastHit);
}

// The array form of the ray cast. Here too the mask moves ahead of the distance, and the list
// takes the place of the buffer and capacity pair.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(Vector2f* origin, Vector2f* direction, float distance,
                                                     int32_t layerMask, float minDepth, float maxDepth)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (const Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RaycastAll(*origin, *direction, layerMask, hits, distance, minDepth, maxDepth);
    }
    return ToScriptHits(hits);
}

// The script side sends angle before direction; the manager takes it after the capacity, directly
// ahead of distance. Angle, distance and the two depths are then four floats in a row, so the
// compiler cannot catch a swap among them.
void Physics2D_INTERNAL_CALL_Internal_BoxCast(Vector2f* origin, Vector2f* size, float angle, Vector2f* direction,
                                              float distance, int32_t layerMask, float minDepth, float maxDepth,
                                              ScriptRaycastHit2D* raycastHit)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    RaycastHit2D hit;
    const size_t found = manager != nullptr ? manager->BoxCast(*origin, *size, *direction, layerMask, &hit, 1, angle,
                                                               distance, minDepth, maxDepth)
                                            : 0;
    WriteHit(found, hit, raycastHit);
}

// Rigidbody2D

void Rigidbody2D_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, Vector2f* position)
{
    // The body is resolved on every call and no native pointer is kept between calls, so a
    // destroyed body is noticed the next time a script uses it.
    ResolveSelfAs<Rigidbody2D>(self).MovePosition(*position);
}

// The vector is returned through the pointer. It is assigned only after the body has been
// resolved, so a call that raises leaves the caller's value as it was.
void Rigidbody2D_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector2f* value)
{
    *value = ResolveSelfAs<Rigidbody2D>(self).GetVelocity();
}

void Rigidbody2D_INTERNAL_set_velocity(ScriptingObjectPtr self, Vector2f* value)
{
    ResolveSelfAs<Rigidbody2D>(self).SetVelocity(*value);
}

float Rigidbody2D_get_angularVelocity(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Rigidbody2D>(self).GetAngularVelocity();
}

void Rigidbody2D_set_angularVelocity(ScriptingObjectPtr self, float value)
{
    ResolveSelfAs<Rigidbody2D>(self).SetAngularVelocity(value);
}

void Rigidbody2D_set_mass(ScriptingObjectPtr self, float value)
{
    ResolveSelfAs<Rigidbody2D>(self).SetMass(value);
}

float Rigidbody2D_get_gravityScale(ScriptingObjectPtr self)
{
    // Read from the body's settings record, whereas the matching setter goes through a method of
    // the body instead of writing the record directly.
    return ResolveSelfAs<Rigidbody2D>(self).GetSettings().gravityScale;
}

void Rigidbody2D_set_gravityScale(ScriptingObjectPtr self, float value)
{
    ResolveSelfAs<Rigidbody2D>(self).SetGravityScale(value);
}

// Reports the flag held in the settings record, as gravityScale does; changes go through
// SetIsKinematic.
bool Rigidbody2D_get_isKinematic(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Rigidbody2D>(self).GetSettings().isKinematic;
}

void Rigidbody2D_set_isKinematic(ScriptingObjectPtr self, bool value)
{
    ResolveSelfAs<Rigidbody2D>(self).SetIsKinematic(value);
}

void Rigidbody2D_set_fixedAngle(ScriptingObjectPtr self, bool value)
{
    ResolveSelfAs<Rigidbody2D>(self).SetFixedAngle(value);
}

// The mode is handed on as a plain integer, with no mapping or range check at this level; its
// meaning is decided in Rigidbody2D::AddForce.
void Rigidbody2D_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, Vector2f* force, int32_t mode)
{
    ResolveSelfAs<Rigidbody2D>(self).AddForce(*force, mode);
}

// Collider2D and its kinds

bool Collider2D_get_isTrigger(ScriptingObjectPtr self)
{
    // Resolving as the base type lets this one function serve circle, box and edge colliders
    // alike.
    return ResolveSelfAs<Collider2D>(self).GetColliderFields().isTrigger;
}

void Collider2D_set_isTrigger(ScriptingObjectPtr self, bool value)
{
    ResolveSelfAs<Collider2D>(self).SetIsTrigger(value);
}

// Reads the shared collider fields, as isTrigger does, and returns the vector through the pointer.
void Collider2D_INTERNAL_get_offset(ScriptingObjectPtr self, Vector2f* value)
{
    *value = ResolveSelfAs<Collider2D>(self).GetColliderFields().offset;
}

void Collider2D_INTERNAL_set_offset(ScriptingObjectPtr self, Vector2f* value)
{
    ResolveSelfAs<Collider2D>(self).SetOffset(*value);
}

ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self)
{
    // The reported body goes straight to the wrapper lookup without a null test here, so the
    // lookup determines what the script gets.
    return GetOrCreateScriptingWrapper(ResolveSelfAs<Collider2D>(self).GetAttachedRigidbody());
}

void Collider2D_INTERNAL_get_bounds(ScriptingObjectPtr self, ScriptBounds* value)
{
    // The box is taken once into a local, so centre and extents come from the same call and belong
    // together.
    const AABB bounds = ResolveSelfAs<Collider2D>(self).GetBounds();
    *value = ScriptBounds{bounds.m_Center, bounds.m_Extent};
}

ScriptingObjectPtr Collider2D_get_sharedMaterial(ScriptingObjectPtr self)
{
    const Collider2D& collider = ResolveSelfAs<Collider2D>(self);
    // The collider refers to its material by instance ID, which is looked up anew on each read.
    // The dynamic_cast turns both a failed lookup and an object of another type into null before
    // the wrapper is requested.
    Object* material = DereferenceInstanceID(collider.GetColliderFields().material.GetInstanceID());
    return GetOrCreateScriptingWrapper(dynamic_cast<PhysicsMaterial2D*>(material));
}

void Collider2D_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // Only the instance ID of the script object is passed on; the material is neither loaded nor
    // checked for its type here. The getter does the type check when it reads the ID back.
    ResolveSelfAs<Collider2D>(self).SetMaterial(PPtr<PhysicsMaterial2D>(GetScriptingObjectInstanceID(value)));
}

float CircleCollider2D_get_radius(ScriptingObjectPtr self)
{
    return ResolveSelfAs<CircleCollider2D>(self).GetRadius();
}

void CircleCollider2D_set_radius(ScriptingObjectPtr self, float value)
{
    ResolveSelfAs<CircleCollider2D>(self).SetRadius(value);
}

void BoxCollider2D_INTERNAL_get_size(ScriptingObjectPtr self, Vector2f* value)
{
    *value = ResolveSelfAs<BoxCollider2D>(self).GetSize();
}

void BoxCollider2D_INTERNAL_set_size(ScriptingObjectPtr self, Vector2f* value)
{
    ResolveSelfAs<BoxCollider2D>(self).SetSize(*value);
}

ScriptingArrayPtr EdgeCollider2D_get_points(ScriptingObjectPtr self)
{
    // A reference to the collider's own list, not a copy; it is used only within this call, and
    // the script receives a separate array.
    const dynamic_array<Vector2f>& points = ResolveSelfAs<EdgeCollider2D>(self).GetPoints();
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().vector2 : nullptr;
    // Null when the vector class is unavailable; a collider without points still gets an array, of
    // length 0.
    ScriptingArrayPtr array =
        klass != nullptr ? NewScriptingArray(klass, int32_t(sizeof(Vector2f)), int32_t(points.size())) : nullptr;
    // An empty array has no element 0 to address, so the copy is skipped for it. Otherwise all
    // points go over in one block, which relies on script and native vectors sharing a layout:
    // three points of two floats make 3 * 8 = 24 bytes.
    if (array != nullptr && !points.empty())
    {
        std::memcpy(GetScriptingArrayElementPtr(array, 0, int32_t(sizeof(Vector2f))), points.data(),
                    points.size() * sizeof(Vector2f));
    }
    return array;
}

void EdgeCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    EdgeCollider2D& edge = ResolveSelfAs<EdgeCollider2D>(self);
    const int32_t length = GetScriptingArrayLength(value);
    // Element 0 is addressed only when there is one. A length of zero or less becomes a null
    // pointer with a count of 0.
    const auto* points =
        length > 0 ? static_cast<const Vector2f*>(GetScriptingArrayElementPtr(value, 0, int32_t(sizeof(Vector2f))))
                   : nullptr;
    // SetPoints reads directly from the script array's storage. The length is tested before the
    // cast because a negative value would turn into a huge size_t. A refusal is logged and no
    // exception is raised, so the script carries on after the assignment.
    if (!edge.SetPoints(points, length > 0 ? size_t(length) : 0))
    {
        ErrorString("Invalid points assigned to 2D edge collider.");
    }
}

// PhysicsMaterial2D

float PhysicsMaterial2D_get_bounciness(ScriptingObjectPtr self)
{
    return ResolveSelfAs<PhysicsMaterial2D>(self).GetBounciness();
}

float PhysicsMaterial2D_get_friction(ScriptingObjectPtr self)
{
    return ResolveSelfAs<PhysicsMaterial2D>(self).GetFriction();
}

// These objects exist for the effect of their constructors, which pair a script-side name with a
// function during static initialisation. The string has to match the script declaration exactly,
// so renaming a method means changing both sides. Being in the unnamed namespace, short names such
// as s_GetSize cannot clash with those of other source files.
const InternalCallRegistration s_GetGravity("VorlaEngine.Physics2D::INTERNAL_get_gravity",
                                            &Physics2D_INTERNAL_get_gravity);
const InternalCallRegistration s_SetGravity("VorlaEngine.Physics2D::INTERNAL_set_gravity",
                                            &Physics2D_INTERNAL_set_gravity);
const InternalCallRegistration s_Linecast("VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Linecast",
                                          &Physics2D_INTERNAL_CALL_Internal_Linecast);
const InternalCallRegistration s_LinecastAll("VorlaEngine.Physics2D::INTERNAL_CALL_LinecastAll",
                                             &Physics2D_INTERNAL_CALL_LinecastAll);
const InternalCallRegistration s_Raycast("VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast",
                                         &Physics2D_INTERNAL_CALL_Internal_Raycast);
const InternalCallRegistration s_RaycastAll("VorlaEngine.Physics2D::INTERNAL_CALL_RaycastAll",
                                            &Physics2D_INTERNAL_CALL_RaycastAll);
const InternalCallRegistration s_BoxCast("VorlaEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast",
                                         &Physics2D_INTERNAL_CALL_Internal_BoxCast);

// The naming follows the signature: functions that pass a vector or struct by pointer carry an
// INTERNAL_ prefix, while those that deal only in numbers, flags, objects or arrays use the plain
// get_ or set_ name.
const InternalCallRegistration s_MovePosition("VorlaEngine.Rigidbody2D::INTERNAL_CALL_MovePosition",
                                              &Rigidbody2D_INTERNAL_CALL_MovePosition);
const InternalCallRegistration s_GetVelocity("VorlaEngine.Rigidbody2D::INTERNAL_get_velocity",
                                             &Rigidbody2D_INTERNAL_get_velocity);
const InternalCallRegistration s_SetVelocity("VorlaEngine.Rigidbody2D::INTERNAL_set_velocity",
                                             &Rigidbody2D_INTERNAL_set_velocity);
const InternalCallRegistration s_GetAngularVelocity("VorlaEngine.Rigidbody2D::get_angularVelocity",
                                                    &Rigidbody2D_get_angularVelocity);
const InternalCallRegistration s_SetAngularVelocity("VorlaEngine.Rigidbody2D::set_angularVelocity",
                                                    &Rigidbody2D_set_angularVelocity);
const InternalCallRegistration s_SetMass("VorlaEngine.Rigidbody2D::set_mass", &Rigidbody2D_set_mass);
const InternalCallRegistration s_GetGravityScale("VorlaEngine.Rigidbody2D::get_gravityScale",
                                                 &Rigidbody2D_get_gravityScale);
const InternalCallRegistration s_SetGravityScale("VorlaEngine.Rigidbody2D::set_gravityScale",
                                                 &Rigidbody2D_set_gravityScale);
const InternalCallRegistration s_GetIsKinematic("VorlaEngine.Rigidbody2D::get_isKinematic",
                                                &Rigidbody2D_get_isKinematic);
const InternalCallRegistration s_SetIsKinematic("VorlaEngine.Rigidbody2D::set_isKinematic",
                                                &Rigidbody2D_set_isKinematic);
const InternalCallRegistration s_SetFixedAngle("VorlaEngine.Rigidbody2D::set_fixedAngle", &Rigidbody2D_set_fixedAngle);
const InternalCallRegistration s_AddForce("VorlaEngine.Rigidbody2D::INTERNAL_CALL_AddForce",
                                          &Rigidbody2D_INTERNAL_CALL_AddForce);

// Registered once under the base class; the functions resolve their object as Collider2D, so no
// entries per shape are needed.
const InternalCallRegistration s_GetIsTrigger("VorlaEngine.Collider2D::get_isTrigger", &Collider2D_get_isTrigger);
const InternalCallRegistration s_SetIsTrigger("VorlaEngine.Collider2D::set_isTrigger", &Collider2D_set_isTrigger);
const InternalCallRegistration s_GetOffset("VorlaEngine.Collider2D::INTERNAL_get_offset",
                                           &Collider2D_INTERNAL_get_offset);
const InternalCallRegistration s_SetOffset("VorlaEngine.Collider2D::INTERNAL_set_offset",
                                           &Collider2D_INTERNAL_set_offset);
const InternalCallRegistration s_GetAttachedRigidbody("VorlaEngine.Collider2D::get_attachedRigidbody",
                                                      &Collider2D_get_attachedRigidbody);
const InternalCallRegistration s_GetBounds("VorlaEngine.Collider2D::INTERNAL_get_bounds",
                                           &Collider2D_INTERNAL_get_bounds);
const InternalCallRegistration s_GetSharedMaterial("VorlaEngine.Collider2D::get_sharedMaterial",
                                                   &Collider2D_get_sharedMaterial);
const InternalCallRegistration s_SetSharedMaterial("VorlaEngine.Collider2D::set_sharedMaterial",
                                                   &Collider2D_set_sharedMaterial);
// From here on the entries belong to one shape each, and their functions resolve to exactly that
// collider type.
const InternalCallRegistration s_GetRadius("VorlaEngine.CircleCollider2D::get_radius", &CircleCollider2D_get_radius);
const InternalCallRegistration s_SetRadius("VorlaEngine.CircleCollider2D::set_radius", &CircleCollider2D_set_radius);
const InternalCallRegistration s_GetSize("VorlaEngine.BoxCollider2D::INTERNAL_get_size",
                                         &BoxCollider2D_INTERNAL_get_size);
const InternalCallRegistration s_SetSize("VorlaEngine.BoxCollider2D::INTERNAL_set_size",
                                         &BoxCollider2D_INTERNAL_set_size);
const InternalCallRegistration s_GetPoints("VorlaEngine.EdgeCollider2D::get_points", &EdgeCollider2D_get_points);
const InternalCallRegistration s_SetPoints("VorlaEngine.EdgeCollider2D::set_points", &EdgeCollider2D_set_points);

const InternalCallRegistration s_GetBounciness("VorlaEngine.PhysicsMaterial2D::get_bounciness",
                                               &PhysicsMaterial2D_get_bounciness);
const InternalCallRegistration s_GetFriction("VorlaEngine.PhysicsMaterial2D::get_friction",
                                             &PhysicsMaterial2D_get_friction);
} // namespace
