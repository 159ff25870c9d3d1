/*
 * Builds a Metal device over a recording shell, so that a test can draw and then read back the
 * passes, draws and descriptors that were recorded. The base fixture makes the shell and device
 * and opens a frame; the drawing fixture adds programs, buffers, a vertex declaration and a bound
 * back buffer, so a bare Draw() already has its inputs. Tests then look at the last pass and its
 * last draw. Teardown runs from the top down: buffers and programs, then the device, then the
 * shell.
 */
#pragma once

// The Metal device over the test shell's recording layer, with the back buffer bound on request.

#include "Platform/Metal/RecordingMetalShell.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MetalTesting
{
using namespace MetalApi;
using namespace RecordingMetal;

// Holds the last rectangle passed to the setWindowRect service; -1 means no call has come yet.
// SetUp leaves it alone, so values carry over between tests in one process.
inline int gWindowRect[4] = {-1, -1, -1, -1};

struct MetalDeviceFixture : ::testing::Test
{
    // Declared before the device so that implicit destruction, which runs in reverse order, also
    // drops the device first.
    std::unique_ptr<TestMetalShell> shell = std::make_unique<TestMetalShell>(64, 32);
    std::unique_ptr<GfxDeviceMetal> device;

    void SetUp() override
    {
        // Starts from the current services and replaces one entry, so the rest keep their values.
        // The lambda captures nothing and therefore reports through the global.
        MetalShellServices services = GetMetalShellServices();
        services.setWindowRect = [](int x, int y, int w, int h)
        {
            gWindowRect[0] = x;
            gWindowRect[1] = y;
            gWindowRect[2] = w;
            gWindowRect[3] = h;
        };
        SetMetalShellServices(services);
        device.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal()));
        ASSERT_NE(device, nullptr);
        shell->PrepareFrame();
        device->BeginFrame();
        // Drops what device creation and BeginFrame recorded, so later records stem from work done
        // after this point.
        shell->GetDevice().ClearRecords();
    }

    void TearDown() override
    {
        // The device goes while the shell beneath it still exists.
        device.reset();
        shell.reset();
    }

    const std::vector<RenderPassRecord>& Passes() { return shell->GetDevice().GetRenderPasses(); }

    RecordingTexture* NewTexture(PixelFormat format, uint32_t width, uint32_t height, uint32_t samples = 1,
                                 uint32_t levels = 1)
    {
        TextureDescriptor desc;
        desc.pixelFormat = format;
        desc.width = width;
        desc.height = height;
        desc.sampleCount = samples;
        desc.mipmapLevelCount = levels;
        return static_cast<RecordingTexture*>(shell->GetDevice().NewTextureWithDescriptor(desc));
    }

    void BindBackBuffer()
    {
        RenderTargetBinding binding;
        binding.color[0] = device->GetBackBufferColorSurface();
        binding.colorCount = 1;
        binding.depth = device->GetBackBufferDepthSurface();
        device->SetRenderTargets(binding);
    }
};

// A colour or depth record over textures made for it; the record owns their references.
struct OwnedSurface
{
    MetalSurfaceRecord record;

    ~OwnedSurface()
    {
        ReleaseAndClear(record.primaryTexture);
        ReleaseAndClear(record.secondaryTexture);
    }
};

inline constexpr const char* kVertexSource = "vertex float4 vs_main(uint id [[vertex_id]]) { return 0; }";
inline constexpr const char* kFragmentSource = "fragment half4 fs_main() { return 1; }";

// Counts whole-line matches only; a line that merely contains the text adds nothing.
inline int CountLines(const ScopedReportCapture& capture, const std::string& text)
{
    int count = 0;
    for (const std::string& line : capture.GetConsoleLines())
    {
        count += line == text ? 1 : 0;
    }
    return count;
}

// A device with programs, a depth state and one position-only mesh (float3 on stream 0).
struct MetalDrawFixture : MetalDeviceFixture
{
    GpuProgramMetal* vertexProgram = nullptr;
    GpuProgramMetal* fragmentProgram = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* positionOnly = nullptr;
    ShaderChannelBindings positionBinding; // generic attribute 0 reads the position

    void SetUp() override
    {
        MetalDeviceFixture::SetUp();
        vertexProgram = CreateMetalProgramFromSource(kShaderVertex, kVertexSource, "vs_main");
        fragmentProgram = CreateMetalProgramFromSource(kShaderFragment, kFragmentSource, "fs_main");
        ASSERT_NE(vertexProgram, nullptr);
        ASSERT_NE(fragmentProgram, nullptr);
        // Twelve vertices of three floats make 144 bytes, which matches the 12-byte default stride
        // in Draw.
        const float positions[12 * 3] = {};
        vertices = device->CreateVertexBuffer();
        device->UpdateVertexBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
        // Six indices form two triangles over vertices 0 to 3; the other six are zero. The default
        // range in Draw uses just the first six, hence its vertexCount of 4.
        const uint16_t indexData[12] = {0, 1, 2, 2, 1, 3};
        indices = device->CreateIndexBuffer();
        device->UpdateIndexBuffer(indices, 0, 0, sizeof(indexData), indexData, 0);
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        positionOnly = device->GetVertexDeclaration(layout);
        positionBinding.Bind(kShaderChannelVertex, 12);
        UsePrograms(vertexProgram, fragmentProgram);
        if (SetsDepthState())
        {
            device->SetDepthState(device->CreateDepthState(DepthStateDesc{}));
        }
        BindBackBuffer();
    }

    // SetUp asks this after construction, so an override in a derived fixture takes effect;
    // returning false skips creating and setting the depth state.
    virtual bool SetsDepthState() const { return true; }

    // The buffers are deleted through the device, so the base teardown, which destroys it, has to
    // come last.
    void TearDown() override
    {
        device->DeleteVertexBuffer(vertices);
        device->DeleteIndexBuffer(indices);
        delete vertexProgram;
        delete fragmentProgram;
        MetalDeviceFixture::TearDown();
    }

    // Stages other than vertex and fragment keep their default binding.
    void UsePrograms(GpuProgram* vertex, GpuProgram* fragment)
    {
        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex].program = vertex;
        stages[kShaderFragment].program = fragment;
        device->SetShadersThreadable(stages);
    }

    // Null arguments select the fixture's own data. With null ranges there is a single range
    // behind the pointer, so rangeCount must not exceed 1 then; a test that needs more passes its
    // own array. Passing false for indexed hands the device a null index buffer.
    void Draw(int32_t rangeCount = 1, const DrawBuffersRange* ranges = nullptr, uint32_t stride = 12,
              VertexDeclaration* declaration = nullptr, const ShaderChannelBindings* bindings = nullptr,
              bool indexed = true)
    {
        DrawBuffersRange one;
        one.indexCount = 6;
        one.vertexCount = 4;
        VertexStreamSource stream{vertices, stride};
        device->DrawBuffers(indexed ? indices : nullptr, &stream, 1, ranges != nullptr ? ranges : &one, rangeCount,
                            declaration != nullptr ? declaration : positionOnly,
                            bindings != nullptr ? *bindings : positionBinding);
    }

    // Needs at least one recorded pass, since back() on an empty vector is undefined; the two
    // accessors below also need a draw in that pass.
    const std::vector<DrawRecord>& Draws() { return Passes().back().draws; }

    const RenderPipelineDescriptor& LastPipeline()
    {
        // The cast relies on the recording layer having created the state object, which holds when
        // the draw came through this shell.
        return static_cast<RecordingPipelineState*>(Draws().back().pipeline)->GetDescriptor();
    }

    const DepthStencilDescriptor& LastDepthStencil()
    {
        return static_cast<RecordingDepthStencilState*>(Draws().back().depthStencil)->GetDescriptor();
    }
};
} // namespace MetalTesting
