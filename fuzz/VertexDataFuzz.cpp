// Vertex-data layouts and conversions over arbitrary format tables, stream splits and counts: the
// layout update and resize between two layouts (every format pair, including the four-byte format
// and values outside the table), copies with a channel mask, default fill, byte swap, a caller's
// one-channel array copied into the data, and the strip walk over arbitrary indices.
//
// Input: for each of the two layouts a channel mask byte, four stream-mask bytes and eight
// (format, dimension) byte pairs; a 16-bit vertex count and a second one; a mask byte for the
// partial operations; then the bytes that fill the first layout's block. The rest of the input is
// read as 16-bit strip indices.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
struct FuzzLayout
{
    uint32_t mask = 0;
    VertexStreamMasks streams;
    VertexChannelFormats formats;

    explicit FuzzLayout(FuzzInput& in)
    {
        mask = in.Read(1);
        for (uint32_t& stream : streams.masks)
        {
            stream = in.Read(1);
        }
        for (ChannelFormat& entry : formats.entries)
        {
            entry.format = uint8_t(in.Read(1) % 8);
            entry.dimension = uint8_t(in.Read(1) % 8);
        }
    }
};

bool SilentFuzzConsole(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleHook(SilentFuzzConsole);
    FuzzInput in(data, size);
    const FuzzLayout first(in);
    const FuzzLayout second(in);
    const uint32_t count = in.Read(2) % 512;
    const uint32_t secondCount = in.Read(2) % 512;
    const uint32_t partMask = in.Read(1);

    VertexData vertices;
    vertices.Resize(count, first.mask, 0, first.streams, first.formats);
    size_t available = 0;
    const uint8_t* fill = in.Rest(available);
    if (vertices.GetDataPtr() != nullptr)
    {
        std::memcpy(vertices.GetDataPtr(), fill, std::min<size_t>(available, vertices.GetDataSize()));
        in.Skip(vertices.GetDataSize());
    }

    VertexData copy(vertices, partMask);
    copy.SwapBytes();
    copy.FillDefaults(partMask, secondCount, count);

    vertices.Resize(secondCount, second.mask, partMask, second.streams, second.formats);
    vertices.SwapBytes();

    // One caller array of arbitrary format and dimension copied into every channel it can reach.
    const int channel = int(partMask % kShaderChannelCount);
    const ChannelFormat& entry = second.formats[channel];
    const uint32_t elementBytes = GetChannelFormatSize(entry.format) * entry.dimension;
    std::vector<uint8_t> array(size_t(elementBytes) * vertices.GetVertexCount() + 1, 0x5A);
    const SingleChannelSource source =
        DescribeSingleChannelSource(array.data(), vertices.GetVertexCount(), channel, entry.format, entry.dimension);
    CopyChannels(vertices.GetVertexCount(), 0xFF, source.Layout(), source.data, vertices.GetLayout(),
                 vertices.GetDataPtr());

    size_t indexBytes = 0;
    const uint8_t* rest = in.Rest(indexBytes);
    std::vector<uint16_t> strip(indexBytes / 2);
    if (!strip.empty())
    {
        std::memcpy(strip.data(), rest, strip.size() * 2);
    }
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    AppendStripAsTriangles32(strip.data(), uint32_t(strip.size()), triangles);
    for (int32_t topology = -1; topology < 7; ++topology)
    {
        (void)GetPrimitiveCount(topology, uint32_t(strip.size()));
    }
    SetConsoleHook(nullptr);
    return 0;
}
