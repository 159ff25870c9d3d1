/*
 * Turns a decoded pixel buffer into a GPU texture through a texture cache and keeps both alive
 * while the texture is in use. A sampling must be initialised before its first frame; each new
 * frame then replaces the buffer and texture of the one before, so an earlier handle is good only
 * until the next frame or the release.
 */
#include "Classes/Vorla/VideoSampling.h"

#include "Classes/Vorla/GlesHelper.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Media/PixelBuffer.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

// Overwrites whatever the sampling held, so one that is in use must be released first.
void InitVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    sampling->cvTextureCache = CreateCVTextureCache();
}

// Lets the texture go before the cache it came from. Each pointer is cleared, so releasing twice
// does nothing more; sampling again needs a new InitVideoSampling.
void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr)
    {
        static_cast<VorlaKit::PixelBuffer*>(sampling->cvImageBuffer)->Release();
        sampling->cvImageBuffer = nullptr;
    }
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr)
    {
        ReleaseCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
}

uintptr_t SampleBufferToTexture(CMVideoSampling* sampling, const VorlaKit::SampleBuffer& sampleBuffer, int* width,
                                int* height)
{
    if (sampling->cvImageBuffer != nullptr)
    {
        static_cast<VorlaKit::PixelBuffer*>(sampling->cvImageBuffer)->Release();
        sampling->cvImageBuffer = nullptr;
    }
    VorlaKit::PixelBuffer* buffer = sampleBuffer.imageBuffer;
    if (buffer != nullptr)
    {
        // The sampling takes its own reference, so the caller may release its sample right after
        // the call.
        buffer->Retain();
    }
    sampling->cvImageBuffer = buffer;
    const int w = buffer != nullptr ? buffer->GetWidth() : 0;
    const int h = buffer != nullptr ? buffer->GetHeight() : 0;
    if (width != nullptr)
    {
        *width = w;
    }
    if (height != nullptr)
    {
        *height = h;
    }

    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        // Flushed after the old texture is released, so the cache can drop what is no longer used
        // before it makes the next one.
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, buffer, w, h);
    const uintptr_t handle =
        sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;

    const int api = VorlaSelectedRenderingAPI();
    if ((api == apiOpenGLES2 || api == apiOpenGLES3) && handle != 0)
    {
        gGles.glBindTexture(GL_TEXTURE_2D, GLuint(handle));
        CheckGLESError();
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        CheckGLESError();
        // The default minifying filter expects mipmaps, and a texture without them would be
        // incomplete. OpenGL ES 2 also requires edge clamping for sizes that are not powers of
        // two.
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        CheckGLESError();
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        CheckGLESError();
        gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        CheckGLESError();
        gGles.glBindTexture(GL_TEXTURE_2D, 0);
        CheckGLESError();
    }
    return handle;
}

// Uploads nothing; 0 before the first frame and after a release.
uintptr_t LastSampledTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture)
                                                      : 0;
}
