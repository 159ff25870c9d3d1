// 10,000 draws alternating two programs, as alternating materials do: each runs
// SetShadersThreadable with a 192-byte vertex block and a 64-byte fragment block (twelve vectors
// and four vectors of values), then BeforeDrawCall, on the Metal device over the recording layer.
// Against a plain loop copying the same 256 bytes per draw into one 4 MiB buffer, and against the
// same copy into a buffer of the layer with the two stage bindings set on the frame's encoder, as
// any constant writer must set them (the like-for-like floor). Aim: within 2x of the latter.
#include "Platform/Metal/RecordingMetalShell.h"
#include "Runtime/GfxDevice/Metal/BufferMetalImpl.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kDraws = 10000;
constexpr int32_t kVertexBytes = 192;
constexpr int32_t kFragmentBytes = 64;

struct Material
{
    std::unique_ptr<GpuProgramMetal> vertex;
    std::unique_ptr<GpuProgramMetal> fragment;
    ProgramParamLayout vertexLayout;
    ProgramParamLayout fragmentLayout;
    std::vector<uint8_t> vertexValues;
    std::vector<uint8_t> fragmentValues;

    explicit Material(const std::string& prefix)
        : vertex(CreateMetalProgramFromSource(kShaderVertex, "vertex float4 vs(", "vs"))
        , fragment(CreateMetalProgramFromSource(kShaderFragment, "fragment half4 fs(", "fs"))
    {
        vertexLayout.AddConstantBuffer("VertexGlobals", kVertexBytes, 0);
        for (int i = 0; i < kVertexBytes / 16; ++i)
        {
            vertexLayout.AddVectorParam((prefix + "_V" + std::to_string(i)).c_str(), i * 16, 4, 0, 0, nullptr);
        }
        fragmentLayout.AddConstantBuffer("FragmentGlobals", kFragmentBytes, 0);
        for (int i = 0; i < kFragmentBytes / 16; ++i)
        {
            fragmentLayout.AddVectorParam((prefix + "_F" + std::to_string(i)).c_str(), i * 16, 4, 0, 0, nullptr);
        }
        vertexLayout.MakeReady();
        fragmentLayout.MakeReady();
        vertexValues.assign(size_t(vertexLayout.GetValueByteCount()), 1);
        fragmentValues.assign(size_t(fragmentLayout.GetValueByteCount()), 2);
    }

    // Built once, as a material keeps its bindings between draws.
    void Bind()
    {
        stages[kShaderVertex] = ShaderStageBinding{vertex.get(), &vertexLayout, vertexValues.data()};
        stages[kShaderFragment] = ShaderStageBinding{fragment.get(), &fragmentLayout, fragmentValues.data()};
    }

    void Apply(GfxDeviceMetal& device) const { device.SetShadersThreadable(stages); }

    ShaderStageBinding stages[kShaderTypeCount];
};

void BM_MetalConstantRing(benchmark::State& state)
{
    RecordingMetal::TestMetalShell shell(64, 32);
    std::unique_ptr<GfxDeviceMetal> device(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal()));
    Material materials[2] = {Material("_A"), Material("_B")};
    materials[0].Bind();
    materials[1].Bind();
    for (auto _ : state)
    {
        // One frame per iteration, its buffer committed and completed like the shell's.
        shell.PrepareFrame();
        device->BeginFrame();
        for (int draw = 0; draw < kDraws; ++draw)
        {
            materials[draw & 1].Apply(*device);
            device->BeforeDrawCall();
        }
        MetalEndRenderPass();
        shell.TeardownFrame();
        shell.GetDevice().DrainCompletions();
        shell.GetDevice().ClearRecords();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_PlainCopyIntoOneBuffer(benchmark::State& state)
{
    std::vector<uint8_t> buffer(4 * 1024 * 1024);
    uint8_t block[2][kVertexBytes + kFragmentBytes];
    std::memset(block[0], 1, sizeof(block[0]));
    std::memset(block[1], 2, sizeof(block[1]));
    for (auto _ : state)
    {
        size_t offset = 0;
        for (int draw = 0; draw < kDraws; ++draw)
        {
            if (offset + sizeof(block[0]) > buffer.size())
            {
                offset = 0;
            }
            std::memcpy(buffer.data() + offset, block[draw & 1], sizeof(block[0]));
            offset += sizeof(block[0]);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

// The copy of each draw's 256 bytes into a 64-byte aligned block of one layer buffer, bound for
// both stages on the frame's encoder, frames run as above.
void BM_PlainCopyAndBind(benchmark::State& state)
{
    RecordingMetal::TestMetalShell shell(64, 32);
    std::unique_ptr<GfxDeviceMetal> device(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal()));
    MetalApi::Buffer* buffer = CreateMetalBuffer(MetalGetDevice(), nullptr, 4 * 1024 * 1024);
    uint8_t* contents = static_cast<uint8_t*>(buffer->GetContents());
    const size_t length = buffer->GetLength();
    uint8_t block[2][kVertexBytes + kFragmentBytes];
    std::memset(block[0], 1, sizeof(block[0]));
    std::memset(block[1], 2, sizeof(block[1]));
    for (auto _ : state)
    {
        shell.PrepareFrame();
        device->BeginFrame();
        MetalEnsureRenderPass();
        MetalApi::RenderCommandEncoder* encoder = MetalCurrentEncoder();
        size_t offset = 0;
        for (int draw = 0; draw < kDraws; ++draw)
        {
            if (offset + sizeof(block[0]) > length)
            {
                offset = 0;
            }
            std::memcpy(contents + offset, block[draw & 1], sizeof(block[0]));
            encoder->SetVertexBuffer(buffer, offset, 0);
            encoder->SetFragmentBuffer(buffer, offset + kVertexBytes, 0);
            offset += sizeof(block[0]);
        }
        benchmark::ClobberMemory();
        MetalEndRenderPass();
        shell.TeardownFrame();
        shell.GetDevice().DrainCompletions();
        shell.GetDevice().ClearRecords();
    }
    buffer->Release();
    state.SetItemsProcessed(state.iterations() * kDraws);
}
} // namespace

BENCHMARK(BM_MetalConstantRing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCopyIntoOneBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCopyAndBind)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
