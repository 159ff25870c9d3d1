/*
 * Sets labels on real GL objects through the engine's label functions and reads them back from the
 * driver with glGetObjectLabelEXT. Textures are named by an engine id, so the test installs
 * LookupTexture, which turns id 7 into the GL name in gTexture. That lookup has to be in place
 * before the first texture label is set, and it is cleared before the texture goes.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesDebugLabels.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"

#include <string>

namespace
{
GLuint gTexture = 0;

uint32_t LookupTexture(int32_t textureId)
{
    // Any id other than 7 yields 0, which GL reserves for no texture object.
    return textureId == 7 ? gTexture : 0;
}

std::string ReadLabel(GLenum type, GLuint object)
{
    char label[64] = {};
    // Starting from zero, a query that writes no length gives an empty string.
    GLsizei length = 0;
    gGlesExt.glGetObjectLabelEXT(type, object, sizeof(label), &length, label);
    return std::string(label, static_cast<size_t>(length));
}
} // namespace

using GlesDebugLabels = GlesTest;

TEST_F(GlesDebugLabels, LabelsEachKindOfObject)
{
    ASSERT_TRUE(Caps().gles.hasDebugLabels);
    GLuint buffer = 0;
    GLuint renderbuffer = 0;
    gGles.glGenBuffers(1, &buffer);
    // glGenBuffers reserves a name, and the first bind creates the object, so each generated name
    // is bound before it is labelled.
    gGles.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gGles.glGenTextures(1, &gTexture);
    gGles.glBindTexture(GL_TEXTURE_2D, gTexture);
    gGles.glGenRenderbuffers(1, &renderbuffer);
    gGles.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const GLuint program = gGles.glCreateProgram();
    SetGlesTextureNameLookup(&LookupTexture);

    SetBufferDebugLabelGLES(buffer, "Vertices");
    EXPECT_EQ(ReadLabel(GL_BUFFER_OBJECT_EXT, buffer), "Vertices");
    SetProgramDebugLabelGLES(program, "FFP emulation");
    EXPECT_EQ(ReadLabel(GL_PROGRAM_OBJECT_EXT, program), "FFP emulation");
    SetTextureDebugLabelGLES(7, "Atlas");
    EXPECT_EQ(ReadLabel(GL_TEXTURE, gTexture), "Atlas");

    // A surface without storage is skipped; one with a texture id labels the texture.
    SetRenderSurfaceDebugLabelGLES(true, 0, renderbuffer, "Skipped");
    EXPECT_EQ(ReadLabel(GL_RENDERBUFFER, renderbuffer), "");
    SetRenderSurfaceDebugLabelGLES(false, 0, renderbuffer, "Depth");
    EXPECT_EQ(ReadLabel(GL_RENDERBUFFER, renderbuffer), "Depth");
    // With a texture id given, the label goes to gTexture and replaces "Atlas", while the
    // renderbuffer keeps "Depth".
    SetRenderSurfaceDebugLabelGLES(false, 7, renderbuffer, "Colour");
    EXPECT_EQ(ReadLabel(GL_TEXTURE, gTexture), "Colour");
    EXPECT_EQ(ReadLabel(GL_RENDERBUFFER, renderbuffer), "Depth");

    // Without label support nothing is labelled.
    Caps().gles.hasDebugLabels = 0;
    SetBufferDebugLabelGLES(buffer, "Ignored");
    Caps().gles.hasDebugLabels = 1;
    EXPECT_EQ(ReadLabel(GL_BUFFER_OBJECT_EXT, buffer), "Vertices");
    EXPECT_EQ(gGles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    SetGlesTextureNameLookup(nullptr);
    gGles.glDeleteProgram(program);
    gGles.glDeleteRenderbuffers(1, &renderbuffer);
    gGles.glDeleteTextures(1, &gTexture);
    gGles.glDeleteBuffers(1, &buffer);
}
