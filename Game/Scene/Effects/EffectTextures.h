#pragma once

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

// The textures the image effects sample besides the image, generated from a fixed seed when the
// scene is built (no content files): the film grain, its scratches and the occlusion's random
// directions. The same seed always gives the same pixels; mid-grey (0.5) is "no change" for the grain
// and scratch shaders.
namespace Game::Scene
{
constexpr uint32_t kEffectTextureSeed = 0x5EED196u;

// Grey-centred noise in each channel, repeating.
VorlaEngine::Texture2D* MakeGrainTexture(int32_t size = 64, uint32_t seed = kEffectTextureSeed);
// Mid-grey with a few thin vertical lines, lighter or darker, repeating.
VorlaEngine::Texture2D* MakeScratchTexture(int32_t size = 64, uint32_t seed = kEffectTextureSeed);
// Unit directions stored as 0.5 n + 0.5, repeating, point-sampled.
VorlaEngine::Texture2D* MakeOcclusionNoiseTexture(int32_t size = 64, uint32_t seed = kEffectTextureSeed);
// The colour lookup's identity strip: dim slices of dim x dim side by side (256 x 16 for 16), red
// across each slice, green down it, blue from slice to slice; converted, it changes no colour.
VorlaEngine::Texture2D* MakeIdentityLookupStrip(int32_t dim = 16);
// The flare mask: white in the middle fading to black at the edges, clamped.
VorlaEngine::Texture2D* MakeFlareVignetteMask(int32_t size = 64);
// A picture to lay over the image: a colour gradient with a checker of alpha, clamped.
VorlaEngine::Texture2D* MakeOverlayPicture(int32_t size = 64);
// The bokeh shape: a white disc whose edge fades over its outer fifth, transparent black outside,
// clamped and bilinear.
VorlaEngine::Texture2D* MakeBokehShapeTexture(int32_t size = 32);
} // namespace Game::Scene
