/*
 * Keeps a scene's ambient light, fog, halo, spot cookie, skybox and reflection settings, and
 * pushes them into global shader values, fog keywords, the graphics device and the reflection
 * probe manager. Loading runs Transfer, which also upgrades old layouts, and AfterLoad then
 * derives and publishes from the loaded fields. The final ambient probe is derived and not stored,
 * so UpdateFinalAmbientProbe has to run after an ambient input changes. Fog likewise reaches
 * shaders through ApplyFog, while other systems pull the current fog mode and density through
 * registered callbacks. References are held as instance ids and resolved at each use, so a missing
 * object falls back to a default or null.
 */
#include "Runtime/Lighting/RenderSettings.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/FixedFunctionApply.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

VORLA_PPTR_TYPE_STRING(RenderSettingsCubemapReference, "Cubemap")
VORLA_PPTR_TYPE_STRING(RenderSettingsLightReference, "Light")

namespace
{
// Class id and name together find the built-in cookie, both for the id lookup in Reset and for the
// load in AfterLoad.
constexpr int32_t kTexture2DClassID = 28;
constexpr const char* kSoftCookieName = "Soft.psd";
// The type-tree meta flag the fog fields, the skybox material and the cubemaps carry.
constexpr int32_t kRenderSettingsFieldFlag = 0x800;

// Red, green and blue through the sRGB curve in linear colour space; alpha as stored.
ColorRGBAf ForColorSpace(const ColorRGBAf& color)
{
    // The curve is not linear, so callers multiply by intensity first; scaling the converted
    // colour would give a different result.
    if (!ColorSpaceIsLinear())
    {
        return color;
    }
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Looks the settings up on each call, so no pointer to one scene's settings is kept; without
// settings there is no fog.
int32_t SceneFogMode()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetEffectiveFogMode() : RenderSettings::kFogNone;
}

float SceneFogDensity()
{
    const RenderSettings* settings = GetRenderSettings();
    // The density stays stored while fog is off, so it has to be masked to 0 here.
    return settings != nullptr && settings->GetEffectiveFogMode() != RenderSettings::kFogNone ? settings->m_FogDensity
                                                                                              : 0.0f;
}

void InstallFogSources()
{
    Prismark::SetGlobalFogModeSource(&SceneFogMode);
    Prismark::SetGlobalFogDensitySource(&SceneFogDensity);
}

void RemoveFogSources()
{
    Prismark::SetGlobalFogModeSource(nullptr);
    Prismark::SetGlobalFogDensitySource(nullptr);
}

// The fixed-function passes and the flares read the scene's fog through these sources.
const RegisterInitCallbacksOnLoad g_FogSourcesRegistration(&InstallFogSources, &RemoveFogSources, 1);

// The class's post-initialise hook, which makes the built-in textures, is the texture module's.
const bool g_RenderSettingsRegistered = []
{
    // Runs while this file's namespace-scope objects are initialised; the returned true merely
    // gives the constant a value.
    RegisterClassImplementation(RenderSettings::kClassID,
                                ClassImplementation{&ProduceObject<RenderSettings>, int32_t(sizeof(RenderSettings)),
                                                    &RenderSettings::InitializeClass, nullptr,
                                                    &RenderSettings::CleanupClass});
    return true;
}();
} // namespace

void RenderSettings::InitializeClass()
{
    InitializeLightManager();
    ReflectionProbesManager::InitializeClass();
}

// Tears down in the reverse order of InitializeClass, so the light manager exists for as long as
// the probe manager does.
void RenderSettings::CleanupClass()
{
    ReflectionProbesManager::CleanupClass();
    CleanupLightManager();
}

RenderSettings::RenderSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
{
    m_AmbientProbe.Clear();
    m_AmbientProbeInGamma.Clear();
    m_FinalAmbientProbe.Clear();
}

// Restores defaults field by field. The skybox material, the two stored ambient probes, the
// generated reflection and the sun are not touched and keep their values.
void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    const RenderSettingsFields defaults;
    m_AmbientSkyColor = defaults.m_AmbientSkyColor;
    m_AmbientEquatorColor = defaults.m_AmbientEquatorColor;
    m_AmbientGroundColor = defaults.m_AmbientGroundColor;
    m_AmbientIntensity = defaults.m_AmbientIntensity;
    m_HaloStrength = defaults.m_HaloStrength;
    m_FlareStrength = defaults.m_FlareStrength;
    m_FlareFadeSpeed = defaults.m_FlareFadeSpeed;
    m_Fog = defaults.m_Fog;
    m_FogMode = defaults.m_FogMode;
    m_FogColor = defaults.m_FogColor;
    m_LinearFogStart = defaults.m_LinearFogStart;
    m_LinearFogEnd = defaults.m_LinearFogEnd;
    m_FogDensity = defaults.m_FogDensity;
    // Looked up in the built-in table without loading it; 0 when the table lacks the texture.
    m_SpotCookie.SetInstanceID(GetBuiltinResourceManager().GetResourceInstanceID(kTexture2DClassID, kSoftCookieName));
    m_HaloTexture = defaults.m_HaloTexture;
    m_ReflectionIntensity = defaults.m_ReflectionIntensity;
    m_DefaultReflectionMode = defaults.m_DefaultReflectionMode;
    m_DefaultReflectionResolution = defaults.m_DefaultReflectionResolution;
    m_ReflectionBounces = defaults.m_ReflectionBounces;
    m_AmbientMode = defaults.m_AmbientMode;
    m_CustomReflection = defaults.m_CustomReflection;
    // Has to come after the ambient assignments, because it reads the colours, intensity and mode
    // set above.
    UpdateFinalAmbientProbe();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the fog range positive by moving the end and never the start: start 50 with end 20
    // gives end 50.01. With a very large start the 0.01 is lost to float rounding, as at 1000000,
    // and the two stay equal; ApplyFog guards its division for that case.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
    {
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    }
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AfterLoad(int32_t mode)
{
    LevelGameManager::AfterLoad(mode);
    // The global sheet can be null, in which case the attenuation texture is not bound.
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->SetTexture(FastPropertyName("_LightTextureB0"), GetBuiltinAttenuationTexture());
    }
    // Tests the resolved texture and not the id, so a stored id that leads to nothing, or to
    // another class, also gets the built-in cookie.
    if (GetSpotCookie() == nullptr)
    {
        // Loads the built-in cookie; a table without it reports that itself.
        Object* cookie = GetBuiltinResourceManager().GetResource(kTexture2DClassID, kSoftCookieName);
        m_SpotCookie.SetInstanceID(cookie != nullptr ? cookie->GetInstanceID() : 0);
    }
    // Loading fills the inputs alone, so the derived probe must be rebuilt before anything reads
    // it.
    UpdateFinalAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    if (HasGfxDevice())
    {
        GetGfxDevice().DisableLights(0);
    }
    // With bit 0 of the mode set, the pass over the loaded lights is skipped; the rest of the load
    // is the same.
    if ((mode & 1) == 0)
    {
        RefreshLights();
    }
    ApplyDefaultReflection();
}

Light* RenderSettings::GetSun() const
{
    const int32_t id = m_Sun.GetInstanceID();
    // An id that does not resolve to a Light counts as unset, and the light manager's main light
    // is used. The result is null when there is no manager or it finds no main light.
    if (auto* sun = id != 0 ? dynamic_cast<Light*>(DereferenceInstanceID(id)) : nullptr)
    {
        return sun;
    }
    const LightManager* lights = GetLightManager();
    const ListedLight* main = lights != nullptr ? lights->FindMainLight(false) : nullptr;
    return main != nullptr ? main->light.light : nullptr;
}

void RenderSettings::RefreshLights() const
{
    dynamic_array<InstanceID> ids;
    FindObjectIDsOfClass(Light::kClassID, &ids, false);
    // Works from a list of ids collected beforehand and resolves each one in turn; an id that does
    // not yield a Light is skipped.
    for (const InstanceID id : ids)
    {
        if (auto* light = dynamic_cast<Light*>(DereferenceInstanceID(id)))
        {
            light->SetupLightTexture();
            light->SetupHalo();
            light->SetupFlare();
        }
    }
}

void RenderSettings::ApplyDefaultReflection() const
{
    ReflectionProbesManager* probes = GetReflectionProbesManager();
    if (probes == nullptr)
    {
        return;
    }
    // Mode 0 takes the generated skybox cubemap and any other value the custom one. Neither stands
    // in for the other when it is missing.
    const int32_t id =
        m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID() : m_CustomReflection.GetInstanceID();
    const auto* cubemap = id != 0 ? dynamic_cast<const Cubemap*>(DereferenceInstanceID(id)) : nullptr;
    // An id that is not a Cubemap is passed on as 0, so the manager is not handed an id of the
    // wrong class. The intensity is passed either way.
    probes->SetDefaultReflection(cubemap != nullptr ? id : 0, m_ReflectionIntensity);
}

void RenderSettings::ApplyHaloTexture() const
{
    Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet();
    if (sheet == nullptr)
    {
        return;
    }
    const int32_t id = m_HaloTexture.GetInstanceID();
    Texture2D* halo = id != 0 ? dynamic_cast<Texture2D*>(DereferenceInstanceID(id)) : nullptr;
    // The property is set in both cases, so a halo texture from earlier settings does not remain
    // bound.
    sheet->SetTexture(FastPropertyName("_HaloFalloff"), halo != nullptr ? halo : GetBuiltinHaloTexture());
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    const int32_t id = m_SpotCookie.GetInstanceID();
    return id != 0 ? dynamic_cast<Texture2D*>(DereferenceInstanceID(id)) : nullptr;
}

ColorRGBAf RenderSettings::GetFixedFunctionAmbient() const
{
    const ColorRGBAf ambient = ForColorSpace(m_AmbientSkyColor * m_AmbientIntensity);
    // Halves all four channels after the colour conversion, since halving first would give a
    // darker result in linear space. In gamma space a sky channel of 0.8 at intensity 1 becomes
    // 0.4.
    return ColorRGBAf(ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f);
}

// Sends ambient light out twice: the halved sky colour to the device for fixed-function passes,
// and the three colours at full strength to the shader built-ins.
void RenderSettings::SetupAmbient() const
{
    const ColorRGBAf fixedFunction = GetFixedFunctionAmbient();
    if (HasGfxDevice())
    {
        const float values[4] = {fixedFunction.r, fixedFunction.g, fixedFunction.b, fixedFunction.a};
        GetGfxDevice().SetAmbient(values);
    }
    const auto write = [this](const char* name, const ColorRGBAf& stored)
    {
        // Alpha is scaled but never converted.
        const ColorRGBAf color = ForColorSpace(stored * m_AmbientIntensity);
        SetBuiltinVectorByName(name, Vector4f(color.r, color.g, color.b, stored.a * m_AmbientIntensity));
    };
    write("vorla_AmbientSky", m_AmbientSkyColor);
    write("vorla_AmbientEquator", m_AmbientEquatorColor);
    write("vorla_AmbientGround", m_AmbientGroundColor);
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    const int32_t id = m_SkyboxMaterial.GetInstanceID();
    return id != 0 ? dynamic_cast<Material*>(DereferenceInstanceID(id)) : nullptr;
}

void RenderSettings::UpdateFinalAmbientProbe()
{
    m_FinalAmbientProbe.Clear();
    // Custom mode, and skybox mode with a resolvable material, use the stored probe and ignore the
    // three colours. Skybox mode without a material falls through to the colours.
    if (m_AmbientMode == kAmbientCustom || (m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr))
    {
        const bool linear = ColorSpaceIsLinear();
        // The intensity is held in gamma terms, so in linear space it goes through the same curve
        // as a colour: 1 stays 1, and 0.5 becomes about 0.214.
        const float intensity = linear ? GammaToLinearSpace(m_AmbientIntensity) : m_AmbientIntensity;
        m_FinalAmbientProbe.AddWeighted(linear ? m_AmbientProbe : m_AmbientProbeInGamma, intensity);
        return;
    }
    const ColorRGBAf sky = ForColorSpace(m_AmbientSkyColor * m_AmbientIntensity);
    ColorRGBAf equator = ForColorSpace(m_AmbientEquatorColor * m_AmbientIntensity);
    ColorRGBAf ground = ForColorSpace(m_AmbientGroundColor * m_AmbientIntensity);
    // A skybox mode without a skybox is flat, as is the flat mode.
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
    {
        equator = sky;
        ground = sky;
    }
    const auto minus = [](const ColorRGBAf& a, const ColorRGBAf& b)
    {
        return ColorRGBAf(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
    };
    // Builds the gradient as the equator colour from all sides plus one light from above and one
    // from below that carry the differences. With sky 0.8, equator 0.5 and ground 0.2 the lights
    // add 0.3 and -0.3, so a difference may be negative. In the flat case both differences are 0
    // and the constant term is all that remains.
    m_FinalAmbientProbe.AddAmbientLight(equator);
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), minus(sky, equator));
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), minus(ground, equator));
}

void RenderSettings::ApplyFog() const
{
    // Publishes the fog values and keywords for the effective mode. Without fog it still writes
    // every value, with a far range and zero density, so nothing from the previous state lingers.
    const int32_t mode = GetEffectiveFogMode();
    float start = 10000.0f;
    float end = 20000.0f;
    float density = 0.0f;
    Vector4f parameters(0.0f, 0.0f, 0.0f, 0.0f);
    if (mode != kFogNone)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // density / sqrt(ln 2) and density / ln 2: the exponential curves in base 2.
        parameters.x = density * 1.2011224f;
        parameters.y = density * 1.442695f;
        if (mode == kFogLinear)
        {
            const float range = end - start;
            // A range this small would divide by nearly zero.
            const float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            // Makes z * distance + w equal (end - distance) / (end - start), which is 1 at the
            // start and 0 at the end. For start 100 and end 300, z is -0.005 and w is 1.5, giving
            // 0.5 at distance 200. When the range is too small both are 0.
            parameters.z = -inverse;
            parameters.w = end * inverse;
        }
    }
    SetBuiltinVectorByName("vorla_FogStart", Vector4f(start, start, start, start));
    SetBuiltinVectorByName("vorla_FogEnd", Vector4f(end, end, end, end));
    SetBuiltinVectorByName("vorla_FogDensity", Vector4f(density, density, density, density));
    SetBuiltinVectorByName("vorla_FogParams", parameters);
    const ColorRGBAf color = ForColorSpace(m_FogColor);
    SetBuiltinVectorByName("vorla_FogColor", Vector4f(color.r, color.g, color.b, color.a));

    ShaderKeywordMask& keywords = GetGlobalKeywordState().mask;
    // Clears all three before enabling at most one, so a mode change cannot leave two fog variants
    // on, and no fog leaves none on.
    keywords.Disable(kKeywordFogLinear);
    keywords.Disable(kKeywordFogExp);
    keywords.Disable(kKeywordFogExp2);
    if (mode == kFogLinear)
    {
        keywords.Enable(kKeywordFogLinear);
    }
    else if (mode == kFogExponential)
    {
        keywords.Enable(kKeywordFogExp);
    }
    else if (mode == kFogExponentialSquared)
    {
        keywords.Enable(kKeywordFogExp2);
    }
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    // Changing the flag alone would leave the shader values and keywords as the last ApplyFog
    // wrote them.
    ApplyFog();
}

// Uses the squared exponential curve whatever m_FogMode holds, rising from 0 at no distance
// towards 1. A density of 0.01 at distance 100 gives 1 - e^-1, about 0.63.
float RenderSettings::GetFogAmount(float distance) const
{
    if (!m_Fog)
    {
        return 0.0f;
    }
    const float scaled = m_FogDensity * distance;
    return 1.0f - std::exp(-(scaled * scaled));
}

template <class TransferT>
void RenderSettings::Transfer(TransferT& transfer)
{
    // Version checks and the corruption test apply to this reader alone; the other transfers go
    // straight through the field list.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // A record found corrupt part-way leaves every stored field as it was.
        const RenderSettingsFields saved = *this;
        TransferFields(transfer);
        if (transfer.IsCorrupt())
        {
            // The cast limits the assignment to the stored fields and leaves the rest of the
            // object alone. Returning here also keeps the restored values, which are already in
            // the current form, from being converted again.
            static_cast<RenderSettingsFields&>(*this) = saved;
            return;
        }
        ConvertOldVersions(transfer);
    }
    else
    {
        TransferFields(transfer);
    }
}

// The one field list for reading, writing, type trees and remapping. Order, names and alignment
// make up the stored layout, so a change here needs a new kLayoutVersion and, for older data, a
// step in ConvertOldVersions.
template <class TransferT>
void RenderSettings::TransferFields(TransferT& transfer)
{
    transfer.DeclareVersion(kLayoutVersion);
    transfer.Transfer(m_Fog, "m_Fog", kRenderSettingsFieldFlag);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kRenderSettingsFieldFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kRenderSettingsFieldFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kRenderSettingsFieldFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kRenderSettingsFieldFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kRenderSettingsFieldFlag);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kRenderSettingsFieldFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kRenderSettingsFieldFlag);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_AmbientProbeInGamma, "m_AmbientProbeInGamma");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kRenderSettingsFieldFlag);
    transfer.Transfer(m_Sun, "m_Sun");
}

// Steps run from oldest to newest and build on each other, so a version 1 record passes through
// all of them. Their order matters: the later steps test m_AmbientMode, which the first one sets.
void RenderSettings::ConvertOldVersions(SafeReadTransfer& transfer)
{
    if (transfer.FileVersionAtMost(1))
    {
        // The single colour is read under its old name and copied to all three, so the version 4
        // step below, which copies the equator to the sky, changes nothing for such a record.
        transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
        m_AmbientEquatorColor = m_AmbientSkyColor;
        m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    if (transfer.FileVersionAtMost(2))
    {
        // These layouts supply one probe, so it serves for both colour spaces.
        m_AmbientProbeInGamma = m_AmbientProbe;
    }
    // UpdateFinalAmbientProbe takes the flat colour from the sky field, while these records hold
    // it in the equator field.
    if (transfer.FileVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
    {
        m_AmbientSkyColor = m_AmbientEquatorColor;
    }
    if (transfer.FileVersionAtMost(5))
    {
        // Older layouts stored both intensities in linear terms.
        if (m_AmbientMode != kAmbientTrilight && ColorSpaceIsLinear())
        {
            // Undone by the conversion in UpdateFinalAmbientProbe, so a probe lit at 0.5 is stored
            // as about 0.735 and still applied at 0.5. Trilight intensity is left as stored.
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        }
        // Unlike the ambient intensity, this is converted in either colour space and in every
        // ambient mode.
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(RenderSettings, "RenderSettings")

// Kept out of line for callers that build the record's tree themselves (the data tools, the fuzz
// targets): an optimising build inlines the implicit copies away.
template void RenderSettings::Transfer(BinaryWriteTransfer&);
template void RenderSettings::Transfer(BinaryReadTransfer&);
template void RenderSettings::Transfer(SwappedReadTransfer&);
template void RenderSettings::Transfer(SafeReadTransfer&);
template void RenderSettings::Transfer(TypeTreeTransfer&);
template void RenderSettings::Transfer(RemapTransfer&);

RenderSettings* GetRenderSettings()
{
    // Gives null when the slot is empty or holds another class, so callers have to check the
    // result, as the fog sources above do.
    return dynamic_cast<RenderSettings*>(GetManagerBySlot(kRenderSettingsSlot));
}
