// The text-entry behaviour in the game's scene (the focus held back while "z" is down, Return, the
// first key of a frame in key-code order) and the loading wheel (scale, spin, the end of its
// operation and the time limit of one that never ends).
#include "Game/SpriteBatch/Shell/Editor/LoadingWheel.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace
{
using Game::GUIWrapper;
using Game::LoadingWheel;
using Game::SteamMgr;

// These tests run the game's own scene frame by frame and steer it with scripted keys, a changed
// screen size or direct calls. The text-entry tests work on the one GUIWrapper the scene holds,
// part of whose state is static. The wheel tests create a wheel, hand it an operation through
// Track and run frames until the wheel's object is gone. An operation that hangs must end that way
// too, and then also calls back with the failure.
constexpr int32_t kHeldKey = 122;

class TextEntryInTheScene : public GameTesting::GameHarness
{
protected:
    void SetUp() override
    {
        GameHarness::SetUp();
        // The behaviour's Instance is read only after a frame of the scene has run.
        RunFrames(1);
        ASSERT_NE(GUIWrapper::Instance, nullptr) << "the game's scene carries the text-entry behaviour";
        m_Wrapper = GUIWrapper::Instance;
    }

    // Borrowed from the scene, which owns the behaviour.
    GUIWrapper* m_Wrapper = nullptr;
};

// The name field is a twentieth of the screen high and its text grows with the screen: a typed name
// with a descender fits the field whole on a small screen and on the design-sized one.
TEST_F(TextEntryInTheScene, ATypedNameFitsTheFieldOnASmallScreenAndALargeOne)
{
    // The harness screen is static, so its size is kept here and put back after the loop.
    const int32_t width = GameTesting::HarnessScreen::width;
    const int32_t height = GameTesting::HarnessScreen::height;
    for (const auto& [w, h] : {std::pair{640, 360}, std::pair{1280, 720}})
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GameTesting::HarnessScreen::width = w;
        GameTesting::HarnessScreen::height = h;
        // Called again for each size, before the skin's style is read, so that the style belongs
        // to the current screen.
        m_Wrapper->DrawNewLevelTextInput(true);
        ASSERT_NE(m_Wrapper->Skin, nullptr);
        VorlaEngine::GUIStyle* field = m_Wrapper->Skin->get_textField();
        ASSERT_NE(field, nullptr);
        const float needed =
            field->CalcHeight(VorlaEngine::GUIContent::Temp(Managed::NewString("Workshop")), 0.33f * float(w));
        // At 360 high the text must need more than 7.2 and at most 18 pixels, at 720 more than
        // 14.4 and at most 36. The lower bound keeps an unmeasured height of zero from passing.
        EXPECT_GT(needed, 0.02f * float(h)) << "the text was measured";
        EXPECT_LE(needed, 0.05f * float(h));
    }
    GameTesting::HarnessScreen::width = width;
    GameTesting::HarnessScreen::height = height;
    m_Wrapper->TurnOff();
}

TEST_F(TextEntryInTheScene, TheFieldTakesTheFocusOnlyOnceTheHeldKeyIsReleased)
{
    const int32_t now = FramesRun();
    // The key is held for four frames from now. The field is opened after the first of them, and
    // three more still leave the focus off; the next two take in the release.
    m_Input.KeyDown(now, kHeldKey, u'z').KeyUp(now + 4, kHeldKey, u'z');
    RunFrames(1);
    m_Wrapper->DrawNewLevelTextInput(true);
    EXPECT_TRUE(GUIWrapper::bDrawNewLevelTextInput);
    RunFrames(3);
    EXPECT_FALSE(m_Wrapper->SetFocus);
    RunFrames(2);
    EXPECT_TRUE(m_Wrapper->SetFocus);

    GUIWrapper::TextEntry = Managed::NewString("Caves");
    // Set by hand in place of a press of Return. Fetching the text then closes the field, drops
    // the focus and empties the entry, so the next entry starts from nothing.
    GUIWrapper::RetrieveTextWithReturn = true;
    EXPECT_EQ(Managed::ToUtf8(Game::MKMain::UIRetrieveText()), "Caves");
    EXPECT_FALSE(GUIWrapper::RetrieveTextWithReturn);
    EXPECT_FALSE(GUIWrapper::bDrawNewLevelTextInput);
    EXPECT_FALSE(m_Wrapper->SetFocus);
    EXPECT_EQ(Managed::ToUtf8(GUIWrapper::TextEntry), "");
}

TEST_F(TextEntryInTheScene, KeyPollingStoresTheFirstKeyOfTheFrameInKeyCodeOrder)
{
    ::InputManager& input = *GetInputManager();
    // The keys are set with the lowest code, 32, last, so the result cannot come from the order of
    // setting.
    for (int32_t key : {273, int32_t('d'), 32})
    {
        input.SetKeyState(key, true);
    }
    m_Wrapper->PollKeyPresses();
    EXPECT_EQ(int32_t(GUIWrapper::LastKeyPressed), 32);
    // Ends the frame in which the keys went down; they are still held but no longer count as new
    // presses.
    input.InputEndFrame();
    // No key went down in this frame: what was stored stays.
    m_Wrapper->PollKeyPresses();
    EXPECT_EQ(int32_t(GUIWrapper::LastKeyPressed), 32);
    // The input manager is global, so the keys are released and the frame ended before the test
    // leaves.
    for (int32_t key : {273, int32_t('d'), 32})
    {
        input.SetKeyState(key, false);
    }
    input.InputEndFrame();
}

TEST_F(TextEntryInTheScene, AWheelIsScaledByItsPixelsSpinsHalfATurnASecondAndEndsAfterItsOperation)
{
    LoadingWheel* wheel = LoadingWheel::Create(VorlaEngine::Vector3(100.0f, 50.0f, 0.0f), 64.0f,
                                               VorlaEngine::Color(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_NE(wheel, nullptr);
    VorlaEngine::Transform* transform = wheel->get_transform();
    EXPECT_FLOAT_EQ(transform->get_localScale().x, 0.5f);
    EXPECT_FLOAT_EQ(transform->get_position().x, 100.0f);
    RunFrames(30);
    // For a turn about z the angle is 2 * atan2(z, w), here turned into degrees; the absolute
    // value accepts either direction. Thirty frames are half a second, so 90 degrees are due, and
    // the tolerance of 4 covers one frame's 3 degrees.
    const VorlaEngine::Quaternion turn = transform->get_rotation();
    EXPECT_NEAR(std::fabs(2.0f * std::atan2(turn.z, turn.w)) * 57.29578f, 90.0f, 4.0f) << "half a second of spin";

    wheel->Track(Managed::NewString("Cloud/Caves"), false, nullptr);
    // Taken while the wheel still exists; afterwards op_Implicit tells from this reference that
    // the object has been destroyed.
    VorlaEngine::GameObject* object = wheel->get_gameObject();
    RunFrames(1);
    RunFrames(1);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(object)) << "the service that never runs ends each operation at once";
}

// The callback is a plain function with no context of its own, so it reports through this flag,
// which the test resets first.
bool g_Failed = false;

void NoteFailure(Managed::String*, bool)
{
    g_Failed = true;
}

TEST_F(TextEntryInTheScene, AWheelWhoseOperationNeverEndsGivesUpAfterTheLimitAndReportsTheFailure)
{
    // With the service counted as running, the operation is not ended at once and stays open until
    // the time limit.
    SteamMgr::SetRunningForTests(true);
    LoadingWheel::TimeLimit = 1.0f;
    g_Failed = false;
    LoadingWheel* wheel = LoadingWheel::Create();
    ASSERT_NE(wheel, nullptr);
    wheel->Track(Managed::NewString("Cloud/Swamp"), true, &NoteFailure);
    VorlaEngine::GameObject* object = wheel->get_gameObject();
    // Half a second is inside the limit of one second. The 40 frames after it bring the total to
    // 70, about 1.17 seconds, so the limit passes within the capture.
    RunFrames(30);
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(object));
    EXPECT_FALSE(g_Failed);
    const std::string reports = CaptureReports([&] { RunFrames(40); });
    EXPECT_TRUE(g_Failed);
    // The report names the item in lower case, although it was given as "Cloud/Swamp".
    EXPECT_NE(reports.find("cloud/swamp"), std::string::npos) << reports;
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(object));
    // Giving up must also take the operation's token off the shared list.
    EXPECT_EQ(Game::Token::Tokens->Count(), 0);
    SteamMgr::SetRunningForTests(false);
}
} // namespace
