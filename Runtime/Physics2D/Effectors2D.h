#pragma once

// The four effector kinds. The area, point and surface effectors draw from their own generator,
// which every effector starts from the same state; the stored settings are repaired after a load.
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Physics2D/Effector2D.h"

// Values of "m_ForceTarget" and "m_ForceSource".
enum EffectorForceTarget2D : uint8_t
{
    kEffectorForceRigidbody = 0, // at the body's centre of mass
    kEffectorForceCollider = 1,  // at the centre of the fixture's bounding box
};

enum EffectorForceMode2D : uint8_t
{
    kEffectorForceConstant = 0,
    kEffectorForceInverseLinear = 1,
    kEffectorForceInverseSquared = 2,
};

// The generator's unit draw, in [0, 1).
float DrawEffectorUnitRandom(RandomGenerator& random);

// Pushes whatever touches its colliders in one direction, with optional drag.
class AreaEffector2D final : public Effector2D
{
public:
    static constexpr int32_t kClassID = 249;

    struct Settings
    {
        bool useGlobalAngle = false;
        float forceAngle = 0.0f; // degrees
        float forceMagnitude = 10.0f;
        float forceVariation = 0.0f;
        float drag = 0.0f;
        float angularDrag = 0.0f;
        uint8_t forceTarget = kEffectorForceRigidbody;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AreaEffector2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void UpdateEffector(float fixedDelta) override;

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

    const RandomGenerator& GetRandom() const { return m_Random; }

protected:
    ~AreaEffector2D() override = default;

private:
    Settings m_Settings;
    RandomGenerator m_Random;
};

// Attracts or repels from a point, constantly or falling off with distance.
class PointEffector2D final : public Effector2D
{
public:
    static constexpr int32_t kClassID = 250;

    struct Settings
    {
        float forceMagnitude = -10.0f;
        float forceVariation = 0.0f;
        float distanceScale = 1.0f;
        float drag = 0.0f;
        float angularDrag = 0.0f;
        uint8_t forceSource = kEffectorForceRigidbody;
        uint8_t forceTarget = kEffectorForceRigidbody;
        uint8_t forceMode = kEffectorForceConstant;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit PointEffector2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void UpdateEffector(float fixedDelta) override;

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

    const RandomGenerator& GetRandom() const { return m_Random; }

protected:
    ~PointEffector2D() override = default;

private:
    Settings m_Settings;
    RandomGenerator m_Random;
};

// One-way platforms and platform sides without friction or bounce; decided once per contact.
class PlatformEffector2D final : public Effector2D
{
public:
    static constexpr int32_t kClassID = 251;

    struct Settings
    {
        bool useOneWay = true;
        bool useSideFriction = false;
        bool useSideBounce = false;
        float sideAngleVariance = 0.0f; // degrees

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit PlatformEffector2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void OnContactBegin(EffectorContact& record) override;

    bool KeepsContactRecords() const override { return false; }

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~PlatformEffector2D() override = default;

private:
    Settings m_Settings;
};

// Drives touching bodies along its surface like a conveyor belt.
class SurfaceEffector2D final : public Effector2D
{
public:
    static constexpr int32_t kClassID = 252;

    struct Settings
    {
        float speed = 1.0f;
        float speedVariation = 0.0f;
        float forceScale = 0.1f;
        bool useContactForce = false;
        bool useFriction = true;
        bool useBounce = true;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit SurfaceEffector2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void OnContactBegin(EffectorContact& record) override;
    void UpdateEffector(float fixedDelta) override;

    const Settings& GetSettings() const { return m_Settings; }

    void SetSettings(const Settings& settings) { m_Settings = settings; }

protected:
    ~SurfaceEffector2D() override = default;

private:
    Settings m_Settings;
    RandomGenerator m_Random;
};
