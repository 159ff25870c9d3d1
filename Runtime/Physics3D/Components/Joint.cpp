/*
 * Keeps one kit joint in step with the stored settings of the component. The setters store their
 * value first and pass it on if there is a kit joint, so values set earlier simply wait in the
 * fields; FinishCreate then applies them to a new or existing joint. Frames go through world
 * space: ComputeWorldFrame and GetGlobalConnectedAnchor give world points and directions, and
 * SetupFrames turns them into the local space of each body. m_FramesSet tells whether FinishCreate
 * has computed the frames of the current kit joint, so it is cleared wherever that joint is
 * released. AfterLoad creates or releases by the active state, and deactivation and deletion
 * release.
 */
#include "Runtime/Physics3D/Components/Joint.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <limits>

namespace Vorla
{
namespace
{
// Infinity is the stored form of a limit that never breaks, while the kit is given a finite
// number. Other values pass unchanged: 500 stays 500.
float KitBreakLimit(float limit)
{
    return limit == std::numeric_limits<float>::infinity() ? Joint::kUnbreakable : limit;
}

// The rotation whose matrix has the columns axis, normal and axis x normal.
Quaternionf FrameRotation(const Vector3f& axis, const Vector3f& normal)
{
    // For perpendicular unit inputs the third column completes a right-handed basis, so the matrix
    // is a pure rotation. Axis (1,0,0) and normal (0,1,0) give (0,0,1), the identity.
    const Vector3f third = Cross(axis, normal);
    Matrix3x3f m;
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) = axis[row];
        m.Get(row, 1) = normal[row];
        m.Get(row, 2) = third[row];
    }
    Quaternionf q;
    Matrix3x3ToQuaternion(m, q);
    // Takes out the rounding error of the conversion, since a pose needs a unit quaternion.
    return NormalizeSafe(q);
}

Transform* TransformOfComponent(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

// Looks at the game object alone; a joint has no enabled switch that counts here.
bool IsActive(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

Joint::Joint(MemLabelIdentifier label)
    : Component(label)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

// Releases without waking the bodies, unlike ReleaseJoint, so no other object is looked up this
// late.
Joint::~Joint()
{
    SetKitJoint(nullptr);
}

void Joint::SetKitJoint(VorlaPhys::Joint* joint)
{
    // Setting the joint already held must not release it, or m_Joint would point at a released
    // object.
    if (m_Joint != nullptr && m_Joint != joint)
    {
        m_Joint->release();
        // The frames belonged to the released joint; clearing the flag makes FinishCreate compute
        // them for its successor.
        m_FramesSet = false;
    }
    m_Joint = joint;
    if (m_Joint != nullptr)
    {
        m_Joint->userData = this;
    }
}

void Joint::Reset()
{
    Component::Reset();
    m_Anchor = Vector3f::zero;
    GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    // Puts the anchor at the top of the renderer bounds: centre y 0 and extent y 0.5 give (0, 0.5,
    // 0). x and z stay 0 even when the bounds lie off centre. Without bounds, or with an extent of
    // zero, the anchor stays at the origin.
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds) && bounds.m_Extent != Vector3f::zero)
    {
        m_Anchor = Vector3f(0, bounds.m_Center.y + bounds.m_Extent.y, 0);
    }
    m_ConnectedAnchor = Vector3f::zero;
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::CleanupBeforeDelete()
{
    ReleaseJoint();
    Component::CleanupBeforeDelete();
}

// Loading can run over a live joint, so the active branch relies on CreateJoint to reuse an
// existing kit joint and apply the loaded values to it.
void Joint::AfterLoad(int32_t mode)
{
    Component::AfterLoad(mode);
    if (IsActive(*this))
    {
        CreateJoint();
    }
    else
    {
        ReleaseJoint();
    }
}

void Joint::CheckConsistency()
{
    Component::CheckConsistency();
    Rigidbody* own = GetOwnBody();
    // A joint cannot tie a body to itself, so such a reference is dropped and the joint holds to
    // the world instead. Comparing instance IDs avoids resolving the reference.
    if (own != nullptr && m_ConnectedBody.GetInstanceID() == own->GetInstanceID())
    {
        m_ConnectedBody = PPtr<Rigidbody>();
    }
}

void Joint::HandleDeactivation(int32_t operation)
{
    Component::HandleDeactivation(operation);
    ReleaseJoint();
}

void Joint::RefreshFrames(int32_t parts)
{
    // An inactive joint needs no update here, because the changed fields are read again at the
    // next creation.
    if (m_Joint != nullptr && IsActive(*this))
    {
        SetupFrames(parts);
    }
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    RefreshFrames(kFrameRotations);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    RefreshFrames(kFramePositions);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    // With automatic configuration on, this refresh derives the connected anchor from the own
    // anchor again and so replaces the value just stored.
    RefreshFrames(kFramePositions);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    // Switching on rewrites the connected anchor; switching off keeps the last computed one, so
    // the joint does not jump.
    RefreshFrames(kFrameAll);
}

void Joint::SetEnableCollision(bool enable)
{
    m_EnableCollision = enable;
    if (m_Joint != nullptr)
    {
        m_Joint->setConstraintFlag(VorlaPhys::ConstraintFlag::eCOLLISION_ENABLED, enable);
    }
}

void Joint::SetEnablePreprocessing(bool enable)
{
    m_EnablePreprocessing = enable;
    if (m_Joint != nullptr)
    {
        // The kit flag has the opposite sense: it disables preprocessing. The response threshold
        // below must change along with it, which is why FinishCreate calls this setter instead of
        // setting the flag itself.
        m_Joint->setConstraintFlag(VorlaPhys::ConstraintFlag::eDISABLE_PREPROCESSING, !enable);
        if (VorlaPhys::Constraint* constraint = m_Joint->getConstraint())
        {
            constraint->setMinResponseThreshold(enable ? 0.0f : 1e-8f);
        }
    }
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    if (m_Joint != nullptr)
    {
        // The kit takes both limits in one call, so the torque limit is sent again from its field.
        m_Joint->setBreakForce(KitBreakLimit(m_BreakForce), KitBreakLimit(m_BreakTorque));
    }
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
    {
        m_Joint->setBreakForce(KitBreakLimit(m_BreakForce), KitBreakLimit(m_BreakTorque));
    }
}

Rigidbody* Joint::GetOwnBody() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Rigidbody*>(gameObject->FindComponentOfExactClass(Rigidbody::kClassID))
                                 : nullptr;
}

// The cast gives null when the ID leads to an object of another type, which callers treat like no
// connected body.
Rigidbody* Joint::FindConnectedBody() const
{
    return dynamic_cast<Rigidbody*>(DereferenceInstanceID(m_ConnectedBody.GetInstanceID()));
}

void Joint::ComputeWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // An axis whose squared length is below 1e-5 (length about 0.003) has no usable direction and
    // falls back to x.
    const Vector3f direction = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    // The cross product is perpendicular to the axis: axis (1,0,0) and anchor (0,0.5,0) give
    // (0,0,0.5), so the normal becomes (0,0,1). An anchor at the origin or along the axis gives a
    // zero vector, and the normal then depends on what OrthonormalizePair makes of that.
    ComputeWorldFrameFrom(Cross(direction, m_Anchor), false, anchor, axis, normal);
}

void Joint::ComputeWorldFrameFrom(const Vector3f& secondary, bool axesInWorldSpace, Vector3f& anchor, Vector3f& axis,
                                  Vector3f& normal) const
{
    // The fallback is repeated because this method can be called without ComputeWorldFrame.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    normal = secondary;
    OrthonormalizePair(axis, normal);
    const Transform* transform = TransformOfComponent(*this);
    if (transform == nullptr)
    {
        // Without a transform, local and world space are taken as the same.
        anchor = m_Anchor;
        return;
    }
    anchor = transform->TransformPoint(m_Anchor);
    if (!axesInWorldSpace)
    {
        axis = transform->TransformDirection(axis);
        normal = transform->TransformDirection(normal);
    }
}

Vector3f Joint::GetGlobalConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = FindConnectedBody();
    const Transform* other = connected != nullptr ? TransformOfComponent(*connected) : nullptr;
    if (autoConfigure)
    {
        const Transform* own = TransformOfComponent(*this);
        const Vector3f world = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
        if (other != nullptr)
        {
            // Stored in the space of the connected body. If the own anchor is at world (2,1,0) and
            // the body stands unrotated and unscaled at (5,0,0), the result is (-3,1,0).
            m_ConnectedAnchor = other->InverseTransformPoint(world);
            return other->TransformPoint(m_ConnectedAnchor);
        }
        m_ConnectedAnchor = world;
        return world;
    }
    // Without a connected body the stored anchor is itself a world point.
    return other != nullptr ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupFrames(int32_t parts)
{
    if (m_Joint == nullptr)
    {
        return;
    }
    Vector3f anchorWorld, axisWorld, normalWorld;
    ComputeWorldFrame(anchorWorld, axisWorld, normalWorld);
    // May write m_ConnectedAnchor, even when just the rotations are being refreshed.
    const Vector3f connectedWorld = GetGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);

    // Starts from the pose the kit holds now and overwrites the chosen parts, so the others keep
    // their value.
    auto poseIn = [&](const Transform* frame, const Vector3f& point, VorlaPhys::Transform pose)
    {
        if (frame == nullptr)
        {
            if ((parts & kFramePositions) != 0)
            {
                pose.p = point;
            }
            if ((parts & kFrameRotations) != 0)
            {
                pose.q = FrameRotation(axisWorld, normalWorld);
            }
            return pose;
        }
        if ((parts & kFramePositions) != 0)
        {
            // A kit pose has a position and a rotation but no scale, so the offset is turned back
            // without dividing by the scale. For an unrotated object of scale 2 with anchor
            // (0,0.5,0), the offset is (0,1,0) and stays so.
            pose.p = frame->InverseTransformDirection(point - frame->GetPosition());
        }
        if ((parts & kFrameRotations) != 0)
        {
            // Both bodies receive the same world directions, each in its own space, so the two
            // frames are aligned at the moment they are set.
            pose.q = FrameRotation(frame->InverseTransformDirection(axisWorld),
                                   frame->InverseTransformDirection(normalWorld));
        }
        return pose;
    };

    const Transform* own = TransformOfComponent(*this);
    Rigidbody* connected = FindConnectedBody();
    const Transform* other = connected != nullptr ? TransformOfComponent(*connected) : nullptr;
    m_Joint->setLocalPose(VorlaPhys::JointActorIndex::eACTOR0,
                          poseIn(own, anchorWorld, m_Joint->getLocalPose(VorlaPhys::JointActorIndex::eACTOR0)));
    m_Joint->setLocalPose(VorlaPhys::JointActorIndex::eACTOR1,
                          poseIn(other, connectedWorld, m_Joint->getLocalPose(VorlaPhys::JointActorIndex::eACTOR1)));
}

VorlaPhys::RigidActor* Joint::OwnKitActor() const
{
    Rigidbody* own = GetOwnBody();
    if (own == nullptr)
    {
        return nullptr;
    }
    // The body must have an actor before it can be handed out, and the actor must stand where the
    // transform is, because the frames are computed from the transform.
    own->Create(true);
    own->FetchPoseFromTransform();
    return own->GetActor();
}

VorlaPhys::RigidActor* Joint::ConnectedKitActor() const
{
    Rigidbody* connected = FindConnectedBody();
    if (connected == nullptr || !IsActive(*connected))
    {
        return nullptr;
    }
    connected->Create(true);
    connected->FetchPoseFromTransform();
    return connected->GetActor();
}

// Serves new and existing kit joints alike: settings are applied each time, while actors and
// frames are touched just when needed.
bool Joint::FinishCreate(int32_t ownActorIndex)
{
    if (m_Joint == nullptr)
    {
        return false;
    }
    m_Joint->setBreakForce(KitBreakLimit(m_BreakForce), KitBreakLimit(m_BreakTorque));
    m_Joint->userData = this;
    SetEnablePreprocessing(m_EnablePreprocessing);
    m_Joint->setConstraintFlag(VorlaPhys::ConstraintFlag::eCOLLISION_ENABLED, m_EnableCollision);

    VorlaPhys::RigidActor* actors[2] = {nullptr, nullptr};
    m_Joint->getActors(actors[0], actors[1]);
    // An index other than 1 counts as 0, which keeps both array accesses in range; 1 - own is then
    // the slot of the connected body.
    const int32_t own = ownActorIndex == 1 ? 1 : 0;
    bool changed = false;
    VorlaPhys::RigidActor* ownActor = OwnKitActor();
    if (actors[own] != ownActor)
    {
        actors[own] = ownActor;
        changed = true;
    }
    VorlaPhys::RigidActor* connectedActor = ConnectedKitActor();
    if (actors[1 - own] != connectedActor)
    {
        actors[1 - own] = connectedActor;
        changed = true;
    }
    if (changed)
    {
        m_Joint->setActors(actors[0], actors[1]);
        // Local poses are relative to the actors, so the old ones mean nothing once an actor has
        // been replaced.
        SetupFrames(kFrameAll);
    }
    // Covers a new joint that was already created with the right actors, where nothing above has
    // set the frames.
    if (!m_FramesSet)
    {
        SetupFrames(kFrameAll);
        m_FramesSet = true;
        changed = true;
    }
    return changed;
}

void Joint::ReleaseJoint()
{
    if (m_Joint == nullptr)
    {
        return;
    }
    m_Joint->release();
    m_Joint = nullptr;
    m_FramesSet = false;
    // A sleeping body would not react to the loss of the constraint, so both are woken after the
    // release.
    if (Rigidbody* connected = FindConnectedBody())
    {
        connected->WakeUp();
    }
    if (Rigidbody* own = GetOwnBody())
    {
        own->WakeUp();
    }
}

void Joint::GetConstraintForce(Vector3f& force, Vector3f& torque) const
{
    // Cleared first so that the caller gets zeros, not stale values, when there is no constraint
    // to ask.
    force = Vector3f::zero;
    torque = Vector3f::zero;
    if (m_Joint != nullptr && m_Joint->getConstraint() != nullptr)
    {
        m_Joint->getConstraint()->getForce(force, torque);
    }
}

template <class TransferT>
void Joint::TransferHead(TransferT& transfer, bool withAnchors, bool withAxis)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    // Remapping deals with object references alone, and the connected body is the sole one here.
    // The order of the calls below is the stored layout, so it must stay as it is for reading and
    // writing to agree.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        if (withAnchors)
        {
            transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
        }
        if (withAxis)
        {
            transfer.Transfer(m_Axis, "m_Axis", 0x800);
        }
        if (withAnchors)
        {
            transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 0x800);
            // Pads after the bool so that the vector starts aligned.
            transfer.Align();
            transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800);
        }
    }
}

template <class TransferT>
void Joint::TransferTail(TransferT& transfer)
{
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_BreakForce, "m_BreakForce");
        transfer.Transfer(m_BreakTorque, "m_BreakTorque");
        transfer.Transfer(m_EnableCollision, "m_EnableCollision");
        transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
    }
}

// The template bodies live in this source file, so other source files can link to them just for
// the transfer types listed here. A new transfer type needs a line of its own.
#define VORLA_JOINT_TRANSFER_INSTANCES(TransferT)                                                                      \
    template void Joint::TransferHead(TransferT&, bool, bool);                                                         \
    template void Joint::TransferTail(TransferT&);
VORLA_JOINT_TRANSFER_INSTANCES(BinaryWriteTransfer)
VORLA_JOINT_TRANSFER_INSTANCES(BinaryReadTransfer)
VORLA_JOINT_TRANSFER_INSTANCES(SwappedReadTransfer)
VORLA_JOINT_TRANSFER_INSTANCES(SafeReadTransfer)
VORLA_JOINT_TRANSFER_INSTANCES(TypeTreeTransfer)
VORLA_JOINT_TRANSFER_INSTANCES(RemapTransfer)
#undef VORLA_JOINT_TRANSFER_INSTANCES
} // namespace Vorla
