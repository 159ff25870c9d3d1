#pragma once

#include <cstdint>

// Texture caches that let pixel buffers be used as GPU textures without a copy. This platform has
// no such kit: creation fails with the kit's error line and gives null, and callers then allocate an
// ordinary texture. No display surface asks for a cache here.

// What the video player and the camera capture keep per stream (opaque kit references).
struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr; // the current frame's cache texture
    void* cvImageBuffer = nullptr;         // the current frame's image buffer
};

void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
void* CreateTextureFromCVTextureCache(void* cache, void* imageBuffer, int32_t width, int32_t height);
// The GL texture name of a cache texture; not to be asked under Metal.
uint32_t GetGLTextureFromCVTextureCache(void* cacheTexture);
// The Metal texture of a cache texture; only to be asked under Metal.
void* GetMetalTextureFromCVTextureCache(void* cacheTexture);
// By the selected rendering interface: the Metal texture or the GL name as a pointer-sized value.
uintptr_t GetTextureFromCVTextureCache(void* cacheTexture);
void* CreatePixelBufferForCVTextureCache(int32_t width, int32_t height);
void* CreateReadableRTFromCVTextureCache(void* cache, int32_t width, int32_t height, void** pixelBuffer);
bool IsCVTextureFlipped(void* cacheTexture);
bool VorlaCameraCaptureTextureFlipped(void* cameraCaptureController);
