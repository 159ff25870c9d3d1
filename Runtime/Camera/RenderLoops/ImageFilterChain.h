#pragma once

// A camera's image-filter chain: the temporaries ("ImageEffects Temp") the camera draws into, the
// ping-pong between filters with the switch from high dynamic range to low, and the surface look-up
// that lets a filter's last blit keep the camera's depth. The chain state is global and saved around
// each chain, so a filter may render another camera with filters of its own. Main thread only.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class RenderTexture;
struct ImageEffectChain;

namespace ImageFilters
{
// Whether the device can run filters at all: render textures of any size.
bool CanUseImageFilters();

// A pooled texture of the current camera's size named "ImageEffects Temp"; none when the pool
// cannot serve it.
RenderTexture* GetImageEffectsTemp(bool withDepth, bool hdr, bool linear, int32_t antiAliasing);

// Takes the render's two targets when the chain has filters or `force` is set, and answers the
// texture the camera should draw into (the input when nothing was taken). Without usable render
// textures nothing is taken and one error is reported for the whole run.
RenderTexture* PrepareImageFilters(ImageEffectChain& chain, bool force, bool hdr, int32_t antiAliasing);

RenderTexture* GetFirstTarget(const ImageEffectChain& chain);
RenderTexture* GetCurrentResult(const ImageEffectChain& chain);

// The camera draws into the first target; the destination is the current result, falling back to
// the first target while no stage wrote elsewhere.
RenderTexture* GetCameraTarget(const ImageEffectChain& chain, bool destination);

// Runs one stage's filters from their source into `destination` (none: the back buffer). With
// `keepTargets` the camera's image was copied from the screen and the stage writes back there.
void RunImageFilterChain(ImageEffectChain& chain, RenderTexture* destination, bool usesIntermediate, bool opaqueStage,
                         bool keepTargets, bool hdr);

// The surfaces a switch to `texture` binds: the back buffer's for none; while a chain runs, its
// final destination of the chain source's size draws with the source's depth surface.
void GetTargetSurfaces(RenderTexture* texture, RenderSurfaceRef& color, RenderSurfaceRef& depth);

// Forgets that the once-per-run error was given (tests).
void ResetImageFilterError();
} // namespace ImageFilters
