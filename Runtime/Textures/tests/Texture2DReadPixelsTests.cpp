/*
 * Checks Texture2D::ReadPixels, level uploads and sampler state in two ways. The first fixture
 * runs on a device that logs its calls as text, so a test can assert the exact rectangle handed to
 * ReadbackTexture, or that no such call was made. The TexturesOnMesa fixture runs against real GL
 * and compares the bytes and parameters that come back. The active render texture and window
 * origin come from a stub installed through SetReadPixelsTargets, a process-wide setting that has
 * to be cleared before the stub goes out of scope.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ReadPixelsTargets.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Runtime/Textures/tests/TexturesOnMesa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using Texture2DReadPixelsTest = TextureDeviceTest;

// Answers a render texture (any non-null pointer will do) and a window origin.
class ReadPixelsTestTargets : public ReadPixelsTargets
{
public:
    RenderTexture* GetActiveRenderTexture() const override { return active; }

    void GetWindowOrigin(int32_t& x, int32_t& y) const override
    {
        x = originX;
        y = originY;
    }

    // Null makes the window the source, and then the origin below is added to the rectangle;
    // non-null leaves the rectangle as given.
    RenderTexture* active = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
};

// Each row breaks one precondition, and the same three checks follow: the expected report, no
// device readback, and unchanged pixels.
TEST_F(Texture2DReadPixelsTest, RefusalsReportAndReadNothing)
{
    struct Case
    {
        int32_t format;
        int32_t image;
        int32_t width;
        int32_t destinationX;
        int32_t destinationY;
        const char* report;
    };

    // The texture is 16 x 16, so destination x 16 is the first column past the edge and y -1 the
    // row before the first. RGBA32 is refused although ARGB32 is accepted and both use four bytes
    // per texel: the check goes by format, not by texel size.
    const Case cases[] = {
        {int32_t(TextureFormat::ARGB32), 0, 4, 16, 0, "Trying to read pixels out of bounds"},
        {int32_t(TextureFormat::ARGB32), 0, 4, 0, -1, "Trying to read pixels out of bounds"},
        {int32_t(TextureFormat::ARGB32), 0, -1, 0, 0, "Negative read pixels rectangle width|height"},
        {int32_t(TextureFormat::ARGB32), 1, 4, 0, 0, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
        {int32_t(TextureFormat::RGBA32), 0, 4, 0, 0,
         "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"},
        {int32_t(TextureFormat::Alpha8), 0, 4, 0, 0,
         "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"},
    };
    // Outside a frame a window read reports the missing frame, so the frame is opened to keep that
    // message out of these cases.
    Device().BeginFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        Texture2D* texture = MakeFilledTexture(16, 16, c.format, 0);
        // A copy of the bytes, because the store itself is what a wrong read would overwrite.
        const std::vector<uint8_t> before(texture->GetPixelStore()->GetData(),
                                          texture->GetPixelStore()->GetData() +
                                              texture->GetPixelStore()->GetDataSize());
        // Cleared after the texture is built, so the check for readback calls covers ReadPixels
        // alone.
        Device().ClearCallLog();
        ScopedReportCapture capture;
        texture->ReadPixels(c.image, 0, 0, c.width, 4, c.destinationX, c.destinationY, false, false);
        EXPECT_TRUE(capture.HasReport(c.report));
        EXPECT_TRUE(CallsNamed("ReadbackTexture").empty());
        EXPECT_EQ(std::vector<uint8_t>(texture->GetPixelStore()->GetData(),
                                       texture->GetPixelStore()->GetData() + texture->GetPixelStore()->GetDataSize()),
                  before);
        Destroy(texture);
    }
    Device().EndFrame();
}

TEST_F(Texture2DReadPixelsTest, TheRectangleIsClippedAndOffsetByTheWindowOrigin)
{
    ReadPixelsTestTargets targets;
    SetReadPixelsTargets(&targets);
    Device().SetReadbackColor(10, 20, 30, 40);
    // The texture is 96 wide, and that width is what limits the rectangles in the second and third
    // rows below.
    Texture2D* texture = MakeFilledTexture(96, 8, int32_t(TextureFormat::ARGB32), Texture2D::kMipMapFlag);

    struct Case
    {
        RenderTexture* active;
        int32_t originX;
        int32_t x;
        int32_t width;
        int32_t destinationX;
        const char* call;
    };

    // The stub's own address stands in for a render texture; it only has to differ from null.
    RenderTexture* someTarget = reinterpret_cast<RenderTexture*>(&targets);
    // The log shows source x, y, width, height, then destination x, y. Row one: -10 + 100 leaves
    // 90 columns from x 0, and the destination stays 0. Row two: 2 + 5 starts at 7, with 100 cut
    // to the texture's 96. Row three: destination 90 leaves 96 - 90 = 6 columns.
    const Case cases[] = {
        {nullptr, 0, -10, 100, 0, "ReadbackTexture 0 0 90 8 0 0"},
        {nullptr, 5, 2, 100, 0, "ReadbackTexture 7 0 96 8 0 0"},
        {nullptr, 0, 0, 100, 90, "ReadbackTexture 0 0 6 8 0 0"},
        // A render texture's rectangle is not offset by the window.
        {someTarget, 5, 2, 10, 0, "ReadbackTexture 2 0 10 8 0 0"},
    };
    Device().BeginFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        targets.active = c.active;
        targets.originX = c.originX;
        Device().ClearCallLog();
        texture->ReadPixels(0, c.x, 0, c.width, 8, c.destinationX, 0, false, false);
        EXPECT_EQ(CallsNamed("ReadbackTexture"), std::vector<std::string>({c.call}));
    }
    Device().EndFrame();
    // The stub is a local of this test, so the global pointer must be reset before the function
    // returns.
    SetReadPixelsTargets(nullptr);

    // The bytes come from the device into the texture's format; nothing outside the rectangle changes.
    Texture2D* rgb = MakeFilledTexture(8, 4, int32_t(TextureFormat::RGB24), 0);
    // Byte 9 is the first component of texel 3 in row 0, the first byte to the right of the 3-wide
    // rectangle read below.
    const uint8_t untouched = rgb->GetPixelStore()->GetData()[3 * 3];
    ScopedReportCapture capture;
    // EndFrame has already run, so this read draws a report, yet the pixels still arrive: the
    // message warns and does not refuse.
    rgb->ReadPixels(0, 0, 0, 3, 4, 0, 0, false, true);
    EXPECT_TRUE(capture.HasReport(
        "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
    const uint8_t* data = rgb->GetPixelStore()->GetData();
    // The readback color was set to 10, 20, 30, 40; RGB24 has no room for the fourth component, so
    // it is dropped.
    EXPECT_EQ(std::vector<uint8_t>(data, data + 3), std::vector<uint8_t>({10, 20, 30}));
    EXPECT_EQ(data[3 * 3], untouched);
    // Reading fills the CPU-side store only; the texture still has no upload after it.
    EXPECT_FALSE(rgb->IsUploaded());
    Destroy(rgb);
    Destroy(texture);
}

TEST_F(TexturesOnMesa, ReadPixelsReadsTheClearedPatternExactly)
{
    Texture2D* texture = MakeTexture();
    ASSERT_TRUE(texture->InitTexture(kWidth, kHeight, int32_t(TextureFormat::ARGB32), 0, 1, 0));
    // Zeroed so that texels no read has touched can be told apart from the pattern further down.
    std::memset(texture->GetPixelStore()->GetData(), 0, texture->GetPixelStore()->GetDataSize());
    {
        ScopedReportCapture capture;
        // Destination x equals the texture width, one column too far, so the read is refused and
        // the zeros stay.
        texture->ReadPixels(0, 0, 0, kWidth, kHeight, kWidth, 0, false, false);
        EXPECT_TRUE(capture.HasReport("Trying to read pixels out of bounds"));
    }
    // Taken before the next read and used after it, so the comparison also relies on ReadPixels
    // writing into the existing store.
    const uint8_t* data = texture->GetPixelStore()->GetData();
    EXPECT_EQ(data[0], 0);

    // Lives until the end of the test, so it also covers the flipped read, which happens outside a
    // frame too.
    ScopedReportCapture capture;
    // Columns -10 to 89 are requested; the 10 left of the window are cut, and window column x
    // lands in texture column x for x below 90.
    texture->ReadPixels(0, -10, 0, 100, kHeight, 0, 0, false, false);
    EXPECT_TRUE(capture.HasReport(
        "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const uint8_t* pixel = data + (y * kWidth + x) * 4;
            const std::vector<uint8_t> got(pixel, pixel + 4);
            ASSERT_EQ(got, x < 90 ? Expected(x, y) : std::vector<uint8_t>(4, 0)) << x << ", " << y;
        }
    }

    // Flipped into an RGB24 texture: the red corner ends at the top.
    Texture2D* rgb = MakeTexture();
    ASSERT_TRUE(rgb->InitTexture(16, 16, int32_t(TextureFormat::RGB24), 0, 1, 0));
    // The sixth argument flips the rows: texture row 0 receives window row 15, and row 15 receives
    // row 0.
    rgb->ReadPixels(0, 0, 0, 16, 16, 0, 0, true, false);
    const uint8_t* rgbData = rgb->GetPixelStore()->GetData();
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* pixel = rgbData + (y * 16 + x) * 3;
            const std::vector<uint8_t> argb = Expected(x, 15 - y);
            // Expected gives alpha first, so skipping one byte leaves the red, green and blue that
            // an RGB24 texel stores.
            ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 3), std::vector<uint8_t>(argb.begin() + 1, argb.end()))
                << x << ", " << y;
        }
    }
    Destroy(rgb);
    Destroy(texture);
}
} // namespace

namespace
{
// The RGBA8 pixels of a texture level, read through a framebuffer attached to it.
std::vector<uint8_t> TexturesOnMesaReadLevel(TextureID id, int level, int width, int height)
{
    // Needs a current GL context and an uploaded texture. The texture is attached to a temporary
    // framebuffer because GLES has no call that reads a texture level directly.
    GLuint framebuffer = 0;
    gGles.glGenFramebuffers(1, &framebuffer);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetTextureIdMap().Lookup(id),
                                 level);
    EXPECT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Prefilled, so a glReadPixels that writes nothing yields 0xCD bytes instead of zeros that
    // could look like real black texels.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
    // Alignment 1 keeps the rows tightly packed whatever value was set earlier, which is the
    // layout the callers compare with.
    gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGles.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Back to the default framebuffer before the temporary one is deleted, so later reads take the
    // window again.
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gGles.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}
} // namespace

TEST_F(TexturesOnMesa, UploadedLevelsReadBackExactly)
{
    Texture2D* texture = MakeFilledTexture(4, 4, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag, 3);
    texture->Apply(false, false);
    ASSERT_TRUE(texture->IsUploaded());
    const SharedTextureData* store = texture->GetPixelStore();
    // Level 0 is 4 x 4 texels of 4 bytes, 64 in total. Level 1 is 2 x 2, so 16 bytes, and is found
    // through its level offset. Both are read from the store after Apply, so they match what was
    // uploaded.
    const std::vector<uint8_t> level0(store->GetData(), store->GetData() + 4 * 4 * 4);
    EXPECT_EQ(TexturesOnMesaReadLevel(texture->GetTextureID(), 0, 4, 4), level0);
    const uint8_t* level1 = store->GetData() + store->GetLevelOffset(1);
    EXPECT_EQ(TexturesOnMesaReadLevel(texture->GetTextureID(), 1, 2, 2), std::vector<uint8_t>(level1, level1 + 16));
    Destroy(texture);
}

namespace
{
// One sampler parameter of a GL texture, read with the texture bound.
GLint TexturesOnMesaParameter(TextureID id, GLenum parameter)
{
    // The texture stays bound to GL_TEXTURE_2D after the call, since glGetTexParameteriv works on
    // the bound texture and nothing restores the earlier one.
    gGles.glBindTexture(GL_TEXTURE_2D, GetTextureIdMap().Lookup(id));
    GLint value = 0;
    gGles.glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}
} // namespace

TEST_F(TexturesOnMesa, SamplerSettingsReachGL)
{
    struct Case
    {
        bool mipMap;
        int32_t filter;
        int32_t wrap;
        GLint minFilter;
        GLint magFilter;
        GLint wrapMode;
    };

    // Filter 0 is nearest, 1 bilinear and 2 trilinear; wrap 0 repeats and 1 clamps. GL has no mip
    // variants for magnification, so filters 1 and 2 share GL_LINEAR there.
    const Case cases[] = {
        {true, 2, 1, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
        {true, 1, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {true, 0, 0, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        // Trilinear without a mip chain falls back to bilinear.
        {false, 2, 1, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
    };
    for (const Case& item : cases)
    {
        Texture2D* texture =
            MakeFilledTexture(4, 4, int32_t(TextureFormat::RGBA32), item.mipMap ? Texture2D::kMipMapFlag : 0, 5);
        texture->Apply(false, false);
        // Changed after Apply has uploaded the texture, so the values can reach GL only through
        // the ApplySettings call below.
        texture->GetSettings().m_FilterMode = item.filter;
        texture->GetSettings().m_WrapMode = item.wrap;
        texture->ApplySettings();
        const TextureID id = texture->GetTextureID();
        EXPECT_EQ(TexturesOnMesaParameter(id, GL_TEXTURE_MIN_FILTER), item.minFilter) << item.filter;
        EXPECT_EQ(TexturesOnMesaParameter(id, GL_TEXTURE_MAG_FILTER), item.magFilter) << item.filter;
        EXPECT_EQ(TexturesOnMesaParameter(id, GL_TEXTURE_WRAP_S), item.wrapMode) << item.wrap;
        EXPECT_EQ(TexturesOnMesaParameter(id, GL_TEXTURE_WRAP_T), item.wrapMode) << item.wrap;
        Destroy(texture);
    }
}
