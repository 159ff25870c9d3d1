#pragma once

#include <cstdint>

// Render-texture formats of the texture subsystem the OpenGL ES device names.
enum GlesRenderTextureFormat : int
{
    kGlesRTFormatARGB32 = 0,
    kGlesRTFormatDepth = 1,
    kGlesRTFormatARGBHalf = 2,
    kGlesRTFormatShadowmap = 3,
    kGlesRTFormatRGB565 = 4,
    kGlesRTFormatARGB4444 = 5,
    kGlesRTFormatARGB1555 = 6,
    kGlesRTFormatDefault = 7,
    kGlesRTFormatARGB2101010 = 8,
    kGlesRTFormatDefaultHDR = 9,
    kGlesRTFormatUnused10 = 10, // maps to GL_RGBA8, never offered as a render target
    kGlesRTFormatARGBFloat = 11,
    kGlesRTFormatRGFloat = 12,
    kGlesRTFormatRGHalf = 13,
    kGlesRTFormatRFloat = 14,
    kGlesRTFormatRHalf = 15,
    kGlesRTFormatR8 = 16,
    kGlesRTFormatARGBInt = 17,
    kGlesRTFormatRGInt = 18,
    kGlesRTFormatRInt = 19,
    kGlesRTFormatBGRA32 = 20,
    kGlesRTFormatCount = 21,
};

// The GL internal format of a render-texture format; 0 for the depth, shadow-map and default formats
// and for numbers outside the table.
uint32_t GetGLRenderTextureFormat(int renderTextureFormat);
// The render-texture format of an internal format of that table; 0 (ARGB32) for GL_RGBA8,
// GL_R11F_G11F_B10F and any format the table lacks.
int GetRenderTextureFormatOfGL(uint32_t internalFormat);

// The pixel format and type that go with an internal format (0 when it has none). Half-float types
// follow the probed `halfFloatType`.
uint32_t GetGLPixelFormat(uint32_t internalFormat);
uint32_t GetGLPixelType(uint32_t internalFormat);
// The internal format handed to glTexImage: the sized format where the context takes sized formats,
// else the unsized one OpenGL ES 2.0 expects.
uint32_t GetGLTexImageFormat(uint32_t internalFormat);
