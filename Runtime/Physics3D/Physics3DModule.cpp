// The module's registration: its classes replace the class table's stand-ins, and the module entry
// carries its class registration.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/Rigidbody.h"

void RegisterPhysicsClasses()
{
    RegisterClassImplementation(
        Rigidbody::kClassID,
        ClassImplementation{&ProduceObject<Rigidbody>, int32_t(sizeof(Rigidbody)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(PhysicsManager::kClassID,
                                ClassImplementation{&ProduceObject<PhysicsManager>, int32_t(sizeof(PhysicsManager)),
                                                    &PhysicsManager::InitializeClass, nullptr,
                                                    &PhysicsManager::CleanupClass});
}

namespace
{
const bool g_PhysicsProvided = []
{
    RegisterPhysicsClasses();
    GetEngineModuleEntry(kEngineModulePhysics).registerClasses = &RegisterPhysicsClasses;
    return true;
}();
} // namespace
