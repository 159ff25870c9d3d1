/*
 * Works out from the context version, the extension list and live framebuffer tests which formats
 * can be used, and writes the answers into GfxDeviceCaps. ProbeTextureFormatsGLES settles the
 * sampled formats first, then depth and shadow support, then render targets, because later answers
 * reuse flags computed earlier. Where extensions do not settle a render target,
 * IsRenderTextureFormatRenderable builds a small framebuffer and asks the driver. The GL function
 * table and `caps.gles.isIntel` have to be filled before the probe runs, since both are read here.
 */
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"

// The capability probe's second stage: which texture formats the context samples and which
// render-texture formats it renders to.

namespace
{
// `format` indexes the array without a range check, so callers must pass a valid number; the
// callers here pass constants.
void SetTextureFormatSupported(GfxDeviceCaps& caps, int format, bool supported)
{
    caps.supportsTextureFormat[format] = supported ? 1 : 0;
}

void SetRenderTextureFormatSupported(GfxDeviceCaps& caps, int format, bool supported)
{
    caps.supportsRenderTextureFormat[format] = supported ? 1 : 0;
}
} // namespace

void ProbeTextureFormatsGLES(int renderer, GfxDeviceCaps& caps)
{
    GfxDeviceCapsGLES& gles = caps.gles;
    const bool es3 = renderer == kGlesRendererES30;
    // OpenGL ES 3 has these three features in its core, so the extension list is consulted only
    // for other renderers.
    const bool rg = es3 || QueryGLExtension("GL_EXT_texture_rg");
    const bool floats = es3 || QueryGLExtension("GL_OES_texture_float");
    const bool halfs = es3 || QueryGLExtension("GL_OES_texture_half_float");

    const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc") ||
                      QueryGLExtension("WEBGL_compressed_texture_s3tc") ||
                      QueryGLExtension("WEBKIT_WEBGL_compressed_texture_s3tc");
    // The full S3TC extensions cover formats 10 to 12 together, while the narrower ones add a
    // single format. A context with only the dxt1 extension therefore gets format 10 but leaves
    // `hasS3TCCompression` false.
    SetTextureFormatSupported(caps, 10,
                              s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1") ||
                                  QueryGLExtension("GL_ANGLE_texture_compression_dxt1"));
    SetTextureFormatSupported(caps, 11,
                              s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt3") ||
                                  QueryGLExtension("GL_ANGLE_texture_compression_dxt3"));
    SetTextureFormatSupported(caps, 12,
                              s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt5") ||
                                  QueryGLExtension("GL_ANGLE_texture_compression_dxt5"));
    caps.hasS3TCCompression = s3tc;

    const bool pvrtc =
        QueryGLExtension("GL_IMG_texture_compression_pvrtc") || QueryGLExtension("WEBGL_compressed_texture_pvrtc");
    for (int format = 30; format <= 33; ++format)
    {
        SetTextureFormatSupported(caps, format, pvrtc);
    }
    // An ES 3 context passes without the ETC1 extension because its mandatory ETC2 decoder also
    // reads ETC1 data.
    SetTextureFormatSupported(caps, 34,
                              es3 || QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture") ||
                                  QueryGLExtension("WEBGL_compressed_texture_etc1"));
    const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") ||
                     QueryGLExtension("GL_ATI_texture_compression_atitc") ||
                     QueryGLExtension("WEBGL_compressed_texture_atc");
    SetTextureFormatSupported(caps, 35, atc);
    SetTextureFormatSupported(caps, 36, atc);
    // NeedsDecompression looks up these same entries (10 to 12, 30 to 36 and 41 to 59), so a range
    // changed here must be changed there too.
    for (int format = 41; format <= 47; ++format)
    {
        SetTextureFormatSupported(caps, format, es3);
    }
    const bool astc = QueryGLExtension("GL_KHR_texture_compression_astc_ldr");
    for (int format = 48; format <= 59; ++format)
    {
        SetTextureFormatSupported(caps, format, astc);
    }
    SetTextureFormatSupported(caps, 14,
                              QueryGLExtension("GL_APPLE_texture_format_BGRA8888") ||
                                  QueryGLExtension("GL_EXT_texture_format_BGRA8888") ||
                                  QueryGLExtension("GL_IMG_texture_format_BGRA8888"));
    // Half-float textures misbehave on Intel drivers whatever they advertise.
    SetTextureFormatSupported(caps, 15, rg && halfs && !gles.isIntel);
    SetTextureFormatSupported(caps, 16, rg && halfs && !gles.isIntel);
    SetTextureFormatSupported(caps, 17, halfs && !gles.isIntel);
    SetTextureFormatSupported(caps, 18, floats && rg);
    SetTextureFormatSupported(caps, 19, floats && rg);
    SetTextureFormatSupported(caps, 20, floats);
    // The upload path converts these.
    for (const int format : {2, 5, 6, 8, 9})
    {
        SetTextureFormatSupported(caps, format, false);
    }
    // GetGLTextureFormat reads these two flags to choose between the sRGB and the linear token of
    // DXT and PVRTC textures.
    gles.hasNVsRGBFormats = QueryGLExtension("GL_NV_sRGB_formats");
    gles.hasPVRTCsRGB = QueryGLExtension("GL_EXT_pvrtc_sRGB");

    // Stays true on ES 3, where shadow samplers are core; the other branch replaces it with the
    // extension's answer.
    bool shadowSamplers = true;
    if (es3)
    {
        caps.hasDepthTexture = 1;
    }
    else
    {
        caps.hasDepthTexture = QueryGLExtension("GL_OES_depth_texture") ||
                               QueryGLExtension("GL_GOOGLE_depth_texture") || QueryGLExtension("WEBGL_depth_texture") ||
                               QueryGLExtension("GL_WEBGL_depth_texture");
        shadowSamplers = QueryGLExtension("GL_EXT_shadow_samplers");
    }
    caps.hasNativeShadowMaps = shadowSamplers;
    caps.hasShadowCompare = shadowSamplers;

    SetRenderTextureFormatSupported(caps, kGlesRTFormatARGB32, true);
    // Depth and shadow map have internal format 0 in the render-texture table, so the framebuffer
    // test would reject them; their answers come from the flags above instead.
    SetRenderTextureFormatSupported(caps, kGlesRTFormatDepth, caps.hasDepthTexture);
    SetRenderTextureFormatSupported(caps, kGlesRTFormatShadowmap, shadowSamplers);
    for (const int format : {kGlesRTFormatRGB565, kGlesRTFormatARGB4444, kGlesRTFormatARGB1555})
    {
        SetRenderTextureFormatSupported(caps, format, IsRenderTextureFormatRenderable(format));
    }
    // Both the extension and the framebuffer test must agree. The && chain stops early, so no test
    // texture is made when the extension is absent. The one- and two-channel formats also need
    // `rg`.
    const bool floatTargets = floats && QueryGLExtension("GL_EXT_color_buffer_float");
    SetRenderTextureFormatSupported(caps, kGlesRTFormatARGBFloat,
                                    floatTargets && IsRenderTextureFormatRenderable(kGlesRTFormatARGBFloat));
    SetRenderTextureFormatSupported(caps, kGlesRTFormatRFloat,
                                    floatTargets && rg && IsRenderTextureFormatRenderable(kGlesRTFormatRFloat));
    SetRenderTextureFormatSupported(caps, kGlesRTFormatRGFloat,
                                    floatTargets && rg && IsRenderTextureFormatRenderable(kGlesRTFormatRGFloat));
    const bool halfTargets = halfs && QueryGLExtension("GL_EXT_color_buffer_half_float");
    SetRenderTextureFormatSupported(caps, kGlesRTFormatARGBHalf,
                                    halfTargets && IsRenderTextureFormatRenderable(kGlesRTFormatARGBHalf));
    SetRenderTextureFormatSupported(caps, kGlesRTFormatRHalf,
                                    halfTargets && rg && IsRenderTextureFormatRenderable(kGlesRTFormatRHalf));
    SetRenderTextureFormatSupported(caps, kGlesRTFormatRGHalf,
                                    halfTargets && rg && IsRenderTextureFormatRenderable(kGlesRTFormatRGHalf));
    SetRenderTextureFormatSupported(caps, kGlesRTFormatARGB2101010,
                                    (es3 || QueryGLExtension("GL_EXT_texture_type_2_10_10_10_REV")) &&
                                        IsRenderTextureFormatRenderable(kGlesRTFormatARGB2101010));
    for (const int format : {kGlesRTFormatARGBInt, kGlesRTFormatRGInt, kGlesRTFormatRInt})
    {
        SetRenderTextureFormatSupported(caps, format, es3 && IsRenderTextureFormatRenderable(format));
    }
    // Not tested with a framebuffer: the feature behind `rg` makes R8 renderable as well as
    // sampled.
    SetRenderTextureFormatSupported(caps, kGlesRTFormatR8, rg);
    // Written as false by hand because this entry maps to GL_RGBA8, which a framebuffer test could
    // well accept.
    SetRenderTextureFormatSupported(caps, kGlesRTFormatUnused10, false);
}

// Attaches a 16x16 texture of the format to a temporary framebuffer and reports whether the driver
// calls it complete. It needs a current context, and it leaves the framebuffer binding and the
// active unit's 2D binding at 0 instead of restoring what was bound before.
bool IsRenderTextureFormatRenderable(int renderTextureFormat)
{
    const uint32_t internalFormat = GetGLRenderTextureFormat(renderTextureFormat);
    const GlesFunctionTable& gl = gGles;
    // Format 0 means there is no colour format to test. The pointer checks make the probe answer
    // false when framebuffer entry points were not loaded.
    if (internalFormat == 0 || gl.glGenFramebuffers == nullptr || gl.glGenTextures == nullptr ||
        gl.glCheckFramebufferStatus == nullptr)
    {
        return false;
    }
    GLuint framebuffer = 0;
    GLuint texture = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // The default minification filter expects mipmaps, and this texture has only level 0, so
    // without this the texture would be incomplete.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    constexpr GLsizei kSize = 16;
    // A null data pointer only allocates the level; its contents do not matter for the
    // completeness check.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GetGLTexImageFormat(internalFormat)), kSize, kSize, 0,
                    GetGLPixelFormat(internalFormat), GetGLPixelType(internalFormat), nullptr);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Must be read while the framebuffer is still bound, because the check examines the current
    // binding.
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteTextures(1, &texture);
    gl.glDeleteFramebuffers(1, &framebuffer);
    // A format the driver refuses leaves an error behind; the probe does not let it leak out.
    if (gl.glGetError != nullptr)
    {
        // GL can hold several error flags and returns one per call, hence the loop. It also clears
        // errors raised before the probe.
        while (gl.glGetError() != GL_NO_ERROR)
        {
        }
    }
    return status == GL_FRAMEBUFFER_COMPLETE;
}
