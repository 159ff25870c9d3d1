// The binary, byte-swapped and type-tree-checked reads of the 3D box, sphere and capsule collider
// records and the physic material record from arbitrary bytes, then their after-load step on an
// active game object (colliders) and one fixed step.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3: 0 box, 1 sphere, 2 capsule, 3 material; bit 4: the
// collider's object carries a Rigidbody; bits 5-7: the Transform's scale), then the record's bytes.
// Every kit dimension is finite and at least its smallest value, and restitution is in [0, 1].
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

bool AtLeast(float value, float smallest)
{
    return std::isfinite(value) && value >= smallest;
}

// The shape's geometry as the kit holds it.
void CheckGeometry(const VorlaPhys::Shape& shape)
{
    VorlaPhys::BoxGeometry box;
    VorlaPhys::SphereGeometry sphere;
    VorlaPhys::CapsuleGeometry capsule;
    if (shape.getBoxGeometry(box))
    {
        Require(AtLeast(box.halfExtents.x, 1.1920929e-7f) && AtLeast(box.halfExtents.y, 1.1920929e-7f) &&
                AtLeast(box.halfExtents.z, 1.1920929e-7f));
    }
    else if (shape.getSphereGeometry(sphere))
    {
        Require(AtLeast(sphere.radius, 0.00001f));
    }
    else if (shape.getCapsuleGeometry(capsule))
    {
        Require(AtLeast(capsule.radius, 0.00001f) && AtLeast(capsule.halfHeight, 0.000005f));
    }
    const VorlaPhys::Transform pose = shape.getLocalPose();
    Require(std::isfinite(pose.p.x) && std::isfinite(pose.p.y) && std::isfinite(pose.p.z));
}

template <class T>
T* ReadRecord(uint8_t mode, const char* className, FuzzRecordStream& stream)
{
    auto* object = NewFuzzRecordObject<T>(kMemBaseObject);
    object->Reset();
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
        object->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*object, mode, FuzzRecordTree<T>(), className, stream);
    }
    return object;
}

template <class T>
void FuzzCollider(uint8_t mode, const char* className, FuzzRecordStream& stream)
{
    T* collider = ReadRecord<T>(mode, className, stream);
    // The record's game object reference names whatever the bytes say; the collider goes onto a
    // game object of its own, as a load attaches it.
    collider->SetGameObjectInternal(nullptr);
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    const int scale = (mode >> 5) & 7;
    static_cast<Transform*>(owner.GetTransform())
        ->SetLocalScale(Vector3f(float(scale) * 0.5f, 1.0f - float(scale) * 0.25f, 1.0f));
    if ((mode & 16) != 0)
    {
        AddComponentByName(owner, "Rigidbody", nullptr);
    }
    owner.AttachComponent(*collider);
    collider->AfterLoad(0);
    if (collider->GetShape() != nullptr)
    {
        CheckGeometry(*collider->GetShape());
    }
    GetPhysicsManager().FixedStep(0.02f);
    DestroyGameObject(owner);
}

void FuzzMaterial(uint8_t mode, FuzzRecordStream& stream)
{
    PhysicMaterial* material = ReadRecord<PhysicMaterial>(mode, "PhysicMaterial", stream);
    material->AfterLoad(0);
    if (const VorlaPhys::Material* kit = material->GetKitMaterial())
    {
        Require(kit->getRestitution() >= 0.0f && kit->getRestitution() <= 1.0f);
        Require(std::isfinite(kit->getStaticFriction()) && std::isfinite(kit->getDynamicFriction()));
    }
    GetPhysicsManager().FixedStep(0.02f);
    DeleteObjectNow(material);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The kit goes in before the classes start, so the module's start-up finds it.
    VorlaPhys::InstallVorlaPhys();
    StartFuzzRecordEngine();
    auto* manager = NewFuzzRecordObject<PhysicsManager>(kMemBaseObject);
    manager->Reset();
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AfterLoad(0);
    GenerateFuzzRecordTree<BoxCollider>("BoxCollider", kMemBaseObject);
    GenerateFuzzRecordTree<SphereCollider>("SphereCollider", kMemBaseObject);
    GenerateFuzzRecordTree<CapsuleCollider>("CapsuleCollider", kMemBaseObject);
    GenerateFuzzRecordTree<PhysicMaterial>("PhysicMaterial", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    switch ((mode >> 2) & 3)
    {
        case 0:
            FuzzCollider<BoxCollider>(mode, "BoxCollider", stream);
            break;
        case 1:
            FuzzCollider<SphereCollider>(mode, "SphereCollider", stream);
            break;
        case 2:
            FuzzCollider<CapsuleCollider>(mode, "CapsuleCollider", stream);
            break;
        default:
            FuzzMaterial(mode, stream);
            break;
    }
    return 0;
}
