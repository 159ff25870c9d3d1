/*
 * Declares a joint whose fields hold the authored settings, angles in degrees, while a kit D6
 * joint, when there is one, holds a converted copy. The limit getters read the fields, so they
 * show the clamped stored values and not the slightly narrower angles the kit receives. The
 * private Clamp methods keep the fields in range, and the Apply methods then carry them to the
 * kit.
 */
#pragma once

#include "Runtime/Physics3D/Components/Joint.h"
#include "Runtime/Physics3D/Components/JointRecords.h"

namespace VorlaPhys
{
// A forward declaration is enough, as only a pointer to it appears here.
class D6Joint;
}

namespace Vorla
{
// A ball joint with limited twist about the axis and limited swing about the swing axis and the
// axis perpendicular to both, with soft limits and optional projection: ragdoll limbs.
class CharacterJoint final : public Joint
{
public:
    static constexpr int32_t kClassID = 144;

    explicit CharacterJoint(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void ComputeWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;

    void SetSwingAxis(const Vector3f& axis);
    // Setting either twist limit may exchange the two angles, so both getters can change after one
    // call.
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    void SetEnableProjection(bool enable);
    void SetProjectionDistance(float distance);
    void SetProjectionAngle(float angle);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }

    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }

    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }

    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }

    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }

    const SoftJointLimitSpring& GetTwistLimitSpring() const { return m_TwistLimitSpring; }

    const SoftJointLimitSpring& GetSwingLimitSpring() const { return m_SwingLimitSpring; }

    bool GetEnableProjection() const { return m_EnableProjection; }

    float GetProjectionDistance() const { return m_ProjectionDistance; }

    float GetProjectionAngle() const { return m_ProjectionAngle; }

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~CharacterJoint() override = default;

private:
    VorlaPhys::D6Joint* KitD6() const;
    // True when the two twist limits were exchanged.
    bool ClampTwistLimits();
    void ClampSwingLimits();
    // The Apply methods do nothing while there is no kit joint; the fields then wait for
    // CreateJoint.
    void ApplyTwistLimit(bool low);
    void ApplySwingLimit(bool first);
    void ApplyProjection();

    // ComputeWorldFrame derives the joint's frame from this axis.
    Vector3f m_SwingAxis = Vector3f(0, 1, 0);
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection = false;
    // The projection tolerances stay 0 until Reset, a setter or loaded data supplies them; Reset
    // uses 0.1 and 180 degrees.
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;
};
} // namespace Vorla
