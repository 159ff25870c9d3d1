/*
 * Keeps one kit dynamic actor in step with a game object's Transform, its colliders and its stored
 * settings. Loading builds the actor through Create; setters store a value and pass it to the
 * actor if there is one; entering or leaving the scene swaps in a new actor that takes over motion
 * and hand-set mass data. Mass work is deferred: requests set bits in m_PendingMass and queue the
 * body with the manager, and methods that depend on the result call ApplyPendingMass first. Pose
 * changes arrive through TransformChanged, and root motion through ApplyRootMotion.
 */
#include "Runtime/Physics3D/Components/Rigidbody.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Components/WheelCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace
{
constexpr float kSmallestInertia = 1.1920929e-7f;
// Walks that leave the shape list alone fetch this many shapes at a time, so a small stack array
// serves any count.
constexpr uint32_t kShapeGroup = 8;
// Shape walks copy the pointers first: on the stack up to this many, else into a heap block.
constexpr uint32_t kStackShapes = 248;

void OnBodyTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

void OnBodyRootMotion(Object* receiver, int32_t, MessageData& data)
{
    if (auto* motion = data.GetPointer<RootMotionData>())
    {
        static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*motion);
    }
}

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// NaN gives the smallest mass: a stored mass must stay usable by the kit.
float ClampMass(float mass)
{
    // Comparisons with NaN are false, so the negated test sends NaN into this branch; written as
    // mass < minimum it would let NaN through.
    if (!(mass >= Rigidbody::kMinimumMass))
    {
        return Rigidbody::kMinimumMass;
    }
    return std::min(mass, Rigidbody::kMaximumMass);
}

// The actor's shapes, copied out before the walk changes them.
class ShapeList
{
public:
    explicit ShapeList(const VorlaPhys::RigidActor& actor)
        : m_Count(actor.getNbShapes())
    {
        // 248 shapes still fit the stack array and 249 take the heap block. data() picks its
        // buffer by m_Heap, so the allocation has to come before getShapes fills it.
        if (m_Count > kStackShapes)
        {
            m_Heap = std::make_unique<VorlaPhys::Shape*[]>(m_Count);
        }
        // The count becomes the number of pointers really written, so a walk ends at the last
        // filled entry.
        m_Count = actor.getShapes(data(), m_Count);
    }

    VorlaPhys::Shape** data() { return m_Heap ? m_Heap.get() : m_Stack; }

    VorlaPhys::Shape** begin() { return data(); }

    VorlaPhys::Shape** end() { return data() + m_Count; }

    uint32_t size() const { return m_Count; }

private:
    // The list owns none of these shapes, so the pointers are good only while the shapes live.
    // Walks that clean or re-create colliders go through CollidersOfActor instead.
    VorlaPhys::Shape* m_Stack[kStackShapes];
    std::unique_ptr<VorlaPhys::Shape*[]> m_Heap;
    uint32_t m_Count;
};

Collider* ColliderOfShape(const VorlaPhys::Shape* shape)
{
    // The cast from a void pointer does no adjustment, so what a shape carries in userData has to
    // be stored as a Collider pointer. Shapes without one give null and are passed over.
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// The colliders of the actor's shapes, gathered first: re-creating or cleaning one changes the list.
dynamic_array<Collider*> CollidersOfActor(const VorlaPhys::RigidActor& actor)
{
    // A collider with several shapes on the actor is listed once for each of them, since
    // duplicates are not removed.
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    ShapeList shapes(actor);
    colliders.reserve(shapes.size());
    for (VorlaPhys::Shape* shape : shapes)
    {
        if (Collider* collider = ColliderOfShape(shape))
        {
            colliders.push_back(collider);
        }
    }
    return colliders;
}

// The v1 record's one rotation flag stands for the three rotation bits.
template <class TransferT>
void ReadFormerConstraints(TransferT& transfer, int32_t& constraints)
{
    // For the other transfer types this compiles to nothing, and m_Constraints is read only under
    // its own name.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        if (transfer.FileVersionAtMost(1))
        {
            bool freezeRotation = false;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            constraints = freezeRotation ? Rigidbody::FreezeRotation : 0;
        }
    }
}

// Returns a copy with one axis replaced. Axis 0 is x, 1 is y and any other number is z, so callers
// keep to 0 to 2.
Vector3f Component3(const Vector3f& v, int axis, float value)
{
    Vector3f out = v;
    (axis == 0 ? out.x : axis == 1 ? out.y : out.z) = value;
    return out;
}

float Get(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
} // namespace

namespace
{
// Bits of m_PendingMass. A full update starts from the stored mass and settings; the shape bits
// refresh the mass frame from the shapes at the mass the actor has now, one before and one after
// the full update.
constexpr uint8_t kPendingFullMass = 1;
constexpr uint8_t kPendingShapeMass = 2;
constexpr uint8_t kPendingShapeMassAfter = 4;
} // namespace

Rigidbody::Rigidbody(MemLabelIdentifier label)
    : Component(label)
    , m_WriteBackNode(this)
    , m_PendingMassNode(this)
{
}

Rigidbody::~Rigidbody()
{
    // No colliders are re-created for a body that is going away. After CleanupBeforeDelete the
    // actor is already null and there is little left to do.
    ReleaseActor(false);
}

void Rigidbody::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnBodyTransformChanged, kMessageParamInt);
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnBodyRootMotion, kMessageParamRootMotion);
}

void Rigidbody::CleanupClass() {}

template <class TransferT>
void Rigidbody::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    transfer.DeclareVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Pads the stream after the small fields so that the constraints start on an aligned offset;
    // dropping it would shift what follows in binary data.
    transfer.Align();
    // Stays ahead of the m_Constraints line, so a value found under that name has the last word
    // over one derived from the old flag.
    ReadFormerConstraints(transfer, m_Constraints);
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Rigidbody)

template void Rigidbody::Transfer(BinaryWriteTransfer&);
template void Rigidbody::Transfer(BinaryReadTransfer&);
template void Rigidbody::Transfer(SwappedReadTransfer&);
template void Rigidbody::Transfer(SafeReadTransfer&);
template void Rigidbody::Transfer(TypeTreeTransfer&);
template void Rigidbody::Transfer(RemapTransfer&);

Transform* Rigidbody::GetTransform() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void Rigidbody::CheckConsistency()
{
    Component::CheckConsistency();
    m_Mass = ClampMass(m_Mass);
}

void Rigidbody::Reset()
{
    ApplyPendingMass();
    Component::Reset();
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        // The applied copies move with the stored values, because SetCollisionDetectionMode and
        // SetDetectCollisions compare against them to decide whether there is anything to do.
        m_AppliedCollisionDetection = 0;
        m_DetectCollisions = true;
        m_AppliedDetectCollisions = true;
    }
    m_Interpolate = kNoInterpolation;
}

void Rigidbody::CleanupBeforeDelete()
{
    ReleaseActor(false);
    Component::CleanupBeforeDelete();
}

// Ensures an actor exists and is in or out of the scene as asked. An existing actor is not moved
// across: a second one is built, takes over the state, and the first is released. Nothing changes
// when the actor already fits the request.
void Rigidbody::Create(bool addToScene)
{
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    VorlaPhys::Scene* scene = GetPhysicsScene();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Every body in the scene is on the manager's lists, so the scene's release can reach it.
    if ((m_Actor != nullptr && m_InScene == addToScene) || physics == nullptr || scene == nullptr || manager == nullptr)
    {
        return;
    }
    // Has to run before the old actor's mass frame and inertia are read below, or the copy would
    // carry values from before the waiting update.
    ApplyPendingMass();
    // The new actor starts where the Transform is, so a re-created body does not jump to the origin.
    VorlaPhys::Transform pose;
    if (const Transform* transform = GetTransform())
    {
        pose = VorlaPhys::Transform(transform->GetPosition(), NormalizeSafe(transform->GetRotation()));
    }
    VorlaPhys::RigidDynamic* actor = physics->createRigidDynamic(pose);
    if (actor == nullptr)
    {
        return;
    }
    actor->setSolverIterationCounts(uint32_t(manager->GetSolverIterationCount()), 1);
    actor->setSleepThreshold(manager->GetSleepThreshold());
    actor->userData = this;
    if (m_Actor != nullptr)
    {
        // Whatever is to survive is read now, since ReleaseActor frees the old actor.
        const VorlaPhys::Transform massFrame = m_Actor->getCMassLocalPose();
        const Vector3f inertia = m_Actor->getMassSpaceInertiaTensor();
        const Vector3f velocity = m_Actor->getLinearVelocity();
        const Vector3f angularVelocity = m_Actor->getAngularVelocity();
        uint32_t positionIterations = 0;
        uint32_t velocityIterations = 0;
        m_Actor->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = m_Actor->getSleepThreshold();
        // The old actor's pose replaces the Transform pose given at creation, so a body that
        // already existed goes on from where the simulation had it.
        actor->setGlobalPose(m_Actor->getGlobalPose(), false);
        ReleaseActor(true);
        // Assigned after the release, which works on m_Actor and then clears both members; the
        // other order would free the new actor.
        m_InScene = addToScene;
        m_Actor = actor;
        // Only hand-set mass data is carried over. The three setters clear m_AutomaticMass, so
        // calling them for an automatic body would switch its automatic mass off.
        if (!m_AutomaticMass)
        {
            SetCenterOfMass(massFrame.p);
            SetInertiaTensorRotation(massFrame.q);
            SetInertiaTensor(inertia);
        }
        // Going through the setters drops non-finite velocities and zeroes the frozen axes.
        SetVelocity(velocity);
        SetAngularVelocity(angularVelocity);
        // Only the position count carries over; the velocity count is 1 here as at creation, and
        // velocityIterations is read because the kit returns the two together.
        m_Actor->setSolverIterationCounts(positionIterations, 1);
        m_Actor->setSleepThreshold(sleepThreshold);
        PushSettings();
    }
    else
    {
        m_InScene = addToScene;
        m_Actor = actor;
        // Written directly, without the setters: the new actor has no shapes yet, so a mass update
        // would have nothing to measure. Unit inertia serves until an update is requested.
        m_Actor->setMassSpaceInertiaTensor(Vector3f(1.0f, 1.0f, 1.0f));
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(VorlaPhys::ActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        m_Actor->setRigidBodyFlag(VorlaPhys::RigidBodyFlag::eKINEMATIC, m_IsKinematic);
    }
    if (addToScene)
    {
        scene->addActor(*m_Actor);
        if (Vorla::GameObject* gameObject = GetGameObjectPtr())
        {
            SetChangeInterestMask(gameObject->GetChangeInterestMask());
        }
        // Needs m_InScene and m_Actor already set, since bodies outside the scene are not linked.
        UpdateWriteBackOrder();
    }
    // ReleaseActor dropped the old record, so an interpolated body in the scene gets a fresh one
    // here.
    UpdateInterpolationRecord();
}

// Hands the stored settings to the actor again. Setters that compare first skip a value already
// applied. On a non-kinematic body with automatic mass, the constraints are enforced by the mass
// update that SetMass requests.
void Rigidbody::PushSettings()
{
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetDetectCollisions(m_DetectCollisions);
    SetConstraints(m_Constraints);
}

// Takes the shapes and wheels off the actor before freeing it, and with recreateColliders builds
// them again without this body. Waiting mass work is run first, while the actor still exists.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    ApplyPendingMass();
    if (m_Actor != nullptr)
    {
        // Gathered while the shapes exist and kept for the second loop; after the release there is
        // no actor left to ask.
        const dynamic_array<Collider*> colliders = CollidersOfActor(*m_Actor);
        for (Collider* collider : colliders)
        {
            collider->Cleanup();
        }
        const dynamic_array<WheelCollider*> wheels = WheelCollider::WheelsOf(*this);
        for (WheelCollider* wheel : wheels)
        {
            wheel->Cleanup();
        }
        if (m_InScene && m_Actor->getScene() != nullptr)
        {
            m_Actor->getScene()->removeActor(*m_Actor, true);
        }
        m_Actor->release();
        m_Actor = nullptr;
        m_InScene = false;
        if (recreateColliders)
        {
            for (Collider* collider : colliders)
            {
                Vorla::GameObject* gameObject = collider->GetGameObjectPtr();
                if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider->GetEnabled())
                {
                    // This body is passed as the one to ignore, because its component still exists
                    // although its actor is gone. Inactive or disabled colliders stay without a
                    // shape.
                    collider->Create(this);
                }
            }
            for (WheelCollider* wheel : wheels)
            {
                wheel->CreateWithout(this);
            }
        }
        m_InterpolationRecord.reset();
        // With no actor left, no older mode is in force anywhere, so the next setter call should
        // compare against the stored values.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    // Outside the block, so a body that has no actor is unlinked as well.
    LeaveWriteBack();
}

// The counterpart of ReleaseActor for an actor that is freed elsewhere: nothing is removed or
// released, waiting mass work is dropped instead of run, and the colliders are told to forget
// their shapes. The actor must still be valid at the call, because its shapes are walked.
void Rigidbody::ForgetActor()
{
    m_PendingMass = 0;
    m_PendingMassNode.Unlink();
    WheelCollider::ForgetVehicle(*this);
    LeaveWriteBack();
    m_InterpolationRecord.reset();
    if (m_Actor != nullptr)
    {
        ShapeList shapes(*m_Actor);
        for (VorlaPhys::Shape* shape : shapes)
        {
            if (Collider* collider = ColliderOfShape(shape))
            {
                collider->ForgetShape();
            }
        }
    }
    m_Actor = nullptr;
    m_InScene = false;
}

void Rigidbody::AfterLoad(int32_t mode)
{
    Component::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    m_Mass = ClampMass(m_Mass);
    // Comes before PushSettings, whose setters need an actor to write to.
    Create(active);
    // A first actor already received mass, damping, gravity and the kinematic flag in Create. The
    // push serves an actor that was there before, whose stored values loading may have changed.
    if ((mode & 1) == 0)
    {
        PushSettings();
    }
    // Create returns early when the actor already fits, so a newly loaded interpolation mode is
    // acted on here.
    UpdateInterpolationRecord();
    if (active)
    {
        FetchPoseFromTransform();
    }
    if (!m_IsKinematic)
    {
        SetTransformDriven(false);
    }
    Transform* transform = GetTransform();
    // Colliders built before this body had its actor in the scene are told to rebuild, which is
    // why Create has to run first.
    if ((mode & kAfterLoadActivated) != 0 && transform != nullptr)
    {
        MessageData data;
        transform->BroadcastMessage(kForceRecreateCollider, data);
    }
    UpdateWriteBackOrder();
}

void Rigidbody::HandleDeactivation(int32_t operation)
{
    Component::HandleDeactivation(operation);
    // A deactivated body keeps an actor outside the scene, so its velocities and hand-set mass
    // data are still there on activation. On destruction that swap would be wasted work.
    if (operation != Vorla::kGameObjectBeingDestroyed)
    {
        Create(false);
    }
    LeaveWriteBack();
}

void Rigidbody::SetChangeInterestMask(uint32_t mask)
{
    if (m_Actor == nullptr)
    {
        return;
    }
    const uint32_t bits = ColliderContactReportBits(mask);
    VorlaPhys::Shape* group[kShapeGroup];
    const uint32_t count = m_Actor->getNbShapes();
    // With 19 shapes the loop starts at 0, 8 and 16, and the last fetch returns 3. Changing filter
    // data leaves the list as it is, so reading by start index skips nothing.
    for (uint32_t start = 0; start < count; start += kShapeGroup)
    {
        const uint32_t got = m_Actor->getShapes(group, kShapeGroup, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            VorlaPhys::FilterData data = group[i]->getSimulationFilterData();
            // The low eight bits belong to other filter data and stay; the rest of word0 is
            // replaced. From 0xA305 only 0x05 is kept before the new bits are added.
            data.word0 = (data.word0 & 0xFFu) | bits;
            group[i]->setSimulationFilterData(data);
        }
    }
}

void Rigidbody::LeaveWriteBack()
{
    // The manager hears of a change only when a link was really removed, so repeated calls are
    // harmless.
    if (!m_WriteBackNode.IsLinked())
    {
        return;
    }
    m_WriteBackNode.Unlink();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->NoteWriteBackListChange();
    }
}

void Rigidbody::UpdateWriteBackOrder()
{
    // Unlinking and linking again files the body under its present Transform depth, so this has to
    // run after anything that changes the depth.
    LeaveWriteBack();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* transform = GetTransform();
    if (m_InScene && m_Actor != nullptr && manager != nullptr && transform != nullptr)
    {
        manager->LinkWriteBackEntry(*this, transform->GetDepth());
    }
}

void Rigidbody::SetMass(float mass)
{
    // Waiting work is settled while m_Mass still has the value it was requested under; later it
    // would run with the new mass.
    ApplyPendingMass();
    m_Mass = ClampMass(mass);
    if (m_Actor == nullptr)
    {
        return;
    }
    // Automatic mass needs new inertia from the shapes, which is requested and not computed here.
    // With hand-set data only the mass number changes and the inertia stays as given.
    if (m_AutomaticMass)
    {
        UpdateMassDistribution();
    }
    else
    {
        m_Actor->setMass(m_Mass);
        UpdateWheelMasses();
    }
}

float Rigidbody::GetMass() const
{
    // The answer comes from the actor, which a waiting update may still change, so even this const
    // getter settles it first.
    ApplyPendingMass();
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
    {
        m_Actor->setLinearDamping(drag);
    }
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
    {
        m_Actor->setAngularDamping(drag);
    }
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    ApplyPendingMass();
    if (constraints == m_Constraints)
    {
        return;
    }
    // True when some bit goes from set to clear: from 6 to 2 gives 4, from 2 to 6 gives 0. A body
    // that gains freedom is woken, or it would stay asleep though it can move again; added
    // constraints need no waking.
    const bool cleared = (m_Constraints & ~constraints) != 0;
    if (cleared)
    {
        WakeUp();
    }
    m_Constraints = constraints;
    if (m_Actor != nullptr)
    {
        // ApplyConstraints locks a rotation axis by zeroing its inertia, so freeing the axis takes
        // a full update that computes the inertia anew.
        UpdateMassDistribution();
    }
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    ApplyPendingMass();
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
    {
        return;
    }
    // Asks the actor and not m_IsKinematic, which was overwritten just above. PushSettings relies
    // on this: it passes the stored value itself, and a new actor still needs the flag set.
    const bool current = (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) != 0;
    if (current == kinematic)
    {
        return;
    }
    Transform* transform = GetTransform();
    const auto broadcast = [&]
    {
        if (m_InScene && transform != nullptr)
        {
            MessageData data;
            transform->BroadcastMessage(kForceRecreateCollider, data);
        }
    };
    // In both directions the colliders rebuild while the actor is kinematic: the flag is set
    // before the broadcast and cleared after it. A triangle mesh may not sit on a non-kinematic
    // actor, so such shapes need their chance to go before the flag does.
    if (kinematic)
    {
        m_Actor->setRigidBodyFlag(VorlaPhys::RigidBodyFlag::eKINEMATIC, true);
        broadcast();
    }
    else
    {
        broadcast();
        m_Actor->setRigidBodyFlag(VorlaPhys::RigidBodyFlag::eKINEMATIC, false);
    }
    UpdateInterpolationRecord();
    SetConstraints(m_Constraints);
    // A kinematic body gets only its mass from an update, so one that becomes dynamic needs its
    // centre and inertia computed now.
    UpdateMassDistribution();
    // Read back from the actor, so the member tells what the kit holds.
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) != 0;
    SetTransformDriven(false);
    if (!m_IsKinematic && m_Actor->getScene() != nullptr)
    {
        m_Actor->wakeUp();
    }
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor != nullptr)
    {
        // m_UseGravity still has the former setting here, which is why it is assigned last. A
        // sleeping body would otherwise hang in place after gravity comes on.
        if (use && !m_UseGravity)
        {
            WakeUp();
        }
        m_Actor->setActorFlag(VorlaPhys::ActorFlag::eDISABLE_GRAVITY, !use);
    }
    m_UseGravity = use;
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    ApplyPendingMass();
    // Compared with the applied mode because loading writes m_CollisionDetection directly. If a
    // load turns 0 into 1 on a live actor, the applied copy is still 0 and PushSettings gets
    // through to rebuild the shapes.
    if (mode == m_AppliedCollisionDetection)
    {
        return;
    }
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
    {
        return;
    }
    for (Collider* collider : CollidersOfActor(*m_Actor))
    {
        collider->ReCreate();
    }
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    ApplyPendingMass();
    if (detect == m_AppliedDetectCollisions)
    {
        return;
    }
    m_DetectCollisions = detect;
    m_AppliedDetectCollisions = detect;
    if (m_Actor == nullptr)
    {
        return;
    }
    for (Collider* collider : CollidersOfActor(*m_Actor))
    {
        collider->ReCreate();
    }
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    ApplyPendingMass();
    // Cleared after the waiting work, which still counts as automatic. From then on
    // ComputeMassDistribution leaves the centre, the frame and the inertia alone.
    m_AutomaticMass = false;
    if (m_Actor == nullptr || !CheckFinite(center, "Rigidbody.centerOfMass"))
    {
        return;
    }
    // The kit keeps the centre of mass and the inertia rotation in one pose, so it is read,
    // changed in part and written back; SetInertiaTensorRotation does the same for the other half.
    VorlaPhys::Transform frame = m_Actor->getCMassLocalPose();
    frame.p = center;
    m_Actor->setCMassLocalPose(frame);
    UpdateWheelMasses();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    ApplyPendingMass();
    return m_Actor != nullptr ? m_Actor->getCMassLocalPose().p : Vector3f::zero;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    ApplyPendingMass();
    m_AutomaticMass = false;
    if (m_Actor == nullptr || !IsFiniteQuaternion(rotation))
    {
        return;
    }
    VorlaPhys::Transform frame = m_Actor->getCMassLocalPose();
    frame.q = NormalizeSafe(rotation);
    m_Actor->setCMassLocalPose(frame);
    UpdateWheelMasses();
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    ApplyPendingMass();
    m_AutomaticMass = false;
    // The negated comparison refuses NaN along with zero and negative values, and the second test
    // refuses infinity.
    if (!(inertia.x > kSmallestInertia && inertia.y > kSmallestInertia && inertia.z > kSmallestInertia) ||
        !IsFiniteVector(inertia))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
    {
        m_Actor->setMassSpaceInertiaTensor(inertia);
    }
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    ApplyPendingMass();
    return m_Actor != nullptr ? m_Actor->getMassSpaceInertiaTensor() : Vector3f(1.0f, 1.0f, 1.0f);
}

void Rigidbody::RequestMass(uint8_t kind)
{
    // The deferred work runs as the requests would have: each kind repeated gives what one does,
    // and a full update redoes all a shape-only one before it did, not what one after it does.
    if (kind == kPendingFullMass)
    {
        // Shape, full, shape, full takes the bits through 2, 3, 7 and back to 3: the last full
        // request makes the trailing shape pass needless.
        m_PendingMass = uint8_t((m_PendingMass & ~kPendingShapeMassAfter) | kPendingFullMass);
    }
    else
    {
        m_PendingMass |= (m_PendingMass & kPendingFullMass) != 0 ? kPendingShapeMassAfter : kPendingShapeMass;
    }
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager there is no queue to run the work later, so it runs at once.
    if (manager == nullptr)
    {
        ApplyPendingMassNow();
    }
    else if (!m_PendingMassNode.IsLinked())
    {
        manager->LinkPendingMass(*this);
    }
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor != nullptr)
    {
        RequestMass(kPendingFullMass);
    }
}

void Rigidbody::UpdateShapeMass()
{
    if (m_Actor != nullptr)
    {
        RequestMass(kPendingShapeMass);
    }
}

void Rigidbody::ApplyPendingMassNow()
{
    // The bits are taken and cleared before any work, because ApplyConstraints, reached from the
    // full update, calls ApplyPendingMass itself and would otherwise start the same work again.
    const uint8_t pending = m_PendingMass;
    m_PendingMass = 0;
    m_PendingMassNode.Unlink();
    if (m_Actor == nullptr)
    {
        return;
    }
    // A full pass that takes the mass frame from the shapes sets all that a shape pass would, before
    // it or after it: the shape passes would only repeat its work. Constraints change the inertia
    // after it, which a later shape pass undoes, so they keep the whole sequence.
    if ((pending & kPendingFullMass) != 0 && m_AutomaticMass && m_Constraints == 0 &&
        (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) == 0)
    {
        ComputeMassDistribution();
        return;
    }
    if ((pending & kPendingShapeMass) != 0)
    {
        // Uses the mass on the actor and not m_Mass: a shape change alone must not bring in a new
        // mass.
        SetMassAndUpdateInertia(*m_Actor, m_Actor->getMass());
    }
    if ((pending & kPendingFullMass) != 0)
    {
        ComputeMassDistribution();
    }
    if ((pending & kPendingShapeMassAfter) != 0)
    {
        SetMassAndUpdateInertia(*m_Actor, m_Actor->getMass());
    }
}

void Rigidbody::ComputeMassDistribution()
{
    if (m_Actor == nullptr)
    {
        return;
    }
    // Forces do not move a kinematic body, so keeping its mass current is enough; SetIsKinematic
    // requests a new update when the body turns dynamic.
    if ((m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) != 0)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_AutomaticMass)
    {
        UpdateWheelMasses();
        return;
    }
    // When no mass frame can be had from the shapes, the body gets its stored mass, its centre at
    // the actor's origin and an inertia of 1 on each axis, so it can still turn.
    if (!SetMassAndUpdateInertia(*m_Actor, m_Mass))
    {
        m_Actor->setMass(m_Mass);
        VorlaPhys::Transform frame = m_Actor->getCMassLocalPose();
        frame.p = Vector3f::zero;
        m_Actor->setCMassLocalPose(frame);
        m_Actor->setMassSpaceInertiaTensor(Vector3f(1.0f, 1.0f, 1.0f));
    }
    UpdateWheelMasses();
    // Has to be last, since the update above has written fresh inertia over the zeros that lock
    // axes.
    if (m_Constraints != 0)
    {
        ApplyConstraints();
    }
}

void Rigidbody::UpdateWheelMasses()
{
    if (m_Vehicle != nullptr)
    {
        UpdateVehicleSprungMasses(*this, *m_Vehicle, m_Mass);
    }
}

void Rigidbody::ApplyConstraints()
{
    ApplyPendingMass();
    const Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
    {
        return;
    }
    const bool kinematic = (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) != 0;
    const VorlaPhys::Transform massFrame = m_Actor->getCMassLocalPose();
    const VorlaPhys::Transform actorPose = m_Actor->getGlobalPose();
    const Vector3f c = massFrame.p;
    // The centre of mass is worked out from the Transform and from the actor, and a frozen axis
    // takes the Transform's value. With y frozen, (1, 2, 3) from the Transform and (4, 5, 6) from
    // the actor give (4, 2, 6).
    const Vector3f fromTransform = transform->GetPosition() + RotateVectorByQuaternion(transform->GetRotation(), c);
    const Vector3f fromActor = actorPose.p + RotateVectorByQuaternion(actorPose.q, c);
    Vector3f center = fromActor;
    Vector3f velocity = m_Actor->getLinearVelocity();
    for (int axis = 0; axis < 3; ++axis)
    {
        // The shift works only while the y and z bits directly follow the x bit; the rotation bits
        // below rely on the same layout.
        if ((m_Constraints & (FreezePositionX << axis)) != 0)
        {
            center = Component3(center, axis, Get(fromTransform, axis));
            velocity = Component3(velocity, axis, 0.0f);
        }
    }
    if (!kinematic && IsFiniteVector(velocity))
    {
        m_Actor->setLinearVelocity(velocity, false);
    }
    if ((m_Constraints & FreezeRotation) != 0)
    {
        // Inertia is given along the axes of the mass frame, so rotation is locked there: the
        // angular velocity is turned into that frame, loses its locked components and is turned
        // back.
        const Quaternionf frame = actorPose.q * massFrame.q;
        Vector3f omega = RotateVectorByQuaternion(Conjugate(frame), m_Actor->getAngularVelocity());
        Vector3f inertia = m_Actor->getMassSpaceInertiaTensor();
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // An axis already at 0 is locked, so a repeated call finds nothing changed and writes
            // neither inertia nor velocity.
            if ((m_Constraints & (FreezeRotationX << axis)) != 0 && Get(inertia, axis) > 0.0f)
            {
                inertia = Component3(inertia, axis, 0.0f);
                omega = Component3(omega, axis, 0.0f);
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!kinematic)
            {
                m_Actor->setAngularVelocity(RotateVectorByQuaternion(frame, omega), true);
            }
        }
    }
    // Goes from the centre of mass back to the actor's origin; with no position axis frozen this
    // gives the actor's own position again.
    const Vector3f position = center - RotateVectorByQuaternion(actorPose.q, c);
    if (IsFiniteVector(position))
    {
        m_Actor->setGlobalPose(VorlaPhys::Transform(position, actorPose.q), false);
    }
}

void Rigidbody::WakeUp()
{
    // Waking makes sense only for a dynamic actor inside a scene; in any other state the call does
    // nothing, so setters can use it without checks of their own.
    if (m_Actor != nullptr && m_Actor->getScene() != nullptr &&
        (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) == 0)
    {
        m_Actor->wakeUp();
    }
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor == nullptr || m_Actor->isSleeping();
}

void Rigidbody::SetTransformDriven(bool driven)
{
    m_StateBits = driven ? (m_StateBits | kTransformDrivenBit) : (m_StateBits & ~kTransformDrivenBit);
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationRecord();
}

void Rigidbody::UpdateInterpolationRecord()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != kNoInterpolation && m_InScene && m_Actor != nullptr && manager != nullptr)
    {
        // A record that is already there is kept, so repeated calls do not lose what it holds.
        if (!m_InterpolationRecord)
        {
            m_InterpolationRecord = std::make_unique<RigidbodyInterpolationRecord>(this);
            manager->LinkInterpolation(*m_InterpolationRecord);
        }
    }
    else
    {
        m_InterpolationRecord.reset();
    }
}

bool Rigidbody::HasFiniteKitState() const
{
    VorlaPhys::Transform pose;
    return ReadFiniteKitState(pose);
}

bool Rigidbody::ReadFiniteKitState(VorlaPhys::Transform& pose) const
{
    ApplyPendingMass();
    return ReadFiniteKitStateKeepingMassPending(pose);
}

// Leaves the mass queue as it is, so a plain state check does not force the work early. The values
// are those from before a waiting update, which may still move the body through its constraints.
bool Rigidbody::ReadFiniteKitStateKeepingMassPending(VorlaPhys::Transform& pose) const
{
    // Without an actor there is nothing bad to report, and pose keeps whatever the caller put in
    // it.
    if (m_Actor == nullptr)
    {
        return true;
    }
    pose = m_Actor->getGlobalPose();
    return IsFiniteVector(pose.p) && IsFiniteQuaternion(pose.q) && IsFiniteVector(m_Actor->getLinearVelocity()) &&
           IsFiniteVector(m_Actor->getAngularVelocity());
}

void Rigidbody::RestoreFromTransform()
{
    ApplyPendingMass();
    const Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
    {
        return;
    }
    ErrorStringObject("Rigidbody: the simulation gave a non-finite pose or velocity; the body is put back at its "
                      "Transform at rest.",
                      GetInstanceID());
    m_Actor->setGlobalPose(VorlaPhys::Transform(transform->GetPosition(), NormalizeSafe(transform->GetRotation())),
                           true);
    // The velocities go too, since a non-finite one would spoil the restored pose at the next
    // step.
    m_Actor->setLinearVelocity(Vector3f::zero, true);
    m_Actor->setAngularVelocity(Vector3f::zero, true);
}

void Rigidbody::Teleport(const Vector3f& position, const Quaternionf& rotation)
{
    ApplyPendingMass();
    if (m_Actor == nullptr)
    {
        return;
    }
    m_Actor->setGlobalPose(VorlaPhys::Transform(position, rotation));
    if (m_InterpolationRecord)
    {
        // Marks a jump, so that interpolation does not blend from the old place to the new one.
        m_InterpolationRecord->skip = true;
    }
}

// Motion

bool Rigidbody::CheckFinite(const Vector3f& value, const char* operation) const
{
    if (IsFiniteVector(value))
    {
        return true;
    }
    ErrorStringObject(FormatString("%s: a non-finite value is ignored.", operation).c_str(), GetInstanceID());
    return false;
}

bool Rigidbody::CanTakeForces() const
{
    ApplyPendingMass();
    return m_Actor != nullptr && m_InScene &&
           (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) == 0;
}

namespace
{
VorlaPhys::ForceMode::Enum LookUpKitMode(int32_t mode)
{
    // Indexed by mode - 1, so mode 1 reads the first entry and 5 the last. Modes 3 and 4 and
    // anything outside 1 to 5 are a plain force.
    static constexpr VorlaPhys::ForceMode::Enum kModes[5] = {
        VorlaPhys::ForceMode::eIMPULSE, VorlaPhys::ForceMode::eVELOCITY_CHANGE, VorlaPhys::ForceMode::eFORCE,
        VorlaPhys::ForceMode::eFORCE, VorlaPhys::ForceMode::eACCELERATION};
    return mode >= 1 && mode <= 5 ? kModes[mode - 1] : VorlaPhys::ForceMode::eFORCE;
}
} // namespace

void Rigidbody::ConvertForce(const Vector3f& force, int32_t mode, Vector3f& kitForce,
                             VorlaPhys::ForceMode::Enum& kitMode, float mass)
{
    kitForce = force;
    kitMode = LookUpKitMode(mode);
    // Both mass-independent modes are scaled by the mass and sent as their mass-dependent kin.
    // With mass 2, a velocity change of 3 becomes an impulse of 6, which the kit divides by the
    // mass to get 3 again.
    if (mode == ForceMode::VelocityChange)
    {
        kitForce = force * mass;
        kitMode = VorlaPhys::ForceMode::eIMPULSE;
    }
    else if (mode == ForceMode::Acceleration)
    {
        kitForce = force * mass;
        kitMode = VorlaPhys::ForceMode::eFORCE;
    }
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    ApplyPendingMass();
    // The finite check comes first, so a bad value is reported even for a body that takes no
    // forces. A zero force ends here and therefore does not wake a sleeping body.
    if (!CheckFinite(force, "Rigidbody.AddForce") || !CanTakeForces() || IsZero(force))
    {
        return;
    }
    Vector3f kitForce;
    VorlaPhys::ForceMode::Enum kitMode;
    ConvertForce(force, mode, kitForce, kitMode, m_Mass);
    m_Actor->addForce(kitForce, kitMode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int32_t mode)
{
    ApplyPendingMass();
    if (!CheckFinite(force, "Rigidbody.AddRelativeForce") || !CanTakeForces() || IsZero(force))
    {
        return;
    }
    Vector3f kitForce;
    VorlaPhys::ForceMode::Enum kitMode;
    ConvertForce(force, mode, kitForce, kitMode, m_Mass);
    // At the centre of mass a force turns nothing: the body-space vector is only turned into the world.
    m_Actor->addForce(RotateVectorByQuaternion(m_Actor->getGlobalPose().q, kitForce), kitMode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    ApplyPendingMass();
    if (!CheckFinite(torque, "Rigidbody.AddTorque") || !CanTakeForces() || IsZero(torque))
    {
        return;
    }
    // The mode goes to the kit unconverted, unlike in AddForce: turning is resisted by inertia, so
    // scaling by the mass would give a wrong result.
    m_Actor->addTorque(torque, LookUpKitMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int32_t mode)
{
    ApplyPendingMass();
    if (!CheckFinite(torque, "Rigidbody.AddRelativeTorque") || !CanTakeForces() || IsZero(torque))
    {
        return;
    }
    m_Actor->addTorque(RotateVectorByQuaternion(m_Actor->getGlobalPose().q, torque), LookUpKitMode(mode), true);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    ApplyPendingMass();
    if (m_Actor == nullptr || !CheckFinite(velocity, "Rigidbody.velocity"))
    {
        return;
    }
    Vector3f v = velocity;
    for (int axis = 0; axis < 3; ++axis)
    {
        // With y frozen, (1, 2, 3) becomes (1, 0, 3), so a script cannot push the body along a
        // locked axis.
        if ((m_Constraints & (FreezePositionX << axis)) != 0)
        {
            v = Component3(v, axis, 0.0f);
        }
    }
    m_Actor->setLinearVelocity(v, true);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    ApplyPendingMass();
    if (m_Actor == nullptr || !CheckFinite(velocity, "Rigidbody.angularVelocity"))
    {
        return;
    }
    Vector3f v = velocity;
    for (int axis = 0; axis < 3; ++axis)
    {
        if ((m_Constraints & (FreezeRotationX << axis)) != 0)
        {
            v = Component3(v, axis, 0.0f);
        }
    }
    m_Actor->setAngularVelocity(v, true);
}

Vector3f Rigidbody::GetVelocity() const
{
    ApplyPendingMass();
    return m_Actor != nullptr ? m_Actor->getLinearVelocity() : Vector3f::zero;
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    ApplyPendingMass();
    return m_Actor != nullptr ? m_Actor->getAngularVelocity() : Vector3f::zero;
}

Vector3f Rigidbody::GetPosition() const
{
    ApplyPendingMass();
    return m_Actor != nullptr ? m_Actor->getGlobalPose().p : Vector3f::zero;
}

Quaternionf Rigidbody::GetRotation() const
{
    ApplyPendingMass();
    return m_Actor != nullptr ? m_Actor->getGlobalPose().q : Quaternionf::identity();
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    ApplyPendingMass();
    if (m_Actor == nullptr || !CheckFinite(position, "Rigidbody.position"))
    {
        return;
    }
    VorlaPhys::Transform pose = m_Actor->getGlobalPose();
    pose.p = position;
    // The kinematic target moves along with the pose; a target left from before would pull the
    // body back at the next step.
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        SetTransformDriven(false);
    }
    else if (m_InterpolationRecord)
    {
        m_InterpolationRecord->skip = true;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    ApplyPendingMass();
    if (m_Actor == nullptr)
    {
        return;
    }
    // A quaternion clearly off unit length is refused and not repaired; Normalize below only
    // removes the drift that the test tolerates.
    if (!IsUnitQuaternion(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    const Quaternionf unit = Normalize(rotation);
    VorlaPhys::Transform pose = m_Actor->getGlobalPose();
    pose.q = unit;
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(unit);
        SetTransformDriven(false);
    }
    else if (m_InterpolationRecord)
    {
        m_InterpolationRecord->skip = true;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    ApplyPendingMass();
    if (m_Actor == nullptr)
    {
        return;
    }
    if (!IsUnitQuaternion(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    const Quaternionf unit = Normalize(rotation);
    // A kinematic body gets a target and no direct pose, so it turns during the next step and can
    // push what it meets, where SetRotation jumps.
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(unit);
        SetTransformDriven(false);
        return;
    }
    // The interpolation record is not told to skip here, so a dynamic body's turn is still
    // smoothed.
    m_Actor->setGlobalPose(VorlaPhys::Transform(m_Actor->getGlobalPose().p, unit), true);
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    ApplyPendingMass();
    if (m_Actor == nullptr || !m_InScene || (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) == 0)
    {
        return;
    }
    VorlaPhys::Transform target;
    // A target already waiting is changed only in its position, so SetPosition followed by
    // SetRotation ends in one target with both. With none waiting, the current pose supplies the
    // rotation.
    if (!m_Actor->getKinematicTarget(target))
    {
        target = m_Actor->getGlobalPose();
    }
    target.p = position;
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    ApplyPendingMass();
    if (m_Actor == nullptr || !m_InScene || (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) == 0)
    {
        return;
    }
    VorlaPhys::Transform target;
    if (!m_Actor->getKinematicTarget(target))
    {
        target = m_Actor->getGlobalPose();
    }
    target.q = rotation;
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::FetchPoseFromTransform()
{
    ApplyPendingMass();
    const Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
    {
        return;
    }
    const VorlaPhys::Transform pose(transform->GetPosition(), NormalizeSafe(transform->GetRotation()));
    // A non-finite Transform position leaves the actor where it is, and no target is set either.
    if (!IsFiniteVector(pose.p))
    {
        return;
    }
    if (m_IsKinematic)
    {
        if (m_InScene && (m_Actor->getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) != 0)
        {
            m_Actor->setKinematicTarget(pose);
        }
        SetTransformDriven(true);
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::TransformChanged(int32_t flags)
{
    ApplyPendingMass();
    const Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
    {
        return;
    }
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool ownWriteBack = manager != nullptr && !manager->GetColliderTransformMessages();
    // With collider transform messages off, a change on a moving dynamic body is taken for the
    // body's own write-back; feeding it in again would disturb the simulation. Sleeping and
    // kinematic bodies still follow their Transform.
    if (!m_IsKinematic && ownWriteBack && !m_Actor->isSleeping())
    {
        return;
    }
    const bool animated = (flags & 0x10) != 0;
    VorlaPhys::Transform pose = m_Actor->getGlobalPose();
    enum class Change
    {
        kPose,
        kRotation,
        kPosition,
    } change;
    // Bit 1 is position and bit 2 rotation. Flags 3, or any with 8, take the whole pose, 2 or 1
    // alone takes one half and leaves the other as simulated, and 4 alone changes nothing.
    if (((flags & 1) != 0 && (flags & 2) != 0) || (flags & 8) != 0)
    {
        pose = VorlaPhys::Transform(transform->GetPosition(), NormalizeSafe(transform->GetRotation()));
        change = Change::kPose;
    }
    else if ((flags & 2) != 0)
    {
        pose.q = NormalizeSafe(transform->GetRotation());
        change = Change::kRotation;
    }
    else if ((flags & 1) != 0)
    {
        pose.p = transform->GetPosition();
        change = Change::kPosition;
    }
    else
    {
        return;
    }
    if (!IsFiniteVector(pose.p))
    {
        return;
    }
    if (m_IsKinematic)
    {
        // With bit 0x10 the body gets only a target, so it travels there during the next step
        // instead of jumping.
        if (!animated)
        {
            m_Actor->setGlobalPose(pose, true);
        }
        if (change == Change::kPose)
        {
            // A full pose replaces any waiting target outright; the partial changes below go
            // through the helpers, which keep the other half of it.
            if (m_InScene)
            {
                m_Actor->setKinematicTarget(pose);
            }
        }
        else if (change == Change::kRotation)
        {
            SetKinematicTargetRotation(pose.q);
        }
        else
        {
            SetKinematicTargetPosition(pose.p);
        }
        SetTransformDriven(true);
        return;
    }
    m_Actor->setGlobalPose(pose, true);
    if (m_InterpolationRecord)
    {
        m_InterpolationRecord->skip = true;
    }
}

void Rigidbody::ApplyRootMotion(RootMotionData& motion)
{
    ApplyPendingMass();
    // The handled mark is set at the end of this method, so motion already consumed is not applied
    // twice.
    if (m_Actor == nullptr || motion.handled)
    {
        return;
    }
    if (m_IsKinematic)
    {
        // Both calls add to the same kinematic target, so position and rotation arrive together.
        SetPosition(m_Actor->getGlobalPose().p + motion.deltaPosition);
        SetRotation(motion.targetRotation);
    }
    else
    {
        const Quaternionf rotation = m_Actor->getGlobalPose().q;
        const TimeManager* time = GetTimeManager();
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        // The step becomes a speed in the body's own axes: 0.1 over 0.02 seconds, an inverse of
        // 50, is 5. Without a time manager the inverse is 0 and so is the wanted speed.
        const Vector3f wanted = RotateVectorByQuaternion(Conjugate(rotation), motion.deltaPosition * inverseDelta);
        const Vector3f current = RotateVectorByQuaternion(Conjugate(rotation), m_Actor->getLinearVelocity());
        const float weight = motion.gravityWeight;
        // Blends the vertical speed between the simulation at weight 1 and the animation at weight
        // 0. With weight 0.25, current -4 and wanted 2, it is -1 + 1.5 = 0.5.
        const float y = current.y * weight + wanted.y * (1.0f - weight);
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if ((m_Actor->getActorFlags() & VorlaPhys::ActorFlag::eDISABLE_GRAVITY) == 0 && manager != nullptr)
        {
            AddForce(manager->GetGravity() * -(1.0f - weight), ForceMode::Force);
        }
        // Sideways and forward speed come from the animation alone, while the blended y keeps a
        // share of the fall.
        SetVelocity(RotateVectorByQuaternion(rotation, Vector3f(wanted.x, y, wanted.z)));
        MoveRotation(motion.targetRotation);
    }
    motion.handled = true;
}
