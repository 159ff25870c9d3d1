/*
 * Checks the two functions that create textures for GI: what they return is zero-filled, hidden,
 * named and already uploaded, and a refused request gives null. Each test first makes a test
 * device current, then creates the texture, reads its properties and its pixel store, and deletes
 * it at the end. The refusal test also captures the reports made during the 2D calls and looks for
 * the expected text.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Reads the texture's own pixel store, not the device's copy. A missing store counts as failure,
// but an empty one would pass.
bool AllZero(const Texture2D& texture)
{
    const SharedTextureData* store = texture.GetPixelStore();
    return store != nullptr && std::all_of(store->GetData(), store->GetData() + store->GetDataSize(),
                                           [](uint8_t byte) { return byte == 0; });
}
} // namespace

TEST(GITextures, A2DTextureIsZeroedHiddenNamedAndUploaded)
{
    ScopedCurrentTestDevice device;
    Texture2D* texture = CreateGITexture2D(16, 8, int32_t(TextureFormat::RGBAHalf), 2, "GI irradiance");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 8);
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_EQ(texture->GetName(), std::string("GI irradiance"));
    // The usage mode is the fourth argument handed back unchanged.
    EXPECT_EQ(texture->GetUsageMode(), 2);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    EXPECT_TRUE(AllZero(*texture));
    EXPECT_TRUE(texture->IsUploaded());
    DeleteObjectNow(texture);
}

TEST(GITextures, ARefusedSizeOrFormatGivesNull)
{
    ScopedCurrentTestDevice device;

    struct Case
    {
        int32_t width;
        int32_t format;
        const char* report;
    };

    const Case cases[] = {
        {20000, int32_t(TextureFormat::RGBA32), "Texture has out of range width / height"},
        {16, 9999, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        // Starts as a non-null dummy that is never dereferenced, so the null seen below must have
        // come from the call.
        Texture2D* texture = reinterpret_cast<Texture2D*>(1);
        const std::string reports =
            CaptureReports([&] { texture = CreateGITexture2D(c.width, 4, c.format, 0, "refused"); });
        EXPECT_EQ(texture, nullptr) << c.report;
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
    }
    Cubemap* cube = reinterpret_cast<Cubemap*>(1);
    CaptureReports([&] { cube = CreateGICubemap(20000, int32_t(TextureFormat::RGBA32), 0, false); });
    EXPECT_EQ(cube, nullptr);
}

TEST(GITextures, ACubemapIsZeroOnEveryFaceAndLevel)
{
    ScopedCurrentTestDevice device;
    Cubemap* cube = CreateGICubemap(8, int32_t(TextureFormat::RGBA32), 1, true);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetName(), std::string("Vorla GI cubemap"));
    EXPECT_EQ(cube->GetHideFlags(), 61u);
    EXPECT_EQ(cube->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(cube->GetUsageMode(), 1);
    // Size 8 halves down to 1 in four levels: 8, 4, 2, 1.
    EXPECT_EQ(cube->CountMipmaps(), 4);
    // One image for each face.
    ASSERT_EQ(cube->GetPixelStore()->GetImageCount(), 6);
    EXPECT_TRUE(AllZero(*cube));
    EXPECT_TRUE(cube->IsUploaded());
    DeleteObjectNow(cube);
}
