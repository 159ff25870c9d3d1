/*
 * Ties a component to a kit actor. Loading on an active object creates the actor, puts it into the
 * scene and joins the manager's write-back and interpolation lists. That tie ends in one of two
 * ways: the destructor releases the actor, or ForgetActor drops the pointer once the scene has
 * released it. Serialization runs through one Transfer template shared by all the transfer kinds.
 */
#include "Runtime/Physics3D/Rigidbody.h"

#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

Rigidbody::Rigidbody(MemLabelIdentifier label)
    : Component(label)
    , m_WriteBackNode(this)
    , m_InterpolationNode(this)
{
}

Rigidbody::~Rigidbody()
{
    // Leaves both lists before the actor goes, so the manager cannot reach a body whose actor is
    // already released.
    m_WriteBackNode.Unlink();
    m_InterpolationNode.Unlink();
    if (m_Actor != nullptr)
    {
        m_Actor->release();
        m_Actor = nullptr;
    }
}

void Rigidbody::ForgetActor()
{
    m_WriteBackNode.Unlink();
    m_InterpolationNode.Unlink();
    // Only cleared, not released: the scene has done that already, and the null keeps the
    // destructor from releasing it a second time.
    m_Actor = nullptr;
}

void Rigidbody::AfterLoad(int32_t mode)
{
    Component::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // A body that already has an actor keeps it when loaded again, and an inactive object gets
    // none here.
    if (m_Actor == nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        CreateActor();
    }
}

Transform* Rigidbody::GetTransform() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void Rigidbody::CreateActor()
{
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    VorlaPhys::Scene* scene = GetPhysicsScene();
    Transform* transform = GetTransform();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Every body with an actor is on the manager's lists, so the scene's release can reach it.
    if (m_Actor != nullptr || physics == nullptr || scene == nullptr || transform == nullptr || manager == nullptr)
    {
        return;
    }
    VorlaPhys::Transform pose;
    pose.p = transform->GetPosition();
    pose.q = transform->GetRotation();
    m_Actor = physics->createRigidDynamic(pose);
    if (m_Actor == nullptr)
    {
        return;
    }
    // Set before the actor enters the scene, so whoever finds it there can get back to this body.
    m_Actor->userData = this;
    scene->addActor(*m_Actor);
    manager->LinkWriteBackEntry(*this, transform->GetDepth());
    manager->LinkInterpolation(*this);
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    // Stored before linking, because the manager is handed only the body and has to find the new
    // mode in it.
    m_Interpolate = mode;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->LinkInterpolation(*this);
    }
}

void Rigidbody::Teleport(const Vector3f& position, const Quaternionf& rotation)
{
    // Without an actor the request is dropped; the pose is not remembered for a later CreateActor,
    // which starts from the Transform.
    if (m_Actor == nullptr)
    {
        return;
    }
    VorlaPhys::Transform pose;
    pose.p = position;
    pose.q = rotation;
    m_Actor->setGlobalPose(pose);
    m_InterpolationRecord.skip = true;
}

template <class TransferT>
void Rigidbody::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The mode is a single byte, so the stream is aligned before the 32-bit constraints. Order,
    // names and alignment form the stored layout and must stay the same for reading and writing.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints");
}

void Rigidbody::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // Opens a root field that the members nest under; it must be closed by EndField after the
    // transfer.
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Rigidbody::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Transfer(transfer);
}

// The template's body is visible only in this file, so other files can link only against the kinds
// instantiated here. A new transfer kind needs its own line.
template void Rigidbody::Transfer(BinaryWriteTransfer&);
template void Rigidbody::Transfer(BinaryReadTransfer&);
template void Rigidbody::Transfer(SwappedReadTransfer&);
template void Rigidbody::Transfer(SafeReadTransfer&);
template void Rigidbody::Transfer(TypeTreeTransfer&);
template void Rigidbody::Transfer(RemapTransfer&);
