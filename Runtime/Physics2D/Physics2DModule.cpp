// The module's registration: its classes replace the class table's stand-ins, and the module entry
// carries its life-cycle hooks.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

void RegisterPhysics2DClasses()
{
    RegisterClassImplementation(
        Physics2DSettings::kClassID,
        ClassImplementation{&ProduceObject<Physics2DSettings>, int32_t(sizeof(Physics2DSettings)),
                            &Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass});
    RegisterClassImplementation(
        Rigidbody2D::kClassID, ClassImplementation{&ProduceObject<Rigidbody2D>, int32_t(sizeof(Rigidbody2D)),
                                                   &Rigidbody2D::InitializeClass, nullptr, &Rigidbody2D::CleanupClass});
    RegisterClassImplementation(PhysicsMaterial2D::kClassID,
                                ClassImplementation{&ProduceObject<PhysicsMaterial2D>,
                                                    int32_t(sizeof(PhysicsMaterial2D)), nullptr, nullptr, nullptr});
}

namespace
{
const bool g_Physics2DProvided = []
{
    RegisterPhysics2DClasses();
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModulePhysics2D);
    entry.registerClasses = &RegisterPhysics2DClasses;
    entry.installHooks = &RegisterPhysics2DModule;
    return true;
}();
} // namespace
