// Where the sprite batch puts a draw and which texture window it writes, and the design rectangles
// the main camera lays out, without engine objects.
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Shell/MKMain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Game::SpriteBatch;
using Game::SpriteEffects;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr float kPi = 3.14159265f;

// Compares by component with a tolerance, since the sine and cosine in a rotation leave small
// rounding errors that an exact comparison would reject.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// The world point of a texture pixel (design units from the sprite's top-left corner) under a placement.
Vector3 WorldOf(const Game::SpritePlacement& placement, float px, float py)
{
    // Design y grows downwards and world y upwards, hence the minus sign. The scale is applied
    // before the rotation and the translation last; in another order an uneven scale would skew
    // the turned sprite.
    const Vector3 local(px * placement.localScale.x, -py * placement.localScale.y, 0.0f);
    return placement.position + placement.rotation * local;
}

TEST(SpritePlacement, DesignOriginIsTheTopLeftOfTheScreenScaledByTheWidthRatio)
{
    // A 2560-wide screen: m = 2 on both axes.
    const Game::SpritePlacement placement = SpriteBatch::Place(Vector2(2.0f, 2.0f), 1440.0f, Vector2(0.0f, 0.0f), 50.0f,
                                                               0.0f, Vector2(0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    // Design y = 0 is the top of the screen, which in world units is the screen height, 1440. The
    // depth of 50 goes through unscaled.
    ExpectNear(placement.position, Vector3(0.0f, 1440.0f, 50.0f));
    ExpectNear(placement.localScale, Vector3(2.0f, 2.0f, 1.0f));

    // x = 100 * 2 = 200 and y = 1440 - 30 * 2 = 1380. The draw's own scale multiplies the screen
    // factor: 0.5 * 2 = 1 and 3 * 2 = 6.
    const Game::SpritePlacement moved = SpriteBatch::Place(Vector2(2.0f, 2.0f), 1440.0f, Vector2(100.0f, 30.0f), 50.0f,
                                                           0.0f, Vector2(0.0f, 0.0f), Vector3(0.5f, 3.0f, 9.0f));
    ExpectNear(moved.position, Vector3(200.0f, 1380.0f, 50.0f));
    // The scale's z is never used.
    ExpectNear(moved.localScale, Vector3(1.0f, 6.0f, 1.0f));
}

TEST(SpritePlacement, RotationTurnsAboutTheOrigin)
{
    const Vector2 m(1.0f, 1.0f);
    // The centre of a 32 x 32 texture in its own pixels. As the origin it is the point that lands
    // on the draw position and about which the sprite turns.
    const Vector2 centre(16.0f, 16.0f);
    const Vector3 one(1.0f, 1.0f, 1.0f);
    const Game::SpritePlacement still = SpriteBatch::Place(m, 720.0f, Vector2(300.0f, 200.0f), 0.0f, 0.0f, centre, one);
    const Game::SpritePlacement turned =
        SpriteBatch::Place(m, 720.0f, Vector2(300.0f, 200.0f), 0.0f, kPi / 2.0f, centre, one);
    // The texture centre stays where the unturned draw has it; the corners move.
    ExpectNear(WorldOf(turned, 16.0f, 16.0f), WorldOf(still, 16.0f, 16.0f));
    // The draw position (300, 200) on a screen 720 high lies at world y = 720 - 200 = 520.
    ExpectNear(WorldOf(still, 16.0f, 16.0f), Vector3(300.0f, 520.0f, 0.0f));
    // Guards against a rotation that does nothing, which would pass the two checks of the centre.
    // The left corner goes from x = 284 to 316.
    EXPECT_GT(std::fabs(WorldOf(turned, 0.0f, 0.0f).x - WorldOf(still, 0.0f, 0.0f).x), 1.0f);
    // Design y points down, so a positive turn is clockwise on screen: the top-right corner goes down.
    ExpectNear(WorldOf(turned, 32.0f, 0.0f), Vector3(316.0f, 504.0f, 0.0f));

    // With origin (0, 0) it turns about its top-left corner, which stays on the draw position.
    const Game::SpritePlacement corner =
        SpriteBatch::Place(m, 720.0f, Vector2(300.0f, 200.0f), 0.0f, kPi / 2.0f, Vector2(0.0f, 0.0f), one);
    ExpectNear(corner.position, Vector3(300.0f, 520.0f, 0.0f));
    // The top-right corner lay 32 to the right of the pivot; after a quarter turn it lies 32 below
    // it, at 520 - 32 = 488.
    ExpectNear(WorldOf(corner, 32.0f, 0.0f), Vector3(300.0f, 488.0f, 0.0f));
}

// Frames count y from the sprite's top, while the window's v counts from the bottom of the
// texture. A frame at y = 4, 4 high, on a sprite 16 high therefore starts at v = (16 - 4 - 4) / 16
// = 0.5. For a part of a sheet the part's own offset is added first, so x = 2 in a part at 16
// gives u = 18 / 64.
TEST(SpriteWindow, FramesSelectTexturePixelsFromTheSpritesTopLeft)
{
    // "sprite" is the sprite's rectangle on its texture in pixels, and Tw and Th are the size of
    // that texture. "corners" tells whether the window must also carry the sprite's own bounds,
    // which in this table holds for the flipped draws and for a part of a sheet.
    struct Case
    {
        const char* what;
        SpriteEffects effects;
        Rect frame;
        Rect sprite;
        float Tw, Th;
        bool corners;
        float uStart, vStart, uWidth, vWidth;
    };

    const Case cases[] = {
        {"no frame, no flip", SpriteEffects::None, SpriteBatch::kNullRect, Rect(0, 0, 64, 16), 64, 16, false, 0, 0, 1,
         1},
        {"frame on its own texture", SpriteEffects::None, Rect(16, 0, 16, 16), Rect(0, 0, 64, 16), 64, 16, false, 0.25f,
         0, 0.25f, 1},
        {"frame measured downwards", SpriteEffects::None, Rect(0, 4, 8, 4), Rect(0, 0, 32, 16), 32, 16, false, 0, 0.5f,
         0.25f, 0.25f},
        {"frame inside a part of a sheet", SpriteEffects::None, Rect(2, 0, 4, 8), Rect(16, 8, 16, 8), 64, 32, true,
         18.0f / 64, 8.0f / 32, 4.0f / 64, 8.0f / 32},
        {"flipped whole texture", SpriteEffects::FlipHorizontally, SpriteBatch::kNullRect, Rect(0, 0, 64, 16), 64, 16,
         true, 0, 0, 1, 1},
        {"flipped part of a sheet", SpriteEffects::FlipVertically, SpriteBatch::kNullRect, Rect(16, 8, 16, 8), 64, 32,
         true, 0.25f, 0.25f, 0.25f, 0.25f},
        {"zero-width frame is no frame", SpriteEffects::None, Rect(4, 4, 0, 8), Rect(0, 0, 64, 16), 64, 16, false, 0, 0,
         1, 1},
        {"frame with both x and y negative is no frame", SpriteEffects::None, Rect(-1, -1, 8, 8), Rect(0, 0, 64, 16),
         64, 16, false, 0, 0, 1, 1},
    };
    // One set of checks serves all cases, and the trace names the case in which an expectation
    // fails.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Game::SpriteWindow window = SpriteBatch::Window(c.effects, c.frame, c.sprite, c.Tw, c.Th);
        EXPECT_EQ(window.writeCorners, c.corners);
        EXPECT_FLOAT_EQ(window.uStart, c.uStart);
        EXPECT_FLOAT_EQ(window.vStart, c.vStart);
        EXPECT_FLOAT_EQ(window.uWidth, c.uWidth);
        EXPECT_FLOAT_EQ(window.vWidth, c.vWidth);
        // Looked at just where the window says it writes them. x is the sprite's left edge and w
        // its top edge as fractions of the texture: a part at (16, 8), sized 16 x 8, on a 64 x 32
        // sheet gives 0.25 and 0.5.
        if (c.corners)
        {
            EXPECT_FLOAT_EQ(window.corners.x, c.sprite.x() / c.Tw);
            EXPECT_FLOAT_EQ(window.corners.w, (c.sprite.y() + c.sprite.height()) / c.Th);
        }
    }
}

TEST(SpriteFrames, NullMarkerAndValidityAreDistinct)
{
    // The marker means "no frame given" and has its own test; it must not pass as a usable frame
    // as well.
    EXPECT_TRUE(SpriteBatch::IsNullFrame(SpriteBatch::kNullRect));
    EXPECT_FALSE(SpriteBatch::IsValidFrame(SpriteBatch::kNullRect));
    // The all-zero rectangle of the destination form is neither valid nor the marker.
    EXPECT_FALSE(SpriteBatch::IsNullFrame(Rect()));
    EXPECT_FALSE(SpriteBatch::IsValidFrame(Rect()));
    // One negative coordinate does not rule a frame out as long as its size is positive. The
    // window cases above reject a frame whose x and y are both negative.
    EXPECT_TRUE(SpriteBatch::IsValidFrame(Rect(-5, 0, 1, 1)));
}

// IsOnPC is a static that chooses the size of the safe area. Saving it before each test and
// restoring it afterwards keeps a value set here from reaching other tests.
class DesignRectangles : public testing::Test
{
protected:
    void SetUp() override { m_WasOnPC = Game::MKMain::IsOnPC; }

    void TearDown() override { Game::MKMain::IsOnPC = m_WasOnPC; }

    bool m_WasOnPC = false;
};

TEST_F(DesignRectangles, TitleSafeAreaIsCentredAtNinetyOrEightyPercent)
{
    // On PC the area takes 90 percent of each side, 1152 of 1280 and 648 of 720, and the rest is
    // split evenly into margins of 64 and 36.
    Game::MKMain::IsOnPC = true;
    Game::MainCamera::RefreshCameraPosition(1280, 720);
    EXPECT_EQ(Game::MKMain::SCREENAREA, Rect(0, 0, 1280, 720));
    EXPECT_EQ(Game::MKMain::TITLESAFEAREA, Rect(64, 36, 1152, 648));

    // Off PC it takes 80 percent. A 2048 x 1536 screen is laid out 1280 wide, hence 960 high,
    // which gives 1024 x 768 with margins of 128 and 96.
    Game::MKMain::IsOnPC = false;
    Game::MainCamera::RefreshCameraPosition(2048, 1536);
    EXPECT_EQ(Game::MKMain::SCREENAREA, Rect(0, 0, 1280, 960));
    EXPECT_EQ(Game::MKMain::TITLESAFEAREA, Rect(128, 96, 1024, 768));

    // 1280 / (1000 / 333) = 426.24 and 1280 / (1000 / 1001) = 1281.28: rounded, not cut.
    Game::MainCamera::RefreshCameraPosition(1000, 333);
    EXPECT_EQ(Game::MKMain::SCREENAREA.height(), 426.0f);
    // The exact height is 563, but the ratio 2560 / 1126 has no exact binary form, so the computed
    // value may fall just short of it. Rounding still gives 563, where cutting could give 562.
    Game::MainCamera::RefreshCameraPosition(2560, 1126);
    EXPECT_EQ(Game::MKMain::SCREENAREA.height(), 563.0f);
}

TEST_F(DesignRectangles, AnEmptyScreenKeepsTheLastLayout)
{
    Game::MKMain::IsOnPC = true;
    // Sets a known layout first, so that the checks in the loop can tell "kept" from "recomputed".
    Game::MainCamera::RefreshCameraPosition(1280, 720);
    // Zero width, zero height and both. In 1280 / (width / height) each of them brings in a
    // division by zero, so the layout must be left alone before that is reached.
    for (const auto& [width, height] : {std::pair{0, 720}, std::pair{1280, 0}, std::pair{0, 0}})
    {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Game::MainCamera::RefreshCameraPosition(width, height);
        EXPECT_EQ(Game::MKMain::SCREENAREA, Rect(0, 0, 1280, 720));
        EXPECT_EQ(Game::MKMain::TITLESAFEAREA, Rect(64, 36, 1152, 648));
    }
}

// The zone spans x from 10 to 40 and y from 20 to 60, with both ends inside, so two rectangles
// that share an edge both contain a point on it. The misses lie a single unit out: x = 41 past the
// right edge and y = 19 above the top.
TEST(RectangleContainsPoint, EdgesAreInside)
{
    const Rect zone(10, 20, 30, 40);
    using Game::Extensions::MyExtensions;
    EXPECT_TRUE(MyExtensions::Contains2(zone, Game::Point(10, 20)));
    EXPECT_TRUE(MyExtensions::Contains2(zone, Game::Point(40, 60)));
    EXPECT_TRUE(MyExtensions::Contains2(zone, Game::Point(25, 25)));
    EXPECT_FALSE(MyExtensions::Contains2(zone, Game::Point(41, 30)));
    EXPECT_FALSE(MyExtensions::Contains2(zone, Game::Point(20, 19)));
}
} // namespace
