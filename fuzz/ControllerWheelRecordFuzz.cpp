// The binary, byte-swapped and type-tree-checked reads of the character controller record (in both
// record versions) and the wheel collider record from arbitrary bytes, then the after-load step
// under a body on a floor, one move of the controller and one fixed step.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against a stored
// tree, 3 with swapped byte order; bits 2-3: 0 controller, 1 controller with the first version's
// tree, 2 and 3 wheel; bits 4-6: the object's scale), then the record's bytes.
// Every size reaching the kit is finite and at least 0.00001 (the contact offset finite and above 0), a
// wheel's offsets and inertia are finite, and a wheel's targetPosition is in [0, 1].
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CharacterController.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/WheelCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr float kSmallest = 0.00001f;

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

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first version's record: the same fields, with the slope still allowed above 45.
struct FormerController
{
    PPtr<Object> material;
    bool trigger = false;
    bool enabled = true;
    float height = 2.0f, radius = 0.3f, slope = 45.0f, step = 0.3f, skin = 0.08f, minMove = 0.001f;
    Vector3f center;

    template <class TransferT>
    void Transfer(TransferT& t)
    {
        t.DeclareVersion(1);
        t.Transfer(material, "m_Material");
        t.Transfer(trigger, "m_IsTrigger");
        t.Transfer(enabled, "m_Enabled");
        t.Align();
        t.Transfer(height, "m_Height");
        t.Transfer(radius, "m_Radius");
        t.Transfer(slope, "m_SlopeLimit");
        t.Transfer(step, "m_StepOffset");
        t.Transfer(skin, "m_SkinWidth");
        t.Transfer(minMove, "m_MinMoveDistance");
        t.Transfer(center, "m_Center");
    }
};

TypeTree& FormerTree()
{
    static TypeTree tree;
    return tree;
}

template <class T>
T* ReadRecord(uint8_t mode, const TypeTree& tree, const char* className, FuzzRecordStream& stream)
{
    auto* object = NewFuzzRecordObject<T>(kMemBaseObject);
    object->Reset();
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
        object->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*object, mode, tree, className, stream);
    }
    // Whatever game object the bytes name, the component goes onto one of its own.
    object->SetGameObjectInternal(nullptr);
    object->CheckConsistency();
    return object;
}

Vorla::GameObject& MakeOwner(uint8_t mode, Transform* parent)
{
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    const int scale = (mode >> 4) & 7;
    auto* transform = static_cast<Transform*>(owner.GetTransform());
    if (parent != nullptr)
    {
        transform->SetParent(parent, false);
    }
    transform->SetLocalPosition(Vector3f(0, 2, 0));
    transform->SetLocalScale(Vector3f(float(scale) * 0.5f, 1.5f - float(scale) * 0.25f, 1.0f));
    return owner;
}

void FuzzController(uint8_t mode, const TypeTree& tree, FuzzRecordStream& stream)
{
    CharacterController* controller = ReadRecord<CharacterController>(mode, tree, "CharacterController", stream);
    Vorla::GameObject& owner = MakeOwner(mode, nullptr);
    owner.AttachComponent(*controller);
    controller->AfterLoad(0);
    Require(!controller->GetIsTrigger());
    if (const VorlaPhys::CapsuleController* kit = controller->GetKitController())
    {
        Require(AtLeast(kit->getRadius(), kSmallest) && AtLeast(kit->getHeight(), kSmallest));
        Require(std::isfinite(kit->getContactOffset()) && kit->getContactOffset() > 0.0f);
        Require(std::isfinite(kit->getStepOffset()));
        const float slope = kit->getSlopeLimit();
        Require(slope >= 0.0f && slope <= 1.0f);
    }
    controller->Move(Vector3f(0.5f, -0.5f, 0.25f));
    if (const VorlaPhys::CapsuleController* kit = controller->GetKitController())
    {
        const VorlaPhys::ExtendedVec3& p = kit->getPosition();
        Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    GetPhysicsManager().FixedStep(0.02f);
    DestroyGameObject(owner);
}

void FuzzWheel(uint8_t mode, FuzzRecordStream& stream)
{
    WheelCollider* wheel = ReadRecord<WheelCollider>(mode, FuzzRecordTree<WheelCollider>(), "WheelCollider", stream);
    const float target = wheel->GetSuspensionSpring().targetPosition;
    Require(target >= 0.0f && target <= 1.0f);
    Vorla::GameObject& chassis = CreateGameObjectWithComponents("chassis", "Transform", nullptr);
    static_cast<Transform*>(chassis.GetTransform())->SetLocalPosition(Vector3f(0, 1, 0));
    static_cast<BoxCollider*>(AddComponentByName(chassis, "BoxCollider", nullptr))->SetSize(Vector3f(2, 0.5f, 4));
    AddComponentByName(chassis, "Rigidbody", nullptr);
    Vorla::GameObject& owner = MakeOwner(mode, static_cast<Transform*>(chassis.GetTransform()));
    owner.AttachComponent(*wheel);
    wheel->AfterLoad(0);
    const auto* body = static_cast<Rigidbody*>(chassis.FindComponentOfExactClass(Rigidbody::kClassID));
    if (wheel->GetWheelIndex() >= 0 && body != nullptr && body->GetVehicle() != nullptr)
    {
        const auto slot = uint32_t(wheel->GetWheelIndex());
        const VorlaPhys::VehicleWheelsSimData& sim = body->GetVehicle()->mWheelsSimData;
        const VorlaPhys::VehicleWheelData& data = sim.getWheelData(slot);
        Require(AtLeast(data.mRadius, kSmallest) && AtLeast(data.mMass, kSmallest) && std::isfinite(data.mMOI));
        Require(AtLeast(data.mDampingRate, 0.001f));
        const VorlaPhys::VehicleSuspensionData& suspension = sim.getSuspensionData(slot);
        Require(AtLeast(suspension.mMaxCompression, 0.0f) && AtLeast(suspension.mMaxDroop, 0.0f));
        Require(AtLeast(suspension.mMaxCompression + suspension.mMaxDroop, kSmallest * 0.99f));
        Require(AtLeast(suspension.mSprungMass, kSmallest));
        Require(std::isfinite(suspension.mSpringStrength) && std::isfinite(suspension.mSpringDamperRate));
        Require(Finite(sim.getWheelCentreOffset(slot)) && Finite(sim.getTireForceAppPointOffset(slot)));
    }
    GetPhysicsManager().FixedStep(0.02f);
    DestroyGameObject(chassis);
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
    GenerateFuzzRecordTree<CharacterController>("CharacterController", kMemBaseObject);
    GenerateFuzzRecordTree<WheelCollider>("WheelCollider", kMemBaseObject);
    FormerController former;
    GenerateTypeTree(former, "CharacterController", FormerTree(), 0);
    // A floor to walk on and to carry the wheels.
    Vorla::GameObject& floor = CreateGameObjectWithComponents("floor", "Transform", nullptr);
    static_cast<BoxCollider*>(AddComponentByName(floor, "BoxCollider", nullptr))->SetSize(Vector3f(50, 1, 50));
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
            FuzzController(mode, FuzzRecordTree<CharacterController>(), stream);
            break;
        case 1:
            FuzzController(mode, FormerTree(), stream);
            break;
        default:
            FuzzWheel(mode, stream);
            break;
    }
    return 0;
}
