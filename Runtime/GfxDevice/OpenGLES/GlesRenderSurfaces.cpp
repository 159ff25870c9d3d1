/*
 * Creates and releases the GL storage behind render surfaces, color and depth, and the records
 * that describe it. A create call picks the internal format, fills a record, makes sure a texture
 * id has a GL name, and then allocates either a texture or a renderbuffer; a surface with a
 * texture id uses the texture. Surfaces without storage get a record that only carries a size.
 * Texture work goes through unit 0, and the state cache is told about each such bind so that it
 * keeps matching the context.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesRenderSurfaces.h"

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>

namespace
{
const GfxDeviceCapsGLES& SurfaceCapsGLES()
{
    return GetGraphicsCaps().gles;
}

// The pixel format and type glTexImage2D takes for a depth format without immutable storage.
void SurfaceDepthPixelFormat(uint32_t internalFormat, GLenum& format, GLenum& type)
{
    // The pair has to fit the internal format: GL_DEPTH24_STENCIL8 takes packed 24 + 8 bit pixels,
    // GL_DEPTH_COMPONENT24 takes 32-bit integers, and the rest, such as GL_DEPTH_COMPONENT16, take
    // 16-bit ones.
    switch (internalFormat)
    {
        case GL_DEPTH24_STENCIL8:
        case GL_DEPTH_STENCIL_OES:
            format = GL_DEPTH_STENCIL_OES;
            type = GL_UNSIGNED_INT_24_8_OES;
            break;
        case GL_DEPTH_COMPONENT24:
            format = GL_DEPTH_COMPONENT;
            type = GL_UNSIGNED_INT;
            break;
        default:
            format = GL_DEPTH_COMPONENT;
            type = GL_UNSIGNED_SHORT;
            break;
    }
}

// Allocates what the filled record describes. A texture id must already have its GL name
// registered, since the name is looked up here. The new object stays bound on return, which the
// depth path relies on.
void CreateSurfaceStorage(GlesSurfaceRecord& surface, int depth)
{
    const uint32_t target = GetGlesTextureTarget(surface.dimension);
    const uint32_t texture = surface.textureID != 0 ? GetTextureIdMap().Lookup(surface.textureID) : 0;
    // For a renderbuffer surface the name is 0, so this leaves unit 0 without a texture.
    BindSurfaceTextureGLES(target, texture);

    if (surface.textureID == 0)
    {
        if (surface.renderbuffer != 0)
        {
            return; // storage the caller made
        }
        GLuint renderbuffer = 0;
        gGles.glGenRenderbuffers(1, &renderbuffer);
        surface.renderbuffer = renderbuffer;
        gGles.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // A single-sampled surface, or a context without multisampling, takes the plain call,
        // where the sample count has no effect.
        if (surface.samples > 1 && GetGraphicsCaps().hasMultiSample)
        {
            gGles.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.samples, surface.internalFormat,
                                                   surface.width, surface.height);
        }
        else
        {
            gGles.glRenderbufferStorage(GL_RENDERBUFFER, surface.internalFormat, surface.width, surface.height);
        }
        return;
    }

    const bool mips = (surface.flags & kGlesSurfaceMipMaps) != 0;
    // Immutable storage cannot gain levels later, so the number of levels has to be known before
    // allocation.
    const int levels = mips ? GetMipCount(surface.width, surface.height, 1) : 1;
    if (CanUseTextureStorage(surface.internalFormat))
    {
        // A requested depth of 0 counts as one slice.
        AllocateTextureStorage(surface.dimension, surface.internalFormat, surface.width, surface.height,
                               std::max(1, depth), levels);
    }
    else
    {
        GLenum format = GetGLPixelFormat(surface.internalFormat);
        GLenum type = GetGLPixelType(surface.internalFormat);
        // The color lookups above do not decide the upload format of a depth surface; both values
        // are replaced.
        if (!surface.colorSurface)
        {
            SurfaceDepthPixelFormat(surface.internalFormat, format, type);
        }
        const GLint internal = GLint(GetGLTexImageFormat(surface.internalFormat));
        const int faces = surface.dimension == kGlesTexDimCube ? 6 : 1;
        // Only level 0 is specified, once for a flat texture and six times for a cube. The face
        // targets are consecutive, so face 2 is GL_TEXTURE_CUBE_MAP_POSITIVE_Y.
        for (int face = 0; face < faces; ++face)
        {
            const GLenum faceTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face) : GLenum(target);
            gGles.glTexImage2D(faceTarget, 0, internal, surface.width, surface.height, 0, format, type, nullptr);
        }
    }
    if (mips)
    {
        // After glTexImage2D this is also what creates the levels above 0; the contents are still
        // undefined at this point.
        gGles.glGenerateMipmap(target);
    }
    // GL's default minification filter reads mip levels, so a texture with only level 0 would be
    // incomplete without GL_LINEAR. Clamping is also what OpenGL ES 2.0 requires for sizes that
    // are not powers of two.
    if (surface.dimension == kGlesTexDim2D)
    {
        gGles.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gGles.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gGles.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGles.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

// Makes no GL call. The sample count is 1 whatever was requested, and noStorage tells
// DestroySurfaceGLES that there is nothing in GL to delete.
GlesSurfaceRecord* MakeSizeOnlySurface(bool color, const GlesSurfaceRequest& request)
{
    GlesSurfaceRecord* surface = new GlesSurfaceRecord;
    surface->width = request.width;
    surface->height = request.height;
    surface->samples = 1;
    surface->colorSurface = color;
    surface->backBuffer = request.backBuffer;
    surface->flags = kGlesSurfaceNoStorage;
    surface->noStorage = true;
    return surface;
}

// A texture id without a GL texture gets one, unless a renderbuffer stands for the surface.
void EnsureSurfaceTexture(TextureID texture, uint32_t renderbuffer)
{
    if (texture != 0 && renderbuffer == 0 && GetTextureIdMap().Lookup(texture) == 0)
    {
        GLuint name = 0;
        gGles.glGenTextures(1, &name);
        // Registered at once, because CreateSurfaceStorage finds the name through the id.
        GetTextureIdMap().Register(texture, name);
    }
}
} // namespace

void BindSurfaceTextureGLES(uint32_t target, uint32_t name)
{
    GlesStateCache* cache = gGlesStateCache;
    // The switch is skipped only when the cache knows that unit 0 is active; without a cache the
    // active unit is unknown.
    if (cache == nullptr || cache->activeTextureUnit != 0)
    {
        gGles.glActiveTexture(GL_TEXTURE0);
    }
    gGles.glBindTexture(target, name);
    if (cache != nullptr)
    {
        // This bind bypasses the cache's own path, so it is recorded by hand; a stale entry could
        // make a later bind look redundant.
        cache->activeTextureUnit = 0;
        cache->textureUnits[0].texture = name;
        cache->textureUnits[0].target = target;
    }
}

uint32_t GetGLDepthSurfaceFormat(int depthFormat)
{
    const GfxDeviceCapsGLES& gles = SurfaceCapsGLES();
    if (depthFormat == 0)
    {
        return 0;
    }
    // Format 2 prefers depth with stencil, then 24-bit depth without stencil. With neither
    // available it falls through to the 16-bit formats, like any other nonzero value.
    if (depthFormat == 2)
    {
        if (GetGraphicsCaps().hasPackedDepthStencil)
        {
            return GL_DEPTH24_STENCIL8;
        }
        if (gles.hasDepth24)
        {
            return GL_DEPTH_COMPONENT24;
        }
    }
    return gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
}

// Without the packed capability the answer is false even for the three packed formats.
bool IsPackedDepthStencilFormatGLES(uint32_t internalFormat)
{
    return GetGraphicsCaps().hasPackedDepthStencil &&
           (internalFormat == GL_DEPTH_STENCIL_OES || internalFormat == GL_DEPTH24_STENCIL8 ||
            internalFormat == GL_DEPTH32F_STENCIL8);
}

// Fills a given record in place or allocates a new one, which the caller then owns. It makes no GL
// objects and does not set the format field; the create functions do that themselves.
GlesSurfaceRecord* InitSurfaceRecord(GlesSurfaceRecord* record, bool color, int dimension, TextureID texture,
                                     uint32_t renderbuffer, uint32_t internalFormat, uint32_t flags,
                                     const GlesSurfaceRequest& request)
{
    GlesSurfaceRecord* surface = record != nullptr ? record : new GlesSurfaceRecord;
    // std::clamp needs an upper bound not below the lower one, so a reported maximum of 0 is
    // raised to 1. With a maximum of 4, a request for 8 samples gives 4 and a request for 0 gives
    // 1.
    const int maxSamples = std::max(1, SurfaceCapsGLES().maxSamples);
    surface->textureID = texture;
    surface->width = request.width;
    surface->height = request.height;
    surface->samples = std::clamp(request.samples, 1, maxSamples);
    surface->flags = flags;
    surface->noStorage = (flags & kGlesSurfaceNoStorage) != 0;
    surface->loadAction = 0;
    surface->colorSurface = color;
    surface->backBuffer = request.backBuffer;
    surface->renderbuffer = renderbuffer;
    surface->internalFormat = internalFormat;
    surface->dimension = dimension;
    return surface;
}

GlesSurfaceRecord* CreateColorSurfaceGLES(int renderTextureFormat, TextureID texture, uint32_t renderbuffer,
                                          int dimension, uint32_t flags, const GlesSurfaceRequest& request)
{
    if ((flags & kGlesSurfaceNoStorage) != 0)
    {
        return MakeSizeOnlySurface(true, request);
    }
    // The sRGB flag overrides the requested format for the storage, while the record's format
    // field still keeps the requested one.
    const uint32_t internalFormat = (flags & kGlesSurfaceSRGB) != 0 ? SurfaceCapsGLES().srgbAlphaFormat
                                                                    : GetGLRenderTextureFormat(renderTextureFormat);
    GlesSurfaceRecord* surface =
        InitSurfaceRecord(nullptr, true, dimension, texture, renderbuffer, internalFormat, flags, request);
    surface->format = renderTextureFormat;
    EnsureSurfaceTexture(texture, renderbuffer);
    CreateSurfaceStorage(*surface, request.depth);
    return surface;
}

GlesSurfaceRecord* CreateDepthSurfaceGLES(int depthFormat, TextureID texture, uint32_t renderbuffer, int dimension,
                                          uint32_t flags, const GlesSurfaceRequest& request)
{
    const uint32_t internalFormat = GetGLDepthSurfaceFormat(depthFormat);
    // No depth buffer asked for: a size only, since no GL storage has format 0.
    if ((flags & kGlesSurfaceNoStorage) != 0 || internalFormat == 0)
    {
        GlesSurfaceRecord* surface = MakeSizeOnlySurface(false, request);
        surface->format = depthFormat;
        return surface;
    }
    GlesSurfaceRecord* surface =
        InitSurfaceRecord(nullptr, false, dimension, texture, renderbuffer, internalFormat, flags, request);
    surface->format = depthFormat;
    EnsureSurfaceTexture(texture, renderbuffer);
    CreateSurfaceStorage(*surface, request.depth);
    // The texture is still bound to unit 0 from CreateSurfaceStorage, so these parameters reach
    // it. Sampling then yields a comparison: a reference of 0.4 against a stored depth of 0.5
    // passes, 0.6 fails.
    if (surface->textureID != 0 && GetTextureIdMap().Lookup(surface->textureID) != 0 &&
        (flags & kGlesSurfaceShadowCompare) != 0)
    {
        const uint32_t target = GetGlesTextureTarget(dimension);
        gGles.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gGles.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return surface;
}

// Deletes the GL objects along with the record, including a texture or renderbuffer that the
// caller passed in at creation. The pointer is invalid afterwards; null is accepted.
void DestroySurfaceGLES(GlesSurfaceRecord* surface)
{
    if (surface == nullptr)
    {
        return;
    }
    if (!surface->noStorage)
    {
        if (surface->textureID != 0)
        {
            DeleteTextureGLES(surface->textureID);
        }
        if (surface->renderbuffer != 0)
        {
            const GLuint names[1] = {surface->renderbuffer};
            gGles.glDeleteRenderbuffers(1, names);
        }
    }
    delete surface;
}

// Gives an existing GL texture an engine id. A surface that already has an id keeps it and
// glTexture is ignored; 0 means there was no texture or no render target state. A null surface
// still gets a newly registered id back, and a surface's noStorage flag is left as it was.
TextureID AttachNativeTexture(GlesSurfaceRecord* surface, uint32_t glTexture)
{
    if (surface != nullptr && surface->textureID != 0)
    {
        return surface->textureID;
    }
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    if (glTexture == 0 || targets == nullptr)
    {
        return 0;
    }
    const TextureID texture = targets->Device().CreateTextureID();
    GetTextureIdMap().Register(texture, glTexture);
    if (surface != nullptr)
    {
        surface->textureID = texture;
    }
    return texture;
}

// Frees the record alone: its texture and renderbuffer stay alive, unlike in DestroySurfaceGLES.
void FreeSurfaceRecord(GlesSurfaceRecord* surface)
{
    // A later record at the same address must not find the framebuffers entered for this one.
    if (GlesRenderTargetState* targets = GetGlesRenderTargets(); targets != nullptr && surface != nullptr)
    {
        targets->Cache().Drop(surface);
    }
    delete surface;
}
