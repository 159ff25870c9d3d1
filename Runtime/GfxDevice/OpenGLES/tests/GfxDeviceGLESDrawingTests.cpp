/*
 * Draws through GfxDeviceGLES30 into a small renderbuffer registered as the back buffer, then
 * checks pixels, frame statistics and the number of GL calls. A test builds a program from one
 * GLSL source, binds it with a block of raw values, issues a draw and reads the target back. The
 * GlesDrawTest fixture owns the device, the buffers and the value block, because the device is
 * handed pointers to them that have to stay valid across draws. The later tests leave pixels aside
 * and look at texture binding, sampler parameters and fog values.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Small enough that x * 8 and y * 8 in the pattern texture stay within a byte: 31 * 8 is 248.
constexpr int kDrawTargetSize = 32;

// Both stages share one source and are told apart by the VERTEX and FRAGMENT defines. Each body
// must end with a newline, because the #endif is appended directly and has to start its own line.
std::string DrawTestProgram(const std::string& vertexBody, const std::string& fragmentBody)
{
    return "#version 300 es\n#ifdef VERTEX\n" + vertexBody + "#endif\n#ifdef FRAGMENT\n" + fragmentBody + "#endif\n";
}

const char* const kDrawColorVertex = "in highp vec4 _glesVertex;\n"
                                     "uniform highp mat4 glstate_matrix_mvp;\n"
                                     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";

const char* const kDrawColorFragment = "uniform lowp vec4 _Color;\nout lowp vec4 o;\nvoid main() { o = _Color; }\n";

const char* const kDrawTextureVertex = "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\n"
                                       "uniform highp mat4 glstate_matrix_mvp;\nout highp vec2 uv;\n"
                                       "void main() { uv = _glesMultiTexCoord0;\n"
                                       "  gl_Position = glstate_matrix_mvp * _glesVertex; }\n";

const char* const kDrawTextureFragment = "uniform lowp sampler2D _MainTex;\nin highp vec2 uv;\nout lowp vec4 o;\n"
                                         "void main() { o = texture(_MainTex, uv); }\n";

// Keeps the program together with its build output, since binding needs the parameters and drawing
// needs the channel bindings from the same build.
struct DrawProgram
{
    std::unique_ptr<GlslGpuProgramGLES> program;
    ProgramBuildResult output;
    std::string log;
};

// The log is kept rather than printed, so that Bind can show it if the program turns out to be
// unsupported.
std::unique_ptr<DrawProgram> BuildDrawProgram(const std::string& source)
{
    auto built = std::make_unique<DrawProgram>();
    built->log = CaptureReports([&] { built->program = std::make_unique<GlslGpuProgramGLES>(source, built->output); });
    return built;
}

// Position (4 floats) and one texture coordinate (2 floats) per vertex.
struct DrawVertex
{
    float position[4];
    float uv[2];
};

// Texture coordinates run with the positions, (0, 0) at the lower left, so a texture of the
// target's size maps one texel to one pixel.
constexpr DrawVertex kDrawQuad[4] = {
    {{-1, -1, 0, 1}, {0, 0}},
    {{1, -1, 0, 1}, {1, 0}},
    {{1, 1, 0, 1}, {1, 1}},
    {{-1, 1, 0, 1}, {0, 1}},
};
// Two triangles that share the diagonal from corner 0 to corner 2.
constexpr uint16_t kDrawQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Must agree with DrawVertex: the texture coordinate starts at byte 16, after four floats of 4
// bytes, and has two components.
VertexChannelLayout DrawVertexLayout()
{
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, 0, 2};
    return layout;
}

// Program values travel as raw bytes. These 16 bytes form the start of the block, so the vector
// has to be the program's first value.
std::vector<uint8_t> DrawVectorValue(float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    std::vector<uint8_t> bytes(sizeof(values));
    std::memcpy(bytes.data(), values, sizeof(values));
    return bytes;
}

// A texture parameter is stored in the block as a whole binding struct, holding the engine's
// texture id and not the GL name.
std::vector<uint8_t> DrawTextureValue(TextureID texture)
{
    Prismark::TexEnvBindingValue value{};
    value.textureID = int32_t(texture);
    value.dimensionBits = 2;
    std::vector<uint8_t> bytes(sizeof(value));
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

// Looked up by name for the checks that read sampler state back from GL.
PFNGLGETTEXPARAMETERIVPROC DrawGetTexParameteriv()
{
    return reinterpret_cast<PFNGLGETTEXPARAMETERIVPROC>(LookupGLEntryPoint("glGetTexParameteriv"));
}

// The device on the suite's context, drawing into a 32 x 32 framebuffer that stands in for the back
// buffer, with identity transforms.
class GlesDrawTest : public GlesTest
{
protected:
    // Order matters: the device comes first, then a complete framebuffer, then its registration as
    // back buffer, and finally the default state for the tests. The declaration is fetched last
    // and is shared by the draws.
    void SetUp() override
    {
        GlesTest::SetUp();
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        SetRealGfxDevice(m_Device.get());
        gGles.glGenRenderbuffers(1, &m_Color);
        gGles.glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
        gGles.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kDrawTargetSize, kDrawTargetSize);
        gGles.glGenFramebuffers(1, &m_Framebuffer);
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        gGles.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
        ASSERT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The renderbuffer becomes the back buffer the way a platform layer installs its own.
        GlesSurfaceRequest request;
        request.width = kDrawTargetSize;
        request.height = kDrawTargetSize;
        request.backBuffer = true;
        GlesSurfaceRecord* back = InitSurfaceRecord(nullptr, true, 2, 0, m_Color, GL_RGBA8, 0, request);
        SetBackBufferSurfacesGLES(back, nullptr);
        FreeSurfaceRecord(back);
        // The raw GL calls above changed bindings behind the device's back. Without this its state
        // cache could skip binds that are really needed.
        m_Device->InvalidateState();
        const int32_t viewport[4] = {0, 0, kDrawTargetSize, kDrawTargetSize};
        m_Device->SetViewport(viewport);
        RasterStateDesc noCull;
        // With culling off the winding of the test geometry does not matter.
        noCull.cullMode = kCullOff;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCull));
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        m_Declaration = m_Device->GetVertexDeclaration(DrawVertexLayout());
    }

    // Buffers are deleted through the device while it still exists, then shaders and program are
    // unbound, then the GL objects go. The global pointer is cleared before the device is
    // destroyed.
    void TearDown() override
    {
        for (VertexBuffer* buffer : m_VertexBuffers)
        {
            m_Device->DeleteVertexBuffer(buffer);
        }
        for (IndexBuffer* buffer : m_IndexBuffers)
        {
            m_Device->DeleteIndexBuffer(buffer);
        }
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        UseProgramGLES(0);
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gGles.glDeleteFramebuffers(1, &m_Framebuffer);
        gGles.glDeleteRenderbuffers(1, &m_Color);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Makes a program current together with its values. The bytes are copied into m_Values because
    // the binding holds a bare pointer, and the caller's vector is often a temporary. Calling it
    // again replaces the values of the earlier program.
    void Bind(DrawProgram& built, const std::vector<uint8_t>& values)
    {
        ASSERT_TRUE(built.program->IsSupported()) << built.log;
        // The check comes first because the resize below would otherwise cut off values that do
        // not fit. A shorter input is padded with zeros up to the size the program expects.
        ASSERT_GE(size_t(built.output.parameters->GetValueByteCount()), values.size());
        m_Values = values;
        m_Values.resize(size_t(built.output.parameters->GetValueByteCount()));
        ShaderStageBinding stages[kShaderTypeCount];
        // One GLSL program covers both stages, so the vertex slot is the one that is filled.
        stages[kShaderVertex].program = built.program.get();
        stages[kShaderVertex].parameters = built.output.parameters.get();
        stages[kShaderVertex].values = m_Values.data();
        m_Device->SetShadersThreadable(stages);
    }

    // Each call creates and fills a new buffer, which TearDown deletes. A test that wants an
    // unchanged stream across draws has to keep the returned value.
    VertexStreamSource QuadStream()
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateVertexBuffer(buffer, 0, 0, sizeof(kDrawQuad), kDrawQuad, 0);
        m_VertexBuffers.push_back(buffer);
        VertexStreamSource stream;
        stream.buffer = buffer;
        stream.stride = sizeof(DrawVertex);
        return stream;
    }

    IndexBuffer* QuadIndices()
    {
        IndexBuffer* buffer = m_Device->CreateIndexBuffer();
        m_Device->UpdateIndexBuffer(buffer, 0, 0, sizeof(kDrawQuadIndices), kDrawQuadIndices, 0);
        m_IndexBuffers.push_back(buffer);
        return buffer;
    }

    // Uses fresh vertex and index buffers at every call, so it does not suit tests that measure
    // repeated draws with the same buffers.
    void DrawQuad(const DrawProgram& built, int32_t topology = kPrimitiveTriangles)
    {
        const VertexStreamSource stream = QuadStream();
        DrawBuffersRange range;
        range.topology = topology;
        range.indexCount = 6;
        range.vertexCount = 4;
        m_Device->DrawBuffers(QuadIndices(), &stream, 1, &range, 1, m_Declaration, *built.output.channelBindings);
    }

    // Reads the whole target as tightly packed RGBA, 128 bytes per row, in the same layout as the
    // texel array from MakePatternTexture, so the two can be compared directly.
    std::vector<uint8_t> ReadTarget()
    {
        std::vector<uint8_t> pixels(size_t(kDrawTargetSize) * kDrawTargetSize * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kDrawTargetSize;
        image.height = kDrawTargetSize;
        image.rowBytes = kDrawTargetSize * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kDrawTargetSize, kDrawTargetSize, image));
        return pixels;
    }

    // A 32 x 32 RGBA32 texture of distinct texels, sampled with point filtering.
    TextureID MakePatternTexture(std::vector<uint8_t>& texels)
    {
        texels.resize(size_t(kDrawTargetSize) * kDrawTargetSize * 4);
        for (int y = 0; y < kDrawTargetSize; ++y)
        {
            for (int x = 0; x < kDrawTargetSize; ++x)
            {
                uint8_t* texel = &texels[size_t(y * kDrawTargetSize + x) * 4];
                // Red encodes the column and green the row, so no two texels are equal and a
                // flipped or shifted image shows up.
                texel[0] = uint8_t(x * 8);
                texel[1] = uint8_t(y * 8);
                // The sum reaches 310 at the far corner, and the mask wraps that to 54.
                texel[2] = uint8_t((x * 7 + y * 3) & 0xFF);
                texel[3] = uint8_t(255 - x);
            }
        }
        const TextureID texture = m_Device->CreateTextureID();
        m_Device->UploadTexture2D(texture, 2, texels.data(), int32_t(texels.size()), kDrawTargetSize, kDrawTargetSize,
                                  int32_t(TextureFormat::RGBA32), 1, 0, 0, 0);
        // Point filtering and no mipmaps, so that sampling returns the stored bytes without
        // blending.
        m_Device->SetTextureParams(texture, 2, 0, 1, 1, false, 0);
        return texture;
    }

    std::unique_ptr<GfxDeviceGLES> m_Device;
    VertexDeclaration* m_Declaration = nullptr;
    // The values that the bound stage points to; it must not be resized while draws still use the
    // binding.
    std::vector<uint8_t> m_Values;
    std::vector<VertexBuffer*> m_VertexBuffers;
    std::vector<IndexBuffer*> m_IndexBuffers;
    GLuint m_Framebuffer = 0;
    GLuint m_Color = 0;
};

// The ASSERT leaves at the first wrong channel, which avoids a thousand messages for one bad draw.
// The traced index is y * 32 + x, so 33 means column 1 of row 1.
void ExpectEveryPixel(const std::vector<uint8_t>& pixels, const uint8_t (&expected)[4])
{
    for (size_t pixel = 0; pixel < pixels.size() / 4; ++pixel)
    {
        SCOPED_TRACE(pixel);
        for (int channel = 0; channel < 4; ++channel)
        {
            ASSERT_EQ(pixels[pixel * 4 + size_t(channel)], expected[channel]);
        }
    }
}
} // namespace

TEST_F(GlesDrawTest, ColourUniformFillsTheTargetAndPropertiesOverrideIt)
{
    std::unique_ptr<DrawProgram> built = BuildDrawProgram(DrawTestProgram(kDrawColorVertex, kDrawColorFragment));
    // 0.2 * 255 is 51, the blue value expected below.
    Bind(*built, DrawVectorValue(1.0f, 0.0f, 0.2f, 1.0f));
    // One triangle past the corners covers the target.
    const DrawVertex triangle[3] = {{{-1, -1, 0, 1}, {}}, {{3, -1, 0, 1}, {}}, {{-1, 3, 0, 1}, {}}};
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    m_VertexBuffers.push_back(buffer);
    m_Device->UpdateVertexBuffer(buffer, 0, 0, sizeof(triangle), triangle, 0);
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = sizeof(DrawVertex);
    DrawBuffersRange range;
    // With no index buffer the vertex count alone sets the size of the draw.
    range.vertexCount = 3;
    m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, *built->output.channelBindings);
    ExpectEveryPixel(ReadTarget(), {255, 0, 51, 255});
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCalls, 1);
    // Counter 1 holds primitives: three vertices make one triangle.
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCounters[1], 1);

    const ShaderPropertyRecord record{FastPropertyName("_Color").index, 1, 4, 0, 0, 1, 0};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ShaderPropertyValues properties;
    // The struct points at record and green and owns neither, so both are kept in the test's
    // scope.
    properties.records = &record;
    properties.recordCount = 1;
    properties.values = green;
    properties.valueCount = 4;
    m_Device->ApplyShaderProperties(properties);
    m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, *built->output.channelBindings);
    // The block from Bind still holds the first colour, so green shows that the applied property
    // took precedence.
    ExpectEveryPixel(ReadTarget(), {0, 255, 0, 255});
}

TEST_F(GlesDrawTest, TexturedQuadReadsBackItsTexelsDirectAndThroughTheDynamicBuffer)
{
    std::unique_ptr<DrawProgram> built = BuildDrawProgram(DrawTestProgram(kDrawTextureVertex, kDrawTextureFragment));
    std::vector<uint8_t> texels;
    const TextureID texture = MakePatternTexture(texels);
    Bind(*built, DrawTextureValue(texture));

    // Six indices as quads: two triangles, two primitives.
    DrawQuad(*built, kPrimitiveQuads);
    // Exact equality is possible because each pixel centre falls on a texel centre: pixel 5
    // samples at 5.5 / 32, the middle of texel 5.
    EXPECT_EQ(ReadTarget(), texels);
    // One draw, two primitives and four vertices. The vertices are counted once each, although six
    // indices refer to them.
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCounters[0], 1);
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCounters[1], 2);
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCounters[3], 4);

    const float clear[4] = {0, 0, 0, 0};
    // Wipes the first result, so the second comparison cannot pass on old pixels.
    m_Device->Clear(kClearColor, clear, 1.0f, 0);
    DynamicVBO& vbo = m_Device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Hands out memory for four vertices and six indices that the test fills itself. The pointers
    // are good until ReleaseChunk, which must come before DrawChunk.
    ASSERT_TRUE(vbo.GetChunk(sizeof(DrawVertex), 4, 6, kPrimitiveTriangles, &vertices, &indices));
    std::memcpy(vertices, kDrawQuad, sizeof(kDrawQuad));
    std::memcpy(indices, kDrawQuadIndices, sizeof(kDrawQuadIndices));
    // States how much of the chunk was really written; here it is all that was asked for.
    vbo.ReleaseChunk(4, 6);
    vbo.DrawChunk(*built->output.channelBindings, m_Declaration);
    EXPECT_EQ(ReadTarget(), texels);
    m_Device->DeleteTexture(texture);
}

TEST_F(GlesDrawTest, UniformBlockValuesAndMatricesReachTheDraw)
{
    std::unique_ptr<DrawProgram> built = BuildDrawProgram(
        DrawTestProgram("in highp vec4 _glesVertex;\n"
                        "layout(std140) uniform DrawBlock { highp mat4 glstate_matrix_mvp; lowp vec4 _Tint; };\n"
                        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n",
                        "layout(std140) uniform DrawBlock { highp mat4 glstate_matrix_mvp; lowp vec4 _Tint; };\n"
                        "out lowp vec4 o;\nvoid main() { o = _Tint; }\n"));
    // Both stages declare the block, yet it must be listed once.
    ASSERT_EQ(built->output.parameters->GetConstantBuffers().size(), 1u);
    // The tint alone is given here; the matrix in the same block is supplied by the device at the
    // draw.
    Bind(*built, DrawVectorValue(0.0f, 0.2f, 1.0f, 1.0f));
    const float clear[4] = {0, 0, 0, 0};
    m_Device->Clear(kClearColor, clear, 1.0f, 0);
    // The projection halves x: only the left half of the target is covered.
    Matrix4x4f projection;
    projection.SetIdentity();
    // Together with the offset on the next line, x becomes 0.5 * x - 0.5: -1 stays at -1 and 1
    // moves to 0, the middle of the target.
    projection.Get(0, 0) = 0.5f;
    projection.Get(0, 3) = -0.5f;
    m_Device->SetProjectionMatrix(projection);
    DrawQuad(*built);
    const std::vector<uint8_t> pixels = ReadTarget();
    const size_t row = size_t(kDrawTargetSize) * 4;
    // Pixel 1 of row 5, inside the covered half; its four bytes start at offset 4 of the row.
    const uint8_t left[4] = {pixels[row * 5 + 4], pixels[row * 5 + 5], pixels[row * 5 + 6], pixels[row * 5 + 7]};
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[1], 51);
    EXPECT_EQ(left[2], 255);
    // The alpha of pixel 30 in the same row. The clear left it at 0, and the tint would have made
    // it 255.
    EXPECT_EQ(pixels[row * 5 + (kDrawTargetSize - 2) * 4 + 3], 0) << "right half stays clear";
}

TEST_F(GlesDrawTest, UnchangedDrawsSendOnlyTheMatricesTheirBitsAllow)
{
    std::unique_ptr<DrawProgram> built = BuildDrawProgram(
        DrawTestProgram("in highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                        "uniform highp mat4 _Object2World;\n"
                        "void main() { gl_Position = glstate_matrix_mvp * (_Object2World * _glesVertex); }\n",
                        kDrawColorFragment));
    Bind(*built, DrawVectorValue(1, 1, 1, 1));
    DrawQuad(*built);
    // The stream and indices are kept, so that the draws below differ in nothing but the state
    // under test.
    const VertexStreamSource stream = QuadStream();
    IndexBuffer* indices = QuadIndices();
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    // Draws once before counting starts, so that uploads caused by the new buffers or a first use
    // are out of the way.
    m_Device->DrawBuffers(indices, &stream, 1, &range, 1, m_Declaration, *built->output.channelBindings);

    CountingGlesTable counting;
    m_Device->DrawBuffers(indices, &stream, 1, &range, 1, m_Declaration, *built->output.channelBindings);
    // The projection bit never clears, so the combined matrix goes again; the world matrix does not.
    EXPECT_EQ(counting.Calls(GlesEntry::glUniformMatrix4fv), 1);
    counting.ResetCalls();
    Matrix4x4f world;
    world.SetIdentity();
    m_Device->SetWorldMatrix(world);
    m_Device->DrawBuffers(indices, &stream, 1, &range, 1, m_Declaration, *built->output.channelBindings);
    // The world matrix feeds both uniforms, so _Object2World is sent along with the combined
    // matrix.
    EXPECT_EQ(counting.Calls(GlesEntry::glUniformMatrix4fv), 2);

    // Without a vertex declaration nothing is drawn or counted.
    counting.ResetCalls();
    const int32_t drawCalls = m_Device->GetFrameStats().m_Draw.drawCalls;
    m_Device->DrawBuffers(indices, &stream, 1, &range, 1, nullptr, *built->output.channelBindings);
    // Both kinds of draw call are added up, so the check holds whichever one the device would have
    // picked.
    EXPECT_EQ(counting.Calls(GlesEntry::glDrawElements) + counting.Calls(GlesEntry::glDrawArrays), 0);
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCalls, drawCalls);
}

TEST_F(GlesDrawTest, TextureBindsAreFilteredPerUnitAndForgottenOnDelete)
{
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->SetTextureParams(texture, 2, 1, 0, 1, false, 0);
    const uint32_t name = GetTextureIdMap().Lookup(texture);
    // SetTextureParams gave the id a GL texture; a name of 0 would make the bind counts below
    // meaningless.
    ASSERT_NE(name, 0u);

    CountingGlesTable counting;
    m_Device->SetTexture(kShaderFragment, 2, 2, texture, 2, 0.0f);
    // Same unit and same texture, so this call must not reach GL. The filter works per unit: unit
    // 3 below needs a bind of its own.
    m_Device->SetTexture(kShaderFragment, 2, 2, texture, 2, 0.0f);
    EXPECT_EQ(counting.Calls(GlesEntry::glBindTexture), 1);
    m_Device->SetTexture(kShaderFragment, 3, 3, texture, 2, 0.0f);
    EXPECT_EQ(counting.Calls(GlesEntry::glBindTexture), 2);

    // A later texture that gets the same GL name is bound again.
    m_Device->DeleteTexture(texture);
    // Deleting removes the id from the map, and it also has to clear the units that remember the
    // GL name.
    EXPECT_EQ(GetTextureIdMap().Lookup(texture), 0u);
    const TextureID next = m_Device->CreateTextureID();
    // GL may hand out a deleted name again, and registering the old name by hand forces that case.
    // Unit 3 last held this very name, so a stale entry would suppress the bind.
    GetTextureIdMap().Register(next, name);
    counting.ResetCalls();
    m_Device->SetTexture(kShaderFragment, 3, 3, next, 2, 0.0f);
    EXPECT_EQ(counting.Calls(GlesEntry::glBindTexture), 1);
    m_Device->DeleteTexture(next);
}

TEST_F(GlesDrawTest, TextureParamsChooseFiltersAndWrap)
{
    struct Case
    {
        int32_t filter;
        bool mips;
        int32_t wrap;
        GLint min;
        GLint mag;
        GLint wrapMode;
    };

    // Filter 2 differs from 1 in blending between mip levels, so without mipmaps it is plain
    // linear. Magnification has no mipmap variants, so mag follows the filter alone.
    const Case cases[] = {
        {2, false, 0, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {0, false, 1, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
        {0, true, 0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        {1, true, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {2, true, 1, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
    };
    for (const Case& c : cases)
    {
        // Packs both inputs into one number: 21 stands for filter 2 with mipmaps.
        SCOPED_TRACE(c.filter * 10 + int(c.mips));
        const TextureID texture = m_Device->CreateTextureID();
        m_Device->SetTextureParams(texture, 2, c.filter, c.wrap, 1, c.mips, 0);
        GLint min = 0;
        GLint mag = 0;
        GLint wrapS = 0;
        GLint wrapT = 0;
        // Queries whatever is bound to the active unit, so it depends on SetTextureParams leaving
        // the new texture bound there.
        DrawGetTexParameteriv()(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        DrawGetTexParameteriv()(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        DrawGetTexParameteriv()(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        DrawGetTexParameteriv()(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
        EXPECT_EQ(wrapS, c.wrapMode);
        EXPECT_EQ(wrapT, c.wrapMode);
        m_Device->DeleteTexture(texture);
    }
}

TEST_F(GlesDrawTest, FogParametersFollowTheMode)
{
    struct Case
    {
        int32_t mode;
        float start;
        float end;
        float density;
        float expected[4];
    };

    // Linear fog stores -1 / (end - start) in z and end / (end - start) in w: 0 to 10 gives -0.1
    // and 1, so distance 5 yields a factor of 0.5. Equal start and end would divide by zero and
    // give all zeros instead. Mode 2 scales the density of 0.5 and leaves the linear terms at 0,
    // although an end of 10 is set.
    const Case cases[] = {
        {1, 5.0f, 5.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {1, 0.0f, 10.0f, 0.0f, {0.0f, 0.0f, -0.1f, 1.0f}},
        {2, 0.0f, 10.0f, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        FogSettings fog;
        fog.mode = c.mode;
        fog.color = Vector4f(0.25f, 0.5f, 0.75f, 1.0f);
        fog.start = c.start;
        fog.end = c.end;
        fog.density = c.density;
        m_Device->EnableFog(fog);
        // Brings the built-in values up to date as a real draw would, without drawing anything.
        m_Device->BeforeDrawCall();
        const Vector4f& params = m_Device->GetBuiltinValues().vectors[kGlesVectorFogParams];
        EXPECT_FLOAT_EQ(params.x, c.expected[0]);
        EXPECT_FLOAT_EQ(params.y, c.expected[1]);
        EXPECT_FLOAT_EQ(params.z, c.expected[2]);
        EXPECT_FLOAT_EQ(params.w, c.expected[3]);
        EXPECT_EQ(m_Device->GetBuiltinValues().vectors[kGlesVectorFogColor].y, 0.5f);
    }
    // The last case left mode 2 with a density of 0.5, so both values have to be reset for these
    // checks to pass.
    m_Device->DisableFog();
    EXPECT_EQ(m_Device->GetFogCache().mode, 0);
    EXPECT_EQ(m_Device->GetFogCache().density, 0.0f);
}
