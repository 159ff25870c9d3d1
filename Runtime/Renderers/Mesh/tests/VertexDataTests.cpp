/*
 * Tests the CPU-side vertex block: how channels are packed into streams, how values survive a
 * change of layout, and how components are converted between formats. The layout tests compare
 * offsets, strides and sizes with numbers worked out by hand. The resize tests write a byte
 * pattern and compare old and new blocks through their own channel pointers. The conversion test
 * wraps plain byte vectors as single-channel sources and calls CopyChannels on them directly. A
 * ScopedReportCapture collects the reports where a refusal or an unsupported pair is expected.
 */
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Renderers/Mesh/VertexData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Bit n selects channel n: 0x01 position, 0x02 normal, 0x08 the first texture coordinates. Colour
// (0x04) is absent, so the packing has to close up over a missing channel.
constexpr uint32_t kPosNormalUv = 0x01 | 0x02 | 0x08;

// Gives the raw bytes of typed values in the machine's own byte order. Comparing bytes is stricter
// than comparing floats: it tells -0.0f from 0.0f.
template <class T>
std::vector<uint8_t> BytesOf(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// Fills every channel of the vertex data with values that depend on vertex and byte position.
void FillPattern(VertexData& data)
{
    uint8_t* bytes = data.GetDataPtr();
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
    {
        // The factor is odd, so a value returns only after 256 bytes. The blocks filled in these
        // tests have 60 and 80 bytes and thus hold no value twice, which means a misplaced byte
        // cannot match by chance.
        bytes[i] = uint8_t(i * 7 + 3);
    }
}

float ReadFloat(const uint8_t* p)
{
    float value;
    // memcpy reads the float without asking for alignment and without breaking the aliasing rules,
    // as a pointer cast could.
    std::memcpy(&value, p, sizeof(value));
    return value;
}
} // namespace

TEST(VertexDataLayout, DefaultLayoutPacksChannelsInOrder)
{
    ChannelInfo channels[kShaderChannelCount] = {};
    // Position takes 12 bytes, the normal 12 and the texture coordinates 8, hence offsets 0, 12
    // and 24 and a size of 32. A dimension of 0 marks a channel that is not there.
    EXPECT_EQ(BuildChannelLayoutForMask(kPosNormalUv, nullptr, channels), 32u);
    EXPECT_EQ(channels[kShaderChannelVertex].offset, 0);
    EXPECT_EQ(channels[kShaderChannelNormal].offset, 12);
    EXPECT_EQ(channels[kShaderChannelTexCoord0].offset, 24);
    EXPECT_EQ(channels[kShaderChannelTexCoord0].dimension, 2);
    EXPECT_EQ(channels[kShaderChannelColor].dimension, 0);

    uint8_t offsets[kShaderChannelCount] = {};
    EXPECT_EQ(GetVertexSizeForMask(kPosNormalUv, nullptr, offsets), 32u);
    EXPECT_EQ(offsets[kShaderChannelTexCoord0], 24);

    VertexData data;
    data.Resize(4, kPosNormalUv, 0, kDefaultStreamMasks, DefaultChannelFormats);
    EXPECT_EQ(data.GetStream(0).stride, 32);
    EXPECT_EQ(data.GetStream(0).channelMask, kPosNormalUv);
    EXPECT_EQ(data.GetVertexSize(), 32u);
    EXPECT_EQ(data.GetDataSize(), 128u);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % VertexData::kDataAlignment, 0u);
}

TEST(VertexDataLayout, StreamsStartOnSixteenByteBoundaries)
{
    VertexData data;
    // 0x83 takes position, normal and tangent; 0x7C takes colour and all four texture coordinates.
    // Of the latter only 0x04 and 0x08 are requested below, so stream 1 ends up with the mask
    // 0x0C.
    const VertexStreamMasks split{{0x83, 0x7C, 0, 0}};
    data.Resize(3, 0x01 | 0x02 | 0x04 | 0x08 | 0x80, 0, split, DefaultChannelFormats);
    EXPECT_EQ(data.GetStream(0).channelMask, 0x83u);
    EXPECT_EQ(data.GetStream(0).stride, 12 + 12 + 16);
    EXPECT_EQ(data.GetStream(1).channelMask, 0x0Cu);
    // Three vertices of 40 bytes end at 120, and the next multiple of 16 is 128. Stream 1 then
    // adds 3 x 12 = 36 bytes.
    EXPECT_EQ(data.GetStream(1).offset, 128u); // 120 rounded up
    EXPECT_EQ(data.GetStream(1).stride, 4 + 8);
    EXPECT_EQ(data.GetDataSize(), 128u + 36u); // the end is not rounded
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).stream, 1);
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 24);

    // A channel that no stream takes is cleared.
    VertexData partial;
    partial.Resize(2, 0x01 | 0x40, 0, VertexStreamMasks{{0x01, 0, 0, 0}}, DefaultChannelFormats);
    EXPECT_EQ(partial.GetChannelMask(), 0x01u);
    EXPECT_EQ(partial.GetChannel(kShaderChannelTexCoord3).dimension, 0);
}

TEST(VertexDataLayout, StreamMasksAndFormatsRebuildTheSameLayout)
{
    VertexChannelFormats formats = DefaultChannelFormats;
    // Four halves take 8 bytes where the default normal takes 12, so a rebuild that fell back to
    // the default formats would not match.
    formats[kShaderChannelNormal] = ChannelFormat{kChannelFormatFloat16, 4};
    VertexData data;
    data.Resize(5, 0x83 | 0x04, 0, VertexStreamMasks{{0x83, 0x04, 0, 0}}, formats);
    VertexData rebuilt;
    rebuilt.Resize(5, data.GetChannelMask(), 0, data.GetStreamMasks(), data.GetChannelFormats());
    EXPECT_TRUE(rebuilt.SameLayout(data));
}

TEST(VertexDataLayout, RefusesALayoutPastThirtyTwoBits)
{
    ScopedReportCapture reports;
    VertexData data;
    // The 12 bytes of a position alone, times 0xFFFFFFFF vertices, already pass 32 bits. The
    // layout is refused as a whole: count and size stay 0 and exactly one report is made.
    data.UpdateLayout(0xFFFFFFFFu, 0xFF, 0, kDefaultStreamMasks, DefaultChannelFormats);
    EXPECT_EQ(data.GetVertexCount(), 0u);
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(reports.GetReports().size(), 1u);
}

TEST(VertexDataResize, KeepsValuesThroughLayoutChanges)
{
    VertexData data;
    data.Resize(3, 0x01 | 0x08, 0, kDefaultStreamMasks, DefaultChannelFormats);
    FillPattern(data);
    // The copy is taken before the layout changes and serves as the reference for both halves of
    // the test.
    const VertexData before(data);

    // Adding a channel moves the texture coordinates; every value comes along.
    data.Resize(3, 0x02, 0, kDefaultStreamMasks, DefaultChannelFormats);
    // The mask given to Resize is added to the 0x09 already held. The normal slips in behind the
    // position, so the texture coordinates move from 12 to 24. This is an ASSERT because the loop
    // below indexes with the new stride of 32.
    ASSERT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 24);
    for (uint32_t v = 0; v < 3; ++v)
    {
        for (int channel : {int(kShaderChannelVertex), int(kShaderChannelTexCoord0)})
        {
            const uint32_t bytes = channel == kShaderChannelVertex ? 12 : 8;
            // Each side steps by its own stride, 20 bytes before the change and 32 after it.
            EXPECT_EQ(std::memcmp(data.GetChannelDataPtr(channel) + v * data.GetChannelStride(channel),
                                  before.GetChannelDataPtr(channel) + v * before.GetChannelStride(channel), bytes),
                      0);
        }
        // The added channel starts as zeros.
        for (uint32_t b = 0; b < 12; ++b)
        {
            EXPECT_EQ(data.GetChannelDataPtr(kShaderChannelNormal)[v * 32 + b], 0);
        }
    }

    // Same layout, more vertices: the block grows in place and old vertices keep their bytes.
    VertexData grown(before);
    // A mask of 0 adds no channel, so only the vertex count changes, from 3 to 5.
    grown.Resize(5, 0, 0, kDefaultStreamMasks, DefaultChannelFormats);
    EXPECT_EQ(std::memcmp(grown.GetDataPtr(), before.GetDataPtr(), before.GetDataSize()), 0);
    // Byte 60 is the first one of the added vertices, which start as zeros.
    EXPECT_EQ(grown.GetDataPtr()[before.GetDataSize()], 0);

    grown.Resize(0, 0, 0, kDefaultStreamMasks, DefaultChannelFormats);
    EXPECT_EQ(grown.GetDataPtr(), nullptr);
    // Without vertices there is no block, yet the set of channels is remembered.
    EXPECT_EQ(grown.GetChannelMask(), 0x09u);
}

TEST(VertexDataResize, CopyWithMaskSwapFillAndByteSwap)
{
    VertexChannelFormats formats = DefaultChannelFormats;
    // Two halves take 4 bytes, so a vertex is 12 + 4 + 4 = 20 bytes, with colour at 12 and the
    // halves at 16.
    formats[kShaderChannelTexCoord1] = ChannelFormat{kChannelFormatFloat16, 2};
    VertexData data;
    data.Resize(4, 0x01 | 0x04 | 0x10, 0, kDefaultStreamMasks, formats);
    FillPattern(data);

    // The copy keeps only channels that are both asked for and present: 0x06 against the 0x15 of
    // the source leaves 0x04. Its vertices are then 4 bytes apart instead of 20.
    VertexData colours(data, 0x04 | 0x02);
    EXPECT_EQ(colours.GetChannelMask(), 0x04u);
    EXPECT_EQ(colours.GetVertexCount(), 4u);
    for (uint32_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(std::memcmp(colours.GetChannelDataPtr(kShaderChannelColor) + v * 4,
                              data.GetChannelDataPtr(kShaderChannelColor) + v * data.GetVertexSize(), 4),
                  0);
    }
    const VertexData whole(data, 0xFF);
    EXPECT_EQ(std::memcmp(whole.GetDataPtr(), data.GetDataPtr(), data.GetDataSize()), 0);

    VertexData swapped(data);
    swapped.SwapBytes();
    const uint8_t* a = data.GetDataPtr();
    const uint8_t* b = swapped.GetDataPtr();
    EXPECT_EQ(b[0], a[3]); // position: 4-byte words
    EXPECT_EQ(b[3], a[0]);
    EXPECT_EQ(b[12], a[12]); // colour bytes have no order
    EXPECT_EQ(b[16], a[17]); // half: 2-byte words
    EXPECT_EQ(b[17], a[16]);

    // The 10 reaches past the four vertices of the block; vertices 1 to 3 receive the defaults,
    // white for colour and zero for texture coordinates.
    data.FillDefaults(0x04 | 0x10, 1, 10);
    // The pattern put 12 * 7 + 3 = 87 here.
    EXPECT_NE(data.GetChannelDataPtr(kShaderChannelColor)[0], 0xFF); // vertex 0 untouched
    for (uint32_t v = 1; v < 4; ++v)
    {
        const uint8_t* vertex = data.GetDataPtr() + v * data.GetVertexSize();
        EXPECT_EQ(std::memcmp(vertex + 12, "\xFF\xFF\xFF\xFF", 4), 0);
        EXPECT_EQ(std::memcmp(vertex + 16, "\0\0\0\0", 4), 0);
    }

    VertexData empty;
    // Swap exchanges layout and block together, so `colours` takes over the empty state.
    empty.Swap(colours);
    EXPECT_EQ(empty.GetChannelMask(), 0x04u);
    EXPECT_EQ(colours.GetChannelMask(), 0u);
    EXPECT_EQ(colours.GetDataPtr(), nullptr);
}

TEST(VertexDataConversion, ConvertsEachSupportedPairAndZeroesTheRest)
{
    const uint16_t denormalHalf = 0x0001;

    // One conversion of a single vertex. `expected` also sets the size of the destination, and
    // `unsupported` says whether the pair must be reported.
    struct Case
    {
        const char* what;
        uint8_t sourceFormat;
        uint8_t sourceDimension;
        std::vector<uint8_t> source;
        uint8_t destinationFormat;
        uint8_t destinationDimension;
        std::vector<uint8_t> expected;
        bool unsupported;
    };

    const float inf = std::numeric_limits<float>::infinity();
    // Floats are clamped and then rounded: 0.5 * 255 = 127.5 gives 128, and 0.5 * 127 = 63.5 gives
    // 64. A signed byte stops at -127, so -3.0 does not reach -128. The smallest half, 0x0001, is
    // 2^-24, and 0x7C00 is infinity. In the last case 0x3F800000 has the bits of 1.0f, so a raw
    // copy would show up as 1.0 instead of the expected 0.0.
    const Case cases[] = {
        {"float colour clamps",
         kChannelFormatFloat,
         4,
         BytesOf<float>({1.2f, -0.5f, 0.5f, 1.0f}),
         kChannelFormatColor,
         4,
         {255, 0, 128, 255},
         false},
        {"float to signed byte", kChannelFormatFloat, 4, BytesOf<float>({2.0f, -1.0f, -3.0f, 0.5f}), kChannelFormatByte,
         4, BytesOf<int8_t>({127, -127, -127, 64}), false},
        {"half to float is exact", kChannelFormatFloat16, 4, BytesOf<uint16_t>({0x0000, 0x8000, denormalHalf, 0x7C00}),
         kChannelFormatFloat, 4, BytesOf<float>({0.0f, -0.0f, std::ldexp(1.0f, -24), inf}), false},
        {"colour bytes to float",
         kChannelFormatColor,
         2,
         {255, 51},
         kChannelFormatFloat,
         2,
         BytesOf<float>({1.0f, 51.0f / 255.0f}),
         false},
        {"signed bytes to float", kChannelFormatByte, 2, BytesOf<int8_t>({127, -127}), kChannelFormatFloat, 2,
         BytesOf<float>({127 * 0.007874016f, -127 * 0.007874016f}), false},
        {"widening zeroes the new component", kChannelFormatFloat, 2, BytesOf<float>({1.5f, 2.5f}), kChannelFormatFloat,
         3, BytesOf<float>({1.5f, 2.5f, 0.0f}), false},
        {"narrowing keeps the first components", kChannelFormatFloat, 4, BytesOf<float>({1, 2, 3, 4}),
         kChannelFormatFloat, 2, BytesOf<float>({1, 2}), false},
        {"float to half is not converted", kChannelFormatFloat, 2, BytesOf<float>({1.0f, 2.0f}), kChannelFormatFloat16,
         2, BytesOf<uint16_t>({0, 0}), true},
        {"the four-byte format is never converted", kChannelFormatPacked32, 1, BytesOf<uint32_t>({0x3F800000}),
         kChannelFormatFloat, 1, BytesOf<float>({0.0f}), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SingleChannelSource source =
            DescribeSingleChannelSource(c.source.data(), 1, kShaderChannelNormal, c.sourceFormat, c.sourceDimension);
        // Garbage in the destination shows which bytes the conversion wrote.
        std::vector<uint8_t> destination(c.expected.size(), 0xCD);
        // The target is described only for its layout; CopyChannels gets the writable pointer
        // separately.
        const SingleChannelSource target = DescribeSingleChannelSource(destination.data(), 1, kShaderChannelNormal,
                                                                       c.destinationFormat, c.destinationDimension);
        // A capture for each case keeps the reports of one case from counting for the next.
        ScopedReportCapture reports;
        CopyChannels(1, 0xFF, source.Layout(), source.data, target.Layout(), destination.data());
        // An unsupported pair still has to overwrite the 0xCD bytes, with zeros.
        EXPECT_EQ(destination, c.expected);
        EXPECT_EQ(reports.HasReport("Unsupported conversion of vertex formats"), c.unsupported);
    }

    // Exponent 31 with a mantissa stays a NaN; the sign of zero survives.
    const uint16_t halves[2] = {0x7E00, 0x8000};
    float floats[2] = {};
    const SingleChannelSource source = DescribeSingleChannelSource(halves, 1, 0, kChannelFormatFloat16, 2);
    const SingleChannelSource target = DescribeSingleChannelSource(floats, 1, 0, kChannelFormatFloat, 2);
    CopyChannels(1, 1, source.Layout(), source.data, target.Layout(), reinterpret_cast<uint8_t*>(floats));
    // A NaN equals nothing, itself included, so it cannot be checked with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(floats[0]));
    // -0.0f == 0.0f holds, so the sign needs a check apart from the value.
    EXPECT_TRUE(std::signbit(floats[1]));
    EXPECT_EQ(ReadFloat(reinterpret_cast<const uint8_t*>(&floats[1])), 0.0f);
}
