#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

namespace VorlaPhys
{
class Material;
}

// The asset that gives 3D colliders their friction and bounciness through one kit material of its
// own; the project's default material also copies itself into the kit's default material.
class PhysicMaterial final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 134;

    struct Settings
    {
        // Stored for a second friction direction; never given to the kit.
        Vector3f frictionDirection2;
        int32_t frictionCombine = 0;
        int32_t bounceCombine = 0;
        float dynamicFriction = 0.6f;
        float staticFriction = 0.6f;
        float bounciness = 0.0f;
        float dynamicFriction2 = 0.0f;
        float staticFriction2 = 0.0f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit PhysicMaterial(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Settings& GetSettings() const { return m_Settings; }

    // Takes effect on the kit material at the next after-load step.
    void SetSettings(const Settings& settings) { m_Settings = settings; }

    // The owned kit material; null before the first after-load step or after a release.
    VorlaPhys::Material* GetKitMaterial() const { return m_KitMaterial; }

    // Null applies to the own kit material.
    void ApplyToKitMaterial(VorlaPhys::Material* target) const;
    void ApplyToDefaultKitMaterial() const;
    void ReleaseKitMaterial();

protected:
    ~PhysicMaterial() override;

private:
    Settings m_Settings;
    VorlaPhys::Material* m_KitMaterial = nullptr;
};

VORLA_PPTR_TYPE_STRING(PhysicMaterial, "PhysicMaterial")
