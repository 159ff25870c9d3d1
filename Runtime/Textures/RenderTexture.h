#pragma once

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"

#include <cstdint>

// A texture the GPU renders into. Its description can change only until its device surfaces
// exist; Create checks it against the device, and SetActive / SetRenderTargets switch the current
// render target. Every render texture is in one process-wide list, released when the device resets.
class RenderTexture : public Texture
{
public:
    static constexpr int32_t kClassID = 84;

    // Colour formats with a meaning of their own.
    static constexpr int32_t kFormatDepth = 1;
    static constexpr int32_t kFormatShadowmap = 3;
    static constexpr int32_t kFormatDefault = 7;
    static constexpr int32_t kFormatDefaultHDR = 9;
    static constexpr int32_t kFormatCount = 22;
    static constexpr int32_t kDepthFormatCount = 3;

    // SetActive / SetRenderTargets flags.
    static constexpr uint32_t kFlagNoViewport = 1;
    static constexpr uint32_t kFlagDontCareColor = 4;
    static constexpr uint32_t kFlagDontCareDepth = 8;

    explicit RenderTexture(MemLabelIdentifier label, int32_t mode = 0);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void Reset() override;
    int64_t GetExtraMemorySize() const override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    int32_t GetDimension() const override { return m_Dimension; }

    bool ExtractImage(PixelBufferRef&, int32_t) const override { return false; }

    int32_t GetDataWidth() const override { return m_Width; }

    int32_t GetDataHeight() const override { return m_Height; }

    bool HasMipMap() const override { return m_MipMap; }

    int32_t CountMipmaps() const override;
    void ApplySettings() override;

    void UnloadFromGfxDevice(bool) override {}

    void UploadToGfxDevice() override {}

    // The setters refuse, with a report, once the texture is created.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetAntiAliasing(int32_t samples);
    void SetDepthFormat(int32_t format);
    void SetColorFormat(int32_t format);
    void SetDimension(int32_t dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGB(bool srgb);

    void SetVolumeDepth(int32_t depth) { m_VolumeDepth = depth; }

    void SetColorSurfaceHint(bool hint) { m_ColorSurfaceHint = hint; }

    void SetDepthSurfaceHint(bool hint) { m_DepthSurfaceHint = hint; }

    void SetFlipProjection(bool flip) { m_FlipProjection = flip; }

    // Set for a texture that script code made, or a pooled one handed out again to script code;
    // Reset keeps it.
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }

    bool GetCreatedFromScript() const { return m_CreatedFromScript; }

    int32_t GetWidth() const { return m_Width; }

    int32_t GetHeight() const { return m_Height; }

    int32_t GetAntiAliasing() const { return m_AntiAliasing; }

    int32_t GetDepthFormat() const { return m_DepthFormat; }

    int32_t GetColorFormat() const { return m_ColorFormat; }

    bool GetMipMap() const { return m_MipMap; }

    bool GetGenerateMips() const { return m_GenerateMips; }

    bool GetSRGB() const { return m_SRGB; }

    bool GetDepthSurfaceHint() const { return m_DepthSurfaceHint; }

    bool GetFlipProjection() const { return m_FlipProjection; }

    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

    bool IsDepthTextureBound() const { return m_DepthTextureBound; }

    TextureID GetDepthTextureID() const { return m_DepthTextureID; }

    int64_t GetCreatedMemorySize() const { return m_MemorySize; }

    RenderSurfaceRef GetColorSurface() const { return m_ColorSurface; }

    RenderSurfaceRef GetResolveSurface() const { return m_ResolveSurface; }

    RenderSurfaceRef GetDepthSurface() const { return m_DepthSurface; }

    // Each creates the texture first when needed.
    RenderSurfaceRef GetColorBuffer();
    RenderSurfaceRef GetDepthBuffer();

    bool Create();
    void Release();
    void DestroySurfaces();
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    void CopyFromRenderTarget(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetTexelSizeFlip(bool upright);
    void SetGlobalShaderProperty(FastPropertyName name);

    static RenderTexture* GetActive();
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t face = -1, uint32_t flags = 0);
    static void ApplySRGBWrite(RenderTexture* texture);
    static void ReleaseAll();
    // The null texture discards the back-buffer surfaces.
    static void DiscardContentsOf(RenderTexture* texture, bool color, bool depth);

    // The memory size rule for a description (64-bit: large cube and volume targets overflow an int).
    static int64_t ComputeMemorySize(int32_t width, int32_t height, int32_t colorFormat, int32_t depthFormat,
                                     int32_t dimension, int32_t volumeDepth, bool mipMap, int32_t antiAliasing);

    RenderTexture* m_NextInList = nullptr;
    RenderTexture* m_PreviousInList = nullptr;

protected:
    ~RenderTexture() override;

private:
    void RefreshTexelSize();
    bool Fail(const char* message);
    void LinkIntoList();
    void UnlinkFromList();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = 2;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_ColorSurfaceHint = false;
    bool m_DepthSurfaceHint = false;
    bool m_FlipProjection = true;
    bool m_DepthTextureBound = false;
    bool m_InList = false;
    bool m_CreatedFromScript = false;
    TextureID m_DepthTextureID = 0;
    RenderSurfaceRef m_ColorSurface = nullptr;
    RenderSurfaceRef m_ResolveSurface = nullptr;
    RenderSurfaceRef m_DepthSurface = nullptr;
    int64_t m_MemorySize = 0;
};

// Switches to the given colour surfaces and depth surface; missing or unsupported ones become the
// back buffer's. `texture` (or none) becomes the active render texture.
void SetRenderTargets(int32_t colorCount, const RenderSurfaceRef* colorSurfaces, RenderSurfaceRef depthSurface,
                      RenderTexture* texture, int32_t mipLevel, int32_t face, uint32_t flags);

// A managed render-buffer handle: the texture's instance id and one of its surfaces.
struct RenderBufferHandle
{
    int32_t textureInstanceID = 0;
    RenderSurfaceRef surface = nullptr;
};

void SetRenderTargetsFromBuffers(const RenderBufferHandle& color, const RenderBufferHandle& depth, int32_t mipLevel,
                                 int32_t face);

// What render-target switching and the temporary pool read of the camera and the screen: the
// current camera's pixel size and on-screen pixel rectangle, and the screen's window rectangle.
// The render manager and the camera install their own; until then there is no camera and the
// window is the back buffer's size.
class RenderTargetCameraSource
{
public:
    virtual ~RenderTargetCameraSource() = default;
    // False when no camera renders; else its pixel size and on-screen rectangle (x, y, w, h).
    virtual bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const;
    virtual void GetWindowRect(int32_t rect[4]) const;
};

// Borrowed; none restores the default.
void SetRenderTargetCameraSource(RenderTargetCameraSource* source);
RenderTargetCameraSource& GetRenderTargetCameraSource();
