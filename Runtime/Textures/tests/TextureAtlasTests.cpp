/*
 * Tests packing several textures into one atlas, and the AtlasNode tree that finds their places.
 * PackTextures receives a size limit, the sources and an array for the resulting rectangles, which
 * are fractions of the atlas size. The tests turn those fractions back into texel or block
 * positions and compare the atlas bytes with the sources. The fixture owns the textures made
 * through its helpers and destroys them at the end, while the node test needs no device.
 */
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Textures/Image/PixelAccess.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kAtlasDXT1 = int32_t(TextureFormat::DXT1);
constexpr int32_t kAtlasDXT5 = int32_t(TextureFormat::DXT5);
constexpr int32_t kAtlasRGBA32 = int32_t(TextureFormat::RGBA32);

class TextureAtlasTest : public TextureDeviceTest
{
protected:
    // Cleans up here and not in the tests, so textures are also released when an ASSERT ends a
    // test early.
    ~TextureAtlasTest() override
    {
        for (Texture2D* texture : m_Made)
        {
            Destroy(texture);
        }
    }

    Texture2D* Source(int32_t width, int32_t height, int32_t format, uint8_t seed)
    {
        // Recorded at once for the destructor; callers must not destroy the result themselves.
        m_Made.push_back(MakeFilledTexture(width, height, format, 0, seed));
        return m_Made.back();
    }

    Texture2D* Atlas()
    {
        m_Made.push_back(MakeTexture());
        return m_Made.back();
    }

    static void ExpectRect(const Rectf& rect, float x, float y, float width, float height)
    {
        EXPECT_FLOAT_EQ(rect.x, x);
        EXPECT_FLOAT_EQ(rect.y, y);
        EXPECT_FLOAT_EQ(rect.width, width);
        EXPECT_FLOAT_EQ(rect.height, height);
    }

    // The compressed block of the atlas at block column bx, row by.
    static const uint8_t* AtlasBlock(const Texture2D& atlas, int32_t bx, int32_t by, int32_t blockBytes)
    {
        // A row of blocks covers 4 texel rows, so it has width / 4 entries. In an 8-wide atlas
        // block (1, 1) is number 1 * 2 + 1 = 3, at byte 24 for 8-byte blocks.
        const SharedTextureData& store = *atlas.GetPixelStore();
        return store.GetData() + size_t(by * (store.GetWidth() / 4) + bx) * size_t(blockBytes);
    }

    std::vector<Texture2D*> m_Made;
};

// The output format depends on the mix: DXT1 alone stays DXT1, DXT1 with DXT5 becomes DXT5, and an
// uncompressed source makes the atlas ARGB32.
TEST_F(TextureAtlasTest, PlacesSizesAndFormats)
{
    {
        SCOPED_TRACE("one 64 x 64 texture");
        Texture2D* source = Source(64, 64, kAtlasRGBA32, 3);
        Texture2D* atlas = Atlas();
        Rectf rect;
        ASSERT_TRUE(PackTextures(atlas, 2048, 1, &source, &rect, 0, false, false));
        EXPECT_EQ(atlas->GetDataWidth(), 64);
        EXPECT_EQ(atlas->GetDataHeight(), 64);
        ExpectRect(rect, 0, 0, 1, 1);
        EXPECT_EQ(atlas->GetPixelStore()->GetFormat(), int32_t(TextureFormat::ARGB32));
        // ARGB32 holds alpha first; the source's RGBA texel 5 lands there converted.
        const uint8_t* from = source->GetPixelStore()->GetData() + 5 * 4;
        const uint8_t* to = atlas->GetPixelStore()->GetData() + 5 * 4;
        // Byte 3 of an RGBA texel is alpha and byte 0 is red; they become bytes 0 and 1.
        EXPECT_EQ(to[0], from[3]);
        EXPECT_EQ(to[1], from[0]);
    }
    {
        SCOPED_TRACE("four DXT1, then one DXT5 more");
        std::vector<Texture2D*> sources;
        for (uint8_t seed = 1; seed <= 4; ++seed)
        {
            sources.push_back(Source(4, 4, kAtlasDXT1, uint8_t(seed * 16)));
        }
        Texture2D* atlas = Atlas();
        // Five entries, since the second packing below reuses the array with one more source.
        std::vector<Rectf> rects(5);
        ASSERT_TRUE(PackTextures(atlas, 2048, 4, sources.data(), rects.data(), 0, false, false));
        ASSERT_EQ(atlas->GetPixelStore()->GetFormat(), kAtlasDXT1);
        EXPECT_EQ(atlas->GetDataWidth(), 8);
        EXPECT_EQ(atlas->GetDataHeight(), 8);
        for (size_t i = 0; i < 4; ++i)
        {
            // Fraction to block column: 0.5 * 8 is texel 4, and 4 / 4 is block 1. The order of
            // placement is left open, so the rectangles decide where to look.
            const int32_t bx = int32_t(rects[i].x * 8.0f) / 4;
            const int32_t by = int32_t(rects[i].y * 8.0f) / 4;
            EXPECT_EQ(std::memcmp(AtlasBlock(*atlas, bx, by, 8), sources[i]->GetPixelStore()->GetData(), 8), 0)
                << "source " << i;
        }

        sources.push_back(Source(4, 4, kAtlasDXT5, 200));
        Texture2D* mixed = Atlas();
        ASSERT_TRUE(PackTextures(mixed, 2048, 5, sources.data(), rects.data(), 0, false, false));
        ASSERT_EQ(mixed->GetPixelStore()->GetFormat(), kAtlasDXT5);
        for (size_t i = 0; i < 5; ++i)
        {
            // The size of this atlas is not fixed by the test, so it is read back from the
            // texture.
            const int32_t bx = int32_t(rects[i].x * float(mixed->GetDataWidth())) / 4;
            const int32_t by = int32_t(rects[i].y * float(mixed->GetDataHeight())) / 4;
            uint8_t expected[16];
            if (i < 4)
            {
                // DXT1 sources are widened from 8 to 16 bytes per block, so they are compared with
                // the same conversion; the DXT5 source must be copied unchanged.
                ExpandDXT1BlocksToDXT5(sources[i]->GetPixelStore()->GetData(), 4, 4, expected, 4);
            }
            else
            {
                std::memcpy(expected, sources[i]->GetPixelStore()->GetData(), 16);
            }
            EXPECT_EQ(std::memcmp(AtlasBlock(*mixed, bx, by, 16), expected, 16), 0) << "source " << i;
        }
    }
    {
        SCOPED_TRACE("DXT1 with RGBA32");
        Texture2D* sources[] = {Source(4, 4, kAtlasDXT1, 1), Source(4, 4, kAtlasRGBA32, 2)};
        Texture2D* atlas = Atlas();
        Rectf rects[2];
        ASSERT_TRUE(PackTextures(atlas, 2048, 2, sources, rects, 0, false, false));
        EXPECT_EQ(atlas->GetPixelStore()->GetFormat(), int32_t(TextureFormat::ARGB32));
    }
}

TEST_F(TextureAtlasTest, SharedAndNullEntries)
{
    Texture2D* a = Source(8, 8, kAtlasRGBA32, 1);
    Texture2D* b = Source(8, 8, kAtlasRGBA32, 2);
    Texture2D* entries[] = {a, nullptr, b, a};
    // Filled with 9s, so the zero rectangle for the null entry must have been written by the call.
    Rectf rects[4] = {Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9)};
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextures(atlas, 2048, 4, entries, rects, 0, false, false));
    ExpectRect(rects[1], 0, 0, 0, 0);
    // The same texture listed twice shares one place in the atlas.
    ExpectRect(rects[3], rects[0].x, rects[0].y, rects[0].width, rects[0].height);
    // The two squares sit side by side, one at the origin and one moved along one axis, so the
    // sums differ: 0 against 0.5.
    EXPECT_NE(rects[0].x + rects[0].y, rects[2].x + rects[2].y);
    EXPECT_EQ(atlas->GetDataWidth() * atlas->GetDataHeight(), 128); // two 8 x 8 textures, packed once each

    Rectf none;
    // Packing nothing succeeds, and the null source array is allowed with a count of 0.
    EXPECT_TRUE(PackTextures(Atlas(), 2048, 0, nullptr, &none, 0, false, false));
}

TEST_F(TextureAtlasTest, OversizedSourcesAreScaledAndUnfittableOnesFail)
{
    Texture2D* big = MakeTexture();
    m_Made.push_back(big);
    ASSERT_TRUE(big->InitTexture(4096, 4096, kAtlasRGBA32, 0, 1, 0));
    // One value everywhere, so scaling cannot change it and any texel can be checked.
    std::memset(big->GetPixelStore()->GetData(), 77, big->GetPixelStore()->GetDataSize());
    Texture2D* atlas = Atlas();
    Rectf rect;
    ASSERT_TRUE(PackTextures(atlas, 2048, 1, &big, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 2048);
    EXPECT_EQ(atlas->GetDataHeight(), 2048);
    ExpectRect(rect, 0, 0, 1, 1);
    // Second byte of texel (1000, 1000) in a 2048-wide atlas.
    EXPECT_EQ(atlas->GetPixelStore()->GetData()[(1000 * 2048 + 1000) * 4 + 1], 77);

    // Four 4 x 4 blocks fill an 8 x 8 atlas; a fifth never fits and 4 x 4 sources never shrink.
    std::vector<Texture2D*> blocks;
    for (uint8_t seed = 0; seed < 5; ++seed)
    {
        blocks.push_back(Source(4, 4, kAtlasRGBA32, seed));
    }
    std::vector<Rectf> rects(5, Rectf(9, 9, 9, 9));
    // The limit of 8 leaves room for four blocks of 4 x 4, so the whole call fails.
    EXPECT_FALSE(PackTextures(Atlas(), 8, 5, blocks.data(), rects.data(), 0, false, false));
    // On failure the caller's rectangles keep their earlier values.
    ExpectRect(rects[0], 9, 9, 9, 9);
}

TEST_F(TextureAtlasTest, FinishingWithoutReadableDiscardsThePixels)
{
    Texture2D* sources[] = {Source(8, 8, kAtlasRGBA32, 1), Source(4, 4, kAtlasRGBA32, 2)};
    Texture2D* atlas = Atlas();
    Rectf rects[2];
    Device().ClearCallLog();
    // The last two arguments upload the atlas and then drop its CPU pixels.
    ASSERT_TRUE(PackTextures(atlas, 2048, 2, sources, rects, 0, true, true));
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_TRUE(atlas->ArePixelsDiscarded());
    EXPECT_EQ(atlas->GetPixelStore(), nullptr);
    EXPECT_TRUE(atlas->IsUploaded());
    // A single upload: the atlas is not sent once per source.
    EXPECT_EQ(CallsNamed("UploadTexture2D").size(), 1u);
    // A device reset keeps the GPU copy: there is nothing to rebuild it from.
    atlas->UnloadFromGfxDevice(false);
    EXPECT_TRUE(atlas->IsUploaded());
}

TEST(AtlasNodeTest, SplitsAlongTheLongerLeftoverAndAlignsToBlocks)
{
    AtlasNode root;
    root.width = 16.0f;
    root.height = 8.0f;
    // The root is 16 x 8. The node keeps the requested width of 5, but the split falls at 8,
    // leaving a free 8 x 8 area on the right.
    AtlasNode* first = AtlasNode::Insert(&root, true, 5, 8, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->width, 5.0f);
    ASSERT_NE(root.right, nullptr);
    EXPECT_FLOAT_EQ(root.right->x, 8.0f); // 5 rounded up to whole blocks
    // Fits the remaining 8 x 8 area exactly.
    AtlasNode* second = AtlasNode::Insert(&root, true, 8, 8, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->x, 8.0f);
    // The tree is full. The columns from 5 to 8 beside the first node were lost to rounding and
    // cannot be given out.
    EXPECT_EQ(AtlasNode::Insert(&root, true, 4, 4, 0), nullptr);
    // The root lives on the stack, so Reset clears its children and its taken mark and leaves the
    // root itself usable.
    AtlasNode::Reset(&root);
    EXPECT_EQ(root.left, nullptr);
    EXPECT_FALSE(root.taken);
}
} // namespace
