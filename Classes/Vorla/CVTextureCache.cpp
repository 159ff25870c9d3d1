/*
 * Uploads pixel buffers into GL textures and recycles the names. Creation takes the spare name or
 * generates one, fills it and wraps it with a pointer to its cache; releasing the wrapper moves
 * the name to the cache's released list; a flush keeps one of those as the spare and deletes the
 * rest. A cache must therefore outlive its cache textures, and the calls that reach GL need the
 * context current.
 */
#include "Classes/Vorla/CVTextureCache.h"

#include "Classes/Vorla/GlesHelper.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Media/PixelBuffer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace
{
// What the kit answers for every creation it cannot do.
constexpr int kTextureCacheUnavailable = -1;
// The capability record's slot of 32-bit BGRA textures.
constexpr int kBGRA32TextureFormat = 14;

// A GL name is in one place at a time: in a live CacheTexture, in the released list or in the
// spare slot. That keeps a name from being deleted twice or deleted while in use.
struct TextureCache
{
    std::vector<GLuint> releasedTextures;
    // One flushed texture kept for the next frame: re-specifying a texture of the same size costs
    // far less than making a new one each frame. Deleted with the cache.
    GLuint spareTexture = 0;
};

struct CacheTexture
{
    TextureCache* cache;
    GLuint name;
};

bool IsGLES()
{
    const int api = VorlaSelectedRenderingAPI();
    return api == apiOpenGLES2 || api == apiOpenGLES3;
}

// With keepSpare, the oldest released texture becomes the spare and the former spare is deleted
// with the others: spare 5 and released 7, 8 leave 7 as spare and delete 8 and 5. If nothing was
// released, the spare stays. Without keepSpare, the spare joins the list and all go.
void DeleteReleasedTextures(TextureCache& cache, bool keepSpare)
{
    if (keepSpare && !cache.releasedTextures.empty())
    {
        if (cache.spareTexture != 0)
        {
            cache.releasedTextures.push_back(cache.spareTexture);
        }
        cache.spareTexture = cache.releasedTextures.front();
        cache.releasedTextures.erase(cache.releasedTextures.begin());
    }
    else if (!keepSpare && cache.spareTexture != 0)
    {
        cache.releasedTextures.push_back(cache.spareTexture);
        cache.spareTexture = 0;
    }
    if (!cache.releasedTextures.empty() && gGles.glDeleteTextures != nullptr)
    {
        gGles.glDeleteTextures(GLsizei(cache.releasedTextures.size()), cache.releasedTextures.data());
        CheckGLESError();
    }
    cache.releasedTextures.clear();
}
} // namespace

void* CreateCVTextureCache()
{
    if (!IsGLES() || gGles.glGenTextures == nullptr)
    {
        // The same wording under either rendering interface.
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", kTextureCacheUnavailable);
        return nullptr;
    }
    return new TextureCache();
}

void FlushCVTextureCache(void* cache)
{
    if (cache != nullptr)
    {
        DeleteReleasedTextures(*static_cast<TextureCache*>(cache), true);
    }
}

void ReleaseCVTextureCache(void* cache)
{
    if (cache != nullptr)
    {
        TextureCache* textureCache = static_cast<TextureCache*>(cache);
        DeleteReleasedTextures(*textureCache, false);
        delete textureCache;
    }
}

void ReleaseCVTextureCacheTexture(void* cacheTexture)
{
    if (cacheTexture == nullptr)
    {
        return;
    }
    CacheTexture* texture = static_cast<CacheTexture*>(cacheTexture);
    // Only the wrapper ends here. The name waits in the list, so the texture stays valid until the
    // flush.
    texture->cache->releasedTextures.push_back(texture->name);
    delete texture;
}

void* CreateTextureFromCVTextureCache(void* cache, void* imageBuffer, int32_t width, int32_t height)
{
    const VorlaKit::PixelBuffer* buffer = static_cast<const VorlaKit::PixelBuffer*>(imageBuffer);
    // The null tests come first, as the later ones read the buffer. Rows must be a whole number of
    // 4-byte pixels because GL takes the row length in pixels, not bytes.
    if (cache == nullptr || buffer == nullptr || width != buffer->GetWidth() || height != buffer->GetHeight() ||
        buffer->GetBytesPerRow() % 4 != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kTextureCacheUnavailable);
        return nullptr;
    }
    const bool bgra = GetGraphicsCaps().supportsTextureFormat[kBGRA32TextureFormat] != 0;
    const size_t rowPixels = buffer->GetBytesPerRow() / 4;
    const uint8_t* pixels = buffer->GetBaseAddress();
    std::vector<uint8_t> swapped;
    if (!bgra)
    {
        // Without the extension the texture is RGBA: blue and red trade places on the way up.
        swapped.assign(pixels, pixels + buffer->GetDataSize());
        // Bytes 10, 20, 30, 255 become 30, 20, 10, 255. The loop works on a copy, so the frame
        // itself stays BGRA for other readers; row padding is swapped too, which does no harm.
        for (size_t i = 0; i + 3 < swapped.size(); i += 4)
        {
            std::swap(swapped[i], swapped[i + 2]);
        }
        pixels = swapped.data();
    }
    TextureCache* textureCache = static_cast<TextureCache*>(cache);
    GLuint name = textureCache->spareTexture;
    // The slot is emptied as the name is taken, or the next creation would overwrite this texture.
    textureCache->spareTexture = 0;
    if (name == 0)
    {
        gGles.glGenTextures(1, &name);
    }
    gGles.glBindTexture(GL_TEXTURE_2D, name);
    gGles.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows may carry padding: at width 100 and 448 bytes per row, rowPixels is 112 and GL skips 12
    // pixels after each row.
    if (rowPixels != size_t(width))
    {
        gGles.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowPixels));
    }
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    // Specifies the storage anew, so a spare of another size or format works as well. The BGRA
    // extension of OpenGL ES wants the same value as internal format and as format.
    gGles.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    if (rowPixels != size_t(width))
    {
        // Unpack state belongs to the context, not the texture; left set, it would skew later
        // uploads elsewhere.
        gGles.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    gGles.glBindTexture(GL_TEXTURE_2D, 0);
    CheckGLESError();
    return new CacheTexture{textureCache, name};
}

uint32_t GetGLTextureFromCVTextureCache(void* cacheTexture)
{
    if (VorlaSelectedRenderingAPI() == apiMetal)
    {
        AssertString("VorlaSelectedRenderingAPI() != apiMetal");
    }
    return cacheTexture != nullptr ? static_cast<CacheTexture*>(cacheTexture)->name : 0;
}

void* GetMetalTextureFromCVTextureCache(void*)
{
    if (VorlaSelectedRenderingAPI() != apiMetal)
    {
        AssertString("VorlaSelectedRenderingAPI() == apiMetal");
    }
    return nullptr;
}

// Choosing by interface first keeps either getter's assertion from firing. A null cache texture
// gives 0.
uintptr_t GetTextureFromCVTextureCache(void* cacheTexture)
{
    if (VorlaSelectedRenderingAPI() == apiMetal)
    {
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(cacheTexture));
    }
    return GetGLTextureFromCVTextureCache(cacheTexture);
}

void* CreatePixelBufferForCVTextureCache(int32_t, int32_t)
{
    return nullptr;
}

void* CreateReadableRTFromCVTextureCache(void* cache, int32_t width, int32_t height, void** pixelBuffer)
{
    void* buffer = CreatePixelBufferForCVTextureCache(width, height);
    // Written before the null test, so on failure the caller finds null there and not its old
    // value.
    if (pixelBuffer != nullptr)
    {
        *pixelBuffer = buffer;
    }
    if (buffer == nullptr)
    {
        // Our kit has no GPU-shared pixel buffers to draw into.
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kTextureCacheUnavailable);
        return nullptr;
    }
    return CreateTextureFromCVTextureCache(cache, buffer, width, height);
}

bool IsCVTextureFlipped(void*)
{
    return false;
}

bool VorlaCameraCaptureTextureFlipped(void*)
{
    return false;
}
