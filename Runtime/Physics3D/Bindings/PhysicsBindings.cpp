// The internal calls of the script-side 3D physics: gravity, the nearest-hit and all-hits ray
// casts, and a collider's bounds. A collider's script object whose engine object is null or gone
// raises the null-reference exception.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cmath>
#include <cstring>

namespace
{
// VorlaEngine.RaycastHit: the native hit's layout with the script collider in place of the native.
struct ScriptRaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    Vector2f textureCoord;
    ScriptingObjectPtr collider;
};

// Only the sizes are compared, so two members of equal size in the wrong order would pass; the
// member order has to be kept in step with the script class by hand.
static_assert(sizeof(ScriptRaycastHit) == sizeof(RaycastHit), "the script hit shares the native layout");

// VorlaEngine.Bounds: centre and extents.
struct ScriptBounds3D
{
    Vector3f center;
    Vector3f extents;
};

constexpr float kShortestScriptDirection = 1e-5f;

// The gravity scripts see while no manager is loaded.
Vector3f g_StoredGravity(0.0f, -9.81f, 0.0f);

ScriptRaycastHit ToScriptHit(const RaycastHit& hit)
{
    return ScriptRaycastHit{hit.point,    hit.normal,       hit.faceID,
                            hit.distance, hit.textureCoord, GetOrCreateScriptingWrapper(hit.collider)};
}

// A unit direction, or false for one that is too short or not a number.
bool UnitDirection(const Vector3f& direction, Vector3f& unit)
{
    const float length = Magnitude(direction);
    // Written as a negated greater-than because such a comparison with NaN is false, so a NaN
    // length is refused here; infinity is caught by the second test. (0, 0, 2) gives (0, 0, 1),
    // while (1e-6, 0, 0) is refused and leaves `unit` untouched.
    if (!(length > kShortestScriptDirection) || !std::isfinite(length))
    {
        return false;
    }
    unit = direction / length;
    return true;
}

void Physics_INTERNAL_get_gravity(Vector3f* value)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    *value = manager != nullptr ? manager->GetGravity() : g_StoredGravity;
}

void Physics_INTERNAL_set_gravity(Vector3f* value)
{
    // Exactly one place is written: the manager when there is one, else the stored value, which
    // the getter reads under the same condition.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->SetGravity(*value);
    }
    else
    {
        g_StoredGravity = *value;
    }
}

bool Physics_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction, ScriptRaycastHit* hitInfo,
                                            float maxDistance, int32_t layerMask)
{
    if (hitInfo != nullptr)
    {
        // Cleared before anything can fail, so a miss leaves a null collider; the other members
        // then keep what the caller had in them.
        hitInfo->collider = nullptr;
    }
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Vector3f unit;
    if (manager == nullptr || !UnitDirection(*direction, unit))
    {
        return false;
    }
    RaycastHit hit;
    // The unit direction makes maxDistance a length in world units, however long the script's
    // direction was. The mask cast keeps the bits: -1 becomes 0xFFFFFFFF, with every layer's bit
    // set.
    if (!manager->Raycast(*origin, unit, hit, uint32_t(layerMask), maxDistance))
    {
        return false;
    }
    if (hitInfo != nullptr)
    {
        *hitInfo = ToScriptHit(hit);
    }
    return true;
}

// An array of the hits in the kit's order, empty (never null) when there are none.
ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float maxDistance,
                                                   int32_t layerMask)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    ScriptingClassPtr klass = scripting != nullptr ? scripting->GetCommonClasses().raycastHit : nullptr;
    // Null comes back only here and when the array can't be made; an absent physics manager or an
    // unusable direction goes on to give an array of length 0.
    if (klass == nullptr)
    {
        return nullptr;
    }
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Vector3f unit;
    if (manager != nullptr && UnitDirection(*direction, unit))
    {
        const dynamic_array<RaycastHit>& found =
            manager->RaycastAll(Ray(*origin, unit), uint32_t(layerMask), maxDistance);
        // RaycastAll returns a reference to a list this function does not own, so the hits are
        // copied and the loop below, which may create script objects, does not depend on it.
        hits.assign(found.begin(), found.end());
    }
    ScriptingArrayPtr array = NewScriptingArray(klass, int32_t(sizeof(ScriptRaycastHit)), int32_t(hits.size()));
    if (array == nullptr)
    {
        return nullptr;
    }
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const ScriptRaycastHit hit = ToScriptHit(hits[i]);
        // Elements are copied as raw bytes, so the script array's element size and layout must be
        // those of ScriptRaycastHit, the size given when the array was made.
        std::memcpy(GetScriptingArrayElementPtr(array, int32_t(i), int32_t(sizeof(ScriptRaycastHit))), &hit,
                    sizeof(hit));
    }
    return array;
}

void Collider_INTERNAL_get_bounds(ScriptingObjectPtr self, ScriptBounds3D* value)
{
    Collider& collider = ResolveSelfAs<Collider>(self);
    const AABB bounds = collider.GetBounds();
    *value = ScriptBounds3D{bounds.m_Center, bounds.m_Extent};
}

// Each of these objects registers its function while it is constructed at static initialisation.
// The text must match the script-side declaration, and a changed parameter list has to change
// there too.
const InternalCallRegistration s_GetGravity("VorlaEngine.Physics::INTERNAL_get_gravity", &Physics_INTERNAL_get_gravity);
const InternalCallRegistration s_SetGravity("VorlaEngine.Physics::INTERNAL_set_gravity", &Physics_INTERNAL_set_gravity);
const InternalCallRegistration s_Raycast("VorlaEngine.Physics::INTERNAL_CALL_Internal_Raycast",
                                         &Physics_INTERNAL_CALL_Internal_Raycast);
const InternalCallRegistration s_RaycastAll("VorlaEngine.Physics::INTERNAL_CALL_RaycastAll",
                                            &Physics_INTERNAL_CALL_RaycastAll);
const InternalCallRegistration s_GetBounds("VorlaEngine.Collider::INTERNAL_get_bounds", &Collider_INTERNAL_get_bounds);
} // namespace
