// The module's registration: its classes replace the class table's stand-ins, and the module entry
// carries its life-cycle hooks.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// The macro-like pair below fills the same table entry: a factory, the object size and three hook
// slots. This one is for a class that can be created from the table, so it passes ProduceObject of
// the type. The hook slots stay null, which means a class with its own InitializeClass or
// CleanupClass must be written out in full, as Rigidbody2D is; going through here would silently
// drop its hooks.
template <class T>
void RegisterConcrete()
{
    RegisterClassImplementation(T::kClassID,
                                ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), nullptr, nullptr, nullptr});
}

// The null factory marks a class the table knows but cannot create. The size is still recorded,
// since sizeof works on an abstract class too.
template <class T>
void RegisterAbstract()
{
    RegisterClassImplementation(T::kClassID,
                                ClassImplementation{nullptr, int32_t(sizeof(T)), nullptr, nullptr, nullptr});
}
} // namespace

void RegisterPhysics2DClasses()
{
    // Written out because the settings bring both an initialise and a cleanup hook. The slot
    // between the two stays null for each class registered here.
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
    // The abstract base brings the message handlers every collider kind inherits.
    RegisterClassImplementation(Collider2D::kClassID,
                                ClassImplementation{nullptr, int32_t(sizeof(Collider2D)), &Collider2D::InitializeClass,
                                                    nullptr, &Collider2D::CleanupClass});
    RegisterClassImplementation(
        BoxCollider2D::kClassID,
        ClassImplementation{&ProduceObject<BoxCollider2D>, int32_t(sizeof(BoxCollider2D)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(CircleCollider2D::kClassID,
                                ClassImplementation{&ProduceObject<CircleCollider2D>, int32_t(sizeof(CircleCollider2D)),
                                                    nullptr, nullptr, nullptr});
    RegisterClassImplementation(PolygonCollider2D::kClassID,
                                ClassImplementation{&ProduceObject<PolygonCollider2D>,
                                                    int32_t(sizeof(PolygonCollider2D)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(EdgeCollider2D::kClassID,
                                ClassImplementation{&ProduceObject<EdgeCollider2D>, int32_t(sizeof(EdgeCollider2D)),
                                                    nullptr, nullptr, nullptr});
    // The joints' and effectors' old field names are in the serializer's built-in rename table, so
    // their class hooks have nothing to register.
    RegisterAbstract<Joint2D>();
    // A new joint, collider or effector kind needs its own line here, because the table is filled
    // by class id and takes nothing over from the C++ base class. Use the concrete form only where
    // the type can be instantiated, as ProduceObject is named for it.
    RegisterAbstract<AnchoredJoint2D>();
    RegisterConcrete<SpringJoint2D>();
    RegisterConcrete<DistanceJoint2D>();
    RegisterConcrete<HingeJoint2D>();
    RegisterConcrete<SliderJoint2D>();
    RegisterConcrete<WheelJoint2D>();
    RegisterAbstract<PhysicsUpdateBehaviour2D>();
    RegisterConcrete<ConstantForce2D>();
    RegisterAbstract<Effector2D>();
    RegisterConcrete<AreaEffector2D>();
    RegisterConcrete<PointEffector2D>();
    RegisterConcrete<PlatformEffector2D>();
    RegisterConcrete<SurfaceEffector2D>();
}

namespace
{
// The constant exists so that the lambda runs while this translation unit's statics are
// initialised, before any ordinary call into the module. The registration functions it calls must
// therefore already work at that stage, whatever the order in which other files' statics are set
// up.
const bool g_Physics2DProvided = []
{
    RegisterPhysics2DClasses();
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModulePhysics2D);
    // Only the addresses are stored here. The class registration has already run once above and
    // may run again through the entry, while the life-cycle hooks are not appended until something
    // calls installHooks.
    entry.registerClasses = &RegisterPhysics2DClasses;
    entry.installHooks = &RegisterPhysics2DModule;
    return true;
}();
} // namespace
