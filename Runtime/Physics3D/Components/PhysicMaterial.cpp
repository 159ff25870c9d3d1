/*
 * Loads and saves a material's friction and bounce values and mirrors them into one physics kit
 * material, created when an after-load step finds the kit present and none held. While it is held,
 * later after-load steps write the values into it again, so shapes that use it change without
 * being rebuilt. Stored values stay as given; clamping touches the copies handed to the kit. Both
 * the delete step and the destructor release it, and whichever runs second finds a null pointer.
 */
#include "Runtime/Physics3D/Components/PhysicMaterial.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>

namespace
{
const char* const kTooManyMaterials =
    "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.";

// Restitution reaches the kit within [0, 1]; NaN as 0.
float KitRestitution(float bounciness)
{
    // NaN fails the comparison and takes the zero branch; 1.7 gives 1 and -0.2 gives 0.
    return bounciness > 0.0f ? std::min(bounciness, 1.0f) : 0.0f;
}

// Friction reaches the kit finite and not negative; the stored value stays.
float KitFriction(float friction)
{
    // Infinity fails the upper bound, so it ends as no friction at all and not as a very large
    // one.
    return friction > 0.0f && friction < 3.4e38f ? friction : 0.0f;
}

VorlaPhys::CombineMode::Enum KitCombineMode(int32_t mode)
{
    // The cast relies on modes 0 to 3 having the same numbers as the kit's enum; a loaded 7 or -1
    // falls back to averaging.
    return mode >= 0 && mode <= 3 ? VorlaPhys::CombineMode::Enum(mode) : VorlaPhys::CombineMode::eAVERAGE;
}
} // namespace

template <class TransferT>
void PhysicMaterial::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(dynamicFriction, "dynamicFriction", 0x800);
    transfer.Transfer(staticFriction, "staticFriction", 0x800);
    transfer.Transfer(bounciness, "bounciness", 0x800);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2");
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}

PhysicMaterial::PhysicMaterial(MemLabelIdentifier label)
    : NamedObject(label)
{
}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseKitMaterial();
}

template <class TransferT>
void PhysicMaterial::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    // The settings hold no object references, so a pass that remaps references has nothing to
    // visit in them.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        m_Settings.Transfer(transfer);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(PhysicMaterial)

template void PhysicMaterial::Transfer(BinaryWriteTransfer&);
template void PhysicMaterial::Transfer(BinaryReadTransfer&);
template void PhysicMaterial::Transfer(SwappedReadTransfer&);
template void PhysicMaterial::Transfer(SafeReadTransfer&);
template void PhysicMaterial::Transfer(TypeTreeTransfer&);

void PhysicMaterial::Reset()
{
    NamedObject::Reset();
    m_Settings = Settings();
}

void PhysicMaterial::CleanupBeforeDelete()
{
    ReleaseKitMaterial();
    NamedObject::CleanupBeforeDelete();
}

void PhysicMaterial::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    // Without the kit the values stay loaded, and a later after-load step can still create the kit
    // material.
    if (physics == nullptr)
    {
        return;
    }
    if (m_KitMaterial == nullptr)
    {
        m_KitMaterial =
            physics->createMaterial(KitFriction(m_Settings.staticFriction), KitFriction(m_Settings.dynamicFriction),
                                    KitRestitution(m_Settings.bounciness));
        if (m_KitMaterial == nullptr)
        {
            ErrorStringObject(kTooManyMaterials, GetInstanceID());
        }
        else
        {
            m_KitMaterial->userData = this;
        }
    }
    // Needed right after creation too, because createMaterial takes no combine modes; after a
    // failed creation it finds null and returns.
    ApplyToKitMaterial(nullptr);
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The default material is matched by instance ID, so a change to that asset also reaches the
    // kit's default material.
    if (manager != nullptr && manager->GetCachedDefaultMaterialID() == GetInstanceID())
    {
        ApplyToDefaultKitMaterial();
    }
}

void PhysicMaterial::ApplyToKitMaterial(VorlaPhys::Material* target) const
{
    VorlaPhys::Material* material = target != nullptr ? target : m_KitMaterial;
    if (material == nullptr)
    {
        return;
    }
    material->setDynamicFriction(KitFriction(m_Settings.dynamicFriction));
    material->setStaticFriction(KitFriction(m_Settings.staticFriction));
    material->setRestitution(KitRestitution(m_Settings.bounciness));
    material->setFrictionCombineMode(KitCombineMode(m_Settings.frictionCombine));
    material->setRestitutionCombineMode(KitCombineMode(m_Settings.bounceCombine));
}

void PhysicMaterial::ApplyToDefaultKitMaterial() const
{
    if (VorlaPhys::Material* material = GetDefaultKitMaterial())
    {
        ApplyToKitMaterial(material);
    }
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr)
    {
        // The kit frees it with the last shape that holds it.
        m_KitMaterial->release();
        m_KitMaterial = nullptr;
    }
}
