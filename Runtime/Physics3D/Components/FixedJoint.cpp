/*
 * Creates the kit joints behind FixedJoint and SpringJoint and stores their settings. Both
 * CreateJoint methods make a kit joint only when none exists yet, then end in FinishCreate, so
 * calling them again refreshes the present joint. SpringJoint keeps its four values as they were
 * set and sends them through ApplySpring, which both its setters and CreateJoint use.
 */
#include "Runtime/Physics3D/Components/FixedJoint.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <cmath>

namespace Vorla
{
FixedJoint::FixedJoint(MemLabelIdentifier label)
    : Joint(label)
{
}

void FixedJoint::Reset()
{
    Joint::Reset();
    // Runs after the base reset so that the zero anchor is the value that stays.
    SetAnchor(Vector3f::zero);
}

void FixedJoint::CreateJoint()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    // An existing kit joint is kept. Without a kit or a physics SDK none is made, and FinishCreate
    // still runs.
    if (GetKitJoint() == nullptr && kit != nullptr && physics != nullptr)
    {
        SetKitJoint(kit->FixedJointCreate(*physics, OwnKitActor(), VorlaPhys::Transform(), ConnectedKitActor(),
                                          VorlaPhys::Transform()));
    }
    FinishCreate(0);
}

template <class TransferT>
void FixedJoint::Transfer(TransferT& transfer)
{
    Joint::Transfer(transfer);
    TransferHead(transfer, false, false);
    TransferTail(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(FixedJoint)

SpringJoint::SpringJoint(MemLabelIdentifier label)
    : Joint(label)
{
}

// The values repeat the member initialisers in the header, so a reset component equals a new one;
// change both together.
void SpringJoint::Reset()
{
    Joint::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
}

// Sends all four values each time, whichever one changed. Without a kit joint it does nothing: the
// setters then only store, and the next CreateJoint delivers the values.
void SpringJoint::ApplySpring()
{
    auto* kitJoint = static_cast<VorlaPhys::DistanceJoint*>(GetKitJoint());
    if (kitJoint == nullptr)
    {
        return;
    }
    // Stored data may hold any bits; the kit gets finite values only.
    auto finite = [](float value)
    {
        return std::isfinite(value) ? value : 0.0f;
    };
    kitJoint->setStiffness(finite(m_Spring));
    kitJoint->setDamping(finite(m_Damper));
    // The band reaches the kit ordered whatever the order of the stored values or of the calls:
    // the maximum goes first when it lies below the kit's current minimum, so the kit never holds
    // a minimum above its maximum.
    const float low = std::min(finite(m_MinDistance), finite(m_MaxDistance));
    // A stored minimum of 5 and maximum of 2 give a band from 2 to 5. The members keep their own
    // order, so the getters still return 5 and 2.
    const float high = std::max(finite(m_MinDistance), finite(m_MaxDistance));
    if (kitJoint->getMinDistance() < high)
    {
        kitJoint->setMinDistance(low);
        kitJoint->setMaxDistance(high);
    }
    else
    {
        kitJoint->setMaxDistance(high);
        kitJoint->setMinDistance(low);
    }
    // The three flags are added to those already set, so other flags on the joint survive.
    kitJoint->setDistanceJointFlags(
        kitJoint->getDistanceJointFlags() | VorlaPhys::DistanceJointFlag::eMAX_DISTANCE_ENABLED |
        VorlaPhys::DistanceJointFlag::eMIN_DISTANCE_ENABLED | VorlaPhys::DistanceJointFlag::eSPRING_ENABLED);
}

void SpringJoint::CreateJoint()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    if (GetKitJoint() == nullptr && kit != nullptr && physics != nullptr)
    {
        SetKitJoint(kit->DistanceJointCreate(*physics, OwnKitActor(), VorlaPhys::Transform(), ConnectedKitActor(),
                                             VorlaPhys::Transform()));
    }
    // Has to follow SetKitJoint, since a new kit joint knows none of the stored values yet.
    ApplySpring();
    FinishCreate(0);
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    ApplySpring();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    ApplySpring();
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    ApplySpring();
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    ApplySpring();
}

template <class TransferT>
void SpringJoint::Transfer(TransferT& transfer)
{
    Joint::Transfer(transfer);
    TransferHead(transfer, true, false);
    // Plain floats hold no object references, so the remap pass goes straight from the head to the
    // tail. For the other passes the order of these calls is the order of the stored data.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_Spring, "m_Spring", 0x800);
        transfer.Transfer(m_Damper, "m_Damper", 0x800);
        transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
        transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
    }
    TransferTail(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(SpringJoint)
} // namespace Vorla
