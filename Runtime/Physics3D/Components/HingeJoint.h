#pragma once

#include "Runtime/Physics3D/Components/Joint.h"
#include "Runtime/Physics3D/Components/JointRecords.h"

namespace Vorla
{
// Lets the two bodies turn about the axis only, with optional limits and either a motor or a
// spring towards a target angle. Without the spring the kit joint is a revolute one; with it, a
// D6 joint with only the twist movable. While motor and spring are both on there is no kit joint.
class HingeJoint final : public Joint
{
public:
    static constexpr int32_t kClassID = 59;

    explicit HingeJoint(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CheckConsistency() override;
    void CreateJoint() override;

    void SetUseLimits(bool use);
    void SetLimits(const JointLimits& limits);
    void SetUseMotor(bool use);
    void SetMotor(const JointMotor& motor);
    void SetUseSpring(bool use);
    void SetSpring(const JointSpring& spring);

    bool GetUseLimits() const { return m_UseLimits; }

    bool GetUseMotor() const { return m_UseMotor; }

    bool GetUseSpring() const { return m_UseSpring; }

    const JointLimits& GetLimits() const { return m_Limits; }

    const JointMotor& GetMotor() const { return m_Motor; }

    const JointSpring& GetSpring() const { return m_Spring; }

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~HingeJoint() override = default;

private:
    // True when the kit joint is of the kind the spring switch asks for.
    bool KitJointMatchesSpring() const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};
} // namespace Vorla
