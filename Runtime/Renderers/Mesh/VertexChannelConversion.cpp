// Copying vertex channels between layouts, converting component formats.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Renderers/Mesh/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// One channel's walk through both blocks. The pointers start at the channel's bytes in the first
// vertex and advance by the strides. `converted` is at most `destinationDimension`, and both are
// at most 4, which the four-element buffers below rely on.
struct ChannelRun
{
    const uint8_t* source;
    uint32_t sourceStride;
    uint8_t* destination;
    uint32_t destinationStride;
    uint32_t converted; // components converted
    uint32_t destinationDimension;
};

// Wider components are read with memcpy, so the channel's address needs no alignment.
float ReadVertexComponent(const uint8_t* p, uint8_t format)
{
    switch (format)
    {
        case kChannelFormatFloat16:
        {
            uint16_t half;
            std::memcpy(&half, p, sizeof(half));
            return HalfToFloat(half);
        }
        case kChannelFormatColor:
            return float(*p) / 255.0f;
        case kChannelFormatByte:
            // 127 reads as about 1, and -128 as slightly less than -1, since nothing is clamped
            // here.
            return float(int8_t(*p)) * 0.007874016f;
        default:
        {
            float value;
            std::memcpy(&value, p, sizeof(value));
            return value;
        }
    }
}

// Clamped to 0..1, scaled, rounded half up by truncation; NaN gives 0.
uint8_t FloatToColorByte(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, lands here too.
    if (!(value > 0.0f))
    {
        return 0;
    }
    if (value >= 1.0f)
    {
        return 255;
    }
    // 0.5 becomes 127.5 + 0.5 = 128.
    return uint8_t(value * 255.0f + 0.5f);
}

// Clamped below at -1; above 1 gives 127; NaN gives 0.
int8_t FloatToSignedByte(float value)
{
    // Has to come first: NaN would pass through the comparisons below and reach the integer cast,
    // where the result is undefined.
    if (std::isnan(value))
    {
        return 0;
    }
    if (value > 1.0f)
    {
        return 127;
    }
    value = std::max(value, -1.0f);
    // floor, not truncation, because negative values must round the same way: -1 gives -126.5,
    // which floors to -127 but would truncate to -126.
    return int8_t(std::floor(value * 127.0f + 0.5f));
}

// Writes only this channel's bytes in each vertex, as the rest of the stride can belong to other
// channels.
void ZeroRun(const ChannelRun& run, uint32_t vertexCount, uint32_t bytes)
{
    uint8_t* d = run.destination;
    for (uint32_t v = 0; v < vertexCount; ++v, d += run.destinationStride)
    {
        std::memset(d, 0, bytes);
    }
}

// Needs no knowledge of the format beyond its size. Two floats copied into a channel of three give
// 8 bytes copied and 4 zeroed; four floats copied into two just lose the last two.
void CopySameFormat(const ChannelRun& run, uint32_t vertexCount, uint32_t componentSize)
{
    const uint32_t copied = run.converted * componentSize;
    const uint32_t zeroed = run.destinationDimension * componentSize - copied;
    const uint8_t* s = run.source;
    uint8_t* d = run.destination;
    for (uint32_t v = 0; v < vertexCount; ++v, s += run.sourceStride, d += run.destinationStride)
    {
        std::memcpy(d, s, copied);
        if (zeroed != 0)
        {
            std::memset(d + copied, 0, zeroed);
        }
    }
}

// Components the source lacks stay at the 0 they start with, so two halves written to three floats
// give x, y, 0.
void ConvertToFloat(const ChannelRun& run, uint32_t vertexCount, uint8_t sourceFormat)
{
    const uint32_t sourceSize = GetChannelFormatSize(sourceFormat);
    const uint8_t* s = run.source;
    uint8_t* d = run.destination;
    for (uint32_t v = 0; v < vertexCount; ++v, s += run.sourceStride, d += run.destinationStride)
    {
        float values[4] = {};
        for (uint32_t c = 0; c < run.converted; ++c)
        {
            values[c] = ReadVertexComponent(s + c * sourceSize, sourceFormat);
        }
        std::memcpy(d, values, run.destinationDimension * sizeof(float));
    }
}

// The byte-sized counterpart: `convert` makes one byte of each float, and missing components
// become 0. A signed result keeps its bit pattern through the cast to uint8_t.
template <class Convert>
void ConvertFromFloat(const ChannelRun& run, uint32_t vertexCount, Convert convert)
{
    const uint8_t* s = run.source;
    uint8_t* d = run.destination;
    for (uint32_t v = 0; v < vertexCount; ++v, s += run.sourceStride, d += run.destinationStride)
    {
        uint8_t bytes[4] = {};
        for (uint32_t c = 0; c < run.converted; ++c)
        {
            float value;
            std::memcpy(&value, s + c * sizeof(float), sizeof(value));
            bytes[c] = uint8_t(convert(value));
        }
        std::memcpy(d, bytes, run.destinationDimension);
    }
}
} // namespace

// Handles one channel at a time, so source and destination may split their streams differently.
// Neither block's size is known here; the caller must make sure that both hold `vertexCount`
// vertices in their layouts.
void CopyChannels(uint32_t vertexCount, uint32_t mask, VertexLayoutRef source, const uint8_t* sourceData,
                  VertexLayoutRef destination, uint8_t* destinationData)
{
    if (sourceData == nullptr || destinationData == nullptr || vertexCount == 0)
    {
        return;
    }
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& from = source.channels[channel];
        const ChannelInfo& to = destination.channels[channel];
        if ((mask & ChannelBit(channel)) == 0 || from.dimension == 0 || to.dimension == 0)
        {
            continue;
        }
        const StreamInfo& fromStream = source.streams[from.stream];
        const StreamInfo& toStream = destination.streams[to.stream];
        ChannelRun run{sourceData + fromStream.offset + from.offset,
                       fromStream.stride,
                       destinationData + toStream.offset + to.offset,
                       toStream.stride,
                       std::min<uint32_t>(std::min<uint32_t>(from.dimension, to.dimension), 4),
                       std::min<uint32_t>(to.dimension, 4)};
        const uint32_t destinationSize = GetChannelFormatSize(to.format);
        // The size test sends two equal but unknown formats to the error branch instead of a copy
        // of no bytes.
        if (from.format == to.format && destinationSize != 0)
        {
            CopySameFormat(run, vertexCount, destinationSize);
        }
        else if (to.format == kChannelFormatFloat &&
                 (from.format == kChannelFormatFloat16 || from.format == kChannelFormatColor ||
                  from.format == kChannelFormatByte))
        {
            ConvertToFloat(run, vertexCount, from.format);
        }
        else if (from.format == kChannelFormatFloat && to.format == kChannelFormatColor)
        {
            ConvertFromFloat(run, vertexCount, FloatToColorByte);
        }
        else if (from.format == kChannelFormatFloat && to.format == kChannelFormatByte)
        {
            ConvertFromFloat(run, vertexCount, FloatToSignedByte);
        }
        else
        {
            // Float to half ends here, as do conversions between the two byte formats. A
            // destination format outside the size table has size 0, so nothing is then written.
            ErrorString("Unsupported conversion of vertex formats");
            // Zeros rather than whatever the block held, so no uninitialised byte reaches a reader.
            ZeroRun(run, vertexCount, destinationSize * to.dimension);
        }
    }
}
