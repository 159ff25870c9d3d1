// The script behaviours' 3D collision argument: the module's service turns a collision message's
// native report into the script-side collision, installed at start-up.
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Scripting/Bindings/CollisionConversion.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"

namespace
{
class PhysicsScriptServices final : public ScriptPhysicsServices
{
public:
    ScriptingObjectPtr ConvertCollision(void* nativeCollision) override
    {
        if (nativeCollision == nullptr)
        {
            return nullptr;
        }
        return ConvertCollisionToScript(*static_cast<const PhysicsCollision*>(nativeCollision));
    }
};

PhysicsScriptServices g_PhysicsScriptServices;

void InstallPhysicsScriptServices()
{
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.physics = &g_PhysicsScriptServices;
    SetMonoBehaviourServices(services);
}

void RemovePhysicsScriptServices()
{
    MonoBehaviourServices services = GetMonoBehaviourServices();
    if (services.physics == &g_PhysicsScriptServices)
    {
        services.physics = nullptr;
        SetMonoBehaviourServices(services);
    }
}

const RegisterInitCallbacksOnLoad g_PhysicsScriptServicesCallbacks(&InstallPhysicsScriptServices,
                                                                   &RemovePhysicsScriptServices, 1);
} // namespace
