/*
 * Checks how GLSL text becomes a linked program on a real headless ES 3 context: splitting it into
 * stages, compiling, reflecting names, uploading values and setting up vertex arrays. The build
 * tests go through BuildGlslForTest, which keeps the program, its reflected layout and its
 * captured reports together, then compare the layout with what GL itself answers. The context,
 * function table and capability record are shared by the suite, so the tests put back replaced
 * table entries, lowered limits and the current program.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Testing/TestReports.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A GLSL ES 3.00 program in the engine's two-block form.
std::string GlslTestProgram(const std::string& vertexBody, const std::string& fragmentBody)
{
    // The bodies are joined straight onto the #endif lines, so each must end in a newline;
    // otherwise the directive would trail a code line and not be recognised. GLSL ES 3.00 requires
    // #version on the first line.
    return "#version 300 es\n#ifdef VERTEX\n" + vertexBody + "#endif\n#ifdef FRAGMENT\n" + fragmentBody + "#endif\n";
}

const char* const kGlslPlainVertex = "in highp vec4 _glesVertex;\n"
                                     "uniform highp mat4 glstate_matrix_mvp;\n"
                                     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";

std::string GlslColorProgram()
{
    return GlslTestProgram(kGlslPlainVertex, "uniform lowp vec4 _Color;\n"
                                             "out lowp vec4 fragColor;\n"
                                             "void main() { fragColor = _Color; }\n");
}

struct BuiltGlslProgram
{
    std::unique_ptr<GlslGpuProgramGLES> program;
    ProgramBuildResult output;
    std::string log;
};

std::unique_ptr<BuiltGlslProgram> BuildGlslForTest(const std::string& source)
{
    auto built = std::make_unique<BuiltGlslProgram>();
    built->log = CaptureReports([&] { built->program = std::make_unique<GlslGpuProgramGLES>(source, built->output); });
    return built;
}

// Null when the program has no value parameter of that name. The buffer index that FindParam also
// reports is dropped, so UniformBlockBecomesAConstantBuffer, which needs it, calls FindParam
// itself.
const ProgramParamLayout::ValueParameter* FindGlslParam(const BuiltGlslProgram& built, const char* name)
{
    int32_t buffer = -1;
    return built.output.parameters->FindParam(FastPropertyName(name).index, &buffer);
}

// Read-backs the device never calls, so the table leaves them out.
PFNGLGETUNIFORMIVPROC GlslGetUniformiv()
{
    return reinterpret_cast<PFNGLGETUNIFORMIVPROC>(LookupGLEntryPoint("glGetUniformiv"));
}

PFNGLGETUNIFORMFVPROC GlslGetUniformfv()
{
    return reinterpret_cast<PFNGLGETUNIFORMFVPROC>(LookupGLEntryPoint("glGetUniformfv"));
}

// Packs one vector as the 16 raw bytes that ApplyGlslProgramGLES reads. It suits a program whose
// only value parameter is a vector.
std::vector<uint8_t> GlslVectorRecord(float x, float y = 0.0f, float z = 0.0f, float w = 0.0f)
{
    const float values[4] = {x, y, z, w};
    std::vector<uint8_t> bytes(sizeof(values));
    std::memcpy(bytes.data(), values, sizeof(values));
    return bytes;
}
} // namespace

TEST(GlslTextSplitGLES, PrecisionLineFollowsTheDirectiveHead)
{
    struct Case
    {
        const char* text;
        bool high;
        const char* expected;
    };

    // The directive head takes in leading blank lines, #version and #extension. An existing \r\n
    // is kept, while the inserted line ends in a plain \n. Text with no directives gets the line
    // at the very front, and empty text becomes that line alone.
    const Case cases[] = {
        {"#version 300 es\n#extension GL_EXT_x : enable\nvoid main(){}\n", false,
         "#version 300 es\n#extension GL_EXT_x : enable\nprecision mediump float;\nvoid main(){}\n"},
        {"  \n#version 100\r\nvoid main(){}", true, "  \n#version 100\r\nprecision highp float;\nvoid main(){}"},
        {"void main(){}", false, "precision mediump float;\nvoid main(){}"},
        {"#define A", true, "#define Aprecision highp float;\n"},
        {"", false, "precision mediump float;\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(InsertFragmentPrecisionGLES(c.text, c.high), c.expected);
    }
}

TEST(GlslTextSplitGLES, StagesTakeTheirBlocksAndShareTheRest)
{
    std::string vertex;
    std::string fragment;
    SplitGlslStagesGLES("uniform vec4 a;\n", vertex, fragment);
    EXPECT_EQ(vertex, "uniform vec4 a;\n");
    EXPECT_EQ(fragment, "uniform vec4 a;\n");

    // Searching for single capitals covers the directives too: a stray VERTEX line would put a V
    // into the fragment text, and a stray FRAGMENT line an F into the vertex text. The lower-case
    // #ifdef and #endif match neither.
    SplitGlslStagesGLES("S\n#ifdef VERTEX\nV\n#endif\n#ifdef FRAGMENT\nF\n#endif\n", vertex, fragment);
    EXPECT_NE(vertex.find("S"), std::string::npos);
    EXPECT_NE(vertex.find("V"), std::string::npos);
    EXPECT_EQ(vertex.find("F"), std::string::npos);
    EXPECT_NE(fragment.find("F"), std::string::npos);
    EXPECT_EQ(fragment.find("V"), std::string::npos);
}

using GlslProgramGLES = GlesTest;

TEST_F(GlslProgramGLES, TextWithoutBlocksCompilesAsBothStages)
{
    std::unique_ptr<BuiltGlslProgram> built = BuildGlslForTest("#version 300 es\nvoid main() {}\n");
    EXPECT_TRUE(built->program->IsSupported()) << built->log;
    EXPECT_NE(built->program->vertexShader, 0u);
    EXPECT_NE(built->program->fragmentShader, 0u);
}

TEST_F(GlslProgramGLES, ColourUniformDrawsExactBytes)
{
    std::unique_ptr<BuiltGlslProgram> built = BuildGlslForTest(GlslColorProgram());
    ASSERT_TRUE(built->program->IsSupported()) << built->log;
    ASSERT_NE(built->program->program, 0u);
    EXPECT_NE(built->output.channelBindings->targetMask & 1u, 0u);
    // The state matrix goes to the built-in table, the colour to the value list.
    EXPECT_EQ(FindGlslParam(*built, "glstate_matrix_mvp"), nullptr);
    bool mvpFound = false;
    // GL locations start at 0 and -1 means not found, so a slot with a location of 0 or more has
    // met its uniform.
    for (const BuiltinMatrixParam& slot : built->output.parameters->GetBuiltinMatrixParams().slots)
    {
        mvpFound = mvpFound || slot.location >= 0;
    }
    EXPECT_TRUE(mvpFound);
    ASSERT_NE(FindGlslParam(*built, "_Color"), nullptr);

    // glUniform calls act on the current program, so it is bound before the matrix goes up. The
    // identity matrix passes the vertices through as clip coordinates.
    UseProgramGLES(built->program->program);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SetUniformMatrix4(gGles.glGetUniformLocation(built->program->program, "glstate_matrix_mvp"), identity);
    // The matrix is set by hand above because the record carries value parameters only, here just
    // _Color. In 8 bits 0.2 becomes 0.2 * 255 = 51 exactly, so the pixel checks need no tolerance.
    const std::vector<uint8_t> color = GlslVectorRecord(1.0f, 0.0f, 0.2f, 1.0f);
    ApplyGlslProgramGLES(*built->program, *built->output.parameters, color.data());

    // A triangle that covers the whole target.
    const float vertices[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    GLuint buffer = 0;
    gGles.glGenBuffers(1, &buffer);
    gGles.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gGles.glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    gGles.glEnableVertexAttribArray(0);
    gGles.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    gGles.glViewport(0, 0, kSize, kSize);
    gGles.glDisable(GL_BLEND);
    gGles.glDisable(GL_DEPTH_TEST);
    // A device made earlier on the suite's context leaves culling on with clockwise front faces.
    gGles.glDisable(GL_CULL_FACE);
    gGles.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The long edge runs from (3, -1) to (-1, 3) and passes through (1, 1), the target's far
    // corner, so no pixel centre falls outside.
    gGles.glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    gGles.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gGles.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGles.glDeleteBuffers(1, &buffer);
    for (int pixel = 0; pixel < kSize * kSize; ++pixel)
    {
        SCOPED_TRACE(pixel);
        ASSERT_EQ(pixels[pixel * 4 + 0], 255);
        ASSERT_EQ(pixels[pixel * 4 + 1], 0);
        ASSERT_EQ(pixels[pixel * 4 + 2], 51);
        ASSERT_EQ(pixels[pixel * 4 + 3], 255);
    }
    UseProgramGLES(0);
}

TEST_F(GlslProgramGLES, VertexCompileErrorPrintsSourceThenLog)
{
    std::unique_ptr<BuiltGlslProgram> built = BuildGlslForTest(GlslTestProgram(
        "void main() { gl_Position = undefinedThing; }\n", "out lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
    EXPECT_FALSE(built->program->IsSupported());
    const std::string& log = built->log;
    const size_t head = log.find("-------- failed compiling vertex program:\n");
    const size_t line = log.find("void main() { gl_Position = undefinedThing; }\n");
    const size_t error = log.find("-------- GLSL error: ");
    const size_t note = log.find("Note: Creation of internal variant of shader '<unknown>' failed.\n");
    // A missing text gives npos, the largest size_t, which would satisfy a check such as error <
    // note. Presence is therefore asserted before order.
    ASSERT_NE(head, std::string::npos) << log;
    ASSERT_NE(line, std::string::npos) << log;
    ASSERT_NE(error, std::string::npos) << log;
    ASSERT_NE(note, std::string::npos) << log;
    EXPECT_LT(head, line);
    EXPECT_LT(line, error);
    EXPECT_LT(error, note);
}

namespace
{
// A driver that claims a longer log than the buffer it was given.
GLsizei gGlslFakeLogLength = 0;

void GL_APIENTRY GlslFakeShaderInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* infoLog)
{
    // The whole buffer is filled and no terminating zero is written, so a reader that relied on a
    // terminator or on the reported length would run past the end.
    std::memset(infoLog, 'x', size_t(bufSize));
    *length = gGlslFakeLogLength;
}
} // namespace

TEST_F(GlslProgramGLES, InfoLogIsReadNoFurtherThanItsBuffer)
{
    const auto saved = gGles.glGetShaderInfoLog;
    gGles.glGetShaderInfoLog = &GlslFakeShaderInfoLog;
    // Of the 10000 characters claimed, the expected text below holds 4095.
    gGlslFakeLogLength = 10000;
    bool printed = false;
    // A second argument of 2 gives the fragment heading. The source comes out line by line:
    // a\r\n\nb prints as a and b, with the carriage return and the blank line gone.
    const std::string log = CaptureReports([&] { printed = PrintGlslInfoLog(1, 2, "a\r\n\nb"); });
    gGlslFakeLogLength = 0;
    const bool printedEmpty = PrintGlslInfoLog(1, 1, nullptr);
    gGles.glGetShaderInfoLog = saved;
    EXPECT_TRUE(printed);
    EXPECT_FALSE(printedEmpty);
    EXPECT_EQ(log, "-------- failed compiling fragment shader:\na\nb\n-------- GLSL error: " + std::string(4095, 'x') +
                       "\n\n");
}

// Each block lowers one limit through ScopedGlesValue, which restores the probed value at the
// closing brace, so the limits never combine.
TEST_F(GlslProgramGLES, DeviceLimitsRefuseOrMarkUnsupported)
{
    GfxDeviceCaps& caps = Caps();
    {
        // Texture coordinate 0 sits at location 3 and 1 at location 4, so by the same step
        // coordinate 7 would need location 10, while a limit of 10 allows 0 to 9.
        ScopedGlesValue<int32_t> attributes(caps.gles.maxVertexAttribs, 10);
        std::unique_ptr<BuiltGlslProgram> built =
            BuildGlslForTest(GlslTestProgram("in highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord7;\n"
                                             "void main() { gl_Position = _glesVertex + _glesMultiTexCoord7; }\n",
                                             "out lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
        EXPECT_NE(built->log.find("Shader uses too many vertex attributes for this platform"), std::string::npos)
            << built->log;
    }
    {
        ScopedGlesValue<int32_t> vertexUnits(caps.gles.maxVertexTextureUnits, 0);
        std::unique_ptr<BuiltGlslProgram> built =
            BuildGlslForTest(GlslTestProgram("uniform sampler2D t;\nin highp vec4 _glesVertex;\n"
                                             "void main() { gl_Position = _glesVertex + texture2D(t, vec2(0.0)); }\n",
                                             "out lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
        EXPECT_FALSE(built->program->IsSupported());
        EXPECT_EQ(built->program->vertexShader, 0u);
        EXPECT_NE(built->log.find("GLES20: vprog textures are used, but not supported.\n"), std::string::npos)
            << built->log;
    }
    {
        // Two samplers against one unit still leave a linked program object, unlike the vertex
        // texture case above, where no vertex shader is kept; only IsSupported turns false.
        ScopedGlesValue<int32_t> imageUnits(caps.maxTexImageUnits, 1);
        std::unique_ptr<BuiltGlslProgram> built = BuildGlslForTest(
            GlslTestProgram(kGlslPlainVertex, "uniform sampler2D a;\nuniform sampler2D b;\nout lowp vec4 c;\n"
                                              "void main() { c = texture(a, vec2(0.0)) + texture(b, vec2(0.0)); }\n"));
        EXPECT_NE(built->program->program, 0u);
        EXPECT_FALSE(built->program->IsSupported());
        EXPECT_NE(built->log.find("Warning: Shader '<unknown>' exceeds the number of texture image units, marking as "
                                  "unsupported.\n"),
                  std::string::npos)
            << built->log;
    }
}

TEST_F(GlslProgramGLES, AttributesBindToTheirLocationsAndTangentTakesAFreeSlot)
{
    // Every attribute feeds an output, because the linker may drop unused ones and
    // glGetAttribLocation would then give -1.
    std::unique_ptr<BuiltGlslProgram> built =
        BuildGlslForTest(GlslTestProgram("in highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\n"
                                         "in highp vec4 _glesMultiTexCoord1;\nin highp vec4 _glesTANGENT;\n"
                                         "out highp vec4 v;\n"
                                         "void main() { v = _glesMultiTexCoord0 + _glesMultiTexCoord1 + _glesTANGENT;\n"
                                         "  gl_Position = _glesVertex; }\n",
                                         "in highp vec4 v;\nout lowp vec4 c;\nvoid main() { c = v; }\n"));
    ASSERT_TRUE(built->program->IsSupported()) << built->log;
    const GLuint program = built->program->program;
    EXPECT_EQ(gGles.glGetAttribLocation(program, "_glesVertex"), 0);
    EXPECT_EQ(gGles.glGetAttribLocation(program, "_glesMultiTexCoord0"), 3);
    EXPECT_EQ(gGles.glGetAttribLocation(program, "_glesMultiTexCoord1"), 4);
    // Slots 4 and 5 feed the texture coordinates, so the tangent takes slot 6, location 5.
    EXPECT_EQ(gGles.glGetAttribLocation(program, "_glesTANGENT"), 5);
    const ShaderChannelBindings& channels = *built->output.channelBindings;
    // The channels array is indexed by slot, not by GL location. The position has 0 for both, but
    // the texture coordinates and tangent sit one higher: slot 4 is location 3, slot 6 is location
    // 5.
    EXPECT_EQ(channels.channels[0], kShaderChannelVertex);
    EXPECT_EQ(channels.channels[4], kShaderChannelTexCoord0);
    EXPECT_EQ(channels.channels[5], kShaderChannelTexCoord1);
    EXPECT_EQ(channels.channels[6], kShaderChannelTangent);
}

TEST_F(GlslProgramGLES, ReflectionRegistersEngineNames)
{
    // Each uniform is read in one of the mains, since the linker may drop unused ones and they
    // would not be reflected. Reading big[119] keeps that array at its full 120 elements.
    std::unique_ptr<BuiltGlslProgram> built = BuildGlslForTest(GlslTestProgram(
        "in highp vec4 _glesVertex;\n"
        "struct LightGlsl { highp vec4 position; };\n"
        "uniform LightGlsl _glesLightSource[4];\n"
        "uniform highp vec4 lights[3];\nuniform highp vec4 single[1];\nuniform highp vec4 big[120];\n"
        "uniform highp vec4 _vorla_FogColor;\nuniform highp mat3 rot;\n"
        "void main() { gl_Position = _glesVertex + _glesLightSource[0].position + lights[0] + lights[1] + lights[2]\n"
        "  + single[0] + big[119] + big[0] + _vorla_FogColor + vec4(rot * vec3(1.0), 0.0); }\n",
        "uniform sampler2D second;\nuniform samplerCube first;\nout lowp vec4 c;\n"
        "void main() { c = texture(second, vec2(0.0)) + texture(first, vec3(0.0)); }\n"));
    ASSERT_TRUE(built->program->IsSupported()) << built->log;
    // With 120 elements, big is cut rather than refused: big0 to big98 exist and big99 does not.
    // The complaint comes once for the array, not once per element.
    EXPECT_EQ(CountOccurrences(built->log, "GLSL: array sizes larger than 99 not supported"), 1u) << built->log;
    // Array elements are registered one by one with the index glued to the name: lights[2] becomes
    // lights2, and even the one-element array gives single0. The light's position goes under an
    // engine name instead of its GL name.
    for (const char* name :
         {"lights0", "lights1", "lights2", "single0", "big0", "big98", "vorla_LightPosition0", "rot"})
    {
        SCOPED_TRACE(name);
        EXPECT_NE(FindGlslParam(*built, name), nullptr);
    }
    for (const char* name : {"lights", "big99", "_vorla_FogColor", "_glesLightSource[0].position", "single"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindGlslParam(*built, name), nullptr);
    }
    const GLuint program = built->program->program;
    EXPECT_EQ(FindGlslParam(*built, "lights2")->location, gGles.glGetUniformLocation(program, "lights[2]"));
    EXPECT_EQ(FindGlslParam(*built, "big98")->location, gGles.glGetUniformLocation(program, "big[98]"));

    // Units in GL's order, from 0.
    const auto& textures = built->output.parameters->GetTextureParams();
    ASSERT_EQ(textures.size(), 2u);
    for (size_t unit = 0; unit < textures.size(); ++unit)
    {
        EXPECT_EQ(textures[unit].unit, int32_t(unit));
    }
    GLint value = -1;
    // GL may list the two samplers in either order, so the test looks up which entry is second and
    // reaches the other one through 1 - secondUnit.
    const int32_t secondUnit = textures[0].nameID == FastPropertyName("second").index ? 0 : 1;
    // A sampler uniform holds its texture unit, so reading it back proves that the build wrote the
    // unit into the program and not just into the layout.
    GlslGetUniformiv()(program, gGles.glGetUniformLocation(program, "second"), &value);
    EXPECT_EQ(value, secondUnit);
    EXPECT_EQ(textures[size_t(secondUnit)].dimension, 2);
    EXPECT_EQ(textures[size_t(1 - secondUnit)].dimension, 4);
}

TEST_F(GlslProgramGLES, UniformBlockBecomesAConstantBuffer)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    SetRealGfxDevice(device.get());
    std::unique_ptr<BuiltGlslProgram> built =
        BuildGlslForTest(GlslTestProgram("in highp vec4 _glesVertex;\nuniform First { highp vec4 a; };\n"
                                         "uniform Second { highp vec4 b; highp vec4 c; };\n"
                                         "void main() { gl_Position = _glesVertex + a + b + c; }\n",
                                         "out lowp vec4 o;\nvoid main() { o = vec4(1.0); }\n"));
    // Taken out before the first ASSERT, which can return early and destroy the device; the global
    // would otherwise point to a dead object.
    SetRealGfxDevice(nullptr);
    ASSERT_TRUE(built->program->IsSupported()) << built->log;
    const auto& buffers = built->output.parameters->GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 2u);
    const GLuint program = built->program->program;
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        EXPECT_EQ(buffers[i].bindIndex, int32_t(i));
        GLint binding = -1;
        gGles.glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(binding, GLint(i));
    }
    int32_t bufferIndex = -1;
    const ProgramParamLayout::ValueParameter* c =
        built->output.parameters->FindParam(FastPropertyName("c").index, &bufferIndex);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(bufferIndex, 0);
    // Inside a constant buffer a location is a byte offset, not a GL location. In Second, b fills
    // bytes 0 to 15, so c starts at 16.
    EXPECT_EQ(c->location, 16);
    device.reset();
}

TEST_F(GlslProgramGLES, UploadSkipsUnchangedVectorsAndTruncatesIntegers)
{
    std::unique_ptr<BuiltGlslProgram> built =
        BuildGlslForTest(GlslTestProgram(kGlslPlainVertex, "uniform highp float f;\nuniform highp int i;\n"
                                                           "out highp vec4 c;\nvoid main() { c = vec4(f, float(i), "
                                                           "0.0, 1.0); }\n"));
    ASSERT_TRUE(built->program->IsSupported()) << built->log;
    const GLuint program = built->program->program;
    GlesUniformCache& cache = built->program->uniformCache;
    const GLint floatLocation = gGles.glGetUniformLocation(program, "f");
    const GLint intLocation = gGles.glGetUniformLocation(program, "i");
    ASSERT_LT(floatLocation, cache.count);
    ASSERT_LT(intLocation, cache.count);
    UseProgramGLES(program);

    CountingGlesTable counting;
    const float one[4] = {1.0f, 0, 0, 0};
    // The second upload repeats the first value, so the cache must swallow it: two calls here, one
    // glUniform1fv in GL.
    SetUniformVectorCached(cache, false, floatLocation, one, 1);
    SetUniformVectorCached(cache, false, floatLocation, one, 1);
    EXPECT_EQ(counting.Calls(GlesEntry::glUniform1fv), 1);

    struct Case
    {
        float fed;
        GLint received;
    };

    // Values are cut toward zero: -2.7 gives -2, where flooring would give -3. By the time 0.5
    // arrives the uniform holds -2, so reading 0 proves an upload and not GL's initial value.
    for (const Case c : {Case{2.7f, 2}, Case{-2.7f, -2}, Case{0.5f, 0}})
    {
        SCOPED_TRACE(c.fed);
        const float value[4] = {c.fed, 0, 0, 0};
        SetUniformVectorCached(cache, true, intLocation, value, 1);
        GLint received = 99;
        GlslGetUniformiv()(program, intLocation, &received);
        EXPECT_EQ(received, c.received);
    }
    UseProgramGLES(0);
}

TEST_F(GlslProgramGLES, Mat3ReceivesTheUpperLeftOfTheMatrix)
{
    std::unique_ptr<BuiltGlslProgram> built =
        BuildGlslForTest(GlslTestProgram("in highp vec4 _glesVertex;\nuniform highp mat3 rot;\n"
                                         "void main() { gl_Position = vec4(rot * _glesVertex.xyz, 1.0); }\n",
                                         "out lowp vec4 o;\nvoid main() { o = vec4(1.0); }\n"));
    ASSERT_TRUE(built->program->IsSupported()) << built->log;
    ProgramParamLayout& layout = *built->output.parameters;
    // With a single parameter, its data can start at byte 0 of the record, and index 0 below is
    // sure to be rot.
    ASSERT_EQ(layout.GetValueParams().size(), 1u);
    std::vector<uint8_t> record(ProgramParamLayout::kMatrixBytes);
    const int32_t count = 16;
    float matrix[16];
    for (int i = 0; i < 16; ++i)
    {
        matrix[i] = float(i + 1);
    }
    // A matrix record is an int32 element count followed by the floats, so 4 + 16 * 4 = 68 bytes
    // are written.
    std::memcpy(record.data(), &count, sizeof(count));
    std::memcpy(record.data() + 4, matrix, sizeof(matrix));
    // No UseProgramGLES comes before this call, so the apply itself has to make the program
    // current for the upload to reach it.
    ApplyGlslProgramGLES(*built->program, layout, record.data());
    float received[9] = {};
    GlslGetUniformfv()(built->program->program, layout.GetValueParams()[0].location, received);
    // The source columns are 1 to 4, 5 to 8, 9 to 12 and 13 to 16. A mat3 takes the first three
    // values of the first three columns; copying the first nine floats in a row would give 1 to 9
    // instead.
    const float expected[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(received[i], expected[i]) << i;
    }
    UseProgramGLES(0);
}

TEST_F(GlslProgramGLES, PrefixedTextsBuildThroughTheProgramDispatch)
{
    RegisterGlslProgramCreatorGLES();

    struct Case
    {
        const char* prefix;
        int32_t renderer;
    };

    for (const Case c : {Case{"!!GLES3", kGlesRendererES30}, Case{"!!GLES", kGlesRendererES20}})
    {
        SCOPED_TRACE(c.prefix);
        ProgramBuildResult output;
        std::unique_ptr<GpuProgram> program;
        // The prefix is joined straight to #version, which must open the GLSL text, so the build
        // succeeds only if the prefix is removed first. The raw pointer that comes back is owned
        // by program from here on.
        const std::string log = CaptureReports(
            [&] { program.reset(CreateGpuProgramFromText(c.prefix + GlslColorProgram(), c.renderer, output)); });
        auto* glsl = dynamic_cast<GlslGpuProgramGLES*>(program.get());
        ASSERT_NE(glsl, nullptr) << log;
        EXPECT_TRUE(glsl->IsSupported()) << log;
        ASSERT_NE(output.parameters, nullptr);
        int32_t buffer = -1;
        EXPECT_NE(output.parameters->FindParam(FastPropertyName("_Color").index, &buffer), nullptr);
    }
    RegisterGpuProgramCreator(kGpuProgramGLSLES, nullptr);
}

TEST_F(GlslProgramGLES, VertexArraysFollowTheBoundSlots)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    VertexBuffer* buffer = device->CreateVertexBuffer();
    const float vertices[24] = {};
    device->UpdateVertexBuffer(buffer, 0, 0, sizeof(vertices), vertices, 0);
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = 24;

    VertexChannelLayout layout{};
    // In the 24-byte vertex the position takes bytes 0 to 15, the colour 16 to 19 and the first
    // texture coordinate 20 to 23. The second shares offset 20, but its format 9 draws the
    // unknown-format report.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 16, 2, 1};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 20, 0, 1};
    layout.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 20, 9, 1};
    ShaderChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    // Slot 3 leads to no vertex array, so this binding draws the unspecified-texcoord warning.
    // Slot 5 below feeds array 4, which is why that array is queried later.
    channels.Bind(kShaderChannelTexCoord0, 3);
    channels.Bind(kShaderChannelTexCoord1, 5);

    // Wrapped after the buffer is made and filled, so the binds needed for that do not count
    // towards the single glBindBuffer expected below.
    CountingGlesTable counting;
    const std::string log = CaptureReports([&] { SetupVertexAttributesGLES(channels, layout, &stream, 1, 4); });
    EXPECT_NE(log.find("Warning: unspecified texcoord bound\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unknown channel format!"), std::string::npos) << log;
    // Vertex, colour and the unknown-format texcoord get arrays; slot 3 none. One buffer, bound once.
    EXPECT_EQ(counting.Calls(GlesEntry::glEnableVertexAttribArray), 3);
    EXPECT_EQ(counting.Calls(GlesEntry::glVertexAttribPointer), 3);
    EXPECT_EQ(counting.Calls(GlesEntry::glBindBuffer), 1);
    GLint normalized = -1;
    GLint components = -1;
    // The layout gives the colour a dimension of 1, yet the array must have 4 normalised
    // components, because the colour is one packed 4-byte value.
    gGles.glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    gGles.glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
    EXPECT_EQ(normalized, GL_TRUE);
    EXPECT_EQ(components, 4);
    GLint enabled = -1;
    gGles.glGetVertexAttribiv(4, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    // Enabled arrays are context state and outlast the test, and arrays 1 and 4 still refer to the
    // buffer about to be deleted.
    for (GLuint array = 1; array < 8; ++array)
    {
        gGles.glDisableVertexAttribArray(array);
    }
    gGles.glBindBuffer(GL_ARRAY_BUFFER, 0);
    device->DeleteVertexBuffer(buffer);
    device.reset();
}

TEST_F(GlslProgramGLES, ViewProjectionUsesTheProjectionSetBeforeTheView)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    int viewProjection = -1;
    ASSERT_TRUE(GetBuiltinMatrixIndex("vorla_MatrixVP", &viewProjection));
    // In column-major data, this projection doubles x, the view moves x by 3 and the world matrix
    // moves y by 5. Projection times view has 2 * 3 = 6 at index 12, whereas the opposite order
    // would leave 3.
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.m_Data[0] = 2.0f;
    Matrix4x4f view;
    view.SetIdentity();
    view.m_Data[12] = 3.0f;
    Matrix4x4f world;
    world.SetIdentity();
    world.m_Data[13] = 5.0f;

    // SetViewMatrix forms the product from the projection held at that moment, so the projection
    // must be set first. The same call resets the world matrix, which is why index 13 reads 0
    // afterwards and not 5.
    device->SetProjectionMatrix(projection);
    device->SetWorldMatrix(world);
    device->SetViewMatrix(view);
    const Matrix4x4f& vp = device->GetBuiltinValues().matrices[viewProjection];
    EXPECT_EQ(vp.m_Data[0], 2.0f);
    EXPECT_EQ(vp.m_Data[12], 6.0f);
    EXPECT_EQ(device->GetWorldMatrix().m_Data[13], 0.0f);

    Matrix4x4f later;
    later.SetIdentity();
    // A new projection alone leaves the product at 6. The next SetViewMatrix takes it in, giving 1
    // * 3 = 3; vp shows this without a new fetch because it refers to the device's own storage.
    device->SetProjectionMatrix(later);
    EXPECT_EQ(vp.m_Data[12], 6.0f);
    device->SetViewMatrix(view);
    EXPECT_EQ(vp.m_Data[12], 3.0f);
    device.reset();
}
