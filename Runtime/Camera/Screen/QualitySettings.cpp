/*
 * Holds the list of quality levels and the index of the one in effect, and pushes that level's
 * values to textures, skinning, LOD and, on some level changes, the screen. Loading settles the
 * index, from a stored preference if a reader is installed, and applies the level; scene loads and
 * manager reloads apply it again through callbacks. Shadow distance and vsync count are not pushed
 * by ApplySettings but read from the current level on request.
 */
#include "Runtime/Camera/Screen/QualitySettings.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
IntPreferenceReader g_QualityPreferenceReader = nullptr;

void ApplyCurrentQualityAfterLoad()
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
    {
        // There is no earlier level to compare with, so the screen is left alone.
        settings->ApplySettings(-1, false);
    }
}

void InitializeQualitySettingsClass()
{
    // A scene load and a reload of the project managers both re-apply the level in effect.
    GetGlobalCallbacks().didLoadScene.Register(&ApplyCurrentQualityAfterLoad);
    GetGlobalCallbacks().managersLoaded.Register(&ApplyCurrentQualityAfterLoad);
}

void CleanupQualitySettingsClass()
{
    GetGlobalCallbacks().didLoadScene.Unregister(&ApplyCurrentQualityAfterLoad);
    GetGlobalCallbacks().managersLoaded.Unregister(&ApplyCurrentQualityAfterLoad);
}

// The constant exists for the side effect of its initialiser, which registers the class during
// static initialisation.
const bool g_QualitySettingsProvided = []
{
    RegisterClassImplementation(QualitySettings::kClassID,
                                ClassImplementation{&ProduceObject<QualitySettings>, int32_t(sizeof(QualitySettings)),
                                                    &InitializeQualitySettingsClass, nullptr,
                                                    &CleanupQualitySettingsClass});
    return true;
}();

// The rows below fill these fields by position, and neighbours often share a type, so a swapped
// pair would still compile. Adding or moving a field means changing each row in the same way.
struct BuiltinQualityRow
{
    const char* name;
    int32_t pixelLightCount;
    int32_t shadows;
    int32_t shadowResolution;
    int32_t shadowCascades;
    float shadowDistance;
    int32_t blendWeights;
    int32_t textureQuality;
    int32_t anisotropicTextures;
    int32_t antiAliasing;
    int32_t vSyncCount;
    bool softParticles;
    bool highEnd; // soft vegetation, realtime reflection probes, billboards facing the camera
    float lodBias;
    int32_t particleRaycastBudget;
};

constexpr BuiltinQualityRow kBuiltinQualityRows[kQualityLevelCount] = {
    {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
    {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
    {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
    {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
    {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
    {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
};

// Built on first use and kept until the program ends, so GetCurrent can hand out a reference to
// it.
const QualitySetting& FallbackQualitySetting()
{
    static const QualitySetting good = GetBuiltinQualitySetting(kQualityGood);
    return good;
}
} // namespace

// The level is the row's position in the table. Settings without a column, such as
// shadowProjection and maximumLODLevel, keep the defaults of QualitySetting.
QualitySetting GetBuiltinQualitySetting(int32_t level)
{
    assert(level >= 0 && level < kQualityLevelCount);
    const BuiltinQualityRow& row = kBuiltinQualityRows[level];
    QualitySetting setting;
    setting.name = row.name;
    setting.pixelLightCount = row.pixelLightCount;
    setting.shadows = row.shadows;
    setting.shadowResolution = row.shadowResolution;
    setting.shadowCascades = row.shadowCascades;
    setting.shadowDistance = row.shadowDistance;
    setting.blendWeights = row.blendWeights;
    setting.textureQuality = row.textureQuality;
    setting.anisotropicTextures = row.anisotropicTextures;
    setting.antiAliasing = row.antiAliasing;
    setting.vSyncCount = row.vSyncCount;
    setting.softParticles = row.softParticles;
    setting.softVegetation = row.highEnd;
    setting.realtimeReflectionProbes = row.highEnd;
    setting.billboardsFaceCameraPosition = row.highEnd;
    setting.lodBias = row.lodBias;
    setting.particleRaycastBudget = row.particleRaycastBudget;
    return setting;
}

// Pulls bad values into range instead of rejecting the level. Repairing a level twice gives the
// same result as repairing it once.
void QualitySetting::Repair()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = std::clamp(shadowProjection, 0, 1);
    shadowCascades = std::clamp(shadowCascades, 1, 4);
    // Three is lowered to two, so the count ends up as 1, 2 or 4.
    if (shadowCascades == 3)
    {
        shadowCascades = 2;
    }
    // Rounds down to 0, 2, 4 or 8 samples: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
    // Negative values become 0.
    if (antiAliasing <= 1)
    {
        antiAliasing = 0;
    }
    else if (antiAliasing <= 3)
    {
        antiAliasing = 2;
    }
    else if (antiAliasing <= 7)
    {
        antiAliasing = 4;
    }
    else
    {
        antiAliasing = 8;
    }
    // NaN would pass a "negative" test and reach every shadow comparison.
    if (!(shadowDistance >= 0.0f))
    {
        shadowDistance = 0.0f;
    }
    blendWeights = std::clamp(blendWeights, 1, 4);
    // As with the cascades, 3 goes down to 2, which leaves 1, 2 or 4.
    if (blendWeights == 3)
    {
        blendWeights = 2;
    }
    textureQuality = std::clamp(textureQuality, 0, 10);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 3);
    vSyncCount = std::clamp(vSyncCount, 0, 2);
    // Written as a negation so that NaN, which is not greater than anything, also becomes 0.
    if (!(lodBias > 0.0f))
    {
        lodBias = 0.0f;
    }
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    // Emptied first, so that a second Reset does not append another set of levels.
    m_QualitySettings.clear();
    for (int32_t level = 0; level < kQualityLevelCount; ++level)
    {
        m_QualitySettings.push_back(GetBuiltinQualitySetting(level));
    }
    m_CurrentQuality = kQualityFantastic;
}

void QualitySettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // The list is filled before the index is clamped. With no levels the upper bound would be -1,
    // below the lower bound of 0, and std::clamp does not allow that.
    if (m_QualitySettings.empty())
    {
        m_QualitySettings.push_back(GetBuiltinQualitySetting(kQualityGood));
    }
    for (QualitySetting& level : m_QualitySettings)
    {
        level.Repair();
    }
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
}

void QualitySettings::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    // The list must not be empty, or min(preference, count - 1) would select -1.
    if (m_QualitySettings.empty())
    {
        m_QualitySettings.push_back(GetBuiltinQualitySetting(kQualityGood));
    }
    int32_t chosen = m_CurrentQuality;
    if (g_QualityPreferenceReader != nullptr)
    {
        chosen = g_QualityPreferenceReader(kPreferenceKey, m_CurrentQuality);
    }
    // An index outside the list goes to the nearest level: with 6 levels, 9 becomes 5 and -3
    // becomes 0. This matters when a stored preference no longer fits the project's list.
    m_CurrentQuality = chosen < 0 ? 0 : std::min(chosen, int32_t(m_QualitySettings.size()) - 1);
    ApplySettings(-1, false);
}

// Being const, it cannot mend a bad index, so it answers with the built-in level instead. The
// reference usually points into the list and is valid only until the list changes.
const QualitySetting& QualitySettings::GetCurrent() const
{
    if (m_CurrentQuality < 0 || m_CurrentQuality >= int32_t(m_QualitySettings.size()))
    {
        return FallbackQualitySetting();
    }
    return m_QualitySettings[size_t(m_CurrentQuality)];
}

// Unlike GetCurrent, this mends the list and the index first, so an edit lands in a stored level
// and not in the shared fallback.
QualitySetting& QualitySettings::GetCurrentForEditing()
{
    if (m_QualitySettings.empty())
    {
        m_QualitySettings.push_back(GetBuiltinQualitySetting(kQualityGood));
    }
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
    return m_QualitySettings[size_t(m_CurrentQuality)];
}

// Applies the level that m_CurrentQuality already names, so a caller changes the index first and
// passes the old one as previous. That value is used only when compare is true.
void QualitySettings::ApplySettings(int32_t previous, bool compare)
{
    const QualitySetting& current = GetCurrent();
    // Skips the call when the limit already holds, as when a scene load applies the same level
    // again.
    if (current.textureQuality != Texture::GetMasterTextureLimit())
    {
        Texture::SetMasterTextureLimit(current.textureQuality, true);
    }
    Texture::SetAnisotropicFiltering(current.anisotropicTextures);
    SkinnedMeshRenderer::SetQualityBonesPerVertex(current.blendWeights);
    if (LODGroupManager* manager = GetLODGroupManager())
    {
        manager->SetLODBias(current.lodBias);
        manager->SetMaximumLODLevel(current.maximumLODLevel);
    }
    // The rest is for a switch between two levels of the list. After a load there is none, and the
    // screen keeps its mode.
    if (!compare || previous < 0 || previous >= int32_t(m_QualitySettings.size()))
    {
        return;
    }
    const QualitySetting& before = m_QualitySettings[size_t(previous)];
    ScreenManager* screen = GetScreenManagerPtr();
    // A change in either value reaches the screen as a new resolution request, even though the
    // size stays the same.
    if (screen != nullptr && (before.antiAliasing != current.antiAliasing || before.vSyncCount != current.vSyncCount))
    {
        // A value of -1 means that nothing has been requested. A request still waiting is
        // repeated, so it is not replaced by the old size: with 1280 requested and a current width
        // of 1920, 1280 is asked for; with -1, 1920 is.
        const auto orCurrent = [](int32_t requested, int32_t value)
        {
            return requested == -1 ? value : requested;
        };
        screen->RequestResolution(
            orCurrent(screen->GetRequestedWidth(), screen->GetWidth()),
            orCurrent(screen->GetRequestedHeight(), screen->GetHeight()),
            orCurrent(screen->GetRequestedFullScreen(), screen->GetFullscreen() ? 1 : 0),
            orCurrent(screen->GetRequestedRefreshRate(), screen->GetCurrentResolution().refreshRate));
    }
}

// Null when the slot's manager is missing or of another class, so callers have to test the result.
QualitySettings* GetQualitySettingsPtr()
{
    return dynamic_cast<QualitySettings*>(GetManagerBySlot(kQualitySettingsSlot));
}

// The manager must already exist. Code that can run without it uses GetQualitySettingsPtr.
QualitySettings& GetQualitySettings()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    assert(settings != nullptr);
    return *settings;
}

float GetShadowDistance()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().shadowDistance : 0.0f;
}

void SetShadowDistance(float value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
    {
        // Negative values and NaN both fail the comparison and are stored as 0, in line with
        // Repair. The edit goes into the level itself, so it is still there when that level is
        // chosen again later.
        settings->GetCurrentForEditing().shadowDistance = value > 0.0f ? value : 0.0f;
    }
}

int32_t GetQualityVSyncCount()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().vSyncCount : 0;
}

// The reader is consulted only in AfterLoad, so installing one later has no effect until the next
// load. Passing null makes loading use the stored index alone.
void SetQualityPreferenceReader(IntPreferenceReader reader)
{
    g_QualityPreferenceReader = reader;
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(QualitySettings, "QualitySettings")
