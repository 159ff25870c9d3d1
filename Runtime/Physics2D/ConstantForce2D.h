#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

// The base of the 2D behaviours that run in the fixed-update list, before the 2D physics step.
class PhysicsUpdateBehaviour2D : public Behaviour
{
public:
    static constexpr int32_t kClassID = 246;

    explicit PhysicsUpdateBehaviour2D(MemLabelIdentifier label);

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    bool IsInFixedUpdateList() const { return m_FixedUpdateNode.IsInList(); }

protected:
    ~PhysicsUpdateBehaviour2D() override;

private:
    ListNode m_FixedUpdateNode;
};

// Pushes the Rigidbody2D on its game object in every fixed update with a fixed force, a fixed
// body-relative force and a fixed torque (degrees).
class ConstantForce2D final : public PhysicsUpdateBehaviour2D
{
public:
    static constexpr int32_t kClassID = 247;

    struct Settings
    {
        Vector2f force;
        Vector2f relativeForce;
        float torque = 0.0f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit ConstantForce2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~ConstantForce2D() override = default;

private:
    Settings m_Settings;
};
