// Where render textures plug into the rest of the engine: the class table, the device reset, the
// level loader's memory clean-up, pixel read-back and the shaders' grab passes.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Textures/ReadPixelsTargets.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
class RenderTextureReadPixelsTargets : public ReadPixelsTargets
{
public:
    RenderTexture* GetActiveRenderTexture() const override { return RenderTexture::GetActive(); }

    void GetWindowOrigin(int32_t& x, int32_t& y) const override
    {
        int32_t rect[4] = {};
        GetRenderTargetCameraSource().GetWindowRect(rect);
        x = rect[0];
        y = rect[1];
    }
};

class RenderTextureGrabTextures : public Prismark::GrabRenderTextures
{
public:
    bool GetActiveRenderTextureSize(int32_t& width, int32_t& height) const override
    {
        RenderTexture* active = RenderTexture::GetActive();
        if (active == nullptr)
        {
            return false;
        }
        width = active->GetWidth();
        height = active->GetHeight();
        return true;
    }

    RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthCode, int32_t format, uint32_t flags,
                                int32_t colorSpace, int32_t antiAliasing) override
    {
        return GetRenderBufferManager().GetTempBuffer(width, height, depthCode, format, flags, colorSpace,
                                                      antiAliasing);
    }

    void ReleaseTemporary(RenderTexture* texture) override { GetRenderBufferManager().ReleaseTempBuffer(texture); }

    void SetName(RenderTexture* texture, const char* name) override { texture->SetName(name); }

    void CopyFromCurrentTarget(RenderTexture* texture, const int32_t rect[4]) override
    {
        texture->CopyFromRenderTarget(rect[0], rect[1], rect[2], rect[3]);
    }

    void UpdateTexelSizeFlip(RenderTexture* texture, int32_t argument) override
    {
        texture->SetTexelSizeFlip(argument != 0);
    }

    void SetFilterMode(RenderTexture* texture, int32_t mode) override { texture->SetFilterMode(mode); }

    void SetGlobalTexture(FastPropertyName name, RenderTexture* texture) override
    {
        texture->SetGlobalShaderProperty(name);
    }
};

RenderTextureReadPixelsTargets g_ReadPixelsTargets;
RenderTextureGrabTextures g_GrabTextures;

void InstallRenderTextureHooks()
{
    SetGraphicsReloadStep(0, &RenderTexture::ReleaseAll);
    GetLevelLoaderHooks().releaseTemporaryRenderTextures = &ReleaseTemporaryRenderTextures;
    SetReadPixelsTargets(&g_ReadPixelsTargets);
    Prismark::SetGrabRenderTextures(&g_GrabTextures);
}

void RemoveRenderTextureHooks()
{
    SetGraphicsReloadStep(0, nullptr);
    if (GetLevelLoaderHooks().releaseTemporaryRenderTextures == &ReleaseTemporaryRenderTextures)
    {
        GetLevelLoaderHooks().releaseTemporaryRenderTextures = nullptr;
    }
    SetReadPixelsTargets(nullptr);
    Prismark::SetGrabRenderTextures(nullptr);
    DestroyRenderBufferManager();
}

const bool g_RenderTextureRegistered = []
{
    RegisterClassImplementation(RenderTexture::kClassID,
                                ClassImplementation{&ProduceObject<RenderTexture>, int32_t(sizeof(RenderTexture)),
                                                    &InstallRenderTextureHooks, nullptr, &RemoveRenderTextureHooks});
    return true;
}();
} // namespace
