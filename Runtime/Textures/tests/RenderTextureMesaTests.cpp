/*
 * Draws into render textures on the OpenGL ES device and compares the pixels that come back. A
 * test makes a target, makes it active, which also creates its surfaces, then clears it or copies
 * into it. The result is read either straight from the device as RGBA bytes or through
 * Texture2D::ReadPixels, which fills a texture in that texture's own format. The active target is
 * static state shared by the tests, so the fixture resets it after each one.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/tests/TexturesOnMesa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class TexturesOnMesaRenderTargets : public TexturesOnMesa
{
protected:
    // The active target outlives a test, so it is unset before the base class tears down what the
    // test ran on.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        TexturesOnMesa::TearDown();
    }

    // The size is set before AfterLoad, and the result has no surfaces until Create or SetActive.
    // The caller deletes it with DeleteObjectNow.
    static RenderTexture* MakeTarget(int32_t width, int32_t height)
    {
        auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->AfterLoad(kAfterLoadCreatedFromCode);
        return texture;
    }

    // The RGBA pixels of the current target.
    std::vector<uint8_t> Read(int32_t width, int32_t height)
    {
        // The 0xCD fill keeps a readback that wrote nothing from passing as black or cleared
        // pixels.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = width;
        image.height = height;
        image.rowBytes = width * 4;
        EXPECT_TRUE(m_Gles->ReadbackImage(0, 0, width, height, image));
        return pixels;
    }
};

TEST_F(TexturesOnMesaRenderTargets, ClearedTargetReadsBackItsColour)
{
    RenderTexture* target = MakeTarget(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    ASSERT_TRUE(target->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), target);
    // Times 255 these are exact bytes: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153, so the
    // comparison needs no tolerance.
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    m_Gles->Clear(kClearColor, color, 1.0f, 0);
    const std::vector<uint8_t> pixels = Read(64, 64);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4),
                  std::vector<uint8_t>({51, 102, 153, 255}))
            << i / 4;
    }
    DeleteObjectNow(target);
}

TEST_F(TexturesOnMesaRenderTargets, CopyFromTheBackBufferReadsWhatItHeld)
{
    RenderTexture* target = MakeTarget(64, 32);
    RenderTexture::SetActive(nullptr);
    // With no active target the copy takes its pixels from the back buffer. It also has to leave
    // the target usable for the SetActive that follows.
    target->CopyFromRenderTarget(0, 0, 64, 32);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    const std::vector<uint8_t> pixels = Read(64, 32);
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            // Expected gives alpha first and the readback gives alpha last, so the bytes are
            // compared in the order 1, 2, 3, 0.
            const std::vector<uint8_t> argb = Expected(x, y);
            const uint8_t* pixel = pixels.data() + (y * 64 + x) * 4;
            ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 4),
                      std::vector<uint8_t>({argb[1], argb[2], argb[3], argb[0]}))
                << x << ", " << y;
        }
    }
    DeleteObjectNow(target);
}

TEST_F(TexturesOnMesaRenderTargets, ReadPixelsReadsTheTargetMadeActiveLast)
{
    // Two targets of one size: the second is painted after the first, then the first is made active
    // again with nothing drawn before the read.
    RenderTexture* first = MakeTarget(16, 16);
    RenderTexture* second = MakeTarget(16, 16);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_TRUE(RenderTexture::SetActive(first));
    m_Gles->Clear(kClearColor, red, 1.0f, 0);
    ASSERT_TRUE(RenderTexture::SetActive(second));
    m_Gles->Clear(kClearColor, green, 1.0f, 0);

    Texture2D* read = MakeTexture();
    ASSERT_TRUE(read->InitTexture(16, 16, int32_t(TextureFormat::ARGB32), 0, 1, 0));
    // The second target is still active when the loop starts, so the first pass switches back
    // without a draw. A read that still used the previous target would return green where red is
    // expected.
    for (RenderTexture* target : {first, second})
    {
        SCOPED_TRACE(target == first ? "first" : "second");
        ASSERT_TRUE(RenderTexture::SetActive(target));
        read->ReadPixels(0, 0, 0, 16, 16, 0, 0, false, false);
        const uint8_t* data = read->GetPixelStore()->GetData();
        const std::vector<uint8_t> argb =
            target == first ? std::vector<uint8_t>({255, 255, 0, 0}) : std::vector<uint8_t>({255, 0, 255, 0});
        for (int pixel = 0; pixel < 16 * 16; ++pixel)
        {
            ASSERT_EQ(std::vector<uint8_t>(data + pixel * 4, data + pixel * 4 + 4), argb) << pixel;
        }
    }
    Destroy(read);
    DeleteObjectNow(first);
    DeleteObjectNow(second);
}

TEST_F(TexturesOnMesaRenderTargets, ReadPixelsOfHalfAndFloatTargetsKeepsTheirPrecision)
{
    struct Case
    {
        const char* what;
        int32_t targetFormat;
        TextureFormat textureFormat;
        // The allowed error follows the coarser of the two formats. For the 8-bit target that is
        // half a step, 0.5 / 255 or about 0.00196, plus a little for the conversion to half.
        float tolerance;
    };

    // Half floats hold 11 significant bits: 0.3333 is within 2^-12 of its half value.
    const Case cases[] = {
        {"half target into a half texture", kGlesRTFormatARGBHalf, TextureFormat::RGBAHalf, 1.0f / 4096.0f},
        {"float target into a float texture", kGlesRTFormatARGBFloat, TextureFormat::RGBAFloat, 1e-6f},
        {"half target into a float texture", kGlesRTFormatARGBHalf, TextureFormat::RGBAFloat, 1.0f / 4096.0f},
        {"8-bit target into a half texture", kGlesRTFormatARGB32, TextureFormat::RGBAHalf, 0.5f / 255.0f + 1e-4f},
    };
    // 0.0625 is a power of two and exact in half and float, but not in 8 bits: 0.0625 * 255 is
    // 15.94, which rounds to 16 and reads back as about 0.0627.
    const float color[4] = {0.3333f, 0.6667f, 0.0625f, 1.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture* target = MakeTarget(8, 8);
        // The format is chosen while the target has no surfaces; SetActive then creates them in
        // that format.
        target->SetColorFormat(c.targetFormat);
        ASSERT_TRUE(RenderTexture::SetActive(target));
        m_Gles->Clear(kClearColor, color, 1.0f, 0);
        Texture2D* read = MakeTexture();
        ASSERT_TRUE(read->InitTexture(8, 8, int32_t(c.textureFormat), 0, 1, 0));
        read->ReadPixels(0, 0, 0, 8, 8, 0, 0, false, false);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{3, 5}})
        {
            const ColorRGBAf pixel = read->GetPixel(0, x, y);
            // An 8-bit target keeps only the nearest of 256 steps.
            const auto expected = [&](float value)
            {
                return c.targetFormat == kGlesRTFormatARGB32 ? std::round(value * 255.0f) / 255.0f : value;
            };
            EXPECT_NEAR(pixel.r, expected(color[0]), c.tolerance) << x << ", " << y;
            EXPECT_NEAR(pixel.g, expected(color[1]), c.tolerance);
            EXPECT_NEAR(pixel.b, expected(color[2]), c.tolerance);
            EXPECT_NEAR(pixel.a, 1.0f, c.tolerance);
        }
        RenderTexture::SetActive(nullptr);
        Destroy(read);
        DeleteObjectNow(target);
    }
}

TEST_F(TexturesOnMesaRenderTargets, DeviceResetReleasesTargetsAndCreateMakesThemAgain)
{
    RenderTexture* first = MakeTarget(32, 32);
    RenderTexture* second = MakeTarget(16, 16);
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(RenderTexture::SetActive(second));
    // One target is merely created and the other is also active. The reset must release both and
    // clear the active pointer, or it would name a target without surfaces.
    m_Gles->ReloadResources();
    EXPECT_FALSE(first->IsCreated());
    EXPECT_FALSE(second->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(RenderTexture::SetActive(first));
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Gles->Clear(kClearColor, color, 1.0f, 0);
    EXPECT_EQ(Read(1, 1), std::vector<uint8_t>({255, 0, 0, 255}));
    DeleteObjectNow(first);
    DeleteObjectNow(second);
}
} // namespace
