#pragma once

#include <cstdint>

struct RenderSurfaceBase;

// The head of every display surface the shell keeps, one per display, shared by both rendering
// interfaces; the engine reads its sizes and buffers through the display calls. Zero-filled when
// allocated by its display connection.
struct VorlaDisplaySurfaceBase
{
    // What the engine draws colour and depth into.
    RenderSurfaceBase* targetColorBuffer;
    RenderSurfaceBase* targetDepthBuffer;
    // The screen buffer's pair; null when the engine draws straight into the screen buffer.
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer; // a depth surface without storage
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetWidth;
    uint32_t targetHeight;
    uint32_t systemWidth;
    uint32_t systemHeight;
    int32_t sampleCount; // 0 or 1: no multisampling
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t screenCaptureAllowed;
    int32_t api; // 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal
};

// What a surface is rebuilt at. A render size of 0 or less takes the screen's.
struct RenderingSurfaceParams
{
    int32_t sampleCount;
    int32_t renderWidth;
    int32_t renderHeight;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};
