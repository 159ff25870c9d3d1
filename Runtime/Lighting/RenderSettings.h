#pragma once

// A scene's render settings (scene manager slot 19): fog, ambient light and its probe, the skybox
// material, halo and flare strengths, the default spot cookie, the default reflection and the sun.
// Made with the scene's managers; its after-load step turns the fog into device state and computes
// the probe rendering uses. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Cubemap;
class Light;
class Material;
class Texture2D;

// Stored reference types whose classes are not built here; the references only name them.
struct RenderSettingsCubemapReference;
struct RenderSettingsLightReference;

// The stored fields, which other systems read and tests set directly; apart, so that a read found
// corrupt can put them all back.
struct RenderSettingsFields
{
    enum AmbientMode : int32_t
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };

    enum FogMode : int32_t
    {
        kFogNone = 0,
        kFogLinear = 1,
        kFogExponential = 2,
        kFogExponentialSquared = 3,
    };

    ColorRGBAf m_AmbientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
    ColorRGBAf m_AmbientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
    ColorRGBAf m_AmbientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
    SphericalHarmonicsL2 m_AmbientProbe{};
    SphericalHarmonicsL2 m_AmbientProbeInGamma{};
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = kFogExponentialSquared;
    ColorRGBAf m_FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    PPtr<RenderSettingsCubemapReference> m_CustomReflection;
    PPtr<RenderSettingsCubemapReference> m_GeneratedSkyboxReflection;
    PPtr<RenderSettingsLightReference> m_Sun;
};

class RenderSettings final : public LevelGameManager, public RenderSettingsFields
{
public:
    static constexpr int32_t kClassID = 104;
    static constexpr int32_t kLayoutVersion = 6;

    explicit RenderSettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The class hooks: the light manager (with the camera's light services and the forward and
    // deferred light managers) and the reflection probes' manager, made before any scene loads,
    // and removed again in the reverse order.
    static void InitializeClass();
    static void CleanupClass();

    // The defaults of every field but the skybox material, the generated reflection, the sun and
    // the two stored probes, then the final probe for them.
    void Reset() override;
    // Fog density and halo strength into [0, 1], reflection resolution at least 2, linear fog end
    // at least start + 0.01, reflection bounces into [1, 5].
    void CheckConsistency() override;
    // The attenuation and halo textures into the global sheet, the final ambient probe, the fog into
    // the device and the global keywords, and the device's fixed-function lights off.
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // Stores the flag and applies the fog at once; a pass drawn without fog turns it off and back.
    void SetUseFog(bool fog);

    bool GetUseFog() const { return m_Fog; }

    // 0 with fog off, else 1 - e^-(density * distance)^2 whatever the fog mode.
    float GetFogAmount(float distance) const;

    // The fog mode the device gets: the stored one while fog is on, else none.
    int32_t GetEffectiveFogMode() const { return m_Fog ? m_FogMode : kFogNone; }

    // Writes the fog vectors of the current device and the fog keywords of the global set.
    void ApplyFog() const;
    // Recomputes the probe rendering uses from the ambient mode, colours, intensity and probes.
    void UpdateFinalAmbientProbe();

    // The fixed-function ambient colour and the three ambient vectors of the device, for the loops
    // to push before they draw.
    void SetupAmbient() const;
    // The sky colour times the intensity for the colour space, halved.
    ColorRGBAf GetFixedFunctionAmbient() const;
    // The halo texture, else the built-in one, as the global "_HaloFalloff".
    void ApplyHaloTexture() const;
    // The default cookie of spot lights without their own, when it resolves.
    Texture2D* GetSpotCookie() const;
    // `m_Sun` when it resolves to a light, else the light manager's main light, else none.
    Light* GetSun() const;
    // Each loaded light's light texture, halo and flare set up again from these settings.
    void RefreshLights() const;
    // The generated skybox reflection (mode 0) or the custom one, with the reflection intensity, as
    // the reflection probes' default.
    void ApplyDefaultReflection() const;

    // The skybox material when its reference resolves to a material.
    Material* GetSkyboxMaterial() const;

    void SetSkyboxMaterial(int32_t instanceID) { m_SkyboxMaterial.SetInstanceID(instanceID); }

    // The sky colour times the intensity, alpha included, not converted for the colour space.
    ColorRGBAf GetAmbientSkyColor() const { return m_AmbientSkyColor * m_AmbientIntensity; }

    const SphericalHarmonicsL2& GetFinalAmbientProbe() const { return m_FinalAmbientProbe; }

protected:
    ~RenderSettings() override = default;

private:
    template <class TransferT>
    void TransferFields(TransferT& transfer);
    // Rewrites the fields older layouts stored otherwise; the checked read runs it last.
    void ConvertOldVersions(SafeReadTransfer& transfer);

    SphericalHarmonicsL2 m_FinalAmbientProbe;
};

// The render settings in manager slot 19, or none.
RenderSettings* GetRenderSettings();
