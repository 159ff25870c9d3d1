/*
 * Drives one image-effect stage of a camera render as a fixed sequence: command buffers, an
 * optional copy from the screen, the installed stage function, then command buffers again. The
 * effects themselves live elsewhere: the stage arrives through one global function pointer and the
 * chain's textures come through the camera render services, and a step whose pointer is null is
 * skipped. The stage must run before the camera is redirected, because the chain knows its result
 * only afterwards.
 */
#include "Runtime/Camera/RenderLoops/ImageEffectStages.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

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
    // These buffers run before the copy below, so what they draw on the screen is part of the
    // effects' input.
    RunRenderLoopCommandBuffers(camera, opaqueStage ? 12 : 18);

    const bool intermediate = camera.NeedsIntermediateTarget();
    ImageEffectChain& chain = loop.GetImageEffectChain();
    const bool grabbed = chain.HasEffects() && camera.RendersDirectlyToBackBuffer(intermediate);
    if (grabbed)
    {
        // The chain reads from a texture: copy what the screen holds into its source.
        RenderTexture* source = nullptr;
        // An opaque stage without opaque effects has no reader for the copy, so it is skipped,
        // though the stage function is still told the image was grabbed.
        if (services.getImageEffectTexture != nullptr && (!opaqueStage || !chain.opaqueEffects.empty()))
        {
            source = services.getImageEffectTexture(camera, !opaqueStage);
        }
        if (source != nullptr)
        {
            const PixelRect rect = RoundRectToPixels(camera.GetPixelRect());
            // The copy may not outgrow the texture: a rectangle 801 pixels wide and a texture of
            // 800 copy 800.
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
