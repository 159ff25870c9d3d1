/*
 * Translates between render-texture format numbers, GL internal formats and the pixel format and
 * type that GL wants beside them. The render-texture lookups go through one table in both
 * directions, while the pixel format and type come from two switches that must cover the same
 * internal formats. GetGLTexImageFormat and the half-float type depend on the probed
 * `gGraphicsCapsGLES` and fall back to fixed defaults while that pointer is null.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

namespace
{
// Indexed by GlesRenderTextureFormat, so the rows must keep the enum's order. 0 marks a format
// without a colour internal format. A row missing at the end would compile and silently read as 0.
constexpr uint32_t kRenderTextureInternalFormats[kGlesRTFormatCount] = {
    GL_RGBA8,          // ARGB32
    0,                 // Depth
    GL_RGBA16F,        // ARGBHalf
    0,                 // Shadowmap
    GL_RGB565,         // RGB565
    GL_RGBA4,          // ARGB4444
    GL_RGB5_A1,        // ARGB1555
    0,                 // Default
    GL_RGB10_A2,       // ARGB2101010
    GL_R11F_G11F_B10F, // DefaultHDR
    GL_RGBA8,          // 10
    GL_RGBA32F,        // ARGBFloat
    GL_RG32F,          // RGFloat
    GL_RG16F,          // RGHalf
    GL_R32F,           // RFloat
    GL_R16F,           // RHalf
    GL_R8,             // R8
    GL_RGBA32I,        // ARGBInt
    GL_RG32I,          // RGInt
    GL_R32I,           // RInt
    GL_BGRA8_EXT,      // BGRA32
};

// The OES extension and ES 3 use different values for the half-float type, so the probed one wins.
// GL_HALF_FLOAT serves when there are no caps or the field is still 0.
uint32_t HalfFloatType()
{
    return gGraphicsCapsGLES != nullptr && gGraphicsCapsGLES->halfFloatType != 0 ? gGraphicsCapsGLES->halfFloatType
                                                                                 : GL_HALF_FLOAT;
}
} // namespace

uint32_t GetGLRenderTextureFormat(int renderTextureFormat)
{
    if (renderTextureFormat < 0 || renderTextureFormat >= kGlesRTFormatCount)
    {
        return 0;
    }
    return kRenderTextureInternalFormats[renderTextureFormat];
}

int GetRenderTextureFormatOfGL(uint32_t internalFormat)
{
    // GL_RGBA8 and GL_R11F_G11F_B10F come back as ARGB32, as every unknown format does.
    for (int format = kGlesRTFormatARGBHalf; format < kGlesRTFormatCount; ++format)
    {
        const uint32_t candidate = kRenderTextureInternalFormats[format];
        // The zero test keeps an input of 0 from matching the shadow-map row. Without the GL_RGBA8
        // test that format would come back as number 10, and without the last test
        // GL_R11F_G11F_B10F would come back as 9. GL_RG16F, for example, gives 13.
        if (candidate != 0 && candidate == internalFormat && candidate != GL_RGBA8 && candidate != GL_R11F_G11F_B10F)
        {
            return format;
        }
    }
    return kGlesRTFormatARGB32;
}

// Compressed formats fall to the default and give 0, because their uploads pass a byte size
// instead of a pixel format and type.
uint32_t GetGLPixelFormat(uint32_t internalFormat)
{
    switch (internalFormat)
    {
        case GL_ALPHA:
        case GL_ALPHA8_EXT:
            return GL_ALPHA;
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE8_ALPHA8_EXT:
            return GL_LUMINANCE_ALPHA;
        case GL_RGB8:
        case GL_SRGB_EXT:
        case GL_SRGB8:
        case GL_RGB565:
        case GL_R11F_G11F_B10F:
            return GL_RGB;
        case GL_RGBA8:
        case GL_SRGB_ALPHA_EXT:
        case GL_SRGB8_ALPHA8:
        case GL_RGBA4:
        case GL_RGB5_A1:
        case GL_RGB10_A2:
        case GL_RGBA16F:
        case GL_RGBA32F:
            return GL_RGBA;
        case GL_BGRA8_EXT:
            return GL_BGRA_EXT;
        case GL_R8:
        case GL_R16F:
        case GL_R32F:
            return GL_RED;
        case GL_RG16F:
        case GL_RG32F:
            return GL_RG;
        // GL accepts integer internal formats only with the _INTEGER pixel formats; plain GL_RED
        // or GL_RGBA would raise an error.
        case GL_R32I:
            return GL_RED_INTEGER;
        case GL_RG32I:
            return GL_RG_INTEGER;
        case GL_RGBA32I:
            return GL_RGBA_INTEGER;
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
        case GL_DEPTH_COMPONENT24:
            return GL_DEPTH_COMPONENT;
        case GL_DEPTH24_STENCIL8:
        case GL_DEPTH_STENCIL:
            return GL_DEPTH_STENCIL;
        default:
            return 0;
    }
}

// Must list the same internal formats as GetGLPixelFormat, since an upload passes both results
// together and a 0 in either is an invalid enum.
uint32_t GetGLPixelType(uint32_t internalFormat)
{
    switch (internalFormat)
    {
        case GL_ALPHA:
        case GL_ALPHA8_EXT:
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE8_ALPHA8_EXT:
        case GL_RGB8:
        case GL_SRGB_EXT:
        case GL_SRGB8:
        case GL_RGBA8:
        case GL_SRGB_ALPHA_EXT:
        case GL_SRGB8_ALPHA8:
        case GL_BGRA8_EXT:
        case GL_R8:
            return GL_UNSIGNED_BYTE;
        case GL_RGB565:
            return GL_UNSIGNED_SHORT_5_6_5;
        case GL_R11F_G11F_B10F:
            return GL_UNSIGNED_INT_10F_11F_11F_REV;
        case GL_RGBA4:
            return GL_UNSIGNED_SHORT_4_4_4_4;
        case GL_RGB5_A1:
            return GL_UNSIGNED_SHORT_5_5_5_1;
        case GL_RGB10_A2:
            return GL_UNSIGNED_INT_2_10_10_10_REV;
        case GL_RGBA16F:
        case GL_R16F:
        case GL_RG16F:
            return HalfFloatType();
        case GL_RGBA32F:
        case GL_R32F:
        case GL_RG32F:
            return GL_FLOAT;
        case GL_R32I:
        case GL_RG32I:
        case GL_RGBA32I:
            return GL_INT;
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
            return GL_UNSIGNED_SHORT;
        case GL_DEPTH_COMPONENT24:
            return GL_UNSIGNED_INT;
        case GL_DEPTH24_STENCIL8:
        case GL_DEPTH_STENCIL:
            return GL_UNSIGNED_INT_24_8;
        default:
            return 0;
    }
}

uint32_t GetGLTexImageFormat(uint32_t internalFormat)
{
    // OpenGL ES 3 refuses GL_BGRA8_EXT as a sized format: the BGRA extension defines only the
    // unsized form.
    if (internalFormat == GL_BGRA8_EXT)
    {
        return GL_BGRA_EXT;
    }
    const GfxDeviceCapsGLES* gles = gGraphicsCapsGLES;
    // Missing caps count as a context without sized formats, which leads to the unsized result
    // below.
    if (gles != nullptr && gles->hasSizedTextureFormats)
    {
        return internalFormat;
    }
    if (internalFormat == GL_BGRA8_EXT && (gles == nullptr || !gles->hasTextureStorage))
    {
        return GL_RGBA;
    }
    // ES 2 wants the internal format to equal the pixel format, so the bit layout survives only in
    // the type: GL_RGBA4 becomes GL_RGBA, and GetGLPixelType still answers
    // GL_UNSIGNED_SHORT_4_4_4_4.
    return GetGLPixelFormat(internalFormat);
}
