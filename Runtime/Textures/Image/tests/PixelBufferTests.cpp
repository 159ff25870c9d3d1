/*
 * Checks how pixel records and the buffers that own their storage treat size, format and memory.
 * Some tests view a local byte array through PixelBufferRef, so expected pointers and bytes follow
 * from the row stride. The last test drives one PixelBuffer through a chain of reformats, copies
 * and conversions, where a step starts from the storage and size the one before it left, so its
 * statements cannot be reordered.
 */
#include "Runtime/Textures/Image/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PixelBufferRef, KeepsDataOnlyForPlainLayouts)
{
    uint8_t bytes[64] = {};

    struct Case
    {
        TextureFormat format;
        int width;
        int height;
        bool hasData;
    };

    // A record has data only if the format has a plain layout, both sides are positive and the
    // pointer is set. The false rows break the format or the size condition; the null pointer is
    // tried after the loop.
    const Case cases[] = {
        {TextureFormat::RGBA32, 2, 2, true},    {TextureFormat::YUY2, 2, 2, true},
        {TextureFormat::RGBAFloat, 1, 1, true}, {TextureFormat::DXT5, 4, 4, false},
        {TextureFormat::R16, 2, 2, false},      {TextureFormat(0), 2, 2, false},
        {TextureFormat(23), 2, 2, false},       {TextureFormat::RGBA32, 0, 2, false},
        {TextureFormat::RGBA32, 2, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        EXPECT_EQ(PixelBufferRef(c.width, c.height, 8, c.format, bytes).HasData(), c.hasData);
    }
    EXPECT_FALSE(PixelBufferRef(2, 2, 8, TextureFormat::RGBA32, nullptr).HasData());
}

TEST(PixelBufferRef, SubRects)
{
    uint8_t bytes[8 * 8 * 4] = {};
    const PixelBufferRef image(8, 8, 32, TextureFormat::RGBA32, bytes);

    struct Case
    {
        int x, y, w, h;
        int width, height;
        ptrdiff_t offset; // -1: no data
    };

    // A negative origin moves to 0 without shrinking the size, so -2 with width 4 still gives 4.
    // The size is then cut to what remains: from 6 in a width of 8 only 2 are left, at byte 6 * 32
    // + 6 * 4 = 216.
    const Case cases[] = {
        {-2, 0, 4, 4, 4, 4, 0},
        {2, 3, 4, 4, 4, 4, 3 * 32 + 8},
        {6, 6, 4, 4, 2, 2, 6 * 32 + 24},
        {8, 0, 4, 4, 0, 4, -1},
        {0, 8, 4, 4, 4, 0, -1},
        {0, 0, -3, 4, 0, 4, -1},
        {0, 0, INT32_MAX, INT32_MAX, 8, 8, 0},
        {INT32_MIN, INT32_MIN, 2, 2, 2, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        const PixelBufferRef sub = PixelBufferRef::GetSubRect(image, c.x, c.y, c.w, c.h);
        EXPECT_EQ(sub.width, c.width);
        EXPECT_EQ(sub.height, c.height);
        EXPECT_EQ(sub.rowBytes, 32);
        EXPECT_EQ(sub.format, TextureFormat::RGBA32);
        EXPECT_EQ(sub.data, c.offset < 0 ? nullptr : bytes + c.offset);
    }
    // A block-compressed parent has no pixel addresses to cut at, so the result is empty yet keeps
    // the format.
    const PixelBufferRef none =
        PixelBufferRef::GetSubRect(PixelBufferRef(4, 4, 0, TextureFormat::DXT1, bytes), 0, 0, 2, 2);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.format, TextureFormat::DXT1);
}

TEST(PixelBufferRef, OperationsSkipRecordsWithoutData)
{
    uint8_t dst[16];
    // The target holds 0xEE and the sources 0, so an overwritten byte shows.
    std::memset(dst, 0xEE, sizeof(dst));
    uint8_t src[16] = {};
    const PixelBufferRef target(2, 2, 8, TextureFormat::RGBA32, dst);
    const PixelBufferRef compressed(2, 2, 8, TextureFormat::DXT5, src);
    PixelBufferRef::BlitImage(target, compressed, 0);
    PixelBufferRef::BlitImageAt(target, 0, 0, compressed);
    EXPECT_EQ(dst[0], 0xEE);

    // With data on both sides the wrappers reach the image operations.
    const PixelBufferRef source(1, 1, 4, TextureFormat::RGBA32, src);
    // Pixel (1, 1) starts at 1 * 8 + 1 * 4 = 12, so byte 12 turns 0 while byte 0 stays.
    PixelBufferRef::BlitImageAt(target, 1, 1, source);
    EXPECT_EQ(dst[12], 0);
    EXPECT_EQ(dst[0], 0xEE);
    // The two 8-byte rows swap, which carries the zero pixel from byte 12 to byte 4.
    PixelBufferRef::FlipImageY(target);
    EXPECT_EQ(dst[4], 0);
    EXPECT_EQ(dst[12], 0xEE);
}

TEST(PixelBuffer, AllocatesReformatsAndConverts)
{
    PixelBuffer buffer(4, 4, TextureFormat::RGBA32);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.rowBytes, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data) % 16, 0u);
    uint8_t* storage = buffer.data;

    // Passing false lets a smaller need keep the larger block; passing true, further down, keeps
    // it only when the need is equal.
    buffer.Reformat(2, 2, TextureFormat::RGBA32, false);
    EXPECT_EQ(buffer.data, storage);
    EXPECT_EQ(buffer.rowBytes, 8);
    buffer.Reformat(4, 4, TextureFormat::RGBA32, false); // 68 bytes needed, only 20 known
    EXPECT_NE(buffer.data, nullptr);
    storage = buffer.data;
    buffer.Reformat(2, 2, TextureFormat::RGBA32, true);
    EXPECT_NE(buffer.data, storage);
    storage = buffer.data;
    buffer.Reformat(2, 2, TextureFormat::BGRA32, true); // the same need exactly
    EXPECT_EQ(buffer.data, storage);

    // A format without layout gives its storage up; a plain one gets storage again.
    buffer.Reformat(2, 2, TextureFormat::DXT1, false);
    EXPECT_EQ(buffer.data, nullptr);
    buffer.Reformat(2, 2, TextureFormat::RGB24, false);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.rowBytes, 6);

    // Copy and convert, the source being the buffer itself.
    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const PixelBufferRef other(2, 1, 8, TextureFormat::RGBA32, pixels);
    PixelBuffer::CopyFrom(buffer, other, false);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.width, 2);
    EXPECT_EQ(buffer.height, 1);
    EXPECT_EQ(0, std::memcmp(buffer.data, pixels, 8));
    PixelBuffer::CopyFrom(buffer, buffer, false);
    EXPECT_EQ(0, std::memcmp(buffer.data, pixels, 8));

    // Point sampling from width 2 to 4 repeats each pixel, and BGRA order swaps bytes 0 and 2, so
    // 1, 2, 3, 4 becomes 3, 2, 1, 4 twice.
    PixelBuffer::Convert(buffer, 4, 1, TextureFormat::BGRA32, kBlitPoint);
    ASSERT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.rowBytes, 16);
    const uint8_t expected[16] = {3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8, 7, 6, 5, 8};
    EXPECT_EQ(0, std::memcmp(buffer.data, expected, 16));
    uint8_t* converted = buffer.data;
    // Size and format already match, so the second call must leave the storage in place.
    PixelBuffer::Convert(buffer, 4, 1, TextureFormat::BGRA32, kBlitPoint);
    EXPECT_EQ(buffer.data, converted);

    // The compressed target has no storage, yet the requested size is still recorded.
    PixelBuffer::ConvertFrom(buffer, other, 3, 3, TextureFormat::DXT5, kBlitCopy);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.width, 3);

    PixelBuffer none(0, 4, TextureFormat::RGBA32);
    EXPECT_EQ(none.data, nullptr);
    PixelBuffer huge(INT32_MAX, 1, TextureFormat::RGBAFloat); // its row does not fit 32 bits
    EXPECT_EQ(huge.data, nullptr);
}
