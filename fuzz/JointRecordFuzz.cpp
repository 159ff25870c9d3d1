// The binary, byte-swapped and type-tree-checked reads of the hinge, fixed, spring, character and
// configurable joint records (the character joint in both record versions) from arbitrary bytes, then the consistency
// check, the after-load step between two bodies and one fixed step.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against a stored
// tree, 3 with swapped byte order; bits 2-3: 0 fixed, 1 spring, 2 character, 3 character with the
// older record's tree; bit 4: joined to the world instead of a second body; bit 5: a hinge joint
// instead; bit 6: a configurable joint instead), then the record's bytes.
// Every angle reaching the kit is finite and inside its range, every kit contact distance at least
// 0.2, and the kit's distance band finite and ordered.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/CharacterJoint.h"
#include "Runtime/Physics3D/Components/ConfigurableJoint.h"
#include "Runtime/Physics3D/Components/FixedJoint.h"
#include "Runtime/Physics3D/Components/HingeJoint.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

bool Within(float value, float low, float high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// The character joint's record of the older version: limits with their own springs.
struct FormerCharacterJoint
{
    PPtr<Rigidbody> connectedBody;
    Vector3f anchor, axis, connectedAnchor, swingAxis;
    bool autoConfigure = true;
    SoftJointLimit_Vorla4 low, high, swing1, swing2;
    bool projection = false;
    float projectionDistance = 0, projectionAngle = 0, breakForce = 0, breakTorque = 0;
    bool collision = false, preprocessing = true;

    template <class TransferT>
    void Transfer(TransferT& t)
    {
        t.DeclareVersion(1);
        t.Transfer(connectedBody, "m_ConnectedBody", 0x800);
        t.Transfer(anchor, "m_Anchor", 0x800);
        t.Transfer(axis, "m_Axis", 0x800);
        t.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor", 0x800);
        t.Align();
        t.Transfer(connectedAnchor, "m_ConnectedAnchor", 0x800);
        t.Transfer(swingAxis, "m_SwingAxis");
        t.Transfer(low, "m_LowTwistLimit");
        t.Transfer(high, "m_HighTwistLimit");
        t.Transfer(swing1, "m_Swing1Limit");
        t.Transfer(swing2, "m_Swing2Limit");
        t.Transfer(projection, "m_EnableProjection");
        t.Align();
        t.Transfer(projectionDistance, "m_ProjectionDistance");
        t.Transfer(projectionAngle, "m_ProjectionAngle");
        t.Transfer(breakForce, "m_BreakForce");
        t.Transfer(breakTorque, "m_BreakTorque");
        t.Transfer(collision, "m_EnableCollision");
        t.Transfer(preprocessing, "m_EnablePreprocessing");
    }
};

TypeTree& FormerTree()
{
    static TypeTree tree;
    return tree;
}

Rigidbody& AddBody(Vorla::GameObject& object)
{
    return *static_cast<Rigidbody*>(AddComponentByName(object, "Rigidbody", nullptr));
}

void CheckKit(const Vorla::Joint& joint)
{
    const VorlaPhys::Joint* kit = joint.GetKitJoint();
    if (kit == nullptr)
    {
        return;
    }
    if (kit->getConcreteType() == VorlaPhys::JointConcreteType::eD6)
    {
        const auto& d6 = *static_cast<const VorlaPhys::D6Joint*>(kit);
        const VorlaPhys::JointAngularLimitPair twist = d6.getTwistLimit();
        Require(Within(twist.lower, -3.089234f, 3.089234f) && Within(twist.upper, -3.089234f, 3.089234f));
        Require(twist.contactDistance >= 0.2f);
        const VorlaPhys::JointLimitCone cone = d6.getSwingLimit();
        Require(Within(cone.yAngle, 0.0523598f, 3.089234f) && Within(cone.zAngle, 0.0523598f, 3.089234f));
        Require(cone.contactDistance >= 0.2f);
    }
    else if (kit->getConcreteType() == VorlaPhys::JointConcreteType::eDISTANCE)
    {
        const auto& distance = *static_cast<const VorlaPhys::DistanceJoint*>(kit);
        Require(std::isfinite(distance.getMinDistance()) && std::isfinite(distance.getMaxDistance()));
        Require(distance.getMinDistance() <= distance.getMaxDistance());
    }
}

// The hinge hands the kit its limits only while they are used; its D6 joint moves the twist only.
void CheckHinge(const Vorla::HingeJoint& joint)
{
    const VorlaPhys::Joint* kit = joint.GetKitJoint();
    Require(kit == nullptr || !(joint.GetUseMotor() && joint.GetUseSpring()));
    if (kit == nullptr || !joint.GetUseLimits())
    {
        return;
    }
    VorlaPhys::JointAngularLimitPair limit;
    if (kit->getConcreteType() == VorlaPhys::JointConcreteType::eD6)
    {
        limit = static_cast<const VorlaPhys::D6Joint*>(kit)->getTwistLimit();
    }
    else
    {
        Require(kit->getConcreteType() == VorlaPhys::JointConcreteType::eREVOLUTE);
        limit = static_cast<const VorlaPhys::RevoluteJoint*>(kit)->getLimit();
    }
    Require(Within(limit.lower, -3.089234f, 3.089234f) && Within(limit.upper, -3.089234f, 3.089234f));
    Require(limit.lower <= limit.upper && limit.contactDistance >= 0.2f);
}

template <class T>
void FuzzJoint(uint8_t mode, const TypeTree& tree, const char* className, FuzzRecordStream& stream)
{
    auto* joint = NewFuzzRecordObject<T>(kMemBaseObject);
    joint->Reset();
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
        joint->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*joint, mode, tree, className, stream);
    }
    joint->SetGameObjectInternal(nullptr);
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    Vorla::GameObject& other = CreateGameObjectWithComponents("other", "Transform", nullptr);
    static_cast<Transform*>(other.GetTransform())->SetLocalPosition(Vector3f(0, 2, 0));
    AddBody(owner);
    Rigidbody& otherBody = AddBody(other);
    // Whatever body the bytes name, the joint joins the second body or the world.
    joint->SetConnectedBody(PPtr<Rigidbody>((mode & 16) != 0 ? 0 : otherBody.GetInstanceID()));
    owner.AttachComponent(*joint);
    joint->CheckConsistency();
    joint->AfterLoad(0);
    if constexpr (std::is_same_v<T, Vorla::HingeJoint>)
    {
        CheckHinge(*joint);
    }
    else
    {
        CheckKit(*joint);
    }
    GetPhysicsManager().FixedStep(0.02f);
    DestroyGameObject(owner);
    DestroyGameObject(other);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VorlaPhys::InstallVorlaPhys();
    StartFuzzRecordEngine();
    auto* manager = NewFuzzRecordObject<PhysicsManager>(kMemBaseObject);
    manager->Reset();
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AfterLoad(0);
    GenerateFuzzRecordTree<Vorla::FixedJoint>("FixedJoint", kMemBaseObject);
    GenerateFuzzRecordTree<Vorla::SpringJoint>("SpringJoint", kMemBaseObject);
    GenerateFuzzRecordTree<Vorla::CharacterJoint>("CharacterJoint", kMemBaseObject);
    GenerateFuzzRecordTree<Vorla::HingeJoint>("HingeJoint", kMemBaseObject);
    GenerateFuzzRecordTree<Vorla::ConfigurableJoint>("ConfigurableJoint", kMemBaseObject);
    FormerCharacterJoint former;
    GenerateTypeTree(former, "CharacterJoint", FormerTree(), 0);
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
    if ((mode & 64) != 0)
    {
        FuzzJoint<Vorla::ConfigurableJoint>(mode, FuzzRecordTree<Vorla::ConfigurableJoint>(), "ConfigurableJoint",
                                            stream);
        return 0;
    }
    if ((mode & 32) != 0)
    {
        FuzzJoint<Vorla::HingeJoint>(mode, FuzzRecordTree<Vorla::HingeJoint>(), "HingeJoint", stream);
        return 0;
    }
    switch ((mode >> 2) & 3)
    {
        case 0:
            FuzzJoint<Vorla::FixedJoint>(mode, FuzzRecordTree<Vorla::FixedJoint>(), "FixedJoint", stream);
            break;
        case 1:
            FuzzJoint<Vorla::SpringJoint>(mode, FuzzRecordTree<Vorla::SpringJoint>(), "SpringJoint", stream);
            break;
        case 2:
            FuzzJoint<Vorla::CharacterJoint>(mode, FuzzRecordTree<Vorla::CharacterJoint>(), "CharacterJoint", stream);
            break;
        default:
            FuzzJoint<Vorla::CharacterJoint>(mode, FormerTree(), "CharacterJoint", stream);
            break;
    }
    return 0;
}
