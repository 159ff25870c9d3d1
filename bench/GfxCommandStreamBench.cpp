// The per-draw command mix of a sprite frame, 100,000 draws: blend, depth and raster states, the
// world matrix, the shaders with 192 + 64 bytes of values and one texture, then one range of one
// vertex stream. Written into the 8 MiB ring and executed by a real render thread on the recording
// test device (call logging off) until Cmd_FinishRendering returns, against the same calls made
// directly on a recording test device. Aim: under 3x per draw.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The shader values alone come to 256 bytes a draw, or 25.6 MB an iteration. That is over three
// times the ring, so the writer depends on the worker draining it meanwhile.
constexpr int kDraws = 100000;
constexpr uint32_t kRingSize = 0x800000;
constexpr int32_t kVertexValueBytes = 192;
constexpr int32_t kFragmentValueBytes = 64;

// The values one draw sends, shared by both paths.
struct DrawValues
{
    DrawValues()
    {
        world.SetIdentity();
        // The 256 bytes take the values 0 to 255 once each.
        for (size_t i = 0; i < sizeof(shaderValues); ++i)
        {
            shaderValues[i] = uint8_t(i);
        }
        range.vertexCount = 4;
        range.topology = kPrimitiveQuads;
    }

    Matrix4x4f world;
    // The vertex values come first and the fragment values start at byte 192. Both paths split the
    // array there.
    uint8_t shaderValues[kVertexValueBytes + kFragmentValueBytes];
    DrawBuffersRange range;
    ShaderChannelBindings bindings;
};

// Each value is the address of a field's data, in the order of the command's fields; fields not
// given stay null. `id` must be in the command table, and there may be no more than
// kMaxGfxCommandFields values.
void WriteFields(ThreadedStreamBuffer& stream, uint32_t id, std::initializer_list<const void*> values)
{
    const void* list[kMaxGfxCommandFields] = {};
    int i = 0;
    for (const void* value : values)
    {
        list[i++] = value;
    }
    WriteGfxCommandFields(stream, *FindGfxCommandInfo(id), list);
}

void BM_ThreadedCommandStream(benchmark::State& state)
{
    RegisterTestGfxDevice(11);
    // Set as the default before Startup, because the worker's device does not exist yet.
    TestGfxDevice::SetDefaultCallLogging(false);
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, kRingSize);
    // The worker keeps using the ring, so the ring is declared first and outlives it.
    auto worker = std::make_unique<GfxDeviceWorker>(4, &ring);
    GfxDevice* device = worker->Startup(11, true, false);
    if (device == nullptr)
    {
        state.SkipWithError("no recording test device");
        return;
    }
    ThreadedResources resources(*device);
    GfxProxyMode serializing;
    // Resource creation goes through the same ring as the draws, so the worker meets the resources
    // before the commands that use them.
    serializing.stream = &ring;
    ThreadedDeviceState* blend = resources.CreateBlendState(serializing, BlendStateDesc());
    ThreadedDeviceState* depth = resources.CreateDepthState(serializing, DepthStateDesc());
    ThreadedDeviceState* raster = resources.CreateRasterState(serializing, RasterStateDesc());
    ThreadedVertexBuffer* vertices = resources.CreateVertexBuffer(serializing);
    const std::vector<uint8_t> quad(4 * 24, 0);
    resources.UpdateVertexBuffer(serializing, vertices, 0, 0, quad.size(), quad.data(), 0);
    ThreadedVertexDeclaration* declaration = resources.GetVertexDeclaration(serializing, VertexChannelLayout());
    // The command has to be submitted before the wait, or the worker would never see it and no
    // reply would come.
    const auto finish = [&]
    {
        WriteFields(ring, Cmd_FinishRendering, {});
        ring.SubmitWrites();
        worker->WaitForReply();
    };
    // Waits until the set-up commands are done, so they do not count in the first iteration.
    finish();

    const DrawValues values;
    // The six sizes fill bytes 96 to 119, the end of the record. They must match the value blocks
    // written after the command: 192 and 64 bytes, then four empty stages.
    uint8_t shaders[120] = {};
    const int32_t sizes[6] = {kVertexValueBytes, kFragmentValueBytes, 0, 0, 0, 0};
    std::memcpy(shaders + 96, sizes, sizeof(sizes));
    // Holds the same arguments as the SetTexture call in BM_DirectCalls: 1, 0, 0 at the start and
    // texture id 7 at byte 16. The rest stays zero.
    uint8_t texture[32] = {};
    const int32_t unit[3] = {1, 0, 0};
    const int64_t textureID = 7;
    std::memcpy(texture, unit, sizeof(unit));
    std::memcpy(texture + 16, &textureID, 8);
    // The counts at byte 8 announce one stream record and one range, which have to follow the
    // command. The declaration pointer is at byte 16 and the bindings start at 24, so they may
    // take up to 40 bytes.
    uint8_t draw[64] = {};
    const int32_t counts[2] = {1, 1};
    const void* declarationRecord = declaration;
    std::memcpy(draw + 8, counts, 8);
    std::memcpy(draw + 16, &declarationRecord, 8);
    std::memcpy(draw + 24, &values.bindings, sizeof(values.bindings));
    // The buffer pointer takes 8 bytes and the stride 4, with 4 left zero. Four vertices of 24
    // bytes make up the 96 bytes uploaded above.
    uint8_t streamRecord[16] = {};
    const void* vertexRecord = vertices;
    const uint32_t stride = 24;
    std::memcpy(streamRecord, &vertexRecord, 8);
    std::memcpy(streamRecord + 8, &stride, 4);
    const float alphaRef = 0.5f;

    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // State records are sent as pointers, so the field data is the pointer variable
            // itself, hence &blend and not blend.
            WriteFields(ring, Cmd_SetBlendState, {&blend, &alphaRef});
            WriteFields(ring, Cmd_SetDepthState, {&depth});
            WriteFields(ring, Cmd_SetRasterState, {&raster});
            WriteFields(ring, Cmd_SetWorldMatrix, {&values.world});
            WriteFields(ring, Cmd_SetShadersMainThread, {shaders});
            // These blocks belong to the command just written and are read in stream order, so
            // nothing may be written between them.
            ring.WriteData(values.shaderValues, kVertexValueBytes, 4);
            ring.WriteData(values.shaderValues + kVertexValueBytes, kFragmentValueBytes, 4);
            WriteFields(ring, Cmd_SetTexture, {texture});
            WriteFields(ring, Cmd_DrawBuffers, {draw});
            ring.WriteData(streamRecord, 16, 8);
            ring.WriteData(&values.range, sizeof(values.range), 4);
            // Submitting after each draw lets the worker execute while this thread goes on
            // writing.
            ring.SubmitWrites();
        }
        // Inside the timed loop, so an iteration ends only when the worker has executed all its
        // draws.
        finish();
    }
    // An inverted rate is time divided by count: an iteration of 50 ms would show as 500 ns a
    // draw.
    state.counters["per_draw"] = benchmark::Counter(double(kDraws) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Reported because the two threads overlap only when there is more than one core to run them.
    state.counters["cores"] = double(std::thread::hardware_concurrency());

    // The buffer is deleted while the worker still takes commands. Cmd_Quit comes last in the
    // stream, and the worker is destroyed only after its reply, before the ring and the resources
    // go out of scope.
    resources.DeleteVertexBuffer(serializing, vertices);
    WriteFields(ring, Cmd_Quit, {});
    ring.SubmitWrites();
    worker->WaitForReply();
    worker.reset();
    RegisterRealGfxDeviceCreator(11, nullptr);
}

void BM_DirectCalls(benchmark::State& state)
{
    TestGfxDevice device;
    // Uses the same device kind, 11, as the threaded benchmark.
    device.SetDeviceKind(11, true, false, true);
    device.SetCallLogging(false);
    const InternedBlendState* blend = device.CreateBlendState(BlendStateDesc());
    const InternedDepthState* depth = device.CreateDepthState(DepthStateDesc());
    const InternedRasterState* raster = device.CreateRasterState(RasterStateDesc());
    VertexBuffer* vertices = device.CreateVertexBuffer();
    const std::vector<uint8_t> quad(4 * 24, 0);
    device.UpdateVertexBuffer(vertices, 0, 0, quad.size(), quad.data(), 0);
    VertexDeclaration* declaration = device.GetVertexDeclaration(VertexChannelLayout());
    const DrawValues values;
    VertexStreamSource source;
    source.buffer = vertices;
    source.stride = 24;

    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            device.SetBlendState(blend, 0.5f);
            device.SetDepthState(depth);
            device.SetRasterState(raster);
            device.SetWorldMatrix(values.world);
            // Only the vertex and fragment stages get values, as in the size table of the threaded
            // path.
            ShaderStageBinding stages[kShaderTypeCount];
            stages[0].values = values.shaderValues;
            stages[1].values = values.shaderValues + kVertexValueBytes;
            device.SetShadersThreadable(stages);
            device.SetTexture(1, 0, 0, 7, 0, 0.0f);
            device.DrawBuffers(nullptr, &source, 1, &values.range, 1, declaration, values.bindings);
        }
        device.FinishRendering();
        benchmark::ClobberMemory();
    }
    state.counters["per_draw"] = benchmark::Counter(double(kDraws) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    device.DeleteVertexBuffer(vertices);
}
} // namespace

// Wall-clock time is used because the default, the CPU time of the main thread, would leave out
// the work of the render thread.
BENCHMARK(BM_ThreadedCommandStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
