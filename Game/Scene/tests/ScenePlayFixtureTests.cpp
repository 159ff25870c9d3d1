// The play fixture itself: its fingers reach the script side's touches through the platform's touch
// events, and its screen settings reach the scene the tests build.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Front/ScriptedSession.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "ScriptAPI/Engine/Canvas.h"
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

// Exercises the play fixture from both ends: tests put something in and read what the script side
// reports. A finger event waits until RunFrames delivers it, so touches are read after the frame
// that carries them. The summary test switches canvases, sets the static rule flags and compares
// the resulting text, while the tall screen is configured in a constructor and read back through
// the camera and the level's container. Steps within a test build on the state left by earlier
// ones, so their order matters.
class SceneFingers : public SceneTesting::ScenePlayFixture
{
protected:
    // The script side's touch of `finger`, or none.
    bool Find(int32_t finger, VorlaEngine::Touch& found)
    {
        // The lookup goes by finger id because a finger's index may change as others come and go.
        // `found` is written only on a match; after a false return it still holds the touch from
        // before.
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
    // The script side's own id is kept for later lookups, without assuming it equals the 1 given
    // to Finger.
    const int32_t first = touch.get_fingerId();
    EXPECT_EQ(touch.get_phase(), TouchPhase::Began);
    EXPECT_FLOAT_EQ(touch.get_position().x, 100.0f);
    EXPECT_FLOAT_EQ(touch.get_position().y, 200.0f) << "screen pixels from the lower left";

    // Both events are queued before one RunFrames, so a single frame has to carry one finger's
    // move and another's start.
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
    // Read while both touches are still listed: the ended finger stays for this frame, so if index
    // 0 holds `first`, index 1 must hold the other, and the reverse.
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

class SceneSummary : public SceneTesting::ScenePlayFixture
{
};

TEST_F(SceneSummary, TheLineTellsTheTopCanvasTheLevelAndItsResult)
{
    using Game::Scene::ScriptedSession::SummaryLine;
    EXPECT_EQ(SummaryLine(7), "scene: canvas MainMenuCanvas, level 0 \"\", result playing, frames 7")
        << "before any level the main menu shows";
    m_Scene.paused->set_enabled(true);
    EXPECT_EQ(SummaryLine(7), "scene: canvas UI_Paused, level 0 \"\", result playing, frames 7")
        << "of two canvases on, the one drawn last";
    m_Scene.paused->set_enabled(false);

    ASSERT_TRUE(LoadRecord(ReadLevel("<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                     "<Name>Say \"Hi\"</Name><ListAllObjects /></Level>")));
    EXPECT_EQ(SummaryLine(9), "scene: canvas UI_Ingame, level 0 \"Say 'Hi'\", result playing, frames 9")
        << "a level from outside the campaign, its quotes kept out of the line";
    // Two static flags decide the result: done with won reads won, done without won reads failed.
    // They stay set until the campaign level loaded further down reads as playing again.
    Game::Scene::Rules2::LevelDone = true;
    Game::Scene::Rules2::LevelWon = true;
    EXPECT_NE(SummaryLine(9).find("result won"), std::string::npos);
    Game::Scene::Rules2::LevelWon = false;
    EXPECT_NE(SummaryLine(9).find("result failed"), std::string::npos);
    // The level-end panel on top names the result texts and buttons it shows.
    Game::Scene::MenuBeatLevel* panel = m_Scene.levelEnd;
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(m_Scene.quit, nullptr);
    panel->SetText(true, false, true);
    panel->GetComponent<VorlaEngine::Canvas>()->set_enabled(true);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 makes
    // this a prefix test; the level's name and result are left out of it.
    EXPECT_EQ(SummaryLine(9).rfind("scene: canvas LevelEndCanvas [TextBeaten ButtonNext ButtonQuit], level 0 ", 0), 0u)
        << SummaryLine(9);
    m_Scene.quit->ToggleLastLevelButton();
    panel->SetText(false, false, false);
    EXPECT_EQ(SummaryLine(9).rfind("scene: canvas LevelEndCanvas [TextFail ButtonRetry ButtonEndGame], level 0 ", 0),
              0u)
        << SummaryLine(9);
    // Switched off again, or the panel would stay the top canvas and hide UI_Ingame from the later
    // check.
    panel->GetComponent<VorlaEngine::Canvas>()->set_enabled(false);
    // The level part the player checks after every frame is the summary line's without the canvas.
    EXPECT_EQ(Game::Scene::ScriptedSession::LevelLine(9), "level 0 \"Say 'Hi'\", result failed, frames 9");

    ASSERT_TRUE(LoadCampaignLevel(2));
    EXPECT_EQ(SummaryLine(1).rfind("scene: canvas UI_Ingame, level 2 \"", 0), 0u) << SummaryLine(1);
    EXPECT_NE(SummaryLine(1).find("result playing"), std::string::npos) << "the new level's rules start undecided";
    std::string message;
    EXPECT_EQ(Game::Scene::ScriptedSession::StartCampaignLevel(99, message),
              Game::Scene::ScriptedSession::StartResult::Refused);
    EXPECT_NE(message.find("12 levels"), std::string::npos) << message;
}

class TallScreen : public SceneTesting::ScenePlayFixture
{
protected:
    // googletest runs the constructor before SetUp, so the size is known before any set-up done
    // there. The expected height follows from the shape: 1280 * 720 / 1152 = 800.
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
    // The shift is read from the container, since the level loaded here lists no objects.
    const VorlaEngine::Vector3 at = Game::Scene::LevelLoader::Instance->LevelContainer->get_position();
    EXPECT_FLOAT_EQ(at.y, 48.0f);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
}
} // namespace
