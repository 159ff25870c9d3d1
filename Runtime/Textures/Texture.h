#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Properties/ShaderTextureSource.h"
#include "Runtime/Textures/TextureSettings.h"

#include <cstdint>

struct PixelBufferRef;

// The abstract base of every texture kind: the device's texture id, the sampler settings and how
// they reach the device, the usage mode and colour space, the UV scale and texel size shaders get,
// and the material texture slots that hear of changes. Also the process-wide texture policies.
class Texture : public NamedObject, public ShaderTextureSource
{
public:
    static constexpr int32_t kClassID = 27;
    static constexpr int32_t kProceduralTextureClassID = 186;
    static constexpr int32_t kSpriteClassID = 213;

    explicit Texture(MemLabelIdentifier label, int32_t mode = 0);

    void CleanupBeforeDelete() override;
    void CheckConsistency() override;
    void Reset() override;

    bool ClassQueryA() const override { return true; }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The texture kinds' own operations, in this order.
    int32_t GetDimension() const override = 0;
    virtual bool ExtractImage(PixelBufferRef& destination, int32_t imageIndex) const = 0;

    virtual TextureID GetUnscaledTextureID() const { return m_TextureID; }

    int32_t GetDataWidth() const override = 0;
    int32_t GetDataHeight() const override = 0;

    virtual bool CanUseNPOTSize() const { return false; }

    virtual int32_t GetGLWidth() const { return GetDataWidth(); }

    virtual int32_t GetGLHeight() const { return GetDataHeight(); }

    virtual bool HasMipMap() const { return m_HasMipMap; }

    virtual int32_t CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    // What a material slot reads.
    int32_t GetTextureID() const override { return m_TextureID; }

    float GetTexelSizeX() const override { return m_TexelSizeX; }

    float GetTexelSizeY() const override { return m_TexelSizeY; }

    float GetUVScaleX() const override { return m_UVScaleX; }

    float GetUVScaleY() const override { return m_UVScaleY; }

    float GetMipBias() const override { return m_TextureSettings.m_MipBias; }

    Vector4f GetHDRDecodeValues(ColorSpace colorSpace) const override;

    void AddSlotUser(Prismark::TexEnv* slot) override { AddTexEnvUser(slot); }

    void RemoveSlotUser(Prismark::TexEnv* slot) override;

    // Each stores the value and applies the settings only when it changed.
    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int32_t mode);
    void SetEncodingMode(int32_t mode);
    void SetColorSpace(int32_t colorSpace);

    void SetColorSpaceNoApply(int32_t colorSpace) { m_ColorSpace = colorSpace; }

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }

    GLTextureSettings& GetSettings() { return m_TextureSettings; }

    int32_t GetUsageMode() const { return m_LightmapFormat; }

    int32_t GetStoredColorSpace() const { return m_ColorSpace; }

    // m_ColorSpace while the project's active colour space is linear, else 0.
    int32_t GetActiveTextureColorSpace() const;
    // 1 for no anisotropic filtering, else the stored level clamped to the effective limits.
    int32_t GetEffectiveAnisoLevel() const;
    // Sends the sampler settings for one GPU copy, the first part of ApplySettings.
    void SendTextureParams(TextureID texture, bool hasMipMap) const;

    void SetUVScale(float x, float y);
    void SetTexelSize(float x, float y);

    void AddTexEnvUser(Prismark::TexEnv* slot);
    void RemoveTexEnvUser(Prismark::TexEnv* slot, int32_t index);
    void DetachTexEnvs();
    void NotifyTexEnvsOfMipBias();
    void NotifyTexEnvsOfUVScale();

    size_t GetTexEnvUserCount() const { return m_TexEnvUsers.size(); }

    // The number of top mip levels every texture drops at upload.
    static void SetMasterTextureLimit(int32_t limit, bool reloadTextures);
    static int32_t GetMasterTextureLimit();
    // 0 disabled, 1 per texture, 2 forced on.
    static void SetAnisotropicFiltering(int32_t mode);
    static int32_t GetAnisotropicFiltering();
    static void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
    static void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum);
    // Every loaded texture but the procedural ones, in increasing instance-id order.
    static void ReloadAll(bool unload, bool upload, bool forceUnloadAll, bool keepSlotUsers);

    // The process-wide map from a device texture id to its texture: a kind enters its texture once
    // its pixels are on the device (entering again replaces the entry), and a texture leaves it when
    // it is cleaned up. Null for an id no texture entered.
    static void RegisterTextureForID(TextureID id, Texture* texture);
    static Texture* FindTextureForID(TextureID id);

protected:
    ~Texture() override;

    GLTextureSettings m_TextureSettings;
    TextureID m_TextureID = 0;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    dynamic_array<Prismark::TexEnv*> m_TexEnvUsers;
    bool m_HasMipMap = false;
};

// What the procedural textures do when every texture reloads (unload, upload); the procedural
// material class installs it.
struct TextureReloadHooks
{
    void (*reloadProceduralTextures)(bool unload, bool upload) = nullptr;
};

TextureReloadHooks& GetTextureReloadHooks();
// Runs the procedural textures' reload hook when one is installed.
void ReloadProceduralTextures(bool unload, bool upload);

// The one path of every 2D upload: drops the top levels the master texture limit asks for (never
// below 8 texels a side) and those the device cannot hold; a texture still too large becomes one
// opaque lavender texel.
void UploadTexture2DData(TextureID texture, const uint8_t* data, uint32_t dataSize, int32_t width, int32_t height,
                         int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace,
                         int32_t masterTextureLimit);

// The mip level of a source whose size best fits a destination size (at least 0; callers clamp it
// to the source's last level).
int32_t ChooseMipLevelForSize(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                              int32_t destinationHeight);

// Extra bytes every CPU copy of texture data is allocated with: 0 for compressed formats, else one
// pixel.
int32_t GetTextureDataPadding(int32_t format);
