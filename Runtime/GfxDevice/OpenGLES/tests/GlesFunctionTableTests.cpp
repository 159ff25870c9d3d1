/*
 * Checks which GL entry points the function table resolves for an ES 3 and an ES 2.0 renderer, and
 * how extension names are matched. The tests work on the shared gGles table and capabilities, so
 * one that replaces an entry or rebuilds the table puts the ES 3 state back at its end. Extension
 * answers come from a cached string, which ForgetGLExtensionString drops so that the next query
 * fetches it again.
 */
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"

#include <string>

using GlesFunctionTableTest = GlesTest;

TEST_F(GlesFunctionTableTest, FindsEveryCoreEntryOnMesaAndLeavesMapBufferNullOnES3)
{
    for (int i = 0; i < GlesFunctionTable::kEntryCount; ++i)
    {
        SCOPED_TRACE(i);
        if (i == GlesEntry::glMapBufferOES)
        {
            EXPECT_EQ(gGles.EntryAt(i), nullptr);
        }
        else
        {
            EXPECT_NE(gGles.EntryAt(i), nullptr);
        }
    }
    const std::string version = reinterpret_cast<const char*>(gGles.glGetString(GL_VERSION));
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(version.rfind("OpenGL ES 3", 0), 0u) << version;
    // The ES 3 table is expected to report 11, whereas the ES 2.0 test below expects the driver's
    // own count.
    EXPECT_EQ(Caps().gles.maxVertexAttribs, 11);
}

TEST_F(GlesFunctionTableTest, FindsLabelFunctionsThroughAdvertisedExtension)
{
    // The process image does not export them; the platform's lookup does, for an advertised extension.
    EXPECT_EQ(LookupGLEntryPoint("glLabelObjectEXT"), nullptr);
    EXPECT_NE(gGlesExt.glLabelObjectEXT, nullptr);
    EXPECT_NE(gGlesExt.glGetObjectLabelEXT, nullptr);
    EXPECT_TRUE(Caps().gles.hasDebugLabels);
}

TEST_F(GlesFunctionTableTest, InventedNameStaysNullThoughPlatformAnswersIt)
{
    const char* invented = "glVorlaInventedFunctionQZX";
    // The platform answers even a made-up name with a pointer, so a non-null answer does not prove
    // that a function exists. The engine's lookups must return null here all the same.
    EXPECT_NE(GetGLESPlatform()->GetExtensionProcAddress(invented), nullptr);
    EXPECT_EQ(LookupGLEntryPoint(invented), nullptr);
    EXPECT_EQ(LookupGLExtensionEntryPoint(invented, "GL_VORLA_invented"), nullptr);
    EXPECT_EQ(LookupGLEntryPoint(nullptr), nullptr);
}

namespace
{
const char* gInjectedExtensions = nullptr;
PFNGLGETSTRINGPROC gRealGetString = nullptr;

// Replaces the extension string and forwards other names to gRealGetString, which has to be saved
// before this function goes into the table.
const GLubyte* InjectedGetString(GLenum name)
{
    if (name == GL_EXTENSIONS)
    {
        return reinterpret_cast<const GLubyte*>(gInjectedExtensions);
    }
    return gRealGetString(name);
}
} // namespace

TEST_F(GlesFunctionTableTest, ExtensionQueryMatchesWholeNamesOnly)
{
    struct Case
    {
        const char* extensions;
        const char* query;
        bool expected;
    };

    // "GL_EXT_sRGB" is the beginning of "GL_EXT_sRGB_write_control" and the end of "XGL_EXT_sRGB",
    // so a plain substring search would wrongly report it. The last row occurs word for word in
    // the list but spans two names, so it must fail too.
    const Case cases[] = {
        {"GL_EXT_sRGB_write_control GL_OES_foo", "GL_EXT_sRGB", false},
        {"GL_EXT_sRGB_write_control GL_OES_foo", "GL_EXT_sRGB_write_control", true},
        {"GL_OES_foo GL_EXT_sRGB", "GL_EXT_sRGB", true},
        {"XGL_EXT_sRGB", "GL_EXT_sRGB", false},
        {"GL_OES_foo", "", false},
        {"", "GL_OES_foo", false},
        {nullptr, "GL_OES_foo", false},
        {"GL_OES_foo GL_OES_bar", "GL_OES_foo GL_OES_bar", false},
    };
    gRealGetString = gGles.glGetString;
    gGles.glGetString = &InjectedGetString;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        gInjectedExtensions = c.extensions;
        // Without this, every case would be answered from the string cached by an earlier query.
        ForgetGLExtensionString();
        EXPECT_EQ(QueryGLExtension(c.query), c.expected);
    }
    // The string is fetched once and kept.
    gInjectedExtensions = "GL_OES_foo";
    ForgetGLExtensionString();
    EXPECT_TRUE(QueryGLExtension("GL_OES_foo"));
    gInjectedExtensions = "GL_OES_bar";
    // The driver string now says GL_OES_bar, yet the old answer stands because nothing has dropped
    // the cached copy.
    EXPECT_TRUE(QueryGLExtension("GL_OES_foo"));
    EXPECT_FALSE(QueryGLExtension("GL_OES_bar"));
    gGles.glGetString = gRealGetString;
    // Drops the injected string, so that later queries see the driver's own extensions.
    ForgetGLExtensionString();
}

TEST_F(GlesFunctionTableTest, ES2TableTakesAdvertisedExtensionsAndNoES3Entries)
{
    GfxDeviceCaps& caps = Caps();
    // Default capabilities keep values of the earlier ES 3 probe from passing for results of this
    // one.
    caps = GfxDeviceCaps();
    InitGlesFunctionTable(kGlesRendererES20, caps);
    // These loops rely on the order of the entries: the ones up to glViewport exist in ES 2.0, and
    // the run from glBindVertexArray to glGenTransformFeedbacks must stay null.
    for (int i = 0; i <= GlesEntry::glViewport; ++i)
    {
        EXPECT_NE(gGles.EntryAt(i), nullptr) << i;
    }
    for (int i = GlesEntry::glBindVertexArray; i <= GlesEntry::glGenTransformFeedbacks; ++i)
    {
        EXPECT_EQ(gGles.EntryAt(i), nullptr) << i;
    }
    // Each extension entry is set exactly when its extension is advertised.
    EXPECT_EQ(gGles.glMapBufferOES != nullptr, QueryGLExtension("GL_OES_mapbuffer"));
    EXPECT_EQ(gGles.glTexStorage2D != nullptr, QueryGLExtension("GL_EXT_texture_storage"));
    EXPECT_EQ(gGles.glInvalidateFramebuffer != nullptr, QueryGLExtension("GL_EXT_discard_framebuffer"));
    EXPECT_NE(gGles.glDrawBuffers, nullptr);
    // The multisampled storage is chosen with the multisampling capabilities.
    EXPECT_EQ(gGles.glRenderbufferStorageMultisample, nullptr);
    GLint driverAttribs = 0;
    gGles.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &driverAttribs);
    EXPECT_EQ(caps.gles.maxVertexAttribs, driverAttribs);
    // Mesa offers none of the ES 2.0 multisampling extensions; the program binary cache starts
    // through the binary extension while Mesa's own shader cache is on.
    EXPECT_EQ(caps.hasMultiSample, 0);
    EXPECT_TRUE(QueryGLExtension("GL_OES_get_program_binary"));
    EXPECT_EQ(caps.gles.hasProgramBinaryCache, 1);
    EXPECT_EQ(caps.gles.halfFloatType, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(caps.gles.etcRGBFormat, static_cast<uint32_t>(GL_ETC1_RGB8_OES));
    EXPECT_EQ(gGles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Rebuilds the ES 3 table for the tests that follow, and the check below confirms that an ES 3
    // entry is back.
    GlesTestContext::ProbeES3();
    EXPECT_NE(gGles.glBindVertexArray, nullptr);
}
