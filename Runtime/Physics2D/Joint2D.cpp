/*
 * Ties a joint component to the physics library's joint, which exists only while the component is
 * enabled and its object active. Loading, enabling and anchor changes go through ReCreateJoint,
 * which destroys the old joint and calls CreateJoint; CreateJointFromDefinition then fills in the
 * shared fields and registers the result. Component and library joint point at each other,
 * m_B2Joint one way and the user data the other, and both links must be kept in step. A world
 * inside its step refuses changes, so an old joint may outlive a request to remove it.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <cmath>
#include <type_traits>

namespace
{
bool IsJointObjectActive(Vorla::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Falls back to (1, 1), which leaves anchors unscaled.
Vector2f JointObjectScale(const Vorla::GameObject* gameObject)
{
    const auto* transform = gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
    if (transform == nullptr)
    {
        return Vector2f(1.0f, 1.0f);
    }
    const Vector3f scale = transform->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}

void WakeUp(b2Body& body)
{
    // An awake body is left alone, so its sleep timer is not restarted.
    if (!body.IsAwake())
    {
        body.SetAwake(true);
    }
}

// The components whose joints the body carries; collected first because rebuilding or destroying a
// joint edits the body's joint list.
dynamic_array<Joint2D*> JointsOf(b2Body& body)
{
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
    {
        // A zero pointer marks a joint that no longer belongs to a component, as the destructor
        // leaves it in a locked world.
        if (auto* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
        {
            joints.push_back(joint);
        }
    }
    return joints;
}
} // namespace

// Joint2D

template <class TransferT>
void Joint2D::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(enableCollision, "m_EnableCollision");
    transfer.Align();
    transfer.Transfer(connectedRigidBody, "m_ConnectedRigidBody");
}

Joint2D::Joint2D(MemLabelIdentifier label)
    : Behaviour(label)
{
}

Joint2D::~Joint2D()
{
    Joint2D::DestroyJoint(true);
    // Left in a locked world, the joint no longer names its component.
    if (m_B2Joint != nullptr)
    {
        m_B2Joint->GetUserData().pointer = 0;
    }
}

template <class TransferT>
void Joint2D::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // Older files store the collide flag under its old name, registered for this class.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        transfer.SetCurrentTypeName("Joint2D");
        m_Joint.Transfer(transfer);
        // The real class name has to be back before the derived classes read their own fields.
        transfer.SetCurrentTypeName(GetClassName());
    }
    else
    {
        m_Joint.Transfer(transfer);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Joint2D)

void Joint2D::Reset()
{
    Behaviour::Reset();
    // Resets the stored fields only; a live joint keeps its old values until it is rebuilt.
    m_Joint = Fields();
}

void Joint2D::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // The library copies the definition when it creates a joint, so loaded fields take effect only
    // through a rebuild.
    if (mode == 0 || (mode & 4) != 0)
    {
        ReCreateJoint(false);
    }
}

void Joint2D::AddToUpdateLists()
{
    ReCreateJoint(false);
}

void Joint2D::RemoveFromUpdateLists()
{
    DestroyJoint(false);
}

void Joint2D::HandleDeactivation(int32_t operation)
{
    // Done before the base class call, while the component is still fully attached. The flag makes
    // no difference to the version of DestroyJoint below.
    DestroyJoint(operation == Vorla::kComponentAboutToBeDestroyed || operation == Vorla::kGameObjectBeingDestroyed);
    Behaviour::HandleDeactivation(operation);
}

void Joint2D::DestroyJoint(bool)
{
    if (m_B2Joint == nullptr)
    {
        return;
    }
    b2World* world = GetPhysics2DWorld();
    // A world inside its step refuses to destroy joints: the joint stays this component's until a
    // later trigger.
    if (world != nullptr && world->IsLocked())
    {
        return;
    }
    if (world != nullptr)
    {
        world->DestroyJoint(m_B2Joint);
    }
    // Also reached without a world: the joint went with it, so only the pointer is dropped.
    m_B2Joint = nullptr;
}

void Joint2D::ReCreateJoint(bool resetReferenceAngle)
{
    DestroyJoint(resetReferenceAngle);
    // A pointer that is still set means the world was locked and the old joint survived; creating
    // another would lose track of it.
    if (m_B2Joint == nullptr && IsJointObjectActive(GetGameObjectPtr()) && GetEnabled())
    {
        CreateJoint();
    }
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    // The cast turns a reference to any other kind of object into null, which callers treat as no
    // connected body.
    return dynamic_cast<Rigidbody2D*>(DereferenceInstanceID(m_Joint.connectedRigidBody.GetInstanceID()));
}

b2Body* Joint2D::GetOwnBody() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    auto* rigidbody = gameObject != nullptr
                          ? static_cast<Rigidbody2D*>(gameObject->FindComponentOfExactClass(Rigidbody2D::kClassID))
                          : nullptr;
    if (rigidbody == nullptr)
    {
        return nullptr;
    }
    // The body may not exist yet when the joint is built first, for instance during a load, so it
    // is requested here.
    rigidbody->CreateBody();
    return rigidbody->GetBody();
}

b2Body* Joint2D::GetConnectedBody() const
{
    Rigidbody2D* rigidbody = GetConnectedRigidbody();
    if (rigidbody == nullptr)
    {
        // Without a connected rigidbody the joint holds the object to the world itself.
        return GetPhysics2DGroundBody();
    }
    rigidbody->CreateBody();
    return rigidbody->GetBody();
}

bool Joint2D::CanBuildJoint() const
{
    if (!IsJointObjectActive(GetGameObjectPtr()))
    {
        return false;
    }
    const Rigidbody2D* connected = GetConnectedRigidbody();
    // No connection counts as buildable because the ground body stands in; a connected but
    // inactive object does not.
    return connected == nullptr || IsJointObjectActive(connected->GetGameObjectPtr());
}

// Completes a definition prepared by the caller, overwriting its bodies, user data and collide
// flag. Each early return leaves m_B2Joint as it was, so a later ReCreateJoint can try again.
void Joint2D::CreateJointFromDefinition(b2JointDef& definition)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    b2World* world = GetPhysics2DWorld();
    if (!IsJointObjectActive(gameObject) || world == nullptr)
    {
        return;
    }
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    if (own == nullptr || connected == nullptr)
    {
        return;
    }
    // Happens when the reference names the object's own rigidbody. The library requires two
    // different bodies, so this must be caught before CreateJoint.
    if (own == connected)
    {
        const EngineString message =
            FormatString("Cannot create 2D joint on '%s' as it connects to itself.\n", gameObject->GetName());
        WarningStringObject(message.c_str(), GetInstanceID());
        return;
    }
    // A locked world (inside its step) refuses joints; the next trigger tries again.
    if (world->IsLocked())
    {
        return;
    }
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.bodyA = own;
    definition.bodyB = connected;
    definition.collideConnected = m_Joint.enableCollision;
    m_B2Joint = world->CreateJoint(&definition);
    if (m_B2Joint == nullptr)
    {
        return;
    }
    // Creating a joint does not wake its bodies, so sleeping ones would ignore it.
    WakeUp(*own);
    WakeUp(*connected);
}

// AnchoredJoint2D

template <class TransferT>
void AnchoredJoint2D::Anchors::Transfer(TransferT& transfer)
{
    transfer.Transfer(anchor, "m_Anchor");
    transfer.Transfer(connectedAnchor, "m_ConnectedAnchor");
}

AnchoredJoint2D::AnchoredJoint2D(MemLabelIdentifier label)
    : Joint2D(label)
{
}

template <class TransferT>
void AnchoredJoint2D::Transfer(TransferT& transfer)
{
    Joint2D::Transfer(transfer);
    m_Anchors.Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AnchoredJoint2D)

void AnchoredJoint2D::Reset()
{
    Joint2D::Reset();
    m_Anchors = Anchors();
}

void AnchoredJoint2D::CheckConsistency()
{
    Joint2D::CheckConsistency();
    for (Vector2f* anchor : {&m_Anchors.anchor, &m_Anchors.connectedAnchor})
    {
        // One bad coordinate discards the pair: (NaN, 3) becomes (0, 0).
        if (!std::isfinite(anchor->x) || !std::isfinite(anchor->y))
        {
            *anchor = Vector2f(0.0f, 0.0f);
        }
    }
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchors.anchor = anchor;
    // Without a live joint the value is just stored and picked up at the next creation.
    if (GetJoint() != nullptr)
    {
        ReCreateJoint(false);
    }
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_Anchors.connectedAnchor = anchor;
    if (GetJoint() != nullptr)
    {
        ReCreateJoint(false);
    }
}

// Library anchors carry no scale, so each is multiplied by its own object's scale: (0.5, 1) at
// scale (2, 3) gives (1, 3). Both outputs are written even when the result is false, so callers
// must check it before using them.
bool AnchoredJoint2D::GetScaledAnchors(b2Vec2& anchorA, b2Vec2& anchorB) const
{
    const Vector2f own = JointObjectScale(GetGameObjectPtr());
    const Rigidbody2D* connected = GetConnectedRigidbody();
    const Vector2f other =
        connected != nullptr ? JointObjectScale(connected->GetGameObjectPtr()) : Vector2f(1.0f, 1.0f);
    anchorA.Set(m_Anchors.anchor.x * own.x, m_Anchors.anchor.y * own.y);
    anchorB.Set(m_Anchors.connectedAnchor.x * other.x, m_Anchors.connectedAnchor.y * other.y);
    // Beyond the coordinates shapes are built from, the library's joint arithmetic overflows.
    return IsUsableShapePoint(anchorA.x, anchorA.y) && IsUsableShapePoint(anchorB.x, anchorB.y);
}

AnchoredJoint2D::Snapshot AnchoredJoint2D::TakeSnapshot()
{
    return Snapshot{GetGameObjectPtr(), EnabledByteForTransfer(), m_Joint, m_Anchors};
}

void AnchoredJoint2D::RestoreSnapshot(const Snapshot& snapshot)
{
    // Puts back fields only; the library joint is not rebuilt here.
    SetGameObjectInternal(snapshot.gameObject);
    EnabledByteForTransfer() = snapshot.enabled;
    m_Joint = snapshot.joint;
    m_Anchors = snapshot.anchors;
}

void RecreateJointsOfBody(b2Body& body, bool resetReferenceAngle)
{
    for (Joint2D* joint : JointsOf(body))
    {
        joint->ReCreateJoint(resetReferenceAngle);
    }
}

// The library frees a body's joints together with the body. Calling this first clears the
// components' pointers, which would otherwise dangle.
void DestroyJointsOfBody(b2Body& body, bool resetReferenceAngle)
{
    for (Joint2D* joint : JointsOf(body))
    {
        joint->DestroyJoint(resetReferenceAngle);
    }
}

// The kinds' records start with these fields.
template void AnchoredJoint2D::Transfer(BinaryWriteTransfer&);
// The template's body is visible only in this source file, so each transfer type used by the
// derived kinds needs its own line here to link.
template void AnchoredJoint2D::Transfer(BinaryReadTransfer&);
template void AnchoredJoint2D::Transfer(SwappedReadTransfer&);
template void AnchoredJoint2D::Transfer(SafeReadTransfer&);
template void AnchoredJoint2D::Transfer(TypeTreeTransfer&);
template void AnchoredJoint2D::Transfer(RemapTransfer&);
