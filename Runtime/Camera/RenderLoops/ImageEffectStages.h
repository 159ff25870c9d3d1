#pragma once

// The image-effect stages of a camera render: the command buffers around each stage, the copy of
// the screen into the chain's source when the camera draws straight to the back buffer, and the
// stage function the image-filter system installs.

#include <cstdint>

class Camera;
class RenderTexture;
struct ImageEffectChain;
struct RenderLoop;

// Runs one stage of the image-effect chain: the image-filter system installs it; none runs nothing.
using ImageEffectStageFunction = void (*)(Camera& camera, ImageEffectChain& chain, RenderTexture* target,
                                          bool intermediate, int32_t stage, bool grabbed, bool hdr);
void SetImageEffectStageFunction(ImageEffectStageFunction function);
ImageEffectStageFunction GetImageEffectStageFunction();

// Stage 1 runs the opaque image effects, 0 the final ones, between their command-buffer events
// (12 and 13, 18 and 19). When the camera renders straight to the back buffer the chain's input is
// first copied from the screen.
void RenderImageEffects(RenderLoop& loop, RenderTexture* target, int32_t stage);
