#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

// The project's 2D physics configuration (manager slot 16): gravity, the default material, the
// solver's iterations and tuning values, the query and callback switches and the 32 x 32 layer
// collision matrix. Loading it applies gravity to the world and the tuning to the module.
class Physics2DSettings final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 19;
    static constexpr int32_t kLayerCount = 32;
    // Each step runs every iteration, so a stored count is bounded to keep one step's time bounded.
    static constexpr int32_t kLargestIterationCount = 1000;

    // The stored record; the matrix first, as the object holds it.
    struct Settings
    {
        Settings();

        dynamic_array<uint32_t> layerCollisionMatrix;
        PPtr<PhysicsMaterial2D> defaultMaterial;
        Vector2f gravity{0.0f, -9.81f};
        int32_t velocityIterations = 8;
        int32_t positionIterations = 3;
        float velocityThreshold = 1.0f;
        float maxLinearCorrection = 0.2f;
        float maxAngularCorrection = 8.0f; // degrees
        float maxTranslationSpeed = 100.0f;
        float maxRotationSpeed = 360.0f; // degrees
        float minPenetrationForPenalty = 0.01f;
        float baumgarteScale = 0.2f;
        float baumgarteTimeOfImpactScale = 0.75f;
        float timeToSleep = 0.5f;
        float linearSleepTolerance = 0.01f;
        float angularSleepTolerance = 2.0f; // degrees per second
        bool raycastsHitTriggers = true;
        bool raycastsStartInColliders = true;
        bool changeStopsCallbacks = false;

        bool operator==(const Settings& other) const;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit Physics2DSettings(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Settings& GetSettings() const { return m_Settings; }

    const Vector2f& GetGravity() const { return m_Settings.gravity; }

    void SetGravity(const Vector2f& gravity);
    // Gives the world the stored gravity; a gravity other than (0, 0) wakes every dynamic body
    // whose gravity scale is not 0.
    void ApplyGravity() const;

    // True when the two layers must not collide: when either matrix entry says so.
    bool GetIgnoreLayerCollision(int32_t a, int32_t b) const;

    // For the module's own tuning tests and tools; the stored record otherwise comes from files.
    Settings& EditSettings() { return m_Settings; }

protected:
    ~Physics2DSettings() override = default;

private:
    Settings m_Settings;
};

// The settings of manager slot 16; none before the project managers are loaded.
Physics2DSettings* GetPhysics2DSettings();

// The solver tuning as the module applies it. Every value of the settings is kept; what Debian's
// Box2D takes at run time is applied: the skin radius of the shapes the module builds, the
// restitution threshold of its fixtures and the sleep rule when it differs from the compiled one.
struct Physics2DTuning
{
    float polygonRadius = 0.01f;
    float velocityThreshold = 1.0f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 0.034906585f; // radians per second
    // The world's own sleeping runs only while the three sleep values equal the library's.
    bool useLibrarySleeping = true;
};

// Copies the settings into the module's tuning and switches the world's sleeping to match.
void ApplyPhysics2DTuning(const Physics2DSettings::Settings& settings);
const Physics2DTuning& GetPhysics2DTuning();
