/*
 * Checks texture uploads, sampler settings, the slots that use a texture, and the CPU helpers for
 * mip levels and padding. Where a test looks at what reaches the device, it clears the call log,
 * acts once and compares the logged line or the call count, so a call sent twice fails as well.
 * The slot test reads the slots' own fields instead, and the last three tests work without a
 * device.
 */
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/Image/MipChain.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using TextureUploadPathTest = TextureDeviceTest;

TEST_F(TextureUploadPathTest, DropsLevelsForTheLimitAndTheDeviceSize)
{
    struct Case
    {
        const char* what;
        int32_t side;
        int32_t format;
        int32_t mipCount;
        int32_t limit;
        const char* expected; // "UploadTexture2D" arguments after the id and dimension
    };

    const int32_t dxtChain = int32_t(GetMipChainSize(8192, 8192, TextureFormat::DXT1));
    // Kept in a named string that outlives the table, because the last case stores only its c_str
    // pointer.
    const std::string fromLevel1 =
        std::to_string(dxtChain - int32_t(GetImageSize(8192, 8192, TextureFormat::DXT1))) + " 4096 4096 10 13";
    // A 16 x 16 chain of 4-byte pixels takes 1024 + 256 + 64 + 16 + 4 = 1364 bytes. Limit 2 asks
    // for the 4 x 4 level, but dropping stops at 8 x 8, so 1364 - 1024 = 340 bytes in four levels
    // go up. A side of 8192 exceeds the 4096 the device takes: with 14 levels the first is dropped
    // and 13 are sent, and with one level there is nothing smaller, so a 1 x 1 placeholder goes
    // up.
    const Case cases[] = {
        {"limit 2 keeps the 8x8 level", 16, 4, 5, 2, "340 8 8 4 4"},
        {"nothing is dropped below 8 texels", 8, 4, 4, 2, "340 8 8 4 4"},
        {"too large without mip maps", 8192, 10, 1, 0, "4 1 1 5 1"},
        {"too large with its chain", 8192, 10, 14, 0, fromLevel1.c_str()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t size = GetMipLevelsSize(c.side, c.side, TextureFormat(c.format), c.mipCount);
        // The case that ends in the placeholder gets only 16 bytes of source although the full
        // size is passed, so the upload must not read its data.
        std::vector<uint8_t> data(c.mipCount > 1 || c.side < 4096 ? size : 16, 0x11);
        Device().ClearCallLog();
        UploadTexture2DData(77, data.data(), size, c.side, c.side, c.mipCount, c.format, 1, 0, 0, c.limit);
        const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0], std::string("UploadTexture2D 77 2 ") + c.expected + " 1 0 0");
    }
    const TestTexture* placeholder = Device().FindTexture(77);
    ASSERT_NE(placeholder, nullptr);
    UploadTexture2DData(78, nullptr, 0, 8192, 8192, 1, 4, 1, 0, 0, 0);
    EXPECT_EQ(Device().FindTexture(78)->bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));
}

using TextureSamplerTest = TextureDeviceTest;

TEST_F(TextureSamplerTest, SendsTheEffectiveAnisotropy)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        int32_t filter;
        int32_t aniso;
        int32_t sent;
    };

    // Mode 2 raises the value to at least 9, mode 1 uses the texture's own value up to 16, and
    // mode 0 sends 1. A stored aniso of 0 and point filtering send 1 even in mode 2.
    const Case cases[] = {
        {"forced mode raises 2 to 9", 2, 1, 2, 9}, {"forced mode keeps 12", 2, 2, 12, 12},
        {"aniso 0 sends 1", 2, 1, 0, 1},           {"point filtering sends 1", 2, 0, 5, 1},
        {"per-texture mode keeps 4", 1, 1, 4, 4},  {"per-texture mode caps at 16", 1, 1, 40, 16},
        {"disabled mode sends 1", 0, 2, 8, 1},
    };
    Texture2D* texture = MakeFilledTexture(4, 4, 4, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture::SetAnisotropicFiltering(c.mode);
        // Written straight into the settings, since a setter such as SetWrapMode sends a change
        // itself and would add log lines.
        texture->GetSettings().m_FilterMode = c.filter;
        texture->GetSettings().m_Aniso = c.aniso;
        Device().ClearCallLog();
        texture->ApplySettings();
        const std::vector<std::string> sent = CallsNamed("SetTextureParams");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], "SetTextureParams " + std::to_string(texture->GetTextureID()) + " 2 " +
                               std::to_string(c.filter) + " 0 " + std::to_string(c.sent) + " 0 0");
    }
    Destroy(texture);
}

TEST_F(TextureSamplerTest, ClampsStoredModesAndAppliesOnlyOnChange)
{
    Texture2D* texture = MakeFilledTexture(4, 4, 4, 0);
    texture->GetSettings().m_FilterMode = 5;
    texture->GetSettings().m_WrapMode = -1;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);

    Device().ClearCallLog();
    // Both values equal the clamped ones, so no call is due; the later SetWrapMode(1) is a real
    // change and sends one.
    texture->SetFilterMode(2);
    texture->SetWrapMode(0);
    EXPECT_EQ(Device().CountCalls("SetTextureParams"), 0);
    texture->SetWrapMode(1);
    EXPECT_EQ(Device().CountCalls("SetTextureParams"), 1);
    Destroy(texture);
}

TEST_F(TextureSamplerTest, GlobalLimitsReportOutOfRangeValuesAndKeepThem)
{
    ScopedReportCapture capture;
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_TRUE(capture.HasReport("gUserMinAniso < 1"));
    EXPECT_TRUE(capture.HasReport("gUserMaxAniso > 16"));
    int32_t minimum = -1;
    int32_t maximum = -1;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
    // The out-of-range limits were stored in static state that the fixture's destructor does not
    // reset, so the test puts usable ones back.
    Texture::SetGlobalAnisoLimits(1, 16);
}

using TextureSlotUserTest = TextureDeviceTest;

TEST_F(TextureSlotUserTest, SlotsHearOfChangesAndLoseADeletedTexture)
{
    Texture2D* texture = MakeFilledTexture(4, 4, 4, 0);
    Prismark::TexEnv first;
    Prismark::TexEnv second;
    Prismark::TexEnv third;
    first.SetTexture(texture->GetTextureID(), 2, texture, nullptr);
    second.SetTexture(texture->GetTextureID(), 2, texture, nullptr);
    third.SetTexture(texture->GetTextureID(), 2, texture, nullptr);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 3u);

    // The last user moves into the freed place and keeps hearing of changes.
    first.Release();
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2u);
    // third registered last, at index 2, and its stored index has to follow the move to 0.
    EXPECT_EQ(third.m_TextureUserIndex, 0);
    texture->SetMipMapBias(0.5f);
    EXPECT_FLOAT_EQ(second.m_MipBias, 0.5f);
    EXPECT_FLOAT_EQ(third.m_MipBias, 0.5f);
    EXPECT_FLOAT_EQ(first.m_MipBias, 0.0f);
    texture->SetUVScale(0.5f, 0.25f);
    texture->NotifyTexEnvsOfUVScale();
    EXPECT_FLOAT_EQ(third.m_UVScale[1], 0.25f);

    Destroy(texture);
    EXPECT_EQ(second.m_Texture, nullptr);
    EXPECT_EQ(third.m_Texture, nullptr);
}

TEST(TextureMipLevelChoice, PicksTheLevelThatFitsTheDestination)
{
    EXPECT_EQ(ChooseMipLevelForSize(256, 256, 64, 64), 2);
    EXPECT_EQ(ChooseMipLevelForSize(100, 60, 128, 64), 0);
    // Both sides have to fit: the height does at level 0, but the width needs 256 to 128 to 64, so
    // level 2 is taken.
    EXPECT_EQ(ChooseMipLevelForSize(256, 32, 64, 32), 2);
    EXPECT_EQ(ChooseMipLevelForSize(16, 16, 64, 64), 0);
    EXPECT_EQ(GetTextureDataPadding(4), 4);
    EXPECT_EQ(GetTextureDataPadding(10), 0);
    EXPECT_EQ(GetTextureDataPadding(48), 0);
}

TEST(TextureMipChain, AveragesSlicePairsAndIgnoresATrailingSlice)
{
    // 4 x 4 x 3 Alpha8 volume: level 1 is 2 x 2 x 1.
    std::vector<uint8_t> chain(GetMipLevelsSize(4, 4, TextureFormat::Alpha8, 1) * 3 + 4 + 1, 0);
    for (int slice = 0; slice < 3; ++slice)
    {
        std::fill_n(chain.begin() + slice * 16, 16, uint8_t(slice == 0 ? 100 : slice == 1 ? 200 : 7));
    }
    // Level 1 averages slices 0 and 1, (100 + 200) / 2 = 150, and starts at offset 48; the last
    // level is the single byte at 52. The 7 in slice 2 would pull the results away from 150 if it
    // took part.
    BuildMipChain(chain.data(), 4, 4, 3, TextureFormat::Alpha8);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(chain[48 + i], 150) << i;
    }
    EXPECT_EQ(chain[52], 150);
}

TEST(TextureMipChain, PadsEdgesAndCopiesBlockRows)
{
    // A 2 x 2 RGBA32 area in a 4 x 3 image.
    std::vector<uint8_t> pixels(4 * 3 * 4, 0);
    const uint8_t area[4][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    std::copy_n(area[0], 8, pixels.begin());
    std::copy_n(area[2], 8, pixels.begin() + 16);
    PixelBufferRef image(4, 3, 16, TextureFormat::RGBA32, pixels.data());
    PadImageEdges(image, 2, 2);
    // The area's last column is repeated to the right and its last row downwards, so the corner
    // takes pixel 4.
    const uint8_t expectedRows[3][4] = {{1, 2, 2, 2}, {3, 4, 4, 4}, {3, 4, 4, 4}};
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(pixels[size_t(y * 16 + x * 4)], expectedRows[y][x]) << x << "," << y;
        }
    }

    // One 8-byte DXT1 block row into a 8 x 8 image: the rest becomes zero blocks.
    std::vector<uint8_t> source(8, 0xAB);
    std::vector<uint8_t> destination(32, 0xEE);
    // A DXT1 block covers 4 x 4 pixels, so the destination holds four blocks of 8 bytes. The 0xEE
    // fill proves that the 24 bytes after the copied block are really written.
    CopyBlockRowsPadded(TextureFormat::DXT1, source.data(), 4, 4, destination.data(), 8, 8, true);
    EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 8), source);
    EXPECT_EQ(std::count(destination.begin() + 8, destination.end(), 0), 24);
}
} // namespace
