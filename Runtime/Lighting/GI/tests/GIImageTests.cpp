/*
 * Exercises the life of a GI image and its reading from a stream. Creation must tolerate sides
 * that are not positive, and a read must leave the image it was given intact unless it has a
 * complete new one to put there.
 */
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"

#include <cstring>

using namespace VorlaGI;

TEST(GIImage, CreateAllocatesAlignedPixelsOnlyForAPositiveSize)
{
    GIImage* image = GIImage::Create(3, 5);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 5);
    ASSERT_NE(image->pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image->pixels) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 16, 0u);
    GIImage::Destroy(image);

    // The pair -2 and -3 has the positive product 6, so each side must be tested on its own.
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{-2, 3}, std::pair{-2, -3}})
    {
        GIImage* empty = GIImage::Create(width, height);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->pixels, nullptr) << width << " x " << height;
        EXPECT_EQ(empty->width, width);
        GIImage::Destroy(empty);
    }
    GIImage::Destroy(nullptr);
}

// Each read goes into an image that already holds 2 x 1 pixels {7, 8}.
TEST(GIImage, ReadChangesTheImageOnlyOnSuccess)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int32_t width;
        std::vector<uint32_t> pixels;
    };

    // Two bytes are cut off, so the third texel is incomplete.
    std::vector<uint8_t> shortFile = TexelFile(3, 1, {1, 2, 3});
    shortFile.resize(shortFile.size() - 2);
    // The 65536 by 65536 case has 2^32 texels, which wraps to 0 in 32 bits. The negative case is
    // -3 by -3, whose product 9 looks valid. A zero side counts as success but keeps the old
    // pixels.
    const Case cases[] = {
        {"three by one", TexelFile(3, 1, {1, 2, 3}), true, 3, {1, 2, 3}},
        {"zero by five", TexelFile(0, 5, {}), true, 2, {7, 8}},
        {"five by zero", TexelFile(5, 0, {}), true, 2, {7, 8}},
        {"a short stream", shortFile, false, 2, {7, 8}},
        {"a size past 32 bits", {0, 0, 1, 0, 0, 0, 1, 0}, false, 2, {7, 8}},
        {"a negative side", {0xfd, 0xff, 0xff, 0xff, 0xfd, 0xff, 0xff, 0xff}, false, 2, {7, 8}},
        {"only the width", {3, 0, 0, 0}, false, 2, {7, 8}},
    };
    for (const Case& c : cases)
    {
        GIImage* image = GIImage::Create(2, 1);
        image->pixels[0] = 7;
        image->pixels[1] = 8;
        MemoryStream stream(c.bytes);
        EXPECT_EQ(GIImage::Read(image, stream), c.ok) << c.what;
        EXPECT_EQ(image->width, c.width) << c.what;
        EXPECT_EQ(image->height, 1) << c.what;
        EXPECT_EQ(std::vector<uint32_t>(image->pixels, image->pixels + c.pixels.size()), c.pixels) << c.what;
        GIImage::Destroy(image);
    }
}
