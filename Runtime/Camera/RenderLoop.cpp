#include "Runtime/Camera/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

RenderLoopPtr CreateRenderLoop(Camera& camera)
{
    return RenderLoopPtr(new RenderLoop(&camera));
}

void RenderLoopDeleter::operator()(RenderLoop* loop) const
{
    const std::unique_ptr<RenderLoop> owned(loop);
    owned->imageEffects = ImageEffectChain();
    owned->transparentNodes.clear();
    owned->opaqueNodes.clear();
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
