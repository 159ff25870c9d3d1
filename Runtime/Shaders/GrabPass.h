#pragma once

// Grab passes copy the screen into a temporary render texture. They reach the rendering camera and
// the render textures through the two small interfaces below, which the camera and texture modules
// install; the defaults answer that there is no camera and no texture.
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstdint>

class RenderTexture;

namespace Prismark
{
class GrabCameraSource
{
public:
    struct View
    {
        Rectf pixelRect; // the camera's pixel rectangle
        Rectf viewport;  // the current viewport in pixels
        bool hdr = false;
    };

    virtual ~GrabCameraSource() = default;

    // False when no camera is rendering.
    virtual bool GetCurrentCamera(View& view) const;
};

class GrabRenderTextures
{
public:
    virtual ~GrabRenderTextures() = default;

    // False when rendering into the back buffer.
    virtual bool GetActiveRenderTextureSize(int32_t& width, int32_t& height) const;
    // From the temporary pool; none when it has none to give.
    virtual RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthCode, int32_t format,
                                        uint32_t flags, int32_t colorSpace, int32_t antiAliasing);
    virtual void ReleaseTemporary(RenderTexture* texture);
    virtual void SetName(RenderTexture* texture, const char* name);
    // Copies `rect` (x, y, width, height in pixels) of the current render target into the texture.
    virtual void CopyFromCurrentTarget(RenderTexture* texture, const int32_t rect[4]);
    virtual void UpdateTexelSizeFlip(RenderTexture* texture, int32_t argument);
    virtual void SetFilterMode(RenderTexture* texture, int32_t mode);
    // Binds the texture as a global texture property with scale (1, 1) and offset (0, 0).
    virtual void SetGlobalTexture(FastPropertyName name, RenderTexture* texture);
};

// Borrowed; none restores the defaults.
void SetGrabCameraSource(GrabCameraSource* source);
void SetGrabRenderTextures(GrabRenderTextures* textures);

constexpr int32_t kGrabDepthCode = 2;
constexpr int32_t kGrabFormatDefault = 7;
constexpr int32_t kGrabFormatDefaultHDR = 9;
constexpr int32_t kGrabFilterBilinear = 1;

// Runs one grab pass: `name` -1 grabs into the shared texture every time, a named grab once a frame.
void ApplyGrabPass(FastPropertyName name);

// The name an unnamed grab binds to ("_GrabTexture").
FastPropertyName GetGrabTextureName();
} // namespace Prismark

// Once a frame from the camera render loop: every grabbed texture goes back to the pool.
void ReleaseGrabTextures();
// Once at start-up: forgets the textures without returning them.
void ResetGrabTextures();
