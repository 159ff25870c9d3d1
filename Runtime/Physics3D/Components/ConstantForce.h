/*
 * Keeps the four vectors as one block that is read and replaced whole, next to the list node that
 * ties the component to the fixed-step manager.
 */
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

// Pushes the Rigidbody of its game object in every fixed step with a world and a body-space force
// and torque.
class ConstantForce final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 75;

    struct Settings
    {
        Vector3f force;
        Vector3f relativeForce;
        Vector3f torque;
        Vector3f relativeTorque;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit ConstantForce(MemLabelIdentifier label);

    void Reset() override;
    void FixedUpdate() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Settings& GetSettings() const { return m_Settings; }

    // Nothing is pushed to the body here; the new values count from the next FixedUpdate.
    void SetSettings(const Settings& settings) { m_Settings = settings; }

    bool IsInFixedUpdateList() const { return m_FixedUpdateNode.IsInList(); }

protected:
    ~ConstantForce() override;

private:
    Settings m_Settings;
    // Carries the list membership itself, so it has to be unlinked before this object's memory
    // goes away.
    ListNode m_FixedUpdateNode;
};
