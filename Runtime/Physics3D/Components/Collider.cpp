/*
 * Keeps one kit shape in step with its collider component: it attaches the shape to an actor and
 * later rewrites its flags, material, pose and filter words as the component changes.
 * CreateActorWithShape picks the actor and CreateShape fills m_Shape, which the updating methods
 * test for null to learn whether there is anything to update. Whether the shape sits on a body is
 * read from the actor's userData, which is null on a collider's own static actor. Pose and trigger
 * changes on a body follow an order: pending mass work first where it must not see the change,
 * then the change, then the new mass. Pairs that ignore each other are kept as sorted pointer
 * lists on both colliders.
 */
#include "Runtime/Physics3D/Components/Collider.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// The starting point for a new shape only; ShapeFlagsFor adds or removes the simulation and
// trigger bits before the flags reach the kit.
constexpr uint32_t kShapeFlagsOnCreation = VorlaPhys::ShapeFlag::eSIMULATION_SHAPE |
                                           VorlaPhys::ShapeFlag::eSCENE_QUERY_SHAPE |
                                           VorlaPhys::ShapeFlag::eVISUALIZATION;
// Lives in word 2 of the simulation filter data, above the actor kind (1 or 2) and the collision
// detection bits (4 and 8), so it can be switched without disturbing them.
constexpr uint32_t kCollisionsOffBit = 0x10;
const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
// The layer takes the low eight bits of filter word 0. The contact report bits start at 0x400, so
// the two parts can be replaced independently.
constexpr uint32_t kLayerBits = 0xFFu;

void OnColliderLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider*>(receiver)->UpdateLayer();
}

// Calls Create rather than ReCreate, so an active, enabled collider that has no shape yet gets one
// too.
void OnForceRecreateCollider(Object* receiver, int32_t, MessageData&)
{
    auto* collider = static_cast<Collider*>(receiver);
    Vorla::GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider->GetEnabled())
    {
        collider->Create(nullptr);
    }
}

void OnColliderTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}

// A pointer does not fit one 32-bit filter word, so its halves go to word 1 (low) and word 3
// (high), from which the collider can be put together again.
uint32_t LowHalf(const void* pointer)
{
    return uint32_t(reinterpret_cast<uintptr_t>(pointer) & 0xFFFFFFFFu);
}

uint32_t HighHalf(const void* pointer)
{
    // Widened to 64 bits before the shift: shifting a 32-bit value by 32 is undefined, while this
    // way the high half is simply 0 on a 32-bit platform.
    return uint32_t(uint64_t(reinterpret_cast<uintptr_t>(pointer)) >> 32);
}

// Null means either no actor or a collider's own static actor, whose userData CreateActorWithShape
// sets to null. That makes null the mark of "no Rigidbody" throughout this class.
Rigidbody* BodyOfActor(const VorlaPhys::RigidActor* actor)
{
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// Kinematic actors are of the dynamic type too, so the type test alone is not enough: they count
// as not moving here.
bool IsMovingDynamic(const VorlaPhys::RigidActor& actor)
{
    if (actor.getType() != VorlaPhys::ActorType::eRIGID_DYNAMIC)
    {
        return false;
    }
    const auto& dynamic = static_cast<const VorlaPhys::RigidDynamic&>(actor);
    return (dynamic.getRigidBodyFlags() & VorlaPhys::RigidBodyFlag::eKINEMATIC) == 0;
}

// Mode 2 gives 12, which includes the 4 of mode 1, so a test for bit 4 finds both. Other modes, 0
// and 3 among them, add nothing.
uint32_t CollisionDetectionBits(int32_t mode)
{
    return mode == 1 ? 4u : mode == 2 ? 12u : 0u;
}
} // namespace

uint32_t ColliderContactReportBits(uint32_t supportedMessages)
{
    // Bit 0 is tested first because its answer contains the other: a mask of 3 gives 0x21C00,
    // which has the bits of 0x21400 and 0x800 besides.
    if ((supportedMessages & 1u) != 0)
    {
        return 0x21C00u;
    }
    return (supportedMessages & 2u) != 0 ? 0x21400u : 0u;
}

Collider::Collider(MemLabelIdentifier label)
    : Component(label)
    , m_IgnoredColliders(kMemPhysics)
    , m_DeferredMessage(this)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Read once, at construction; CreateShape hands this stored value to each new shape. Without a
    // manager it stays 0.
    m_ContactOffset = manager != nullptr ? manager->GetDefaultContactOffset() : 0.0f;
}

Collider::~Collider()
{
    Cleanup();
    for (Collider* other : m_IgnoredColliders)
    {
        if (other != this)
        {
            other->IgnoreCollision(*this, false);
        }
    }
}

void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kLayersChanged, &OnColliderLayersChanged);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &OnForceRecreateCollider);
    RegisterMessageHandler(kClassID, kTransformChanged, &OnColliderTransformChanged, kMessageParamInt);
}

void Collider::CleanupClass() {}

template <class TransferT>
void Collider::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    // Subclasses decide by SupportsMaterial and SupportsTrigger which fields are stored at all, so
    // changing either answer changes the stored layout.
    if (SupportsMaterial())
    {
        transfer.Transfer(m_Material, "m_Material", 0x800);
    }
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        // Remapping is concerned with object references only, and the two bools below hold none.
        return;
    }
    else
    {
        if (SupportsTrigger())
        {
            transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
        }
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Collider)

template void Collider::Transfer(BinaryWriteTransfer&);
// The body of Transfer is visible only in this .cpp, so a call from another source file links only
// for the transfer types instantiated here.
template void Collider::Transfer(BinaryReadTransfer&);
template void Collider::Transfer(SwappedReadTransfer&);
template void Collider::Transfer(SafeReadTransfer&);
template void Collider::Transfer(TypeTreeTransfer&);
template void Collider::Transfer(RemapTransfer&);

Transform* Collider::GetTransform() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void Collider::SetEnabled(bool enabled)
{
    // Setting the same value again must not cost a rebuild, nor give the shape a new identity in
    // the kit.
    if (enabled == m_Enabled)
    {
        return;
    }
    // Written before CreateIfNeeded reads it: on disabling, Cleanup drops the shape and
    // CreateIfNeeded then does nothing.
    m_Enabled = enabled;
    Cleanup();
    CreateIfNeeded();
}

// Tells which body carries the shape now, whereas FindRigidbody tells which one should;
// TransformChanged compares the two.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape != nullptr ? BodyOfActor(m_Shape->getActor()) : nullptr;
}

// Walks from the collider's own game object to the root and returns the first body that is active
// and not `ignore`. A rejected body does not end the walk: with bodies on a parent and a
// grandparent, ignoring the parent's gives the grandparent's. Null means the collider belongs on a
// static actor.
Rigidbody* Collider::FindRigidbody(const Rigidbody* ignore) const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    while (gameObject != nullptr)
    {
        auto* body = static_cast<Rigidbody*>(gameObject->FindComponentOfExactClass(Rigidbody::kClassID));
        if (body != nullptr && body != ignore && gameObject->IsActiveInHierarchy())
        {
            return body;
        }
        const auto* transform = static_cast<const Transform*>(gameObject->GetTransform());
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

VorlaPhys::Material* Collider::GetPxMaterial() const
{
    // The dynamic_cast makes a reference to an object of another type count as no material.
    const auto* material = dynamic_cast<PhysicMaterial*>(DereferenceInstanceID(m_Material.GetInstanceID()));
    return material != nullptr ? material->GetKitMaterial() : nullptr;
}

// Can still be null when the default is missing too, so callers test the result.
VorlaPhys::Material* Collider::ChooseKitMaterial() const
{
    VorlaPhys::Material* material = GetPxMaterial();
    return material != nullptr ? material : GetDefaultKitMaterial();
}

// Reports its outcome through m_Shape, which stays null on failure. Expects the former shape to be
// gone already, since CreateShape overwrites the pointer without releasing it.
void Collider::CreateActorWithShape(const VorlaPhys::Geometry& geometry, const Rigidbody* ignore)
{
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    VorlaPhys::Scene* scene = GetPhysicsScene();
    // The default material is required even when the collider has its own, as the fallback
    // ChooseKitMaterial relies on.
    if (physics == nullptr || scene == nullptr || GetDefaultKitMaterial() == nullptr)
    {
        return;
    }
    if (Rigidbody* body = FindRigidbody(ignore))
    {
        // Create runs before the actor is asked for. If there is still no actor, the collider logs
        // an error and stays without a shape instead of falling back to a static actor.
        body->Create(true);
        VorlaPhys::RigidDynamic* actor = body->GetActorKeepingMassPending();
        if (actor == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return;
        }
        const int32_t mode = body->GetCollisionDetectionMode();
        // Written on each attach, so it also clears the flag when the body's mode is neither 1 nor
        // 2.
        actor->setRigidBodyFlag(VorlaPhys::RigidBodyFlag::eENABLE_CCD, mode == 1 || mode == 2);
        // The frame goes in with the shape: the kit rebuilds the actor's collision on every pose change.
        VorlaPhys::Transform localPose;
        Matrix4x4f shapeToBody;
        const bool finite =
            body->GetTransform() != nullptr && ComputeShapeToBodyMatrix(*body->GetTransform(), shapeToBody);
        // When the matrix is not finite, localPose keeps its default and the shape is attached all
        // the same; the error is logged once the shape exists.
        if (finite)
        {
            localPose = ShapeLocalPoseOf(shapeToBody);
        }
        CreateShape(geometry, *actor, mode, !body->GetDetectCollisions(), localPose);
        if (m_Shape == nullptr)
        {
            return;
        }
        if (!finite)
        {
            ErrorStringObject("Infinity or nan floating point numbers appear when calculating matrices for collider.",
                              GetInstanceID());
        }
        else if (actor->getScene() != nullptr && IsMovingDynamic(*actor))
        {
            // A sleeping body is not simulated, so without this the new shape could go unnoticed
            // until something else woke the body. Kinematic actors and actors outside a scene are
            // left alone.
            actor->wakeUp();
        }
        // The flag is read back from the shape because ShapeFlagsFor may have withheld simulation,
        // as for a mesh on a moving body. Such a shape adds no mass.
        if (body->GetAutomaticMassProperties() &&
            (m_Shape->getFlags() & VorlaPhys::ShapeFlag::eSIMULATION_SHAPE) != 0 && !body->GetIsKinematic())
        {
            body->UpdateShapeMass();
        }
        return;
    }
    VorlaPhys::RigidStatic* actor = physics->createRigidStatic(VorlaPhys::Transform());
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    // Must precede CreateShape, which reads userData through BodyOfActor to find the body.
    actor->userData = nullptr;
    CreateShape(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // No shape points to the new actor, so Cleanup could never reach it: it has to be released
        // here.
        actor->release();
        return;
    }
    // Needs m_Shape, through which it reaches the actor, and comes before addActor so that the
    // actor enters the scene in its place and not at the origin.
    UpdateStaticActorPose();
    scene->addActor(*actor);
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        SetChangeInterestMask(gameObject->GetChangeInterestMask());
    }
}

// Starts from the flags the shape has now, so bits that ShapeFlagsFor does not decide are carried
// over. m_Shape must not be null.
void Collider::WriteShapeFlags(VorlaPhys::RigidActor& actor)
{
    m_Shape->setFlags(VorlaPhys::ShapeFlags(ShapeFlagsFor(m_Shape->getFlags(), actor)));
}

// Reads the geometry type from m_Shape, so the shape must exist first. The answer also depends on
// whether the actor is kinematic at the time of the call.
uint32_t Collider::ShapeFlagsFor(uint32_t flags, const VorlaPhys::RigidActor& actor) const
{
    using VorlaPhys::ShapeFlag;
    if (m_IsTrigger)
    {
        // Only bits 3 to 7 of the old flags survive; the query and trigger bits are then put in,
        // so triggers are still found by scene queries.
        flags = (flags & 0xF8u) | ShapeFlag::eSCENE_QUERY_SHAPE | ShapeFlag::eTRIGGER_SHAPE;
    }
    else
    {
        const VorlaPhys::GeometryType::Enum type = m_Shape->getGeometryType();
        const bool meshLike =
            type == VorlaPhys::GeometryType::eTRIANGLEMESH || type == VorlaPhys::GeometryType::eHEIGHTFIELD;
        // Triangle meshes and height fields do not simulate on a moving dynamic body, but stay
        // visible to queries. On a static or kinematic actor they simulate like other shapes.
        if (IsMovingDynamic(actor) && meshLike)
        {
            flags &= ~uint32_t(ShapeFlag::eSIMULATION_SHAPE);
        }
        else
        {
            flags |= ShapeFlag::eSIMULATION_SHAPE;
        }
        flags = (flags | ShapeFlag::eSCENE_QUERY_SHAPE) & ~uint32_t(ShapeFlag::eTRIGGER_SHAPE);
    }
    return flags;
}

// Makes the shape on the given actor and fills in everything it needs in one pass. Returns with
// m_Shape null when there is no material or the kit makes no shape.
void Collider::CreateShape(const VorlaPhys::Geometry& geometry, VorlaPhys::RigidActor& actor,
                           int32_t collisionDetection, bool collisionsDisabled, const VorlaPhys::Transform& localPose)
{
    VorlaPhys::Material* material = ChooseKitMaterial();
    if (material == nullptr)
    {
        return;
    }
    VorlaPhys::Material* materials[1] = {material};
    m_Shape = actor.createShape(geometry, materials, 1, localPose);
    if (m_Shape == nullptr)
    {
        return;
    }
    m_Shape->userData = this;
    // The flags and filter words go in once, in their final form.
    m_Shape->setFlags(VorlaPhys::ShapeFlags(ShapeFlagsFor(kShapeFlagsOnCreation, actor)));

    Vorla::GameObject* gameObject = GetGameObjectPtr();
    uint32_t mask = gameObject != nullptr ? gameObject->GetChangeInterestMask() : 0u;
    Rigidbody* body = BodyOfActor(&actor);
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
    {
        // The body's game object may have contact handlers of its own, so both masks count: 0 on
        // the collider and 1 on the body give 1, and with it 0x21C00.
        mask |= body->GetGameObjectPtr()->GetChangeInterestMask();
    }
    VorlaPhys::FilterData simulation;
    simulation.word0 =
        (gameObject != nullptr ? gameObject->GetLayer() & kLayerBits : 0u) | ColliderContactReportBits(mask);
    simulation.word1 = LowHalf(this);
    simulation.word3 = HighHalf(this);
    const bool dynamic = actor.getType() == VorlaPhys::ActorType::eRIGID_DYNAMIC;
    // A dynamic actor in mode 1 with collisions off gets 2 | 4 | 16 = 22; a plain static one gets
    // 1.
    simulation.word2 = (dynamic ? 2u : 1u) | CollisionDetectionBits(collisionDetection) |
                       (collisionsDisabled ? kCollisionsOffBit : 0u);
    VorlaPhys::FilterData query = simulation;
    // Queries share the layer and pointer words, but word 2 means something else to them: it holds
    // the vehicle number, with 0 for none.
    query.word2 = 0;
    // A shape joining a body that already has wheels carries the vehicle's number at once, so that
    // the vehicle's rays pass it before the next renumbering.
    if (body != nullptr && body->GetVehicle() != nullptr && body->GetVehicleIndex() >= 0)
    {
        // One is added so that vehicle 0 differs from no vehicle: index 0 gives 0x10000 and index
        // 3 gives 0x40000.
        query.word2 = (uint32_t(body->GetVehicleIndex()) + 1u) << 16;
    }
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
    m_Shape->setContactOffset(m_ContactOffset);
}

// Multiplies the inverse of the body's frame by the shape's world frame. `out` is written before
// it is checked, so after a false result it must not be used.
bool Collider::ComputeShapeToBodyMatrix(const Transform& bodyTransform, Matrix4x4f& out) const
{
    const Transform* own = GetTransform();
    if (own == nullptr)
    {
        return false;
    }
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform.GetPositionAndRotation(bodyPosition, bodyRotation);
    const Matrix4x4f shapeWorld = GetShapeWorldMatrix(*own);
    if (bodyRotation == Quaternionf::identity())
    {
        // The inverse of an unturned body is a translation: the product gives the shape's own turn
        // and its position less the body's, which is computed here without the multiplications.
        out = shapeWorld;
        // A shape at x = 5 on a body at x = 2 gets 3. The turn stays as copied.
        out.Get(0, 3) = shapeWorld.Get(0, 3) - bodyPosition.x;
        out.Get(1, 3) = shapeWorld.Get(1, 3) - bodyPosition.y;
        out.Get(2, 3) = shapeWorld.Get(2, 3) - bodyPosition.z;
    }
    else
    {
        Matrix4x4f worldToBody;
        worldToBody.SetTRInverse(bodyPosition, bodyRotation);
        MultiplyMatrices3x4(worldToBody, shapeWorld, out);
    }
    // Checks the 3x3 turn and all four entries of the last column, thirteen values in all. One
    // infinite or NaN entry is enough to refuse the matrix.
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < (column < 3 ? 3 : 4); ++row)
        {
            if (!std::isfinite(out.Get(row, column)))
            {
                return false;
            }
        }
    }
    return true;
}

Vector3f Collider::LossyScaleOf(const Transform* transform)
{
    const Vector3f one(1.0f, 1.0f, 1.0f);
    if (transform == nullptr)
    {
        return one;
    }
    // Without turns or scales the matrices the general answer multiplies hold only ones and zeros,
    // so it would give exactly one as well.
    for (const Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        // The whole chain up to the root has to pass, because an ancestor's scale reaches the
        // child: a child of scale 1 under a parent of scale 2 takes the general path.
        if (!(t->GetLocalScale() == one) || !(t->GetLocalRotation() == Quaternionf::identity()))
        {
            return transform->GetLossyScale();
        }
    }
    return one;
}

VorlaPhys::Transform Collider::ShapeLocalPoseOf(const Matrix4x4f& matrix)
{
    // A shape not turned against its body, the usual case, converts to the identity exactly.
    if (matrix.Get(0, 0) == 1.0f && matrix.Get(1, 1) == 1.0f && matrix.Get(2, 2) == 1.0f && matrix.Get(0, 1) == 0.0f &&
        matrix.Get(0, 2) == 0.0f && matrix.Get(1, 0) == 0.0f && matrix.Get(1, 2) == 0.0f && matrix.Get(2, 0) == 0.0f &&
        matrix.Get(2, 1) == 0.0f)
    {
        return VorlaPhys::Transform(matrix.GetPosition(), Quaternionf::identity());
    }
    Quaternionf rotation;
    Matrix4x4ToQuaternion(matrix, rotation);
    // Rounding in the matrix product can leave the quaternion slightly off unit length, hence the
    // normalising.
    return VorlaPhys::Transform(matrix.GetPosition(), NormalizeSafe(rotation));
}

void Collider::SetShapeLocalPose(VorlaPhys::Shape& shape, VorlaPhys::RigidActor& actor, const Matrix4x4f& matrix)
{
    shape.setLocalPose(ShapeLocalPoseOf(matrix));
    // Moving a shape can change what the body touches, so a body at rest is woken to respond.
    if (IsMovingDynamic(actor) && actor.getScene() != nullptr)
    {
        static_cast<VorlaPhys::RigidDynamic&>(actor).wakeUp();
    }
}

// Changes the existing shape only; a later one gets the bit from CreateShape's argument. Query
// data is not touched, so rays still see a shape whose collisions are off.
void Collider::SetCollisionsDisabledBit(bool disabled)
{
    if (m_Shape == nullptr)
    {
        return;
    }
    VorlaPhys::FilterData data = m_Shape->getSimulationFilterData();
    data.word2 = disabled ? (data.word2 | kCollisionsOffBit) : (data.word2 & ~kCollisionsOffBit);
    m_Shape->setSimulationFilterData(data);
}

// The actor decides what is released: an own static actor goes as a whole, while a body's actor
// stays and loses just this shape. Does nothing without a shape, so repeated calls are harmless.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
    {
        return;
    }
    VorlaPhys::RigidActor* actor = m_Shape->getActor();
    if (actor != nullptr && BodyOfActor(actor) == nullptr)
    {
        actor->release();
    }
    else
    {
        // Mass work asked for before the removal counts this shape, as it would have done at once.
        if (Rigidbody* body = BodyOfActor(actor))
        {
            body->ApplyPendingMass();
        }
        m_Shape->release();
    }
    m_Shape = nullptr;
}

// Unlike Cleanup it releases nothing: the shape is already gone, and a second release would act on
// a dead pointer.
void Collider::ForgetShape()
{
    m_Shape = nullptr;
}

// Rebuilds only what exists, so a disabled or inactive collider does not gain a shape through it.
void Collider::ReCreate()
{
    if (m_Shape != nullptr)
    {
        Cleanup();
        Create(nullptr);
    }
}

void Collider::CreateIfNeeded()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (m_Shape == nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
    {
        Create(nullptr);
    }
}

Matrix4x4f Collider::GetShapeWorldMatrix(const Transform& transform) const
{
    Matrix4x4f matrix;
    matrix.SetTR(transform.GetPosition(), transform.GetRotation());
    return matrix;
}

// Moves the whole actor, so it is meant for a collider's own static one. On a shared actor it
// would drag the body along; TransformChangedWithShape therefore calls it only when there is no
// body.
void Collider::UpdateStaticActorPose()
{
    const Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr || m_Shape->getActor() == nullptr)
    {
        return;
    }
    m_Shape->getActor()->setGlobalPose(VorlaPhys::Transform(transform->GetPosition(), transform->GetRotation()), true);
}

// Rebuilds the shape when the body carrying it is no longer the nearest one. A collider taken out
// from under its body, for instance, moves to a static actor. The cheap tests come first, so the
// walk up the hierarchy happens only for flags with 0x20.
void Collider::TransformChanged(int32_t flags)
{
    if (m_Shape != nullptr && (flags & 0x20) != 0 && GetRigidbody() != FindRigidbody(nullptr))
    {
        ReCreate();
    }
}

void Collider::TransformChangedWithShape(int32_t flags)
{
    // The qualified name bypasses virtual dispatch, so an override of TransformChanged that calls
    // this method does not end up calling itself.
    Collider::TransformChanged(flags);
    // The step above may have rebuilt the shape and failed, so the pointer is tested again, and
    // the body is looked up only afterwards.
    if (m_Shape == nullptr)
    {
        return;
    }
    if ((flags & 8) != 0)
    {
        ScaleChanged();
    }
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    // With the body on the collider's own game object, both move together and the relative frame
    // stays, so mass is redone only for flag 8, which also runs ScaleChanged, or for
    // kChangedByCollider. A body on another object always counts as a change.
    const bool massChanges = body->GetGameObjectPtr() != GetGameObjectPtr() || (uint32_t(flags) & 0x80000008u) != 0;
    if (!massChanges)
    {
        // The new pose must not reach mass work asked for before it.
        body->ApplyPendingMass();
    }
    Matrix4x4f shapeToBody;
    // If the matrix is not finite, the shape keeps its previous pose.
    if (body->GetTransform() != nullptr && ComputeShapeToBodyMatrix(*body->GetTransform(), shapeToBody))
    {
        SetShapeLocalPose(*m_Shape, *m_Shape->getActor(), shapeToBody);
    }
    if (massChanges)
    {
        // After the new pose, because the body's mass distribution depends on where its shapes
        // sit.
        UpdateRigidbodyMass();
    }
}

// Loading writes the fields directly, past the setters. An existing shape therefore gets its
// material and trigger state again through them, and a missing one is created; a collider that is
// now disabled or inactive loses its shape.
void Collider::AfterLoad(int32_t mode)
{
    Component::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
        {
            SetMaterial(m_Material);
        }
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateRigidbodyMass();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
    {
        return;
    }
    if (Rigidbody* body = GetRigidbody())
    {
        // Mass work requested earlier has to count the shape with its old flags, so it is settled
        // before they change. The new state is then counted by the update below.
        body->ApplyPendingMass();
    }
    WriteShapeFlags(*m_Shape->getActor());
    UpdateRigidbodyMass();
}

void Collider::SetChangeInterestMask(uint32_t mask)
{
    // On a body, word 0 was merged from the masks of two game objects; rewriting it from this
    // single mask would lose the other's part.
    if (m_Shape == nullptr || GetRigidbody() != nullptr)
    {
        return;
    }
    VorlaPhys::FilterData data = m_Shape->getSimulationFilterData();
    // Replaces the report bits and keeps the layer: layer 5 with mask 2 gives 0x21405.
    data.word0 = (data.word0 & kLayerBits) | ColliderContactReportBits(mask);
    m_Shape->setSimulationFilterData(data);
}

AABB Collider::GetBounds()
{
    if (m_Shape == nullptr)
    {
        // Without a shape the answer is a box of no size at the Transform's position, or at the
        // origin without a Transform.
        const Transform* transform = GetTransform();
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f::zero, Vector3f::zero);
    }
    const VorlaPhys::Bounds3 bounds = m_Shape->getWorldBounds(1.0f);
    // The kit gives corners, the AABB takes centre and half size: from 1 to 5 on an axis becomes
    // centre 3, extent 2.
    return AABB((bounds.minimum + bounds.maximum) * 0.5f, (bounds.maximum - bounds.minimum) * 0.5f);
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
    {
        ErrorStringObject((EngineString("Setting the Material property is not supported for Colliders of type ") +
                           GetClassName() + ".")
                              .c_str(),
                          GetInstanceID());
    }
    m_Material = material;
    if (m_Shape != nullptr)
    {
        // An empty reference falls back to the default material, so clearing the material also
        // reaches the shape. With no kit material at all the shape keeps its present one.
        VorlaPhys::Material* kit = ChooseKitMaterial();
        if (kit != nullptr)
        {
            m_Shape->setMaterials(&kit, 1);
        }
    }
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetRigidbody())
    {
        body->UpdateMassDistribution();
    }
}

void Collider::UpdateLayer()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (m_Shape == nullptr || gameObject == nullptr)
    {
        return;
    }
    VorlaPhys::FilterData simulation = m_Shape->getSimulationFilterData();
    VorlaPhys::FilterData query = m_Shape->getQueryFilterData();
    // Only the layer changes: 0x21C03 moved to layer 8 becomes 0x21C08. The result goes to both
    // filter data, while each keeps its own word 2, which differs in meaning between them.
    const uint32_t word0 = (simulation.word0 & ~kLayerBits) | (gameObject->GetLayer() & kLayerBits);
    for (VorlaPhys::FilterData* data : {&simulation, &query})
    {
        data->word0 = word0;
        data->word1 = LowHalf(this);
        data->word3 = HighHalf(this);
    }
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

void Collider::HandleDeactivation(int32_t operation)
{
    Component::HandleDeactivation(operation);
    Cleanup();
    // IgnoreCollision edits the lists of both colliders, this one's included, so the loop walks a
    // list moved out of the member and not the one being edited.
    dynamic_array<Collider*> ignored = std::move(m_IgnoredColliders);
    m_IgnoredColliders.clear();
    for (Collider* other : ignored)
    {
        if (other != this)
        {
            other->IgnoreCollision(*this, false);
        }
    }
}

// The binary search relies on the list being sorted by address, which IgnoreCollision maintains.
bool Collider::IsIgnoring(const Collider* other) const
{
    const auto it = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
    return it != m_IgnoredColliders.end() && *it == other;
}

// Records the pair on both sides, so IsIgnoring answers alike from either collider. Ignoring
// twice, or ending what was never ignored, changes nothing.
void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    const auto edit = [ignore](dynamic_array<Collider*>& list, Collider* entry)
    {
        auto it = std::lower_bound(list.begin(), list.end(), entry);
        const bool present = it != list.end() && *it == entry;
        if (ignore && !present)
        {
            // Inserting at the lower bound keeps the list sorted and free of duplicates.
            list.insert(it, entry);
        }
        else if (!ignore && present)
        {
            list.erase(it);
        }
    };
    edit(m_IgnoredColliders, &other);
    if (&other != this)
    {
        edit(other.m_IgnoredColliders, this);
    }
}

void Collider::DeferMessage(const char* text)
{
    // While a message waits in the list, further ones are dropped, so the first text is kept.
    if (m_DeferredMessage.node.IsLinked())
    {
        return;
    }
    m_DeferredMessage.text = text;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->LinkDeferredMessage(m_DeferredMessage);
    }
}
