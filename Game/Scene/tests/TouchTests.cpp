// The finger record the touch controller follows: world movement per update, the frame flags, and a
// touch list that changes under a held record.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Play/Touch.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Game::Scene::CamMobile;
using Game::Scene::Touch;
using VorlaEngine::TouchPhase;
using VorlaEngine::Vector3;

// The frame's touch list exactly as the test writes it.
class ListedTouches final : public InputTouchSource
{
public:
    int32_t GetTouchCount() const override { return int32_t(list.size()); }

    bool GetTouch(int32_t index, TouchRecord& touch) const override
    {
        // An index outside the list returns false and leaves `touch` as the caller had it. Several
        // tests below shorten the list beneath a record's index on purpose.
        if (index < 0 || index >= int32_t(list.size()))
        {
            return false;
        }
        touch = list[size_t(index)];
        return true;
    }

    // Finger `id` at screen x (pixels), y 300.
    void Set(std::vector<std::pair<int32_t, std::pair<float, TouchPhase>>> fingers)
    {
        // The whole list is replaced, so a finger that is left out is simply gone in the next
        // update, without an Ended phase unless the test lists one.
        list.clear();
        for (const auto& [id, place] : fingers)
        {
            TouchRecord touch{};
            touch.fingerId = id;
            touch.position = Vector2f(place.first, 300.0f);
            touch.phase = int32_t(place.second);
            list.push_back(touch);
        }
    }

    // A finger's place here is the index that `Follow` takes. It is public so that a test can
    // overwrite a record, as the origin test does to get away from the fixed y of 300.
    std::vector<TouchRecord> list;
};

// Puts `fingers` in place of the global touch source for the length of a test, so a record's
// `Update` reads what the test last passed to `Set`.
class FingerRecord : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        // Saved before the next line replaces it, since TearDown has no other way to put it back.
        m_Previous = &GetInputTouchSource();
        SetInputTouchSource(&fingers);
    }

    void TearDown() override
    {
        // Put back before the base tears down and before `fingers`, a member of this fixture, is
        // destroyed; otherwise the global pointer would outlive its object.
        SetInputTouchSource(m_Previous);
        ScenePlayFixture::TearDown();
    }

    // World units per screen pixel of the main camera, horizontally.
    static float UnitsPerPixel()
    {
        // Subtracting two projected points cancels the camera's position and leaves only its
        // scale. It is worked out anew on each call because a test may have changed the view in
        // between.
        VorlaEngine::Camera* camera = CamMobile::Instance->Camera;
        return camera->ScreenToWorldPoint(Vector3(1.0f, 0.0f, 0.0f)).x -
               camera->ScreenToWorldPoint(Vector3(0.0f, 0.0f, 0.0f)).x;
    }

    ListedTouches fingers;
    InputTouchSource* m_Previous = nullptr;
};

constexpr TouchPhase kBegan = TouchPhase::Began;
constexpr TouchPhase kMoved = TouchPhase::Moved;
constexpr TouchPhase kEnded = TouchPhase::Ended;

TEST_F(FingerRecord, FollowsOneFingerThroughItsPhasesAndKeepsWhatItSawWhenFree)
{
    Touch* touch = Touch::New();
    EXPECT_EQ(touch->Index, -1);
    EXPECT_TRUE(touch->get_IsUp());
    // Finger id 7 stands at index 0: the two differ so that a mix-up between id and index would
    // show.
    fingers.Set({{7, {300.0f, kBegan}}});
    touch->Update();
    EXPECT_EQ(touch->Index, -1) << "a free record ignores the frame";
    EXPECT_FALSE(touch->JustDown);

    touch->Follow(0);
    touch->Update();
    EXPECT_TRUE(touch->JustDown);
    EXPECT_TRUE(touch->get_IsDown());
    EXPECT_FLOAT_EQ(touch->Delta.x, 0.0f) << "a new finger starts with no movement";
    EXPECT_FLOAT_EQ(touch->ScreenPos.x, 300.0f);

    // From 300 to 340 is 40 pixels. ScreenPos stays in pixels, while Delta is in world units.
    fingers.Set({{7, {340.0f, kMoved}}});
    touch->Update();
    EXPECT_FALSE(touch->JustDown);
    EXPECT_EQ(touch->Phase, kMoved);
    EXPECT_NEAR(touch->Delta.x, 40.0f * UnitsPerPixel(), 1e-3f);
    // Copied because later updates overwrite Delta. The last line of the test checks that it was
    // not zero, so the comparison above cannot have passed on a scale of nothing.
    const Vector3 moved = touch->Delta;

    // The lift frees the record in the same update that raises JustUp, so a caller must read the
    // flag in that frame.
    fingers.Set({{7, {340.0f, kEnded}}});
    touch->Update();
    EXPECT_TRUE(touch->JustUp);
    EXPECT_TRUE(touch->get_IsUp());
    EXPECT_EQ(touch->Index, -1);

    // Another finger now stands at index 0, but a free record must not pick it up: position 340
    // and phase Ended stay, while Delta and JustUp are cleared.
    fingers.Set({{8, {900.0f, kBegan}}});
    touch->Update();
    EXPECT_FLOAT_EQ(touch->ScreenPos.x, 340.0f);
    EXPECT_EQ(touch->Phase, kEnded);
    EXPECT_FLOAT_EQ(touch->Delta.x, 0.0f);
    EXPECT_FALSE(touch->JustUp) << "the lift is the frame before's";
    touch->Follow(0);
    touch->Update();
    fingers.Set({{8, {900.0f, kEnded}}});
    touch->Update();
    ASSERT_TRUE(touch->JustUp);
    touch->Reset();
    EXPECT_TRUE(touch->JustUp) << "a reset keeps the frame's lift";
    EXPECT_FALSE(touch->JustDown);
    EXPECT_NE(moved.x, 0.0f);
}

TEST_F(FingerRecord, AFingerWhosePreviousWorldPointWasTheOriginGetsNoMovement)
{
    // The camera at depth 0 so that the screen's lower left is exactly the world origin.
    VorlaEngine::Transform* camera = CamMobile::Instance->Camera->get_transform();
    Vector3 place = camera->get_position();
    place.z = 0.0f;
    camera->set_position(place);
    // An ASSERT, because the rest of the test means nothing unless this pixel really maps to the
    // origin.
    ASSERT_EQ(CamMobile::Instance->Camera->ScreenToWorldPoint(Vector3(0.0f, 0.0f, 0.0f)), Vector3::zero());

    Touch* touch = Touch::New();
    fingers.Set({{1, {0.0f, kBegan}}});
    // `Set` fixes y at 300, so the position is overwritten to bring the finger to pixel (0, 0).
    fingers.list[0].position = Vector2f(0.0f, 0.0f);
    touch->Follow(0);
    touch->Update();
    fingers.Set({{1, {100.0f, kMoved}}});
    touch->Update();
    EXPECT_FLOAT_EQ(touch->Delta.x, 0.0f) << "the origin counts as no previous position";
    // The previous world point is no longer the origin, so movement counts again: 150 - 100 = 50
    // pixels.
    fingers.Set({{1, {150.0f, kMoved}}});
    touch->Update();
    EXPECT_NEAR(touch->Delta.x, 50.0f * UnitsPerPixel(), 1e-3f);
}

TEST_F(FingerRecord, TheSameMovementIsTwiceAsFarOnAViewShowingTwiceTheWorld)
{
    Touch* touch = Touch::New();
    fingers.Set({{1, {400.0f, kBegan}}});
    touch->Follow(0);
    touch->Update();
    fingers.Set({{1, {420.0f, kMoved}}});
    touch->Update();
    const float narrow = touch->Delta.x;

    VorlaEngine::Camera* camera = CamMobile::Instance->Camera;
    // Twice the orthographic size is twice the world per pixel, so the step from 420 to 440 must
    // give double what 400 to 420 gave. The extra update takes up the jump caused by the change of
    // view, which would otherwise be part of that step.
    camera->set_orthographicSize(camera->get_orthographicSize() * 2.0f);
    touch->Update(); // the wider view moves the finger's world point, not the finger
    fingers.Set({{1, {440.0f, kMoved}}});
    touch->Update();
    EXPECT_NEAR(touch->Delta.x, narrow * 2.0f, 1e-3f);
}

TEST_F(FingerRecord, ARecordKeepsItsFingerWhenTheListChangesUnderIt)
{
    // One change of the list: the record follows `index` in `start`, then updates once on `next`,
    // and the expected values describe it after that second update.
    struct Case
    {
        const char* what;
        // The list the record is assigned from, the index it follows, the next frames' lists.
        std::vector<std::pair<int32_t, std::pair<float, TouchPhase>>> start;
        int32_t index;
        std::vector<std::pair<int32_t, std::pair<float, TouchPhase>>> next;
        int32_t expectIndex;
        bool expectDown;
        float expectX;
    };

    // In the first three cases the finger is found again by its id at a new index, having moved 30
    // pixels. In the last, index 1 holds finger 3 instead of 2, so the record frees itself and
    // keeps x at 500 rather than jumping to 900.
    const Case cases[] = {
        {"the second of two after the first has gone",
         {{1, {100.0f, kBegan}}, {2, {500.0f, kBegan}}},
         1,
         {{2, {530.0f, kMoved}}},
         0,
         true,
         530.0f},
        {"the third of three after the first two have gone",
         {{1, {100.0f, kBegan}}, {2, {200.0f, kBegan}}, {3, {500.0f, kBegan}}},
         2,
         {{3, {530.0f, kMoved}}},
         0,
         true,
         530.0f},
        {"the list reshuffled",
         {{1, {100.0f, kBegan}}, {2, {500.0f, kBegan}}},
         0,
         {{2, {500.0f, kMoved}}, {1, {130.0f, kMoved}}},
         1,
         true,
         130.0f},
        {"the finger gone without an end, another in its place",
         {{1, {100.0f, kBegan}}, {2, {500.0f, kBegan}}},
         1,
         {{1, {100.0f, kMoved}}, {3, {900.0f, kBegan}}},
         -1,
         false,
         500.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Touch* touch = Touch::New();
        fingers.Set(c.start);
        touch->Follow(c.index);
        touch->Update();
        ASSERT_TRUE(touch->JustDown);
        fingers.Set(c.next);
        touch->Update();
        EXPECT_EQ(touch->Index, c.expectIndex);
        EXPECT_EQ(touch->get_IsDown(), c.expectDown);
        // A finger that vanishes without an Ended phase still counts as a lift.
        EXPECT_EQ(touch->JustUp, !c.expectDown);
        EXPECT_FLOAT_EQ(touch->ScreenPos.x, c.expectX);
        if (c.expectDown)
        {
            EXPECT_NEAR(touch->Delta.x, 30.0f * UnitsPerPixel(), 1e-3f);
        }
    }
}

TEST_F(FingerRecord, AnIndexOfOneWithOneFingerLeftMovesToTheFirstPlace)
{
    Touch* touch = Touch::New();
    fingers.Set({{4, {600.0f, kMoved}}});
    // Index 1 is past the end of a list of one. Written directly instead of through `Follow`, it
    // falls back to index 0 and is not treated as a lost finger.
    touch->Index = 1; // assigned as the controller does when the first finger was still there
    touch->Update();
    EXPECT_EQ(touch->Index, 0);
    EXPECT_FLOAT_EQ(touch->ScreenPos.x, 600.0f);
}
} // namespace
