#pragma once

// The scene's real-time light: spot, directional, point or (baked only) area. While enabled in an
// active game object it is listed in the light manager and keeps its halo and flare registered;
// its list record (the settings and world placement the culling and the render loops read) is kept
// current on every change. Main thread only.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowSettings.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Flare;
class Texture;

class Light final : public Behaviour, public ListedLight
{
public:
    static constexpr int32_t kClassID = 108;
    static constexpr int32_t kLayoutVersion = 6;

    enum LightType : int32_t
    {
        kTypeSpot = 0,
        kTypeDirectional = 1,
        kTypePoint = 2,
        kTypeArea = 3,
    };

    // How the light's matrix maps world space onto its light texture.
    enum TextureMapping : int32_t
    {
        kMappingSpotProjection = 0,
        kMappingPointRangeSphere = 1,
        kMappingDirectionalCookie = 2,
        kMappingNone = 3,
    };

    // Indices of the built-in light keywords.
    enum Keyword : int32_t
    {
        kKeywordSpot = 0,
        kKeywordDirectional = 1,
        kKeywordDirectionalCookie = 2,
        kKeywordPoint = 3,
        kKeywordPointCookie = 4,
    };

    // The stored lightmapping modes; any other value is repaired to baked-and-real-time.
    enum Lightmapping : int32_t
    {
        kLightmappingRealtimeOnly = 1,
        kLightmappingBakedOnly = 2,
        kLightmappingAuto = 4,
    };

    explicit Light(MemLabelIdentifier label);

    // The transform-changed handler and the old name of the bounce intensity.
    static void InitializeClass();

    static void CleanupClass() {}

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The stored settings' defaults; the cookie, the flare and the baked flag stay.
    void Reset() override;
    // With load mode bit 0 clear, an enabled light of an active game object first takes its
    // transform; then the derived values.
    void AfterLoad(int32_t mode) override;
    // Drops cookies of the wrong kind and repairs every setting out of its range.
    void CheckConsistency() override;

    void AddToUpdateLists() override { AddToManager(); }

    void RemoveFromUpdateLists() override { RemoveFromManager(); }

    // Links the light into the light manager and registers its halo and flare.
    void AddToManager();
    // Unlinks it and removes its halo and flare.
    void RemoveFromManager();

    // The final colour, the spot terms and the record, then the light texture, halo and flare.
    void Precalc();
    void UpdateTransformCache();
    // The handler of a transform change.
    void TransformChanged();
    // The light texture, its mapping and the keyword from the type and the cookie.
    void SetupLightTexture();
    // Registers, updates or removes the halo as the settings and the light's state ask.
    void SetupHalo();
    void SetupFlare();

    // The stored resolution, or the quality level's when it is -1.
    int32_t GetShadowResolution() const;
    bool HasExtent() const;
    // Whether the camera culling with `cullingMask` considers the light.
    bool IsCullable(uint32_t cullingMask) const;
    int32_t GetLightmappingForGI() const;
    // 2 for area and fully baked lights, 1 for baked lights that still light in real time, else 0.
    int32_t GetBakeState() const;

    int32_t GetType() const { return m_Type; }

    const ColorRGBAf& GetColor() const { return m_Color; }

    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }

    float GetIntensity() const { return m_Intensity; }

    float GetBounceIntensity() const { return m_BounceIntensity; }

    float GetRange() const { return m_Range; }

    float GetSpotAngle() const { return m_SpotAngle; }

    float GetCookieSize() const { return m_CookieSize; }

    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }

    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }

    int32_t GetRenderMode() const { return m_RenderMode; }

    int32_t GetLightmapping() const { return m_Lightmapping; }

    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }

    bool GetDrawHalo() const { return m_DrawHalo; }

    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }

    const ShadowSettings& GetShadows() const { return m_Shadows; }

    int32_t GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }

    int32_t GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }

    Texture* GetCookie() const;
    // The texture bound as "_LightTexture0" (none for a directional light without cookie).
    Texture* GetLightTexture() const;

    int32_t GetLightTextureMapping() const { return m_LightTextureMapping; }

    int32_t GetKeyword() const { return m_KeywordIndex; }

    int32_t GetHaloHandle() const { return m_HaloHandle; }

    int32_t GetFlareHandle() const { return m_FlareHandle; }

    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLightMatrix; }

    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }

    bool IsVertexLightDataValid() const { return m_VertexLightDataValid; }

    // The light as a fixed-function light: a directional one by its forward direction, the others
    // by position, range and 25 / range^2; the colour is the final colour.
    void GetVertexLightData(GfxLight& out) const;
    // Hands the light to the device as fixed-function light `index`, its colour scaled by `fade`
    // (alpha 1); the record is kept until the light changes.
    void SetupVertexLight(int32_t index, float fade);
    // `worldToLight` mapped onto the light texture as its mapping says (spot projection, point range
    // sphere, directional cookie); without a mapping `out` is left as it is.
    void GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // GetLightMatrix for any light's values (an active light's record holds them all).
    static void CalculateLightMatrix(int32_t mapping, float range, float cotanHalfSpotAngle, float cookieSize,
                                     const Matrix4x4f& worldToLight, Matrix4x4f& out);
    // 1 / (25 / range^2 * sqrDistance + 1).
    float AttenuateApprox(float sqrDistance) const;

    // Setters for code and tools: each stores the value as given and refreshes the derived values;
    // CheckConsistency repairs values out of range.
    void SetType(int32_t type);
    void SetColor(const ColorRGBAf& color);
    void SetIntensity(float intensity);
    void SetRange(float range);
    void SetSpotAngle(float angle);
    void SetCookieSize(float size);
    void SetRenderMode(int32_t mode);
    void SetLightmapping(int32_t mode);
    void SetCullingMask(uint32_t mask);
    void SetDrawHalo(bool drawHalo);
    void SetActuallyLightmapped(bool lightmapped);
    void SetBounceIntensity(float intensity);
    void SetShadows(const ShadowSettings& shadows);
    void SetCookie(int32_t textureInstanceID);
    void SetFlare(int32_t flareInstanceID);

protected:
    ~Light() override;

private:
    struct StoredFields;

    bool IsEnabledAndActive() const;
    // Copies the settings and the placement into the list record.
    void UpdateRecord();
    void ConvertOldVersions(SafeReadTransfer& transfer, bool hadCookieSize);

    Matrix4x4f m_WorldToLightMatrix;
    Vector3f m_WorldPosition{0.0f, 0.0f, 0.0f};
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_FinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    PPtr<Flare> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask{0xFFFFFFFFu};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_CotanHalfSpotAngle = 3.7320507f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    int32_t m_RenderMode = 0;
    int32_t m_Lightmapping = kLightmappingAuto;
    int32_t m_Type = kTypePoint;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    float m_BounceIntensity = 1.0f;
    PPtr<Texture> m_LightTexture;
    int32_t m_LightTextureMapping = kMappingNone;
    int32_t m_KeywordIndex = kKeywordDirectional;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
    // The fixed-function light record is built lazily by its user; this flag says it is current.
    bool m_VertexLightDataValid = false;
    GfxLight m_VertexLightData;
};
