#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Input/InputTransferTraits.h"
#include "Runtime/Managers/ManagerTransfers.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Stored with every field of a quality level (softVegetation adds bit 0).
constexpr int32_t kQualityFieldMetaFlag = 2048;

// One quality level: what rendering reads for shadows, lights, textures, LOD, antialiasing and
// frame pacing.
struct QualitySetting
{
    EngineString name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;          // 0 none, 1 hard only, 2 hard and soft
    int32_t shadowResolution = 0; // 0 low .. 3 very high
    int32_t shadowProjection = 1; // 0 close fit, 1 stable fit
    int32_t shadowCascades = 1;   // 1, 2 or 4
    float shadowDistance = 15.0f;
    float shadowCascade2Split = 0.33333334f;
    Vector3f shadowCascade4Split{0.06666667f, 0.2f, 0.46666667f};
    int32_t blendWeights = 1;        // bones per vertex: 1, 2 or 4
    int32_t textureQuality = 1;      // top mip levels dropped
    int32_t anisotropicTextures = 0; // 0 off, 1 per texture, 2 forced on
    int32_t antiAliasing = 0;        // samples: 0, 2, 4 or 8
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    int32_t vSyncCount = 0; // 0 off, 1 every frame, 2 every second frame
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0; // 0..7
    int32_t particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Clamps every field to the values rendering understands.
    void Repair();
};

// The built-in level kinds, in list order.
enum QualityLevel : int32_t
{
    kQualityFastest = 0,
    kQualityFast,
    kQualitySimple,
    kQualityGood,
    kQualityBeautiful,
    kQualityFantastic,
    kQualityLevelCount
};

QualitySetting GetBuiltinQualitySetting(int32_t level);

// The project's quality levels and the index of the one in effect (manager slot 11). At load the
// index comes from the integer preference "VorlaGraphicsQuality" when one is stored.
class QualitySettings final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 47;
    static constexpr const char* kPreferenceKey = "VorlaGraphicsQuality";

    explicit QualitySettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The six built-in levels with Fantastic current.
    void Reset() override;
    // An empty list gets the level Good; every level is repaired; the index is clamped.
    void CheckConsistency() override;
    // Selects the preference's level (clamped) and applies it.
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Applies the current level's texture, filtering and LOD values; with `compare`, a change of
    // antialiasing or vSync from level `previous` re-requests the screen's resolution.
    void ApplySettings(int32_t previous, bool compare);

    // Never empty after CheckConsistency or AfterLoad.
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }

    std::vector<QualitySetting>& GetLevelsForEditing() { return m_QualitySettings; }

    int32_t GetCurrentIndex() const { return m_CurrentQuality; }

    // Unchecked; CheckConsistency clamps it.
    void SetCurrentIndex(int32_t index) { m_CurrentQuality = index; }

    // The current level; the built-in Good level while the list is empty.
    const QualitySetting& GetCurrent() const;
    QualitySetting& GetCurrentForEditing();

    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }

protected:
    ~QualitySettings() override = default;

private:
    template <class TransferFunction>
    void TransferOldStream(TransferFunction& transfer);

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_CurrentQuality = kQualityFantastic;
    int32_t m_StrippedMaximumLODLevel = 0;
};

// Null while the manager does not exist.
QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();

float GetShadowDistance();
// Stores max(value, 0); NaN stores 0.
void SetShadowDistance(float value);

// The current level's vSync count; 0 without quality settings.
int32_t GetQualityVSyncCount();

// How the manager reads the integer preference: the platform layer installs its store's reader;
// without one the default is kept.
using IntPreferenceReader = int32_t (*)(std::string_view key, int32_t defaultValue);
void SetQualityPreferenceReader(IntPreferenceReader reader);

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(2);
    const int32_t flag = kQualityFieldMetaFlag;
    transfer.Transfer(name, "name", flag);
    transfer.Transfer(pixelLightCount, "pixelLightCount", flag);
    transfer.Transfer(shadows, "shadows", flag);
    transfer.Transfer(shadowResolution, "shadowResolution", flag);
    transfer.Transfer(shadowProjection, "shadowProjection", flag);
    transfer.Transfer(shadowCascades, "shadowCascades", flag);
    transfer.Transfer(shadowDistance, "shadowDistance", flag);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", flag);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", flag);
    transfer.Transfer(blendWeights, "blendWeights", flag);
    transfer.Transfer(textureQuality, "textureQuality", flag);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", flag);
    transfer.Transfer(antiAliasing, "antiAliasing", flag);
    transfer.Transfer(softParticles, "softParticles", flag);
    transfer.Transfer(softVegetation, "softVegetation", flag | 1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", flag);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", flag);
    transfer.Align();
    if constexpr (ChecksStoredVersion<TransferFunction>)
    {
        // Level version 1 stored a vSync switch.
        if (transfer.FileVersionAtMost(1))
        {
            bool syncToVBL = vSyncCount != 0;
            transfer.Transfer(syncToVBL, "syncToVBL", flag);
            if (transfer.DidReadLastField())
            {
                vSyncCount = syncToVBL ? 1 : 0;
            }
        }
    }
    transfer.Transfer(vSyncCount, "vSyncCount", flag);
    transfer.Transfer(lodBias, "lodBias", flag);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", flag);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", flag);
    transfer.Align();
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(5);
    if constexpr (ChecksStoredVersion<TransferFunction>)
    {
        if (transfer.FileVersionAtMost(4))
        {
            TransferOldStream(transfer);
            return;
        }
    }
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

// Streams of version 4 and below: the per-platform default indices beside the list (the mobile one
// becomes current); version 3 and below stored the six levels as named fields, version 2 and below
// had no stable shadow fit.
template <class TransferFunction>
void QualitySettings::TransferOldStream(TransferFunction& transfer)
{
    static constexpr const char* kLevelNames[kQualityLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                    "Good",    "Beautiful", "Fantastic"};
    int32_t defaultStandalone = 3;
    int32_t defaultWebPlayer = 3;
    int32_t defaultMobile = 2;
    int32_t editorQuality = 5;
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(defaultStandalone, "m_DefaultStandaloneQuality");
    transfer.Transfer(defaultWebPlayer, "m_DefaultWebPlayerQuality");
    transfer.Transfer(defaultMobile, "m_DefaultMobileQuality");
    transfer.Transfer(editorQuality, "m_EditorQuality");
    if (transfer.FileVersionAtMost(3))
    {
        std::vector<QualitySetting> levels;
        for (int32_t i = 0; i < kQualityLevelCount; ++i)
        {
            QualitySetting level = GetBuiltinQualitySetting(i);
            transfer.Transfer(level, kLevelNames[i]);
            levels.push_back(std::move(level));
        }
        if (transfer.FileVersionAtMost(2))
        {
            for (QualitySetting& level : levels)
            {
                level.shadowProjection = 0;
            }
        }
        m_QualitySettings = std::move(levels);
    }
    else
    {
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    m_CurrentQuality = defaultMobile;
    if (m_QualitySettings.size() == kQualityLevelCount)
    {
        for (int32_t i = 0; i < kQualityLevelCount; ++i)
        {
            m_QualitySettings[i].name = kLevelNames[i];
        }
    }
}
