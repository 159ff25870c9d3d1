// The in-game log console on the scene generation's game scene: capture with its caps and collapse,
// the kind filters and the view follow, the stored switches, the single instance, the opening
// gestures by touch and by mouse, the panel's rows and counters, and the sample flood.
#include "Game/Scene/Front/InGameLog.h"
#include "Game/Scene/Front/TestInGameLogs.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Game::Scene::InGameLog;
using VorlaEngine::LogType;

Managed::String* S(const std::string& text)
{
    return Managed::NewString(text);
}

// A null string becomes readable text, so a failed comparison prints "<null>" and does not crash
// the test.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// Uses the console that the play scene already contains, and clears it so that counts start from
// zero. Capture hands messages straight to the console, while frames and engine calls may add
// lines of their own. That is why checks made after a drawn frame use bounds or search the list,
// and checks without one can be exact.
class Console : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        m_Console = m_Scene.console;
        ASSERT_NE(m_Console, nullptr);
        // The frame comes before the clear, so that lines logged while the scene starts up are
        // thrown away too.
        RunFrames(1);
        m_Console->clear();
    }

    // The trace text is always the same, so two captures differ only in message and kind.
    void Capture(const std::string& text, LogType type = LogType::Log)
    {
        m_Console->CaptureLog(S(text), S("at Trace ()"), type);
    }

    // One frame of the panel; the engine's own lines of the frame are captured as well.
    void DrawPanel()
    {
        m_Console->show = true;
        RunFrames(1);
    }

    InGameLog* m_Console = nullptr;
};

TEST_F(Console, EachKindGroupIsCappedInBothLists)
{
    // One message more than the cap of 1000, and with different texts, so that the collapsed list
    // reaches its cap as well.
    for (int32_t i = 0; i < 1001; ++i)
    {
        Capture("message " + std::to_string(i));
    }
    EXPECT_EQ(m_Console->logs->Count(), 1000);
    EXPECT_EQ(m_Console->collapsedLogs->Count(), 1000);
    EXPECT_EQ(m_Console->numOfLogs, 1000);
    EXPECT_EQ(m_Console->numOfCollapsedLogs, 1000);
    // Shows which message is dropped at the cap. Index 999 still holds "message 999", so the
    // newcomer was refused; had the oldest made room, "message 1000" would stand here.
    EXPECT_EQ(Utf8((*m_Console->logs)[999]->condition), "message 999");

    Capture("a warning", LogType::Warning);
    EXPECT_EQ(m_Console->numOfLogsWarning, 1) << "another kind group has its own cap";
    EXPECT_EQ(m_Console->logs->Count(), 1001);
}

TEST_F(Console, ARepeatedTextIsOneCollapsedEntryCountedPerArrival)
{
    for (int32_t i = 0; i < 3; ++i)
    {
        // Each call builds a new managed string, so the repeats can be matched only by their text
        // and not by identity.
        Capture("same");
    }
    ASSERT_EQ(m_Console->collapsedLogs->Count(), 1);
    EXPECT_EQ((*m_Console->collapsedLogs)[0]->count, 3);
    ASSERT_EQ(m_Console->logs->Count(), 3);
    // A pointer comparison: the full list refers to the collapsed record itself and holds no copy,
    // so a raised count shows through both lists.
    EXPECT_EQ((*m_Console->logs)[2], (*m_Console->collapsedLogs)[0]) << "the same record";
    EXPECT_EQ(m_Console->numOfLogs, 3);
    EXPECT_EQ(m_Console->numOfCollapsedLogs, 1);
    EXPECT_EQ(m_Console->currentLog->Count(), 3);

    m_Console->collapse = true;
    // The shown list is kept apart from the two stores, so it has to be rebuilt after a switch is
    // changed directly.
    m_Console->calculateCurrentLog();
    EXPECT_EQ(m_Console->currentLog->Count(), 1);
    EXPECT_EQ(m_Console->getTotalCount(), 1);
}

// The counter and the filter group the kinds differently. The error counter takes in asserts,
// errors and exceptions, which makes 3, while the error filter hides only the last two, which
// leaves 1 row.
TEST_F(Console, AnAssertCountsAsAnErrorButStaysListedWithErrorsHidden)
{
    // Set before the captures, so it is the arrival of a message that applies the filter, without
    // a rebuild of the list.
    m_Console->showError = false;
    Capture("failed check", LogType::Assert);
    Capture("an error", LogType::Error);
    Capture("an exception", LogType::Exception);
    EXPECT_EQ(m_Console->numOfLogsError, 3);
    ASSERT_EQ(m_Console->currentLog->Count(), 1);
    EXPECT_EQ(Utf8((*m_Console->currentLog)[0]->condition), "failed check");
    m_Console->showError = true;
    m_Console->calculateCurrentLog();
    EXPECT_EQ(m_Console->currentLog->Count(), 3);
}

TEST_F(Console, TheViewFollowsNewMessagesOnlyWhileItsEndIsInView)
{
    for (int32_t i = 0; i < 100; ++i)
    {
        Capture("line " + std::to_string(i));
    }
    const int32_t rows = InGameLog::RowsInView();
    m_Console->scrollPosition.y = 0.0f;
    Capture("while scrolled up");
    EXPECT_EQ(m_Console->scrollPosition.y, 0.0f);

    // The end is in view when the first row shown is at most a screen of rows from the last, the
    // arriving one counted.
    const float atEnd = float(m_Console->getTotalCount() + 1 - rows) * InGameLog::kRowHeight;
    // A worked case: 101 lines are held at this point, so with 16 rows in view the first row would
    // be 101 + 1 - 16 = 86. The capture must then move the view down by exactly one row.
    m_Console->scrollPosition.y = atEnd;
    Capture("while at the end");
    EXPECT_EQ(m_Console->scrollPosition.y, atEnd + InGameLog::kRowHeight);
}

TEST_F(Console, MessageTextIsShownAsWrittenNeverFormattedOrMarkedUp)
{
    m_Console->logsDic->Clear();
    // The percent and brace codes would be swallowed if the text were used as a format string, and
    // the tags would vanish if it were drawn as rich text.
    Capture("%s%n{0} <b>bold</b>");
    m_Console->scrollPosition.y = 0.0f;
    DrawPanel();
    // The last plain row drawn set the plain content's text to its message.
    bool found = false;
    // The list is searched because the drawn frame may add engine lines, so the position of the
    // message is not fixed.
    for (int32_t i = 0; i < m_Console->currentLog->Count(); ++i)
    {
        found = found || Utf8((*m_Console->currentLog)[i]->condition) == "%s%n{0} <b>bold</b>";
    }
    EXPECT_TRUE(found);
    EXPECT_GT(m_Console->lastPanelRows, 0);
    // With rich text on, a style would draw bold letters and leave out the tags, so each style
    // listed here must have it off.
    for (VorlaEngine::GUIStyle* style :
         {m_Console->barStyle, m_Console->evenLogStyle, m_Console->oddLogStyle, m_Console->logButtonStyle,
          m_Console->selectedLogStyle, m_Console->stackLabelStyle})
    {
        EXPECT_FALSE(style->get_richText());
    }
}

TEST_F(Console, ThePanelsPicturesAreTheGameFoldersResources)
{
    for (VorlaEngine::Texture2D* texture : {m_Console->logIcon, m_Console->warningIcon, m_Console->errorIcon})
    {
        EXPECT_NE(texture, nullptr);
    }
    EXPECT_NE(InGameLog::getImage(Managed::NewString(Game::Scene::ConsoleResources::kBar), 8, 8), nullptr);
    // An unknown picture gives null, so a caller has to be ready for a missing one.
    EXPECT_EQ(InGameLog::getImage(Managed::NewString("InGameLog/missing"), 8, 8), nullptr);
}

TEST_F(Console, ASecondConsoleWarnsAndRemovesItself)
{
    // A managed object is made in two steps: NewObject allocates it, and Construct then makes it a
    // game object with a name.
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, S("Second console"));
    const std::string reports = CaptureReports([&] { object->AddComponent<InGameLog>(); });
    EXPECT_NE(reports.find(InGameLog::kSecondConsoleWarning), std::string::npos) << reports;
    // Removal is given a frame to take effect. The pointer itself stays non-null, so op_Implicit
    // has to be asked whether the object behind it still exists.
    RunFrames(1);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(object));
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(m_Console)) << "the first one stays";
    EXPECT_GE(m_Console->numOfLogsWarning, 1) << "the first console heard the warning";
}

TEST_F(Console, TheSevenSwitchesAreStoredAtQuitAndReadAtStart)
{
    const char* keys[] = {InGameLog::kShowKey,         InGameLog::kCollapseKey,    InGameLog::kClearOnLoadKey,
                          InGameLog::kShowLogKey,      InGameLog::kShowWarningKey, InGameLog::kShowErrorKey,
                          InGameLog::kAlwaysShowFpsKey};
    m_Console->show = true;
    m_Console->collapse = true;
    m_Console->clearOnNewSceneLoaded = false;
    m_Console->showLog = false;
    m_Console->showWarning = true;
    m_Console->showError = false;
    m_Console->alwaysShowFps = true;
    m_Console->OnApplicationQuit();
    // In the order of the keys above. The mix of ones and zeros lets many mix-ups between two
    // switches show.
    const int32_t stored[] = {1, 1, 0, 0, 1, 0, 1};
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        // The fallback of -1 tells a key that was never stored from one stored as 0.
        EXPECT_EQ(VorlaEngine::PlayerPrefs::GetInt(Managed::InternString(keys[i]), -1), stored[i]) << keys[i];
    }

    // With the store emptied, a second Start must replace the values set above by defaults and not
    // leave them standing.
    VorlaEngine::PlayerPrefs::DeleteAll();
    m_Console->Start();
    EXPECT_FALSE(m_Console->show) << "absent keys take the defaults";
    EXPECT_TRUE(m_Console->showLog);
    EXPECT_FALSE(m_Console->alwaysShowFps);
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(InGameLog::kCollapseKey), 1);
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(InGameLog::kShowErrorKey), 0);
    m_Console->Start();
    EXPECT_TRUE(m_Console->collapse);
    EXPECT_FALSE(m_Console->showError);
}

// Screen points of a stroke: a circle of `radius` around the centre, or a line there and back.
std::vector<std::pair<float, float>> Circle(float radius, int32_t steps)
{
    std::vector<std::pair<float, float>> points;
    // Running to steps inclusive gives steps + 1 points, the last of them back on the first, so
    // the circle is closed.
    for (int32_t i = 0; i <= steps; ++i)
    {
        const float a = 2.0f * 3.14159265f * float(i) / float(steps);
        points.emplace_back(640.0f + radius * std::cos(a), 360.0f + radius * std::sin(a));
    }
    return points;
}

std::vector<std::pair<float, float>> SwipeBackAndForth()
{
    // The stroke goes from x = 200 to 1000 and back, 1600 pixels in all. That is far beyond the
    // least length for a circle, so length alone must not open the panel.
    std::vector<std::pair<float, float>> points;
    for (int32_t i = 0; i <= 16; ++i)
    {
        points.emplace_back(200.0f + 50.0f * float(i), 360.0f);
    }
    for (int32_t i = 16; i >= 0; --i)
    {
        points.emplace_back(200.0f + 50.0f * float(i), 360.0f);
    }
    return points;
}

class ConsoleGestures : public Console
{
protected:
    // Sends one point per frame, since the console follows the stroke frame by frame. The list
    // must not be empty, because its first and last points are read. The extra frames at the end
    // give the console time to handle the lift.
    void Stroke(const std::vector<std::pair<float, float>>& points)
    {
        Finger(1, Phase::Began, points[0].first, points[0].second);
        RunFrames(1);
        for (size_t i = 1; i < points.size(); ++i)
        {
            Finger(1, Phase::Moved, points[i].first, points[i].second);
            RunFrames(1);
        }
        Finger(1, Phase::Ended, points.back().first, points.back().second);
        RunFrames(2);
    }
};

TEST_F(ConsoleGestures, ACircleOpensThePanelAndASwipeBackAndForthNever)
{
    for (int32_t code : {8, 2})
    {
        SCOPED_TRACE(code == 8 ? "touch" : "mouse");
        GameTesting::UsePlatformCode(code);
        // The round before ends with the panel open, which would spoil this round's checks that it
        // stays closed.
        m_Console->show = false;
        Stroke(SwipeBackAndForth());
        EXPECT_FALSE(m_Console->show);
        // (1280 + 720) / 4 = 500 is the least length; a radius of 100 goes round 628 pixels.
        Stroke(Circle(60.0f, 24));
        EXPECT_FALSE(m_Console->show) << "a circle of 377 pixels is too short";
        Stroke(Circle(100.0f, 24));
        EXPECT_TRUE(m_Console->show);
    }
}

TEST_F(ConsoleGestures, ThreeFingersOpenThePanelAtOnceOnThePhone)
{
    Finger(1, Phase::Began, 100.0f, 100.0f);
    Finger(2, Phase::Began, 300.0f, 100.0f);
    Finger(3, Phase::Began, 500.0f, 100.0f);
    // A single frame is enough: none of the three fingers has moved or lifted yet.
    RunFrames(1);
    EXPECT_TRUE(m_Console->show);
}

// The height is set in the constructor, which runs before SetUp, so the scene is built with it
// already in place.
class ConsolePanel : public Console
{
protected:
    ConsolePanel() { m_Screen.height = 640; }
};

TEST_F(ConsolePanel, AScreen640HighShowsSixteenRowsWithCountsOnlyWhenCollapsed)
{
    EXPECT_EQ(InGameLog::RowsInView(), 16);
    // Forty captures of twenty texts give 40 plain rows or 20 collapsed ones. Both are more than
    // 16, so the panel is full either way and a difference in the labels comes from collapsing
    // alone.
    for (int32_t i = 0; i < 40; ++i)
    {
        Capture("row " + std::to_string(i % 20));
    }
    // Goes back to the top, so that a full screen of rows lies below the first one shown.
    m_Console->scrollPosition.y = 0.0f;
    DrawPanel();
    EXPECT_EQ(m_Console->lastPanelRows, 16);
    EXPECT_EQ(m_Console->lastPanelCountLabels, 0);

    m_Console->collapse = true;
    m_Console->calculateCurrentLog();
    m_Console->scrollPosition.y = 0.0f;
    DrawPanel();
    EXPECT_EQ(m_Console->lastPanelRows, 16);
    EXPECT_EQ(m_Console->lastPanelCountLabels, 16);
}

TEST_F(ConsolePanel, CountersShowTheCapMarkerOnceTheCapIsReached)
{
    for (int32_t i = 0; i < 1000; ++i)
    {
        Capture("warning " + std::to_string(i), LogType::Warning);
    }
    // The counter stops at the cap, so from 1000 on the number is a limit and not an exact count;
    // the marker says so, and 999 is shown without it.
    EXPECT_EQ(Utf8(m_Console->CounterText(m_Console->numOfLogsWarning)),
              std::string(InGameLog::kCountPrefix) + InGameLog::kCapMarker + "1000");
    EXPECT_EQ(Utf8(m_Console->CounterText(999)), std::string(InGameLog::kCountPrefix) + "999");
}

TEST_F(ConsolePanel, FilteringOutTheSelectedRowClampsTheSelection)
{
    // Three plain lines and three warnings alternate, so index 5 is the last of six rows.
    for (int32_t i = 0; i < 3; ++i)
    {
        Capture("plain " + std::to_string(i));
        Capture("warn " + std::to_string(i), LogType::Warning);
    }
    m_Console->showLog = false;
    m_Console->showError = false;
    m_Console->selectedIndex = 5;
    m_Console->showWarning = false;
    // With the three kinds hidden the list is empty. Showing plain lines again brings back three
    // rows, and index 5 lies past their end until the selection is clamped to 2, or higher if the
    // frame adds lines.
    m_Console->calculateCurrentLog();
    m_Console->showLog = true;
    m_Console->calculateCurrentLog();
    DrawPanel();
    // The frame's own engine lines may add plain rows; the selection never passes the total.
    EXPECT_LE(m_Console->selectedIndex, m_Console->getTotalCount() - 1);
    EXPECT_EQ(m_Console->selectedIndex, std::min(5, m_Console->getTotalCount() - 1));
}

TEST_F(Console, TheSampleFloodLogsThirtyAtStartThenAtMostThirtyAFrame)
{
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, S("Log flood"));
    auto* flood = object->AddComponent<Game::Scene::TestInGameLogs>();
    ASSERT_NE(flood, nullptr);
    flood->logTestCount = 25;
    // CaptureReports keeps the flood out of the test's output, while the console still hears the
    // messages.
    CaptureReports([&] { flood->Start(); });
    EXPECT_EQ(flood->inGameLogs, m_Console);
    EXPECT_EQ(m_Console->numOfLogsWarning, 10);
    EXPECT_EQ(m_Console->numOfLogsError, 10);
    EXPECT_GE(m_Console->numOfLogs, 11);
    CaptureReports([&] { flood->Update(); });
    EXPECT_EQ(flood->currentLogTestCount, 10);
    EXPECT_EQ(m_Console->numOfLogsWarning, 20);
    CaptureReports(
        [&]
        {
            // The counter goes from 10 to 20, then to 25, and the third call adds nothing. The
            // warnings therefore end at 10 from Start plus 25 from the rounds, which is 35.
            flood->Update();
            flood->Update();
            flood->Update();
        });
    EXPECT_EQ(flood->currentLogTestCount, 25) << "the rounds stop at the count";
    EXPECT_EQ(m_Console->numOfLogsWarning, 35);
}
} // namespace
