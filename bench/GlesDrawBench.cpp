// 20,000 one-triangle draws on a 16 x 16 headless GL surface, alternating two GLSL programs and two
// textures: through the OpenGL ES device (SetShadersThreadable, SetTexture, then DrawBuffers, which
// runs BeforeDrawCall), against a raw GL loop that makes the minimal calls (program, texture, draw).
// Each iteration ends with glFinish. Aim: the device within 1.5x.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One lazily built context holds the device, two programs, two textures and a triangle, and both
// benchmarks draw from it, so they use the same GL objects. The device run hands over prepared
// stage bindings and lets the device turn them into GL calls. The raw run looks up the GL names
// behind those objects, sets uniforms and the vertex attribute once, then only switches program
// and texture between draws. Because it works behind the device's back, it invalidates the
// device's state before and after.
constexpr int kDrawsPerIteration = 20000;

// One text holds both shader stages, split by the VERTEX and FRAGMENT defines. It is a printf
// format: the %s takes the tail that makes the two programs differ, and a literal percent sign
// added here would have to be doubled.
const char* const kDrawBenchSource = "#version 300 es\n"
                                     "#ifdef VERTEX\n"
                                     "in highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                                     "out highp vec2 uv;\n"
                                     "void main() { uv = _glesVertex.xy; gl_Position = glstate_matrix_mvp * "
                                     "_glesVertex; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "uniform lowp sampler2D _MainTex;\nin highp vec2 uv;\nout lowp vec4 o;\n"
                                     "void main() { o = texture(_MainTex, uv)%s; }\n"
                                     "#endif\n";

struct DrawBenchProgram
{
    std::unique_ptr<GlslGpuProgramGLES> program;
    ProgramBuildResult output;
    // The stage bindings keep a raw pointer into this buffer, so it must not be resized once they
    // are set up.
    std::vector<uint8_t> values;
};

struct DrawBenchContext
{
    // Comes first so that it is destroyed last: the programs go first, then the device, and the
    // context after both.
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDeviceGLES> device;
    DrawBenchProgram programs[2];
    TextureID textures[2] = {};
    VertexBuffer* vertices = nullptr;
    VertexDeclaration* declaration = nullptr;
    // Set only at the end of the constructor. An early return, for a missing context or device or
    // an unsupported program, leaves it false and both benchmarks skip.
    bool ready = false;

    DrawBenchContext()
    {
        if (context == nullptr)
        {
            return;
        }
        SetGLESPlatform(context.get());
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30()));
        if (device == nullptr)
        {
            return;
        }
        SetRealGfxDevice(device.get());
        const char* tails[2] = {"", " * 0.5"};
        for (int i = 0; i < 2; ++i)
        {
            char source[1024];
            // snprintf cuts the text at 1,023 characters, so a much longer shader needs a larger
            // buffer.
            std::snprintf(source, sizeof(source), kDrawBenchSource, tails[i]);
            DrawBenchProgram& program = programs[i];
            program.program = std::make_unique<GlslGpuProgramGLES>(source, program.output);
            if (!program.program->IsSupported())
            {
                return;
            }
            textures[i] = device->CreateTextureID();
            // 1,024 bytes of one value, 100 for the first texture and 200 for the second.
            std::vector<uint8_t> texels(16 * 16 * 4, uint8_t(100 + i * 100));
            device->UploadTexture2D(textures[i], 2, texels.data(), int32_t(texels.size()), 16, 16,
                                    int32_t(TextureFormat::RGBA32), 1, 0, 0, 0);
            device->SetTextureParams(textures[i], 2, 0, 1, 1, false, 0);
            Prismark::TexEnvBindingValue binding{};
            binding.textureID = int32_t(textures[i]);
            binding.dimensionBits = 2;
            program.values.resize(size_t(program.output.parameters->GetValueByteCount()));
            // The texture binding goes at offset 0 of the value buffer; the minimum keeps the copy
            // inside a buffer smaller than the binding.
            std::memcpy(program.values.data(), &binding, std::min(sizeof(binding), program.values.size()));
        }
        // Three positions of x, y, z, w. The corners (-1, -1), (3, -1) and (-1, 3) make one
        // triangle that covers the whole clip square, so a draw fills all 256 pixels of the
        // surface.
        const float triangle[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        vertices = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(vertices, 0, 0, sizeof(triangle), triangle, 0);
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
        declaration = device->GetVertexDeclaration(layout);
        const int32_t viewport[4] = {0, 0, 16, 16};
        device->SetViewport(viewport);
        // The positions are already in clip space, so view and projection are identity, as is the
        // matrix the raw loop uploads.
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        ready = true;
    }
};

DrawBenchContext& DrawBench()
{
    static DrawBenchContext bench;
    return bench;
}

void BM_DeviceDraws(benchmark::State& state)
{
    DrawBenchContext& bench = DrawBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context or program");
        return;
    }
    GfxDeviceGLES& device = *bench.device;
    // Filled before timing. Only the vertex slot gets a program, since the one GLSL program holds
    // both stages; the other slots keep their defaults.
    ShaderStageBinding stages[2][kShaderTypeCount];
    for (int i = 0; i < 2; ++i)
    {
        stages[i][kShaderVertex].program = bench.programs[i].program.get();
        stages[i][kShaderVertex].parameters = bench.programs[i].output.parameters.get();
        stages[i][kShaderVertex].values = bench.programs[i].values.data();
    }
    VertexStreamSource stream;
    stream.buffer = bench.vertices;
    // Four floats of four bytes, matching the triangle data and the raw loop's attribute stride.
    stream.stride = 16;
    DrawBuffersRange range;
    range.vertexCount = 3;
    for (auto _ : state)
    {
        for (int draw = 0; draw < kDrawsPerIteration; ++draw)
        {
            // Program and texture both change on each draw, so neither can be skipped as already
            // bound.
            const int which = draw & 1;
            device.SetShadersThreadable(stages[which]);
            device.SetTexture(kShaderFragment, 0, 0, bench.textures[which], 2, 0.0f);
            device.DrawBuffers(nullptr, &stream, 1, &range, 1, bench.declaration,
                               *bench.programs[which].output.channelBindings);
        }
        // Inside the timed loop, so the time includes GL finishing the draws and not just queueing
        // them.
        gGles.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void BM_RawGLDraws(benchmark::State& state)
{
    DrawBenchContext& bench = DrawBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context or program");
        return;
    }
    bench.device->InvalidateState();
    const GLuint programs[2] = {bench.programs[0].program->program, bench.programs[1].program->program};
    // The device's texture ids are not GL names; the map gives the names that glBindTexture needs.
    const GLuint textures[2] = {GetTextureIdMap().Lookup(bench.textures[0]),
                                GetTextureIdMap().Lookup(bench.textures[1])};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const GLuint program : programs)
    {
        // glUniform calls act on the current program, so each one is made current first. The
        // values stay with the program object, which is why setting them once before the loop is
        // enough.
        gGles.glUseProgram(program);
        gGles.glUniformMatrix4fv(gGles.glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, identity);
        // Sampler unit 0 has to agree with the glActiveTexture call below, which selects the unit
        // the loop binds to.
        gGles.glUniform1i(gGles.glGetUniformLocation(program, "_MainTex"), 0);
    }
    gGles.glActiveTexture(GL_TEXTURE0);
    const auto* buffer = static_cast<const VertexBufferGLES*>(bench.vertices);
    gGles.glBindBuffer(GL_ARRAY_BUFFER, buffer->GetDataBuffer()->GetName());
    gGles.glEnableVertexAttribArray(0);
    // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER, so the bind must
    // come before this call. The shader's single input, _glesVertex, is fed through attribute 0.
    gGles.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    for (auto _ : state)
    {
        for (int draw = 0; draw < kDrawsPerIteration; ++draw)
        {
            const int which = draw & 1;
            gGles.glUseProgram(programs[which]);
            gGles.glBindTexture(GL_TEXTURE_2D, textures[which]);
            gGles.glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        gGles.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
    // The loop left its own program, texture, buffer and attribute set, so the device must not
    // rely on what it last bound.
    bench.device->InvalidateState();
}
} // namespace

BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGLDraws)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
