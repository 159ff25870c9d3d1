// The built-in textures made on the real OpenGL ES 3 device (Mesa, headless): both volume textures,
// the lookups' format, and a quad drawn with the textures of the built-in "white" and "bump" slots.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A failed compile is recorded without ending the test, and the shader name is returned either
// way, so the link check in MakeSamplingProgram fails as well.
GLuint CompileMesaStage(GLenum type, const char* source)
{
    const GLuint shader = gGles.glCreateShader(type);
    gGles.glShaderSource(shader, 1, &source, nullptr);
    gGles.glCompileShader(shader);
    GLint compiled = 0;
    gGles.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE);
    return shader;
}

// A full-viewport quad that samples unit 0 at its centre.
GLuint MakeSamplingProgram()
{
    const char* vertex = "#version 300 es\n"
                         "in vec2 position;\n"
                         "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    const char* fragment = "#version 300 es\n"
                           "uniform lowp sampler2D tex;\n"
                           "out lowp vec4 color;\n"
                           "void main() { color = texture(tex, vec2(0.5, 0.5)); }\n";
    const GLuint program = gGles.glCreateProgram();
    const GLuint vs = CompileMesaStage(GL_VERTEX_SHADER, vertex);
    const GLuint fs = CompileMesaStage(GL_FRAGMENT_SHADER, fragment);
    gGles.glAttachShader(program, vs);
    gGles.glAttachShader(program, fs);
    // An attribute binding takes effect at the next link, so this has to come before
    // glLinkProgram. DrawWithTexture relies on it: it feeds attribute 0 without looking the name
    // up.
    gGles.glBindAttribLocation(program, 0, "position");
    gGles.glLinkProgram(program);
    // Both stages are still attached, so GL only marks them for deletion here and frees them when
    // the test deletes the program.
    gGles.glDeleteShader(vs);
    gGles.glDeleteShader(fs);
    GLint linked = 0;
    gGles.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    return program;
}

// The centre pixel of a 4 x 4 RGBA8 target after drawing the quad with the GL texture bound.
std::array<uint8_t, 4> DrawWithTexture(GLuint program, GLuint texture)
{
    GLuint target = 0;
    GLuint framebuffer = 0;
    gGles.glGenTextures(1, &target);
    gGles.glBindTexture(GL_TEXTURE_2D, target);
    gGles.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gGles.glGenFramebuffers(1, &framebuffer);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // The viewport matches the 4 x 4 target and the quad spans -1 to 1 on both axes, so the draw
    // covers the pixel read back below.
    gGles.glViewport(0, 0, 4, 4);
    // State left behind by creating the device or the textures could otherwise blend, reject or
    // cull the quad and change the colour read.
    gGles.glDisable(GL_BLEND);
    gGles.glDisable(GL_DEPTH_TEST);
    gGles.glDisable(GL_CULL_FACE);
    gGles.glUseProgram(program);
    gGles.glActiveTexture(GL_TEXTURE0);
    // The target was bound earlier to whichever unit was active. Binding the texture under test to
    // unit 0 here keeps the draw from sampling the image it renders into.
    gGles.glBindTexture(GL_TEXTURE_2D, texture);
    gGles.glUniform1i(gGles.glGetUniformLocation(program, "tex"), 0);
    static const float kQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    // With no array buffer bound, the last argument of glVertexAttribPointer is an address in
    // client memory, which ES 3 accepts only on the default vertex array. Both bindings must
    // therefore be 0.
    gGles.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGles.glBindVertexArray(0);
    gGles.glEnableVertexAttribArray(0);
    gGles.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    gGles.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gGles.glDisableVertexAttribArray(0);
    // The starting bytes match neither expected colour, so a read that writes nothing cannot pass
    // as a good draw.
    std::array<uint8_t, 4> pixel = {1, 2, 3, 4};
    gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGles.glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gGles.glDeleteFramebuffers(1, &framebuffer);
    gGles.glDeleteTextures(1, &target);
    return pixel;
}

// Follows the path a draw takes: slot name to index, index to the TextureID in the current shader
// values, and that ID to the GL name held in the texture ID map.
GLuint SlotGLTexture(const char* slotName)
{
    int index = -1;
    EXPECT_TRUE(GetBuiltinTextureIndex(slotName, &index));
    const TextureID id = GetCurrentBuiltinShaderValues().textures[index].m_TextureID;
    return GLuint(GetTextureIdMap().Lookup(id));
}

Texture* FindMesaBuiltin(const char* name)
{
    std::vector<Object*> textures;
    FindObjectsOfClass(Texture::kClassID, &textures, true);
    for (Object* object : textures)
    {
        if (std::strcmp(object->GetName(), name) == 0)
        {
            return static_cast<Texture*>(object);
        }
    }
    return nullptr;
}

using TexturesOnMesaBuiltins = GlesTest;

TEST_F(TexturesOnMesaBuiltins, TexturesAreMadeOnTheDeviceAndTheSlotsSampleThem)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    // The unique_ptr keeps ownership, so the current device has to be reset to null before this
    // scope ends.
    SetGfxDevice(device.get());
    CaptureReports([] { InitBuiltinTextures(); });
    EXPECT_NE(FindMesaBuiltin("VorlaDefault3D"), nullptr);
    EXPECT_NE(FindMesaBuiltin("VorlaDitherMask3D"), nullptr);
    ASSERT_NE(GetBuiltinAttenuationTexture(), nullptr);
    // The device's probe reports R16 as converted on upload, not as supported, so the lookups are
    // made in Alpha8 there.
    const bool has16Bit = GetGraphicsCaps().supportsTextureFormat[int(TextureFormat::R16)] != 0;
    EXPECT_EQ(GetBuiltinAttenuationTexture()->GetPixelStore()->GetFormat(),
              int32_t(has16Bit ? TextureFormat::R16 : TextureFormat::Alpha8));

    const GLuint program = MakeSamplingProgram();
    const std::array<uint8_t, 4> white = DrawWithTexture(program, SlotGLTexture("white"));
    EXPECT_EQ(white, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    // Every texel of the normal map is the same, so sampling between texels at the centre still
    // gives one. A stored 127 reads as 127/255 and is written to the RGBA8 target as 127 again.
    const std::array<uint8_t, 4> bump = DrawWithTexture(program, SlotGLTexture("bump"));
    EXPECT_EQ(bump, (std::array<uint8_t, 4>{127, 127, 255, 127}));
    gGles.glDeleteProgram(program);

    // The textures go first, while the device that made them is still current.
    DestroyBuiltinTexturesForTests();
    SetGfxDevice(nullptr);
}
} // namespace
