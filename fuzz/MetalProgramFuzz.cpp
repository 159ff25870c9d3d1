// Metal program texts and parameter layouts from arbitrary bytes: a text of any length through
// CreateGpuProgram on the Metal device over the recording layer, then a layout of constants (any
// offset, type, width) and textures (any unit) applied with SetShadersThreadable and BeforeDrawCall.
// Constant writes must stay inside their block: the bytes around it keep a canary.
#include "FuzzInput.h"
#include "Platform/Metal/RecordingMetalShell.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kCanary = 0xA5;
constexpr int32_t kWindowBefore = 16 * 1024;
constexpr int32_t kWindowAfter = 48 * 1024;

struct MetalFuzzWorld
{
    RecordingMetal::TestMetalShell shell{16, 16};
    std::unique_ptr<GfxDeviceMetal> device;

    MetalFuzzWorld()
    {
        RegisterGpuProgramCreatorMetal();
        device.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal()));
        shell.PrepareFrame();
        device->BeginFrame();
    }
};

MetalFuzzWorld& World()
{
    static MetalFuzzWorld world;
    return world;
}

const char* const kNames[] = {"_FuzzA", "_FuzzB", "_FuzzC", "_FuzzD", "_FuzzE", "_FuzzF", "_FuzzG", "_FuzzH"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MetalFuzzWorld& world = World();
    FuzzInput in(data, size);
    const bool vertex = (in.Read(1) & 1) != 0;
    size_t rest = 0;
    in.Rest(rest);
    const size_t textLength = std::min<size_t>(in.Read(2), rest);
    size_t available = 0;
    const uint8_t* textBytes = in.Rest(available);
    std::string text(reinterpret_cast<const char*>(textBytes), std::min(textLength, available));
    in.Skip(textLength);
    text.insert(0, vertex ? "metal_vs" : "metal_fs");

    ProgramBuildResult output;
    GpuProgram* program = world.device->CreateGpuProgram(text, output);
    if (program == nullptr)
    {
        __builtin_trap(); // a Metal text always gives a program on renderer 16
    }

    ProgramParamLayout layout;
    layout.AddConstantBuffer("FuzzGlobals", int32_t(in.Read(2) % 4096), 0);
    const uint32_t constants = in.Read(1) % 8;
    for (uint32_t i = 0; i < constants; ++i)
    {
        const int32_t offset = int32_t(int16_t(in.Read(2)));
        const uint8_t type = uint8_t(in.Read(1) % 8);
        const int32_t width = int32_t(in.Read(1) % 8);
        if ((in.Read(1) & 1) != 0)
        {
            layout.AddMatrixParam(offset, width, kNames[i], width, type, 0, nullptr);
        }
        else
        {
            layout.AddVectorParam(kNames[i], offset, width, type, 0, nullptr);
        }
    }
    const uint32_t textures = in.Read(1) % 4;
    for (uint32_t i = 0; i < textures; ++i)
    {
        const int32_t unit = int32_t(int8_t(in.Read(1)));
        layout.AddTextureParam(kNames[7 - i], unit, int32_t(int8_t(in.Read(1))), 2, nullptr);
    }
    layout.MakeReady();
    std::vector<uint8_t> values(size_t(layout.GetValueByteCount()));
    const uint8_t* valueBytes = in.Rest(available);
    if (!values.empty() && available > 0)
    {
        std::memcpy(values.data(), valueBytes, std::min(available, values.size()));
    }

    // The canary covers every byte a constant of this layout could reach (offsets below 32 KiB in a
    // block of at most 4 KiB), on both sides of where the block will start.
    ConstantBufferRingMetal& ring = MetalConstantRing();
    const int32_t slot = ring.current;
    const int32_t blockStart = ring.writeOffset + ring.blockSize;
    const int32_t windowStart = std::max(blockStart - kWindowBefore, 0);
    const int32_t windowEnd = std::min(blockStart + kWindowAfter, kMetalConstantBufferSize);
    if (ring.contents != nullptr && windowStart < windowEnd)
    {
        std::memset(ring.contents + windowStart, kCanary, size_t(windowEnd - windowStart));
    }
    ShaderStageBinding stages[kShaderTypeCount];
    const int32_t type = static_cast<GpuProgramMetal*>(program)->GetShaderType();
    stages[type] = ShaderStageBinding{program, &layout, values.data()};
    world.device->SetShadersThreadable(stages);
    if (ring.contents != nullptr && ring.current == slot && ring.writeOffset == blockStart &&
        !world.device->IsConstantBlockRefused())
    {
        for (int32_t i = windowStart; i < windowEnd; ++i)
        {
            const bool inBlock = i >= ring.writeOffset && i < ring.writeOffset + ring.blockSize;
            if (!inBlock && ring.contents[i] != kCanary)
            {
                __builtin_trap();
            }
        }
    }
    world.device->BeforeDrawCall();
    ShaderStageBinding none[kShaderTypeCount];
    world.device->SetShadersThreadable(none);
    world.device->DestroyGpuProgram(program);
    return 0;
}
