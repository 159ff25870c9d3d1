// Texture pixels on the processor: cutting a rectangle out of a texture into a registered texture of
// its own, and scaling a texture in place over row slices run on worker threads.
#include "Game/SpriteBatch/Drawing/TextureScale.h"
#include "SpriteBatchSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Game::MKMain;
using Game::SpriteBatch;
using Game::TextureScale;
using Game::ThreadData;
using SpriteBatchTesting::SpriteBatchScene;
using VorlaEngine::Color;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;

// Copies the colours out of the managed array, so a record taken before a scale or a refused call
// can be compared with the texture afterwards.
std::vector<Color> PixelsOf(Texture2D* texture)
{
    Managed::ArrayOf<Color>* pixels = texture->GetPixels();
    return std::vector<Color>(pixels->Elements(), pixels->Elements() + pixels->Length());
}

// Compares exactly, without a tolerance. Both sides are expected to come from the same arithmetic
// or the same stored bytes, so any difference is an error.
bool SameColors(const std::vector<Color>& a, const std::vector<Color>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
        {
            return false;
        }
    }
    return true;
}

// Gradient makes the input and SingleThreaded the reference result. The scaler keeps its working
// data in static members, so a result has to be copied out before the next scale starts.
class TextureScaling : public SpriteBatchScene
{
protected:
    // Every pixel different, alpha included, so a wrong neighbour or a lost channel shows.
    Texture2D* Gradient(int32_t width, int32_t height, const char* name = "Gradient")
    {
        Texture2D* texture = NewTexture(width, height, name);
        auto* colors =
            reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), width * height));
        // Each channel is a whole number of 255ths, so it can be stored as a byte without loss:
        // pixel (1, 2) holds 7, 22, 3 and 13 out of 255.
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                (*colors)[y * width + x] = Color(float((x * 7) % 256) / 255.0f, float((y * 11) % 256) / 255.0f,
                                                 float((x + y) % 256) / 255.0f, float((x * 3 + y * 5) % 256) / 255.0f);
            }
        }
        texture->SetPixels(colors);
        texture->Apply();
        return texture;
    }

    // The same body run over every row on the calling thread, on the source's own pixels.
    std::vector<Color> SingleThreaded(Texture2D* source, int32_t newWidth, int32_t newHeight, bool bilinear)
    {
        // The scale bodies take nothing but a row range, so the source pixels, sizes and ratios
        // must be set up by this call first. It is handed the pixels and not the texture, which
        // keeps its size for the threaded run that follows.
        TextureScale::PrepareScale(source->GetPixels(), source->get_width(), newWidth, newHeight, bilinear);
        // A slice runs from its first row up to, but not including, its end row, so this one
        // covers all the target rows.
        ThreadData all(0, newHeight);
        if (bilinear)
        {
            TextureScale::BilinearScale(&all);
        }
        else
        {
            TextureScale::PointScale(&all);
        }
        Managed::ArrayOf<Color>* result = TextureScale::newColors;
        return std::vector<Color>(result->Elements(), result->Elements() + result->Length());
    }
};

// Checks how rows are shared out: the slice count is the smaller of cores and rows, and at least
// one core is assumed. Each slice gets rows / count rows, rounded down, and the last one runs to
// the end.
TEST(TextureScaleSlices, OneSlicePerCoreNeverMoreThanRowsAndTheLastTakesTheRemainder)
{
    struct Case
    {
        int32_t processors;
        int32_t rows;
        std::vector<ThreadData> slices;
    };

    // For 4 cores and 10 rows, 10 / 4 gives 2 rows a slice, so the last starts at 6 and takes 4.
    // With 8 cores and 3 rows the count drops to 3, and 0 cores are treated as 1.
    const Case cases[] = {
        {4, 10, {{0, 2}, {2, 4}, {4, 6}, {6, 10}}},
        {8, 3, {{0, 1}, {1, 2}, {2, 3}}},
        {1, 512, {{0, 512}}},
        {0, 7, {{0, 7}}},
        {6, 1, {{0, 1}}},
        {2, 512, {{0, 256}, {256, 512}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.processors) + " cores, " + std::to_string(c.rows) + " rows");
        EXPECT_EQ(TextureScale::Slices(c.processors, c.rows), c.slices)
            << "the calling thread runs the last slice and starts a thread for each other one";
    }
    // Without rows there is nothing to run, not even an empty slice for the calling thread.
    EXPECT_TRUE(TextureScale::Slices(4, 0).empty());
}

TEST(TextureScaleColors, LerpIsUnclampedOnEveryChannel)
{
    const Color low(0.0f, 0.2f, 1.0f, 0.0f);
    const Color high(1.0f, 0.4f, 0.0f, 1.0f);
    const Color beyond = TextureScale::ColorLerpUnclamped(low, high, 1.5f);
    EXPECT_FLOAT_EQ(beyond.r, 1.5f);
    EXPECT_FLOAT_EQ(beyond.g, 0.5f);
    EXPECT_FLOAT_EQ(beyond.b, -0.5f);
    EXPECT_FLOAT_EQ(beyond.a, 1.5f);
}

// Scales the same gradient twice, once on the calling thread and once through the threaded entry
// point, and demands identical colours. This shows whether slice borders drop, repeat or shift a
// row.
TEST_F(TextureScaling, ThreadedResultMatchesTheBodyOnOneThreadUpAndDown)
{
    struct Case
    {
        int32_t width, height, newWidth, newHeight;
        bool bilinear;
    };

    // Uneven ratios down and up come first, then the narrow targets: an unchanged width with 3
    // rows, and a single row, which can make just one slice.
    const Case cases[] = {
        {64, 48, 23, 17, true},
        {64, 48, 23, 17, false},
        {20, 12, 61, 45, true},
        {20, 12, 61, 45, false},
        {33, 40, 33, 3, true},
        {9, 9, 5, 1, false},
        // Large enough targets for the slices to go to worker threads.
        {40, 30, 300, 260, true},
        {40, 30, 300, 260, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " to " + std::to_string(c.newWidth) +
                     " x " + std::to_string(c.newHeight) + (c.bilinear ? " bilinear" : " point"));
        // A new texture for each case, because the scale resizes it in place.
        Texture2D* texture = Gradient(c.width, c.height);
        // The reference must come first: the threaded call replaces both the texture's pixels and
        // the shared result array.
        const std::vector<Color> reference = SingleThreaded(texture, c.newWidth, c.newHeight, c.bilinear);
        TextureScale::ThreadedScale(texture, c.newWidth, c.newHeight, c.bilinear);
        ASSERT_EQ(texture->get_width(), c.newWidth);
        ASSERT_EQ(texture->get_height(), c.newHeight);
        // The texture stores bytes, so the comparison is on the colours the texture received.
        Managed::ArrayOf<Color>* received = TextureScale::newColors;
        EXPECT_TRUE(
            SameColors(std::vector<Color>(received->Elements(), received->Elements() + received->Length()), reference))
            << "rows of every slice, alpha included";
        // The core count differs between machines, so the expected number is worked out from the
        // same function the scaler's slices are tested with.
        const int32_t expectedSlices = static_cast<int32_t>(
            TextureScale::Slices(VorlaEngine::SystemInfo::get_processorCount(), c.newHeight).size());
        EXPECT_EQ(TextureScale::finishCount.load(), expectedSlices) << "every slice ran before the result was used";
    }
}

TEST_F(TextureScaling, BilinearInterpolatesAlphaLikeColourAndPointPicksNearest)
{
    // Two pixels, transparent black and opaque white: halfway is grey at half alpha.
    Texture2D* texture = NewTexture(2, 1, "Pair");
    auto* colors = reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), 2));
    (*colors)[0] = Color(0, 0, 0, 0);
    (*colors)[1] = Color(1, 1, 1, 1);
    // The pixels are read back on the processor and the pair is not drawn, so no Apply follows.
    texture->SetPixels(colors);
    const std::vector<Color> bilinear = SingleThreaded(texture, 2, 1, true);
    EXPECT_NEAR(bilinear[1].r, 0.5f, 1e-6f) << "ratio (2 - 1) / 2 puts the second target pixel halfway";
    EXPECT_NEAR(bilinear[1].a, 0.5f, 1e-6f);
    // Two source pixels over four targets: target 1 still falls on the first pixel and target 2 on
    // the second. Nothing is blended, so the alphas are compared exactly.
    const std::vector<Color> point = SingleThreaded(texture, 4, 1, false);
    EXPECT_EQ(point[1].a, 0.0f);
    EXPECT_EQ(point[2].a, 1.0f);
}

// A source one pixel wide or high has no neighbour to blend with in that direction, which is where
// a bilinear read could run past the end.
TEST_F(TextureScaling, ThinSourcesScaleWithoutReadingOutsideThem)
{
    struct Case
    {
        int32_t width, height;
    };

    for (const Case& c : {Case{1, 1}, Case{1, 64}, Case{64, 1}})
    {
        for (bool bilinear : {true, false})
        {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (bilinear ? " bilinear" : ""));
            Texture2D* texture = Gradient(c.width, c.height);
            // Taken before the scale, which overwrites the texture it is read from.
            const Color corner = PixelsOf(texture)[0];
            TextureScale::ThreadedScale(texture, 16, 16, bilinear);
            ASSERT_EQ(texture->get_width(), 16);
            const std::vector<Color> scaled = PixelsOf(texture);
            for (const Color& pixel : scaled)
            {
                EXPECT_TRUE(std::isfinite(pixel.r) && std::isfinite(pixel.a));
            }
            EXPECT_EQ(scaled[0].r, corner.r) << "the first target pixel samples the first source pixel";
            // With a single source pixel, whatever is sampled must give that colour, so all 16 *
            // 16 targets are compared with it.
            if (c.width == 1 && c.height == 1)
            {
                EXPECT_TRUE(SameColors(scaled, std::vector<Color>(scaled.size(), corner)));
            }
        }
    }
}

// One texture goes through all the refused sizes, so damage done by one case would also show in
// the next. Each refusal has to leave a report that names the scaler.
TEST_F(TextureScaling, RefusedSizesAndEmptySourcesLeaveTheTextureAsItWas)
{
    struct Case
    {
        const char* what;
        int32_t newWidth, newHeight;
    };

    Texture2D* texture = Gradient(8, 6);
    const std::vector<Color> before = PixelsOf(texture);
    for (const Case& c : {Case{"zero width", 0, 4}, Case{"negative height", 4, -3}, Case{"huge", 4, 1 << 20}})
    {
        SCOPED_TRACE(c.what);
        const std::string reports =
            CaptureReports([&] { TextureScale::ThreadedScale(texture, c.newWidth, c.newHeight, true); });
        EXPECT_NE(reports.find("TextureScale"), std::string::npos) << reports;
        EXPECT_EQ(texture->get_width(), 8);
        EXPECT_EQ(texture->get_height(), 6);
        EXPECT_TRUE(SameColors(PixelsOf(texture), before));
    }
    // A null texture is refused in the same way, with a report and no scaling.
    const std::string none = CaptureReports([] { TextureScale::Bilinear(nullptr, 4, 4); });
    EXPECT_NE(none.find("TextureScale"), std::string::npos);
}

// The rectangle counts y from the top while GetPixels counts from the bottom, so the cut has to
// flip it. Each term is truncated on its own: 3.9 becomes 3 and 8.2 becomes 8, giving row 53.
// Truncating the finished sum, 64 - 3.9 - 8.2 = 51.9, would give row 51.
TEST_F(TextureScaling, CutTruncatesEachTermAndReadsTheBottomUpBlock)
{
    Texture2D* source = Gradient(48, 64, "Critter");
    Texture2D* cut = MKMain::GenerateTextureFromWholeAtomic(source, VorlaEngine::Rect(10.7f, 3.9f, 20.5f, 8.2f));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->get_width(), 20);
    EXPECT_EQ(cut->get_height(), 8);
    Managed::ArrayOf<Color>* block = source->GetPixels(10, 53, 20, 8);
    EXPECT_TRUE(SameColors(PixelsOf(cut), std::vector<Color>(block->Elements(), block->Elements() + block->Length())))
        << "y = 64 - 3 - 8";
    EXPECT_NE(SpriteBatch::TexToSpriteDict->Find(cut), nullptr) << "registered, so it can be drawn at once";

    // The overload that writes to its first argument also logs the source's name and format.
    Texture2D* out = nullptr;
    const std::string reports = CaptureReports(
        [&] { MKMain::GenerateTextureFromWholeAtomic(out, source, VorlaEngine::Rect(0.0f, 0.0f, 4.0f, 4.0f)); });
    ASSERT_NE(out, nullptr);
    EXPECT_NE(reports.find("Critter"), std::string::npos) << "the log line names the source";
    EXPECT_NE(reports.find("format 5"), std::string::npos) << reports;
}

// A texture with the placeholder name stands for art held elsewhere: the cut looks up the sprite
// registered for it and reads that sprite's texture.
TEST_F(TextureScaling, APlaceholderSourceIsReadFromItsRegisteredSpritesArt)
{
    Texture2D* art = Gradient(32, 32, "Art");
    Texture2D* placeholder = NewTexture(8, 8, Game::DrawingNames::kPlaceholderTexture);
    VorlaEngine::Sprite* sprite = VorlaEngine::Sprite::Create(art, VorlaEngine::Rect(0, 0, 32, 32), Vector2(0, 1), 1.0f,
                                                              1, VorlaEngine::SpriteMeshType::FullRect);
    ASSERT_NE(sprite, nullptr);
    Registered(4, 4, "Any"); // makes the dictionary
    SpriteBatch::TexToSpriteDict->Set(placeholder, sprite);
    Texture2D* cut = MKMain::GenerateTextureFromWholeAtomic(placeholder, VorlaEngine::Rect(16, 0, 16, 16));
    ASSERT_NE(cut, nullptr);
    // Top-down y 0 with height 16 in art 32 high is bottom-up row 32 - 0 - 16 = 16.
    Managed::ArrayOf<Color>* block = art->GetPixels(16, 16, 16, 16);
    EXPECT_TRUE(SameColors(PixelsOf(cut), std::vector<Color>(block->Elements(), block->Elements() + block->Length())))
        << "the 8 x 8 placeholder itself could not hold the block";
}

// Checks both overloads against rectangles that cannot be cut whole. They are refused, not trimmed
// to the part that fits.
TEST_F(TextureScaling, ARectangleNotWhollyInsideTheSourceIsRefused)
{
    struct Case
    {
        const char* what;
        VorlaEngine::Rect r;
    };

    // On the 48 by 64 source, 40 + 16 = 56 passes the right edge and 60 + 8 = 68 the bottom. A
    // width of 0.9 truncates to 0 and is empty. NaN fails every ordered comparison, so it must not
    // slip through a range check, and 3.0e9 does not fit a 32-bit integer, so the range matters
    // before the conversion.
    const Case cases[] = {
        {"past the right edge", {40, 0, 16, 8}},
        {"above the top", {0, -2, 8, 8}},
        {"past the bottom", {0, 60, 8, 8}},
        {"left of the source", {-1, 0, 8, 8}},
        {"empty", {4, 4, 0.9f, 8}},
        {"not a number", {NAN, 0, 8, 8}},
        {"huge", {0, 0, 3.0e9f, 8}},
    };
    Texture2D* source = Gradient(48, 64, "Small critter");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts out holding the source as a marker: if the refused call wrote anything, even
        // null, the comparison below would fail.
        Texture2D* kept = source;
        const std::string reports = CaptureReports([&] { MKMain::GenerateTextureFromWholeAtomic(kept, source, c.r); });
        EXPECT_EQ(kept, source) << "the caller's texture is left as it was";
        EXPECT_NE(reports.find("Small critter"), std::string::npos) << reports;
        EXPECT_EQ(MKMain::GenerateTextureFromWholeAtomic(source, c.r), nullptr);
    }
}
} // namespace
