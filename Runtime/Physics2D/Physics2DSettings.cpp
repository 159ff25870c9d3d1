#include "Runtime/Physics2D/Physics2DSettings.h"

#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kSmallestSetting = 0.0001f;
constexpr float kLargestSetting = 1000000.0f;

// The library's compiled sleep rule, in the settings' units.
constexpr float kLibraryTimeToSleep = 0.5f;
constexpr float kLibraryLinearSleepTolerance = 0.01f;
constexpr float kLibraryAngularSleepToleranceDegrees = 2.0f;

Physics2DTuning g_Tuning;

// A NaN is not ordered by clamp, so it takes the default instead.
float ClampSetting(float value, float fallback, float low, float high)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// The world's gravity from the stored one; a component that is not finite takes the default.
Vector2f FiniteGravity(const Vector2f& gravity)
{
    const Physics2DSettings::Settings defaults;
    return Vector2f(std::isfinite(gravity.x) ? gravity.x : defaults.gravity.x,
                    std::isfinite(gravity.y) ? gravity.y : defaults.gravity.y);
}

void MakeConsistent(Physics2DSettings::Settings& s, int32_t instanceID)
{
    const Physics2DSettings::Settings defaults;
    s.velocityIterations = std::clamp(s.velocityIterations, 1, Physics2DSettings::kLargestIterationCount);
    s.positionIterations = std::clamp(s.positionIterations, 1, Physics2DSettings::kLargestIterationCount);
    s.minPenetrationForPenalty =
        ClampSetting(s.minPenetrationForPenalty, defaults.minPenetrationForPenalty, 0.0001f, 1.0f);
    float* const ranged[] = {&s.velocityThreshold,          &s.maxLinearCorrection, &s.maxAngularCorrection,
                             &s.maxTranslationSpeed,        &s.maxRotationSpeed,    &s.baumgarteScale,
                             &s.baumgarteTimeOfImpactScale, &s.timeToSleep,         &s.linearSleepTolerance,
                             &s.angularSleepTolerance};
    const float* const fallbacks[] = {&defaults.velocityThreshold,          &defaults.maxLinearCorrection,
                                      &defaults.maxAngularCorrection,       &defaults.maxTranslationSpeed,
                                      &defaults.maxRotationSpeed,           &defaults.baumgarteScale,
                                      &defaults.baumgarteTimeOfImpactScale, &defaults.timeToSleep,
                                      &defaults.linearSleepTolerance,       &defaults.angularSleepTolerance};
    for (size_t i = 0; i < std::size(ranged); ++i)
    {
        *ranged[i] = ClampSetting(*ranged[i], *fallbacks[i], kSmallestSetting, kLargestSetting);
    }
    s.gravity = FiniteGravity(s.gravity);
    // The matrix is indexed by layer, so one of another size is brought to 32 entries; added
    // layers collide with everything.
    if (s.layerCollisionMatrix.size() != size_t(Physics2DSettings::kLayerCount))
    {
        WarningStringObject(
            FormatString("The 2D layer collision matrix holds %zu entries instead of %d; it is %s "
                         "to %d (added layers collide with every layer).",
                         s.layerCollisionMatrix.size(), Physics2DSettings::kLayerCount,
                         s.layerCollisionMatrix.size() < size_t(Physics2DSettings::kLayerCount) ? "padded" : "cut",
                         Physics2DSettings::kLayerCount)
                .c_str(),
            instanceID);
        s.layerCollisionMatrix.resize_initialized(size_t(Physics2DSettings::kLayerCount), kAllLayers);
    }
}

// The checked read fills a local record through the class's own field list.
struct SettingsReader
{
    Physics2DSettings::Settings& settings;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        settings.Transfer(transfer);
    }
};
} // namespace

Physics2DSettings::Settings::Settings()
    : layerCollisionMatrix(kMemPhysics2D)
{
    layerCollisionMatrix.resize_initialized(size_t(kLayerCount), kAllLayers);
}

bool Physics2DSettings::Settings::operator==(const Settings& o) const
{
    return std::equal(layerCollisionMatrix.begin(), layerCollisionMatrix.end(), o.layerCollisionMatrix.begin(),
                      o.layerCollisionMatrix.end()) &&
           defaultMaterial == o.defaultMaterial && gravity == o.gravity && velocityIterations == o.velocityIterations &&
           positionIterations == o.positionIterations && velocityThreshold == o.velocityThreshold &&
           maxLinearCorrection == o.maxLinearCorrection && maxAngularCorrection == o.maxAngularCorrection &&
           maxTranslationSpeed == o.maxTranslationSpeed && maxRotationSpeed == o.maxRotationSpeed &&
           minPenetrationForPenalty == o.minPenetrationForPenalty && baumgarteScale == o.baumgarteScale &&
           baumgarteTimeOfImpactScale == o.baumgarteTimeOfImpactScale && timeToSleep == o.timeToSleep &&
           linearSleepTolerance == o.linearSleepTolerance && angularSleepTolerance == o.angularSleepTolerance &&
           raycastsHitTriggers == o.raycastsHitTriggers && raycastsStartInColliders == o.raycastsStartInColliders &&
           changeStopsCallbacks == o.changeStopsCallbacks;
}

template <class TransferT>
void Physics2DSettings::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(gravity, "m_Gravity");
    transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(velocityIterations, "m_VelocityIterations");
    transfer.Transfer(positionIterations, "m_PositionIterations");
    transfer.Transfer(velocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(maxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(maxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(maxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(maxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(minPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(baumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(baumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(timeToSleep, "m_TimeToSleep");
    transfer.Transfer(linearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(angularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(raycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(changeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    transfer.Transfer(layerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}

Physics2DSettings::Physics2DSettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

void Physics2DSettings::InitializeClass()
{
    GetGlobalCallbacks().didUnloadScene.Register(&RecreatePhysics2DWorld);
    CreatePhysics2DWorld();
}

void Physics2DSettings::CleanupClass()
{
    DestroyPhysics2DWorld();
    GetGlobalCallbacks().didUnloadScene.Unregister(&RecreatePhysics2DWorld);
}

void Physics2DSettings::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    // The project managers' load runs no consistency check, so the stored values are made
    // consistent here before they reach the world.
    MakeConsistent(m_Settings, GetInstanceID());
    ApplyGravity();
    ApplyPhysics2DTuning(m_Settings);
}

void Physics2DSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    MakeConsistent(m_Settings, GetInstanceID());
}

void Physics2DSettings::Reset()
{
    GlobalGameManager::Reset();
    m_Settings = Settings();
    ApplyPhysics2DTuning(m_Settings);
}

template <class TransferT>
void Physics2DSettings::Transfer(TransferT& transfer)
{
    m_Settings.Transfer(transfer);
}

void Physics2DSettings::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Physics2DSettings::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Physics2DSettings::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Physics2DSettings::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Physics2DSettings::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record the checked read finds corrupt part-way leaves every stored value as it was.
void Physics2DSettings::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Settings read = m_Settings;
    SettingsReader reader{read};
    transfer.TransferRoot(reader, GetClassName());
    if (!transfer.IsCorrupt())
    {
        m_Settings = std::move(read);
    }
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Settings.gravity = gravity;
    ApplyGravity();
}

void Physics2DSettings::ApplyGravity() const
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
    {
        return;
    }
    const Vector2f gravity = FiniteGravity(m_Settings.gravity);
    const Vector2f library = ToLibrary(gravity);
    world->SetGravity(b2Vec2(library.x, library.y));
    if (gravity.x == 0.0f && gravity.y == 0.0f)
    {
        return;
    }
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
        {
            body->SetAwake(true);
        }
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t a, int32_t b) const
{
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    {
        ErrorString(
            FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1)
                .c_str());
        return false;
    }
    const dynamic_array<uint32_t>& matrix = m_Settings.layerCollisionMatrix;
    // A pair is ignored when either entry says so, so the answer does not depend on the order in
    // which the two fixtures are asked about.
    const bool aCollides = size_t(a) >= matrix.size() || ((matrix[size_t(a)] >> b) & 1u) != 0;
    const bool bCollides = size_t(b) >= matrix.size() || ((matrix[size_t(b)] >> a) & 1u) != 0;
    return !(aCollides && bCollides);
}

Physics2DSettings* GetPhysics2DSettings()
{
    // The class is final, so its id names it exactly; the contact filter asks for every new pair.
    GameManager* manager = GetManagerBySlot(kPhysics2DSettingsSlot);
    return manager != nullptr && manager->ClassIDOfInstance() == Physics2DSettings::kClassID
               ? static_cast<Physics2DSettings*>(manager)
               : nullptr;
}

void ApplyPhysics2DTuning(const Physics2DSettings::Settings& settings)
{
    g_Tuning.polygonRadius = settings.minPenetrationForPenalty;
    g_Tuning.velocityThreshold = settings.velocityThreshold;
    g_Tuning.timeToSleep = settings.timeToSleep;
    g_Tuning.linearSleepTolerance = settings.linearSleepTolerance;
    g_Tuning.angularSleepTolerance = settings.angularSleepTolerance * kPhysics2DDegreesToRadians;
    g_Tuning.useLibrarySleeping = settings.timeToSleep == kLibraryTimeToSleep &&
                                  settings.linearSleepTolerance == kLibraryLinearSleepTolerance &&
                                  settings.angularSleepTolerance == kLibraryAngularSleepToleranceDegrees;
    if (b2World* world = GetPhysics2DWorld())
    {
        world->SetAllowSleeping(g_Tuning.useLibrarySleeping);
    }
}

const Physics2DTuning& GetPhysics2DTuning()
{
    return g_Tuning;
}

// For the record tests and fuzz targets, which generate the stored tree from the class's fields.
template void Physics2DSettings::Transfer(BinaryWriteTransfer&);
template void Physics2DSettings::Transfer(BinaryReadTransfer&);
template void Physics2DSettings::Transfer(SwappedReadTransfer&);
template void Physics2DSettings::Transfer(SafeReadTransfer&);
template void Physics2DSettings::Transfer(TypeTreeTransfer&);
template void Physics2DSettings::Transfer(RemapTransfer&);
