#pragma once

// The five 2D joint kinds. Each fills one library joint definition from its stored settings and
// repairs those settings after a load. Angles are degrees, angular motor speeds degrees per second.
#include "Runtime/Physics2D/Joint2D.h"

#include <cstddef>

class b2World;

struct JointMotor2D
{
    float motorSpeed = 0.0f;
    float maximumMotorForce = 10000.0f;

    static const char* GetTypeString() { return "JointMotor2D"; }

    static constexpr size_t kMinimumSerializedSize = 8;

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct JointAngleLimits2D
{
    float lowerAngle = 0.0f;
    float upperAngle = 359.0f;

    static const char* GetTypeString() { return "JointAngleLimits2D"; }

    static constexpr size_t kMinimumSerializedSize = 8;

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct JointTranslationLimits2D
{
    float lowerTranslation = 0.0f;
    float upperTranslation = 0.0f;

    static const char* GetTypeString() { return "JointTranslationLimits2D"; }

    static constexpr size_t kMinimumSerializedSize = 8;

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// Records of version 1 store the axis as "m_LocalAxis" in place of the angle.
struct JointSuspension2D
{
    float dampingRatio = 0.7f;
    float frequency = 2.0f;
    float angle = 90.0f;

    static const char* GetTypeString() { return "JointSuspension2D"; }

    static constexpr size_t kMinimumSerializedSize = 12;

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// The relative rest angle a hinge or slider was first built with, kept across rebuilds that do not
// ask for a reset.
struct SavedReferenceAngle
{
    float angle = 0.0f; // radians
    bool saved = false;
};

// Keeps the anchors at one distance, or (max-distance-only) at most that distance.
class DistanceJoint2D final : public AnchoredJoint2D
{
public:
    static constexpr int32_t kClassID = 232;

    struct Settings
    {
        float distance = 1.0f;
        bool maxDistanceOnly = false;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit DistanceJoint2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void CreateJoint() override;

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~DistanceJoint2D() override = default;

private:
    Settings m_Settings;
};

// Lets the bodies turn about the shared anchor, with an optional motor and angle limits.
class HingeJoint2D final : public AnchoredJoint2D
{
public:
    static constexpr int32_t kClassID = 233;

    struct Settings
    {
        bool useMotor = false;
        JointMotor2D motor;
        bool useLimits = false;
        JointAngleLimits2D angleLimits;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit HingeJoint2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void CreateJoint() override;
    void DestroyJoint(bool resetReferenceAngle) override;

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~HingeJoint2D() override = default;

private:
    Settings m_Settings;
    SavedReferenceAngle m_ReferenceAngle;
};

// Lets the bodies slide along one axis of the own body, with an optional motor and limits.
class SliderJoint2D final : public AnchoredJoint2D
{
public:
    static constexpr int32_t kClassID = 234;

    struct Settings
    {
        float angle = 0.0f;
        bool useMotor = false;
        JointMotor2D motor;
        bool useLimits = false;
        JointTranslationLimits2D translationLimits;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit SliderJoint2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void CreateJoint() override;
    void DestroyJoint(bool resetReferenceAngle) override;

    // Hands the library the limits for the coming step. The library moves the bodies onto a limit
    // in one step however far away it lies, and its limit correction diverges while the anchors are
    // off the axis; so the limits take part only once the anchors lie on the axis, and reach at most
    // a short way past the present translation, which brings the bodies onto them step by step.
    void PrepareLimitsForStep();

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~SliderJoint2D() override = default;

private:
    Settings m_Settings;
    SavedReferenceAngle m_ReferenceAngle;
};

// Runs PrepareLimitsForStep on every slider joint of the world; the fixed step calls it before the
// world steps.
void PrepareSliderLimitsForStep(b2World& world);

// Pulls the anchors towards a rest distance like a damped spring; rigid at frequency 0.
class SpringJoint2D final : public AnchoredJoint2D
{
public:
    static constexpr int32_t kClassID = 231;

    struct Settings
    {
        float distance = 1.0f;
        float dampingRatio = 0.0f;
        float frequency = 1.0f; // hertz

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit SpringJoint2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void CreateJoint() override;

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~SpringJoint2D() override = default;

private:
    Settings m_Settings;
};

// A wheel on a sprung suspension axis with an optional motor; only ever built against a connected
// rigid body, never the ground body.
class WheelJoint2D final : public AnchoredJoint2D
{
public:
    static constexpr int32_t kClassID = 235;

    struct Settings
    {
        JointSuspension2D suspension;
        bool useMotor = false;
        JointMotor2D motor;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit WheelJoint2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void CreateJoint() override;

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~WheelJoint2D() override = default;

private:
    Settings m_Settings;
};
