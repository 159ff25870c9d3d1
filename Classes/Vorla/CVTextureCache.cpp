#include "Classes/Vorla/CVTextureCache.h"

#include "Classes/VorlaAppControllerRendering.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdio>

namespace
{
// What the missing kit answers for every creation.
constexpr int kTextureCacheUnavailable = -1;
} // namespace

void* CreateCVTextureCache()
{
    // The same wording under either rendering interface.
    std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", kTextureCacheUnavailable);
    return nullptr;
}

void FlushCVTextureCache(void*) {}

void* CreateTextureFromCVTextureCache(void*, void*, int32_t, int32_t)
{
    std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kTextureCacheUnavailable);
    return nullptr;
}

uint32_t GetGLTextureFromCVTextureCache(void*)
{
    if (VorlaSelectedRenderingAPI() == apiMetal)
    {
        AssertString("VorlaSelectedRenderingAPI() != apiMetal");
    }
    return 0;
}

void* GetMetalTextureFromCVTextureCache(void*)
{
    if (VorlaSelectedRenderingAPI() != apiMetal)
    {
        AssertString("VorlaSelectedRenderingAPI() == apiMetal");
    }
    return nullptr;
}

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
    if (pixelBuffer != nullptr)
    {
        *pixelBuffer = buffer;
    }
    return buffer != nullptr ? CreateTextureFromCVTextureCache(cache, buffer, width, height) : nullptr;
}

bool IsCVTextureFlipped(void*)
{
    return false;
}

bool VorlaCameraCaptureTextureFlipped(void*)
{
    return false;
}
