// 10,000 submesh draws cycling over four meshes of two submeshes each (positions, normals and
// texture coordinates) on the OpenGL ES 3 device over a 16 x 16 headless surface. Each draw fills
// the mesh's draw buffers (Mesh::FillDrawBuffers), takes the submesh's range and draws it through
// the device; against hand-written binding of the same GL buffers and attributes followed by
// glDrawElements. Each iteration ends with glFinish. Aim: the mesh path within 1.5x.
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/DrawBufferGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Times the engine's mesh draw path and equivalent bare GL calls on the same buffers, program and
// surface, so that the difference is the cost of the engine layers. A context built once, on first
// use, holds the GL surface, the device, the program and the meshes. The mesh case goes through
// the device for each draw, whereas the raw case looks up buffer names, offsets and ranges before
// timing and then only issues GL calls. Both walk meshes and submeshes in the same order. The raw
// case works behind the device's back, so it invalidates the device state before and after.
constexpr int kMeshDrawsPerIteration = 10000;
constexpr int kMeshDrawMeshCount = 4;

// One source serves both stages through the VERTEX and FRAGMENT sections. The uv sum uses the
// normal as well as the texture coordinate, which keeps all three attributes active; an attribute
// that the linker drops has location -1, which the raw case could not bind.
const char* const kMeshDrawBenchSource = "#version 300 es\n"
                                         "#ifdef VERTEX\n"
                                         "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\n"
                                         "in highp vec2 _glesMultiTexCoord0;\nout highp vec2 uv;\n"
                                         "void main() { uv = _glesMultiTexCoord0 + _glesNormal.xy;\n"
                                         "  gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                                         "#endif\n"
                                         "#ifdef FRAGMENT\n"
                                         "in highp vec2 uv;\nout lowp vec4 o;\n"
                                         "void main() { o = vec4(uv, 0.0, 1.0); }\n"
                                         "#endif\n";

// What the hand-written path binds for one mesh: its GL buffers and channel offsets.
struct RawMeshBinding
{
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei stride = 0;
    // Byte offsets into the bound vertex buffer, kept as integers because glVertexAttribPointer
    // takes them cast to a pointer.
    uintptr_t offsets[3] = {};
    DrawBuffersRange ranges[2];
};

// Members are destroyed in reverse order of declaration, so the program goes before the device and
// the device before the GL context they both need. Keep this order when adding members.
struct MeshDrawBenchContext
{
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(16, 16);
    std::unique_ptr<GfxDeviceGLES> device;
    std::unique_ptr<GlslGpuProgramGLES> program;
    ProgramBuildResult output;
    Mesh* meshes[kMeshDrawMeshCount] = {};
    // Stays false when the constructor returns early, and both cases then skip instead of using
    // null pointers.
    bool ready = false;

    MeshDrawBenchContext()
    {
        if (context == nullptr)
        {
            return;
        }
        // The device's program binary cache finds its folder through the file system.
        FileSystem::Create();
        // CreateGfxDeviceGLES30 receives no context argument, so the platform has to be in place
        // before the call.
        SetGLESPlatform(context.get());
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30()));
        if (device == nullptr)
        {
            return;
        }
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        RunInitCallbacks();
        // The meshes are created by class ID, so the engine classes must be started before the
        // first one is made.
        StartEngineClasses();
        // Building the program also fills output: its parameters are bound below, and its channel
        // bindings are used by each draw of the mesh case.
        program = std::make_unique<GlslGpuProgramGLES>(kMeshDrawBenchSource, output);
        if (!program->IsSupported())
        {
            return;
        }
        for (int i = 0; i < kMeshDrawMeshCount; ++i)
        {
            // The four meshes get 24, 36, 48 and 60 vertices, all multiples of 6, so each splits
            // evenly into two submeshes of whole triangles.
            meshes[i] = MakeMeshDrawBenchMesh(uint32_t(24 + 12 * i));
        }
        const int32_t viewport[4] = {0, 0, 16, 16};
        device->SetViewport(viewport);
        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex].program = program.get();
        stages[kShaderVertex].parameters = output.parameters.get();
        // The shaders are set once here; the mesh case's loop sets only buffers and draws.
        device->SetShadersThreadable(stages);
        ready = true;
    }

    // A small fan of tiny triangles, split into two submeshes, uploaded to the device.
    static Mesh* MakeMeshDrawBenchMesh(uint32_t vertexCount)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject, kCreateAndRegister));
        // The channels are laid out before any data is written, since the normals are later
        // written in place and need their channel to exist.
        mesh->SetVertexCountAndChannels(vertexCount, ChannelBit(kShaderChannelVertex) |
                                                         ChannelBit(kShaderChannelNormal) |
                                                         ChannelBit(kShaderChannelTexCoord0));
        std::vector<Vector3f> positions(vertexCount);
        std::vector<Vector2f> uvs(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            // x stays at or below 0.06 and y at or below 0.04. On a viewport 16 pixels wide, 0.06
            // spans 0.06 * 8 = 0.48 pixel, so filling pixels adds little to the measured time.
            positions[v] = Vector3f(float(v % 7) * 0.01f, float(v % 5) * 0.01f, 0.0f);
            uvs[v].x = float(v) / float(vertexCount);
            uvs[v].y = 0.5f;
        }
        mesh->SetVertices(positions.data(), vertexCount);
        mesh->SetUv(0, uvs.data(), vertexCount);
        MeshChannelPointer normals = mesh->GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
        const Vector3f up(0.0f, 0.0f, 1.0f);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            // Steps by the channel's stride rather than sizeof(Vector3f), because other channels
            // may lie between two normals.
            std::memcpy(normals.pointer + size_t(v) * normals.stride, &up, sizeof(up));
        }
        mesh->SetSubMeshCount(2, false);
        // Dividing by 6 first keeps the split on a triangle boundary: 36 vertices give 36 / 6 * 3
        // = 18 indices for submesh 0 and leave 18 for submesh 1.
        const uint32_t half = vertexCount / 6 * 3;
        std::vector<uint16_t> indices;
        for (uint32_t v = 0; v + 2 < vertexCount; v += 3)
        {
            indices.insert(indices.end(), {uint16_t(v), uint16_t(v + 1), uint16_t(v + 2)});
        }
        mesh->SetTriangles(indices.data(), half, 0, kMeshTopologyTriangles);
        mesh->SetTriangles(indices.data() + half, uint32_t(indices.size()) - half, 1, kMeshTopologyTriangles);
        // Has to follow all edits: the raw case takes its GL buffer names from the mesh's GPU
        // buffers.
        mesh->UploadBuffers();
        return mesh;
    }
};

// The static local is built by the first case that runs and shared by the other. Both cases call
// this before their timed loop, so the setup is not measured.
MeshDrawBenchContext& MeshDrawBench()
{
    static MeshDrawBenchContext bench;
    return bench;
}

void BM_MeshFillDrawBuffersAndDraw(benchmark::State& state)
{
    MeshDrawBenchContext& bench = MeshDrawBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context or program");
        return;
    }
    GfxDeviceGLES& device = *bench.device;
    const ShaderChannelBindings& bindings = *bench.output.channelBindings;
    for (auto _ : state)
    {
        device.BeginFrame();
        for (int draw = 0; draw < kMeshDrawsPerIteration; ++draw)
        {
            Mesh& mesh = *bench.meshes[draw % kMeshDrawMeshCount];
            MeshDrawBuffers record;
            // The source mask of the program's bindings tells the mesh which channels the draw
            // needs. A refusal ends the case with an error, so a run that draws nothing cannot
            // pass for a fast one.
            if (!mesh.FillDrawBuffers(record, bindings.sourceMask, nullptr, 0))
            {
                state.SkipWithError("FillDrawBuffers refused the mesh");
                return;
            }
            // Draws 0 to 3 take submesh 0 of meshes 0 to 3, draws 4 to 7 take submesh 1, and draw
            // 8 starts again. Neighbouring draws therefore never share a mesh, and buffers change
            // on each one.
            const DrawBuffersRange range = mesh.GetSubMeshForDrawing(uint32_t(draw / kMeshDrawMeshCount) & 1, false);
            device.DrawBuffers(record.indexBuffer, record.streams, record.streamCount, &range, 1, record.declaration,
                               bindings);
        }
        device.EndFrame();
        // Waits for the GL work to complete, so the iteration includes executing the draws and not
        // just queueing them.
        gGles.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kMeshDrawsPerIteration);
}

void BM_RawGLMeshBinding(benchmark::State& state)
{
    MeshDrawBenchContext& bench = MeshDrawBench();
    if (!bench.ready)
    {
        state.SkipWithError("no headless GL context or program");
        return;
    }
    // The calls below bypass the device, so its state is invalidated here and again at the end;
    // otherwise a later mesh case could rely on bindings that are no longer current.
    bench.device->InvalidateState();
    const GLuint program = bench.program->program;
    const GLint locations[3] = {gGles.glGetAttribLocation(program, "_glesVertex"),
                                gGles.glGetAttribLocation(program, "_glesNormal"),
                                gGles.glGetAttribLocation(program, "_glesMultiTexCoord0")};
    // locations, channels and components are parallel arrays: index c must mean the same attribute
    // in all three.
    const int channels[3] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTexCoord0};
    const GLint components[3] = {3, 3, 2};
    RawMeshBinding raw[kMeshDrawMeshCount];
    for (int i = 0; i < kMeshDrawMeshCount; ++i)
    {
        const Mesh& mesh = *bench.meshes[i];
        MeshVertexLayoutSnapshot layout;
        mesh.GetVertexLayoutSnapshot(layout);
        // All three offsets are applied to the buffer and stride of stream 0, so the channels must
        // all live in that stream. Moving one to another stream would require a second buffer
        // binding in the loop.
        const VertexStreamSource& stream = mesh.GetGpuVertexStream(0);
        // The downcasts hold because the buffers were created by the GLES device set up in the
        // context.
        raw[i].vertexBuffer = static_cast<const VertexBufferGLES*>(stream.buffer)->GetDataBuffer()->GetName();
        raw[i].indexBuffer = static_cast<const IndexBufferGLES*>(mesh.GetGpuIndexBuffer())->GetDataBuffer()->GetName();
        raw[i].stride = GLsizei(stream.stride);
        for (int c = 0; c < 3; ++c)
        {
            raw[i].offsets[c] = layout.channels[channels[c]].offset;
        }
        raw[i].ranges[0] = mesh.GetSubMeshForDrawing(0, false);
        raw[i].ranges[1] = mesh.GetSubMeshForDrawing(1, false);
    }
    gGles.glUseProgram(program);
    for (const GLint location : locations)
    {
        // The same attributes are used by each mesh, so enabling them once outside the loop is
        // enough.
        gGles.glEnableVertexAttribArray(GLuint(location));
    }
    for (auto _ : state)
    {
        for (int draw = 0; draw < kMeshDrawsPerIteration; ++draw)
        {
            const RawMeshBinding& mesh = raw[draw % kMeshDrawMeshCount];
            // glVertexAttribPointer records the buffer bound at the time of the call, so this
            // binding has to come first.
            gGles.glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
            for (int c = 0; c < 3; ++c)
            {
                gGles.glVertexAttribPointer(GLuint(locations[c]), components[c], GL_FLOAT, GL_FALSE, mesh.stride,
                                            reinterpret_cast<const void*>(mesh.offsets[c]));
            }
            gGles.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
            const DrawBuffersRange& range = mesh.ranges[(draw / kMeshDrawMeshCount) & 1];
            // GL_UNSIGNED_SHORT matches the uint16_t indices given to SetTriangles, and
            // firstIndexByte is an offset in bytes, not an index count.
            gGles.glDrawElements(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(uintptr_t(range.firstIndexByte)));
        }
        gGles.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kMeshDrawsPerIteration);
    bench.device->InvalidateState();
}
} // namespace

BENCHMARK(BM_MeshFillDrawBuffersAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGLMeshBinding)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
