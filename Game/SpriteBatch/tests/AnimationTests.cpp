// Frame-strip animations over sheets of known widths, and the per-style texture lookup.
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Game::Animation;
using Game::LevelStyle;
using Game::MKMain;
using VorlaEngine::Rect;
using VorlaEngine::Texture2D;

// The textures made by Sheet, which the fixture's TearDown destroys; a global because Sheet is a
// free function without access to the fixture.
std::vector<Texture2D*> g_Sheets;

Texture2D* Sheet(int32_t width)
{
    // Allocation and construction are separate steps: NewObject gives the managed object, and
    // Construct gives it its size.
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, width, 64);
    g_Sheets.push_back(texture);
    return texture;
}

// Destroys the engine textures a test made.
class SpriteAnimation : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Texture2D* sheet : g_Sheets)
        {
            VorlaEngine::Object::DestroyImmediate(sheet);
        }
        // Without this the next test's TearDown would destroy the same textures again.
        g_Sheets.clear();
    }
};

using TextureLookup = SpriteAnimation;

// The frame shown after `seconds` from the start, stepped in sixteenths of a frame.
int32_t FrameAfter(Animation* animation, float seconds)
{
    animation->Play();
    const float step = 1.0f / 128.0f;
    // 1/128 s is exact in a float, so the sum does not drift. The half step rounds to the nearest
    // count: 0.375 s takes 48 steps, and 0.49 s takes 63, just short of frame 4.
    for (float t = 0.0f; t + step * 0.5f < seconds; t += step)
    {
        animation->Advance(step);
    }
    // The frame number is read from the left edge: 192 / 64 is frame 3.
    return int32_t(animation->animationFrame.m_XMin / animation->animationFrame.m_Width);
}

TEST_F(SpriteAnimation, FramesFollowTheRateAndWrapAtTheRowOrSheetEnd)
{
    struct Case
    {
        float seconds;
        int32_t sheetWidth;
        int32_t frame;
    };

    // At 8 frames a second, frame 4 starts at exactly 0.5 s. The 1024 sheet has room for 16 frames
    // but wraps after the row's 8, at 1 s; the 320 sheet holds 5 and wraps at 5 / 8 = 0.625 s.
    const Case cases[] = {
        {0.375f, 1024, 3},
        {0.49f, 1024, 3},
        {0.5f, 1024, 4},
        {0.99f, 1024, 7},
        {1.0f, 1024, 0},
        // A row of 5 frames in a sheet 320 wide wraps when the sixth would start.
        {0.6f, 320, 4},
        {0.625f, 320, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        Animation* animation = Animation::New(Rect(0, 0, 64, 63), Sheet(c.sheetWidth), 8, 8, 129);
        EXPECT_EQ(FrameAfter(animation, c.seconds), c.frame);
        // The last argument, 129, is the row's top in the sheet; playing moves the frame along x
        // and must leave it there.
        EXPECT_EQ(animation->animationFrame.m_YMin, 129.0f);
    }

    // A counted play clears its counters at the end of the cycle after the last, and loops on.
    Animation* revert = Animation::New(Rect(0, 0, 64, 64), Sheet(512), 8, 8, 0);
    // One frame at 8 a second makes a cycle of 0.125 s, so each Advance below is one whole cycle.
    Animation* counted = Animation::New(Rect(0, 0, 64, 64), Sheet(512), 8, 1, 0);
    counted->Play(3, revert);
    for (int32_t cycle = 1; cycle <= 4; ++cycle)
    {
        // Read before the Advance, so the count is still 3 after three cycles; the fourth Advance
        // clears it.
        EXPECT_EQ(counted->PlayCount, 3) << cycle;
        counted->Advance(0.125f);
    }
    EXPECT_EQ(counted->PlayCount, 0);
    EXPECT_EQ(counted->cycles, 0);
    EXPECT_TRUE(counted->Active);
    // `revert` stays stored and the counted animation stays active: Advance does not switch over
    // to it.
    EXPECT_EQ(counted->revertAnim, revert);

    // No rate or no sheet: the animation stays still instead of dividing by zero.
    for (Animation* still : {Animation::New(Rect(0, 0, 64, 64), Sheet(512), 0, 8, 0),
                             Animation::New(Rect(0, 0, 64, 64), nullptr, 8, 8, 0)})
    {
        still->Play();
        still->Advance(0.3f);
        EXPECT_EQ(still->animationFrame.m_XMin, 0.0f);
    }
}

TEST_F(SpriteAnimation, RandomStartIsOffInTheEditor)
{
    // GameState is static, so it is saved here and put back at the end.
    const Game::GameState state = MKMain::GameState;
    MKMain::GameState = Game::GameState::LevelEditor;
    // A random start could be 0 once by chance; twenty zeros in a row show that it is off.
    for (int32_t i = 0; i < 20; ++i)
    {
        Animation* animation = Animation::New(Rect(0, 0, 64, 64), Sheet(512), 8, 8, 0);
        animation->Play(true);
        EXPECT_EQ(animation->frameTimer, 0.0f);
    }
    MKMain::GameState = Game::GameState::Ingame;
    Animation* animation = Animation::New(Rect(0, 0, 64, 64), Sheet(512), 8, 8, 0);
    animation->Play(true);
    EXPECT_GE(animation->frameTimer, 0.0f);
    // Eight frames at 8 a second last 1 s, so a random start lies within that one cycle.
    EXPECT_LT(animation->frameTimer, 1.0f);
    MKMain::GameState = state;
}

TEST_F(SpriteAnimation, RandomStartsAndSawTurnsComeFromTheShellsQueueWhileItHasNumbers)
{
    const Game::GameState state = MKMain::GameState;
    MKMain::GameState = Game::GameState::Ingame;
    auto* shell = reinterpret_cast<MKMain*>(Managed::NewObject(Managed::ClassOf<MKMain>()));
    shell->RandomValQueue = Managed::NewQueue<float>();
    // The order matters: the animation takes 0.5, half of its 1 s cycle, and the saw takes 0.25,
    // which is 0.25 * 2 pi = 1.5708.
    for (float value : {0.5f, 0.25f})
    {
        shell->RandomValQueue->Enqueue(value);
    }
    MKMain::Instance = shell;
    Animation* animation = Animation::New(Rect(0, 0, 64, 64), Sheet(512), 8, 8, 0);
    animation->Play(true);
    EXPECT_FLOAT_EQ(animation->frameTimer, 0.5f) << "frame 4 of 8";
    auto* saw = reinterpret_cast<Game::Buzzsaw*>(Managed::NewObject(Managed::ClassOf<Game::Buzzsaw>()));
    Game::Buzzsaw::Construct(saw);
    EXPECT_NEAR(saw->Rotation, 1.5707963f, 1e-5f) << "a quarter turn";
    // Each of the two took exactly one number, so the next saw finds the queue empty.
    EXPECT_EQ(shell->RandomValQueue->Count(), 0);
    Game::Buzzsaw::Construct(saw);
    EXPECT_GE(saw->Rotation, 0.0f) << "an empty queue falls back to the engine's random value";
    EXPECT_LE(saw->Rotation, 6.2831855f);
    // Instance is static too; left set, it would hand this test's shell to later tests.
    MKMain::Instance = nullptr;
    MKMain::GameState = state;
}

TEST_F(TextureLookup, StylesShareSetsAndFallBackToTheSharedSet)
{
    // Entry 1 exists only in the shared set and entry 2 in both, so the pointer returned tells
    // which set answered.
    auto* shared = reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(Managed::NewArray(Managed::ClassOf<Texture2D>(), 4));
    auto* tropics =
        reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(Managed::NewArray(Managed::ClassOf<Texture2D>(), 4));
    (*shared)[1] = Sheet(32);
    (*shared)[2] = Sheet(64);
    (*tropics)[2] = Sheet(128);
    MKMain::texDebug = shared;
    MKMain::texTropics = tropics;
    // Forest has no array of its own here and reads the Tropics one.
    EXPECT_EQ(MKMain::GetTexture(LevelStyle::Forest, 2), (*tropics)[2]);
    EXPECT_EQ(MKMain::GetTexture(LevelStyle::Tropics, 2), (*tropics)[2]);
    EXPECT_EQ(MKMain::GetTexture(LevelStyle::Tropics, 1), (*shared)[1]) << "missing entry";
    EXPECT_EQ(MKMain::GetTexture(LevelStyle::Swamp, 1), (*shared)[1]) << "missing array";
    EXPECT_EQ(MKMain::GetTexture(LevelStyle::Debug, 2), (*shared)[2]);
    // The arrays have 4 entries, so 4 is the first index past the end; it and -1 give null instead
    // of a read outside.
    EXPECT_EQ(MKMain::GetTexture(LevelStyle::Tropics, 4), nullptr) << "outside the arrays";
    EXPECT_EQ(MKMain::GetTexture(LevelStyle::Debug, -1), nullptr);
    // TearDown destroys the sheets, so the static arrays must not go on pointing at them.
    MKMain::texDebug = nullptr;
    MKMain::texTropics = nullptr;
}
} // namespace
