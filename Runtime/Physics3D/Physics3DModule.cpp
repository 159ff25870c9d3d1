// The module's registration: its classes replace the class table's stand-ins, and the module entry
// carries its class registration.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Components/ConstantForce.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"

namespace
{
template <class T>
ClassImplementation Concrete(ClassHookFunction initialize = nullptr, ClassHookFunction cleanup = nullptr)
{
    return ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), initialize, nullptr, cleanup};
}
} // namespace

void RegisterPhysicsClasses()
{
    RegisterClassImplementation(Rigidbody::kClassID,
                                Concrete<Rigidbody>(&Rigidbody::InitializeClass, &Rigidbody::CleanupClass));
    RegisterClassImplementation(PhysicsManager::kClassID, Concrete<PhysicsManager>(&PhysicsManager::InitializeClass,
                                                                                   &PhysicsManager::CleanupClass));
    // Abstract: the stand-in answers no object, the hooks are the collider base's.
    RegisterClassImplementation(Collider::kClassID,
                                ClassImplementation{nullptr, int32_t(sizeof(Collider)), &Collider::InitializeClass,
                                                    nullptr, &Collider::CleanupClass});
    RegisterClassImplementation(BoxCollider::kClassID, Concrete<BoxCollider>());
    RegisterClassImplementation(ConstantForce::kClassID, Concrete<ConstantForce>());
    RegisterClassImplementation(PhysicMaterial::kClassID, Concrete<PhysicMaterial>());
    RegisterClassImplementation(SphereCollider::kClassID, Concrete<SphereCollider>());
    RegisterClassImplementation(CapsuleCollider::kClassID, Concrete<CapsuleCollider>());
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
