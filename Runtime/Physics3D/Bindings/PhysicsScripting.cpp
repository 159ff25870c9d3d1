// The script behaviours' 3D collision argument: the module's service turns a collision message's
// native report into the script-side collision, installed at start-up; and the controller hits'
// script objects.
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Physics3D/Components/CharacterController.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Scripting/Bindings/CollisionConversion.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void StoreField(ScriptingObjectPtr target, ScriptingFieldPtr field, const void* value, size_t size)
{
    // The offset counts from the start of the object, and `size` bytes are copied as they are, so
    // the size must be that of the field. For a reference field `value` is the address of the
    // pointer, not the pointer itself.
    std::memcpy(reinterpret_cast<char*>(target) + GetScriptingFieldOffset(field), value, size);
}

// The script-side hit in the class's field order: the controller and the collider as their script
// objects, point, normal, move direction, move length and an integer that stays 0.
ScriptingObjectPtr MakeControllerColliderHit(CharacterController& controller, const ControllerHitRecord& hit)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr hitClass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    if (hitClass == nullptr)
    {
        return nullptr;
    }
    std::vector<ScriptingFieldPtr> fields;
    GetScriptingClassFields(hitClass, fields);
    // Fields are addressed by index and not by name, up to fields[6], so a class with fewer than
    // seven gives null. Reordering the script class's fields would put values in the wrong places.
    if (fields.size() < 7)
    {
        return nullptr;
    }
    ScriptingObjectPtr controllerObject = GetOrCreateScriptingWrapper(&controller);
    // The hit may name no collider, and its field is then null; the controller is a reference and
    // is there in every case.
    ScriptingObjectPtr colliderObject = hit.collider != nullptr ? GetOrCreateScriptingWrapper(hit.collider) : nullptr;
    const int32_t push = 0;
    ScriptingObjectPtr result = NewScriptingObject(hitClass);
    StoreField(result, fields[0], &controllerObject, sizeof(controllerObject));
    StoreField(result, fields[1], &colliderObject, sizeof(colliderObject));
    StoreField(result, fields[2], &hit.point, sizeof(hit.point));
    StoreField(result, fields[3], &hit.normal, sizeof(hit.normal));
    StoreField(result, fields[4], &hit.moveDirection, sizeof(hit.moveDirection));
    StoreField(result, fields[5], &hit.moveLength, sizeof(hit.moveLength));
    StoreField(result, fields[6], &push, sizeof(push));
    return result;
}

class PhysicsScriptServices final : public ScriptPhysicsServices
{
public:
    // Through the module interface, as every other caller converts a report.
    ScriptingObjectPtr ConvertCollision(void* nativeCollision) override
    {
        IPhysics* physics = GetIPhysics();
        return physics != nullptr ? physics->ConvertCollisionReport(nativeCollision) : nullptr;
    }
};

// Has static lifetime because its address is handed out; removal also recognises the installed
// service by that address.
PhysicsScriptServices g_PhysicsScriptServices;

void InstallPhysicsScriptServices()
{
    // The whole set of services is read, changed in one entry and written back, so that the other
    // entries stay as they were.
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.physics = &g_PhysicsScriptServices;
    SetMonoBehaviourServices(services);
    SetControllerHitScriptFactory(&MakeControllerColliderHit);
    SetCollisionReportConverter(&ConvertCollisionToScript);
}

void RemovePhysicsScriptServices()
{
    MonoBehaviourServices services = GetMonoBehaviourServices();
    // Taken out only if it is still this module's, so a service put in its place later survives;
    // the two function hooks below are cleared without such a check.
    if (services.physics == &g_PhysicsScriptServices)
    {
        services.physics = nullptr;
        SetMonoBehaviourServices(services);
    }
    SetControllerHitScriptFactory(nullptr);
    SetCollisionReportConverter(nullptr);
}

// Registers both functions when the program's static objects are constructed; the installing
// itself waits until the callbacks are run.
const RegisterInitCallbacksOnLoad g_PhysicsScriptServicesCallbacks(&InstallPhysicsScriptServices,
                                                                   &RemovePhysicsScriptServices, 1);
} // namespace
