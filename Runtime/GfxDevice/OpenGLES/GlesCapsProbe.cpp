/*
 * Fills the device capabilities and the optional entry points from the driver's strings, limits
 * and extensions. ProbeCapsCommonGLES comes first, because the later steps read the GPU family
 * flags and limits it stores. An ES 2.0 context then uses InitGlesExtensions20 and
 * ProbeCapsGLES20, an ES 3.0 context InitGlesFunctionTable30 and ProbeCapsGLES30. On ES 3.0 the
 * table step must precede the probe, which takes back one of its flags on Adreno. Extension tests
 * share one cached copy of the extension string, which has to be forgotten when the context is
 * replaced.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ExtensionString.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesProgramBinaryCache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
constexpr int32_t kMaxTextureUnits = 32;
constexpr int32_t kMaxES3VertexAttribs = 11;
constexpr int32_t kMaxRenderTargets = 8;
constexpr int kConsolePieceLength = 1023;

// The extension string kept after the first successful fetch.
std::string gExtensionString;
// Kept apart from the string itself, so that an empty extension list still counts as fetched.
bool gHaveExtensionString = false;

// Limits are never negative; a driver (or a fake) that says so is read as 0.
GLint GetInteger(GLenum name)
{
    // GL leaves the output untouched when it rejects a name, so an unsupported query reads as 0.
    GLint value = 0;
    if (gGles.glGetIntegerv != nullptr)
    {
        gGles.glGetIntegerv(name, &value);
    }
    return std::max<GLint>(value, 0);
}

// Null means that the entry is missing or that GL returned no string; callers have to handle it.
const char* GetString(GLenum name)
{
    return gGles.glGetString != nullptr ? reinterpret_cast<const char*>(gGles.glGetString(name)) : nullptr;
}

std::string StringOrUnknown(const char* text)
{
    return text != nullptr ? std::string(text) : std::string("<unknown>");
}

// Returns the offset of the first match or -1. Offset 0 is a match: "Adreno" is found at 0 in
// "Adreno (TM) 640", so callers compare with >= 0. The length is passed separately, so the text
// needs no terminator, but it must hold at least that many characters.
int FindIn(const std::string& haystack, const char* text, int length)
{
    if (text == nullptr || length < 0)
    {
        return -1;
    }
    const size_t at = haystack.find(std::string_view(text, static_cast<size_t>(length)));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Splits "OpenGL ES <version> <driver...>" at spaces into at most four parts (empty parts dropped,
// the fourth part the whole rest); only that shape gives a major version and a driver text.
void ParseVersionString(GfxDeviceCaps& caps)
{
    // The parts are views into caps.versionString, which must not change while they are in use.
    std::string_view rest = caps.versionString;
    std::string_view parts[4];
    int count = 0;
    while (count < 4)
    {
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
        {
            break;
        }
        rest.remove_prefix(start);
        if (count == 3)
        {
            // The rest is taken unsplit, so a driver text that contains spaces stays in one piece.
            parts[count++] = rest;
            break;
        }
        const size_t end = rest.find(' ');
        parts[count++] = rest.substr(0, end);
        // When no space is left the whole rest is removed, and the next search for a part ends the
        // loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }

    caps.gles.glesMajorVersion = 0;
    // For "OpenGL ES 3.2 build 7" the parts are "OpenGL", "ES", "3.2" and "build 7", giving major
    // version 3 and driver text "build 7". "OpenGL ES-CM 1.1" fails the second comparison and
    // leaves the major version at 0.
    if (count >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
    {
        int64_t major = 0;
        for (const char c : parts[2])
        {
            if (c < '0' || c > '9')
            {
                // Stops at the first character that is not a digit, so "3.2" gives 3.
                break;
            }
            // Limiting the value at each digit keeps the next multiplication by ten well inside 64
            // bits, however long the number is.
            major = std::min<int64_t>(major * 10 + (c - '0'), INT32_MAX);
        }
        caps.gles.glesMajorVersion = static_cast<int32_t>(major);
        // A version string without a fourth part leaves driverVersionString as the caller set it.
        if (count == 4)
        {
            caps.driverVersionString = std::string(parts[3]);
        }
    }
}

// The physical memory rounded up to a power of two, a quarter of it.
float EstimateVideoMemoryMB()
{
    const uint32_t memory = static_cast<uint32_t>(std::max<int32_t>(GetPhysicalMemoryMB(), 0));
    uint32_t rounded = 1;
    // The second condition stops at the top bit. One more shift would give 0, and the loop would
    // never end.
    while (rounded < memory && rounded < (1u << 31))
    {
        rounded <<= 1;
    }
    if (memory == 0)
    {
        rounded = 0;
    }
    return static_cast<float>(rounded >> 2);
}

void PrintDriverSummary(const GfxDeviceCaps& caps)
{
    LogToConsole("Renderer: %s\n", caps.rendererString.c_str());
    LogToConsole("Vendor:   %s\n", caps.vendorString.c_str());
    LogToConsole("Version:  %s\n", caps.versionString.c_str());
    LogToConsole("GLES:     %d\n", caps.gles.glesMajorVersion);
    // Asks the driver directly and not through the cached copy, so a failure is logged even if an
    // earlier fetch worked.
    const char* extensions = GetString(GL_EXTENSIONS);
    if (extensions == nullptr)
    {
        LogToConsole("glGetString(GL_EXTENSIONS) - failure\n");
        return;
    }
    LogLinesToConsole(extensions, kConsolePieceLength);
}

template <class F>
F EntryOf(void* function)
{
    return reinterpret_cast<F>(function);
}

// The ES 2.0 extension functions of entries 94 to 108 and 125 to 129, each with the extension that
// offers it. The multisampled renderbuffer storage (entry 106) comes with the multisampling choice.
struct ExtensionEntry
{
    int index;
    const char* name;
    const char* extension;
};

// SetEntryAt addresses the function table by position, so these indices have to change together
// with the order of that table.
constexpr ExtensionEntry kExtensionEntries20[] = {
    {94, "glMapBufferOES", "GL_OES_mapbuffer"},
    {95, "glReadBufferNV", "GL_NV_read_buffer"},
    {96, "glTexImage3DOES", "GL_OES_texture_3D"},
    {97, "glTexSubImage3DOES", "GL_OES_texture_3D"},
    {98, "glGenQueriesEXT", "GL_EXT_occlusion_query_boolean"},
    {99, "glDeleteQueriesEXT", "GL_EXT_occlusion_query_boolean"},
    {100, "glBeginQueryEXT", "GL_EXT_occlusion_query_boolean"},
    {101, "glEndQueryEXT", "GL_EXT_occlusion_query_boolean"},
    {102, "glGetQueryObjectuivEXT", "GL_EXT_occlusion_query_boolean"},
    {103, "glUnmapBufferOES", "GL_OES_mapbuffer"},
    {104, "glDrawBuffersNV", "GL_NV_draw_buffers"},
    {105, "glBlitFramebufferNV", "GL_NV_framebuffer_blit"},
    {107, "glMapBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {108, "glFlushMappedBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {125, "glGetProgramBinaryOES", "GL_OES_get_program_binary"},
    {126, "glProgramBinaryOES", "GL_OES_get_program_binary"},
    {127, "glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer"},
    {128, "glTexStorage2DEXT", "GL_EXT_texture_storage"},
    {129, "glTexStorage3DEXT", "GL_EXT_texture_storage"},
};

constexpr int kRenderbufferStorageMultisampleEntry = 106;
constexpr int kFirstES3OnlyEntry = 109;
constexpr int kLastES3OnlyEntry = 124;
// Unextended ES 3.0 has glMapBufferRange but no glMapBuffer, so InitGlesFunctionTable30 clears
// this entry and loads the ones after it by their core names.
constexpr int kMapBufferEntry = 94;
constexpr int kFirstES3CoreEntry = 95;

// Fills the optional part of the table for ES 2.0. Entries are written even when a lookup gives
// null, so no pointer from an earlier context stays behind in them.
void LookupExtensionEntries20(GlesFunctionTable& table)
{
    for (const ExtensionEntry& entry : kExtensionEntries20)
    {
        void* function = LookupGLExtensionEntryPoint(entry.name, entry.extension);
        // The query functions come with the timer-query extension as well.
        if (function == nullptr && entry.index >= 98 && entry.index <= 102)
        {
            function = LookupGLExtensionEntryPoint(entry.name, "GL_EXT_disjoint_timer_query");
        }
        table.SetEntryAt(entry.index, function);
    }
    // InitGlesExtensions20 also accepts WEBGL_draw_buffers, which can be present without the NV
    // extension, so the unsuffixed name is tried too.
    if (table.glDrawBuffers == nullptr)
    {
        table.glDrawBuffers = EntryOf<PFNGLDRAWBUFFERSPROC>(LookupGLEntryPoint("glDrawBuffers"));
    }
    // Cleared before ChooseMultisampling20 runs, because that function writes the entry only for a
    // choice it takes.
    table.SetEntryAt(kRenderbufferStorageMultisampleEntry, nullptr);
    for (int i = kFirstES3OnlyEntry; i <= kLastES3OnlyEntry; ++i)
    {
        table.SetEntryAt(i, nullptr);
    }
}

// The functions of one multisampling choice: the renderbuffer storage (entry 106) and, for choices
// that have one, a companion in the extension table. The choice is taken only when all are found; a
// choice with a function missing leaves both entries as an earlier choice set them.
struct MultisampleFunctions
{
    void* storage = nullptr;
    void* companion = nullptr;
};

// Writes both members of found even when it fails, so they are meaningful only after a true
// result. A null companionName means that the storage function is enough.
bool LookupMultisampling(const char* extension, const char* storageName, const char* companionName,
                         MultisampleFunctions& found)
{
    found.storage = LookupGLExtensionEntryPoint(storageName, extension);
    found.companion = companionName != nullptr ? LookupGLExtensionEntryPoint(companionName, extension) : nullptr;
    return found.storage != nullptr && (companionName == nullptr || found.companion != nullptr);
}

// Tries the extensions from least to most preferred, each success overwriting entry 106 and the
// sample-limit name. The flags add up: with both the Apple and EXT extensions usable, two flags
// are 1, but entry 106 and maxSamplesEnum are those of EXT.
void ChooseMultisampling20(GfxDeviceCaps& caps, GlesFunctionTable& table, GlesExtensionTable& extensions)
{
    GfxDeviceCapsGLES& gles = caps.gles;
    gles.hasAppleMultisample = 0;
    gles.hasNVMultisample = 0;
    gles.hasMultisampledRenderToTexture = 0;
    gles.maxSamplesEnum = 0;
    MultisampleFunctions found;
    if (QueryGLExtension("GL_APPLE_framebuffer_multisample") &&
        LookupMultisampling("GL_APPLE_framebuffer_multisample", "glRenderbufferStorageMultisampleAPPLE",
                            "glResolveMultisampleFramebufferAPPLE", found))
    {
        table.SetEntryAt(kRenderbufferStorageMultisampleEntry, found.storage);
        extensions.glResolveMultisampleFramebufferAPPLE =
            EntryOf<PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC>(found.companion);
        gles.hasAppleMultisample = 1;
        gles.maxSamplesEnum = GL_MAX_SAMPLES_APPLE;
    }
    // The blit extension is required as well, since NV multisampled renderbuffers are resolved by
    // a framebuffer blit.
    if (QueryGLExtension("GL_NV_framebuffer_multisample") && QueryGLExtension("GL_NV_framebuffer_blit") &&
        LookupMultisampling("GL_NV_framebuffer_multisample", "glRenderbufferStorageMultisampleNV", nullptr, found))
    {
        table.SetEntryAt(kRenderbufferStorageMultisampleEntry, found.storage);
        gles.hasNVMultisample = 1;
        gles.maxSamplesEnum = GL_MAX_SAMPLES_NV;
    }
    // IMG is preferred when both render-to-texture extensions are there.
    const bool img = QueryGLExtension("GL_IMG_multisampled_render_to_texture");
    if ((img || QueryGLExtension("GL_EXT_multisampled_render_to_texture")) &&
        LookupMultisampling(img ? "GL_IMG_multisampled_render_to_texture" : "GL_EXT_multisampled_render_to_texture",
                            img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT",
                            img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT",
                            found))
    {
        table.SetEntryAt(kRenderbufferStorageMultisampleEntry, found.storage);
        extensions.glFramebufferTexture2DMultisample =
            EntryOf<PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC>(found.companion);
        gles.hasMultisampledRenderToTexture = 1;
        gles.maxSamplesEnum = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES_EXT;
    }
    // Only the render-to-texture extensions resolve the samples implicitly, without a separate
    // resolve call.
    caps.hasMultiSampleAutoResolve = gles.hasMultisampledRenderToTexture;
    caps.hasMultiSample = gles.hasAppleMultisample || gles.hasNVMultisample || gles.hasMultisampledRenderToTexture;
    // The limit is queried only if a choice has set the name; otherwise maxSamplesEnum is 0, which
    // is no valid query.
    gles.maxSamples = caps.hasMultiSample ? GetInteger(gles.maxSamplesEnum) : 0;
}

int32_t ClampRenderTargets(GLint count)
{
    // The lower bound keeps one target even if the query failed and gave 0; a driver that reports
    // 16 is held to 8.
    return std::clamp<int32_t>(count, 1, kMaxRenderTargets);
}

} // namespace

// Fetches the extension string on first use and answers later calls from the copy. A failed fetch
// returns false but is not remembered, so a call made before the context is ready does not spoil
// later ones.
bool QueryGLExtension(const char* name)
{
    if (!gHaveExtensionString)
    {
        const char* fetched = GetString(GL_EXTENSIONS);
        if (fetched == nullptr)
        {
            return false;
        }
        // Kept as a copy: the driver's text belongs to the context, which may go before the process.
        gExtensionString = fetched;
        gHaveExtensionString = true;
    }
    return HasExtensionInString(gExtensionString.c_str(), name);
}

// Call this when the context goes away; otherwise the next context would be judged by the old
// one's extensions.
void ForgetGLExtensionString()
{
    gExtensionString.clear();
    gHaveExtensionString = false;
}

int FindInRendererString(const char* text, int length)
{
    return FindIn(GetGraphicsCaps().rendererString, text, length);
}

// Reads what both ES versions share: strings, limits, GPU family and debug extensions. It needs a
// current context and a loaded gGles table, and gGlesExt must be filled too, because the debug
// flags test its pointers.
void ProbeCapsCommonGLES([[maybe_unused]] int renderer, GfxDeviceCaps& caps)
{
    GfxDeviceCapsGLES& gles = caps.gles;
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.rendererString = StringOrUnknown(GetString(GL_RENDERER));
    caps.vendorString = StringOrUnknown(GetString(GL_VENDOR));
    caps.versionString = StringOrUnknown(GetString(GL_VERSION));
    // Set before parsing, which replaces it only if the version string has a driver part.
    caps.driverVersionString = "n/a";
    ParseVersionString(caps);
    caps.fixedVersionString = caps.versionString;

    gles.maxVertexAttribs = GetInteger(GL_MAX_VERTEX_ATTRIBS);
    gles.maxVaryingVectors = GetInteger(GL_MAX_VARYING_VECTORS);
    gles.maxVertexTextureUnits = GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderBufferSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    // A driver that reports 96 units is held to 32, and a failed query still leaves one unit.
    const int32_t units = std::clamp<int32_t>(GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1, kMaxTextureUnits);
    caps.maxTexImageUnits = units;
    caps.maxTexCoords = units;
    caps.maxTexUnits = units;
    // These defaults hold unless one of the two extension names is found.
    caps.maxAnisotropy = 1;
    caps.hasAnisoFilter = 0;
    if (QueryGLExtension("GL_EXT_texture_filter_anisotropic") ||
        QueryGLExtension("WEBKIT_EXT_texture_filter_anisotropic"))
    {
        caps.hasAnisoFilter = 1;
        caps.maxAnisotropy = GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    }

    caps.shaderLevel = 30;
    caps.requiredVertexChannels = 4;
    caps.maxLights = 8;

    // The comparison is case-sensitive and finds the family name anywhere in the renderer string.
    const auto found = [&caps](const char* family)
    {
        return FindIn(caps.rendererString, family, int(std::strlen(family))) >= 0;
    };
    gles.isPowerVR = found("PowerVR");
    gles.isMali = found("Mali");
    gles.isAdreno = found("Adreno");
    gles.isTegra = found("Tegra");
    gles.isIntel = found("Intel");
    gles.isVivante = found("Vivante");
    // Mesa's software rasterisers blend neighbouring texels in their anisotropic sampling even at one
    // texel per pixel, which blurs mipmapped sprites: they sample best without it, whatever a quality
    // level asks for.
    if (found("llvmpipe") || found("softpipe"))
    {
        caps.maxAnisotropy = 1;
    }
    // Has to be worked out before isPowerVR is forced to 1 below; after that, any ES 2.0 device
    // would pass the test.
    gles.isES2MaliOrPowerVR = gles.glesMajorVersion == 2 && (gles.isMali || gles.isPowerVR);
    // Every device here is treated as a tile-based PowerVR part, whatever its renderer says.
    gles.isPowerVR = 1;
    caps.hasTiledGPU = 1;
    // This is a first choice: InitGlesExtensions20 withdraws it if the discard extension is
    // missing.
    gles.useDiscardAtBind = gles.isAdreno;
    gles.clearAtBind = gles.isPowerVR || gles.isMali;
    gles.dropTrivialAlphaTest = 1;

    const GlesExtensionTable& ext = gGlesExt;
    // An extension name alone is not enough, since the functions are called through pointers; the
    // flag is set only if both are there.
    gles.hasDebugMarkers = QueryGLExtension("GL_EXT_debug_marker") && ext.glPushGroupMarkerEXT != nullptr &&
                           ext.glPopGroupMarkerEXT != nullptr;
    gles.hasDebugLabels =
        QueryGLExtension("GL_EXT_debug_label") && ext.glLabelObjectEXT != nullptr && ext.glGetObjectLabelEXT != nullptr;
    gles.hasAlphaTestQCOM = QueryGLExtension("GL_QCOM_alpha_test") && ext.glAlphaFuncQCOM != nullptr;
    gles.hasKHRDebug = QueryGLExtension("GL_KHR_debug") && ext.glDebugMessageControl != nullptr &&
                       ext.glDebugMessageCallback != nullptr;
    gles.hasNVDepthNonlinear = QueryGLExtension("GL_NV_depth_nonlinear");
    gles.hasNVCoverageSample = QueryGLExtension("GL_NV_coverage_sample");
    gles.hasRenderToMipLevels = 1;

    caps.videoMemoryMB = EstimateVideoMemoryMB();
    PrintDriverSummary(caps);
    // Publishes a pointer into the caller's structure, so caps must stay alive and in place for as
    // long as the pointer is used.
    gGraphicsCapsGLES = &caps.gles;
}

// Loads the ES 2.0 extension functions and sets the flags and formats that depend on them. It
// reads the GPU flags and useDiscardAtBind, so the common probe must have run.
void InitGlesExtensions20(GfxDeviceCaps& caps, GlesFunctionTable& table, GlesExtensionTable& extensions)
{
    GfxDeviceCapsGLES& gles = caps.gles;
    LookupExtensionEntries20(table);
    // ChooseMultisampling20 sets these pointers only for an extension it takes, so older values
    // are cleared first.
    extensions.glFramebufferTexture2DMultisample = nullptr;
    extensions.glResolveMultisampleFramebufferAPPLE = nullptr;
    ChooseMultisampling20(caps, table, extensions);
    caps.has3DTextures = QueryGLExtension("GL_OES_texture_3D");

    // The OES half-float type has a different value from the ES 3.0 one, so upload code has to
    // take the type from here and not from a constant.
    gles.halfFloatType = GL_HALF_FLOAT_OES;
    gles.srgbAlphaFormat = GL_SRGB_ALPHA_EXT;
    gles.srgbFormat = GL_SRGB_EXT;
    gles.etcRGBFormat = GL_ETC1_RGB8_OES;
    gles.hasSRGB = QueryGLExtension("GL_EXT_sRGB");
    gles.hasNVsRGBFormats = QueryGLExtension("GL_NV_sRGB_formats");
    gles.hasPVRTCsRGB = QueryGLExtension("GL_EXT_pvrtc_sRGB");
    // The cache is started only when the extension is present, and after its two functions have
    // been looked up above.
    gles.hasProgramBinaryCache = QueryGLExtension("GL_OES_get_program_binary") && StartProgramBinaryCache();
    gles.hasUniformBlocks = 0;
    gles.useUniformBlocksForGenerated = 0;
    gles.hasFramebufferBlit = QueryGLExtension("GL_NV_framebuffer_blit");
    gles.hasDiscardFramebuffer = QueryGLExtension("GL_EXT_discard_framebuffer");
    gles.hasDrawBuffers = QueryGLExtension("GL_NV_draw_buffers") || QueryGLExtension("WEBGL_draw_buffers");
    gles.hasReadBuffer = QueryGLExtension("GL_NV_read_buffer");
    gles.hasDepth24 = QueryGLExtension("GL_OES_depth24");
    gles.hasTextureStorage = QueryGLExtension("GL_EXT_texture_storage");
    // Texture storage accepts sized formats only, so the two flags go together.
    gles.useSizedAlphaLuminanceFormats = gles.hasTextureStorage;
    gles.hasSizedTextureFormats = 0;
    gles.hasMapBuffer = QueryGLExtension("GL_OES_mapbuffer");
    gles.hasMapBufferRange = QueryGLExtension("GL_EXT_map_buffer_range");
    gles.hasHalfFloatLinearFilter = QueryGLExtension("GL_OES_texture_half_float_linear");

    caps.maxMRTs = 1;
    // The NV route needs both extensions: one to draw to several buffers, the other to attach
    // them. WEBGL_draw_buffers covers both by itself. Without either route the count stays at 1.
    if ((gles.hasDrawBuffers && QueryGLExtension("GL_NV_fbo_color_attachments")) ||
        QueryGLExtension("WEBGL_draw_buffers"))
    {
        caps.maxMRTs = ClampRenderTargets(GetInteger(GL_MAX_COLOR_ATTACHMENTS_NV));
    }

    gles.useHighpInFragmentShaders = gles.isTegra || gles.isAdreno;
    // Without the discard function the old contents can't be dropped at bind time, so such a
    // device clears instead: an Adreno lacking the extension ends with discard 0 and clear 1.
    if (gles.useDiscardAtBind && !gles.hasDiscardFramebuffer)
    {
        gles.useDiscardAtBind = 0;
        gles.clearAtBind = 1;
    }
}

// Loads the ES 3.0 functions by their core names and sets the features that the version
// guarantees, leaving only a few to extension queries. It lowers maxVertexAttribs, so the common
// probe must have stored that limit before.
void InitGlesFunctionTable30(GfxDeviceCaps& caps, GlesFunctionTable& table, GlesExtensionTable& extensions)
{
    GfxDeviceCapsGLES& gles = caps.gles;
    table.SetEntryAt(kMapBufferEntry, nullptr);
    for (int i = kFirstES3CoreEntry; i < GlesFunctionTable::kEntryCount; ++i)
    {
        table.SetEntryAt(i, LookupGLEntryPoint(GlesFunctionTable::EntryName(i)));
    }

    extensions.glFramebufferTexture2DMultisample = nullptr;
    extensions.glResolveMultisampleFramebufferAPPLE = nullptr;
    gles.hasMultisampledRenderToTexture = 0;
    const bool img = QueryGLExtension("GL_IMG_multisampled_render_to_texture");
    // Implicit resolve is still an extension in ES 3.0. Only the texture attachment function is
    // looked up here; the renderbuffer storage comes from the core functions loaded above.
    if (img || QueryGLExtension("GL_EXT_multisampled_render_to_texture"))
    {
        extensions.glFramebufferTexture2DMultisample = EntryOf<PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC>(
            img ? LookupGLExtensionEntryPoint("glFramebufferTexture2DMultisampleIMG",
                                              "GL_IMG_multisampled_render_to_texture")
                : LookupGLExtensionEntryPoint("glFramebufferTexture2DMultisampleEXT",
                                              "GL_EXT_multisampled_render_to_texture"));
        // Depends on the function that was found and not on the extension name alone.
        gles.hasMultisampledRenderToTexture = extensions.glFramebufferTexture2DMultisample != nullptr;
    }
    caps.hasMultiSampleAutoResolve = gles.hasMultisampledRenderToTexture;
    caps.hasMultiSample = 1;
    caps.has3DTextures = 1;
    gles.maxSamplesEnum = GL_MAX_SAMPLES;
    gles.maxSamples = GetInteger(GL_MAX_SAMPLES);
    // A device with 16 attributes is treated as having 11. CreateTextureCombiners then accepts at
    // most 7 stages, as 7 + 3 is below 11 and 8 + 3 is not.
    gles.maxVertexAttribs = std::min(gles.maxVertexAttribs, kMaxES3VertexAttribs);

    gles.halfFloatType = GL_HALF_FLOAT;
    gles.srgbAlphaFormat = GL_SRGB8_ALPHA8;
    gles.srgbFormat = GL_SRGB8;
    // ETC2 decoders also read ETC1 data, so ETC1 textures can be uploaded under this format.
    gles.etcRGBFormat = GL_COMPRESSED_RGB8_ETC2;
    gles.hasSRGB = 1;
    gles.hasNVsRGBFormats = QueryGLExtension("GL_NV_sRGB_formats");
    gles.hasPVRTCsRGB = QueryGLExtension("GL_EXT_pvrtc_sRGB");
    // Program binaries are core in ES 3.0, so no extension is tested first.
    gles.hasProgramBinaryCache = StartProgramBinaryCache();
    gles.hasUniformBlocks = 1;
    // ProbeCapsGLES30 sets this back to 0 on Adreno, which works only if it runs after this
    // function.
    gles.useUniformBlocksForGenerated = 1;
    gles.hasFramebufferBlit = 1;
    gles.hasDiscardFramebuffer = 1;
    gles.hasDrawBuffers = 1;
    gles.hasReadBuffer = 1;
    gles.hasDepth24 = 1;
    gles.hasTextureStorage = 1;
    gles.useSizedAlphaLuminanceFormats = 0;
    gles.hasSizedTextureFormats = 1;
    gles.hasMapBuffer = 0;
    gles.hasMapBufferRange = 1;
    gles.useHighpInFragmentShaders = 1;
    gles.hasHalfFloatLinearFilter = 1;
    // Core multisampling replaces these two extensions, so code that tests for them must not take
    // their path.
    gles.hasAppleMultisample = 0;
    gles.hasNVMultisample = 0;

    caps.maxMRTs = ClampRenderTargets(GetInteger(GL_MAX_COLOR_ATTACHMENTS));
    caps.hasMixedBitDepthRenderTargets = 1;
}

// Sets the ES 2.0 capabilities, many of them from extensions. It relies on isAdreno from the
// common probe and on hasDepthTexture, which has to be set before the call.
void ProbeCapsGLES20(GfxDeviceCaps& caps)
{
    GfxDeviceCapsGLES& gles = caps.gles;
    gles.glslVersion = 200;
    gles.maxUniformBlockSize = 0;
    // ES 2.0 reports this limit in vectors of four components, so 256 vectors become 1024. The
    // product is taken in 64 bits and capped, so a huge reported limit can't overflow.
    gles.maxVertexUniformComponents =
        static_cast<int32_t>(std::min<int64_t>(int64_t(GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS)) * 4, INT32_MAX));

    const bool packed = QueryGLExtension("GL_OES_packed_depth_stencil");
    const bool depthCube = QueryGLExtension("GL_OES_depth_texture_cube_map");
    caps.hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");
    caps.hasMixedBitDepthRenderTargets = 0;
    caps.hasExtendedBlendFactors = 1;
    caps.hasBlendSrcColorFactors = 1;
    caps.hasBlendDstColorFactors = 1;
    caps.hasSeparateAlphaBlend = 1;
    caps.hasBlendSubtract = 1;
    caps.hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax");
    caps.hasRenderTextureMips = 1;
    // Both extensions are needed here, while hasSRGB in InitGlesExtensions20 asks for GL_EXT_sRGB
    // alone.
    caps.hasSRGBTextures = QueryGLExtension("GL_EXT_sRGB") && QueryGLExtension("GL_NV_sRGB_formats");
    caps.hasRenderToTexture = 1;
    caps.hasRenderToCubemap = 1;
    caps.hasPackedDepthStencil = packed;
    // Adreno drivers without cube-map depth textures mishandle packed depth-stencil textures.
    caps.hasDepthStencilTexture = packed && !(gles.isAdreno && !depthCube);
    // Applies the same Adreno condition as the line above and needs plain depth textures as well.
    // An Adreno with packed depth-stencil but no cube-map depth textures gets 0 for both.
    caps.hasRenderableDepthTexture = caps.hasDepthTexture && packed && (!gles.isAdreno || depthCube);
    caps.useScreenSpaceShadows = 0;
    caps.disableSoftShadows = 1;
    caps.hasTiledGPU = 1;
    caps.hasStencil = packed;
    caps.hasGPUSkinning = 0;
    caps.hasVertexHalfFloat = QueryGLExtension("GL_OES_vertex_half_float");
    caps.hasVertexSignedByte = 1;
    caps.disableQualityAntiAliasing = 1;
    const bool npot = QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two");
    // Plain ES 2.0 samples non-power-of-two textures only when they are clamped and have no
    // mipmaps. Either extension lifts that limit and gives level 2; otherwise the level is 1.
    caps.npotTextureLevel = npot ? 2 : 1;
    caps.npotRenderTextureLevel = caps.npotTextureLevel;
    gles.hasHalfFloatLinearFilter = QueryGLExtension("GL_OES_texture_half_float_linear");
}

// Most values are constants, because ES 3.0 guarantees the features; only the uniform limits are
// queried. Run it after InitGlesFunctionTable30, which would otherwise set the Adreno
// uniform-block flag again.
void ProbeCapsGLES30(GfxDeviceCaps& caps)
{
    GfxDeviceCapsGLES& gles = caps.gles;
    gles.glslVersion = 300;
    caps.npotTextureLevel = 2;
    caps.npotRenderTextureLevel = 2;
    gles.maxUniformBlockSize = GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    // ES 3.0 reports components directly, so the multiplication by four in the ES 2.0 probe is not
    // needed.
    gles.maxVertexUniformComponents = GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);

    caps.hasMipLevelBias = 1;
    caps.hasMipMaxLevel = 1;
    caps.hasMixedBitDepthRenderTargets = 1;
    caps.hasExtendedBlendFactors = 1;
    caps.hasBlendSrcColorFactors = 1;
    caps.hasBlendDstColorFactors = 1;
    caps.hasSeparateAlphaBlend = 1;
    caps.hasBlendSubtract = 1;
    caps.hasBlendMinMax = 1;
    caps.hasRenderTextureMips = 1;
    caps.hasSRGBTextures = 0;
    caps.hasRenderToTexture = 1;
    caps.hasRenderToCubemap = 1;
    caps.hasPackedDepthStencil = 1;
    caps.hasNativeShadowMaps = 1;
    caps.hasDepthStencilTexture = 1;
    caps.hasDepthTexture = 1;
    caps.hasRenderableDepthTexture = 1;
    caps.hasShadowCompare = 1;
    caps.useScreenSpaceShadows = 0;
    caps.hasTiledGPU = 1;
    caps.hasStencil = 1;
    caps.hasGPUSkinning = 1;
    caps.hasVertexHalfFloat = 1;
    caps.disableQualityAntiAliasing = 0;
    // Adreno drivers mishandle uniform blocks in generated programs.
    if (gles.isAdreno)
    {
        // Only generated programs are affected; hasUniformBlocks keeps its value.
        gles.useUniformBlocksForGenerated = 0;
    }
}
