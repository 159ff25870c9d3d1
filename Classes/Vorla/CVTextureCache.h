#pragma once

#include <cstdint>

// Texture caches that turn pixel buffers (VorlaKit::PixelBuffer, BGRA) into GPU textures. On OpenGL ES
// a cache texture is a GL texture the buffer is uploaded into, not a zero-copy wrap of the buffer's
// memory: this machine's kit cannot share memory with the GPU. Under Metal creation fails with the
// kit's error line and gives null, and so do readable render targets under either interface; callers
// then allocate an ordinary texture. No display surface asks for a cache here.

// What the video player and the camera capture keep per stream (opaque kit references).
struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr; // the current frame's cache texture
    void* cvImageBuffer = nullptr;         // the current frame's image buffer
};

void* CreateCVTextureCache();
// Deletes the GL textures of the cache textures released since the last flush, but for one that the
// next creation re-specifies in place of a new texture.
void FlushCVTextureCache(void* cache);
// Releases a cache, deleting every texture it still holds for deletion.
void ReleaseCVTextureCache(void* cache);
// Releases a cache texture; its GL texture goes with the cache's next flush.
void ReleaseCVTextureCacheTexture(void* cacheTexture);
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
