/*
 * Runs a camera's image filters one after another and manages the textures they pass the picture
 * through. Preparing takes two targets from the buffer pool; the opaque stage reads the first, and
 * the final stage reads the first or the second and then gives both back. While a stage runs, its
 * source and final destination sit in a global that the surface look-up consults when a blit
 * changes target, so the two have to agree on when depth is shared. Camera code reaches the chain
 * through service pointers and a stage function, installed and removed as one set.
 */
#include "Runtime/Camera/RenderLoops/ImageFilterChain.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImageEffectStages.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <vector>

namespace
{
// What the surface look-up needs of the chain that runs; nested chains save and restore it.
struct ChainState
{
    bool inFilter = false;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};

ChainState g_Chain;
bool g_ImageFilterErrorGiven = false;

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Textures drawn into by the engine read upright.
void FollowDeviceFlip(RenderTexture* texture)
{
    if (texture != nullptr)
    {
        texture->SetTexelSizeFlip(true);
    }
}

bool IsChainTarget(const ImageEffectChain& chain, const RenderTexture* texture)
{
    return texture == chain.firstTarget || texture == chain.secondTarget;
}

// Gives a target of the render back at once; the chain forgets it so that it is not given back twice.
void ReleaseChainTarget(ImageEffectChain& chain, RenderTexture* texture)
{
    if (texture == nullptr)
    {
        return;
    }
    GetRenderBufferManager().ReleaseTempBuffer(texture);
    // The result may be the same texture as one of the targets, so the three slots are compared; a
    // slot left behind would name a texture the pool can hand to someone else.
    for (RenderTexture** slot : {&chain.firstTarget, &chain.secondTarget, &chain.currentResult})
    {
        if (*slot == texture)
        {
            *slot = nullptr;
        }
    }
}

void ReleaseTargets(ImageEffectChain& chain)
{
    // A result outside the two targets, such as the final stage's destination, stays recorded.
    if (chain.currentResult == chain.secondTarget || chain.currentResult == chain.firstTarget)
    {
        chain.currentResult = nullptr;
    }
    ReleaseChainTarget(chain, chain.firstTarget);
    ReleaseChainTarget(chain, chain.secondTarget);
}

bool SameSize(const RenderTexture& a, const RenderTexture& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

// After the filters the camera goes on drawing with its own depth: when the chain's source holds a
// depth surface matching the active one, it is bound under the active colour surface.
void RebindSourceDepth(const RenderTexture* source)
{
    if (source == nullptr || source->GetDepthSurface() == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceRef sourceDepth = source->GetDepthSurface();
    RenderSurfaceRef activeDepth = device.GetActiveRenderDepthSurface();
    // Colour and depth bound together have to agree in size and sample count, so a mismatch leaves
    // the binding as it is.
    if (activeDepth == nullptr || activeDepth == sourceDepth || activeDepth->width != sourceDepth->width ||
        activeDepth->height != sourceDepth->height || activeDepth->samples != sourceDepth->samples)
    {
        return;
    }
    RenderSurfaceRef color = device.GetActiveRenderColorSurface(0);
    SetRenderTargets(1, &color, sourceDepth, RenderTexture::GetActive(), 0, device.GetActiveCubeFace(),
                     RenderTexture::kFlagNoViewport);
}

// The camera render's entries into the chain.
bool CameraHasImageEffects(Camera& camera)
{
    return camera.GetRenderLoop().GetImageEffectChain().HasEffects();
}

void CameraPrepareImageEffects(Camera& camera, bool needsIntermediate, bool hdr, int32_t antiAliasing)
{
    ImageFilters::PrepareImageFilters(camera.GetRenderLoop().GetImageEffectChain(), needsIntermediate, hdr,
                                      antiAliasing);
}

RenderTexture* CameraGetImageEffectTexture(Camera& camera, bool destination)
{
    return ImageFilters::GetCameraTarget(camera.GetRenderLoop().GetImageEffectChain(), destination);
}

void CameraBlit(RenderTexture* source, RenderTexture* destination, int32_t face)
{
    ImageFilters::Blit(source, destination, face);
}

void RunStage(Camera&, ImageEffectChain& chain, RenderTexture* target, bool intermediate, int32_t stage, bool grabbed,
              bool hdr)
{
    ImageFilters::RunImageFilterChain(chain, target, intermediate, stage == 1, grabbed, hdr);
}

void InstallImageFilterServices()
{
    // Works on a copy and writes it back, so entries that belong to other systems, such as
    // executeCommandBuffers, keep their values.
    CameraRenderServices services = GetCameraRenderServices();
    services.hasImageEffects = &CameraHasImageEffects;
    services.prepareImageEffects = &CameraPrepareImageEffects;
    services.getImageEffectTexture = &CameraGetImageEffectTexture;
    services.blit = &CameraBlit;
    SetCameraRenderServices(services);
    SetImageEffectStageFunction(&RunStage);
}

void RemoveImageFilterServices()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.hasImageEffects = nullptr;
    services.prepareImageEffects = nullptr;
    services.getImageEffectTexture = nullptr;
    services.blit = nullptr;
    SetCameraRenderServices(services);
    SetImageEffectStageFunction(nullptr);
}

const RegisterInitCallbacksOnLoad g_ImageFilterServices(&InstallImageFilterServices, &RemoveImageFilterServices, 1);
} // namespace

namespace ImageFilters
{
bool CanUseImageFilters()
{
    if (!HasGfxDevice())
    {
        return false;
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture != 0 && caps.npotRenderTextureLevel >= 1;
}

RenderTexture* GetImageEffectsTemp(bool withDepth, bool hdr, bool linear, int32_t antiAliasing)
{
    const int32_t readWrite = linear && !hdr ? 2 : 1;
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(
        -1, -1, withDepth ? 2 : 0, hdr ? RenderTexture::kFormatDefaultHDR : RenderTexture::kFormatDefault, 0, readWrite,
        antiAliasing);
    if (texture != nullptr)
    {
        FollowDeviceFlip(texture);
        texture->SetName("ImageEffects Temp");
    }
    return texture;
}

RenderTexture* PrepareImageFilters(ImageEffectChain& chain, bool force, bool hdr, int32_t antiAliasing)
{
    // Targets a render left behind (it stopped before its final stage) go back first.
    ReleaseTargets(chain);
    // ReleaseTargets leaves a result that was neither target, so the pointer from the last render
    // is cleared here before GetCameraTarget could return it.
    chain.currentResult = nullptr;
    if (!chain.HasEffects() && !force)
    {
        return nullptr;
    }
    if (!CanUseImageFilters())
    {
        if (!g_ImageFilterErrorGiven)
        {
            g_ImageFilterErrorGiven = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return nullptr;
    }
    const bool linear = IsLinear();
    const bool opaqueToLDR = std::any_of(chain.opaqueEffects.begin(), chain.opaqueEffects.end(),
                                         [](const CameraImageEffect& e) { return e.transformsToLDR; });
    chain.firstTarget = GetImageEffectsTemp(true, hdr, linear, antiAliasing);
    // The opaque stage may write its result here, so an opaque effect that turns the image low
    // range makes this target low range too: with hdr true and such an effect, the first target is
    // high range and the second is not.
    chain.secondTarget = GetImageEffectsTemp(false, hdr && !opaqueToLDR, linear, antiAliasing);
    return chain.firstTarget;
}

RenderTexture* GetFirstTarget(const ImageEffectChain& chain)
{
    return chain.firstTarget;
}

RenderTexture* GetCurrentResult(const ImageEffectChain& chain)
{
    return chain.currentResult;
}

RenderTexture* GetCameraTarget(const ImageEffectChain& chain, bool destination)
{
    if (destination && GetCurrentResult(chain) != nullptr)
    {
        return GetCurrentResult(chain);
    }
    return GetFirstTarget(chain);
}

// Filters alternate between two textures. With source S, destination D and filters A, B and C that
// keep the range, A draws S into a pooled spare T, B draws T back into S, and C draws S into D, so
// three filters need one spare. The last filter goes straight to the final destination, which
// saves a closing copy.
void RunImageFilterChain(ImageEffectChain& chain, RenderTexture* destination, bool usesIntermediate, bool opaqueStage,
                         bool keepTargets, bool hdr)
{
    if (!CanUseImageFilters())
    {
        return;
    }
    // The answer for a stage that writes nothing: whatever was the active target on entry. It is
    // replaced near the end once something has been written.
    chain.currentResult = RenderTexture::GetActive();
    // Copied: a filter may add or remove filters of this camera while it runs.
    const std::vector<CameraImageEffect> list = opaqueStage ? chain.opaqueEffects : chain.finalEffects;
    const bool hasOpaque = !chain.opaqueEffects.empty();
    const bool hasFinal = !chain.finalEffects.empty();

    RenderTexture* source = chain.firstTarget;
    // With opaque effects present this reduces to usesIntermediate or (hasFinal and not
    // keepTargets), the same test that sends the opaque stage's output to the second target below.
    // The two conditions must change together, or the final stage would read a texture the opaque
    // stage did not write.
    if (!opaqueStage && hasOpaque && (hasFinal || usesIntermediate) && (!keepTargets || usesIntermediate))
    {
        source = chain.secondTarget;
    }
    RenderTexture* finalDestination = destination;
    if (opaqueStage && ((hasFinal && !keepTargets) || usesIntermediate))
    {
        finalDestination = chain.secondTarget;
    }

    const ChainState saved = g_Chain;
    // From here to the restore at the end, GetTargetSurfaces sees this chain; a return added in
    // between would leave the global naming textures that may be back in the pool.
    g_Chain = ChainState{false, source, finalDestination};
    RenderTexture* const chainSource = source;
    bool chainSourceReleased = false;

    const bool linear = IsLinear();
    bool stillHDR = hdr;
    RenderTexture* spare = nullptr;
    // Spares this chain took from the pool; only these are given back at its end.
    std::vector<RenderTexture*> taken;
    auto takeSpare = [&](bool spareHDR)
    {
        RenderTexture* texture = ImageFilters::GetImageEffectsTemp(false, spareHDR, linear, 1);
        if (texture != nullptr)
        {
            taken.push_back(texture);
        }
        return texture;
    };
    // The chain's own targets also serve as spares, but they are not in this list, so passing one
    // here does nothing. Erasing the entry keeps the clean-up at the end from releasing it again.
    auto giveBack = [&](RenderTexture* texture)
    {
        const auto it = std::find(taken.begin(), taken.end(), texture);
        if (texture != nullptr && it != taken.end())
        {
            taken.erase(it);
            GetRenderBufferManager().ReleaseTempBuffer(texture);
        }
    };

    for (size_t i = 0; i < list.size(); ++i)
    {
        const CameraImageEffect& entry = list[i];
        const bool last = i + 1 == list.size();
        bool becameLDR = false;
        if (entry.transformsToLDR && stillHDR)
        {
            stillHDR = false;
            becameLDR = true;
            // The waiting spare may be high range, so a low one replaces it before this filter
            // writes. The last filter writes to the final destination and needs no spare.
            if (!last)
            {
                giveBack(spare);
                spare = takeSpare(false);
            }
        }
        RenderTexture* target = finalDestination;
        if (!last)
        {
            if (spare == nullptr)
            {
                spare = takeSpare(stillHDR);
            }
            target = spare;
        }

        // GetTargetSurfaces can draw a final destination of the source's size with the chain
        // source's depth, so the depth discard is turned off in that case.
        const bool keepsSourceDepth = target != nullptr && target == finalDestination && source != nullptr &&
                                      source->GetDepthSurface() != nullptr && SameSize(*target, *source);
        g_Chain.inFilter = true;
        RenderTexture::DiscardContentsOf(target, true, !keepsSourceDepth);
        if (entry.callback != nullptr)
        {
            entry.callback(entry.target, source, target);
        }
        g_Chain.inFilter = false;

        RenderTexture* nextSpare = source;
        // Trace for a high-range source S and filters A, L and C, where L turns the image low: A
        // fills T1, L draws T1 into a new low-range T2, T1 goes back to the pool, and C draws T2
        // into the destination.
        if (becameLDR && hdr)
        {
            // The high-range image is not needed past the filter that turned it low.
            if (source == chainSource)
            {
                chainSourceReleased = true;
            }
            if (IsChainTarget(chain, source))
            {
                ReleaseChainTarget(chain, source);
            }
            else
            {
                giveBack(source);
            }
            nextSpare = nullptr;
        }
        FollowDeviceFlip(target);
        source = target;
        spare = nextSpare;
    }

    bool wrote = !list.empty();
    // With no final filters the picture is still in an intermediate texture, so one copy brings it
    // to the destination.
    if (!opaqueStage && usesIntermediate && list.empty())
    {
        ImageFilters::Blit(source, destination);
        wrote = true;
    }
    // A source given back during the loop must not be bound again, and a back-buffer destination
    // uses its own depth.
    if (!chainSourceReleased && g_Chain.destination != nullptr)
    {
        RebindSourceDepth(chainSource);
    }
    if (wrote)
    {
        chain.currentResult = finalDestination;
    }
    for (RenderTexture* texture : taken)
    {
        if (texture != finalDestination)
        {
            GetRenderBufferManager().ReleaseTempBuffer(texture);
        }
    }
    // After the opaque stage the targets stay, since the final stage still has to read one of
    // them.
    if (!opaqueStage)
    {
        ReleaseTargets(chain);
    }
    g_Chain = saved;
}

void GetTargetSurfaces(RenderTexture* texture, RenderSurfaceRef& color, RenderSurfaceRef& depth)
{
    GfxDevice& device = GetGfxDevice();
    // Created before it is asked below, so a texture used for the first time is ready; one that
    // still is not created falls through to the back buffer's surfaces.
    if (texture != nullptr && GetGraphicsCaps().hasRenderToTexture)
    {
        texture->Create();
    }
    if (texture == nullptr || !texture->IsCreated())
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return;
    }
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    const RenderTexture* source = g_Chain.source;
    // Example: a 1280 by 720 destination and source share the source's depth, so geometry drawn
    // later can still be tested against the scene; a 640 by 360 destination keeps its own depth.
    if (source != nullptr && texture == g_Chain.destination && SameSize(*texture, *source) &&
        source->GetDepthSurface() != nullptr)
    {
        depth = source->GetDepthSurface();
    }
}

void ResetImageFilterError()
{
    g_ImageFilterErrorGiven = false;
}
} // namespace ImageFilters
