/*
 * Links into the fixed-step manager through one list node and, while linked, hands four stored
 * vectors to the Rigidbody found on the same game object. The body is looked up again in each
 * step, so nothing here holds a pointer to it between steps. AddToUpdateLists and
 * RemoveFromUpdateLists use the same node and the same manager, and the destructor unlinks
 * whatever is left.
 */
#include "Runtime/Physics3D/Components/ConstantForce.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Serialize/TransferPrimitives.h"

template <class TransferT>
void ConstantForce::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(force, "m_Force");
    transfer.Transfer(relativeForce, "m_RelativeForce");
    transfer.Transfer(torque, "m_Torque");
    transfer.Transfer(relativeTorque, "m_RelativeTorque");
}

ConstantForce::ConstantForce(MemLabelIdentifier label)
    : Behaviour(label)
{
    // The list links nodes, not components, so the owner pointer leads from a node back to its
    // behaviour.
    m_FixedUpdateNode.owner = this;
}

ConstantForce::~ConstantForce()
{
    // The node is a member, so a list that still held it would point into freed memory.
    m_FixedUpdateNode.Unlink();
}

template <class TransferT>
void ConstantForce::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // The settings are plain vectors without object references, so a remap pass has nothing to
    // visit in them.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Align();
        m_Settings.Transfer(transfer);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ConstantForce)

template void ConstantForce::Transfer(BinaryWriteTransfer&);
template void ConstantForce::Transfer(BinaryReadTransfer&);
template void ConstantForce::Transfer(SwappedReadTransfer&);
template void ConstantForce::Transfer(SafeReadTransfer&);
template void ConstantForce::Transfer(TypeTreeTransfer&);

void ConstantForce::Reset()
{
    Behaviour::Reset();
    m_Settings = Settings();
}

void ConstantForce::AddToUpdateLists()
{
    GetFixedBehaviourManager().LinkBehaviour(m_FixedUpdateNode, BaseBehaviourManager::kEngineComponentOrder);
}

void ConstantForce::RemoveFromUpdateLists()
{
    GetFixedBehaviourManager().UnlinkBehaviour(m_FixedUpdateNode);
}

void ConstantForce::FixedUpdate()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    auto* body = gameObject != nullptr
                     ? static_cast<Rigidbody*>(gameObject->FindComponentOfExactClass(Rigidbody::kClassID))
                     : nullptr;
    // Without a body the step applies nothing, and the error is logged again in each step until
    // one is present.
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Settings.force);
    body->AddRelativeForce(m_Settings.relativeForce);
    body->AddTorque(m_Settings.torque);
    body->AddRelativeTorque(m_Settings.relativeTorque);
}
