// The quadtree over the level's solid objects and the controller vibration request record.
#include "Game/SpriteBatch/Content/Rumble.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Platform/Managed/Collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::Quad;
using Game::Quadtree;
using VorlaEngine::Rect;

// Halves and quarters of this size, 640 by 360 and 320 by 180, are whole numbers that a float
// holds exactly, so the edge cases below carry no rounding error.
constexpr float kW = 1280.0f;
constexpr float kH = 720.0f;

// The defaults give an object that the tree does list, so a test changes one argument to show
// which property keeps an object out. The object is in no level until Add is called with it.
LevelObject* Solid(Rect r, LevelObjectKind kind = LevelObjectKind::LevelSolidObject, bool solid = true)
{
    LevelObject* obj = LevelObject::New();
    obj->BoundingRect = r;
    obj->Kind = kind;
    obj->IsSolidObject = solid;
    return obj;
}

// Flattens the two levels below the root into 16 quads, where child j of child i ends up at index
// 4 * i + j: child 2 of child 1 is entry 6. The tree must be fully built, since the child arrays
// are dereferenced without a check.
std::vector<Quad*> BottomQuads(Quad* root)
{
    std::vector<Quad*> out;
    for (int32_t i = 0; i < 4; ++i)
    {
        Quad* mid = (*root->QuadChildren)[i];
        for (int32_t j = 0; j < 4; ++j)
            out.push_back((*mid->QuadChildren)[j]);
    }
    return out;
}

// Counts list entries and not quads, so an object entered twice in one quad would raise the number
// just as one that spans two quads does.
int32_t TimesListed(Quad* root, LevelObject* obj)
{
    int32_t n = 0;
    for (Quad* q : BottomQuads(root))
        for (int32_t i = 0; i < q->ListOfSolidObjects->Count(); ++i)
            n += (*q->ListOfSolidObjects)[i] == obj ? 1 : 0;
    return n;
}

// Quadtree::New takes no arguments: the tree gets its area and its objects from the static screen
// area and current level. The fixture therefore swaps both statics for each test and puts the old
// values back.
class QuadtreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedArea = Game::MKMain::SCREENAREA;
        m_SavedLevel = Game::MKIngame::LevelCurrent;
        Game::MKMain::SCREENAREA = Rect(0, 0, kW, kH);
        Game::MKIngame::LevelCurrent = Game::Level::New();
    }

    void TearDown() override
    {
        Game::MKMain::SCREENAREA = m_SavedArea;
        Game::MKIngame::LevelCurrent = m_SavedLevel;
    }

    // Has to be called before Quadtree::New, because the tests read the quads' lists straight
    // after construction with no further call to fill them.
    void Add(LevelObject* obj) { Game::MKIngame::LevelCurrent->ListAllObjects->Add(obj); }

    Rect m_SavedArea;
    Game::Level* m_SavedLevel = nullptr;
};

TEST_F(QuadtreeTest, BottomQuadsTileTheScreenAreaInChildOrder)
{
    Quadtree* tree = Quadtree::New();
    Quad* root = tree->QuadRoot;
    EXPECT_EQ(root->QuadLevel, 0);
    EXPECT_EQ(root->QuadParent, nullptr);
    EXPECT_FALSE(root->IsBottomQuad);
    EXPECT_EQ(root->ListOfSolidObjects, nullptr);

    // Child order: top left, top right, bottom left, bottom right.
    const float origins[4][2] = {{0, 0}, {kW / 2, 0}, {0, kH / 2}, {kW / 2, kH / 2}};
    for (int32_t i = 0; i < 4; ++i)
    {
        Quad* mid = (*root->QuadChildren)[i];
        EXPECT_EQ(mid->QuadParent, root);
        EXPECT_EQ(mid->QuadLevel, 1);
        EXPECT_FALSE(mid->IsBottomQuad);
        EXPECT_FLOAT_EQ(mid->BoundingRect.x(), origins[i][0]);
        EXPECT_FLOAT_EQ(mid->BoundingRect.y(), origins[i][1]);
    }

    // Three checks together prove the tiling: each quad lies inside the screen, no two overlap,
    // and the areas add up to the whole, 16 * 320 * 180 = 1280 * 720 = 921600. Without the sum, a
    // gap would go unnoticed.
    float area = 0.0f;
    const std::vector<Quad*> bottoms = BottomQuads(root);
    for (size_t a = 0; a < bottoms.size(); ++a)
    {
        const Rect& r = bottoms[a]->BoundingRect;
        EXPECT_TRUE(bottoms[a]->IsBottomQuad);
        EXPECT_EQ(bottoms[a]->QuadLevel, 2);
        EXPECT_EQ(bottoms[a]->QuadChildren, nullptr);
        EXPECT_NE(bottoms[a]->ListOfSolidObjects, nullptr);
        EXPECT_FLOAT_EQ(r.width(), kW / 4);
        EXPECT_FLOAT_EQ(r.height(), kH / 4);
        EXPECT_GE(r.x(), 0.0f);
        EXPECT_GE(r.y(), 0.0f);
        EXPECT_LE(r.x() + r.width(), kW);
        EXPECT_LE(r.y() + r.height(), kH);
        area += r.width() * r.height();
        for (size_t b = a + 1; b < bottoms.size(); ++b)
        {
            const Rect& o = bottoms[b]->BoundingRect;
            // The comparisons are strict, so neighbours that share an edge, such as one ending at
            // x 320 and one starting there, do not count as overlapping.
            const bool overlap = r.x() < o.x() + o.width() && o.x() < r.x() + r.width() && r.y() < o.y() + o.height() &&
                                 o.y() < r.y() + r.height();
            EXPECT_FALSE(overlap) << a << " and " << b;
        }
    }
    EXPECT_FLOAT_EQ(area, kW * kH);
}

TEST_F(QuadtreeTest, ListsSolidObjectsPerOverlappedQuadExceptParticleHandledKinds)
{
    // Spans 630 to 650 across and 350 to 370 down, so it reaches into the four bottom quads that
    // meet at the centre (640, 360) and is expected four times.
    LevelObject* acrossCentre = Solid(Rect(kW / 2 - 10, kH / 2 - 10, 20, 20));
    LevelObject* inCorner = Solid(Rect(10, 10, 20, 20));
    // Touching a quad's edge is no overlap: this one lies wholly in the top-left bottom quad.
    LevelObject* onEdge = Solid(Rect(kW / 4 - 20, 10, 20, 20));
    // Has the same rectangle as inCorner, which is listed once, so a count of zero can come only
    // from the solid flag.
    LevelObject* notSolid = Solid(Rect(10, 10, 20, 20), LevelObjectKind::LevelSolidObject, false);
    Add(acrossCentre);
    Add(inCorner);
    Add(onEdge);
    Add(notSolid);
    std::vector<LevelObject*> excluded;
    for (LevelObjectKind kind :
         {LevelObjectKind::Buzzsaw, LevelObjectKind::Bullseye, LevelObjectKind::Bomb, LevelObjectKind::Button})
    {
        // Uses the rectangle of acrossCentre, which is listed four times, so it is the kind and
        // not the place that keeps these out.
        excluded.push_back(Solid(Rect(kW / 2 - 10, kH / 2 - 10, 20, 20), kind));
        Add(excluded.back());
    }

    Quad* root = Quadtree::New()->QuadRoot;
    EXPECT_EQ(TimesListed(root, acrossCentre), 4);
    EXPECT_EQ(TimesListed(root, inCorner), 1);
    EXPECT_EQ(TimesListed(root, onEdge), 1);
    EXPECT_EQ(TimesListed(root, notSolid), 0);
    for (LevelObject* obj : excluded)
        EXPECT_EQ(TimesListed(root, obj), 0) << int(obj->Kind);

    // Level order is kept within a quad.
    Quad* topLeft = (*(*root->QuadChildren)[0]->QuadChildren)[0];
    // An assert and not an expect, because the two lines after it index into the list.
    ASSERT_EQ(topLeft->ListOfSolidObjects->Count(), 2);
    EXPECT_EQ((*topLeft->ListOfSolidObjects)[0], inCorner);
    EXPECT_EQ((*topLeft->ListOfSolidObjects)[1], onEdge);
}

TEST_F(QuadtreeTest, QueryDescendsOnlyIntoAChildThatWhollyContainsTheRectangle)
{
    Add(Solid(Rect(10, 10, 20, 20)));
    Quad* root = Quadtree::New()->QuadRoot;
    Quad* topLeft = (*(*root->QuadChildren)[0]->QuadChildren)[0];
    // Bottom-left child of the top-right quad: its origin is (640, 180) and its size 320 by 180,
    // so the query at (641, 181) falls just inside it.
    Quad* secondMid = (*(*root->QuadChildren)[1]->QuadChildren)[2];

    struct Case
    {
        Rect query;
        // Compared as a pointer: the query must hand back the quad's own list, even an empty one,
        // and null when no bottom quad contains the whole rectangle.
        Managed::List<LevelObject*>* expected;
    };

    // The null cases stop at different depths. A query from x 639 to 641 fits no child of the
    // root, while one from 319 to 321 fits the top-left child but neither of the quads below it.
    const Case cases[] = {
        {Rect(12, 12, 2, 2), topLeft->ListOfSolidObjects},
        // Edges included: the whole bottom quad is inside itself.
        {Rect(0, 0, kW / 4, kH / 4), topLeft->ListOfSolidObjects},
        {Rect(kW / 2 + 1, kH / 4 + 1, 2, 2), secondMid->ListOfSolidObjects},
        // Across the vertical midline, across a bottom-quad boundary, and outside the screen.
        {Rect(kW / 2 - 1, 10, 2, 2), nullptr},
        {Rect(kW / 4 - 1, 10, 2, 2), nullptr},
        {Rect(-5, 10, 2, 2), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quad::Candidates(root, c.query), c.expected) << c.query.x() << "," << c.query.y();
}

TEST(Rumble, ARequestIsHeldUntilReplacedOnADeviceAndClearedNextFrameOnADesktop)
{
    // The flag is static and shared with other tests. The checks here are expects, which do not
    // leave the function, so the last line still restores it after a failed check.
    const bool savedOnPC = Game::MKMain::IsOnPC;

    Game::MKMain::IsOnPC = false;
    // Starts away from zero so that the check below proves that Vibrate restarts the timer.
    Game::Rumble::Timer = 3.0f;
    Game::Rumble::Vibrate(0.5f, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(Game::Rumble::IsVibrating);
    EXPECT_EQ(Game::Rumble::Timer, 0.0f);
    EXPECT_EQ(Game::Rumble::TimerThreshold, 0.5f);
    EXPECT_EQ(Game::Rumble::LFs, 0.1f);
    EXPECT_EQ(Game::Rumble::HFs, 0.2f);
    EXPECT_EQ(Game::Rumble::LFe, 0.3f);
    EXPECT_EQ(Game::Rumble::HFe, 0.4f);
    // Two updates, to show that off a desktop the request outlasts more than one frame.
    Game::Rumble::Update();
    Game::Rumble::Update();
    EXPECT_TRUE(Game::Rumble::IsVibrating);
    Game::Rumble::Vibrate(1.0f, 0.9f, 0.8f, 0.7f, 0.6f);
    EXPECT_TRUE(Game::Rumble::IsVibrating);
    EXPECT_EQ(Game::Rumble::TimerThreshold, 1.0f);
    EXPECT_EQ(Game::Rumble::HFe, 0.6f);

    // What the central behaviour's Awake sets on a desktop computer.
    Game::MKMain::IsOnPC = true;
    // The same call that left the request alone above now clears it, but it drops just the
    // vibrating flag, so the flag has to be read before the strengths mean anything.
    Game::Rumble::Update();
    EXPECT_FALSE(Game::Rumble::IsVibrating);
    // The values of the request stay as they were.
    EXPECT_EQ(Game::Rumble::TimerThreshold, 1.0f);

    Game::MKMain::IsOnPC = savedOnPC;
}
} // namespace
