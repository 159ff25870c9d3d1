// Where render textures plug into the rest of the engine: the class table, the device reset, the
// level loader's memory clean-up and the shaders' grab passes.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Lets the shaders' grab passes use render textures and the pool through an interface, so the
// shader code needs no direct calls into either. It has no state; the calls go straight to the
// texture or the pool.
class RenderTextureGrabTextures : public Prismark::GrabRenderTextures
{
public:
    // Returns false when the back buffer is the target, and then leaves width and height
    // untouched, so callers must test the result before reading them.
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
        // Unlike the script call, this passes the depth value on unconverted: it must already be a
        // format code from 0 to 2, not a bit count.
        return GetRenderBufferManager().GetTempBuffer(width, height, depthCode, format, flags, colorSpace,
                                                      antiAliasing);
    }

    void ReleaseTemporary(RenderTexture* texture) override { GetRenderBufferManager().ReleaseTempBuffer(texture); }

    void SetName(RenderTexture* texture, const char* name) override { texture->SetName(name); }

    void CopyFromCurrentTarget(RenderTexture* texture, const int32_t rect[4]) override
    {
        // The rectangle is ordered x, y, width, height.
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

// Registered by address in InstallRenderTextureHooks, so it needs static lifetime: the grab passes
// hold the pointer until RemoveRenderTextureHooks clears it.
RenderTextureGrabTextures g_GrabTextures;

void InstallRenderTextureHooks()
{
    SetGraphicsReloadStep(0, &RenderTexture::ReleaseAll);
    // The OpenGL ES device's reset raises the event rather than running the reload steps.
    GetGlobalCallbacks().graphicsDeviceReset.Register(&RenderTexture::ReleaseAll);
    GetLevelLoaderHooks().releaseTemporaryRenderTextures = &ReleaseTemporaryRenderTextures;
    Prismark::SetGrabRenderTextures(&g_GrabTextures);
    // The temporary render-texture pool: made at the engine's start, aged once a frame, emptied at
    // its shutdown.
    GetPlayerEngineServices().createRenderBufferManager = &CreateRenderBufferManager;
    GetPlayerEngineServices().destroyRenderBufferManager = &DestroyRenderBufferManager;
    GetPlayerLoopServices().ageTemporaryRenderBuffers = &AgeTemporaryRenderBuffers;
}

void RemoveRenderTextureHooks()
{
    SetGraphicsReloadStep(0, nullptr);
    GetGlobalCallbacks().graphicsDeviceReset.Unregister(&RenderTexture::ReleaseAll);
    // Cleared only while it still holds this function, so a replacement installed by other code in
    // the meantime survives.
    if (GetLevelLoaderHooks().releaseTemporaryRenderTextures == &ReleaseTemporaryRenderTextures)
    {
        GetLevelLoaderHooks().releaseTemporaryRenderTextures = nullptr;
    }
    Prismark::SetGrabRenderTextures(nullptr);
    // The ageing slot decides for all three pool services: if other code has replaced it, the
    // create and destroy services stay as they are too.
    if (GetPlayerLoopServices().ageTemporaryRenderBuffers == &AgeTemporaryRenderBuffers)
    {
        GetPlayerLoopServices().ageTemporaryRenderBuffers = nullptr;
        GetPlayerEngineServices().createRenderBufferManager = nullptr;
        GetPlayerEngineServices().destroyRenderBufferManager = nullptr;
    }
    // Called directly because the service pointer that would otherwise lead here may just have
    // been cleared.
    DestroyRenderBufferManager();
}

// The variable exists so that its initializer runs the registration during static initialization;
// the value itself carries no information. The install and remove functions are only handed over
// here, and run when the class table calls them.
const bool g_RenderTextureRegistered = []
{
    RegisterClassImplementation(RenderTexture::kClassID,
                                ClassImplementation{&ProduceObject<RenderTexture>, int32_t(sizeof(RenderTexture)),
                                                    &InstallRenderTextureHooks, nullptr, &RemoveRenderTextureHooks});
    return true;
}();
} // namespace
