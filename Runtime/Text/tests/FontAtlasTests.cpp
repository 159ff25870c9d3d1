#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/FontFormatStack.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextLayoutPass.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Textures/Image/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace TextRenderingPrivate;
using DynamicFontTest::DejaVu;
using DynamicFontTest::DynamicFont;
using DynamicFontTest::ReadFile;

constexpr char kTooLarge[] = "Failed to generate dynamic font texture, because all the needed characters do not fit "
                             "onto a single texture. Try using less text or a smaller font size.";

// A recording device and capability profile for one test, with the font-texture path chosen.
class FontAtlas : public ::testing::Test
{
protected:
    explicit FontAtlas(bool pixelCopy = false)
    {
        caps.Get().maxTextureSize = 4096;
        caps.Get().fontTexturesUsePixelCopy = pixelCopy ? 1 : 0;
    }

    // The (x, y) of every glyph upload the device saw since the last call.
    std::vector<std::pair<int, int>> GlyphUploads()
    {
        std::vector<std::pair<int, int>> positions;
        for (const std::string& line : device->TakeCallLog())
        {
            int texture = 0, size = 0, mip = 0, x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(line.c_str(), "UploadTextureSubData2D %d %d %d %d %d %d %d", &texture, &size, &mip, &x, &y,
                            &w, &h) == 7 &&
                !(x == 0 && y == 0 && size == w * h && w >= 256))
            {
                positions.emplace_back(x, y);
            }
        }
        return positions;
    }

    ScopedGfxDeviceCaps caps;
    ScopedCurrentTestDevice device;
    DynamicFontTest::SystemFontFolder folder;
};

class FontAtlasPixelCopy : public FontAtlas
{
protected:
    FontAtlasPixelCopy()
        : FontAtlas(true)
    {
    }
};

const CharacterInfo* FindRecord(const Font& font, char16_t c, int32_t size = 0)
{
    for (const CharacterInfo& record : font.GetFields().m_CharacterRects)
    {
        if (record.index == c && record.size == size)
        {
            return &record;
        }
    }
    return nullptr;
}

bool Cache(Font& font, const std::u16string& text, int32_t size = 0, uint32_t style = 0)
{
    return font.CacheFontForText(text.data(), int32_t(text.size()), size, style, nullptr, 0);
}

TEST_F(FontAtlas, BlocksOfEightTimesTheFontSizeAndTheNextBlockWhenOneIsFull)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    EXPECT_EQ(dejavu.font->GetPacker().blockSize, 128);
    EXPECT_EQ(dejavu.texture->GetDataWidth(), 256);
    EXPECT_TRUE(dejavu.texture->IsUnreloadable()) << "the direct path keeps the glyphs on the device only";
    ASSERT_TRUE(dejavu.texture->IsUploaded());
    Texture::ReloadAll(true, false, false, true);
    EXPECT_TRUE(dejavu.texture->IsUploaded()) << "texture reloads leave it alone";
    // Two glyphs of size 110 cannot share a block of 128.
    ASSERT_TRUE(Cache(*dejavu.font, u"MN", 110));
    const CharacterInfo* second = FindRecord(*dejavu.font, u'N', 110);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->uv.x, 0.5f) << "block 1 starts at x 128";
    EXPECT_FLOAT_EQ(second->uv.y + second->uv.height, 0.0f) << "at y 0, top edge first";
    EXPECT_EQ(dejavu.font->GetPacker().blockIndex, 1);
}

TEST_F(FontAtlas, WideGlyphsAreStoredTurned)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")), 40);
    dejavu.font->GetWritableFields().m_CharacterSpacing = 0;
    dejavu.Load();
    RenderedGlyph glyph;
    ASSERT_TRUE(dejavu.font->RenderGlyph(u'=', 40, 0, glyph));
    ASSERT_GT(glyph.width, glyph.rows);
    ASSERT_TRUE(Cache(*dejavu.font, u"=", 40));
    const CharacterInfo* record = FindRecord(*dejavu.font, u'=');
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->flipped);
    EXPECT_FLOAT_EQ(record->uv.width * 256.0f, float(glyph.rows)) << "the cell is as wide as the glyph is tall";
    EXPECT_FLOAT_EQ(-record->uv.height * 256.0f, float(glyph.width));
    EXPECT_LT(record->uv.height, 0.0f) << "top edge first";
    EXPECT_EQ(record->vert, glyph.vert) << "the vertex rectangle stays upright";
}

TEST_F(FontAtlas, PaddingAndSpacingMakeTheCell)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    FontFields& fields = dejavu.font->GetWritableFields();
    fields.m_CharacterPadding = 1;
    fields.m_CharacterSpacing = 1;
    dejavu.Load();
    RenderedGlyph first;
    ASSERT_TRUE(dejavu.font->RenderGlyph(u'H', 16, 0, first));
    const Rectf plain = first.vert;
    device->ClearCallLog();
    ASSERT_TRUE(Cache(*dejavu.font, u"HI"));
    const std::vector<std::pair<int, int>> uploads = GlyphUploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0], std::make_pair(1, 1)) << "written inside its padding";
    EXPECT_EQ(uploads[1].first, first.width + 1 + 2 + 1) << "the next cell starts after spacing and padding";
    const CharacterInfo* record = FindRecord(*dejavu.font, u'H');
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->vert, Rectf(plain.x - 1, plain.y + 1, plain.width + 2, plain.height - 2));
    EXPECT_FLOAT_EQ(record->uv.width * 256.0f, float(first.width + 2));
}

TEST_F(FontAtlas, OneRenderPerGlyphAndNoneForControlCodes)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    device->ClearCallLog();
    ASSERT_TRUE(Cache(*dejavu.font, u"aa\t\n\x01"));
    ASSERT_TRUE(Cache(*dejavu.font, u"a"));
    EXPECT_EQ(GlyphUploads().size(), 1u);
    EXPECT_EQ(dejavu.font->GetFields().m_CharacterRects.size(), 1u);
    ASSERT_TRUE(Cache(*dejavu.font, u"a", 0, kStyleBold));
    EXPECT_EQ(dejavu.font->GetFields().m_CharacterRects.size(), 2u) << "another style is another glyph";
}

TEST_F(FontAtlas, FormatChangesPickSizeAndStyle)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    const std::u16string text = u"a<size=10000><b>b</b></size>";
    FormatChangeList changes;
    ParseFormatChanges(text.data(), int32_t(text.size()), 1.0f, changes);
    ASSERT_EQ(changes.size(), 4u);
    ASSERT_TRUE(dejavu.font->CacheFontForText(text.data(), int32_t(text.size()), 0, 0, changes.data(), changes.size()));
    EXPECT_EQ(dejavu.font->GetFields().m_CharacterRects.size(), 2u) << "the tags are not drawn";
    EXPECT_TRUE(dejavu.font->HasCharacterInTexture(u'b', kMaxTextSize, kStyleBold)) << "10000 is rendered at 500";
    EXPECT_TRUE(dejavu.font->HasCharacterInTexture(u'a', 0, 0));

    FontFormatStack stack;
    InitFormatStack(stack, 0xFFFFFFFFu, 12, 0);
    ApplyFormatChange(stack, changes[0]);
    ApplyFormatChange(stack, changes[1]);
    EXPECT_EQ(stack.back().size, kMaxTextSize);
    EXPECT_EQ(stack.back().style, kStyleBold);
    ApplyFormatChange(stack, changes[2]);
    ApplyFormatChange(stack, changes[3]);
    ApplyFormatChange(stack, changes[3]);
    ASSERT_EQ(stack.size(), 1u) << "the base entry stays";
    EXPECT_EQ(stack.back().size, 12);
}

TEST_F(FontAtlas, GrowthDoublesOneSideAtATime)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    FontPackerState& packer = dejavu.font->GetPacker();
    const std::pair<int, int> sizes[] = {{256, 512}, {512, 512}, {512, 1024}};
    for (const auto& [width, height] : sizes)
    {
        dejavu.font->GrowTexture(100);
        EXPECT_EQ(packer.textureWidth, width);
        EXPECT_EQ(packer.textureHeight, height);
    }
    EXPECT_EQ(packer.blockSize, 512) << "the smallest power of two of 4 x 100, at most the width";
}

TEST_F(FontAtlas, TextThatNeverFitsStopsAtTheLimit)
{
    caps.Get().maxTextureSize = 512;
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    bool result = true;
    const std::string reports = CaptureReports([&] { result = Cache(*dejavu.font, text, 300); });
    EXPECT_FALSE(result);
    EXPECT_EQ(CountOccurrences(reports, kTooLarge), 1u) << reports;
    EXPECT_EQ(dejavu.font->GetPacker().textureWidth, 512);
    EXPECT_EQ(dejavu.font->GetPacker().textureHeight, 512);
    EXPECT_EQ(dejavu.texture->GetDataWidth(), 512) << "the texture keeps its clamped size";
}

TEST_F(FontAtlas, AFullTextureIsRebuiltWithTheGlyphsInUse)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    // Glyphs of size 60 in blocks of 128 (S grows with the largest size): fill the texture, then
    // one more forces a rebuild that keeps what this frame uses.
    ASSERT_TRUE(Cache(*dejavu.font, u"ABCDEFGHIJ", 60));
    ASSERT_TRUE(Cache(*dejavu.font, u"KLMNOPQRSTUVWXYZ", 60));
    const FontPackerState& packer = dejavu.font->GetPacker();
    EXPECT_GT(int64_t(packer.textureWidth) * packer.textureHeight, 256 * 256) << "the texture grew";
    for (char16_t c : std::u16string(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    {
        EXPECT_TRUE(dejavu.font->HasCharacterInTexture(c, 60, 0)) << char(c);
    }
    EXPECT_EQ(dejavu.texture->GetDataWidth(), packer.textureWidth);
    EXPECT_EQ(dejavu.texture->GetDataHeight(), packer.textureHeight);
}

// Every glyph's texels inside the texture and shared with no other glyph.
void ExpectGlyphsApart(Font& font)
{
    const FontPackerState& packer = font.GetPacker();
    ASSERT_GT(int64_t(packer.textureWidth) * packer.textureHeight, 256 * 256) << "the texture grew";

    struct PixelRect
    {
        float x0, y0, x1, y1;
    };

    std::vector<PixelRect> rects;
    for (const CharacterInfo& record : font.GetFields().m_CharacterRects)
    {
        const float x0 = record.uv.x * float(packer.textureWidth);
        const float y0 = (record.uv.y + record.uv.height) * float(packer.textureHeight);
        const PixelRect rect{x0, y0, x0 + record.uv.width * float(packer.textureWidth),
                             y0 - record.uv.height * float(packer.textureHeight)};
        EXPECT_GE(rect.x0, 0.0f);
        EXPECT_GE(rect.y0, 0.0f);
        EXPECT_LE(rect.x1, float(packer.textureWidth));
        EXPECT_LE(rect.y1, float(packer.textureHeight));
        if (rect.x1 > rect.x0 && rect.y1 > rect.y0)
        {
            rects.push_back(rect);
        }
    }
    ASSERT_GT(rects.size(), 300u);
    for (size_t i = 0; i < rects.size(); ++i)
    {
        for (size_t j = i + 1; j < rects.size(); ++j)
        {
            const PixelRect& a = rects[i];
            const PixelRect& b = rects[j];
            const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
            ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " share texels";
        }
    }
}

TEST_F(FontAtlas, ManyGlyphsThroughARebuildNeverOverlap)
{
    struct Case
    {
        const char* what;
        int32_t spacing;
        int32_t padding;
    };

    // With no spacing and no padding a space takes a cell of no size, which the packer still meets.
    const Case cases[] = {{"default spacing", 1, 0}, {"no spacing, spaces as empty cells", 0, 0}, {"padded", 2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
        FontFields& fields = dejavu.font->GetWritableFields();
        fields.m_CharacterSpacing = c.spacing;
        fields.m_CharacterPadding = c.padding;
        dejavu.Load();
        // Enough glyphs of size 24 to fill the first texture, so some are placed again after growth;
        // spaces in other sizes among them.
        std::u16string text;
        std::vector<FormatChange> changes;
        for (char16_t ch = 0x21; ch < 0x17F; ++ch)
        {
            text.push_back(ch);
            if (ch % 16 == 0)
            {
                FormatChange change;
                change.start = int32_t(text.size());
                change.flags = kFormatSize;
                change.size = 10 + ch % 7;
                changes.push_back(change);
                text.push_back(u' ');
                FormatChange closing;
                closing.start = int32_t(text.size());
                closing.flags = kFormatClosing;
                changes.push_back(closing);
            }
        }
        ASSERT_TRUE(
            dejavu.font->CacheFontForText(text.data(), int32_t(text.size()), 24, 0, changes.data(), changes.size()));
        ExpectGlyphsApart(*dejavu.font);
    }
}

// A rebuild places the glyphs in use again: where each lands must not depend on what the texture
// held before, so a font grown to the same size beforehand packs the same glyphs in the same order
// to the same places.
TEST_F(FontAtlas, ARebuildPacksAsTheGrownTextureDoesFromEmpty)
{
    struct Case
    {
        const char* what;
        std::u16string earlier;
        int32_t earlierSize;
        // The earlier glyphs the text lacks, in the order a rebuild appends them.
        std::u16string appended;
    };

    // Glyphs of size 60 in blocks of 256 at every texture size; the text grows the texture twice.
    constexpr int32_t kSize = 60;
    std::u16string text;
    for (char16_t ch = 0x21; ch < 0x21 + 110; ++ch)
    {
        text.push_back(ch);
    }
    const std::vector<char> data = ReadFile(DejaVu("DejaVuSans.ttf"));
    DynamicFont rebuilt(data, 32);
    rebuilt.Load();
    const FontPackerState fresh = rebuilt.font->GetPacker();
    DynamicFont grown(data, 32);
    grown.Load();

    // A glyph outside the text whose cell is as wide as that of the text's sixth but not as tall.
    const auto cell = [&](char16_t c)
    {
        RenderedGlyph glyph;
        EXPECT_TRUE(rebuilt.font->RenderGlyph(c, kSize, 0, glyph));
        return std::make_pair(std::min(glyph.width, glyph.rows), std::max(glyph.width, glyph.rows));
    };
    const std::pair<int32_t, int32_t> sixth = cell(text[5]);
    std::u16string twin;
    for (char16_t c = 0x400; c < 0x500 && twin.empty(); ++c)
    {
        const std::pair<int32_t, int32_t> other = cell(c);
        if (other.first == sixth.first && other.second != sixth.second && other.first < other.second &&
            sixth.first < sixth.second)
        {
            twin.push_back(c);
        }
    }
    ASSERT_FALSE(twin.empty());

    const Case cases[] = {
        {"the text alone", u"", kSize, u""},
        {"an earlier text of another size first", u"WM", 50, u"MW"},
        {"an earlier text sharing the first glyphs", u"!\"#$%\u0416\u0414", kSize, u"\u0414\u0416"},
        {"an earlier glyph as wide as the text's next but not as tall", u"!\"#$%" + twin, kSize, twin},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rebuilt.font->GetPacker() = fresh;
        ASSERT_TRUE(rebuilt.font->ResetCachedTexture());
        if (!c.earlier.empty())
        {
            ASSERT_TRUE(Cache(*rebuilt.font, c.earlier, c.earlierSize));
        }
        ASSERT_TRUE(Cache(*rebuilt.font, text, kSize));
        const FontPackerState& packer = rebuilt.font->GetPacker();
        ASSERT_EQ(int64_t(packer.textureWidth) * packer.textureHeight, 512 * 512) << "the texture grew twice";

        while (grown.font->GetPacker().textureHeight < 512)
        {
            grown.font->GrowTexture(kSize);
        }
        ASSERT_TRUE(grown.font->ResetCachedTexture());
        ASSERT_EQ(grown.font->GetPacker().blockSize, packer.blockSize);
        ASSERT_TRUE(Cache(*grown.font, text, kSize));
        ASSERT_TRUE(Cache(*grown.font, c.appended, c.earlierSize));

        const FontVector<CharacterInfo>& expected = grown.font->GetFields().m_CharacterRects;
        ASSERT_EQ(rebuilt.font->GetFields().m_CharacterRects.size(), expected.size());
        for (const CharacterInfo& record : expected)
        {
            const CharacterInfo* found = FindRecord(*rebuilt.font, char16_t(record.index), record.size);
            ASSERT_NE(found, nullptr) << record.index;
            ASSERT_EQ(found->uv, record.uv) << "character " << record.index << " at size " << record.size;
        }
    }
}

TEST_F(FontAtlasPixelCopy, GlyphsGoIntoThePixelCopy)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    EXPECT_TRUE(dejavu.texture->IsReadable());
    EXPECT_FALSE(dejavu.texture->IsUnreloadable());
    device->ClearCallLog();
    ASSERT_TRUE(Cache(*dejavu.font, u"H"));
    EXPECT_TRUE(GlyphUploads().empty()) << "no sub-rectangle uploads";
    const CharacterInfo* record = FindRecord(*dejavu.font, u'H');
    ASSERT_NE(record, nullptr);
    PixelBufferRef image;
    ASSERT_TRUE(dejavu.texture->GetWritablePixelBuffer(image, 0, 0));
    int covered = 0;
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            covered += image.data[y * image.rowBytes + x] > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(covered, 20) << "the H's strokes are in the corner cell";
}

TEST_F(FontAtlas, TheLayoutPassRequestsItsGlyphsFromTheRealAtlas)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    const std::u16string text = u"Hello <b>bold</b> <size=10000>W</size>";
    dynamic_array<UIVertex> vertices;
    TextLayoutPass pass(text.data(), int32_t(text.size()), *dejavu.font, 0xFFFFFFFFu, 0,
                        TextLayoutPass::Limits{0.0f, 1.0e9f}, true, 0, 1.0f, 1.0f, 0, 4,
                        TextLayoutPass::Flags{true, false}, vertices);
    ASSERT_TRUE(pass.Prepare());
    pass.Run();
    EXPECT_EQ(vertices.size(), (text.size() + 1) * 4);
    EXPECT_TRUE(dejavu.font->HasCharacterInTexture(u'H', 0, 0));
    EXPECT_TRUE(dejavu.font->HasCharacterInTexture(u'b', 0, kStyleBold));
    EXPECT_TRUE(dejavu.font->HasCharacterInTexture(u'W', kMaxTextSize, 0));
    const UIVertex* h = &vertices[0];
    EXPECT_GT(h[1].position.x - h[0].position.x, 5.0f) << "the H has its width";
    const UIVertex* w = &vertices[4 * (text.size() - 8)];
    EXPECT_GT(w[2].position.y - w[0].position.y, 300.0f) << "the W at the clamped size";
    EXPECT_LT(w[2].position.y - w[0].position.y, 600.0f);
    EXPECT_GT(pass.GetLineHeights()[0], 400.0f) << "the line grows to its tallest character";
}

// The packer's occupancy answers as a plain list of the placed rectangles does, cells of no size
// and rectangles across word boundaries included.
TEST(FontPackerOccupancy, AnswersAsTheListOfPlacedRectanglesDoes)
{
    using Rect = PackerOccupancy::Rect;
    constexpr int32_t kSide = 256;
    std::vector<Rect> placed;
    PackerOccupancy occupancy;
    occupancy.Reset(kSide);
    const auto fits = [&](int64_t x, int64_t y, int64_t w, int64_t h)
    {
        return x >= 0 && y >= 0 && x + w <= kSide && y + h <= kSide &&
               std::none_of(placed.begin(), placed.end(), [&](const Rect& r) { return r.Overlaps(x, y, w, h); });
    };
    const auto slide = [&](int64_t from, int64_t across, int64_t extent, bool horizontal)
    {
        int64_t target = 1;
        for (const Rect& r : placed)
        {
            const int64_t start = horizontal ? r.y : r.x;
            const int64_t length = horizontal ? r.height : r.width;
            const int64_t near = horizontal ? int64_t(r.x) + r.width : int64_t(r.y) + r.height;
            if (start < across + extent && across < start + length && near <= from)
            {
                target = std::max(target, near);
            }
        }
        return target;
    };
    placed.push_back(Rect{70, 5, 10, 10});
    occupancy.Add(placed.back());
    EXPECT_FALSE(occupancy.Fits(10, 8, 180, 4)) << "met only in a word between the ends";
    EXPECT_EQ(occupancy.SlideTarget(200, 0, 8, true), 80);
    std::mt19937 random(7);
    const auto below = [&](int32_t n)
    {
        return int32_t(random() % uint32_t(n));
    };
    int32_t slides = 0;
    for (int32_t step = 0; step < 3000; ++step)
    {
        const int32_t w = below(6) == 0 ? 0 : 1 + below(below(4) == 0 ? 150 : 40);
        const int32_t h = below(6) == 0 ? 0 : 1 + below(30);
        const int32_t x = below(kSide - w + 1);
        const int32_t y = below(kSide - h + 1);
        if (w > 0 && h > 0)
        {
            ASSERT_EQ(occupancy.Fits(x, y, w, h), fits(x, y, w, h)) << x << "," << y << " " << w << "x" << h;
            if (x >= 1 && y >= 1 && fits(x, y, w, h))
            {
                ++slides;
                ASSERT_EQ(occupancy.SlideTarget(x, y, h, true), slide(x, y, h, true)) << x << "," << y;
                ASSERT_EQ(occupancy.SlideTarget(y, x, w, false), slide(y, x, w, false)) << x << "," << y;
            }
        }
        if ((w == 0 || h == 0 || fits(x, y, w, h)) && below(2) == 0)
        {
            placed.push_back(Rect{x, y, w, h});
            occupancy.Add(placed.back());
        }
    }
    EXPECT_GT(slides, 100);
}

TEST(FontAtlasStatic, StaticFontsHoldWhatTheyHave)
{
    ObjectPtr<Font> font = MakeObject<Font>();
    const std::u16string text = u"abc";
    EXPECT_TRUE(font->CacheFontForText(text.data(), 3, 0, 0, nullptr, 0));
    EXPECT_TRUE(font->ResetCachedTexture());
}

TEST_F(FontAtlas, ADynamicFontWithoutATextureCachesNothing)
{
    DynamicFont dejavu(ReadFile(DejaVu("DejaVuSans.ttf")));
    dejavu.font->GetWritableFields().m_Texture = PPtr<Texture>();
    dejavu.Load();
    EXPECT_FALSE(Cache(*dejavu.font, u"a"));
}
} // namespace
