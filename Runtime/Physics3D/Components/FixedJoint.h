#pragma once

#include "Runtime/Physics3D/Components/Joint.h"

namespace Vorla
{
// Welds the two bodies in the relative pose they have when the joint is set up.
class FixedJoint final : public Joint
{
public:
    static constexpr int32_t kClassID = 138;

    explicit FixedJoint(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    void CreateJoint() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~FixedJoint() override = default;
};

// Keeps the distance between the two anchors inside a band, pulling back with a spring.
class SpringJoint final : public Joint
{
public:
    static constexpr int32_t kClassID = 145;

    explicit SpringJoint(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    void CreateJoint() override;

    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetSpring(float spring);
    void SetDamper(float damper);

    float GetMinDistance() const { return m_MinDistance; }

    float GetMaxDistance() const { return m_MaxDistance; }

    float GetSpring() const { return m_Spring; }

    float GetDamper() const { return m_Damper; }

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~SpringJoint() override = default;

private:
    void ApplySpring();

    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 10.0f;
    float m_Damper = 0.2f;
};
} // namespace Vorla
