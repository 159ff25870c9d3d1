/*
 * Links a behaviour into the fixed-update list and, on each FixedUpdate, pushes the Rigidbody2D of
 * the same game object. The base class owns the list node, while the derived class holds the
 * settings that the pushes read. Those settings pass through one Transfer template shared by the
 * plain transfer entry points, and the checked read adds a rollback around it. CheckConsistency
 * replaces values that are not finite, so that they do not go on into the body's forces.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cmath>

namespace
{
bool IsFiniteForce(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

// PhysicsUpdateBehaviour2D

PhysicsUpdateBehaviour2D::PhysicsUpdateBehaviour2D(MemLabelIdentifier label)
    : Behaviour(label)
{
    // The list links nodes rather than behaviours, so the node carries the pointer back to its
    // behaviour.
    m_FixedUpdateNode.owner = this;
}

PhysicsUpdateBehaviour2D::~PhysicsUpdateBehaviour2D()
{
    // The node is a member and dies with this object; if it were still linked, the list would
    // point into freed memory.
    m_FixedUpdateNode.Unlink();
}

template <class TransferT>
void PhysicsUpdateBehaviour2D::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(PhysicsUpdateBehaviour2D)

void PhysicsUpdateBehaviour2D::AddToUpdateLists()
{
    GetFixedBehaviourManager().LinkBehaviour(m_FixedUpdateNode, BaseBehaviourManager::kEngineComponentOrder);
}

void PhysicsUpdateBehaviour2D::RemoveFromUpdateLists()
{
    GetFixedBehaviourManager().UnlinkBehaviour(m_FixedUpdateNode);
}

// ConstantForce2D

template <class TransferT>
void ConstantForce2D::Settings::Transfer(TransferT& transfer)
{
    // Reading and writing both run these calls, so their order and names define the stored layout.
    transfer.Transfer(force, "m_Force");
    transfer.Transfer(relativeForce, "m_RelativeForce");
    transfer.Transfer(torque, "m_Torque");
}

ConstantForce2D::ConstantForce2D(MemLabelIdentifier label)
    : PhysicsUpdateBehaviour2D(label)
{
}

template <class TransferT>
void ConstantForce2D::Transfer(TransferT& transfer)
{
    PhysicsUpdateBehaviour2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

void ConstantForce2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ConstantForce2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ConstantForce2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void ConstantForce2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void ConstantForce2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the settings and the game object reference as they were.
void ConstantForce2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const Settings settings = m_Settings;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        // The read writes straight into this object, so whatever it replaced before the record
        // proved corrupt is put back from the copies taken above.
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Settings = settings;
    }
}

void ConstantForce2D::Reset()
{
    PhysicsUpdateBehaviour2D::Reset();
    m_Settings = Settings();
}

// Each setting is judged on its own: a force of (NaN, 5) becomes (0, 0), losing its finite part
// too, while a finite torque beside it stays.
void ConstantForce2D::CheckConsistency()
{
    PhysicsUpdateBehaviour2D::CheckConsistency();
    if (!IsFiniteForce(m_Settings.force))
    {
        m_Settings.force = Vector2f(0.0f, 0.0f);
    }
    if (!IsFiniteForce(m_Settings.relativeForce))
    {
        m_Settings.relativeForce = Vector2f(0.0f, 0.0f);
    }
    if (!std::isfinite(m_Settings.torque))
    {
        m_Settings.torque = 0.0f;
    }
}

void ConstantForce2D::FixedUpdate()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    auto* body = gameObject != nullptr
                     ? static_cast<Rigidbody2D*>(gameObject->FindComponentOfExactClass(Rigidbody2D::kClassID))
                     : nullptr;
    // The body is looked up on every call and not cached, so one added or removed later is
    // noticed; without one the update does nothing.
    if (body == nullptr)
    {
        return;
    }
    // Each acts only on a dynamic body, which it wakes.
    body->AddForce(m_Settings.force, kForceMode2DForce);
    body->AddRelativeForce(m_Settings.relativeForce, kForceMode2DForce);
    // The setting is in degrees and the body takes radians: 180 is passed on as about 3.1416.
    body->AddTorque(m_Settings.torque * kPhysics2DDegreesToRadians, kForceMode2DForce);
}
