#pragma once

#include <cstdint>

class Material;
class RenderTexture;
class Texture;
struct Vector2f;

// Copies of one image into another through a material: a full-screen quad under an orthographic
// projection, drawn once per pass. The script-side blits and the image effects draw through these.
// Main thread only.
namespace ImageFilters
{
// With a source, or without a destination, draws through the copy material of "Hidden/BlitCopy"
// into the destination (none: the back buffer). With only a destination, copies the current render
// target into it. A face of 0 to 5 draws into that face of a cube destination.
void Blit(Texture* source, RenderTexture* destination, int32_t face = -1);
// The destination becomes the render target when `setRenderTarget` is set or the current one is
// multisampled. The material's "_MainTex" holds the source only during the blit and is none after.
// Pass -1 draws every pass in order; a pass outside the material's passes is reported and nothing is
// drawn.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Material& material, int32_t pass,
                      bool setRenderTarget, int32_t face = -1);
// Every pass of the material, each with "_BlurOffsets" set to its tap (the passes wrap around the
// taps), drawing a quad whose texture unit i is offset by tap i.
void BlitMultiTap(Texture* source, RenderTexture* destination, Material& material, int32_t offsetCount,
                  const Vector2f* offsets, int32_t face = -1);

// The copy material, made once from "Hidden/BlitCopy"; none (reported) while that shader is missing.
Material* GetBlitCopyMaterial();
// Destroys the copy material; the next blit makes it again.
void ReleaseBlitCopyMaterial();
} // namespace ImageFilters
