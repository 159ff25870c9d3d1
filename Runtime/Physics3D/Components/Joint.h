#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

namespace VorlaPhys
{
class Joint;
}

namespace Vorla
{
// The base of the 3D joints: one kit joint, owned, whose user data is this component. The concrete
// joints build it; the base answers what the step's joint-break reports need.
class Joint : public Component
{
public:
    static constexpr int32_t kClassID = 57;

    explicit Joint(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VorlaPhys::Joint* GetKitJoint() const { return m_Joint; }

    // Takes ownership; the previous kit joint is released.
    void SetKitJoint(VorlaPhys::Joint* joint);

    // The force and torque the joint applied in the last step; zero without a kit joint.
    void GetConstraintForce(Vector3f& force, Vector3f& torque) const;

protected:
    ~Joint() override;

private:
    VorlaPhys::Joint* m_Joint = nullptr;
};
} // namespace Vorla
