// The drawn placeholders of the game's textures: each kind its own silhouette at the table's size,
// cut sheets drawn cell by cell, backdrops opaque, and the same texels on every run.
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "tools/databuilder/PlaceholderArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
const Game::GameAssetEntry& TableEntry(const char* name)
{
    const auto* entry = std::find_if(std::begin(Game::kGameAssets), std::end(Game::kGameAssets),
                                     [&](const Game::GameAssetEntry& e) { return std::strcmp(e.name, name) == 0; });
    EXPECT_NE(entry, std::end(Game::kGameAssets)) << name;
    return *entry;
}

PlaceholderCanvas PaintAtTableSize(const char* name)
{
    const Game::GameAssetEntry& entry = TableEntry(name);
    return PaintPlaceholderArt(entry.name, entry.width, entry.height);
}

uint32_t Packed(ColorRGBA32 c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

std::vector<uint32_t> PackedTexels(const PlaceholderCanvas& canvas)
{
    std::vector<uint32_t> texels;
    for (const ColorRGBA32& texel : canvas.Texels())
    {
        texels.push_back(Packed(texel));
    }
    return texels;
}

std::vector<bool> Coverage(const PlaceholderCanvas& canvas)
{
    std::vector<bool> mask;
    for (const ColorRGBA32& texel : canvas.Texels())
    {
        mask.push_back(texel.a > 0);
    }
    return mask;
}

TEST(PlaceholderArt, EachKindIsADrawingAtTheTablesSize)
{
    struct Case
    {
        const char* name;
        bool opaque; // a backdrop or a texture the game samples as a plain fill
    };

    const Case cases[] = {
        {"Sheet05", false},
        {"Sheet07", false},
        {"Sheet10", false},
        {"Sheet00", true},
        {"Sheet56", false},
        {"Sheet48", false},
        {"StyleSnowyBack", true},
        {"Sheet63", true},
        {"texBloodSpatter01", false},
        {"texFire", false},
        {"GlyphA", false},
        {"Logo", false},
        {"texWaveNormalHeight", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Game::GameAssetEntry& entry = TableEntry(c.name);
        const PlaceholderCanvas canvas = PaintAtTableSize(c.name);
        EXPECT_TRUE(HasPlaceholderDrawing(c.name));
        ASSERT_EQ(canvas.Width(), entry.width);
        ASSERT_EQ(canvas.Height(), entry.height);
        ASSERT_EQ(canvas.Texels().size(), size_t(entry.width) * size_t(entry.height));
        std::set<uint32_t> colours;
        size_t transparent = 0;
        for (const ColorRGBA32& texel : canvas.Texels())
        {
            colours.insert(Packed(texel));
            transparent += texel.a == 0 ? 1 : 0;
        }
        EXPECT_GE(colours.size(), 3u) << "a drawing, not one flat colour";
        if (c.opaque)
        {
            EXPECT_EQ(transparent, 0u);
        }
        else
        {
            EXPECT_GT(transparent, canvas.Texels().size() / 10) << "a sprite keeps the world visible around it";
            EXPECT_LT(transparent, canvas.Texels().size()) << "and draws something";
        }
    }
}

TEST(PlaceholderArt, KindsToldApartHaveDifferentSilhouettes)
{
    // Painted at one size, so the masks compare texel by texel.
    const struct
    {
        const char* a;
        const char* b;
        int32_t width;
        int32_t height;
    } pairs[] = {
        {"Sheet07", "Sheet10", 128, 128}, // spikes and saw
        {"Sheet05", "Sheet00", 64, 64},   // critter and block
        {"Sheet25", "Sheet17", 64, 64},   // bomb and lamp
        {"texBloodSpatter01", "texBloodPart01", 64, 64},
    };

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(std::string(pair.a) + " against " + pair.b);
        const std::vector<bool> a = Coverage(PaintPlaceholderArt(pair.a, pair.width, pair.height));
        const std::vector<bool> b = Coverage(PaintPlaceholderArt(pair.b, pair.width, pair.height));
        ASSERT_EQ(a.size(), b.size());
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            differing += a[i] != b[i] ? 1 : 0;
        }
        EXPECT_GT(differing, a.size() / 10);
    }
}

TEST(PlaceholderArt, CutSheetsHoldOneSilhouettePerCellClearOfItsEdges)
{
    struct Case
    {
        const char* name;
        size_t cells;
    };

    const Case cases[] = {
        {"Sheet05", 46}, // the critter's twelve animations
        {"Sheet36", 8},  // burnt out: the burning strip's frames
        {"Sheet35", 8},
        {"Sheet37", 8},
        {"Sheet08", 9},
        {"Sheet10", 8},
        {"Sheet15", 2},
        {"Sheet48", 16},
        {"Sheet49", 4},
        {"Sheet52", 4},
        {"Sheet62", 4},
        {"Sheet56", 7},
        {"texFire", 8},
        {"texElectricity", 8},
        {"LoadingCritter", 46},
        // The exit button cuts its up and pressed faces from the top row, 32 pixels each.
        {"FaceExit", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Game::GameAssetEntry& entry = TableEntry(c.name);
        const PlaceholderCanvas canvas = PaintAtTableSize(c.name);
        const std::vector<PlaceholderCell> cells = PlaceholderCells(c.name, entry.width, entry.height);
        ASSERT_EQ(cells.size(), c.cells);
        std::set<std::vector<uint32_t>> pictures;
        for (const PlaceholderCell& cell : cells)
        {
            SCOPED_TRACE("row " + std::to_string(cell.row) + " frame " + std::to_string(cell.frame));
            ASSERT_LE(cell.x + cell.width, canvas.Width());
            ASSERT_LE(cell.y + cell.height, canvas.Height());
            size_t middle = 0;
            size_t edge = 0;
            std::vector<uint32_t> picture;
            for (int32_t y = cell.y; y < cell.y + cell.height; ++y)
            {
                for (int32_t x = cell.x; x < cell.x + cell.width; ++x)
                {
                    const ColorRGBA32 texel = canvas.At(x, y);
                    picture.push_back(Packed(texel));
                    const bool onEdge =
                        x == cell.x || y == cell.y || x == cell.x + cell.width - 1 || y == cell.y + cell.height - 1;
                    const bool inMiddle = std::abs(2 * (x - cell.x) - cell.width) < cell.width / 2 &&
                                          std::abs(2 * (y - cell.y) - cell.height) < cell.height / 2;
                    edge += onEdge && texel.a > 0 ? 1 : 0;
                    middle += inMiddle && texel.a > 0 ? 1 : 0;
                }
            }
            EXPECT_GT(middle, 0u) << "the silhouette sits in the cell";
            EXPECT_EQ(edge, 0u) << "and stays off its edges, so frames never bleed into each other";
            pictures.insert(picture);
        }
        // Frames of one animation differ in pose; only the single-picture rows may repeat.
        if (std::string(c.name) != "Sheet52" && std::string(c.name) != "Sheet49")
        {
            EXPECT_GT(pictures.size(), cells.size() / 2);
        }
    }
}

// Every picture the scene generation's prefabs and sprite sets name has a drawing of its own and draws
// at the size they name it: a kind whose sheet cells are larger than the sprite (the boss robot's) drew
// nothing and the body was invisible, and the decals fell to the flat square of unknown names (a blast
// left a pale square turned at its place).
TEST(PlaceholderArt, EachScenePrefabSpriteDrawsAtItsDescribedSize)
{
    size_t checked = 0;
    const auto expectDrawn = [&](const Game::Scene::PrefabArt& art)
    {
        if (art.name == nullptr || art.generated)
        {
            return;
        }
        SCOPED_TRACE(art.name);
        EXPECT_TRUE(HasPlaceholderDrawing(art.name));
        const PlaceholderCanvas canvas = PaintPlaceholderArt(art.name, art.width, art.height);
        size_t covered = 0;
        for (const ColorRGBA32& texel : canvas.Texels())
        {
            covered += texel.a > 0 ? 1 : 0;
        }
        EXPECT_GT(covered, canvas.Texels().size() / 50) << art.width << " x " << art.height;
        ++checked;
    };
    for (const Game::Scene::PrefabDescription& d : Game::Scene::kPrefabDescriptions)
    {
        expectDrawn(d.art);
        expectDrawn(d.editorArt);
        for (const Game::Scene::PrefabChild& child : d.children)
        {
            expectDrawn(child.art);
        }
    }
    for (const Game::Scene::SceneSpriteArt& entry : Game::Scene::kSceneSpriteSets)
    {
        expectDrawn(entry.art);
    }
    EXPECT_GT(checked, 20u);
    // The robot fills its picture about its collision box, not a quarter of it.
    const Game::Scene::PrefabDescription boss = Game::Scene::BossPrefab();
    const PlaceholderCanvas robot = PaintPlaceholderArt(boss.art.name, boss.art.width, boss.art.height);
    int32_t left = robot.Width();
    int32_t right = -1;
    for (int32_t y = 0; y < robot.Height(); ++y)
    {
        for (int32_t x = 0; x < robot.Width(); ++x)
        {
            if (robot.At(x, y).a > 0)
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GE(right - left, boss.shapeWidth * 3 / 4);
}

// A blast's scorch stays for the rest of the level, so it is a faint soft stain: a dark splat there read
// as smoke hanging where the bomb blew long after the blast.
TEST(PlaceholderArt, ScorchMarksAreFaintStainsThatFadeToTheirEdge)
{
    for (const Game::Scene::SceneSpriteArt& entry : Game::Scene::kSceneSpriteSets)
    {
        if (entry.set != Game::Scene::SceneSpriteSet::Scorch)
        {
            continue;
        }
        SCOPED_TRACE(entry.art.name);
        const PlaceholderCanvas canvas = PaintPlaceholderArt(entry.art.name, entry.art.width, entry.art.height);
        uint8_t strongest = 0;
        for (const ColorRGBA32& texel : canvas.Texels())
        {
            strongest = std::max(strongest, texel.a);
        }
        EXPECT_GT(strongest, 40);
        EXPECT_LE(strongest, 100) << "at most about two fifths over what is behind it";
        const int32_t w = canvas.Width();
        const int32_t h = canvas.Height();
        EXPECT_GT(canvas.At(w / 2, h / 2).a, 2 * canvas.At(w / 2, h / 8).a) << "soft towards its edge";
    }
}

// Each key cap of the editor's help carries its key's label, so no two caps look alike and none is
// the blank cap of a key without a label.
TEST(PlaceholderArt, KeyCapsShowTheirKeys)
{
    const char* const keys[] = {"KeyEscape", "KeyF5", "KeyPageUp", "KeyPageDown", "KeyQ",
                                "KeyZ",      "KeyC",  "KeyR",      "KeyDelete"};
    std::set<std::vector<uint32_t>> caps;
    caps.insert(PackedTexels(PaintPlaceholderArt("KeyUnlabelled", 48, 48)));
    for (const char* key : keys)
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(caps.insert(PackedTexels(PaintAtTableSize(key))).second) << "looks like another cap";
    }
}

// A menu's title banner shows its title in light capitals, not bars where words would go, and so does
// an earned achievement's pop-up beside its medal with that achievement's own name: the light letters
// cover a share of each and differ from every other banner's, the achievements' among themselves too.
TEST(PlaceholderArt, TitleBannersShowTheirTitles)
{
    const char* const banners[] = {"TitleCampaign",    "TitleCustomSP",       "TitleSpecial",   "TitleOptions",
                                   "TitleLevelEditor", "TitleAchievementsPC", "TitleRemapping", "Achievement01",
                                   "Achievement12",    "Achievement15PC",     "Achievement24"};
    std::set<std::vector<bool>> titles;
    for (const char* banner : banners)
    {
        SCOPED_TRACE(banner);
        const PlaceholderCanvas canvas = PaintAtTableSize(banner);
        const auto& texels = canvas.Texels();
        std::vector<bool> letters;
        size_t lit = 0;
        for (const ColorRGBA32& c : texels)
        {
            const bool light = c.a == 255 && c.r > 230 && c.g > 220 && c.b > 190;
            letters.push_back(light);
            lit += light ? 1 : 0;
        }
        EXPECT_GT(lit, texels.size() / 50) << "no title's letters";
        EXPECT_TRUE(titles.insert(letters).second) << "the same letters as another title";
    }
}

// The loading tip's key words are pure red in black text over the menu backdrop's sky: the sky where
// the tip stands (the screen's middle band, above the hills) is pale enough for that red to keep 3.4:1,
// more than large text needs.
TEST(PlaceholderArt, TheMenuSkyKeepsTheTipsRedWordsReadable)
{
    const auto luminance = [](ColorRGBA32 c)
    {
        const auto channel = [](uint8_t v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double red = luminance(ColorRGBA32(255, 0, 0, 255));
    const PlaceholderCanvas canvas = PaintAtTableSize("MenuBackground");
    double lowest = 100.0;
    for (int32_t y = int32_t(canvas.Height() * 0.36f); y < int32_t(canvas.Height() * 0.53f); ++y)
    {
        for (int32_t x = 0; x < canvas.Width(); ++x)
        {
            lowest = std::min(lowest, (luminance(canvas.At(x, y)) + 0.05) / (red + 0.05));
        }
    }
    EXPECT_GE(lowest, 3.4);
}

// Stretched over a whole message box, the box's background is one colour: a texture with lines or
// a border of its own blurs into grey bars over the box's text.
TEST(PlaceholderArt, TheBoxBackgroundIsOneColour)
{
    const std::vector<uint32_t> texels = PackedTexels(PaintAtTableSize("BoxBackground"));
    EXPECT_EQ(std::set<uint32_t>(texels.begin(), texels.end()).size(), 1u);
}

TEST(PlaceholderArt, TheTableIsDrawnTheSameOnEveryRunAndOnlyUndrawnSheetsStayFlat)
{
    std::vector<std::string> flat;
    for (const Game::GameAssetEntry& entry : Game::kGameAssets)
    {
        if (entry.kind == Game::GameAssetKind::Texture && !HasPlaceholderDrawing(entry.name))
        {
            flat.push_back(entry.name);
        }
    }
    // The shared sheets no object draws.
    const std::vector<std::string> undrawn = {"Sheet12", "Sheet14", "Sheet27", "Sheet28",
                                              "Sheet29", "Sheet44", "Sheet54", "Sheet64"};
    EXPECT_EQ(flat, undrawn);

    for (const char* name : {"Sheet05", "Sheet50", "StyleStormBack", "Grain2", "texElectricity"})
    {
        SCOPED_TRACE(name);
        const PlaceholderCanvas first = PaintAtTableSize(name);
        // Another drawing in between leaves nothing behind for the next one.
        PaintAtTableSize("Sheet10");
        const PlaceholderCanvas second = PaintAtTableSize(name);
        ASSERT_EQ(first.Texels().size(), second.Texels().size());
        EXPECT_EQ(std::memcmp(first.Texels().data(), second.Texels().data(), first.Texels().size() * 4), 0);
    }
}

// The backdrop rows the play session shows on the 1280 x 720 design screen whatever the style's
// vertical origin (458 to 600): the sky at the top of the screen, the land with its landmarks below.
constexpr int32_t kSkyRows[] = {240, 400};
constexpr int32_t kLandRows[] = {440, 818};

// Texels of the band that start a new colour along their row: the outlines of what is drawn there.
std::vector<bool> Outlines(const PlaceholderCanvas& canvas, const int32_t (&rows)[2])
{
    std::vector<bool> edges;
    for (int32_t y = rows[0]; y < rows[1]; ++y)
    {
        for (int32_t x = 1; x < canvas.Width(); ++x)
        {
            edges.push_back(Packed(canvas.At(x, y)) != Packed(canvas.At(x - 1, y)));
        }
    }
    return edges;
}

TEST(PlaceholderArt, EachLevelStyleHasASkyLandmarksAndPropOfItsOwn)
{
    struct Style
    {
        std::string name;
        float sky[3] = {0, 0, 0};
        std::vector<bool> land;
        std::vector<bool> prop;
    };

    std::vector<Style> styles;
    for (const char* word : Game::kLevelStyleNames)
    {
        Style style;
        style.name = word;
        const std::string back = std::string(Game::kLevelStylePrefix) + word + Game::kLevelStyleBaseSuffix;
        const PlaceholderCanvas canvas = PaintAtTableSize(back.c_str());
        ASSERT_EQ(canvas.Height(), 960) << back;
        double sum[3] = {0, 0, 0};
        for (int32_t y = kSkyRows[0]; y < kSkyRows[1]; ++y)
        {
            for (int32_t x = 0; x < canvas.Width(); ++x)
            {
                const ColorRGBA32 texel = canvas.At(x, y);
                sum[0] += texel.r;
                sum[1] += texel.g;
                sum[2] += texel.b;
            }
        }
        const double count = double(kSkyRows[1] - kSkyRows[0]) * canvas.Width();
        for (int32_t c = 0; c < 3; ++c)
        {
            style.sky[c] = float(sum[c] / count);
        }
        style.land = Outlines(canvas, kLandRows);
        // Hills alone cross a row a few times; trees, cacti, lamps, reeds, palms and rain many more.
        const size_t edges = size_t(std::count(style.land.begin(), style.land.end(), true));
        EXPECT_GT(edges, size_t(kLandRows[1] - kLandRows[0]) * 8) << back << ": landmarks in the land";
        const std::string extra = std::string(Game::kLevelStylePrefix) + word + Game::kLevelStyleExtraSuffix;
        style.prop = Coverage(PaintAtTableSize(extra.c_str()));
        styles.push_back(std::move(style));
    }

    for (size_t a = 0; a < styles.size(); ++a)
    {
        for (size_t b = a + 1; b < styles.size(); ++b)
        {
            SCOPED_TRACE(styles[a].name + " against " + styles[b].name);
            float skyDistance = 0.0f;
            for (int32_t c = 0; c < 3; ++c)
            {
                skyDistance += std::abs(styles[a].sky[c] - styles[b].sky[c]);
            }
            EXPECT_GT(skyDistance, 40.0f) << "the skies look alike";
            size_t both = 0;
            size_t either = 0;
            for (size_t i = 0; i < styles[a].land.size(); ++i)
            {
                both += styles[a].land[i] && styles[b].land[i] ? 1 : 0;
                either += styles[a].land[i] || styles[b].land[i] ? 1 : 0;
            }
            EXPECT_LT(double(both), 0.3 * double(either)) << "the land's outlines match";
            size_t differing = 0;
            for (size_t i = 0; i < styles[a].prop.size(); ++i)
            {
                differing += styles[a].prop[i] != styles[b].prop[i] ? 1 : 0;
            }
            EXPECT_GT(differing, styles[a].prop.size() / 10) << "the props share a silhouette";
        }
    }
}

TEST(PlaceholderArt, UnknownNamesKeepTheFlatSheetWithItsBorder)
{
    const PlaceholderCanvas canvas = PaintPlaceholderArt("NoSuchPicture", 16, 8);
    EXPECT_FALSE(HasPlaceholderDrawing("NoSuchPicture"));
    ASSERT_EQ(canvas.Texels().size(), 16u * 8u);
    const ColorRGBA32 corner = canvas.At(0, 0);
    const ColorRGBA32 inside = canvas.At(8, 2);
    EXPECT_LT(corner.r, 50);
    EXPECT_EQ(inside.a, 255);
    EXPECT_GT(inside.r, 120);
    EXPECT_TRUE(PaintPlaceholderArt("Other", 4, 4).At(0, 0).a == 255);
    EXPECT_TRUE(PaintPlaceholderArt("Sheet05", 0, 0).Texels().empty());
}

TEST(PlaceholderCanvas, ShapesStayInsideTheClipAndBlendOverWhatIsDrawn)
{
    PlaceholderCanvas canvas(32, 32);
    canvas.SetClip(8, 8, 24, 24);
    canvas.FillCircle(16, 16, 40, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(canvas.At(7, 16).a, 0);
    EXPECT_EQ(canvas.At(8, 8).a, 255);
    EXPECT_EQ(canvas.At(24, 24).a, 0);
    canvas.ResetClip();
    canvas.FillRect(0, 0, 32, 32, ColorRGBA32(0, 0, 255, 128));
    const ColorRGBA32 over = canvas.At(16, 16);
    EXPECT_EQ(over.a, 255);
    EXPECT_NEAR(over.r, 127, 1);
    EXPECT_NEAR(over.b, 128, 1);
    EXPECT_EQ(canvas.At(0, 0).a, 128) << "translucent over nothing keeps its own alpha";
    // A polygon is filled by its texel centres, a ring leaves its hole.
    PlaceholderCanvas shapes(16, 16);
    const PlaceholderCanvas::Point square[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    shapes.FillPolygon(square, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(shapes.At(2, 2).a, 255);
    EXPECT_EQ(shapes.At(9, 9).a, 255);
    EXPECT_EQ(shapes.At(10, 10).a, 0);
    shapes.FillRing(8, 8, 7, 4, ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(shapes.At(8, 8).g, 0);
    EXPECT_EQ(shapes.At(8, 2).g, 255);
}
} // namespace
