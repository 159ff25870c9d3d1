/*
 * Gets pixels out of the current render target: into another surface by a framebuffer blit,
 * Apple's multisample resolve or a texture copy, and into CPU memory by glReadPixels. A target
 * that GL can't copy or read directly is first resolved into a temporary surface, which stays
 * bound for reading until the caller has taken its pixels. The work changes GL's framebuffer
 * bindings behind the render-target state, so the functions put them back, either through
 * RebindBoundTargets or by binding the framebuffer they remembered. MakeResolvedCopy is the
 * exception, as it leaves its copy bound for the caller.
 */
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <vector>

namespace
{
// Either way of resolving will do: the Apple extension or a framebuffer blit. Callers test this
// before they make a copy.
bool ReadbackCanResolve()
{
    const GfxDeviceCapsGLES& gles = GetGraphicsCaps().gles;
    return gles.hasAppleMultisample || gles.hasFramebufferBlit;
}

bool ReadbackIsFloatFormat(uint32_t internalFormat)
{
    switch (internalFormat)
    {
        case GL_R16F:
        case GL_RG16F:
        case GL_R32F:
        case GL_RG32F:
        case GL_RGBA32F:
        case GL_RGB32F:
        case GL_RGBA16F:
        case GL_RGB16F:
            return true;
        default:
            return false;
    }
}

GLint ReadbackCurrentFramebuffer()
{
    GLint framebuffer = 0;
    // This query gives the draw binding. Binding the result to GL_FRAMEBUFFER later sets the read
    // and the draw side to it together.
    gGles.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer;
}

// Comes from the framebuffer cache, so repeated resolves into one surface share a framebuffer. The
// cache entry holds the surface's pointer, so a temporary surface must be forgotten before it is
// destroyed. Either surface may be null; without a colour surface the count is 0 and the set is
// depth-only.
uint32_t ReadbackSingleFramebuffer(GlesRenderTargetState& targets, GlesSurfaceRecord* color, GlesSurfaceRecord* depth)
{
    RenderTargetBinding single;
    single.color[0] = color;
    single.colorCount = color != nullptr ? 1 : 0;
    single.depth = depth;
    return targets.GetOrCreateFramebuffer(single);
}

void ReadbackDestroyCopy(GlesRenderTargetState& targets, GlesSurfaceRecord* copy)
{
    if (copy == nullptr)
    {
        return;
    }
    // The order matters: the ID is read while the record still exists, the framebuffers using the
    // surface go before the surface does, and the ID is freed last.
    const TextureID texture = copy->textureID;
    targets.ForgetSurface(copy);
    DestroySurfaceGLES(copy);
    targets.Device().FreeTextureID(texture);
}

// Bytes per pixel of the image formats a read-back accepts; 0 for the others.
int ReadbackPixelBytes(TextureFormat format)
{
    switch (format)
    {
        case TextureFormat::Alpha8:
            return 1;
        case TextureFormat::RGB24:
            return 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
            return 4;
        case TextureFormat::ARGBFloat128:
        case TextureFormat::RGBAFloat:
            return 16;
        case TextureFormat::RGB565:
            return 2;
        case TextureFormat::RGBAHalf:
            return 8;
        default:
            return 0;
    }
}

void ReadbackDrainErrors()
{
    // Clears old errors so that the glGetError after a read tells about that read. The limit of 16
    // keeps a context that reports errors without end from hanging the loop.
    for (int i = 0; i < 16 && gGles.glGetError() != GL_NO_ERROR; ++i)
    {
    }
}
} // namespace

// Tells whether pixels must pass through a resolve before they can be copied or read. A null
// destination leaves out the float comparison, so that just multisampling counts.
bool NeedsResolve(const GlesSurfaceRecord* current, const GlesSurfaceRecord* destination)
{
    if (current == nullptr)
    {
        return false;
    }
    // A float target and a non-float destination, or the reverse, need the resolve even with a
    // single sample, for example GL_RGBA16F into GL_RGBA8.
    if (destination != nullptr && GetGraphicsCaps().gles.hasFramebufferBlit &&
        ReadbackIsFloatFormat(current->internalFormat) != ReadbackIsFloatFormat(destination->internalFormat))
    {
        return true;
    }
    if (!current->backBuffer)
    {
        return current->samples > 1;
    }
    // The back buffer's sample count is asked of GL, not taken from the record. GL answers for the
    // framebuffer bound at that moment, so the back buffer has to be bound here.
    GLint sampleBuffers = 0;
    gGles.glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    return sampleBuffers > 0;
}

void ResolveFramebufferIntoSurface(uint32_t readFramebuffer, GlesSurfaceRecord* surface)
{
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    if (targets == nullptr || surface == nullptr || !ReadbackCanResolve())
    {
        return;
    }
    RenderTargetBinding& bound = targets->BoundForUpdate();
    // A depth discard still marked on the bound set is carried out now, before other framebuffers
    // are bound. The colour flags stay zero because the colour is about to be read. Clearing the
    // mark keeps the discard from being done a second time.
    if (bound.depthDiscard != 0)
    {
        const uint8_t none[kMaxColorRenderTargets] = {};
        targets->DiscardAttachments(none, true);
        bound.depthDiscard = 0;
    }
    // Fetched before the two binds below, because attaching a surface to a new framebuffer needs a
    // bind of its own.
    const uint32_t drawFramebuffer = ReadbackSingleFramebuffer(*targets, surface, nullptr);
    gGles.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    gGles.glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    if (GetGraphicsCaps().gles.hasFramebufferBlit)
    {
        // Source and destination rectangles are equal, as GL ES requires when the source is
        // multisampled; nothing is scaled.
        gGles.glBlitFramebuffer(0, 0, surface->width, surface->height, 0, 0, surface->width, surface->height,
                                GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    else if (gGlesExt.glResolveMultisampleFramebufferAPPLE != nullptr)
    {
        // The Apple call takes no rectangle: it resolves from the bound read framebuffer into the
        // bound draw framebuffer.
        gGlesExt.glResolveMultisampleFramebufferAPPLE();
    }
    targets->RebindBoundTargets();
}

void ResolveIntoSurface(GlesSurfaceRecord* surface)
{
    if (GlesRenderTargetState* targets = GetGlesRenderTargets())
    {
        // Reads from the set bound to GL, not from one that has been requested but is still
        // waiting to be bound.
        ResolveFramebufferIntoSurface(targets->BoundFramebuffer(), surface);
    }
}

GlesSurfaceRecord* MakeResolvedCopy(const GlesSurfaceRecord* destination)
{
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    const GlesSurfaceRecord* current = targets != nullptr ? targets->BoundColor() : nullptr;
    if (current == nullptr || !ReadbackCanResolve() || !NeedsResolve(current, destination))
    {
        return nullptr;
    }
    GlesSurfaceRequest request;
    request.width = current->width;
    request.height = current->height;
    const TextureID texture = targets->Device().CreateTextureID();
    // The copy takes the size and format of the current target, not those of the destination, so
    // that the caller's rectangle keeps its coordinates.
    GlesSurfaceRecord* copy = CreateColorSurfaceGLES(GetRenderTextureFormatOfGL(current->internalFormat), texture, 0,
                                                     kGlesTexDim2D, 0, request);
    ResolveIntoSurface(copy);
    // ResolveIntoSurface ended by binding the rendering targets again, so the copy must be bound
    // here for the caller's read to reach it.
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, ReadbackSingleFramebuffer(*targets, copy, nullptr));
    return copy;
}

void GrabIntoSurfaceGLES(GlesSurfaceRecord* destination, const GlesSurfaceRecord* current, int x, int y, int width,
                         int height)
{
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    if (targets == nullptr || destination == nullptr)
    {
        return;
    }
    // Taken before MakeResolvedCopy can leave another framebuffer bound.
    const GLint remembered = ReadbackCurrentFramebuffer();
    GlesSurfaceRecord* copy = nullptr;
    if (ReadbackCanResolve() && NeedsResolve(current, destination))
    {
        // A grab of the whole target resolves straight into the destination and saves the
        // temporary copy. From a 1280x720 target, 0, 0, 1280, 720 takes this path, while 0, 0,
        // 640, 720 goes through a copy.
        if (current != nullptr && x == 0 && y == 0 && width == current->width && height == current->height)
        {
            ResolveIntoSurface(destination);
            gGles.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered));
            return;
        }
        copy = MakeResolvedCopy(destination);
    }
    const uint32_t texture = destination->textureID != 0 ? GetTextureIdMap().Lookup(destination->textureID) : 0;
    BindSurfaceTextureGLES(GL_TEXTURE_2D, texture);
    gGles.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Copies from the framebuffer now bound for reading, which is the resolved copy if one was
    // made and the rendering target otherwise. The rectangle lands at 0, 0 of the destination.
    gGles.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    if (copy != nullptr)
    {
        // The old framebuffer is bound first, so that the copy's framebuffer is no longer in use
        // when it is deleted.
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered));
        ReadbackDestroyCopy(*targets, copy);
    }
}

void ResolveDepthGLES(GlesSurfaceRecord* depth)
{
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    if (targets == nullptr || depth == nullptr || !GetGraphicsCaps().gles.hasFramebufferBlit)
    {
        return;
    }
    const uint32_t readFramebuffer = targets->BoundFramebuffer();
    const uint32_t drawFramebuffer = ReadbackSingleFramebuffer(*targets, nullptr, depth);
    gGles.glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    gGles.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Colour is switched off on both sides because the draw framebuffer has depth alone. These
    // settings belong to the framebuffers bound just above, so they must follow the binds.
    gGles.glReadBuffer(GL_NONE);
    const GLenum none = GL_NONE;
    gGles.glDrawBuffers(1, &none);
    // GL accepts no filter but GL_NEAREST for a depth blit.
    gGles.glBlitFramebuffer(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height, GL_DEPTH_BUFFER_BIT,
                            GL_NEAREST);
    // The read buffer belongs to the rendering framebuffer: later reads of its colour need it back.
    gGles.glReadBuffer(readFramebuffer != 0 ? GLenum(GL_COLOR_ATTACHMENT0) : GLenum(GL_BACK));
    targets->RebindBoundTargets();
}

// Reads a rectangle of the current target into the image at the given place and returns whether GL
// read it without an error. The image's format must be one that ReadbackPixelBytes knows.
bool ReadPixelsIntoImage(GfxReadbackImage& image, int x, int y, int width, int height, int destinationX,
                         int destinationY)
{
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    const TextureFormat format = TextureFormat(image.format);
    const int pixelBytes = ReadbackPixelBytes(format);
    // The rectangle must fit the image at its place: nothing is written outside it.
    if (targets == nullptr || pixelBytes == 0 || image.pixels == nullptr || width <= 0 || height <= 0 ||
        destinationX < 0 || destinationY < 0 || destinationX > image.width - width ||
        destinationY > image.height - height || int64_t(image.rowBytes) < int64_t(image.width) * pixelBytes)
    {
        // The place is compared with image.width - width, so no sum can overflow: for a 256-wide
        // image and a 64-wide rectangle, destinationX 192 passes and 193 fails.
        return false;
    }
    const GLint remembered = ReadbackCurrentFramebuffer();
    GlesSurfaceRecord* copy = MakeResolvedCopy(nullptr);
    // Rows are written without padding. At GL's default alignment of 4, a 5-pixel RGB24 row of 15
    // bytes would take 16 and shift the rows after it.
    gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // ARGB32 is left at 0, which rules out the direct path: GL_RGBA puts red first, so its pixels
    // have to be converted.
    const uint32_t internalFormat = format == TextureFormat::ARGB32 ? 0 : GetGLTextureFormat(format, false);
    const uint32_t imageFormat = internalFormat != 0 ? GetGLPixelFormat(internalFormat) : 0;
    const uint32_t imageType = internalFormat != 0 ? GetGLPixelType(internalFormat) : 0;
    GLint readFormat = 0;
    GLint readType = 0;
    // The answers depend on the framebuffer bound for reading, so they are asked for once the
    // resolved copy, if there is one, is bound.
    gGles.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gGles.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);

    // With 1024-byte rows, RGBA32 and a place of 10, 2 the first byte is 2 * 1024 + 10 * 4 = 2088.
    uint8_t* destination =
        image.pixels + size_t(destinationY) * size_t(image.rowBytes) + size_t(destinationX) * size_t(pixelBytes);
    ReadbackDrainErrors();
    bool read = false;
    // Straight into the image only when GL's rows are the image's rows, in the image's own layout.
    const bool direct = imageFormat != 0 && uint32_t(readFormat) == imageFormat && uint32_t(readType) == imageType &&
                        image.width == width && image.rowBytes == width * pixelBytes;
    // Equal widths mean that the bounds check has already forced destinationX to 0, so whole image
    // rows are written.
    if (direct)
    {
        gGles.glReadPixels(x, y, width, height, imageFormat, imageType, destination);
        read = gGles.glGetError() == GL_NO_ERROR;
    }
    else
    {
        // A float target (its read type, as the device reports it, is a float one) reads as floats,
        // which GL takes from any float target; other targets read as 8-bit RGBA, the only layout GL
        // takes from them. Either is then converted into the image's layout.
        const bool floats = readType == GL_FLOAT || readType == GL_HALF_FLOAT;
        const TextureFormat readAs = floats ? TextureFormat::RGBAFloat : TextureFormat::RGBA32;
        const size_t rowBytes = size_t(width) * size_t(GetBytesPerPixel(readAs));
        std::vector<uint8_t> temporary(rowBytes * size_t(height));
        gGles.glReadPixels(x, y, width, height, GL_RGBA, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, temporary.data());
        read = gGles.glGetError() == GL_NO_ERROR;
        // After a failed read the image keeps its old pixels, since the data went into the
        // temporary buffer.
        if (read)
        {
            const ImageReference from(size_t(width), size_t(height), ptrdiff_t(rowBytes),
                                      GetPixelFormatDescriptor(readAs), temporary.data());
            // Uses the image's own row size as the step, so the pixels beside the rectangle stay
            // as they were.
            const ImageReference to(size_t(width), size_t(height), ptrdiff_t(image.rowBytes),
                                    GetPixelFormatDescriptor(format), destination);
            BlitImage(to, from, kBlitCopy);
        }
    }
    // Binds the remembered framebuffer before the copy and its framebuffer are destroyed; a null
    // copy is accepted.
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered));
    ReadbackDestroyCopy(*targets, copy);
    return read;
}

int GetBackBufferRenderTextureFormat()
{
    GlesRenderTargetState* targets = GetGlesRenderTargets();
    const GlesSurfaceRecord* current = targets != nullptr ? targets->BoundColor() : nullptr;
    // Without a bound colour surface, or with one that has no storage, there is nothing to match
    // and ARGB32 is the answer.
    if (current == nullptr || current->noStorage)
    {
        return kGlesRTFormatARGB32;
    }
    if (!current->backBuffer)
    {
        return GetRenderTextureFormatOfGL(current->internalFormat);
    }
    GLint bits[4] = {};
    const GLenum names[4] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
    for (int i = 0; i < 4; ++i)
    {
        // GL reports the bits of the framebuffer bound at this moment, so the back buffer must be
        // the one bound.
        gGles.glGetIntegerv(names[i], &bits[i]);
    }
    const auto is = [&](int r, int g, int b, int a)
    {
        return bits[0] == r && bits[1] == g && bits[2] == b && bits[3] == a;
    };
    if (is(4, 4, 4, 4))
    {
        return kGlesRTFormatARGB4444;
    }
    if (is(5, 5, 5, 1))
    {
        return kGlesRTFormatARGB1555;
    }
    if (is(5, 6, 5, 0))
    {
        return kGlesRTFormatRGB565;
    }
    // Other bit depths end here, such as 8, 8, 8, 8 and also 8, 8, 8, 0.
    return kGlesRTFormatARGB32;
}
