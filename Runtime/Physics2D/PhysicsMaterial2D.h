/*
 * Declares a named asset with two bounded floats; the setters and CheckConsistency apply the
 * bounds, while record transfers write the fields directly.
 */
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

// The asset that gives 2D colliders their friction and bounciness.
class PhysicsMaterial2D final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 62;
    static constexpr float kDefaultFriction = 0.4f;

    explicit PhysicsMaterial2D(MemLabelIdentifier label);

    void CheckConsistency() override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    float GetFriction() const { return m_Friction; }

    float GetBounciness() const { return m_Bounciness; }

    // Out-of-range values are clamped rather than refused, so a later GetFriction may differ from
    // the argument.
    void SetFriction(float friction);
    void SetBounciness(float bounciness);

protected:
    ~PhysicsMaterial2D() override = default;

private:
    // The initial values match those Reset restores.
    float m_Friction = kDefaultFriction;
    float m_Bounciness = 0.0f;
};

VORLA_PPTR_TYPE_STRING(PhysicsMaterial2D, "PhysicsMaterial2D")
