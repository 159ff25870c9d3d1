// The game scene's news strip on the main menu and the social manager's rate dialog, as the scene
// carries them: wired, hidden until due, and worked by taps through the UI event system.
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/ScriptedSession.h"
#include "Game/Scene/Front/SocialManager.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/TwitterAPI.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/UrlOpener.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using SceneTesting::Logged;
using namespace Game::Scene;
using Phase = SceneTesting::ScenePlayFixture::Phase;
namespace N = ServiceNames;

// Addresses the game asked to open, in call order. SetUp installs RecordOpened as the URL opener,
// so a tap that would open a page ends up in this list, and the tests compare its length and
// content. It is a global because the opener is a plain function pointer and carries no state of
// its own.
std::vector<std::string> g_Opened;

bool RecordOpened(const char* address)
{
    // Stored as a std::string, so the entry stays valid after the caller's text is gone.
    g_Opened.emplace_back(address);
    return true;
}

std::string Utf8(Managed::String* text)
{
    // A null string becomes visible text, so it fails a comparison with a readable message.
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// Plays the whole game scene with no rating and no store page stored, and works it through screen
// taps, so the canvases, raycasters and wiring are tested along with the scripts.
class MenuNewsAndRating : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        GetUserDefaults().Remove(N::kRatedKey);
        GetUserDefaults().Remove(N::kStorePageAddressSetting);
        g_Opened.clear();
        SetUrlOpener(&RecordOpened);
        // The stored keys and the opener are settled before the scene starts, so nothing it does
        // on waking can see an earlier rating or reach the real opener.
        ScenePlayFixture::SetUp();
        SceneTesting::RecordConsoleLines();
        RunFrames(2);
    }

    void TearDown() override
    {
        SceneTesting::StopRecordingConsoleLines();
        SetUrlOpener(nullptr);
        // The rate test stores a rating, which would otherwise be kept past the end of the test.
        GetUserDefaults().Remove(N::kRatedKey);
        GetUserDefaults().Remove(N::kStorePageAddressSetting);
        ScenePlayFixture::TearDown();
    }

    // A tap at (x, y) in screen pixels from the top left, lifted in the next frame.
    void Tap(float x, float y)
    {
        // Finger takes y from the bottom, so it is turned over: on a screen 720 high, 600 from the
        // top becomes 120.
        const float up = float(m_Screen.height) - y;
        Finger(1, Phase::Began, x, up);
        // Press and release fall in different frames, so the event system sees the finger down
        // before it sees it lifted.
        RunFrames(1);
        Finger(1, Phase::Ended, x, up);
        RunFrames(2);
    }

    VorlaEngine::RectTransform* Panel() const { return m_Scene.news->Panel; }

    // How far the strip's right side sits inside the canvas's right edge (negative: outside it).
    float Inset() const { return -Panel()->get_offsetMax().x; }

    bool RateDialogOpen() const { return m_Scene.rateDialog->IsOpen(); }

    // Forty characters are enough for the canvas name: the longest beginning looked for, with
    // MainMenuCanvas, is 29 long.
    static std::string TopCanvas() { return ScriptedSession::SummaryLine(0).substr(0, 40); }
};

TEST_F(MenuNewsAndRating, TheNewsStripWaitsOutsideTheMenuUntilAResultSlidesItInAndATapOpensItsLink)
{
    TwitterAPI* feed = m_Scene.news;
    ASSERT_NE(feed, nullptr);
    ASSERT_EQ(Panel()->get_parent(), m_Scene.mainMenu->get_transform());
    EXPECT_EQ(Utf8(Panel()->get_gameObject()->get_name()), FrontNames::kNewsPanel);
    EXPECT_EQ(feed->get_gameObject(), Panel()->get_gameObject()) << "the strip's pointer events reach the feed";
    EXPECT_NE(m_Scene.mainMenu->GetComponent<VorlaEngine::UI::GraphicRaycaster>(), nullptr);
    ASSERT_NE(feed->Text, nullptr);
    EXPECT_FALSE(feed->Text->get_enabled());
    EXPECT_FALSE(feed->Text->get_supportRichText());
    EXPECT_FLOAT_EQ(Panel()->get_localScale().x, feed->TextScale) << "the resting scale from the feed's wake-up";
    const float width = Panel()->get_rect().width();
    // Hidden here means moved and not switched off: a strip 440 wide has its right side 440 past
    // the canvas edge, so Inset gives -440.
    EXPECT_FLOAT_EQ(Inset(), -width) << "wholly outside the right edge";
    EXPECT_EQ(Utf8(feed->oauthNonce), "") << "no news settings, so no search was signed";

    TwitterData* data = TwitterData::New();
    data->tweetText = Managed::NewString("New levels https://ex.am/ple <b>now</b>");
    data->URL = Managed::NewString("https://ex.am/ple");
    // The result is handed straight to the feed's own coroutine, so the slide can be tested
    // without a search.
    feed->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(feed->ShowTweet(data).ToObject()));
    // 45 frames are 0.75 seconds, by which time the slide must have ended.
    RunFrames(45);
    EXPECT_FLOAT_EQ(Inset(), 0.0f) << "flush with the menu's right edge";
    EXPECT_TRUE(feed->Text->get_enabled());
    // The address gets brackets around it, while the bold tags stay as typed because rich text is
    // off.
    EXPECT_EQ(Utf8(feed->Text->get_text()), "New levels [https://ex.am/ple] <b>now</b>");
    EXPECT_TRUE(Logged(N::kNewsPanelLog));

    // The strip spans 840 to 1280 across and stands 8 % above the bottom, 120 high.
    Tap(1060.0f, 720.0f - 57.6f - 60.0f);
    // The tap hit the strip's middle: (840 + 1280) / 2 = 1060 across, and 8 % of 720 = 57.6 plus
    // half of 120 up from the bottom. The length is asserted first because the next line reads
    // entry 0.
    ASSERT_EQ(g_Opened.size(), 1u);
    EXPECT_EQ(g_Opened[0], "https://ex.am/ple");
    Tap(200.0f, 600.0f);
    EXPECT_EQ(g_Opened.size(), 1u) << "a tap beside the strip opens nothing";
}

TEST_F(MenuNewsAndRating, TheRateDialogIsRatedOrPutOffByItsControlsAndNamedInTheSummary)
{
    ASSERT_NE(m_Scene.social, nullptr);
    ASSERT_NE(m_Scene.rateDialog, nullptr);
    EXPECT_EQ(m_Scene.rateDialog->get_transform()->get_parent(), m_Scene.social->get_transform());
    EXPECT_FALSE(m_Scene.rateDialog->get_gameObject()->get_activeInHierarchy());
    // find() giving 0 means that the line begins with this canvas, so the canvas is the one on top
    // and not merely listed.
    EXPECT_EQ(TopCanvas().find("scene: canvas MainMenuCanvas,"), 0u) << TopCanvas();

    // "Later" (left of the dialog's bottom centre) closes it and stores nothing.
    m_Scene.social->ShowRatePrompt();
    RunFrames(1);
    ASSERT_TRUE(RateDialogOpen());
    EXPECT_EQ(TopCanvas().find("scene: canvas Rate Dialog,"), 0u) << TopCanvas();
    Tap(640.0f - 150.0f, 720.0f - 140.0f);
    EXPECT_FALSE(RateDialogOpen());
    // The key itself must be missing; reading it with a default of 0 would not tell a stored 0
    // from no answer.
    EXPECT_FALSE(VorlaEngine::PlayerPrefs::HasKey(Managed::NewString(N::kRatedKey)));
    EXPECT_EQ(TopCanvas().find("scene: canvas MainMenuCanvas,"), 0u) << TopCanvas();

    // "Rate" without a store page stores the rating, opens nothing and closes the dialog.
    m_Scene.social->ShowRatePrompt();
    RunFrames(1);
    ASSERT_TRUE(RateDialogOpen());
    Tap(640.0f + 150.0f, 720.0f - 140.0f);
    EXPECT_FALSE(RateDialogOpen());
    EXPECT_EQ(VorlaEngine::PlayerPrefs::GetInt(Managed::NewString(N::kRatedKey), 0), 1);
    // SetUp removed the store page setting, so there is no address to open and a log line is left
    // instead.
    EXPECT_TRUE(g_Opened.empty());
    EXPECT_TRUE(Logged(N::kNoStorePageLog));
    EXPECT_TRUE(m_Scene.social->bRated);
}
} // namespace
