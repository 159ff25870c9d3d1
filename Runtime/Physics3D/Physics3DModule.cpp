// The module's registration: its classes replace the class table's stand-ins, and the module entry
// carries its class registration.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/CharacterController.h"
#include "Runtime/Physics3D/Components/CharacterJoint.h"
#include "Runtime/Physics3D/Components/Cloth.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Components/ConfigurableJoint.h"
#include "Runtime/Physics3D/Components/ConstantForce.h"
#include "Runtime/Physics3D/Components/FixedJoint.h"
#include "Runtime/Physics3D/Components/HingeJoint.h"
#include "Runtime/Physics3D/Components/MeshCollider.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/Components/WheelCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsModule.h"

namespace
{
// Table entry for a class that can be instantiated, with ProduceObject<T> as its factory and
// sizeof(T) as its size. A hook left out is stored as null, as is the slot between the two hooks.
template <class T>
ClassImplementation Concrete(ClassHookFunction initialize = nullptr, ClassHookFunction cleanup = nullptr)
{
    return ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), initialize, nullptr, cleanup};
}
} // namespace

// In class id order.
void RegisterPhysicsClasses()
{
    RegisterClassImplementation(Rigidbody::kClassID,
                                Concrete<Rigidbody>(&Rigidbody::InitializeClass, &Rigidbody::CleanupClass));
    // These hooks carry the physics start-up and shutdown: InitializeClass creates the kit objects
    // and the scene and installs the player-loop hooks, and CleanupClass takes them down again.
    RegisterClassImplementation(PhysicsManager::kClassID, Concrete<PhysicsManager>(&PhysicsManager::InitializeClass,
                                                                                   &PhysicsManager::CleanupClass));
    // Abstract: the stand-in answers no object, the hooks are the collider base's.
    RegisterClassImplementation(Collider::kClassID,
                                ClassImplementation{nullptr, int32_t(sizeof(Collider)), &Collider::InitializeClass,
                                                    nullptr, &Collider::CleanupClass});
    // Abstract like the collider base: a null factory with the real size, and no hooks.
    RegisterClassImplementation(Vorla::Joint::kClassID,
                                ClassImplementation{nullptr, int32_t(sizeof(Vorla::Joint)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(Vorla::HingeJoint::kClassID, Concrete<Vorla::HingeJoint>());
    // Has an initialise hook but no cleanup; the second argument falls back to null.
    RegisterClassImplementation(MeshCollider::kClassID, Concrete<MeshCollider>(&MeshCollider::InitializeClass));
    RegisterClassImplementation(BoxCollider::kClassID, Concrete<BoxCollider>());
    RegisterClassImplementation(ConstantForce::kClassID, Concrete<ConstantForce>());
    RegisterClassImplementation(PhysicMaterial::kClassID, Concrete<PhysicMaterial>());
    RegisterClassImplementation(SphereCollider::kClassID, Concrete<SphereCollider>());
    RegisterClassImplementation(CapsuleCollider::kClassID, Concrete<CapsuleCollider>());
    RegisterClassImplementation(Vorla::FixedJoint::kClassID, Concrete<Vorla::FixedJoint>());
    RegisterClassImplementation(
        CharacterController::kClassID,
        Concrete<CharacterController>(&CharacterController::InitializeClass, &CharacterController::CleanupClass));
    RegisterClassImplementation(Vorla::CharacterJoint::kClassID, Concrete<Vorla::CharacterJoint>());
    RegisterClassImplementation(Vorla::SpringJoint::kClassID, Concrete<Vorla::SpringJoint>());
    RegisterClassImplementation(WheelCollider::kClassID,
                                Concrete<WheelCollider>(&WheelCollider::InitializeClass, &WheelCollider::CleanupClass));
    RegisterClassImplementation(Vorla::ConfigurableJoint::kClassID, Concrete<Vorla::ConfigurableJoint>());
    RegisterClassImplementation(Vorla::Cloth::kClassID, Concrete<Vorla::Cloth>());
}

namespace
{
// Does nothing; it fills the post-initialise slot between creating and destroying the module
// interface.
void PostInitializePhysicsModule() {}

// The module interface lives from engine initialisation to shutdown.
void InstallPhysicsModuleHooks(EngineLifecycleHooks& hooks)
{
    // The create and destroy hooks are a pair; removing one would leave the interface either
    // missing or still standing after shutdown.
    hooks.Add(EngineLifecycleHooks::kInitialize, &CreatePhysicsModule);
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &PostInitializePhysicsModule);
    hooks.Add(EngineLifecycleHooks::kShutdown, &DestroyPhysicsModule);
}

// The lambda runs during static initialisation, so the classes and the module entry are in place
// without a call from elsewhere; the bool exists to hold its result. The tables it writes to must
// therefore work before other files' statics have been constructed.
const bool g_PhysicsProvided = []
{
    RegisterPhysicsClasses();
    // The classes are registered at once and the same function is also left in the entry, so
    // registration can run a second time and has to tolerate repeats.
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModulePhysics);
    entry.registerClasses = &RegisterPhysicsClasses;
    entry.installHooks = &InstallPhysicsModuleHooks;
    return true;
}();
} // namespace
