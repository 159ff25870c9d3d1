/*
 * Runs the capability probe and checks the record it fills, the format tables and the extension
 * entry points it binds. One test reads the real headless context; the injected fixture swaps
 * glGetString and glGetIntegerv for functions that answer from gProbeInjected, and so plays many
 * drivers over that same context. Such a test sets gProbeInjected, calls Probe to refill the
 * shared record, then reads Caps(), gGles and gGlesExt. All of this is global state, so SetUp
 * saves the real entries before replacing them and TearDown restores them and probes again.
 */
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Testing/TestReports.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using GlesCapsProbeOnMesa = GlesTest;

TEST_F(GlesCapsProbeOnMesa, ProbesTheHeadlessContext)
{
    const GfxDeviceCaps& caps = Caps();
    const GfxDeviceCapsGLES& gles = caps.gles;
    EXPECT_EQ(gGraphicsCapsGLES, &caps.gles);
    EXPECT_EQ(gles.glesMajorVersion, 3);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(caps.driverVersionString.rfind("Mesa", 0), 0u) << caps.driverVersionString;
    EXPECT_EQ(caps.rendererString.rfind("llvmpipe", 0), 0u) << caps.rendererString;
    EXPECT_EQ(caps.fixedVersionString, caps.versionString);

    // The driver reports 16 attributes and 192 combined units.
    EXPECT_EQ(gles.maxVertexAttribs, 11);
    // The 192 units are cut to 32, and the 16 attributes above to 11.
    EXPECT_EQ(caps.maxTexImageUnits, 32);
    EXPECT_EQ(caps.maxTexCoords, 32);
    EXPECT_EQ(caps.maxTexUnits, 32);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_EQ(caps.hasAnisoFilter, 1);
    EXPECT_EQ(caps.maxAnisotropy, 1) << "llvmpipe's anisotropic sampling blurs";
    EXPECT_GT(gles.maxSamples, 0);
    EXPECT_GT(gles.maxUniformBlockSize, 0);
    EXPECT_EQ(gles.glslVersion, 300);
    EXPECT_EQ(gles.maxSamplesEnum, static_cast<uint32_t>(GL_MAX_SAMPLES));

    EXPECT_EQ(gles.isPowerVR, 1);
    EXPECT_EQ(caps.hasTiledGPU, 1);
    EXPECT_EQ(gles.isES2MaliOrPowerVR, 0);
    EXPECT_EQ(gles.hasDebugLabels, 1);
    EXPECT_EQ(gles.hasUniformBlocks, 1);
    EXPECT_EQ(gles.useUniformBlocksForGenerated, 1);
    // Mesa lists program binary formats while its own shader cache is on, as the test fixture keeps it.
    EXPECT_EQ(gles.hasProgramBinaryCache, 1);
    EXPECT_EQ(caps.hasGPUSkinning, 1);

    // The first name is the beginning of the second, which the driver lists. A plain substring
    // search would report both, so the query has to match whole names.
    EXPECT_FALSE(QueryGLExtension("GL_EXT_sRGB"));
    EXPECT_TRUE(QueryGLExtension("GL_EXT_sRGB_write_control"));

    for (const int format : {45, 46, 47, 34, 15, 17, 20})
    {
        EXPECT_EQ(caps.supportsTextureFormat[format], 1) << format;
    }
    for (const int format : {2, 5, 6, 8, 9, 30, 35})
    {
        EXPECT_EQ(caps.supportsTextureFormat[format], 0) << format;
    }
    for (const int format : {kGlesRTFormatARGB32, kGlesRTFormatRGB565, kGlesRTFormatARGBFloat, kGlesRTFormatRHalf,
                             kGlesRTFormatARGBInt, kGlesRTFormatR8, kGlesRTFormatDepth})
    {
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], 1) << format;
    }
    EXPECT_EQ(caps.supportsRenderTextureFormat[10], 0);

    // No GL texture stands behind the depth and default formats, so they are never tested as colour.
    EXPECT_FALSE(IsRenderTextureFormatRenderable(kGlesRTFormatDepth));
    EXPECT_FALSE(IsRenderTextureFormatRenderable(kGlesRTFormatDefault));
    EXPECT_FALSE(IsRenderTextureFormatRenderable(-1));
    EXPECT_TRUE(IsRenderTextureFormatRenderable(kGlesRTFormatARGB4444));
    // A GL error stays set until it is read, so this also covers the calls the probe made while
    // trying formats.
    EXPECT_EQ(gGles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Uses no fixture: the mappings are checked without a probed context.
TEST(GlesRenderTextureFormats, MapBothWays)
{
    EXPECT_EQ(GetGLRenderTextureFormat(kGlesRTFormatARGBHalf), static_cast<uint32_t>(GL_RGBA16F));
    EXPECT_EQ(GetGLRenderTextureFormat(kGlesRTFormatBGRA32), static_cast<uint32_t>(GL_BGRA8_EXT));
    // 0 means that no colour format stands behind the value. kGlesRTFormatCount, one past the last
    // format the loop below visits, must give 0 as well.
    EXPECT_EQ(GetGLRenderTextureFormat(kGlesRTFormatShadowmap), 0u);
    EXPECT_EQ(GetGLRenderTextureFormat(kGlesRTFormatCount), 0u);
    for (int format = 0; format < kGlesRTFormatCount; ++format)
    {
        const uint32_t internal = GetGLRenderTextureFormat(format);
        // The round trip leaves out formats without a GL format and the two GL formats that are
        // not expected to lead back to the format they came from. A new render-texture format that
        // shares its GL format with another one will fail the loop unless it is left out here too.
        if (internal == 0 || internal == GL_RGBA8 || internal == GL_R11F_G11F_B10F)
        {
            continue;
        }
        EXPECT_EQ(GetRenderTextureFormatOfGL(internal), format);
        EXPECT_NE(GetGLPixelFormat(internal), 0u) << format;
        EXPECT_NE(GetGLPixelType(internal), 0u) << format;
    }
    // These two come back as ARGB32 and not as an error value, so the result alone does not tell a
    // caller that the GL format was really GL_RGBA8.
    EXPECT_EQ(GetRenderTextureFormatOfGL(GL_R11F_G11F_B10F), kGlesRTFormatARGB32);
    EXPECT_EQ(GetRenderTextureFormatOfGL(GL_DEPTH_COMPONENT24), kGlesRTFormatARGB32);
    EXPECT_EQ(GetGLPixelType(GL_R11F_G11F_B10F), static_cast<uint32_t>(GL_UNSIGNED_INT_10F_11F_11F_REV));
    EXPECT_EQ(GetGLPixelFormat(GL_RGB10_A2), static_cast<uint32_t>(GL_RGBA));
}

namespace
{
// What the injected context answers: null texts stand for strings the driver does not give.
struct InjectedContext
{
    // The texts are borrowed pointers. A string set here has to stay alive and unchanged until the
    // last probe or extension query that reads it; literals do, and so does longList in the
    // summary test.
    const char* version = "OpenGL ES 3.0 Fake";
    const char* renderer = "Fake Renderer";
    const char* vendor = "Fake Vendor";
    const char* extensions = "";
    // Limits to answer in place of the driver's. The first entry with a matching name wins, and a
    // name that is not listed is asked of the real context.
    std::vector<std::pair<GLenum, GLint>> integers;
};

// Global because GL entries are plain function pointers, which cannot carry a fixture along.
InjectedContext gProbeInjected;
// The entries that were in gGles before the swap. The injected functions forward to them, so both
// must be set before the swapped entries are called.
PFNGLGETSTRINGPROC gProbeRealGetString = nullptr;
PFNGLGETINTEGERVPROC gProbeRealGetIntegerv = nullptr;

const GLubyte* ProbeInjectedGetString(GLenum name)
{
    switch (name)
    {
        case GL_VERSION:
            return reinterpret_cast<const GLubyte*>(gProbeInjected.version);
        case GL_RENDERER:
            return reinterpret_cast<const GLubyte*>(gProbeInjected.renderer);
        case GL_VENDOR:
            return reinterpret_cast<const GLubyte*>(gProbeInjected.vendor);
        case GL_EXTENSIONS:
            return reinterpret_cast<const GLubyte*>(gProbeInjected.extensions);
        // Other names, such as the shading language version, still get the real driver's text.
        default:
            return gProbeRealGetString(name);
    }
}

void ProbeInjectedGetIntegerv(GLenum name, GLint* value)
{
    // Writes a single integer for an injected name, so a query that returns several values cannot
    // be injected this way.
    for (const auto& [injectedName, injectedValue] : gProbeInjected.integers)
    {
        if (injectedName == name)
        {
            *value = injectedValue;
            // Returning here keeps the real driver from overwriting the injected value.
            return;
        }
    }
    gProbeRealGetIntegerv(name, value);
}

// The headless context with some extension functions taken away.
class PlatformWithout final : public GLESPlatform
{
public:
    // Borrows the real platform, which must outlive this object, and takes over the set of names
    // to hide.
    PlatformWithout(GLESPlatform& real, std::set<std::string> missing)
        : m_Real(real)
        , m_Missing(std::move(missing))
    {
    }

    void* GetMainContext() override { return m_Real.GetMainContext(); }

    bool MakeCurrent() override { return m_Real.MakeCurrent(); }

    void ClearCurrent() override { m_Real.ClearCurrent(); }

    void GetTargetSize(int& width, int& height) override { m_Real.GetTargetSize(width, height); }

    void Present() override { m_Real.Present(); }

    void* GetExtensionProcAddress(const char* name) override
    {
        // A hidden name gives null, as a failed lookup does, even while the extension string still
        // lists its extension. That separates an extension that is announced from one whose
        // functions can be found.
        return m_Missing.count(name) != 0 ? nullptr : m_Real.GetExtensionProcAddress(name);
    }

private:
    GLESPlatform& m_Real;
    std::set<std::string> m_Missing;
};
} // namespace

// Every entry stays real but glGetString and glGetIntegerv, which answer the injected texts and limits.
class GlesCapsProbeInjected : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        // Drops what the last test injected, so each test starts from the defaults and sets just
        // what it changes.
        gProbeInjected = InjectedContext();
        // The real entries must be saved before the swap. Saved afterwards, they would be the
        // injected functions themselves, and a forwarded query would call itself without end.
        gProbeRealGetString = gGles.glGetString;
        gProbeRealGetIntegerv = gGles.glGetIntegerv;
        gGles.glGetString = &ProbeInjectedGetString;
        gGles.glGetIntegerv = &ProbeInjectedGetIntegerv;
    }

    void TearDown() override
    {
        // The real platform goes back before the contexts are set up again, so that lookups no
        // longer go through a test's local wrapper.
        SetGLESPlatform(s_Context);
        InitializeGLESContexts(3);
        // The real getters must be back before ProbeES3 runs, or the record left for later tests
        // would describe the injected driver.
        gGles.glGetString = gProbeRealGetString;
        gGles.glGetIntegerv = gProbeRealGetIntegerv;
        // The cached extension list may still be an injected one. Without this, the final probe
        // would answer its extension queries from it.
        ForgetGLExtensionString();
        GlesTestContext::ProbeES3();
    }

    // Runs every stage for the renderer over a fresh record, as device creation does once the
    // entries are bound; answers the console text.
    static std::string Probe(int renderer)
    {
        // The list is cached after a successful fetch, so without this a second probe in the same
        // test would see the extensions of the first.
        ForgetGLExtensionString();
        GfxDeviceCaps& caps = Caps();
        // Assigns over the shared record and does not replace it, so gGraphicsCapsGLES, which
        // points into it, stays valid. Flags from an earlier probe are gone, which lets a test
        // expect 0 for whatever the new context lacks.
        caps = GfxDeviceCaps();
        return CaptureReports(
            [renderer, &caps]
            {
                // The stages share one record and run in a fixed order: the common texts and
                // flags, the entry points, the formats, then what is particular to ES 2 or ES 3.
                // Later stages receive what earlier ones wrote, so keep the order the same as in
                // device creation.
                ProbeCapsCommonGLES(renderer, caps);
                if (renderer == kGlesRendererES30)
                {
                    InitGlesFunctionTable30(caps, gGles, gGlesExt);
                }
                else
                {
                    InitGlesExtensions20(caps, gGles, gGlesExt);
                }
                ProbeTextureFormatsGLES(renderer, caps);
                if (renderer == kGlesRendererES30)
                {
                    ProbeCapsGLES30(caps);
                }
                else
                {
                    ProbeCapsGLES20(caps);
                }
            });
    }

    // Asks the real context and not the platform currently set, so the expected address does not
    // depend on names a test has hidden.
    static void* PlatformLookup(const char* name) { return s_Context->GetExtensionProcAddress(name); }
};

TEST_F(GlesCapsProbeInjected, SplitsTheVersionString)
{
    struct Case
    {
        const char* version;
        int major;
        const char* driver;
    };

    // The text must begin with OpenGL ES, apart from leading blanks, so the WebGL text gives 0
    // although it contains the words further on. The next word gives the major version up to its
    // first dot: 10.2.7 gives 10, x.0 gives 0, and a number too large for an int stops at
    // 2147483647. What follows that word is the driver text with its inner and trailing blanks
    // kept, or n/a when nothing follows.
    const Case cases[] = {
        {"OpenGL ES 2.0 Foo Driver 1.2", 2, "Foo Driver 1.2"},
        {"OpenGL ES 3.1", 3, "n/a"},
        {"  OpenGL  ES   3.0   Two  Spaces ", 3, "Two  Spaces "},
        {"OpenGL ES 10.2.7 x", 10, "x"},
        {"OpenGL ES x.0 Driver", 0, "Driver"},
        {"OpenGL ES", 0, "n/a"},
        {"OpenGL ES ", 0, "n/a"},
        {"OpenGLES 2.0 Driver", 0, "n/a"},
        {"WebGL 1.0 (OpenGL ES 2.0 Chromium)", 0, "n/a"},
        {"OpenGL ES 99999999999999999999 big", 2147483647, "big"},
        {"", 0, "n/a"},
        {nullptr, 0, "n/a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version != nullptr ? c.version : "(none)");
        gProbeInjected.version = c.version;
        // The renderer asked for is ES 2 in every case, yet OpenGL ES 3.1 must give 3: the major
        // version comes from the text alone.
        Probe(kGlesRendererES20);
        EXPECT_EQ(Caps().gles.glesMajorVersion, c.major);
        EXPECT_EQ(Caps().driverVersionString, c.driver);
        EXPECT_EQ(Caps().versionString, c.version != nullptr ? c.version : "<unknown>");
        EXPECT_EQ(Caps().fixedVersionString, Caps().versionString);
    }
}

TEST_F(GlesCapsProbeInjected, PrintsTheDriverSummary)
{
    gProbeInjected.version = "OpenGL ES 2.0 Foo";
    gProbeInjected.renderer = nullptr;
    gProbeInjected.vendor = "Vendor X";
    std::string longList;
    // Each name ends in the list's length so far, which keeps the names distinct:
    // GL_VORLA_extension_0 and its blank take 21 characters, so the next name ends in 21. At 2500
    // characters or more, the list needs at least three lines of 1023.
    while (longList.size() < 2500)
    {
        longList += "GL_VORLA_extension_" + std::to_string(longList.size()) + " ";
    }
    // A name the probe knows stands at the very end, so it is found only if the list was not cut
    // short on the way.
    longList += "GL_EXT_debug_label";
    // The pointer holds only while longList is left unchanged, and the QueryGLExtension call near
    // the end of the test may still need it.
    gProbeInjected.extensions = longList.c_str();
    const std::string text = Probe(kGlesRendererES20);

    EXPECT_EQ(Caps().rendererString, "<unknown>");
    EXPECT_NE(text.find("Renderer: <unknown>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor:   Vendor X\n"), std::string::npos);
    EXPECT_NE(text.find("Version:  OpenGL ES 2.0 Foo\n"), std::string::npos);
    EXPECT_NE(text.find("GLES:     2\n"), std::string::npos);
    // The list comes in lines of at most 1023 characters that together give it back.
    std::string joined;
    for (const std::string& line : SplitLines(text))
    {
        // Once the first list line is found, every later line is taken, since a break may fall
        // inside a name and leave a line with another beginning. The comparison below therefore
        // also requires that nothing is printed after the list.
        if (line.rfind("GL_VORLA", 0) == 0 || !joined.empty())
        {
            EXPECT_LE(line.size(), 1023u);
            joined += line;
        }
    }
    EXPECT_EQ(joined, longList);
    EXPECT_TRUE(QueryGLExtension("GL_EXT_debug_label"));
    EXPECT_EQ(Caps().gles.hasDebugLabels, 1);
}

TEST_F(GlesCapsProbeInjected, WithoutExtensionStringEveryExtensionIsAbsent)
{
    gProbeInjected.version = "OpenGL ES 2.0";
    gProbeInjected.extensions = nullptr;
    const std::string text = Probe(kGlesRendererES20);
    // The failure is to be reported once for the whole probe, not once for each extension asked
    // about.
    EXPECT_EQ(CountOccurrences(text, "glGetString(GL_EXTENSIONS) - failure\n"), 1u) << text;
    EXPECT_FALSE(QueryGLExtension("GL_EXT_debug_label"));
    const GfxDeviceCaps& caps = Caps();
    // The label functions are there, but the context does not say so.
    EXPECT_NE(gGlesExt.glLabelObjectEXT, nullptr);
    EXPECT_EQ(caps.gles.hasDebugLabels, 0);
    EXPECT_EQ(caps.gles.hasKHRDebug, 0);
    EXPECT_EQ(caps.hasMultiSample, 0);
    EXPECT_EQ(caps.gles.maxSamples, 0);
    EXPECT_EQ(caps.hasAnisoFilter, 0);
    EXPECT_EQ(caps.maxAnisotropy, 1);
    EXPECT_EQ(caps.supportsTextureFormat[10], 0);
    EXPECT_EQ(caps.supportsTextureFormat[17], 0);
    EXPECT_EQ(caps.hasDepthTexture, 0);
    EXPECT_EQ(caps.npotTextureLevel, 1);
    // Unlike the label function above, these entries stay null without their extension, so an ES 2
    // caller has to check them before use.
    EXPECT_EQ(gGles.glMapBufferOES, nullptr);
    EXPECT_EQ(gGles.glTexStorage2D, nullptr);

    // The next query fetches again once the context gives a list.
    gProbeInjected.extensions = "GL_OES_mapbuffer";
    // No ForgetGLExtensionString is needed first, because a failed fetch leaves nothing cached.
    // After a successful one, a new list would go unnoticed.
    EXPECT_TRUE(QueryGLExtension("GL_OES_mapbuffer"));
}

TEST_F(GlesCapsProbeInjected, VendorRulesAndLimits)
{
    struct Case
    {
        const char* what;
        int renderer;
        const char* version;
        const char* rendererString;
        const char* extensions;
        // Limits that are not listed come from the real driver, so a check should compare exact
        // limits only when the case injects them or the probe settles them itself.
        std::vector<std::pair<GLenum, GLint>> integers;
        std::function<void(const GfxDeviceCaps&)> check;
    };

    const char* halfFloats = "GL_OES_texture_half_float GL_EXT_texture_rg";
    const Case cases[] = {
        {"Intel turns half floats off",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "Intel HD 4000",
         halfFloats,
         {},
         [](const GfxDeviceCaps& caps)
         {
             // The extension list offers half floats here; the renderer name alone turns them off.
             // The next case has the same list with another renderer and keeps them.
             EXPECT_EQ(caps.gles.isIntel, 1);
             EXPECT_EQ(caps.supportsTextureFormat[15], 0);
             EXPECT_EQ(caps.supportsTextureFormat[16], 0);
             EXPECT_EQ(caps.supportsTextureFormat[17], 0);
         }},
        {"others keep them",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "Mali-400 MP",
         halfFloats,
         {},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.supportsTextureFormat[15], 1);
             EXPECT_EQ(caps.supportsTextureFormat[17], 1);
             EXPECT_EQ(caps.gles.isMali, 1);
             EXPECT_EQ(caps.gles.isES2MaliOrPowerVR, 1);
             EXPECT_EQ(caps.gles.useHighpInFragmentShaders, 0);
         }},
        {"Adreno on ES 3 generates no uniform blocks",
         kGlesRendererES30,
         "OpenGL ES 3.0 V@1",
         "Adreno (TM) 530",
         "",
         {},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.gles.isAdreno, 1);
             // Uniform blocks remain available on Adreno; only their use for generated shaders is
             // turned off. The llvmpipe context in the first test has both flags at 1.
             EXPECT_EQ(caps.gles.hasUniformBlocks, 1);
             EXPECT_EQ(caps.gles.useUniformBlocksForGenerated, 0);
             EXPECT_EQ(caps.gles.useDiscardAtBind, 1);
         }},
        {"Adreno on ES 2 without discard clears at bind",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "Adreno (TM) 320",
         "GL_OES_packed_depth_stencil GL_OES_depth_texture",
         {},
         [](const GfxDeviceCaps& caps)
         {
             // Clearing takes the place of discarding when the ES 2 context lists no discard
             // extension. The ES 3 Adreno case above discards at bind.
             EXPECT_EQ(caps.gles.useDiscardAtBind, 0);
             EXPECT_EQ(caps.gles.clearAtBind, 1);
             EXPECT_EQ(caps.gles.useHighpInFragmentShaders, 1);
             // Without cube-map depth textures, no depth-stencil textures on Adreno.
             EXPECT_EQ(caps.hasPackedDepthStencil, 1);
             EXPECT_EQ(caps.hasDepthStencilTexture, 0);
             EXPECT_EQ(caps.hasRenderableDepthTexture, 0);
         }},
        {"a renderer without PowerVR is still treated as PowerVR",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "Tegra 3",
         "",
         {},
         [](const GfxDeviceCaps& caps)
         {
             // The two PowerVR flags are decided separately: this ES 2 renderer gets 1 for the
             // first and 0 for isES2MaliOrPowerVR, so neither can be derived from the other.
             EXPECT_EQ(caps.gles.isPowerVR, 1);
             EXPECT_EQ(caps.hasTiledGPU, 1);
             EXPECT_EQ(caps.gles.isES2MaliOrPowerVR, 0);
             EXPECT_EQ(caps.gles.isTegra, 1);
             EXPECT_EQ(caps.gles.useHighpInFragmentShaders, 1);
         }},
        {"PowerVR on ES 3 is not an ES 2 part",
         kGlesRendererES30,
         "OpenGL ES 3.0",
         "PowerVR Rogue G6430",
         "",
         {},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.gles.isES2MaliOrPowerVR, 0);
         }},
        {"the renderer test is case-sensitive",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "mali intel",
         halfFloats,
         {},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.gles.isMali, 0);
             EXPECT_EQ(caps.gles.isIntel, 0);
         }},
        {"no combined units give 1",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "R",
         "",
         {{GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 0}},
         [](const GfxDeviceCaps& caps)
         {
             // Zero is raised to 1, and the next case cuts 40 to 32, so the three unit counts stay
             // between 1 and 32.
             EXPECT_EQ(caps.maxTexImageUnits, 1);
             EXPECT_EQ(caps.maxTexCoords, 1);
             EXPECT_EQ(caps.maxTexUnits, 1);
         }},
        {"40 combined units give 32",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "R",
         "",
         {{GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 40}},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.maxTexUnits, 32);
         }},
        {"ES 3 takes at most 11 attributes",
         kGlesRendererES30,
         "OpenGL ES 3.0",
         "R",
         "",
         {{GL_MAX_VERTEX_ATTRIBS, 16}},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.gles.maxVertexAttribs, 11);
         }},
        {"ES 2 takes what the driver says",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "R",
         "",
         {{GL_MAX_VERTEX_ATTRIBS, 16}, {GL_MAX_VERTEX_UNIFORM_VECTORS, 256}},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.gles.maxVertexAttribs, 16);
             // The driver counts vectors of four components: 256 * 4 = 1024. The attribute limit
             // of 16 is kept here, while the ES 3 case above cuts the same 16 to 11.
             EXPECT_EQ(caps.gles.maxVertexUniformComponents, 1024);
         }},
        {"anisotropy is read only with its extension",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "R",
         "WEBKIT_EXT_texture_filter_anisotropic",
         {{GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 8}},
         [](const GfxDeviceCaps& caps)
         {
             // The name with the WEBKIT prefix counts as well as the plain GL_EXT one.
             EXPECT_EQ(caps.hasAnisoFilter, 1);
             EXPECT_EQ(caps.maxAnisotropy, 8);
         }},
        {"Mesa's software rasterisers sample without anisotropy",
         kGlesRendererES30,
         "OpenGL ES 3.2 Mesa 22.3.6",
         "llvmpipe (LLVM 15.0.6, 256 bits)",
         "GL_EXT_texture_filter_anisotropic",
         {{GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16}},
         [](const GfxDeviceCaps& caps)
         {
             // hasAnisoFilter follows the extension, while maxAnisotropy is held at 1 in spite of
             // the injected 16. Code that picks a sampling level has to read the second.
             EXPECT_EQ(caps.hasAnisoFilter, 1);
             EXPECT_EQ(caps.maxAnisotropy, 1);
         }},
        {"render targets clamp to 8",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "R",
         "GL_NV_draw_buffers GL_NV_fbo_color_attachments",
         {{GL_MAX_COLOR_ATTACHMENTS_NV, 16}},
         [](const GfxDeviceCaps& caps)
         {
             EXPECT_EQ(caps.maxMRTs, 8);
         }},
        {"render targets need both extensions",
         kGlesRendererES20,
         "OpenGL ES 2.0",
         "R",
         "GL_NV_draw_buffers",
         {{GL_MAX_COLOR_ATTACHMENTS_NV, 4}},
         [](const GfxDeviceCaps& caps)
         {
             // With one of the two extensions missing, the injected 4 is ignored and a single
             // target remains.
             EXPECT_EQ(caps.maxMRTs, 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gProbeInjected.version = c.version;
        gProbeInjected.renderer = c.rendererString;
        gProbeInjected.extensions = c.extensions;
        // Assigned for every case, even when empty, so that limits injected for one case do not
        // reach the next.
        gProbeInjected.integers = c.integers;
        Probe(c.renderer);
        c.check(Caps());
    }
}

TEST_F(GlesCapsProbeInjected, FindsTextInTheRendererString)
{
    gProbeInjected.renderer = "Mali-T760 Mali";
    Probe(kGlesRendererES30);
    // Mali occurs at 0 and at 10, and the first place is the answer. T760 follows the five
    // characters of "Mali-", hence 5.
    EXPECT_EQ(FindInRendererString("Mali", 4), 0);
    EXPECT_EQ(FindInRendererString("T760", 4), 5);
    // Only the given length counts.
    EXPECT_EQ(FindInRendererString("T760xyz", 4), 5);
    EXPECT_EQ(FindInRendererString("mali", 4), -1);
    // The text is 23 characters long and the renderer string 14. All 14 agree, but a text that
    // runs past the end is no match.
    EXPECT_EQ(FindInRendererString("Mali-T760 Mali and more", 23), -1);
    EXPECT_EQ(FindInRendererString(nullptr, 4), -1);
    EXPECT_EQ(FindInRendererString("Mali", -1), -1);
}

TEST_F(GlesCapsProbeInjected, ChoosesTheMultisamplingExtension)
{
    gProbeInjected.version = "OpenGL ES 2.0";
    // The two limits differ so that maxSamples shows which one was read. The APPLE and NV names
    // have the same GL value as the EXT one, which is why those cases also expect 8.
    gProbeInjected.integers = {{GL_MAX_SAMPLES_IMG, 4}, {GL_MAX_SAMPLES_EXT, 8}};

    struct Case
    {
        const char* extensions;
        std::set<std::string> missing;
        uint32_t maxSamplesEnum;
        int maxSamples;
        // The function each entry must hold, by name. Null means that the entry must be null and
        // the flag that goes with it 0.
        const char* storage;
        const char* attach;
        const char* resolve;
    };

    // When both render-to-texture extensions are listed, IMG wins and gives 4 samples. An
    // extension whose functions cannot all be found counts as absent: without its resolve
    // function, the APPLE extension leaves every field at 0 or null.
    const Case cases[] = {
        {"", {}, 0, 0, nullptr, nullptr, nullptr},
        {"GL_EXT_multisampled_render_to_texture GL_IMG_multisampled_render_to_texture",
         {},
         GL_MAX_SAMPLES_IMG,
         4,
         "glRenderbufferStorageMultisampleIMG",
         "glFramebufferTexture2DMultisampleIMG",
         nullptr},
        {"GL_EXT_multisampled_render_to_texture",
         {},
         GL_MAX_SAMPLES_EXT,
         8,
         "glRenderbufferStorageMultisampleEXT",
         "glFramebufferTexture2DMultisampleEXT",
         nullptr},
        {"GL_APPLE_framebuffer_multisample",
         {},
         GL_MAX_SAMPLES_APPLE,
         8,
         "glRenderbufferStorageMultisampleAPPLE",
         nullptr,
         "glResolveMultisampleFramebufferAPPLE"},
        {"GL_APPLE_framebuffer_multisample", {"glResolveMultisampleFramebufferAPPLE"}, 0, 0, nullptr, nullptr, nullptr},
        // NV needs the blit extension as well.
        {"GL_NV_framebuffer_multisample", {}, 0, 0, nullptr, nullptr, nullptr},
        {"GL_NV_framebuffer_multisample GL_NV_framebuffer_blit",
         {},
         GL_MAX_SAMPLES_NV,
         8,
         "glRenderbufferStorageMultisampleNV",
         nullptr,
         nullptr},
        // A later choice that fails leaves the earlier one whole.
        {"GL_APPLE_framebuffer_multisample GL_IMG_multisampled_render_to_texture",
         {"glFramebufferTexture2DMultisampleIMG"},
         GL_MAX_SAMPLES_APPLE,
         8,
         "glRenderbufferStorageMultisampleAPPLE",
         nullptr,
         "glResolveMultisampleFramebufferAPPLE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extensions);
        PlatformWithout platform(*s_Context, c.missing);
        SetGLESPlatform(&platform);
        gProbeInjected.extensions = c.extensions;
        Probe(kGlesRendererES20);
        // The wrapper lives only for this pass of the loop, so the real platform must be set again
        // before the pass ends.
        SetGLESPlatform(s_Context);

        const GfxDeviceCaps& caps = Caps();
        EXPECT_EQ(caps.gles.maxSamplesEnum, c.maxSamplesEnum);
        EXPECT_EQ(caps.gles.maxSamples, c.maxSamples);
        EXPECT_EQ(caps.hasMultiSample, c.storage != nullptr);
        EXPECT_EQ(caps.gles.hasMultisampledRenderToTexture, c.attach != nullptr);
        EXPECT_EQ(caps.hasMultiSampleAutoResolve, c.attach != nullptr);
        EXPECT_EQ(caps.gles.hasAppleMultisample, c.resolve != nullptr);
        // Comparing addresses shows that the function of the chosen extension was bound, which the
        // flags alone would not tell.
        EXPECT_EQ(reinterpret_cast<void*>(gGles.glRenderbufferStorageMultisample),
                  c.storage != nullptr ? PlatformLookup(c.storage) : nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(gGlesExt.glFramebufferTexture2DMultisample),
                  c.attach != nullptr ? PlatformLookup(c.attach) : nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(gGlesExt.glResolveMultisampleFramebufferAPPLE),
                  c.resolve != nullptr ? PlatformLookup(c.resolve) : nullptr);
    }
}

TEST_F(GlesCapsProbeInjected, ES3TakesMultisampledRenderToTextureWhenFound)
{
    gProbeInjected.extensions = "GL_EXT_multisampled_render_to_texture";
    Probe(kGlesRendererES30);
    EXPECT_EQ(Caps().gles.hasMultisampledRenderToTexture, 1);
    EXPECT_EQ(Caps().hasMultiSample, 1);
    EXPECT_EQ(Caps().gles.maxSamplesEnum, static_cast<uint32_t>(GL_MAX_SAMPLES));
    EXPECT_EQ(reinterpret_cast<void*>(gGlesExt.glFramebufferTexture2DMultisample),
              PlatformLookup("glFramebufferTexture2DMultisampleEXT"));

    // The extension string is unchanged and only the function is hidden, so the string is not
    // enough to set the flag. Plain multisampling belongs to ES 3 itself and stays at 1.
    PlatformWithout platform(*s_Context, {"glFramebufferTexture2DMultisampleEXT"});
    SetGLESPlatform(&platform);
    Probe(kGlesRendererES30);
    SetGLESPlatform(s_Context);
    EXPECT_EQ(Caps().gles.hasMultisampledRenderToTexture, 0);
    EXPECT_EQ(Caps().hasMultiSampleAutoResolve, 0);
    EXPECT_EQ(Caps().hasMultiSample, 1);
}

TEST_F(GlesCapsProbeInjected, TextureFormatRules)
{
    struct Case
    {
        const char* what;
        int renderer;
        const char* extensions;
        // Each list names just the formats the case makes a claim about. A format in none of them
        // is not checked, and an empty list claims nothing.
        std::vector<int> supported;
        std::vector<int> unsupported;
        std::vector<int> renderable;
        std::vector<int> notRenderable;
    };

    // Sampling and rendering are separate questions: ES 3 with no extensions samples formats 18,
    // 19 and 20 but renders to no float target. Formats can also depend on more than one
    // extension: in the ES 2 float cases 20 needs only the float extension, while 18 and 19 need
    // RG too. DXT1 alone brings 10 without 11 and 12, and full S3TC brings all three.
    const Case cases[] = {
        {"ES 2 with nothing",
         kGlesRendererES20,
         "",
         {0, 1, 3, 4, 7, 13},
         {2, 5, 6, 8, 9, 10, 14, 15, 20, 34, 45, 48},
         {kGlesRTFormatARGB32, kGlesRTFormatRGB565},
         {kGlesRTFormatDepth, kGlesRTFormatShadowmap, kGlesRTFormatARGBFloat, kGlesRTFormatARGBHalf,
          kGlesRTFormatARGB2101010, kGlesRTFormatARGBInt, kGlesRTFormatR8, 10}},
        {"ES 2 DXT1 alone", kGlesRendererES20, "GL_EXT_texture_compression_dxt1", {10}, {11, 12}, {}, {}},
        {"ES 2 full S3TC, PVRTC, ATC, ASTC, BGRA",
         kGlesRendererES20,
         "GL_EXT_texture_compression_s3tc GL_IMG_texture_compression_pvrtc GL_AMD_compressed_ATC_texture "
         "GL_KHR_texture_compression_astc_ldr GL_EXT_texture_format_BGRA8888",
         {10, 11, 12, 14, 30, 31, 32, 33, 35, 36, 48, 59},
         {34, 41, 47},
         {},
         {}},
        // Float targets need the colour-buffer extension; the one- and two-channel ones RG as well.
        {"ES 2 float without colour buffers",
         kGlesRendererES20,
         "GL_OES_texture_float GL_EXT_texture_rg",
         {18, 19, 20},
         {},
         {kGlesRTFormatR8},
         {kGlesRTFormatARGBFloat, kGlesRTFormatRFloat, kGlesRTFormatRGFloat}},
        {"ES 2 float without RG",
         kGlesRendererES20,
         "GL_OES_texture_float GL_EXT_color_buffer_float",
         {20},
         {18, 19},
         {},
         {kGlesRTFormatRFloat, kGlesRTFormatRGFloat}},
        {"ES 2 half without colour buffers",
         kGlesRendererES20,
         "GL_OES_texture_half_float GL_EXT_texture_rg",
         {15, 16, 17},
         {},
         {},
         {kGlesRTFormatARGBHalf, kGlesRTFormatRHalf, kGlesRTFormatRGHalf}},
        {"ES 2 depth and shadows",
         kGlesRendererES20,
         "GL_OES_depth_texture GL_EXT_shadow_samplers",
         {},
         {},
         {kGlesRTFormatDepth, kGlesRTFormatShadowmap},
         {}},
        {"ES 3 with nothing",
         kGlesRendererES30,
         "",
         {34, 41, 45, 46, 47, 15, 16, 17, 18, 19, 20},
         {10, 30, 48},
         {kGlesRTFormatDepth, kGlesRTFormatShadowmap, kGlesRTFormatR8, kGlesRTFormatARGBInt, kGlesRTFormatRInt},
         {kGlesRTFormatARGBFloat, kGlesRTFormatARGBHalf}},
        {"ES 3 colour-buffer float and half",
         kGlesRendererES30,
         "GL_EXT_color_buffer_float GL_EXT_color_buffer_half_float",
         {},
         {},
         {kGlesRTFormatARGBFloat, kGlesRTFormatRGFloat, kGlesRTFormatRFloat, kGlesRTFormatARGBHalf, kGlesRTFormatRGHalf,
          kGlesRTFormatRHalf},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The text has to agree with the renderer whose stages run, because the probe takes the
        // major version from it.
        gProbeInjected.version = c.renderer == kGlesRendererES30 ? "OpenGL ES 3.0" : "OpenGL ES 2.0";
        gProbeInjected.extensions = c.extensions;
        Probe(c.renderer);
        const GfxDeviceCaps& caps = Caps();
        for (const int format : c.supported)
        {
            EXPECT_EQ(caps.supportsTextureFormat[format], 1) << format;
        }
        for (const int format : c.unsupported)
        {
            EXPECT_EQ(caps.supportsTextureFormat[format], 0) << format;
        }
        for (const int format : c.renderable)
        {
            EXPECT_EQ(caps.supportsRenderTextureFormat[format], 1) << format;
        }
        // The real context can render to some of these, ARGBFloat for one, as the first test
        // shows. A 0 here therefore comes from the injected list and not from the driver.
        for (const int format : c.notRenderable)
        {
            EXPECT_EQ(caps.supportsRenderTextureFormat[format], 0) << format;
        }
        // Checked after every case, so an error left by trying a format is reported under the case
        // that caused it.
        EXPECT_EQ(gGles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}
