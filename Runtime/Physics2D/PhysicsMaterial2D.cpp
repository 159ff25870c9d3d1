/*
 * Bounds a 2D material's two surface values to 0 through 100000 and moves them to and from stored
 * records. The setters and CheckConsistency share one clamp, while the transfers write the fields
 * raw, so values read from a record are bounded only when CheckConsistency runs. Each per-format
 * entry point leads to the same field list, which keeps the stored layout equal in every format.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLargestMaterialValue = 100000.0f;
constexpr int32_t kMaterialMetaFlags = 0x800;

// NaN is tested first because std::clamp would hand it back unchanged. Friction -2 becomes 0,
// 250000 and infinity become 100000, and NaN becomes the caller's fallback, 0.4 for friction.
float ClampMaterialValue(float value, float fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, 0.0f, kLargestMaterialValue);
}
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelIdentifier label)
    : NamedObject(label)
{
}

void PhysicsMaterial2D::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction, kDefaultFriction);
    m_Bounciness = ClampMaterialValue(m_Bounciness, 0.0f);
}

void PhysicsMaterial2D::Reset()
{
    NamedObject::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = 0.0f;
}

void PhysicsMaterial2D::SetFriction(float friction)
{
    m_Friction = ClampMaterialValue(friction, kDefaultFriction);
}

void PhysicsMaterial2D::SetBounciness(float bounciness)
{
    m_Bounciness = ClampMaterialValue(bounciness, 0.0f);
}

// The order and names here are the stored layout: the base's fields first, then friction, then
// bounciness.
template <class TransferT>
void PhysicsMaterial2D::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", kMaterialMetaFlags);
    transfer.Transfer(m_Bounciness, "bounciness", kMaterialMetaFlags);
}

void PhysicsMaterial2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsMaterial2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsMaterial2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsMaterial2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void PhysicsMaterial2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record the checked read finds corrupt part-way leaves the name and both values as they were.
void PhysicsMaterial2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The read below writes straight into this object, so the old state must be copied before it
    // starts.
    const EngineString name(GetName());
    const float friction = m_Friction;
    const float bounciness = m_Bounciness;
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetName(name.c_str());
        m_Friction = friction;
        m_Bounciness = bounciness;
    }
}

// For the record tests and fuzz targets, which generate the stored tree from the class's fields.
template void PhysicsMaterial2D::Transfer(BinaryWriteTransfer&);
// The template is defined only in this source file, so code elsewhere can link just the transfer
// types listed here.
template void PhysicsMaterial2D::Transfer(BinaryReadTransfer&);
template void PhysicsMaterial2D::Transfer(SwappedReadTransfer&);
template void PhysicsMaterial2D::Transfer(SafeReadTransfer&);
template void PhysicsMaterial2D::Transfer(TypeTreeTransfer&);
template void PhysicsMaterial2D::Transfer(RemapTransfer&);
