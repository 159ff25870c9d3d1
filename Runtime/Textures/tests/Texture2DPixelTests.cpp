/*
 * Exercises reading, writing and resizing of Texture2D pixels, covering both the values produced
 * and the report and return value of refused calls. MakeTexture gives a texture without pixels and
 * MakeFilledTexture one with them; a ScopedReportCapture gathers the reports raised while it is in
 * scope. Since a capture keeps earlier reports until it is cleared, several checks open a new one
 * in a scope of their own. For compressed formats the expected pixels come from calling the
 * decoder directly on the store's bytes.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Texture2DPixelTest = TextureDeviceTest;

// Single-pixel reads have no way to signal failure except their value, which is opaque white;
// block reads return false.
TEST_F(Texture2DPixelTest, OperationsOnATextureWithoutPixelsReportAndAnswerTheirFailureValues)
{
    Texture2D* texture = MakeTexture();
    ScopedReportCapture capture;
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(texture->GetPixel(0, 0, 0), white);
    EXPECT_TRUE(capture.HasReport("has no data"));
    EXPECT_EQ(texture->GetPixelBilinear(0, 0.5f, 0.5f), white);
    ColorRGBAf colors[1];
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, colors, 0));
    // A 0-wide block answers true before any check.
    capture.Clear();
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 1, 0, colors, 0));
    EXPECT_TRUE(capture.GetReports().empty());
    ColorRGBA32 bytes[1];
    EXPECT_FALSE(texture->GetPixels32(0, bytes, 1));

    // The texture still has no pixels, yet the report expected now is the one about readability.
    texture->SetIsReadable(false);
    texture->SetPixel(0, 0, 0, white);
    EXPECT_TRUE(capture.HasReport("is not readable, the texture memory can not be accessed from scripts."));
    Destroy(texture);
}

// A write must not show through to others that hold the same store, so it moves the texture to a
// copy first. The later parts check coordinates, mip level and image index.
TEST_F(Texture2DPixelTest, PixelWritesGoThroughAPrivateStoreUnderTheWrapMode)
{
    Texture2D* texture = MakeFilledTexture(4, 4, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag);
    const SharedTextureData* before = texture->GetPixelStore();
    // The extra reference makes the store shared, which is what forces the copy. It also keeps the
    // old store alive, so its address cannot be reused by the new one before they are compared.
    before->AddRef();
    texture->SetPixel(0, -1, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NE(texture->GetPixelStore(), before);
    SharedTextureData::Release(before);
    // Repeat: column -1 is column 3.
    EXPECT_EQ(texture->GetPixel(0, 3, 0), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Mode 1 clamps: column -1 now reads column 0, no longer the red pixel in column 3.
    texture->SetWrapMode(1);
    EXPECT_EQ(texture->GetPixel(0, -1, 0), texture->GetPixel(0, 0, 0));

    // Level 1 of a 4 x 4 texture is 2 x 2, hence four colours.
    const std::vector<ColorRGBAf> level1(4, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    texture->SetPixels(0, 0, 2, 2, 4, level1.data(), 1, 0);
    ColorRGBA32 block[4];
    ASSERT_TRUE(texture->GetPixelBlock32(0, 0, 2, 2, 1, block, 0));
    EXPECT_EQ(block[3], ColorRGBA32(0, 255, 0, 255));

    struct Case
    {
        int32_t mip;
        int32_t image;
        const char* report;
    };

    // A 4 x 4 texture has levels 0 to 2 (4, 2 and 1 wide), so 3 is the first one past the end. It
    // holds a single image, so index 1 is too high.
    const Case cases[] = {{3, 0, "Invalid mip level"},
                          {-1, 0, "Invalid mip level"},
                          {0, 1, "SetPixels called on an undefined image (valid values are 0 - 0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        ScopedReportCapture capture;
        texture->SetPixels(0, 0, 1, 1, 1, level1.data(), c.mip, c.image);
        EXPECT_TRUE(capture.HasReport(c.report));
    }
    ScopedReportCapture capture;
    texture->SetPixel(1, 0, 0, level1[0]);
    EXPECT_TRUE(capture.HasReport("SetPixel called on an undefined image (valid values are 0 - 0"));
    // An image index out of range gives white, the same answer as a texture without pixels.
    EXPECT_EQ(texture->GetPixel(2, 0, 0), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(capture.HasReport("GetPixel called on an undefined image (valid values are 0 - 0"));
    Destroy(texture);
}

TEST_F(Texture2DPixelTest, SetPixels32ReplacesALevelOnlyWithAnExactCount)
{
    Texture2D* texture = MakeFilledTexture(2, 2, int32_t(TextureFormat::ARGB32), 0);
    const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    {
        ScopedReportCapture capture;
        // The level needs 2 * 2 = 4 colours, so 3 is one too few.
        EXPECT_FALSE(texture->SetPixels32(0, colors, 3));
        EXPECT_TRUE(capture.HasReport("Array size must be at least width*height"));
    }
    ASSERT_TRUE(texture->SetPixels32(0, colors, 4));
    // Fetched after the write, since a write can replace the store and leave an older pointer
    // behind.
    const uint8_t* data = texture->GetPixelStore()->GetData();
    // Byte 4 begins the second pixel: {5, 6, 7, 8} in RGBA order is stored as 8, 5, 6, 7.
    EXPECT_EQ(data[4], 8); // ARGB32: alpha first
    EXPECT_EQ(data[5], 5);
    ColorRGBA32 back[4];
    ScopedReportCapture capture;
    EXPECT_FALSE(texture->GetPixels32(0, back, 3));
    EXPECT_TRUE(capture.HasReport("GetPixels32 failed: insufficent pixel buffer size (3), must be at least 2 x 2"));
    ASSERT_TRUE(texture->GetPixels32(0, back, 4));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(back[i], colors[i]);
    }
    Destroy(texture);
}

// Compressed levels are decoded in whole 4 x 4 blocks, so the caller's buffer must hold the
// rounded-up size even when fewer pixels are delivered. Each size check is tried with one pixel
// too few and then with the exact count.
TEST_F(Texture2DPixelTest, GetPixels32DecodesCompressedLevelsAtTheirBlockRoundedSize)
{
    // 6 x 6 PVRTC_RGBA4 decodes as 8 x 8.
    Texture2D* pvrtc = MakeFilledTexture(6, 6, int32_t(TextureFormat::PVRTC_RGBA4), 0);
    std::vector<ColorRGBA32> buffer(64);
    {
        ScopedReportCapture capture;
        EXPECT_FALSE(pvrtc->GetPixels32(0, buffer.data(), 63));
        EXPECT_TRUE(
            capture.HasReport("GetPixels32 failed: insufficent pixel buffer size (63), must be at least 8 x 8"));
    }
    ASSERT_TRUE(pvrtc->GetPixels32(0, buffer.data(), 64));
    std::vector<uint8_t> expected(8 * 8 * 4);
    const SharedTextureData* store = pvrtc->GetPixelStore();
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::PVRTC_RGBA4, 8, 8, store->GetData(), store->GetImageSize(),
                                              8, 8, expected.data()));
    EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), expected.size()), 0);
    Destroy(pvrtc);

    // 10 x 10 ETC2_RGB needs 12 x 12 and delivers its 10 x 10 corner packed 10 wide.
    Texture2D* etc = MakeFilledTexture(10, 10, int32_t(TextureFormat::ETC2_RGB), 0);
    // 10 rounds up to 12, and 12 * 12 = 144.
    buffer.assign(144, ColorRGBA32());
    {
        ScopedReportCapture capture;
        EXPECT_FALSE(etc->GetPixels32(0, buffer.data(), 143));
        EXPECT_TRUE(
            capture.HasReport("GetPixels32 failed: insufficent pixel buffer size (143), must be at least 12 x 12"));
    }
    ASSERT_TRUE(etc->GetPixels32(0, buffer.data(), 144));
    expected.assign(12 * 12 * 4, 0);
    store = etc->GetPixelStore();
    // The level measures 50 bytes, short of its nine 8-byte blocks: the rest decodes from zeros.
    std::vector<uint8_t> blocks(72, 0);
    // 10 * 10 pixels at half a byte each make 50 bytes, while 3 * 3 blocks of 8 bytes make 72. The
    // padded copy gives the decoder all 72 to read, the last 22 being zero.
    std::memcpy(blocks.data(), store->GetData(), store->GetImageSize());
    ASSERT_TRUE(DecompressNativeTextureFormat(TextureFormat::ETC2_RGB, 12, 12, blocks.data(), blocks.size(), 12, 12,
                                              expected.data()));
    for (int32_t row = 0; row < 10; ++row)
    {
        // buffer is indexed in pixels and is 10 wide, expected is indexed in bytes and is 12 wide:
        // row 1 starts at pixel 10 in one and at byte 48 in the other. 40 bytes are 10 RGBA
        // pixels.
        EXPECT_EQ(std::memcmp(&buffer[size_t(row) * 10], &expected[size_t(row) * 12 * 4], 40), 0) << row;
    }
    // GetPixel reads the same decoder output.
    const ColorRGBAf pixel = etc->GetPixel(0, 9, 2);
    // Column 9 of row 2 is pixel 2 * 12 + 9 = 33, so its blue is byte 33 * 4 + 2 = 134.
    EXPECT_FLOAT_EQ(pixel.b, expected[size_t(2 * 12 + 9) * 4 + 2] / 255.0f);
    Destroy(etc);

    // Formats without a decoder answer false.
    Texture2D* dxt = MakeFilledTexture(8, 8, int32_t(TextureFormat::DXT5), 0);
    // 144 pixels are more than the 64 this level needs, so the buffer size is not what makes it
    // fail.
    EXPECT_FALSE(dxt->GetPixels32(0, buffer.data(), 144));
    Destroy(dxt);
}

TEST_F(Texture2DPixelTest, ResizeRefusesCompressedFormatsAndUnreadableTextures)
{
    Texture2D* texture = MakeFilledTexture(4, 4, int32_t(TextureFormat::RGBA32), 0);
    {
        ScopedReportCapture capture;
        EXPECT_FALSE(texture->Resize(8, 8, 12, false));
        EXPECT_TRUE(capture.HasReport("Can't resize to a compressed texture format"));
    }
    // The refused call left the texture usable: this resize changes size, format and mip flag
    // together.
    ASSERT_TRUE(texture->Resize(8, 2, int32_t(TextureFormat::RGB24), true));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetPixelStore()->GetFormat(), int32_t(TextureFormat::RGB24));
    EXPECT_TRUE(texture->GetPixelStore()->HasMipMap());
    texture->SetIsReadable(false);
    ScopedReportCapture capture;
    // RGB24 was accepted just above, so only the cleared readable flag can cause this refusal.
    EXPECT_FALSE(texture->Resize(4, 4, int32_t(TextureFormat::RGB24), false));
    EXPECT_TRUE(capture.HasReport("Texture is not readable."));
    Destroy(texture);
}

TEST_F(Texture2DPixelTest, PixelWritesRefuseCompressedStores)
{
    Texture2D* texture = MakeFilledTexture(8, 8, int32_t(TextureFormat::DXT5), 0);
    ScopedReportCapture capture;
    // SetPixel returns nothing, so the report is the only sign that the write was refused.
    texture->SetPixel(0, 0, 0, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(capture.HasReport(
        "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"));
    // A DXT region reads as zeros.
    EXPECT_EQ(texture->GetPixel(0, 3, 3), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    Destroy(texture);
}
} // namespace
