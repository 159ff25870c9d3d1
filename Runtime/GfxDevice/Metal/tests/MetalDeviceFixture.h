#pragma once

// The Metal device over the test shell's recording layer, with the back buffer bound on request.

#include "Platform/Metal/RecordingMetalShell.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include <gtest/gtest.h>

#include <memory>

namespace MetalTesting
{
using namespace MetalApi;
using namespace RecordingMetal;

inline int gWindowRect[4] = {-1, -1, -1, -1};

struct MetalDeviceFixture : ::testing::Test
{
    std::unique_ptr<TestMetalShell> shell = std::make_unique<TestMetalShell>(64, 32);
    std::unique_ptr<GfxDeviceMetal> device;

    void SetUp() override
    {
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
        shell->GetDevice().ClearRecords();
    }

    void TearDown() override
    {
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
} // namespace MetalTesting
