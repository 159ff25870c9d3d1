#include "Runtime/Camera/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderServices.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(&camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop == nullptr)
    {
        return;
    }
    // The image-effect lists first, then the transparent and the opaque node list.
    loop->imageEffects = ImageEffectChain();
    loop->transparentNodes.clear();
    loop->opaqueNodes.clear();
    delete loop;
}

void RenderLoop::PrepareForCamera(bool skipCallbacks, bool replacement)
{
    viewMatrix = camera->GetWorldToCameraMatrix();
    cameraPosition = camera->GetPosition();
    renderRect = camera->GetTargetRect();
    // The camera keeps no transparency sort mode: orthographic cameras sort by view depth,
    // perspective ones by squared distance.
    sortByViewDepth = camera->GetOrthographic() ? 1 : 0;
    skipQueueCallbacks = skipCallbacks ? 1 : 0;
    replacementInUse = replacement ? 1 : 0;
    opaqueNodes.clear_dont_free();
    transparentNodes.clear_dont_free();
    imageEffectsGrabbed = false;
    std::fill(std::begin(builtinTargets), std::end(builtinTargets), nullptr);
}

void RenderLoop::SetBuiltinTarget(int32_t id, RenderTexture* texture)
{
    if (id < 0 || id >= kRenderLoopBuiltinTargetCount || id == kBuiltinTargetActive)
    {
        return;
    }
    builtinTargets[id] = texture;
}

RenderTexture* RenderLoop::GetBuiltinTarget(int32_t id) const
{
    if (id == kBuiltinTargetActive)
    {
        return RenderTexture::GetActive();
    }
    if (id < 0 || id >= kRenderLoopBuiltinTargetCount)
    {
        return nullptr;
    }
    return builtinTargets[id];
}

void RenderLoop::ReleaseBuiltinTargets()
{
    for (RenderTexture*& slot : builtinTargets)
    {
        if (slot != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(slot);
            slot = nullptr;
        }
    }
    ReleaseGrabTextures();
}

namespace
{
ImageEffectStageFunction g_ImageEffectStage = nullptr;

void RunRenderLoopCommandBuffers(Camera& camera, int32_t event)
{
    if (GetCameraRenderServices().executeCommandBuffers != nullptr)
    {
        GetCameraRenderServices().executeCommandBuffers(camera, event);
    }
}
} // namespace

void SetImageEffectStageFunction(ImageEffectStageFunction function)
{
    g_ImageEffectStage = function;
}

ImageEffectStageFunction GetImageEffectStageFunction()
{
    return g_ImageEffectStage;
}

void RenderImageEffects(RenderLoop& loop, RenderTexture* target, int32_t stage)
{
    Camera& camera = *loop.camera;
    const CameraRenderServices& services = GetCameraRenderServices();
    const bool opaqueStage = stage == 1;
    RunRenderLoopCommandBuffers(camera, opaqueStage ? 12 : 18);

    const bool intermediate = camera.NeedsIntermediateTarget();
    ImageEffectChain& chain = loop.GetImageEffectChain();
    const bool grabbed = chain.HasEffects() && camera.RendersDirectlyToBackBuffer(intermediate);
    if (grabbed)
    {
        // The chain reads from a texture: copy what the screen holds into its source.
        RenderTexture* source = nullptr;
        if (services.getImageEffectTexture != nullptr && (!opaqueStage || !chain.opaqueEffects.empty()))
        {
            source = services.getImageEffectTexture(camera, !opaqueStage);
        }
        if (source != nullptr)
        {
            const PixelRect rect = RoundRectToPixels(camera.GetPixelRect());
            const int32_t width = std::min(rect.width, source->GetWidth());
            const int32_t height = std::min(rect.height, source->GetHeight());
            source->CopyFromRenderTarget(rect.x, rect.y, width, height);
            source->SetTexelSizeFlip(false);
        }
    }
    loop.imageEffectsGrabbed = grabbed;
    if (g_ImageEffectStage != nullptr)
    {
        g_ImageEffectStage(camera, chain, target, intermediate, stage, grabbed, camera.GetUsesHDRThisRender());
    }
    if (opaqueStage && !grabbed && !chain.opaqueEffects.empty() && services.getImageEffectTexture != nullptr)
    {
        // The transparent geometry draws into what the opaque effects wrote.
        if (RenderTexture* output = services.getImageEffectTexture(camera, true))
        {
            camera.SetCurrentTargetTexture(output);
        }
    }
    RunRenderLoopCommandBuffers(camera, opaqueStage ? 13 : 19);
}
