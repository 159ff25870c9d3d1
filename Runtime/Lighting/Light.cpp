/*
 * Keeps a light's stored settings and derives from them what rendering reads: final colour, spot
 * terms, light texture, halo, flare and the list record `light`. Settings arrive through Transfer
 * or a setter; Precalc then rebuilds the derived values and copies them into the record last.
 * Placement comes separately, from UpdateTransformCache, and has to be current before the halo and
 * flare are set up, since both use the cached world position. The halo and flare handles are
 * shared by the setup methods and RemoveFromManager, with 0 and -1 meaning that nothing is
 * registered.
 */
#include "Runtime/Lighting/Light.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/VorlaPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
constexpr int32_t kHideInInspector = 0x800;
constexpr int32_t kBakedFlagMeta = 0x800001;
// The flare's occlusion ray passes through layers 1 and 2.
constexpr uint32_t kFlareIgnoreLayers = 6;
constexpr float kDegreesToRadians = 2.0f * 3.1415927f / 360.0f;

// Has static lifetime because CurrentRenderSettings hands out a reference to it when the scene has
// no render settings.
const RenderSettingsFields kDefaultRenderSettings{};

// InitializeClass registers this under Light's own class ID, which is what the unchecked cast
// relies on.
void OnLightTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Light*>(receiver)->TransformChanged();
}

// The lambda runs while this file's globals are initialized; the bool exists only to give it a
// place to run.
const bool g_LightRegistered = []
{
    RegisterClassImplementation(Light::kClassID,
                                ClassImplementation{&ProduceObject<Light>, int32_t(sizeof(Light)),
                                                    &Light::InitializeClass, nullptr, &Light::CleanupClass});
    return true;
}();

const RenderSettingsFields& CurrentRenderSettings()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? static_cast<const RenderSettingsFields&>(*settings) : kDefaultRenderSettings;
}

// A value no clamp can repair: NaN takes the fallback, and so does an infinity unless the value has
// bounds on both sides, when it takes the nearer one.
float RepairNonFinite(float value, float fallback, bool clampedBothWays, float low, float high)
{
    if (std::isnan(value))
    {
        return fallback;
    }
    if (std::isinf(value))
    {
        return clampedBothWays ? (value < 0.0f ? low : high) : fallback;
    }
    return value;
}

float RepairUnbounded(float value, float fallback)
{
    // The two zero bounds are not used: with clampedBothWays false, an infinity takes the fallback
    // just as NaN does.
    return RepairNonFinite(value, fallback, false, 0.0f, 0.0f);
}

// With fallback 30 and bounds 1 to 179, NaN gives 30, positive infinity gives 179 and 200 gives
// 179. The repair comes first because std::clamp would hand NaN back unchanged.
float RepairClamped(float value, float fallback, float low, float high)
{
    return std::clamp(RepairNonFinite(value, fallback, true, low, high), low, high);
}

// Gives null for ID 0, for an object that is not found and for one of another type, so callers
// need a single null test.
template <class T>
T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(DereferenceInstanceID(instanceID)) : nullptr;
}
} // namespace

// The stored fields, for putting them back when a checked read finds the record corrupt.
struct Light::StoredFields
{
    // The game object and the enabled byte belong to the base classes, but are kept here too
    // because Behaviour::Transfer runs within the same read.
    Vorla::GameObject* gameObject;
    uint8_t enabled;
    int32_t type;
    ColorRGBAf color;
    float intensity;
    float range;
    float spotAngle;
    float cookieSize;
    ShadowSettings shadows;
    PPtr<Texture> cookie;
    bool drawHalo;
    bool actuallyLightmapped;
    PPtr<Flare> flare;
    int32_t renderMode;
    BitField cullingMask;
    int32_t lightmapping;
    float bounceIntensity;
};

Light::Light(MemLabelIdentifier label)
    : Behaviour(label)
{
    // Gives the light a usable placement until UpdateTransformCache first finds a transform.
    m_WorldToLightMatrix.SetIdentity();
    light.light = this;
}

Light::~Light() = default;

void Light::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnLightTransformChanged, kMessageParamInt);
    RegisterRenamedField("Light", "m_IndirectIntensity", "m_BounceIntensity");
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Shadows.Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Lightmapping = kLightmappingAuto;
    // These two fit the 30 degree default above: the half angle is 15 degrees, its cotangent 3.732
    // and the inverse of its cosine 1.0353. Reset does not run Precalc, so it has to set them
    // itself, and they must change together with the default angle.
    m_CotanHalfSpotAngle = 3.7320507f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = 0;
    m_DrawHalo = false;
    m_Type = kTypePoint;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_BounceIntensity = 1.0f;
}

template <class TransferT>
void Light::Transfer(TransferT& transfer)
{
    // The same body serves reading, writing, remapping and the type tree, so the order of the
    // calls below is the stored layout for all of them. A field added here also belongs in
    // StoredFields and in both halves of Transfer_SafeRead, or a corrupt record would leave it
    // changed.
    transfer.DeclareVersion(kLayoutVersion);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type", kHideInInspector);
    transfer.Transfer(m_Color, "m_Color", kHideInInspector | kMathRecordMetaFlag);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kHideInInspector);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kHideInInspector);
    bool hadCookieSize = true;
    // Only the checked read asks for the file's version. The test is made at compile time, so the
    // other transfer classes need not offer FileVersionAtMost.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        hadCookieSize = !transfer.FileVersionAtMost(2);
    }
    if (hadCookieSize)
    {
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    }
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kHideInInspector);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kBakedFlagMeta);
    // The bools before this can end off an alignment boundary; the padding has to be the same in
    // every transfer, or the flare reference and all that follows would be read from the wrong
    // place.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
    // Runs after the last field, because the conversion works on the spot angle and the intensity
    // just read.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        ConvertOldVersions(transfer, hadCookieSize);
    }
}

void Light::ConvertOldVersions(SafeReadTransfer& transfer, bool hadCookieSize)
{
    if (!hadCookieSize)
    {
        // Layouts up to version 2 had no cookie size, so it is derived from the angle: a 30 degree
        // light gets 60. Such a file also goes through the intensity step below, as 2 is at most
        // 5.
        m_CookieSize = 2.0f * m_SpotAngle;
    }
    if (transfer.FileVersionAtMost(5))
    {
        // Older layouts stored half the intensity, and in linear terms in a linear colour space.
        m_Intensity *= 2.0f;
        // The doubling has to come before the curve, which is not linear: converting first and
        // doubling afterwards would give another intensity.
        if (ColorSpaceIsLinear())
        {
            m_Intensity = LinearToGammaSpace(m_Intensity);
        }
    }
}

void Light::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Light::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Light::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Light::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // Puts the fields under one root node named after the class.
    transfer.BeginField(CommonName::Base(), "Light", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Light::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record the checked read finds corrupt part-way leaves the light as it was.
void Light::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Filled by position, so the order here must match the members of StoredFields. Derived values
    // are left out because Transfer does not touch them.
    const StoredFields saved{GetGameObjectPtr(),
                             EnabledByteForTransfer(),
                             m_Type,
                             m_Color,
                             m_Intensity,
                             m_Range,
                             m_SpotAngle,
                             m_CookieSize,
                             m_Shadows,
                             m_Cookie,
                             m_DrawHalo,
                             m_ActuallyLightmapped,
                             m_Flare,
                             m_RenderMode,
                             m_CullingMask,
                             m_Lightmapping,
                             m_BounceIntensity};
    transfer.TransferRoot(*this, "Light");
    // Version conversion has already run by now, so on a corrupt record its changes to the cookie
    // size and intensity are undone along with the fields.
    if (!transfer.IsCorrupt())
    {
        return;
    }
    SetGameObjectInternal(saved.gameObject);
    EnabledByteForTransfer() = saved.enabled;
    m_Type = saved.type;
    m_Color = saved.color;
    m_Intensity = saved.intensity;
    m_Range = saved.range;
    m_SpotAngle = saved.spotAngle;
    m_CookieSize = saved.cookieSize;
    m_Shadows = saved.shadows;
    m_Cookie = saved.cookie;
    m_DrawHalo = saved.drawHalo;
    m_ActuallyLightmapped = saved.actuallyLightmapped;
    m_Flare = saved.flare;
    m_RenderMode = saved.renderMode;
    m_CullingMask = saved.cullingMask;
    m_Lightmapping = saved.lightmapping;
    m_BounceIntensity = saved.bounceIntensity;
}

// The template's body is visible only in this file, so each transfer it is used with is
// instantiated here for callers elsewhere to link against.
template void Light::Transfer(BinaryWriteTransfer&);
template void Light::Transfer(BinaryReadTransfer&);
template void Light::Transfer(SwappedReadTransfer&);
template void Light::Transfer(SafeReadTransfer&);
template void Light::Transfer(TypeTreeTransfer&);
template void Light::Transfer(RemapTransfer&);

void Light::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    if ((mode & 1) == 0 && IsEnabledAndActive())
    {
        UpdateTransformCache();
    }
    // The cached fixed-function record was built from the settings before the load; clearing the
    // flag makes the next SetupVertexLight build it again.
    m_VertexLightDataValid = false;
    // Comes after the transform update, since the halo, the flare and the record take the cached
    // world position.
    Precalc();
}

// Repairs only the stored fields. The derived values and the list record keep their old contents
// until Precalc runs.
void Light::CheckConsistency()
{
    if (const Texture* cookie = GetCookie())
    {
        const bool cube = dynamic_cast<const Cubemap*>(cookie) != nullptr;
        // A point light takes only a cubemap and the other types take anything but one: a cubemap
        // on a spot light is dropped, and so is a flat texture on a point light. Only the
        // reference is cleared; the texture itself is left alone.
        if (cube != (m_Type == kTypePoint))
        {
            m_Cookie.SetInstanceID(0);
        }
        else if (m_Type == kTypeSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie.SetInstanceID(0);
        }
    }
    // Out of range types go to the nearest valid one: -1 becomes spot (0) and 7 becomes area (3).
    m_Type = std::clamp(m_Type, int32_t(kTypeSpot), int32_t(kTypeArea));
    // The valid modes are 1, 2 and 4, with a gap a clamp would let through: 3 has to become 4 as
    // well.
    if (m_Lightmapping != kLightmappingRealtimeOnly && m_Lightmapping != kLightmappingBakedOnly &&
        m_Lightmapping != kLightmappingAuto)
    {
        m_Lightmapping = kLightmappingAuto;
    }
    // Clamps let NaN through, so non-finite values are repaired first.
    m_Range = std::max(RepairUnbounded(m_Range, 10.0f), 0.0f);
    // Finite intensities pass unchanged, negative ones included; NaN and both infinities become 1.
    m_Intensity = RepairUnbounded(m_Intensity, 1.0f);
    // The limits keep the half angle between 0.5 and 89.5 degrees, so neither the sine nor the
    // cosine that Precalc divides by reaches zero.
    m_SpotAngle = RepairClamped(m_SpotAngle, 30.0f, 1.0f, 179.0f);
    m_CookieSize = std::max(RepairUnbounded(m_CookieSize, 10.0f), 0.0f);
    m_Shadows.m_Bias = RepairClamped(m_Shadows.m_Bias, 0.05f, 0.0f, ShadowSettings::kMaxBias);
    m_Shadows.m_NormalBias = RepairClamped(m_Shadows.m_NormalBias, 0.4f, 0.0f, ShadowSettings::kMaxNormalBias);
    // Nor may the colour, the bounce intensity or the shadow strength carry one into scores or shaders.
    m_Color = ColorRGBAf(RepairUnbounded(m_Color.r, 1.0f), RepairUnbounded(m_Color.g, 1.0f),
                         RepairUnbounded(m_Color.b, 1.0f), RepairUnbounded(m_Color.a, 1.0f));
    m_BounceIntensity = RepairUnbounded(m_BounceIntensity, 1.0f);
    m_Shadows.m_Strength = RepairUnbounded(m_Shadows.m_Strength, 1.0f);
}

bool Light::IsEnabledAndActive() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // A true result implies a game object; SetupHalo and SetupFlare rely on that when they use it
    // without a further test.
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
}

void Light::AddToManager()
{
    // The placement is fetched first, so the light enters the list with a current record and its
    // halo and flare start at the right position.
    UpdateTransformCache();
    if (LightManager* manager = GetLightManager())
    {
        manager->AddLight(*this);
    }
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManager())
    {
        manager->RemoveLight(*this);
    }
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManagerPtr())
        {
            halos->RemoveHalo(m_HaloHandle);
        }
        // Cleared even when there is no halo manager any more. With both handles back at their
        // empty values, a second call removes nothing and a later setup registers afresh.
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        FlareManager::Get().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::UpdateTransformCache()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    if (transform == nullptr)
    {
        // Without a transform the earlier placement and record stay as they were.
        return;
    }
    // The matrices leave out the object's scale, so scaling the game object does not stretch the
    // light's range or cone.
    m_WorldToLightMatrix = transform->GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform->GetPosition();
    light.localToWorldNoScale = transform->GetLocalToWorldMatrixNoScale();
    UpdateRecord();
}

void Light::TransformChanged()
{
    // A light outside the manager skips the work, because AddToManager fetches the transform
    // anyway. Precalc is needed here to move the halo and flare along.
    if (IsAddedToManager())
    {
        UpdateTransformCache();
        Precalc();
    }
    // The cached record holds the position or direction, so it is out of date whether or not the
    // light is listed.
    m_VertexLightDataValid = false;
}

// The order matters: the colour and spot terms come first, then the texture, mapping and keyword,
// and UpdateRecord last because it copies all of them.
void Light::Precalc()
{
    m_FinalColor = m_Color * m_Intensity;
    // In linear space the curve is applied to colour times intensity, not to the colour alone, so
    // doubling the intensity does not simply double the result. Alpha is not converted.
    if (ColorSpaceIsLinear())
    {
        m_FinalColor.r = GammaToLinearSpace(m_FinalColor.r);
        m_FinalColor.g = GammaToLinearSpace(m_FinalColor.g);
        m_FinalColor.b = GammaToLinearSpace(m_FinalColor.b);
    }
    const float halfAngle = m_SpotAngle * 0.5f * kDegreesToRadians;
    // At 90 degrees the half angle is 45, which gives a cotangent of 1 and an inverse cosine of
    // about 1.414.
    m_CotanHalfSpotAngle = std::cos(halfAngle) / std::sin(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);
    SetupLightTexture();
    SetupHalo();
    SetupFlare();
    UpdateRecord();
}

void Light::SetupLightTexture()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
        case kTypePoint:
            // The point light's own cookie wins over the built-in attenuation texture; if neither
            // exists the ID is 0.
            m_LightTexture.SetInstanceID(cookie != nullptr ? cookie->GetInstanceID()
                                         : GetBuiltinAttenuationTexture() != nullptr
                                             ? GetBuiltinAttenuationTexture()->GetInstanceID()
                                             : 0);
            m_LightTextureMapping = kMappingPointRangeSphere;
            m_KeywordIndex = cookie != nullptr ? kKeywordPointCookie : kKeywordPoint;
            break;
        case kTypeDirectional:
            m_LightTexture.SetInstanceID(cookie != nullptr ? cookie->GetInstanceID() : 0);
            m_LightTextureMapping = cookie != nullptr ? kMappingDirectionalCookie : kMappingNone;
            m_KeywordIndex = cookie != nullptr ? kKeywordDirectionalCookie : kKeywordDirectional;
            break;
        case kTypeSpot:
        {
            int32_t texture = cookie != nullptr ? cookie->GetInstanceID() : 0;
            // The scene's spot cookie is looked up only for a light that is enabled and active.
            // The mapping and keyword are the same with or without a cookie.
            if (cookie == nullptr && IsEnabledAndActive())
            {
                const RenderSettings* settings = GetRenderSettings();
                const Texture2D* spotCookie = settings != nullptr ? settings->GetSpotCookie() : nullptr;
                texture = spotCookie != nullptr ? spotCookie->GetInstanceID() : 0;
            }
            m_LightTexture.SetInstanceID(texture);
            m_LightTextureMapping = kMappingSpotProjection;
            m_KeywordIndex = kKeywordSpot;
            break;
        }
        // An area light has no case of its own, so its texture, mapping and keyword stay as they
        // were.
        default:
            break;
    }
}

void Light::SetupHalo()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    HaloManager* halos = GetHaloManagerPtr();
    if (m_DrawHalo && IsEnabledAndActive())
    {
        const float strength = CurrentRenderSettings().m_HaloStrength;
        if (m_HaloHandle == 0)
        {
            m_HaloHandle = halos != nullptr ? halos->AddHalo() : 0;
            // Reached with no manager or when no halo was handed out. The handle stays 0, so the
            // next call tries again.
            if (m_HaloHandle == 0)
            {
                return;
            }
        }
        // The strength goes through the gamma curve for the colour but is used as it is for the
        // size: strength 0.5 and range 10 give a size of 5.
        const ColorRGBA32 color = ColorRGBA32::FromColorRGBAf(m_Color * m_Intensity * LinearToGammaSpace(strength));
        // The layer becomes a one-bit mask, layer 3 giving 8. The & 31 keeps the shift below the
        // width of the type, beyond which it would be undefined.
        halos->UpdateHalo(m_HaloHandle, color, 1u << (gameObject->GetLayer() & 31u), m_WorldPosition,
                          strength * m_Range);
    }
    else if (m_HaloHandle != 0)
    {
        // The halo was switched off or the light is no longer active. The handle is given up even
        // without a manager to tell.
        if (halos != nullptr)
        {
            halos->RemoveHalo(m_HaloHandle);
        }
        m_HaloHandle = 0;
    }
}

void Light::SetupFlare()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const Flare* flare = Resolve<Flare>(m_Flare.GetInstanceID());
    if (flare != nullptr && IsEnabledAndActive())
    {
        const bool directional = m_Type == kTypeDirectional;
        Vector3f position = m_WorldPosition;
        // For a directional light the flare's position argument carries a direction instead: the
        // transform's forward axis in world space, or plain +Z without a transform.
        if (directional)
        {
            const Transform* transform = GetTransformOf(*gameObject);
            position = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                            : Vector3f(0.0f, 0.0f, 1.0f);
        }
        FlareManager& flares = FlareManager::Get();
        if (m_FlareHandle == -1)
        {
            m_FlareHandle = flares.AddFlare();
        }
        const RenderSettingsFields& settings = CurrentRenderSettings();
        flares.UpdateFlare(m_FlareHandle, flare->GetInstanceID(), position, directional, m_Color * m_Intensity,
                           1u << (gameObject->GetLayer() & 31u), kFlareIgnoreLayers, settings.m_FlareStrength,
                           settings.m_FlareFadeSpeed);
    }
    else if (m_FlareHandle != -1)
    {
        // Reached when the flare reference no longer resolves or the light is not active.
        FlareManager::Get().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Copies values that are already derived, so it must run after whatever changed them. Both Precalc
// and UpdateTransformCache end with it.
void Light::UpdateRecord()
{
    ActiveLight& record = light;
    record.light = this;
    record.type = m_Type;
    record.shadowType = m_Shadows.m_Type;
    record.renderMode = m_RenderMode;
    record.range = m_Range;
    record.spotCotangent = m_CotanHalfSpotAngle;
    record.position = m_WorldPosition;
    record.worldToLocal = m_WorldToLightMatrix;
    record.lightmappingMode = GetBakeState();
    record.cullingMask = m_CullingMask.m_Bits;
    record.intensity = m_Intensity;
    // The weights add up to 1, so a white light's brightness equals its intensity, while pure
    // green at intensity 1 gives 0.59. It uses the stored colour, not the final one.
    record.brightness = m_Intensity * (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b);
    record.shadowStrength = m_Shadows.m_Strength;
    record.shadowBias = m_Shadows.m_Bias;
    record.shadowNormalBias = m_Shadows.m_NormalBias;
    record.shadowResolution = GetShadowResolution();
    record.shadowsBakedIntoLightmaps = record.lightmappingMode == 1;
    record.keywordIndex = m_KeywordIndex;
    record.finalColor = m_FinalColor;
    // The ID is passed on only if it still resolves to a texture; otherwise the record says 0.
    record.cookie = GetCookie() != nullptr ? m_Cookie.GetInstanceID() : 0;
    record.cookieSize = m_CookieSize;
    record.lightTexture = m_LightTexture.GetInstanceID();
    record.lightTextureMapping = m_LightTextureMapping;
    record.lightID = GetInstanceID();
}

int32_t Light::GetShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
    {
        return m_Shadows.m_Resolution;
    }
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the answer is 0.
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

// Directional and area lights always pass; spot and point lights need a range above a tiny
// minimum, and spot lights an angle too.
bool Light::HasExtent() const
{
    switch (m_Type)
    {
        case kTypeSpot:
            return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
        case kTypePoint:
            return m_Range >= 1e-8f;
        default:
            return true;
    }
}

bool Light::IsCullable(uint32_t cullingMask) const
{
    // Turns away area lights, baked lights that are not marked real-time only, lights sharing no
    // layer bit with the camera's mask and lights with an intensity below 0.001. For example, mask
    // 4 against a camera mask of 3 has no common bit.
    if (m_Type == kTypeArea || (m_ActuallyLightmapped && m_Lightmapping != kLightmappingRealtimeOnly) ||
        (m_CullingMask.m_Bits & cullingMask) == 0 || m_Intensity < 0.001f)
    {
        return false;
    }
    return HasExtent();
}

int32_t Light::GetLightmappingForGI() const
{
    // An area light reports baked only, whatever mode is stored.
    return m_Type == kTypeArea ? kLightmappingBakedOnly : m_Lightmapping;
}

int32_t Light::GetBakeState() const
{
    if (m_Type == kTypeArea)
    {
        return 2;
    }
    if (m_ActuallyLightmapped)
    {
        // State 2 covers the same lights that IsCullable turns away for their type or baking;
        // state 1 lights remain candidates there.
        return m_Lightmapping == kLightmappingRealtimeOnly ? 1 : 2;
    }
    return 0;
}

Texture* Light::GetCookie() const
{
    return Resolve<Texture>(m_Cookie.GetInstanceID());
}

Texture* Light::GetLightTexture() const
{
    return Resolve<Texture>(m_LightTexture.GetInstanceID());
}

void Light::SetType(int32_t type)
{
    m_Type = type;
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    Precalc();
}

void Light::SetRange(float range)
{
    m_Range = range;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    Precalc();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    Precalc();
}

void Light::SetRenderMode(int32_t mode)
{
    m_RenderMode = mode;
    Precalc();
}

void Light::SetLightmapping(int32_t mode)
{
    m_Lightmapping = mode;
    Precalc();
}

void Light::SetCullingMask(uint32_t mask)
{
    m_CullingMask.m_Bits = mask;
    Precalc();
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    Precalc();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    m_ActuallyLightmapped = lightmapped;
    Precalc();
}

void Light::SetBounceIntensity(float intensity)
{
    // No Precalc here: neither the derived values nor the list record use the bounce intensity.
    m_BounceIntensity = intensity;
}

void Light::SetShadows(const ShadowSettings& shadows)
{
    m_Shadows = shadows;
    Precalc();
}

void Light::SetCookie(int32_t textureInstanceID)
{
    // The texture's kind is not checked here; a cubemap on a spot light stays until
    // CheckConsistency drops it.
    m_Cookie.SetInstanceID(textureInstanceID);
    Precalc();
}

void Light::SetFlare(int32_t flareInstanceID)
{
    m_Flare.SetInstanceID(flareInstanceID);
    Precalc();
}

void Light::GetVertexLightData(GfxLight& out) const
{
    // This matrix has no scale, so its rotation rows have unit length and can be read directly as
    // world-space axes.
    const Matrix4x4f& w = m_WorldToLightMatrix;
    // The world-to-light rotation's third row is the light's forward direction in world space.
    const Vector4f forward(w.Get(2, 0), w.Get(2, 1), w.Get(2, 2), 0.0f);
    const Vector4f position(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
    out.type = m_Type;
    out.color = Vector4f(m_FinalColor.r, m_FinalColor.g, m_FinalColor.b, m_FinalColor.a);
    out.range = m_Range;
    switch (m_Type)
    {
        case kTypeSpot:
            out.position = position;
            out.spotDirection = forward;
            out.spotAngle = m_SpotAngle;
            // Gives the falloff 1 / (1 + quadAtten * d^2). At range 10 the factor is 0.25, so at
            // distance 10 the light is down to 1 / 26, about 0.04.
            out.quadAtten = 25.0f / (m_Range * m_Range);
            break;
        case kTypeDirectional:
            out.position = forward;
            out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            out.spotAngle = -1.0f;
            out.quadAtten = 0.0f;
            break;
        case kTypePoint:
            out.position = position;
            out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            out.spotAngle = -1.0f;
            out.quadAtten = 25.0f / (m_Range * m_Range);
            break;
        // Only the type, colour and range are set for an area light; the other members of `out`
        // keep what the caller had in them.
        case kTypeArea:
            break;
        default:
            ErrorStringObject("Unsupported light type", GetInstanceID());
            break;
    }
}

void Light::SetupVertexLight(int32_t index, float fade)
{
    if (!m_VertexLightDataValid)
    {
        GetVertexLightData(m_VertexLightData);
        m_VertexLightDataValid = true;
    }
    // Works on a copy, so the fade of one call does not end up in the cached record used by the
    // next.
    GfxLight record = m_VertexLightData;
    record.color = Vector4f(m_FinalColor.r * fade, m_FinalColor.g * fade, m_FinalColor.b * fade, 1.0f);
    GetGfxDevice().SetLight(index, record);
}

void Light::GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    CalculateLightMatrix(m_LightTextureMapping, m_Range, m_CotanHalfSpotAngle, m_CookieSize, worldToLight, out);
}

void Light::CalculateLightMatrix(int32_t mapping, float range, float cotanHalfSpotAngle, float cookieSize,
                                 const Matrix4x4f& worldToLight, Matrix4x4f& out)
{
    // The result is built apart and assigned at the end, so `out` may be the same object as
    // `worldToLight`.
    Matrix4x4f result;
    switch (mapping)
    {
        case kMappingSpotProjection:
        {
            Matrix4x4f projection;
            projection.SetIdentity();
            // Makes w equal to 2 * tan(half angle) * z / range, so dividing x by w puts the cone's
            // edge at 0.5. At 30 degrees, range 10 and depth 5, the edge lies at x = 1.34: scaled
            // x is 0.134, w is 0.536 * 0.5 = 0.268, and the quotient is 0.5.
            projection.Get(3, 2) = 2.0f / cotanHalfSpotAngle;
            projection.Get(3, 3) = 0.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(1.0f / range, 1.0f / range, 1.0f / range));
            result = projection;
            result *= scale;
            break;
        }
        case kMappingPointRangeSphere:
            // A point at exactly the light's range ends up at distance 1 from the origin.
            result.SetScale(Vector3f(1.0f / range, 1.0f / range, 1.0f / range));
            break;
        case kMappingDirectionalCookie:
        {
            // Moves the centre of the cookie to 0.5: with size 10, x = -5 maps to 0 and x = 5 to
            // 1. Depth is flattened to 0.
            result.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            Matrix4x4f scale;
            scale.SetScale(Vector3f(1.0f / cookieSize, 1.0f / cookieSize, 0.0f));
            result *= scale;
            break;
        }
        default:
            return;
    }
    // Multiplied on the right, so a point is first taken into light space and then onto the
    // texture.
    result *= worldToLight;
    out = result;
}

float Light::AttenuateApprox(float sqrDistance) const
{
    // Takes the squared distance, which saves the caller a square root. At range 10 and distance 5
    // this is 1 / (0.25 * 25 + 1), about 0.14; it is 1 at the light itself and does not reach zero
    // at the range.
    return 1.0f / (25.0f / (m_Range * m_Range) * sqrDistance + 1.0f);
}
