// The play fixture itself: its fingers reach the script side's touches through the platform's touch
// events, and its screen settings reach the scene the tests build.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Phase = SceneTesting::ScenePlayFixture::Phase;
using VorlaEngine::Input;
using VorlaEngine::TouchPhase;

class SceneFingers : public SceneTesting::ScenePlayFixture
{
protected:
    // The script side's touch of `finger`, or none.
    bool Find(int32_t finger, VorlaEngine::Touch& found)
    {
        for (int32_t i = 0; i < Input::get_touchCount(); ++i)
        {
            const VorlaEngine::Touch touch = Input::GetTouch(i);
            if (touch.get_fingerId() == finger)
            {
                found = touch;
                return true;
            }
        }
        return false;
    }
};

TEST_F(SceneFingers, EveryPhaseOfTwoFingersReachesTheScriptSide)
{
    Finger(1, Phase::Began, 100.0f, 200.0f);
    RunFrames(1);
    ASSERT_EQ(Input::get_touchCount(), 1);
    VorlaEngine::Touch touch;
    ASSERT_TRUE(Find(Input::GetTouch(0).get_fingerId(), touch));
    const int32_t first = touch.get_fingerId();
    EXPECT_EQ(touch.get_phase(), TouchPhase::Began);
    EXPECT_FLOAT_EQ(touch.get_position().x, 100.0f);
    EXPECT_FLOAT_EQ(touch.get_position().y, 200.0f) << "screen pixels from the lower left";

    Finger(1, Phase::Moved, 140.0f, 210.0f);
    Finger(2, Phase::Began, 900.0f, 500.0f);
    RunFrames(1);
    ASSERT_EQ(Input::get_touchCount(), 2);
    ASSERT_TRUE(Find(first, touch));
    EXPECT_EQ(touch.get_phase(), TouchPhase::Moved);
    EXPECT_FLOAT_EQ(touch.get_position().x, 140.0f);

    RunFrames(1);
    ASSERT_TRUE(Find(first, touch));
    EXPECT_EQ(touch.get_phase(), TouchPhase::Stationary) << "a held finger that did not move";

    Finger(1, Phase::Ended, 140.0f, 210.0f);
    RunFrames(1);
    ASSERT_TRUE(Find(first, touch));
    EXPECT_EQ(touch.get_phase(), TouchPhase::Ended);
    const int32_t second = Input::GetTouch(0).get_fingerId() == first ? Input::GetTouch(1).get_fingerId()
                                                                      : Input::GetTouch(0).get_fingerId();
    Finger(2, Phase::Canceled, 900.0f, 500.0f);
    RunFrames(1);
    EXPECT_FALSE(Find(first, touch)) << "a lifted finger leaves the next frame";
    ASSERT_TRUE(Find(second, touch));
    EXPECT_EQ(touch.get_phase(), TouchPhase::Canceled);
    RunFrames(1);
    EXPECT_EQ(Input::get_touchCount(), 0);
}

class TallScreen : public SceneTesting::ScenePlayFixture
{
protected:
    TallScreen()
    {
        // 1280 world units across a screen of this shape are 800 high.
        m_Screen.width = 1152;
        m_Screen.height = 720;
        m_Screen.dpi = 326.0f;
    }
};

TEST_F(TallScreen, TheScreensShapeSizesTheViewAndMovesTheLevelUp)
{
    EXPECT_FLOAT_EQ(VorlaEngine::Screen::get_dpi(), 326.0f);
    EXPECT_FLOAT_EQ(Game::Scene::CamMobile::Width, 1280.0f);
    EXPECT_FLOAT_EQ(Game::Scene::CamMobile::Height, 800.0f);
    ASSERT_TRUE(LoadRecord(
        ReadLevel("<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><ListAllObjects /></Level>")));
    const VorlaEngine::Vector3 at = Game::Scene::LevelLoader::Instance->LevelContainer->get_position();
    EXPECT_FLOAT_EQ(at.y, 48.0f);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
}
} // namespace
