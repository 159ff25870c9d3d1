#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// Creation flags of a render surface.
constexpr uint32_t kGlesSurfaceMipMaps = 0x02;
constexpr uint32_t kGlesSurfaceSRGB = 0x04;
constexpr uint32_t kGlesSurfaceShadowCompare = 0x08;
// A size only: no GL object stands behind the surface, and writes to it are turned off.
constexpr uint32_t kGlesSurfaceNoStorage = 0x40;
// With kGlesSurfaceMipMaps: the mips are generated when rendering into the surface ends.
constexpr uint32_t kGlesSurfaceGenerateMips = 0x80;

// Load mark of a surface whose previous contents need not be kept.
constexpr uint8_t kGlesLoadDontCare = 2;

// The OpenGL ES device's record behind a RenderSurfaceRef. `format` holds the render-texture format
// of a colour surface and the depth format of a depth surface; `dimension` is 2, 3 or 4 (cube).
struct GlesSurfaceRecord : RenderSurfaceBase
{
    // GL renderbuffer name, 0 when the surface has a texture or no storage.
    uint32_t renderbuffer = 0;
    uint32_t internalFormat = 0;
    // Mirrors kGlesSurfaceNoStorage, read by the state setters on every draw.
    bool noStorage = false;
};

// What a surface is created at. `depth` is the slice count of a volume surface.
struct GlesSurfaceRequest
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    bool backBuffer = false;
    int32_t depth = 1;
};

// Creates a colour surface and its storage: a texture when `texture` is non-zero and no renderbuffer
// is given, else a renderbuffer. The sample count is clamped to the probed maximum.
GlesSurfaceRecord* CreateColorSurfaceGLES(int renderTextureFormat, TextureID texture, uint32_t renderbuffer,
                                          int dimension, uint32_t flags, const GlesSurfaceRequest& request);
// Depth format 0 none, 1 16-bit, 2 24-bit with stencil.
GlesSurfaceRecord* CreateDepthSurfaceGLES(int depthFormat, TextureID texture, uint32_t renderbuffer, int dimension,
                                          uint32_t flags, const GlesSurfaceRequest& request);
// Deletes the surface's texture or renderbuffer and frees the record; the framebuffers that used it
// must have been forgotten first.
void DestroySurfaceGLES(GlesSurfaceRecord* surface);

// Fills `record` (or a new record when null) without creating storage; for the platform layer, which
// describes its own display texture or renderbuffer as a surface.
GlesSurfaceRecord* InitSurfaceRecord(GlesSurfaceRecord* record, bool color, int dimension, TextureID texture,
                                     uint32_t renderbuffer, uint32_t internalFormat, uint32_t flags,
                                     const GlesSurfaceRequest& request);
// The surface's texture id; a surface without one gets a new id mapped to `glTexture` when given.
TextureID AttachNativeTexture(GlesSurfaceRecord* surface, uint32_t glTexture);
// Frees a record made by InitSurfaceRecord without touching GL (the framebuffer cache forgets the sets
// holding it); nothing for null.
void FreeSurfaceRecord(GlesSurfaceRecord* surface);

// The GL internal format of a depth format, from the probed depth capabilities; 0 for none.
uint32_t GetGLDepthSurfaceFormat(int depthFormat);
// GL_DEPTH_STENCIL_OES, GL_DEPTH24_STENCIL8 or GL_DEPTH32F_STENCIL8 while packed depth-stencil is offered.
bool IsPackedDepthStencilFormatGLES(uint32_t internalFormat);
// Binds a texture on unit 0 and keeps the device's cache of the unit in step.
void BindSurfaceTextureGLES(uint32_t target, uint32_t name);
