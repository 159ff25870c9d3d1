// The splat database on the recording device: the combined alphamap weights, the alphamaps made at
// load, both base maps with their sampling and blending, when they are rebuilt, the two load steps
// and the refusal of unusable resolutions.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Fill = std::function<ColorRGBA32(int level, int x, int y)>;

// Runs each test on its own recording device and owns the objects the tests create. The helpers
// build small textures, alphamaps and terrains in code and enter them in m_Objects, and TearDown
// deletes whatever is listed there. A test that obtains an object in another way has to add it to
// the list itself.
class SplatDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device in place before the test is remembered so that TearDown can put it back.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }

    void TearDown() override
    {
        // The objects go first, while the test device they were made on is still set. The list is
        // walked from the front, where NewData puts the terrains, so a terrain is deleted before
        // the textures it refers to.
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // One test switches to linear rendering; without this the setting would carry over into
        // the tests that expect gamma results.
        ClearActiveColorSpaceSettings();
        SetGfxDevice(m_Previous);
    }

    // A registered RGBA32 (or other uncompressed) texture, every level filled by `fill`.
    Texture2D* NewTexture(int side, bool mipmaps, const Fill& fill, TextureFormat format = TextureFormat::RGBA32)
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        EXPECT_TRUE(texture->InitTexture(side, side, int32_t(format), mipmaps ? Texture2D::kMipMapFlag : 0, 1, 0));
        // Listed before it is filled, so the texture is deleted even if a later step fails.
        m_Objects.push_back(texture);
        const int levels = texture->GetPixelStore()->GetLevelCount();
        for (int level = 0; level < levels; ++level)
        {
            PixelBufferRef image;
            EXPECT_TRUE(texture->GetWritablePixelBuffer(image, 0, level));
            // The pixels are composed as RGBA32 at the level's own size, whatever the format of
            // the texture. The blit converts them, which is how an RGB24 texture loses the alpha
            // given by `fill`.
            std::vector<ColorRGBA32> pixels(size_t(image.width) * size_t(image.height));
            for (int y = 0; y < image.height; ++y)
            {
                for (int x = 0; x < image.width; ++x)
                {
                    pixels[size_t(y) * size_t(image.width) + size_t(x)] = fill(level, x, y);
                }
            }
            PixelBufferRef::BlitImage(
                image, PixelBufferRef(image.width, image.height, image.width * 4, TextureFormat::RGBA32, pixels.data()),
                0);
        }
        return texture;
    }

    // One square RGBA32 level without mipmaps, whose four channels are the weights of four splats
    // in a row. The level passed by NewTexture is dropped because there is only level 0.
    Texture2D* NewAlphamap(int side, const std::function<ColorRGBA32(int x, int y)>& weights)
    {
        return NewTexture(side, false, [&](int, int x, int y) { return weights(x, y); });
    }

    // Puts the terrain at the front of the list, ahead of the textures made before it, for the
    // order in which TearDown deletes.
    TerrainData& NewData(TerrainRecipe recipe)
    {
        TerrainData* data = MakeTerrainData(recipe);
        m_Objects.insert(m_Objects.begin(), data);
        return *data;
    }

    // A flat terrain of the given size with one splat a texture (tile size the terrain, so one tile
    // covers it) and the alphamaps given.
    TerrainData& NewTerrain(const std::vector<Texture2D*>& textures, const std::vector<Texture2D*>& alphamaps,
                            int alphaResolution, int baseResolution, float size = 16.0f)
    {
        TerrainRecipe recipe;
        // The recipe's scale is relative to a side of 16: the default size gives 1 and a size of
        // 500 gives 31.25.
        recipe.scale = Vector3f(size / 16.0f, 1.0f, size / 16.0f);
        for (Texture2D* texture : textures)
        {
            TerrainRecipe::Splat splat;
            // A null pointer in the list becomes instance ID 0, a reference to no object. The
            // tests use this for missing splat textures, and the loop below does the same for
            // missing alphamaps.
            splat.prototype.texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
            splat.prototype.tileSize = Vector2f(size, size);
            recipe.splats.push_back(splat);
        }
        for (Texture2D* alphamap : alphamaps)
        {
            TerrainTexturePPtr reference;
            reference.SetInstanceID(alphamap != nullptr ? alphamap->GetInstanceID() : 0);
            recipe.alphaTextures.push_back(reference);
        }
        recipe.alphamapResolution = alphaResolution;
        recipe.baseMapResolution = baseResolution;
        return NewData(recipe);
    }

    // Reads one texel of level 0 straight from the stored bytes. It works only for formats of four
    // bytes in RGBA order with unpadded rows: (7, 7) in a map 16 wide is at byte (7 x 16 + 7) x 4
    // = 476.
    static ColorRGBA32 Texel(Texture2D& texture, int x, int y)
    {
        const SharedTextureData& store = *texture.GetPixelStore();
        ColorRGBA32 texel;
        std::memcpy(&texel, store.GetImageData(0) + (size_t(y) * size_t(store.GetWidth()) + size_t(x)) * 4, 4);
        return texel;
    }

    TestGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    // Kept in the order of deletion, terrains in front and textures behind them.
    std::vector<Object*> m_Objects;
};

// The bytes are cast to int so that a failure prints numbers instead of characters.
void ExpectTexel(const ColorRGBA32& texel, int r, int g, int b, int a)
{
    EXPECT_EQ(int(texel.r), r);
    EXPECT_EQ(int(texel.g), g);
    EXPECT_EQ(int(texel.b), b);
    EXPECT_EQ(int(texel.a), a);
}

// Opaque unless an alpha is given; as an alphamap texel, that default would give the fourth splat
// full weight, so the alphamaps here pass all four channels.
ColorRGBA32 Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return ColorRGBA32(r, g, b, a);
}
} // namespace

TEST_F(SplatDatabaseTest, WithoutSplatsTheColourMapIsWhiteAndTheMetallicMapZeroAtTheirSides)
{
    struct Case
    {
        int alpha;
        int base;
        int metallic;
    };

    // The metallic side in these rows is the smaller of the alphamap side and a quarter of the
    // base side: min(512, 128) = 128, min(64, 128) = 64 and min(16, 2) = 2.
    const Case cases[] = {{512, 512, 128}, {64, 512, 64}, {16, 8, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        SplatDatabase& splats = NewTerrain({}, {}, c.alpha, c.base).GetSplatDatabase();
        ASSERT_TRUE(splats.RecalculateBasemap(false));
        Texture2D* colour = splats.GetBasemap();
        Texture2D* metallic = splats.GetMetallicBasemap();
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(metallic, nullptr);
        EXPECT_EQ(colour->GetDataWidth(), c.base);
        EXPECT_EQ(metallic->GetDataWidth(), c.metallic);
        EXPECT_EQ(metallic->GetDataHeight(), c.metallic);
        EXPECT_TRUE(colour->HasMipMap());
        // The texels are read in opposite corners, the last column here and the last row below, so
        // a fill that stops short of the side is noticed.
        ExpectTexel(Texel(*colour, c.base - 1, 0), 255, 255, 255, 255);
        ExpectTexel(Texel(*metallic, 0, c.metallic - 1), 0, 0, 0, 0);
        EXPECT_EQ(colour->GetHideFlags(), 61u);
        EXPECT_EQ(colour->GetSettings().m_WrapMode, 1);
        EXPECT_FALSE(splats.IsBasemapDirty());
    }
}

TEST_F(SplatDatabaseTest, EachSplatSamplesTheMipOfTheBaseMapsDensityWithA16Point16Step)
{
    // Every level its own red; at mip 6 (16 x 16) green counts the column and blue the row.
    Texture2D* texture =
        NewTexture(16, false, [](int, int x, int y) { return Solid(120, uint8_t(x * 10), uint8_t(y * 10)); });
    // Created at a side of 1 only to get a registered object that TearDown deletes; the next line
    // sets it up again with 1024 texels and a full chain of mipmaps.
    Texture2D* large = NewTexture(1, false, [](int, int, int) { return Solid(0, 0, 0); });
    ASSERT_TRUE(large->InitTexture(1024, 1024, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag, 1, 0));
    for (int level = 0; level < large->GetPixelStore()->GetLevelCount(); ++level)
    {
        PixelBufferRef image;
        ASSERT_TRUE(large->GetWritablePixelBuffer(image, 0, level));
        // 1024 >> 6 is 16, the side of the pattern made above. Its red of 120 continues the series
        // of the other levels, 6 x 20, so red tells which mip was sampled while green and blue
        // tell the texel.
        if (level == 6)
        {
            ASSERT_EQ(image.width, 16);
            PixelBufferRef::BlitImage(
                image,
                texture->GetPixelStore() != nullptr
                    ? PixelBufferRef(16, 16, 64, TextureFormat::RGBA32, texture->GetPixelStore()->GetImageData(0))
                    : PixelBufferRef(),
                0);
        }
        else
        {
            // Every other level its own red.
            PixelBufferRef::ClearImage(image, Solid(uint8_t(level * 20), 0, 0), 3);
        }
    }
    // From here on the name stands for the large texture; the small one was only the source of
    // level 6.
    texture = large;
    Texture2D* alphamap = NewAlphamap(32, [](int, int) { return Solid(255, 0, 0, 0); });
    TerrainData& data = NewTerrain({texture}, {alphamap}, 32, 512, 500.0f);
    SplatDatabase& splats = data.GetSplatDatabase();
    // Set before the first build, so the build uses it. A tile of 15 on a terrain of 500 puts 1024
    // x 500 / (15 x 512), about 66.7, texels of level 0 on one base map texel. That is nearest to
    // 2^6, hence mip 6, where the step is 16 x 500 / (15 x 512) = 1.0417 texels, or 68266 in
    // 16.16.
    splats.m_Splats[0].tileSize = Vector2f(15.0f, 15.0f);
    ASSERT_TRUE(splats.RecalculateBasemap(false));
    Texture2D& colour = *splats.GetBasemap();

    // The x step is 68266: the sample for column c sits at (34133 + c x 68266) >> 16, wrapped at 16.
    for (int column : {0, 1, 15, 16, 200, 511})
    {
        SCOPED_TRACE(column);
        // Column 1 gives 102399 >> 16 = 1. Column 15 gives 1058123 >> 16 = 16, which the mask
        // wraps to 0, and column 511 gives 532, which wraps to 4. The half step at the start puts
        // the sample in the middle of its base map texel.
        const int x = int(((34133u + uint32_t(column) * 68266u) >> 16) & 15u);
        const int y = int(((34133u + uint32_t(3) * 68266u) >> 16) & 15u);
        // Full weight takes each byte times 255 >> 8.
        ExpectTexel(Texel(colour, column, 3), 119, x * 10 * 255 >> 8, y * 10 * 255 >> 8, 254);
    }
}

TEST_F(SplatDatabaseTest, CombinedWeightsTakeOnlyTheChannelsOfExistingSplats)
{
    Texture2D* white = NewTexture(4, false, [](int, int, int) { return Solid(255, 255, 255); });
    // Red holds the column here and the row in the second alphamap, so swapped axes or a wrong
    // texel change the result.
    Texture2D* first = NewAlphamap(8, [](int x, int) { return Solid(uint8_t(x), 10, 20, 30); });
    Texture2D* second = NewAlphamap(8, [](int, int y) { return Solid(uint8_t(100 + y), 40, 50, 60); });
    SplatDatabase& splats = NewTerrain({white, white, white, white, white}, {first, second}, 8, 32).GetSplatDatabase();
    std::vector<uint8_t> weights;
    ASSERT_TRUE(splats.GetAlphamaps(weights, true));
    // One byte a splat and texel: five splats on 8 x 8 texels, not the eight channels that the two
    // alphamaps hold.
    ASSERT_EQ(weights.size(), 5u * 64u);
    const size_t texel = 3 * 8 + 5; // x 5, y 3
    // The weights of one texel lie together, so texel 29 starts at byte 145. Four come from the
    // first alphamap and the fifth is the second one's red, 100 + 3. Its 40, 50 and 60 have no
    // splat and are left out.
    EXPECT_EQ(std::vector<uint8_t>(weights.begin() + texel * 5, weights.begin() + texel * 5 + 5),
              (std::vector<uint8_t>{5, 10, 20, 30, 103}));
}

TEST_F(SplatDatabaseTest, LinearRenderingBlendsSquaredColoursAndTheGammaPathPackedBytes)
{
    Texture2D* black = NewTexture(4, false, [](int, int, int) { return Solid(0, 0, 0, 0); });
    Texture2D* white = NewTexture(4, false, [](int, int, int) { return Solid(255, 255, 255, 255); });
    Texture2D* alphamap = NewAlphamap(16, [](int, int) { return Solid(128, 127, 0, 0); });
    for (Texture2D* texture : {black, white})
    {
        // Both sources are given the stored colour space 1, and the base map is expected to report
        // the same one.
        texture->SetColorSpaceNoApply(1);
    }
    SplatDatabase& splats = NewTerrain({black, white}, {alphamap}, 16, 16).GetSplatDatabase();
    ASSERT_TRUE(splats.RecalculateBasemap(false));
    // Black adds nothing and white adds 255 x 127 >> 8 = 126, in alpha as in the colours.
    ExpectTexel(Texel(*splats.GetBasemap(), 7, 7), 126, 126, 126, 126);
    EXPECT_EQ(splats.GetBasemap()->GetStoredColorSpace(), 1);

    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    // The active colour space changed: the next ask rebuilds.
    const int32_t built = splats.GetBasemapGenerationCount();
    Texture2D* colour = splats.GetBasemap();
    EXPECT_EQ(splats.GetBasemapGenerationCount(), built + 1);
    // Squares are blended and the root is taken at the end: 255 x 255 x 127 / 255 = 32385, whose
    // root is just under 180 and is cut to 179.
    ExpectTexel(Texel(*colour, 7, 7), 179, 179, 179, 179);
    // Asking once more in the same colour space must not build again.
    splats.GetBasemap();
    EXPECT_EQ(splats.GetBasemapGenerationCount(), built + 1);
}

TEST_F(SplatDatabaseTest, WeightsSummingAbove255AreScaledSoNoChannelSpillsIntoTheNext)
{
    Texture2D* red = NewTexture(4, false, [](int, int, int) { return Solid(255, 0, 0, 0); });
    // The weights add up to 300, so each is scaled to 150 x 255 / 300, cut to 127. Unscaled, the
    // two reds would come to 149 + 149 = 298, more than a byte holds, and the excess would carry
    // into green in the packed sum.
    Texture2D* alphamap = NewAlphamap(8, [](int, int) { return Solid(150, 150, 0, 0); });
    SplatDatabase& splats = NewTerrain({red, red}, {alphamap}, 8, 8).GetSplatDatabase();
    ASSERT_TRUE(splats.RecalculateBasemap(false));
    const ColorRGBA32 texel = Texel(*splats.GetBasemap(), 2, 2);
    // 127 x 255 >> 8 twice: red only, green untouched.
    ExpectTexel(texel, 252, 0, 0, 0);
}

TEST_F(SplatDatabaseTest, TheMetallicMapWeighsEachSplatsMetallicOrSpecularColour)
{
    Texture2D* white = NewTexture(4, false, [](int, int, int) { return Solid(255, 255, 255); });
    Texture2D* alphamap = NewAlphamap(16, [](int x, int) { return x < 8 ? Solid(255, 0, 0, 0) : Solid(0, 255, 0, 0); });
    SplatDatabase& splats = NewTerrain({white, white}, {alphamap}, 16, 64).GetSplatDatabase();
    // Set before the first build. The w of each vector differs from its colour, so the map shows
    // which of the two was used.
    splats.m_Splats[0].specularMetallic = Vector4f(1.0f, 0.0f, 0.0f, 0.5f);
    splats.m_Splats[1].specularMetallic = Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(splats.RecalculateBasemap(false));
    Texture2D* metallic = splats.GetMetallicBasemap();
    // Both the alphamap side and a quarter of the base side are 16, so each metallic texel lies on
    // one alphamap texel: column 0 belongs wholly to splat 0 and column 15 to splat 1.
    ASSERT_EQ(metallic->GetDataWidth(), 16);
    // Until the flag is cleared, w fills red, green and blue: 0.5 shows as 127 here, and 1.0 as
    // 255 x 255 >> 8 = 254 in the next line.
    ExpectTexel(Texel(*metallic, 0, 0), 127, 127, 127, 254);
    ExpectTexel(Texel(*metallic, 15, 0), 254, 254, 254, 254);

    splats.SetMaterialRequiresMetallic(false);
    EXPECT_TRUE(splats.IsBasemapDirty());
    splats.RecalculateBasemapIfDirty();
    EXPECT_FALSE(splats.IsBasemapDirty());
    // Without the metallic flag the x, y and z of each splat are shown as a colour. The pointer
    // from before is read on purpose: the rebuild refills the same texture.
    ExpectTexel(Texel(*metallic, 0, 0), 254, 0, 0, 254);
    ExpectTexel(Texel(*metallic, 15, 0), 0, 254, 0, 254);
    splats.SetMaterialRequiresMetallic(false);
    // Passing true changes nothing because the smoothness flag starts out set; only the call with
    // false below makes the maps dirty.
    splats.SetMaterialRequiresSmoothness(true);
    EXPECT_FALSE(splats.IsBasemapDirty()) << "an unchanged flag leaves the maps alone";
    splats.SetMaterialRequiresSmoothness(false);
    EXPECT_TRUE(splats.IsBasemapDirty());
}

TEST_F(SplatDatabaseTest, SmoothnessFillsTheAlphaOfSplatsWithoutAnAlphaChannel)
{
    // RGB24 stores no alpha, so the alpha of the base map has to come from the splat's smoothness.
    Texture2D* rgb = NewTexture(
        4, false, [](int, int, int) { return Solid(40, 80, 120); }, TextureFormat::RGB24);
    Texture2D* alphamap = NewAlphamap(8, [](int, int) { return Solid(255, 0, 0, 0); });
    SplatDatabase& splats = NewTerrain({rgb}, {alphamap}, 8, 8).GetSplatDatabase();
    splats.m_Splats[0].smoothness = 0.5f;
    ASSERT_TRUE(splats.RecalculateBasemap(false));
    // The colours are 40, 80 and 120 times 255 >> 8. The alpha of 126 is 127 x 255 >> 8, with 127
    // standing for the smoothness of 0.5.
    ExpectTexel(Texel(*splats.GetBasemap(), 0, 0), 39, 79, 119, 126);
}

TEST_F(SplatDatabaseTest, ReportsEachFaultAndKeepsBuilding)
{
    Texture2D* white = NewTexture(4, false, [](int, int, int) { return Solid(255, 255, 255); });
    Texture2D* full = NewAlphamap(8, [](int, int) { return Solid(255, 0, 0, 0); });
    Texture2D* small = NewAlphamap(4, [](int, int) { return Solid(255, 0, 0, 0); });
    // A texture without pixels.
    auto* empty = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    m_Objects.push_back(empty);

    // Each message must be logged exactly once. The last field is the alphamap resolution the
    // database holds after the build, which may differ from the one it was given.
    struct Case
    {
        const char* what;
        std::vector<Texture2D*> textures;
        std::vector<Texture2D*> alphamaps;
        int resolution;
        std::vector<std::string> messages;
        int resolutionAfter;
    };

    // In the first row the setting of 16 gives way to the real width of 8. The second row needs
    // five splats, since with four or fewer the second alphamap would have no splat to weigh.
    const Case cases[] = {
        {"first alphamap of another width",
         {white},
         {full},
         16,
         {"splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please resave the terrain "
          "asset."},
         8},
        {"later alphamap of another width",
         {white, white, white, white, white},
         {full, small},
         8,
         {"splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.",
          "splatdatabase alphamap 1 is invalid"},
         8},
        {"null alphamap",
         {white},
         {nullptr},
         8,
         {"splatdatabase alphamap 0 is null", "splatdatabase alphamap 0 is invalid"},
         8},
        {"missing splat texture", {nullptr}, {full}, 8, {"TerrainData is missing splat texture 0."}, 8},
        {"unreadable splat texture", {empty}, {full}, 8, {"Failed to get pixels of splat texture"}, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SplatDatabase& splats = NewTerrain(c.textures, c.alphamaps, c.resolution, 16).GetSplatDatabase();
        bool built = false;
        const std::string log = CaptureReports([&] { built = splats.RecalculateBasemap(false); });
        // Each of these faults is reported, but none of them stops the build.
        EXPECT_TRUE(built);
        for (const std::string& message : c.messages)
        {
            EXPECT_EQ(CountOccurrences(log, message), 1u) << log;
        }
        EXPECT_EQ(splats.m_AlphamapResolution, c.resolutionAfter);
        ASSERT_NE(splats.GetBasemap(), nullptr);
    }
    // A base map that cannot be resized builds nothing and stays dirty.
    SplatDatabase& stuck = NewTerrain({white}, {full}, 8, 16).GetSplatDatabase();
    // A first successful build is needed so that there is a base map of side 16 that can then
    // refuse its new size.
    ASSERT_TRUE(stuck.RecalculateBasemap(false));
    stuck.GetBasemap()->SetIsReadable(false);
    stuck.m_BaseMapResolution = 32;
    // Clearing a flag that was set marks the maps dirty; the failed build must leave that mark in
    // place so that a later one is still asked for.
    stuck.SetMaterialRequiresMetallic(false);
    const std::string log = CaptureReports([&] { EXPECT_FALSE(stuck.RecalculateBasemap(false)); });
    EXPECT_EQ(CountOccurrences(log, "Unable to create base map"), 1u) << log;
    EXPECT_TRUE(stuck.IsBasemapDirty());
    // The old map stays in place at its old side.
    EXPECT_EQ(stuck.GetBasemap()->GetDataWidth(), 16);

    // A missing texture counts as white at full weight.
    SplatDatabase& missing = NewTerrain({nullptr}, {full}, 8, 16).GetSplatDatabase();
    CaptureReports([&] { missing.RecalculateBasemap(false); });
    // White at full weight gives 255 x 255 >> 8 = 254 in all four channels.
    ExpectTexel(Texel(*missing.GetBasemap(), 3, 3), 254, 254, 254, 254);
}

TEST_F(SplatDatabaseTest, UnusableResolutionsAreRefusedWithOneErrorAndNothingElseLost)
{
    struct Case
    {
        int alpha;
        int base;
        int splats;
    };

    // The rows cover zero, negative and too large sides, with 4097 just past 4096. The last row
    // has a side of 4096 but 65 splats, whose combined weights would take 4096 x 4096 x 65 =
    // 1,090,519,040 bytes.
    const Case cases[] = {{0, 16, 1}, {5000, 16, 1}, {-1, 16, 1},   {4097, 16, 1},
                          {8, 0, 1},  {8, 4097, 1},  {4096, 16, 65}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.alpha << " " << c.base << " " << c.splats);
        TerrainRecipe recipe;
        recipe.levels = 1;
        // A ramp along u gives the heights different values, so the comparison at the end would
        // notice if they were lost or reset.
        recipe.height = [](float u, float)
        {
            return u;
        };
        recipe.splats.resize(size_t(c.splats));
        recipe.alphamapResolution = c.alpha;
        recipe.baseMapResolution = c.base;
        TerrainData& data = NewData(recipe);
        // Copied before the refusal, as the later check needs the heights as they were loaded.
        const std::vector<int16_t> heights(data.GetHeightmap().m_Heights.begin(), data.GetHeightmap().m_Heights.end());
        SplatDatabase& splats = data.GetSplatDatabase();
        // Starts with three entries so that an empty vector afterwards shows that the refused call
        // cleared it; `built` starts as true for the same reason.
        std::vector<uint8_t> weights(3, 1);
        bool built = true;
        const std::string log = CaptureReports(
            [&]
            {
                built = splats.RecalculateBasemap(false);
                // A second request inside the same capture: the error must still appear only once,
                // not once a call.
                splats.GetBasemap();
            });
        EXPECT_FALSE(built);
        EXPECT_EQ(CountOccurrences(log, "Terrain data \"Terrain\""), 1u) << log;
        EXPECT_EQ(splats.GetBasemap(), nullptr);
        // Captured separately, so whatever this call reports doesn't enter the count above.
        CaptureReports([&] { EXPECT_FALSE(splats.GetAlphamaps(weights, true)); });
        EXPECT_TRUE(weights.empty());
        // A refused resolution stays as it was loaded, unlike a mismatch with the first alphamap,
        // which replaces the setting.
        EXPECT_EQ(splats.m_AlphamapResolution, c.alpha);
        EXPECT_EQ(splats.m_Splats.size(), size_t(c.splats));
        EXPECT_EQ(std::vector<int16_t>(data.GetHeightmap().m_Heights.begin(), data.GetHeightmap().m_Heights.end()),
                  heights);
    }
}

TEST_F(SplatDatabaseTest, LoadingMakesTheMissingAlphamapsAndMarksTheMapsDirty)
{
    Texture2D* white = NewTexture(4, false, [](int, int, int) { return Solid(255, 255, 255); });
    TerrainData& data = NewTerrain({white, white, white, white, white}, {}, 8, 16);
    SplatDatabase& splats = data.GetSplatDatabase();
    // Built once without alphamaps so that the maps are clean; the dirty mark seen below then
    // comes from CreateMissingAlphamaps.
    splats.RecalculateBasemap(false);
    ASSERT_FALSE(splats.IsBasemapDirty());
    splats.CreateMissingAlphamaps();
    // One alphamap carries four splats, so five splats need two.
    ASSERT_EQ(splats.m_AlphaTextures.size(), 2u);
    EXPECT_TRUE(splats.IsBasemapDirty());
    for (int i = 0; i < 2; ++i)
    {
        Texture2D* alphamap = splats.GetAlphaTexture(i);
        ASSERT_NE(alphamap, nullptr);
        // The database made these textures, so they are added to the list by hand for TearDown to
        // delete.
        m_Objects.push_back(alphamap);
        EXPECT_STREQ(alphamap->GetName(), i == 0 ? "SplatAlpha 0" : "SplatAlpha 1");
        EXPECT_EQ(alphamap->GetPixelStore()->GetFormat(), int32_t(TextureFormat::ARGB32));
        EXPECT_TRUE(alphamap->HasMipMap());
        EXPECT_EQ(alphamap->GetSettings().m_WrapMode, 1);
    }
    std::vector<uint8_t> weights;
    ASSERT_TRUE(splats.GetAlphamaps(weights, true));
    // New alphamaps give the first splat full weight and the others none. The last texel is read,
    // whose fifth byte comes from the second alphamap.
    EXPECT_EQ(std::vector<uint8_t>(weights.end() - 5, weights.end()), (std::vector<uint8_t>{255, 0, 0, 0, 0}));
}

TEST_F(SplatDatabaseTest, TheLoadingThreadBuildsUnregisteredMapsThatTheMainThreadOnlyRegisters)
{
    Texture2D* white = NewTexture(4, false, [](int, int, int) { return Solid(255, 255, 255); });
    Texture2D* alphamap = NewAlphamap(8, [](int, int) { return Solid(255, 0, 0, 0); });
    TerrainData& data = NewTerrain({white}, {alphamap}, 8, 16);
    SplatDatabase& splats = data.GetSplatDatabase();

    // Joined at once, so the checks below run only after the loading step has finished and share
    // nothing with a running thread.
    std::thread([&] { data.AfterRead(); }).join();
    ASSERT_NE(splats.GetBasemapObject(), nullptr);
    // An instance ID of 0 means the map is built but not registered yet, which is why it is read
    // through GetBasemapObject.
    EXPECT_EQ(splats.GetBasemapObject()->GetInstanceID(), 0);
    EXPECT_EQ(splats.GetBasemapGenerationCount(), 1);
    // The metallic map isn't handed out at this stage either; it is there after AfterLoad.
    EXPECT_EQ(splats.GetMetallicBasemap(), nullptr);

    data.AfterLoad(kAfterLoadFromFile);
    // Still 1: the main thread took over the map built by the other thread and didn't build it
    // again.
    EXPECT_EQ(splats.GetBasemapGenerationCount(), 1);
    Texture2D* colour = splats.GetBasemap();
    ASSERT_NE(colour, nullptr);
    EXPECT_NE(colour->GetInstanceID(), 0);
    EXPECT_EQ(colour->GetHideFlags(), 61u);
    EXPECT_EQ(splats.GetMetallicBasemap()->GetSettings().m_WrapMode, 1);

    // With a texture that is not loaded the thread leaves it to the main thread.
    TerrainData& later = NewTerrain({nullptr}, {alphamap}, 8, 16);
    std::thread([&] { later.AfterRead(); }).join();
    EXPECT_EQ(later.GetSplatDatabase().GetBasemapObject(), nullptr);
    CaptureReports([&] { later.AfterLoad(kAfterLoadFromFile); });
    // Here the single build is the one made in AfterLoad, with the missing texture reported and
    // counted as white.
    EXPECT_EQ(later.GetSplatDatabase().GetBasemapGenerationCount(), 1);
    EXPECT_NE(later.GetSplatDatabase().GetBasemap(), nullptr);
}
