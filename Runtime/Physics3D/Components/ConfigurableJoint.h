#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics3D/Components/Joint.h"
#include "Runtime/Physics3D/Components/JointRecords.h"

namespace VorlaPhys
{
class D6Joint;
}

namespace Vorla
{
// The six degrees of freedom of a D6 kit joint, each locked, limited or free, with soft or hard
// limits, six drives towards a target pose and velocities, projection, axes given in world space
// and the two bodies swapped.
class ConfigurableJoint final : public Joint
{
public:
    static constexpr int32_t kClassID = 153;

    enum Motion
    {
        kLocked = 0,
        kLimited = 1,
        kFree = 2,
    };

    explicit ConfigurableJoint(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void RefreshFrames(int32_t parts) override;
    void ComputeWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;

    void SetSecondaryAxis(const Vector3f& axis);
    // Hands every setting to the kit joint.
    void ApplySettings();

    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

    // The stored settings; a change reaches the kit with the next ApplySettings.
    int32_t m_XMotion = kFree;
    int32_t m_YMotion = kFree;
    int32_t m_ZMotion = kFree;
    int32_t m_AngularXMotion = kFree;
    int32_t m_AngularYMotion = kFree;
    int32_t m_AngularZMotion = kFree;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive;
    JointDrive m_YDrive;
    JointDrive m_ZDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_AngularXDrive;
    JointDrive m_SlerpDrive;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 180.0f;
    int32_t m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation = Quaternionf::identity();
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~ConfigurableJoint() override = default;

private:
    VorlaPhys::D6Joint* KitD6() const;
    void ClampLimits();
    void ExchangeLocalPoses();

    Vector3f m_SecondaryAxis = Vector3f(0, 1, 0);
};
} // namespace Vorla
