#include "Runtime/Physics3D/Components/Joint.h"

#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"

namespace Vorla
{
Joint::Joint(MemLabelIdentifier label)
    : Component(label)
{
}

Joint::~Joint()
{
    SetKitJoint(nullptr);
}

void Joint::SetKitJoint(VorlaPhys::Joint* joint)
{
    if (m_Joint != nullptr && m_Joint != joint)
    {
        m_Joint->release();
    }
    m_Joint = joint;
    if (m_Joint != nullptr)
    {
        m_Joint->userData = this;
    }
}

void Joint::GetConstraintForce(Vector3f& force, Vector3f& torque) const
{
    force = Vector3f::zero;
    torque = Vector3f::zero;
    if (m_Joint != nullptr && m_Joint->getConstraint() != nullptr)
    {
        m_Joint->getConstraint()->getForce(force, torque);
    }
}
} // namespace Vorla
