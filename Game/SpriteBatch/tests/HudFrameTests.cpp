// The HUD's frame: its timers, the shared box buttons' clicks and what its drawing puts in the draw log.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/DrawLog.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/HUD/OutlineTexture.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CreditsText.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/tests/TextDrawingFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::DrawRecord;
using Game::GameState;
using Game::Message;
using Game::MessageBoxPrompt;
using Game::MKHUD;
using Game::MKMain;

// Runs a HUD object frame by frame under a clock moved by hand and checks both the state it
// changes and the records it draws. Step advances this value, lets the time manager read it
// through HudClock and runs Update; DrawFrame runs LateUpdate between two cuts of the draw log,
// from which TextsOf and SpritesOf pick records. A click is given by setting a button's WasClicked
// before a Step. Much of the shell's state is static, so the fixture resets it around each test,
// and tests that touch further statics put those back themselves.
double g_HudSeconds = 0.0;

// Returns the absolute time, not a delta, so tests add to g_HudSeconds and the time manager works
// out the difference. The context pointer is unused because the time is a global.
double HudClock(void*)
{
    return g_HudSeconds;
}

Managed::String* S(const char* text)
{
    return Managed::NewString(text);
}

// The text drawing scene with the shell's fonts, a constructed HUD, a stepped clock and a draw log.
class HudFrame : public TextDrawing
{
protected:
    void SetUp() override
    {
        TextDrawing::SetUp();
        // The manager slot outlives a single test, so the manager is made only when the slot is
        // still empty.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_HudSeconds = 0.0;
        // The longest step in these tests is half a second; a limit of 10 seconds keeps such steps
        // from being cut to a smaller delta.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        // The clock is installed before the reset, so that the time manager restarts from this
        // clock's zero and not from the one it used before.
        GetTimeManager()->SetClock(&HudClock, nullptr);
        GetTimeManager()->ResetTime(true);
        // The clock's first frames after a reset report a default delta; the tests start past them.
        for (int32_t i = 0; i < 3; ++i)
        {
            g_HudSeconds += 0.02;
            GetTimeManager()->UpdateTime();
        }
        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
        // The title-safe area is inset by 5 % on each side: 64 of 1280 and 36 of 720, which leaves
        // 1152 by 648.
        MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
        MKMain::FontList = Managed::NewList<Game::SpriteFont*>();
        MKMain::FontListB = Managed::NewList<Game::SpriteFont*>();
        // The named fonts below are picked by position in this list: index 0 is 18, 1 is 24, 3 is
        // 36 and 5 is 48. A size inserted in the middle would shift them.
        for (int32_t size : {18, 24, 30, 36, 42, 48})
        {
            MKMain::FontList->Add(FontOfSize(size));
            MKMain::FontListB->Add(FontOfSize(size));
        }
        MKMain::Font18 = (*MKMain::FontList)[0];
        MKMain::Font24 = (*MKMain::FontList)[1];
        MKMain::Font36 = (*MKMain::FontList)[3];
        MKMain::Font48 = (*MKMain::FontList)[5];
        MKMain::Font24b = (*MKMain::FontListB)[1];
        MKMain::Font48b = (*MKMain::FontListB)[5];
        MKMain::GT = 1.0f;
        MKMain::GameState = GameState::MainMenu;
        MKMain::DrawOutlines = false;
        MKMain::isWebPlayer = false;
        MKMain::bTransitioning = false;
        MKMain::MenuTransitioning = false;
        MKMain::texGrain = nullptr;
        MKMain::texGrainOverlay = nullptr;
        Game::MKIngame::EndLevelCheck = false;
        // The statics are reset before the HUD is constructed, so whatever construction puts into
        // them is still there for the test.
        MKHUD::ResetStatics();
        // Another suite's loaded pictures are gone with its scene.
        MKHUD::texMboxBackShadow = MKHUD::texMboxBackground = MKHUD::texMboxBackgroundBorder = nullptr;
        m_Hud = MKHUD::New();
        MKHUD::Construct(m_Hud);
        // This matches the GameState set above, so the first frame does not begin with the two
        // differing. StartSession keeps them matched in the same way.
        MKHUD::OldState = GameState::MainMenu;
        MKHUD::get_MessageList()->Clear();
        // The log is attached last, so nothing drawn during set-up is recorded.
        Game::SpriteBatch::SetDrawLog(&m_Log);
    }

    void TearDown() override
    {
        // The sprite batch holds a pointer to a member of this fixture, so it is taken away before
        // the fixture goes.
        Game::SpriteBatch::SetDrawLog(nullptr);
        // This goes through the setter, which also hides the box that was open, and is done before
        // the statics are reset.
        MKHUD::set_CurrentMessageBox(nullptr);
        MKHUD::ResetStatics();
        MKMain::MKIngame = nullptr;
        MKMain::MKLevelEditor = nullptr;
        MKMain::GameState = GameState::Setup;
        Game::MKIngame::LevelCurrent = nullptr;
        Game::Transition::IsTransitioning = false;
        Game::Transition::Instance = nullptr;
        Game::MKLevelEditor::menuLevelEditor = nullptr;
        Game::MKLevelEditor::DeleteButtonLastClicked = 0;
        Game::StorageHandler::SaveMsgTimer = 0.0f;
        Game::StorageHandler::LoadMsgTimer = 0.0f;
        Game::StorageHandler::LoadInProcess = false;
        Game::StorageHandler::set_SaveInProcess(false);
        MKMain::Font18 = MKMain::Font24 = MKMain::Font36 = MKMain::Font48 = nullptr;
        MKMain::Font24b = MKMain::Font48b = nullptr;
        MKMain::FontList = MKMain::FontListB = nullptr;
        MKMain::SCREENAREA = Rect();
        MKMain::TITLESAFEAREA = Rect();
        TextDrawing::TearDown();
    }

    // One frame of `seconds`: the clock moves, then the HUD updates.
    void Step(float seconds)
    {
        // The order matters: the time manager must read the moved clock before Update asks for the
        // delta, or the HUD would run on the previous frame's. LateUpdate is left out, so a test
        // that also needs drawing calls DrawFrame as well.
        g_HudSeconds += seconds;
        GetTimeManager()->UpdateTime();
        m_Hud->Update();
    }

    // One drawn frame; the log's last frame holds what it drew.
    void DrawFrame()
    {
        // The first cut closes off whatever was recorded earlier, so after the second one Last()
        // holds only what LateUpdate drew.
        m_Log.NextFrame();
        m_Hud->LateUpdate();
        m_Log.NextFrame();
    }

    // Matches the whole text exactly, so "Row 1" does not find "Row 10". Records come back in
    // drawing order; outline copies precede the text they belong to, so back() is the text itself
    // and the size tells how many copies were drawn.
    std::vector<DrawRecord> TextsOf(const char* text) const
    {
        std::vector<DrawRecord> found;
        for (const DrawRecord& r : m_Log.Last())
        {
            if (r.kind == DrawRecord::Kind::Text && r.text == text)
            {
                found.push_back(r);
            }
        }
        return found;
    }

    // Makes a message, shows it and puts it in the HUD's list. The message is returned so that a
    // test can still set its outline or click fields before the frame is drawn.
    Message* Shown(const char* text, Game::SpriteFont* font, Color color, Vector2 position)
    {
        Message* msg = Message::New(S(text), font, color, 0.0f, position);
        msg->Visible = true;
        MKHUD::AddMessage(msg);
        return msg;
    }

    // A play session with its restart message made and hidden, so score notices age.
    void StartSession()
    {
        // No level is assigned here; a test that needs one sets LevelCurrent itself afterwards.
        MKMain::MKIngame = Game::MKIngame::New();
        MKMain::MKIngame->msgResetLevel = Message::New();
        MKMain::MKIngame->msgResetLevel->Visible = false;
        MKMain::GameState = GameState::Ingame;
        MKHUD::OldState = GameState::Ingame;
    }

    MKHUD* m_Hud = nullptr;
    Game::DrawLog m_Log;
};

TEST_F(HudFrame, EachPromptRecordsItsDefaultButtonAndClosingHidesTheBox)
{
    struct Case
    {
        MessageBoxPrompt prompt;
        Game::CommandButton* expected;
    };

    // The table reads the shared button pointers, which exist only once SetUp has constructed the
    // HUD. The two null rows are prompts that record no default button.
    const Case cases[] = {
        {MessageBoxPrompt::Okay, MKHUD::OkayButton},         {MessageBoxPrompt::OkayAndQuit, MKHUD::QuitSaveButton},
        {MessageBoxPrompt::Instructions, MKHUD::NextButton}, {MessageBoxPrompt::OkayAndCancel, MKHUD::CancelButton},
        {MessageBoxPrompt::Paused, MKHUD::RestartButton},    {MessageBoxPrompt::YesAndNo, nullptr},
        {MessageBoxPrompt::OkayAndDelete, nullptr},
    };
    Game::MessageBox* previous = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.prompt));
        // Cleared for each case, so that a prompt without a default shows as null and not as the
        // button left by the case before.
        MKHUD::RefButton = nullptr;
        Game::MessageBox* box = Game::MessageBox::New(S("Body"), MKMain::Font24, c.prompt, 400, 300);
        MKHUD::set_CurrentMessageBox(box);
        EXPECT_EQ(MKHUD::RefButton, c.expected);
        EXPECT_TRUE(box->get_Visible());
        EXPECT_TRUE(MKHUD::MessageBoxOpen);
        // Nothing closes the earlier box in between, so it is the setter that hides it when the
        // next box takes its place.
        if (previous != nullptr)
        {
            EXPECT_FALSE(previous->get_Visible());
        }
        previous = box;
    }
    MKHUD::set_CurrentMessageBox(nullptr);
    EXPECT_FALSE(previous->get_Visible());
    EXPECT_FALSE(MKHUD::MessageBoxOpen);
}

TEST_F(HudFrame, AScoreNoticeFadesInItsSecondSecondAndFreezesUnderABox)
{
    StartSession();
    Game::PlusOneNotice* notice = Game::PlusOneNotice::New(Vector2(100.0f, 100.0f));
    // Ten steps of 0.1 bring the notice to the end of its first second, during which it stays
    // fully opaque at 255.
    for (int32_t i = 0; i < 10; ++i)
    {
        Step(0.1f);
    }
    EXPECT_FLOAT_EQ(notice->alpha, 255.0f);
    Step(0.5f);
    // Half of the second second has passed: 255 * (1 - 0.5) = 127.5. The tolerance takes up the
    // rounding that the added steps leave behind.
    EXPECT_NEAR(notice->alpha, 127.5f, 0.5f);
    // The drawn colour carries the alpha cut to a whole number, while the notice itself keeps the
    // fraction.
    EXPECT_EQ(notice->ColorFront.a, std::trunc(notice->alpha));

    MKHUD::set_CurrentMessageBox(
        Game::MessageBox::New(S("Paused"), MKMain::Font24, MessageBoxPrompt::Paused, 400, 300));
    // Position and timer are noted with the box open and compared exactly after a step, since a
    // frozen notice must not move by even a rounding error.
    const Vector2 held = notice->Position;
    const float timer = notice->Timer;
    Step(0.3f);
    EXPECT_EQ(notice->Position.x, held.x);
    EXPECT_EQ(notice->Timer, timer);

    MKHUD::set_CurrentMessageBox(nullptr);
    // The notice was 1.5 seconds old when it froze, so it is now 1.9 and still listed. Had the 0.3
    // seconds under the box counted, it would be 2.2 and already gone.
    Step(0.4f);
    ASSERT_EQ(MKHUD::PlusOneList->Count(), 1);
    // This takes the age to 2.1, past the two seconds a notice lives, and the update drops it from
    // the list.
    Step(0.2f);
    EXPECT_EQ(MKHUD::PlusOneList->Count(), 0);
}

TEST_F(HudFrame, InstructionPagesCloseAfterTheLastNextAndOnPrevFromTheFirst)
{
    // Three empty entries are enough, because the test depends on the number of pages and not on
    // their pictures.
    auto* pages = reinterpret_cast<MKHUD::TexArray>(Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 3));
    Game::MessageBox* box = Game::MessageBox::New(S("Help"), MKMain::Font24, MessageBoxPrompt::Instructions, 400, 300);
    box->AddInstructionTextures(pages);
    MKHUD::set_CurrentMessageBox(box);
    // With three pages, the first two clicks go to pages 1 and 2 and the third closes the box. The
    // check at the top of the loop shows that the box is still open before each click.
    for (int32_t click = 1; click <= 3; ++click)
    {
        SCOPED_TRACE(click);
        EXPECT_EQ(MKHUD::CurrentMessageBox, box);
        MKHUD::NextButton->WasClicked = true;
        Step(0.016f);
        // The HUD consumes this click itself, so one press cannot turn two pages.
        EXPECT_FALSE(MKHUD::NextButton->WasClicked);
    }
    EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);
    // Closing also puts the page index back to 0, so the box opens at its first page next time.
    // The Prev click below relies on that.
    EXPECT_EQ(box->TexCurrentImage, 0);

    MKHUD::set_CurrentMessageBox(box);
    MKHUD::PrevButton->WasClicked = true;
    Step(0.016f);
    EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);
}

TEST_F(HudFrame, AutomaticOutlinesPickTheFarColourAndAWidthByFont)
{
    struct Case
    {
        const char* what;
        Color color;
        Game::SpriteFont* font;
        Color outline;
        float width;
        size_t copies;
    };

    // The outline takes whichever of black and white is far from the text, and a mid-grey of 0.5
    // falls on the side that gets white. Width 1 needs 3 * 3 - 1 = 8 copies and width 2 needs 5 *
    // 5 - 1 = 24. The bold Font24 gets the width of 2 although the plain one gets 1.
    const Case cases[] = {
        {"white text in Font24", Color(1, 1, 1, 1), MKMain::Font24, MKHUD::cBlack, 1.0f, 8},
        {"black text in Font36", Color(0, 0, 0, 1), MKMain::Font36, MKHUD::cWhite, 2.0f, 24},
        {"mid-grey text in the bold Font24", Color(0.5f, 0.5f, 0.5f, 1), MKMain::Font24b, MKHUD::cWhite, 2.0f, 24},
    };
    MKMain::DrawOutlines = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case draws the same text, so a message left from the case before would be counted
        // too.
        MKHUD::get_MessageList()->Clear();
        Message* msg = Shown("Outlined", c.font, c.color, Vector2(200.0f, 100.0f));
        DrawFrame();
        EXPECT_EQ(msg->OutlineColor, c.outline);
        EXPECT_EQ(msg->OutlineOffset, c.width);
        const std::vector<DrawRecord> texts = TextsOf("Outlined");
        ASSERT_EQ(texts.size(), c.copies + 1) << "the copies, then the text";
        // The last record is the text at its own unshifted position; the first is a copy in the
        // outline colour.
        EXPECT_EQ(texts.back().position[0], 200.0f);
        EXPECT_EQ(texts.front().color[0], c.outline.r);
    }
}

TEST_F(HudFrame, OutlinesAndShadowsFollowTheMessagesAndTheSwitches)
{
    struct Case
    {
        const char* what;
        bool shadows;
        bool automatic;
        bool outlineEnabled;
        float offset;
        size_t expectedTexts;
    };

    // The count is the text plus what lies under it. In the first row an enabled outline of offset
    // 0 draws nothing yet still replaces the shadow, so 1 remains. The third row shows that the
    // shadow switch also turns automatic outlines off. In the last row the message's own outline
    // ignores that switch: 8 copies and the text make 9.
    const Case cases[] = {
        {"an own outline of offset 0 draws no copies", true, false, true, 0.0f, 1},
        {"shadows on, no outlines: one shadow", true, false, false, 0.0f, 2},
        {"shadows off: no automatic outline and no shadow", false, true, false, 0.0f, 1},
        {"shadows off: an own outline still draws", false, true, true, 1.0f, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKHUD::get_MessageList()->Clear();
        MKHUD::MessageDropShadowsEnabled = c.shadows;
        MKMain::DrawOutlines = c.automatic;
        Message* msg = Shown("Text", MKMain::Font24, MKHUD::cWhite, Vector2(300.0f, 300.0f));
        msg->OutlineEnabled = c.outlineEnabled;
        msg->OutlineOffset = c.offset;
        msg->OutlineColor = MKHUD::cBlack;
        DrawFrame();
        EXPECT_EQ(TextsOf("Text").size(), c.expectedTexts);
    }
}

TEST_F(HudFrame, BoxButtonsAreLaidOutAroundThePanel)
{
    DrawFrame();
    EXPECT_FALSE(MKHUD::OkayButton->get_Visible()) << "no box, no box buttons";
    Game::MessageBox* box = Game::MessageBox::New(S("Body"), MKMain::Font24, MessageBoxPrompt::Okay, 400, 300);
    // The panel is set by hand, so the positions below follow from these numbers and not from how
    // a box sizes itself to its text.
    box->DrawRectFront = Rect(400, 200, 480, 320);
    MKHUD::set_CurrentMessageBox(box);
    DrawFrame();
    EXPECT_TRUE(MKHUD::OkayButton->get_Visible());
    EXPECT_EQ(MKHUD::OkayButton->Width, 192);
    // The button is centred on the panel: 400 + (480 - 192) / 2 = 544. Its top lies 96 above the
    // panel's bottom edge: 200 + 320 - 96 = 424.
    EXPECT_EQ(MKHUD::OkayButton->Position.x, 544.0f);
    EXPECT_EQ(MKHUD::OkayButton->Position.y, 424.0f);
    // The close button sits at the upper right corner, 40 in from the right edge (400 + 480 - 40 =
    // 840) and 8 down from the top.
    EXPECT_EQ(MKHUD::CloseButton->Position.x, 840.0f);
    EXPECT_EQ(MKHUD::CloseButton->Position.y, 208.0f);

    MKHUD::set_CurrentMessageBox(nullptr);
    // The button checks below follow another drawn frame, because drawing is what updates the
    // buttons' visibility in this test.
    DrawFrame();
    EXPECT_FALSE(MKHUD::OkayButton->get_Visible());
    EXPECT_FALSE(MKHUD::CloseButton->get_Visible());
}

TEST_F(HudFrame, CreditsRowsSitOnTheirRowAndTheRollEndsOnce)
{
    MKMain::GameState = GameState::Credits;
    MKHUD::OldState = GameState::Credits;
    // The roll starts at the bottom edge of the 720-pixel screen, and each row lies 28 pixels
    // below the one before.
    m_Hud->CreditsPos = Vector2(0.0f, 720.0f);
    m_Hud->CreditsOffset = Vector2(0.0f, 28.0f);
    DrawFrame();
    const Game::CreditsText& left = (*Game::CreditsText::CreditsList)[10];
    const Game::CreditsText& right = (*Game::CreditsText::CreditsList)[17];
    // The modifier moves an entry to another row: entry 17 with -7 lands on row 10, beside entry
    // 10. That is how left and right columns share a line although the list holds them one after
    // the other.
    ASSERT_EQ(right.PosMod, -7);
    const std::vector<DrawRecord> leftRows = TextsOf(Managed::ToUtf8(left.Text).c_str());
    const std::vector<DrawRecord> rightRows = TextsOf(Managed::ToUtf8(right.Text).c_str());
    ASSERT_FALSE(leftRows.empty());
    ASSERT_FALSE(rightRows.empty());
    EXPECT_EQ(leftRows.front().position[1], rightRows.front().position[1]);

    const int32_t rows = Game::CreditsText::CreditsList->Count();
    Vorla::GameObject& cover = NewGameObjectWithComponents("Cover", true, 0, "Transform", nullptr);
    Game::Transition::Instance = AddScript<Game::Transition>(cover);
    Game::Transition::IsTransitioning = true;
    // Puts the roll within a pixel of having moved one row more than the list holds, so that a
    // short step is enough to reach its end.
    m_Hud->CreditsPos.y = -28.0f * float(rows + 1) + 1.0f;
    MKHUD::msgSavingTimer = 1.0f;
    Step(0.1f);
    EXPECT_EQ(MKHUD::msgSavingTimer, 1.0f) << "a running transition ends the update without a second one";
    // The flag is cleared by hand, so finding it set after the next step means that the end of the
    // roll has started a transition of its own.
    Game::Transition::IsTransitioning = false;
    Step(0.1f);
    EXPECT_TRUE(Game::Transition::IsTransitioning);
}

TEST_F(HudFrame, TheSavingCaptionOutlastsTheSaveByHalfASecond)
{
    Game::StorageHandler::set_SaveInProcess(true);
    // Moves the clock and draws without calling Update, so the caption's extra time is measured by
    // the drawing step alone. Returns whether the saving caption was among the texts drawn.
    auto frame = [&](float seconds)
    {
        g_HudSeconds += seconds;
        GetTimeManager()->UpdateTime();
        DrawFrame();
        return !TextsOf(Managed::ToUtf8(MKHUD::msgSaving->Text).c_str()).empty();
    };
    EXPECT_TRUE(frame(0.05f));
    EXPECT_TRUE(frame(0.05f));
    Game::StorageHandler::set_SaveInProcess(false);
    // A load is marked as running at the moment the save ends, so both captions want to be shown
    // and the loop can check which one wins.
    Game::StorageHandler::LoadInProcess = true;
    float shown = 0.0f;
    while (frame(0.05f))
    {
        shown += 0.05f;
        // Ends the test if the caption never goes away, which would otherwise keep the loop
        // running for good.
        ASSERT_LT(shown, 2.0f);
        EXPECT_TRUE(TextsOf(Managed::ToUtf8(MKHUD::msgLoading->Text).c_str()).empty()) << "saving wins";
    }
    Game::StorageHandler::LoadInProcess = false;
    // The frame on which the caption is gone is not added, so half a second in steps of 0.05
    // counts up to about 0.45.
    EXPECT_NEAR(shown, 0.45f, 0.06f);
}

TEST_F(HudFrame, AchievementPopUpsGrowHoldShrinkAndFollowEachOther)
{
    // With an empty queue an update must leave the current picture null.
    Step(0.1f);
    EXPECT_EQ(MKHUD::texCurrentAchievement, nullptr);
    VorlaEngine::Texture2D* first = NewTexture(8, 8, "first");
    VorlaEngine::Texture2D* second = NewTexture(8, 8, "second");
    MKHUD::get_AchievementQueue()->Add(first);
    MKHUD::get_AchievementQueue()->Add(second);
    float t = 0.0f;
    // The loop measures how long the first picture holds the screen: from the first update after
    // both are queued until the second replaces it, with growing, holding and shrinking all
    // included.
    while (MKHUD::texCurrentAchievement != second)
    {
        Step(0.05f);
        t += 0.05f;
        ASSERT_LT(t, 10.0f);
    }
    // The tolerance of 0.2 allows for a few steps of 0.05 at the changes from one phase to the
    // next.
    EXPECT_NEAR(t, 4.5f, 0.2f);
}

TEST_F(HudFrame, OnlyTheEditorsDeleteBoxDeletesAndOnlyALevelRow)
{
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/vorla-hud-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = std::string(folder) + "/";
    auto* main = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    main->ApplicationCustomPath = Managed::NewString(root);
    // The shell instance is static and outlives this test, so the previous one is kept and put
    // back at the end.
    Game::MKMain* previousMain = MKMain::Instance;
    MKMain::Instance = main;
    MKMain::IsOnPC = true;
    const std::string levels = root + Game::StorageNames::kSingleFolder;
    std::filesystem::create_directories(levels);
    for (const char* name : {"Alpha", "Beta"})
    {
        std::ofstream(levels + "/" + name + Game::StorageNames::kLevelExtension) << "x";
    }
    auto listing = [&]
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(levels))
        {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order; sorting lets two listings be compared as whole
        // vectors.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();

    Game::MenuSystem* menu = Game::MenuSystem::New(8);
    for (const char* text : {"New level", "Alpha", "Beta"})
    {
        menu->MenuEntryList->Add(Game::MenuEntry(S(text)));
    }
    Game::MKLevelEditor::menuLevelEditor = menu;
    Game::MKLevelEditor::ListSPorMP = Managed::NewList<int32_t>();
    // This list runs parallel to the menu entries: -1 stands beside "New level", which is no
    // stored file, and 0 beside each of the two levels.
    for (int32_t i : {-1, 0, 0})
    {
        Game::MKLevelEditor::ListSPorMP->Add(i);
    }
    auto* editor = reinterpret_cast<Game::MKLevelEditor*>(Managed::NewObject(Managed::ClassOf<Game::MKLevelEditor>()));
    editor->mboxDeleteLevel =
        Game::MessageBox::New(S("Delete?"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 400, 300);
    MKMain::MKLevelEditor = editor;
    // It has the same prompt as the delete box and so the same Okay button. Only the identity of
    // the box tells the two apart.
    Game::MessageBox* unrelated =
        Game::MessageBox::New(S("Sure?"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 400, 300);

    struct Case
    {
        const char* what;
        Game::MessageBox* box;
        int32_t row;
    };

    // Row 1 is Alpha, so the first case would delete a real file if the HUD did not check which
    // box is open. Row 0 has no file behind it, and 3 is one past the last index of the three
    // entries.
    const Case refused[] = {
        {"a stale index under an unrelated box", unrelated, 1},
        {"the new-level row", editor->mboxDeleteLevel, 0},
        {"a row past the list", editor->mboxDeleteLevel, 3},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        MKHUD::set_CurrentMessageBox(c.box);
        Game::MKLevelEditor::DeleteButtonLastClicked = c.row;
        MKHUD::OkayButton->WasClicked = true;
        Step(0.016f);
        // The flag is cleared by the test, so a click that was refused cannot act on the next
        // case's box.
        MKHUD::OkayButton->WasClicked = false;
        EXPECT_EQ(listing(), before);
        MKHUD::set_CurrentMessageBox(nullptr);
    }

    MKHUD::set_CurrentMessageBox(editor->mboxDeleteLevel);
    // Row 2 is Beta, a row that can be deleted, so it is the cancel alone that keeps the file.
    Game::MKLevelEditor::DeleteButtonLastClicked = 2;
    MKHUD::CancelButton->WasClicked = true;
    Step(0.016f);
    MKHUD::CancelButton->WasClicked = false;
    EXPECT_EQ(Game::MKLevelEditor::DeleteButtonLastClicked, 0) << "cancel forgets the row";
    EXPECT_EQ(listing(), before);

    MKHUD::set_CurrentMessageBox(editor->mboxDeleteLevel);
    // The cancel has set the row back to 0, so it must be chosen again before the delete is
    // confirmed.
    Game::MKLevelEditor::DeleteButtonLastClicked = 2;
    MKHUD::OkayButton->WasClicked = true;
    Step(0.016f);
    MKHUD::OkayButton->WasClicked = false;
    // Exactly Beta's file is gone and Alpha's remains, so the menu row was matched to the right
    // file name.
    EXPECT_EQ(listing(), std::vector<std::string>{std::string("Alpha") + Game::StorageNames::kLevelExtension});
    EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);

    MKMain::Instance = previousMain;
    MKMain::IsOnPC = false;
    Game::MKLevelEditor::ListSPorMP = Managed::NewList<int32_t>();
    std::filesystem::remove_all(root);
}
} // namespace

namespace
{
TEST_F(HudFrame, OnePressOfEscapeInATwoPlayerLevelOpensThePauseBoxTheNextClosesItAndAWonLevelOpensNone)
{
    if (GetInputManager() == nullptr)
    {
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    }
    StartSession();
    Game::MKIngame::EndLevelCheck = false;
    Game::Level* level = Game::Level::New();
    level->RulesetType = Game::RulesetType::Multiplayer;
    Game::MKIngame::LevelCurrent = level;
    Game::MessageBox* pause = Game::MessageBox::New(S("Paused"), MKMain::Font24, MessageBoxPrompt::Paused, 400, 300);
    MKMain::MKIngame->mboxPause = pause;
    // Feeds one full key stroke: a frame with the key down, then one with it up. Ending the input
    // frame after each step clears the per-frame key state, so a single press is not seen again on
    // the following update.
    auto press = [&]
    {
        FeedKey(27, true, 0);
        Step(0.016f);
        GetInputManager()->InputEndFrame();
        FeedKey(27, false, 0);
        Step(0.016f);
        GetInputManager()->InputEndFrame();
    };
    press();
    // The player count follows from the level's multiplayer ruleset.
    EXPECT_EQ(m_Hud->players, 2);
    EXPECT_EQ(MKHUD::CurrentMessageBox, pause);
    EXPECT_TRUE(pause->get_Visible());
    press();
    EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);
    EXPECT_FALSE(pause->get_Visible());

    // This box is neither null nor the pause box, so the key must neither open the one nor put it
    // in place of the other.
    MKHUD::set_CurrentMessageBox(Game::MessageBox::New(S("Note"), MKMain::Font24, MessageBoxPrompt::Okay, 400, 300));
    press();
    EXPECT_FALSE(pause->get_Visible()) << "another box keeps the pause key away";

    // A won level's panel keeps the pause box away: it has buttons of its own.
    MKHUD::set_CurrentMessageBox(nullptr);
    Game::Level* won = Game::Level::New();
    Game::Ruleset* rules = Game::Ruleset::New();
    // This flag on the rules is what marks the level as won here; EndLevelCheck stays false, so it
    // cannot be the reason why the pause box stays away.
    rules->Tracker_ElevatorDeparted = true;
    won->Ruleset = rules;
    Game::MKIngame::LevelCurrent = won;
    press();
    EXPECT_FALSE(pause->get_Visible()) << "the pause box over a won level's panel";
    EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);
}
} // namespace

namespace
{
TEST_F(HudFrame, TheRestartBarFillsInOneSecondOfGameTimeThenWaitsForTheLevel)
{
    struct Case
    {
        float gameSpeed;
        float seconds;
    };

    // The bar advances by real time multiplied by the game speed: at 0.5 each second counts as
    // half, so filling takes two.
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.5f, 2.0f}})
    {
        SCOPED_TRACE(c.gameSpeed);
        StartSession();
        MKMain::GT = c.gameSpeed;
        MKHUD::ResetTimer = 0.0f;
        // The full width of the bar, which the loop below waits for while rectReset grows from 0.
        MKHUD::ResetWidth = 200;
        MKHUD::rectReset = Rect(100, 100, 0, 32);
        MKMain::MKIngame->msgResetLevel->Visible = true;
        // With no level ready, the bar can fill without the restart going through and resetting it
        // under the loop.
        Game::StorageHandler::set_ReadyToRetrieveLevel(false);
        float t = 0.0f;
        while (MKHUD::rectReset.width() < 200.0f)
        {
            Step(0.05f);
            t += 0.05f;
            ASSERT_LT(t, 5.0f);
        }
        // The width is looked at only after each step of 0.05, so the measured time may be off by
        // one step and some rounding.
        EXPECT_NEAR(t, c.seconds, 0.06f);
        EXPECT_TRUE(m_Hud->UpdateResetBar(0.05f, GameState::Ingame)) << "full, but the level is not ready";
        Game::StorageHandler::set_ReadyToRetrieveLevel(true);
        // The same call on the same full bar turns from true to false once the level can be
        // retrieved, so readiness alone ends the wait.
        EXPECT_FALSE(m_Hud->UpdateResetBar(0.05f, GameState::Ingame));
        Game::StorageHandler::set_ReadyToRetrieveLevel(false);
    }
}
} // namespace

namespace
{
TEST_F(HudFrame, FortyOutlinedMessagesAllShowTheirTextWithoutWrappingThePool)
{
    // The cached outlines render through the main camera's text-blur camera.
    CaptureReports([&] { m_MainCamera->Start(); });
    MKMain::DrawOutlines = true;
    const int32_t pool = m_Texter->TextMeshes->Count();
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 40; ++i)
    {
        texts.push_back("Row " + std::to_string(i));
        // Fonts alternate so that both outline widths occur. Outlined by copies alone, the
        // messages would need 20 * 9 + 20 * 25 = 680 text slots in the frame.
        Shown(texts.back().c_str(), i % 2 == 0 ? MKMain::Font24 : MKMain::Font36, MKHUD::cWhite,
              Vector2(100.0f, float(16 * i)));
    }
    // Frees the slots, so that the frame starts with the whole pool and the count below can be
    // held against its size.
    m_Texter->ClearTextSlots();
    DrawFrame();
    int32_t drawn = 0;
    for (const DrawRecord& r : m_Log.Last())
    {
        drawn += r.kind == DrawRecord::Kind::Text ? 1 : 0;
    }
    EXPECT_LE(drawn, pool) << "no slot is used twice in the frame";
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(texts[i]);
        const std::vector<DrawRecord> copies = TextsOf(texts[i].c_str());
        ASSERT_FALSE(copies.empty());
        EXPECT_EQ(copies.back().position[1], float(16 * i)) << "the message's own text comes last";
    }
    EXPECT_GT(TextsOf("Row 0").size(), 1u) << "outlines are kept while the pool has room";

    // Every message is outlined: by copies while the pool has room, then from its cached texture,
    // drawn just before its own text.
    size_t cachedOutlines = 0;
    // Checks the order as well as the number: a cached outline must be directly followed by a
    // text, or it would lie over a message or under the wrong one.
    for (size_t i = 0; i < m_Log.Last().size(); ++i)
    {
        const DrawRecord& r = m_Log.Last()[i];
        if (r.kind == DrawRecord::Kind::FullScreenQuad && r.texture == Game::OutlineTexture::kTextureName)
        {
            ++cachedOutlines;
            // Guards the look at the following record when a quad is the last one in the frame.
            ASSERT_LT(i + 1, m_Log.Last().size());
            EXPECT_EQ(m_Log.Last()[i + 1].kind, DrawRecord::Kind::Text);
        }
    }
    size_t byCopies = 0;
    for (const std::string& text : texts)
    {
        // More than one record of a row means it was outlined by copies; a single one is the bare
        // text, whose outline must then come from a texture.
        byCopies += TextsOf(text.c_str()).size() > 1 ? 1 : 0;
    }
    EXPECT_GT(cachedOutlines, 0u);
    // The two ways together make 40, so no message went without an outline and none got both.
    EXPECT_EQ(byCopies + cachedOutlines, texts.size());

    // The next frame draws the same textures without rendering them again; a changed text renders
    // its own again.
    ASSERT_NE(m_Hud->OutlineTextures, nullptr);
    const int32_t cached = m_Hud->OutlineTextures->Count();
    // The newest entry is followed through the next two frames: first unchanged, then after its
    // owner's text has changed.
    Game::OutlineTexture* last = (*m_Hud->OutlineTextures)[cached - 1];
    VorlaEngine::RenderTexture* texture = last->Texture;
    m_Texter->ClearTextSlots();
    DrawFrame();
    EXPECT_EQ(m_Hud->OutlineTextures->Count(), cached);
    EXPECT_EQ(last->Texture, texture);
    last->Owner->Text = S("Changed");
    m_Texter->ClearTextSlots();
    DrawFrame();
    // The entry remembers the text it was rendered with, and that is how a change in the owner is
    // noticed.
    EXPECT_EQ(Managed::ToUtf8(last->Text), "Changed");
    EXPECT_EQ(last->Texture, texture) << "the texture is rendered again in place";
}
} // namespace

namespace
{
TEST_F(HudFrame, TheGrainCoversTheScreenOutsidePlayOnTheDesktopOnly)
{
    struct Case
    {
        const char* what;
        bool mobile;
        GameState state;
        size_t grainDraws;
    };

    // Two draws are one grain frame and the overlay. Play on the desktop and the menu on a mobile
    // build both draw neither.
    const Case cases[] = {
        {"desktop menu", false, GameState::MainMenu, 2},
        {"desktop play", false, GameState::Ingame, 0},
        {"mobile menu", true, GameState::MainMenu, 0},
    };
    auto* frames = reinterpret_cast<MKHUD::TexArray>(Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 2));
    (*frames)[0] = NewTexture(8, 8, "grain0");
    (*frames)[1] = NewTexture(8, 8, "grain1");
    MKMain::texGrain = frames;
    MKMain::texGrainOverlay = NewTexture(8, 8, "grainOverlay");
    MKMain::iActiveGrainImage = 1;
    Managed::String* key = Managed::InternString(Game::XNAGame::kIsMobileKey);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Whether the build counts as mobile is read from a stored preference, so the case can
        // switch it without another build.
        VorlaEngine::PlayerPrefs::SetInt(key, c.mobile ? 1 : 0);
        MKMain::GameState = c.state;
        MKHUD::OldState = c.state;
        DrawFrame();
        size_t grain = 0;
        for (const DrawRecord& r : m_Log.Last())
        {
            // rfind with a start of 0 tests for a prefix, so the numbered frames and the overlay
            // are counted alike.
            grain += r.kind == DrawRecord::Kind::Sprite && r.texture.rfind("grain", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(grain, c.grainDraws);
    }
    // The preference outlives the test, so it is left at 1, the value the blur test also ends
    // with.
    VorlaEngine::PlayerPrefs::SetInt(key, 1);
    MKMain::texGrain = nullptr;
    MKMain::texGrainOverlay = nullptr;
}
} // namespace

namespace
{
TEST_F(HudFrame, DeletingAnInfoPointRemovesOnlyTheObjectWithItsIdAndClosesTheBox)
{
    StartSession();
    Game::Level* level = Game::Level::New();
    auto* point = reinterpret_cast<Game::InfoPoint*>(Managed::NewObject(Managed::ClassOf<Game::InfoPoint>()));
    point->UniqueID = 7;
    point->Open = true;
    auto* other = reinterpret_cast<Game::InfoPoint*>(Managed::NewObject(Managed::ClassOf<Game::InfoPoint>()));
    other->UniqueID = 8;
    // The list may hold null entries, so the search by id has to step over this one before it
    // reaches the point.
    level->ListAllObjects->Add(nullptr);
    level->ListAllObjects->Add(point);
    level->ListAllObjects->Add(other);
    // The total counts the two real objects and not the null entry, so it goes from 2 to 1 while
    // the list goes from 3 to 2.
    level->TotalObjects = 2;
    Game::MKIngame::LevelCurrent = level;
    // The box itself does not know its info point; this static tells the delete button which
    // object is meant.
    MKHUD::MessageBoxIndex = point;
    MKHUD::set_CurrentMessageBox(
        Game::MessageBox::New(S("Info"), MKMain::Font24, MessageBoxPrompt::OkayAndDelete, 400, 300));
    MKHUD::DeleteButton->WasClicked = true;
    Step(0.016f);
    MKHUD::DeleteButton->WasClicked = false;
    ASSERT_EQ(level->ListAllObjects->Count(), 2);
    // The null entry keeps index 0, and the object with id 8 moves up from index 2 to 1.
    EXPECT_EQ((*level->ListAllObjects)[1], other);
    EXPECT_EQ(level->TotalObjects, 1);
    EXPECT_FALSE(point->Open);
    EXPECT_EQ(MKHUD::MessageBoxIndex, nullptr);
    EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);
}

TEST_F(HudFrame, TheTitleScreensWorkshopDeleteRemovesTheRecordedCaptionOrNothing)
{
    auto* title = reinterpret_cast<Game::MKMainMenu*>(Managed::NewObject(Managed::ClassOf<Game::MKMainMenu>()));
    title->mboxDeleteLevel =
        Game::MessageBox::New(S("Remove?"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 400, 300);
    MKMain::MKMainMenu = title;
    Game::MessageBox* unrelated =
        Game::MessageBox::New(S("Sure?"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 400, 300);
    // Opens the box, clicks the button for one step and closes the box again. Returns the reports
    // of that step only if they mention an unsubscription and an empty string otherwise, so
    // unrelated reports cannot upset the comparisons.
    const auto answer = [&](Game::MessageBox* box, Game::MenuButton* button)
    {
        MKHUD::set_CurrentMessageBox(box);
        button->WasClicked = true;
        const std::string reports = CaptureReports([&] { Step(0.016f); });
        button->WasClicked = false;
        MKHUD::set_CurrentMessageBox(nullptr);
        return CountOccurrences(reports, "SteamMgr: unsubscribing") > 0 ? reports : std::string();
    };

    title->strSubscribedFileDelete = S("Theirs");
    EXPECT_EQ(answer(unrelated, MKHUD::OkayButton), "") << "another box's yes removes nothing";
    // The caption is still recorded at this point, so the empty answer comes from the button and
    // not from a lack of something to remove.
    EXPECT_EQ(answer(title->mboxDeleteLevel, MKHUD::CancelButton), "");
    EXPECT_EQ(title->strSubscribedFileDelete, nullptr) << "cancel forgets the caption";
    EXPECT_EQ(answer(title->mboxDeleteLevel, MKHUD::OkayButton), "") << "nothing recorded, nothing removed";

    title->strSubscribedFileDelete = S("Theirs");
    // The caption appears in quotes in the report, which shows that the recorded item was the one
    // removed.
    EXPECT_NE(answer(title->mboxDeleteLevel, MKHUD::OkayButton).find("\"Theirs\""), std::string::npos);
    EXPECT_EQ(title->strSubscribedFileDelete, nullptr);
    MKMain::MKMainMenu = nullptr;
}

TEST_F(HudFrame, AFullRestartBarRebuildsTheLevelOrGoesBackToTheMainMenu)
{
    char folder[] = "/tmp/vorla-restart-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = std::string(folder) + "/";
    std::filesystem::create_directories(root + Game::StorageNames::kSingleFolder);
    Game::Level* stored = Game::Level::New();
    stored->Name = S("My Room");
    {
        // The stream lives in a block of its own, so the file is written out and closed before a
        // restart reads it. The name is the level's name plus the extension, the way the custom
        // level is looked up.
        std::ofstream out(root + Game::StorageNames::kSingleFolder + "/My Room" + Game::StorageNames::kLevelExtension);
        out << stored->WriteText();
    }
    Game::MKMain* previousMain = MKMain::Instance;
    auto* shell = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    shell->ApplicationCustomPath = S(root.c_str());
    MKMain::Instance = shell;
    MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
    Game::Transition::Instance = Game::Transition::New();
    auto* title = reinterpret_cast<Game::MKMainMenu*>(Managed::NewObject(Managed::ClassOf<Game::MKMainMenu>()));
    title->MainMenu = Game::MenuSystem::New(8);
    title->SPCampaignMenu = Game::MenuSystem::New(8);
    title->menuSpecialLevels = Game::MenuSystem::New(6);
    title->menuCustomLevels = Game::MenuSystem::New(8);
    MKMain::MKMainMenu = title;

    struct Case
    {
        const char* what;
        int32_t lastActive;
        const char* playing;
        const char* expected; // null: back on the main menu
        int32_t restarts;
    };

    // The last active menu decides where the level comes from: 0 takes what the storage handler
    // has retrieved, 2 reads the custom folder. Where no file is read, the expected name is null
    // and the game must end up on the main menu.
    const Case cases[] = {
        {"a campaign level comes back from the storage handler", 0, "Level 3", "Reloaded", 1},
        {"a custom level is read again from its folder", 2, "My Room", "My Room", 0},
        {"a custom name leaving its folder reads nothing", 2, "../My Room", nullptr, 0},
        {"a missing custom file reads nothing", 2, "Gone", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartSession();
        MKMain::PlayerInfo->LevelRestarts = 0;
        Game::MKMainMenu::menuLastActive = c.lastActive;
        Game::Level* playing = Game::Level::New();
        playing->Name = S(c.playing);
        Game::MKIngame::LevelCurrent = playing;
        // A retrieved level is ready in every case, so a custom restart that took it by mistake
        // would show the name "Reloaded" instead of its own or of none.
        Game::Level* reloaded = Game::Level::New();
        reloaded->Name = S("Reloaded");
        Game::StorageHandler::LevelRetrieved = reloaded;
        MKMain::MKIngame->set_UsedAimingTools(true);
        MKMain::MKIngame->msgResetLevel->Visible = true;
        MKHUD::ResetWidth = 200;
        // The bar is full and the level ready from the start, so one short step carries out the
        // whole restart.
        MKHUD::ResetTimer = 1.0f;
        Game::StorageHandler::set_ReadyToRetrieveLevel(true);
        Step(0.016f);

        EXPECT_FALSE(MKMain::MKIngame->msgResetLevel->Visible);
        EXPECT_EQ(MKHUD::ResetTimer, 0.0f);
        // It was set before the step, so the aiming aid used in the last try is forgotten
        // whichever way the restart ends.
        EXPECT_FALSE(MKMain::MKIngame->get_UsedAimingTools());
        EXPECT_EQ(MKMain::PlayerInfo->LevelRestarts, c.restarts) << "custom levels count no restart";
        if (c.expected != nullptr)
        {
            ASSERT_NE(Game::MKIngame::LevelCurrent, nullptr);
            EXPECT_EQ(Managed::ToUtf8(Game::MKIngame::LevelCurrent->Name), c.expected);
            EXPECT_EQ(MKMain::GameState, GameState::Ingame);
        }
        else
        {
            // With nothing read, the main menu becomes the active one and not the custom list from
            // which the level was started.
            EXPECT_EQ(MKMain::GameState, GameState::MainMenu);
            EXPECT_TRUE(title->MainMenu->get_Active());
            EXPECT_FALSE(title->menuCustomLevels->get_Active());
        }
        Game::StorageHandler::LevelRetrieved = nullptr;
    }

    // The restarts' progress saves write into the folder on the thread pool.
    Game::StorageHandler::WaitForSaves();
    Game::StorageHandler::set_ReadyToRetrieveLevel(false);
    Game::MKMainMenu::menuLastActive = 0;
    MKMain::MKMainMenu = nullptr;
    MKMain::PlayerInfo = nullptr;
    MKMain::Instance = previousMain;
    std::filesystem::remove_all(root);
}

TEST_F(HudFrame, QuittingFromThePauseBoxLeavesByTheLevelsOwnWay)
{
    auto* title = reinterpret_cast<Game::MKMainMenu*>(Managed::NewObject(Managed::ClassOf<Game::MKMainMenu>()));
    title->MainMenu = Game::MenuSystem::New(8);
    title->menuCustomLevels = Game::MenuSystem::New(8);
    MKMain::MKMainMenu = title;
    Game::Transition::Instance = Game::Transition::New();

    struct Case
    {
        const char* what;
        bool weekly;
        int32_t lastActive;
        bool endLevelCheck;
    };

    // All three ways mark the quit and start a transition, but only the campaign level also asks
    // for the end-of-level check. The weekly flag is tried with menu 0, the same as the campaign,
    // so the flag alone makes the difference.
    const Case cases[] = {
        {"the weekly level", true, 0, false},
        {"a custom level", false, 2, false},
        {"a campaign level", false, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartSession();
        Game::MKIngame::EndLevelCheck = false;
        Game::MKIngame::QuitLevelFromMenu = false;
        // Cleared for each case, so that a transition found running afterwards was started by this
        // quit and not by the one before.
        Game::Transition::IsTransitioning = false;
        Game::MKMainMenu::IsLevelOfTheWeek = c.weekly;
        Game::MKMainMenu::menuLastActive = c.lastActive;
        Game::MessageBox* pause =
            Game::MessageBox::New(S("Paused"), MKMain::Font24, MessageBoxPrompt::Paused, 400, 300);
        MKHUD::set_CurrentMessageBox(pause);
        MKHUD::QuitButton->WasClicked = true;
        Step(0.016f);
        MKHUD::QuitButton->WasClicked = false;
        EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);
        EXPECT_TRUE(Game::MKIngame::QuitLevelFromMenu);
        EXPECT_TRUE(Game::Transition::IsTransitioning);
        EXPECT_EQ(Game::MKIngame::EndLevelCheck, c.endLevelCheck);
    }
    Game::MKMainMenu::IsLevelOfTheWeek = false;
    Game::MKMainMenu::menuLastActive = 0;
    Game::MKIngame::EndLevelCheck = false;
    Game::MKIngame::QuitLevelFromMenu = false;
    MKMain::MKMainMenu = nullptr;
}

TEST_F(HudFrame, PlayerTwosScoreEndsThirtyTwoPixelsLeftOfItsIcon)
{
    StartSession();
    Game::Level* versus = Game::Level::New();
    versus->RulesetType = Game::RulesetType::Multiplayer;
    Game::Ruleset* rules = Game::Ruleset::New(Game::RulesetType::Multiplayer);
    // Two digits make the text wide enough for a mistake in subtracting its width to show.
    rules->p2saves = 12;
    versus->Ruleset = rules;
    Game::MKIngame::LevelCurrent = versus;
    // Cleared so that the check after the step shows it was this update that set it.
    Game::MKIngame::AtDOL = false;
    Step(0.016f);
    EXPECT_TRUE(Game::MKIngame::AtDOL);
    const Vector2 size = MKMain::Font36->Measurestring(S("12"));
    // Texts are placed by their left edge, so the width has to come off as well for the right edge
    // to stay 32 pixels from the icon however many digits the score has.
    EXPECT_FLOAT_EQ(m_Hud->vecMPScore2.x, m_Hud->vecUpperRight.x + m_Hud->vecMPIcon2.x - 32.0f - size.x);
    // The first player's score grows to the right, away from its icon, so a fixed distance of 96
    // is enough and the text width does not matter.
    EXPECT_FLOAT_EQ(m_Hud->vecMPScore1.x, m_Hud->vecUpperLeft.x + m_Hud->vecMPIcon1.x + 96.0f);
    EXPECT_FLOAT_EQ(m_Hud->vecMPScore1.y, m_Hud->vecUpperLeft.y + m_Hud->vecMPIcon1.y + 32.0f - size.y * 0.5f);
    EXPECT_FLOAT_EQ(m_Hud->vecMPScore2.y, m_Hud->vecMPScore1.y);
}

TEST_F(HudFrame, ASinglePlayerScoreFadesWithItsIconAndShowsThePenaltyOnlyAfterAnAimingAid)
{
    StartSession();
    Game::Level* level = Game::Level::New();
    Game::Ruleset* rules = Game::Ruleset::New();
    rules->set_Tracker_CrittersSaved(3);
    // The rules carry a penalty text from the start, so its absence in the first frame is due to
    // no aiming aid having been used.
    rules->Tracker_strToolUsePenalty = S("-1");
    level->Ruleset = rules;
    Game::MKIngame::LevelCurrent = level;
    const float fade = Game::Ruleset::sp_IconFade;
    // Fades run from 0 to 255, so 127.5 must come out as an alpha of 0.5 in the draw records.
    Game::Ruleset::sp_IconFade = 127.5f;
    const std::string saved = Managed::ToUtf8(rules->get_Tracker_strCrittersSaved());

    DrawFrame();
    std::vector<DrawRecord> count = TextsOf(saved.c_str());
    ASSERT_EQ(count.size(), 9u) << "eight outline copies, then the count";
    // Record 0 is the first outline copy and record 8 the count itself: they differ in colour but
    // share the fade.
    EXPECT_FLOAT_EQ(count[0].color[3], 0.5f);
    EXPECT_FLOAT_EQ(count[0].color[0], MKHUD::cBlack.r);
    EXPECT_FLOAT_EQ(count[8].color[0], MKHUD::cWhite.r);
    EXPECT_FLOAT_EQ(count[8].color[3], 0.5f);
    EXPECT_TRUE(TextsOf("-1").empty()) << "no aiming aid used yet";

    // The session marks the level's rules with its own penalty text at the first aiming aid.
    MKMain::MKIngame->set_UsedAimingTools(true);
    DrawFrame();
    const std::vector<DrawRecord> penalty = TextsOf(Game::SessionTexts::kToolUsePenalty);
    ASSERT_EQ(penalty.size(), 9u);
    EXPECT_FLOAT_EQ(penalty[8].color[0], MKHUD::cMaroon.r);
    EXPECT_FLOAT_EQ(penalty[8].position[0], MKHUD::vecSPScore.x + rules->vecToolUsePenalty.x);

    // The flag alone hides the ordinary score; rules, session and fade are as in the frames
    // before.
    level->SpecialLevel = true;
    DrawFrame();
    EXPECT_TRUE(TextsOf(saved.c_str()).empty()) << "a special level has its own score";
    Game::Ruleset::sp_IconFade = fade;
}

TEST_F(HudFrame, AShownBoxDrawsItsButtonsInsteadOfItsCaptions)
{
    Game::MessageBox* box = Game::MessageBox::New(S("Body"), MKMain::Font24, MessageBoxPrompt::Okay, 480, 320);
    // The box exists but is not the current one yet, so the first frame must not show its button's
    // caption.
    DrawFrame();
    EXPECT_TRUE(TextsOf(Game::HudTexts::kButtonOkay).empty());
    MKHUD::set_CurrentMessageBox(box);
    DrawFrame();
    const std::vector<DrawRecord> okay = TextsOf(Game::HudTexts::kButtonOkay);
    ASSERT_FALSE(okay.empty());
    EXPECT_GE(okay.back().position[0], MKHUD::OkayButton->Position.x);
    MKHUD::set_CurrentMessageBox(nullptr);
}

TEST_F(HudFrame, AFullOutlineCacheHandsTheLeastRecentlyDrawnTextureToANewMessage)
{
    // The cache starts as a null pointer and is passed on directly, so the first call is the one
    // that creates the list.
    Managed::List<Game::OutlineTexture*>* cache = nullptr;
    std::vector<Message*> owners;
    for (int32_t i = 0; i < Game::OutlineTexture::kMaxTextures; ++i)
    {
        owners.push_back(Message::New());
        Game::OutlineTexture* entry = Game::OutlineTexture::For(cache, owners.back());
        // Rising frame numbers make the age of each entry known; entry 7 is then given 3, the
        // lowest of all.
        entry->LastDrawnFrame = 100 + i;
        entry->Text = S("cached");
    }
    (*cache)[7]->LastDrawnFrame = 3;
    EXPECT_EQ(Game::OutlineTexture::For(cache, owners[20]), (*cache)[20]) << "a message keeps its own texture";

    Message* newcomer = Message::New();
    Game::OutlineTexture* handed = Game::OutlineTexture::For(cache, newcomer);
    // At the limit the list does not grow: entry 7 changes its owner in place.
    EXPECT_EQ(cache->Count(), Game::OutlineTexture::kMaxTextures);
    EXPECT_EQ(handed, (*cache)[7]);
    EXPECT_EQ(handed->Owner, newcomer);
    EXPECT_EQ(handed->Text, nullptr) << "it is rendered again before it is drawn";
    // The newcomer already owns the entry, but without a rendered text it does not match, and that
    // is what brings about a new render.
    EXPECT_FALSE(handed->Matches(newcomer));
}
} // namespace

namespace
{
// The sprite records of the last frame drawn with `texture`.
std::vector<DrawRecord> SpritesOf(const Game::DrawLog& log, const char* texture)
{
    std::vector<DrawRecord> found;
    for (const DrawRecord& r : log.Last())
    {
        // Textures are told apart by name alone, so the pictures a test wants to find need names
        // of their own.
        if (r.kind == DrawRecord::Kind::Sprite && r.texture == texture)
        {
            found.push_back(r);
        }
    }
    return found;
}

TEST_F(HudFrame, TwoPlayerScoresFadeWithTheirIconsAndATimedMatchShowsItsClock)
{
    StartSession();
    Game::Level* versus = Game::Level::New();
    versus->RulesetType = Game::RulesetType::Multiplayer;
    Game::Ruleset* rules = Game::Ruleset::New(Game::RulesetType::Multiplayer);
    // The score texts are set directly, because DrawFrame runs no Update that would derive them
    // from the saves.
    rules->Tracker_strP1Saves = S("3");
    rules->Tracker_strP2Saves = S("7");
    rules->mp_strTotalTime = S("1:05");
    rules->mp_TimerPosition = Vector2(600.0f, 20.0f);
    versus->Ruleset = rules;
    Game::MKIngame::LevelCurrent = versus;
    MKHUD::texIconP1mp = Registered(64, 64, "p1 icon");
    MKHUD::texIconP2 = Registered(64, 64, "p2 icon");
    // Update would normally place the scores; with drawing alone these values stay and can be
    // compared exactly.
    m_Hud->vecMPScore1 = Vector2(150.0f, 40.0f);
    m_Hud->vecMPScore2 = Vector2(1100.0f, 40.0f);
    const float fade1 = Game::Ruleset::mp_P1IconFade;
    const float fade2 = Game::Ruleset::mp_P2IconFade;
    // One full and one half fade, so a HUD that used the same fade for both players would fail on
    // one of them.
    Game::Ruleset::mp_P1IconFade = 255.0f;
    Game::Ruleset::mp_P2IconFade = 127.5f;

    DrawFrame();
    const std::vector<DrawRecord> icon1 = SpritesOf(m_Log, "p1 icon");
    const std::vector<DrawRecord> icon2 = SpritesOf(m_Log, "p2 icon");
    ASSERT_EQ(icon1.size(), 1u);
    ASSERT_EQ(icon2.size(), 1u);
    EXPECT_FLOAT_EQ(icon1[0].position[0], m_Hud->vecUpperLeft.x + m_Hud->vecMPIcon1.x);
    EXPECT_FLOAT_EQ(icon2[0].position[0], m_Hud->vecUpperRight.x + m_Hud->vecMPIcon2.x);
    EXPECT_FLOAT_EQ(icon1[0].color[3], 1.0f);
    EXPECT_FLOAT_EQ(icon2[0].color[3], 0.5f);
    // The fade scales every component, so the second player's white is half grey too.
    EXPECT_FLOAT_EQ(icon2[0].color[0], 0.5f);

    const std::vector<DrawRecord> p1 = TextsOf("3");
    const std::vector<DrawRecord> p2 = TextsOf("7");
    ASSERT_EQ(p1.size(), 9u) << "eight outline copies, then the score";
    ASSERT_EQ(p2.size(), 9u);
    EXPECT_EQ(p1[8].position[0], 150.0f);
    EXPECT_EQ(p2[8].position[0], 1100.0f);
    EXPECT_FLOAT_EQ(p1[8].color[3], 1.0f);
    EXPECT_FLOAT_EQ(p2[8].color[0], 0.5f);
    EXPECT_FLOAT_EQ(p2[0].color[3], 0.5f) << "the outline fades with the score";
    EXPECT_TRUE(TextsOf("1:05").empty()) << "a match played to a score has no clock";

    // The same rules with only this flag changed, so the clock depends on it and not on whether a
    // time text exists.
    rules->mp_TimerNotScore = true;
    DrawFrame();
    const std::vector<DrawRecord> clock = TextsOf("1:05");
    ASSERT_EQ(clock.size(), 9u);
    EXPECT_EQ(clock[8].position[0], 600.0f);
    EXPECT_EQ(clock[8].fontSize, 48);
    EXPECT_FLOAT_EQ(clock[0].color[0], MKHUD::cBlack.r);

    // Session, level and rules all remain, so the game state alone takes the scores and icons
    // away.
    MKMain::GameState = GameState::MainMenu;
    DrawFrame();
    EXPECT_TRUE(TextsOf("3").empty()) << "only in play";
    EXPECT_TRUE(SpritesOf(m_Log, "p1 icon").empty());
    Game::Ruleset::mp_P1IconFade = fade1;
    Game::Ruleset::mp_P2IconFade = fade2;
}

TEST_F(HudFrame, ASpecialLevelShowsItsScoreAndTimersInAnyStateTheShortTimerOnlyInASession)
{
    Game::Level* level = Game::Level::New();
    level->SpecialLevel = true;
    Game::Ruleset* rules = Game::Ruleset::New();
    rules->Special_strScore = S("420");
    rules->Special_strMinutes = S("2");
    rules->Special_strSeconds = S("07");
    rules->Special_strTenths = S("35");
    rules->mp_strColon = S(":");
    rules->Special_vecScore = Vector2(500.0f, 30.0f);
    // Both timers use this position, which is why the check further down expects 620 for either of
    // them.
    rules->Special_vecTimer = Vector2(620.0f, 30.0f);
    level->Ruleset = rules;
    Game::MKIngame::LevelCurrent = level;
    MKMain::GameState = GameState::MainMenu;

    struct Case
    {
        const char* what;
        bool score;
        bool longTimer;
        bool shortTimer;
        bool session;
        std::vector<std::string> shown;
    };

    // The long timer joins minutes, colon and seconds into "2:07"; the short one joins seconds,
    // colon and the third field into "07:35". Only the short one also needs a session to exist.
    const Case cases[] = {
        {"nothing enabled", false, false, false, true, {}},
        {"the score", true, false, false, false, {"420"}},
        {"minutes and seconds", false, true, false, false, {"2:07"}},
        {"seconds and hundredths need the session", false, false, true, false, {}},
        {"seconds and hundredths", false, false, true, true, {"07:35"}},
        {"all three", true, true, true, true, {"420", "2:07", "07:35"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rules->Special_ScoreEnable = c.score;
        rules->Special_TimerLongEnabled = c.longTimer;
        rules->Special_TimerShortEnabled = c.shortTimer;
        MKMain::MKIngame = c.session ? Game::MKIngame::New() : nullptr;
        DrawFrame();
        for (const char* text : {"420", "2:07", "07:35"})
        {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), text) != c.shown.end();
            const std::vector<DrawRecord> drawn = TextsOf(text);
            // A shown text has its eight outline copies and itself; a hidden one must leave no
            // record at all, not even a copy.
            EXPECT_EQ(drawn.size(), expected ? 9u : 0u) << text;
            // EXPECT_EQ does not stop the test, so the size is checked again before record 8 is
            // read.
            if (expected && drawn.size() == 9u)
            {
                EXPECT_EQ(drawn[8].fontSize, 48);
                EXPECT_FLOAT_EQ(drawn[8].color[0], MKHUD::cWhite.r);
                EXPECT_FLOAT_EQ(drawn[0].color[0], MKHUD::cBlack.r);
                EXPECT_EQ(drawn[8].position[0], std::string(text) == "420" ? 500.0f : 620.0f);
            }
        }
    }
}

TEST_F(HudFrame, TheTimingOverlayCountsFramesAndRefreshesItsFiguresOnceASecond)
{
    // The line is put together from four strings: this label, the time figure, the particle label
    // and the particle figure. With "?" for both figures it reads "ms ? particles ?" until the
    // first refresh.
    MKHUD::strFPS = S("ms ");
    MKHUD::strParticlesMsg = S(" particles ");
    MKHUD::strParticlesActive = S("?");
    m_Hud->ShowFPSframesstring = S("?");
    Game::MKIngame::vec64 = Vector2(64.0f, 64.0f);
    const int32_t active = Game::ParticleManager::TotalParticlesActive;
    Game::ParticleManager::TotalParticlesActive = 17;
    // Reset so that the time figure is a known 0 and not what an earlier test left on the
    // stopwatch.
    Game::ParticleManager::Watch.Reset();

    DrawFrame();
    EXPECT_TRUE(TextsOf("ms ? particles ?").empty()) << "off until asked for";
    m_Hud->ShowFPS = true;
    // Each frame is 0.3 s of plain time, 0.15 s of game time: the seventh passes one second.
    MKMain::GT = 0.5f;
    for (int32_t frame = 1; frame <= 6; ++frame)
    {
        Step(0.3f);
        DrawFrame();
        // The old figures stay on screen for six frames, 6 * 0.15 = 0.9 seconds, while the frame
        // counter goes up by one each time.
        ASSERT_EQ(TextsOf("ms ? particles ?").size(), 1u) << "frame " << frame;
        EXPECT_EQ(m_Hud->ShowFPSframes, frame);
    }
    Step(0.3f);
    DrawFrame();
    // A stopwatch nobody started reads 0.
    const std::vector<DrawRecord> shown = TextsOf("ms 0 particles 17");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].position[0], 64.0f);
    EXPECT_EQ(shown[0].fontSize, 36);
    // The seventh frame reaches 1.05 seconds: its count is kept for display and counter and timer
    // restart from 0, without carrying over the 0.05 left.
    EXPECT_EQ(m_Hud->ShowFPSframesDisplay, 7);
    EXPECT_EQ(m_Hud->ShowFPSframes, 0);
    EXPECT_EQ(m_Hud->ShowFPStimer, 0.0f);
    Game::ParticleManager::TotalParticlesActive = active;
}
} // namespace

namespace
{
TEST_F(HudFrame, AMessageBlurIsRenderedAloneAndShownWhileThePointerStaysOnIt)
{
    CaptureReports([&] { m_MainCamera->Start(); });
    Managed::String* key = Managed::InternString(Game::XNAGame::kIsMobileKey);
    VorlaEngine::PlayerPrefs::SetInt(key, 0);
    Message* play = Shown("Play", MKMain::Font36, MKHUD::cWhite, Vector2(300.0f, 200.0f));
    play->isClickable = true;
    // The clickable area is 120 by 40 from the message's position, so it spans 300 to 420 and 200
    // to 240. The pointer at (320, 220) is inside and (900, 600) is outside.
    play->clickXY = Game::Point(120, 40);
    play->OutlineEnabled = true;
    play->OutlineOffset = 1.0f;
    play->OutlineColor = MKHUD::cBlack;
    // Counts the full-screen quads drawn before the first record of the message's text. A blur
    // drawn after it would lie on top and is not counted.
    const auto quadsBeforeText = [&]
    {
        size_t quads = 0;
        for (const DrawRecord& r : m_Log.Last())
        {
            if (r.kind == DrawRecord::Kind::Text && r.text == "Play")
            {
                break;
            }
            quads += r.kind == DrawRecord::Kind::FullScreenQuad ? 1 : 0;
        }
        return quads;
    };

    // The blur batch holds the message alone: its outline copies, then its text.
    m_Log.NextFrame();
    m_Hud->DrawBlur(play);
    m_Log.NextFrame();
    ASSERT_FALSE(m_Log.Last().empty());
    // The render is one complete batch of its own, so it does not mix with sprites of the HUD's
    // ordinary drawing.
    EXPECT_EQ(m_Log.Last().front().kind, DrawRecord::Kind::Begin);
    EXPECT_EQ(m_Log.Last().back().kind, DrawRecord::Kind::End);
    const std::vector<DrawRecord> copies = TextsOf("Play");
    ASSERT_EQ(copies.size(), 9u);
    EXPECT_FLOAT_EQ(copies[0].color[0], MKHUD::cBlack.r);
    EXPECT_EQ(copies[8].position[0], 300.0f);
    ASSERT_NE(m_Hud->rtMsgBlur, nullptr);
    // The HUD remembers whose blur the texture holds; the frames below use it for this message.
    EXPECT_EQ(m_Hud->msgOldBlur, play);
    EXPECT_EQ(m_Texter->get_AvailableText(), 0) << "the pool is cleared after the render";

    MKMain::MousePoint = Game::Point(320, 220);
    DrawFrame();
    EXPECT_EQ(quadsBeforeText(), 1u) << "under the pointer the blur lies under the message";
    MKMain::MousePoint = Game::Point(900, 600);
    DrawFrame();
    EXPECT_EQ(quadsBeforeText(), 0u);

    // With the glow the text is blurred in white whatever the glow showed last, and the glow is
    // switched off again once the HUD has drawn.
    auto* cameraObject = dynamic_cast<Vorla::GameObject*>(NativeOf(m_MainCamera->get_gameObject()));
    ASSERT_NE(cameraObject, nullptr);
    Game::SelectionGlow* glow = AddScript<Game::SelectionGlow>(*cameraObject);
    ASSERT_NE(glow, nullptr);
    Game::SelectionGlow::Instance = glow;
    // Some colour other than white, so that finding white afterwards shows that DrawBlur has set
    // it.
    glow->GlowColor = MKHUD::cYellow;
    VorlaEngine::RenderTexture* blurred = m_Hud->rtMsgBlur;
    // The test device has no blur shader: the glow reports its missing material.
    CaptureReports([&] { m_Hud->DrawBlur(play); });
    EXPECT_EQ(glow->GlowColor, MKHUD::cWhite);
    EXPECT_EQ(glow->texTemporary, blurred);
    EXPECT_EQ(m_Hud->rtMsgBlur, blurred) << "made once";
    // Switched on by hand, so that the check after the frame shows that drawing the HUD turns it
    // off.
    glow->set_enabled(true);
    DrawFrame();
    EXPECT_FALSE(glow->get_enabled());

    // A mobile build has no blur.
    VorlaEngine::PlayerPrefs::SetInt(key, 1);
    Message* other = Shown("Other", MKMain::Font36, MKHUD::cWhite, Vector2(300.0f, 400.0f));
    m_Log.NextFrame();
    m_Hud->DrawBlur(other);
    m_Log.NextFrame();
    // Not even an empty batch is opened, and the remembered message is still the earlier one, so
    // the call returned before doing anything.
    EXPECT_TRUE(m_Log.Last().empty());
    EXPECT_EQ(m_Hud->msgOldBlur, play);
    Game::SelectionGlow::Instance = nullptr;
}
} // namespace

namespace
{
TEST_F(HudFrame, TheEditorsTextBoxesKeepTheTypedTextOnOkayOrReturnAndDropItOnCancel)
{
    using Game::GUIWrapper;
    using Game::MKLevelEditor;
    MKLevelEditor::mboxInputLevelName =
        Game::MessageBox::New(S("Name the level"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 480, 320);
    MKLevelEditor::mboxInputText =
        Game::MessageBox::New(S("Type the text"), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 480, 320);
    enum class Answer
    {
        Okay,
        Return,
        Cancel,
        Close,
    };

    struct Case
    {
        const char* what;
        bool nameBox;
        Answer answer;
        bool kept;
    };

    // Okay and Return keep the typed text; Cancel and Close drop it. Both boxes go through the
    // same answers, because each stores into a string of its own.
    const Case cases[] = {
        {"name, okay", true, Answer::Okay, true},      {"name, return", true, Answer::Return, true},
        {"name, cancel", true, Answer::Cancel, false}, {"text, okay", false, Answer::Okay, true},
        {"text, return", false, Answer::Return, true}, {"text, cancel", false, Answer::Cancel, false},
        {"text, close", false, Answer::Close, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both strings get the same known value before each case, so a text stored in the wrong
        // one shows up as a change.
        MKLevelEditor::strLevelName = S("before");
        MKLevelEditor::strTextEntry = S("before");
        MKLevelEditor::NLwaitingOnText = true;
        MKLevelEditor::NLstartingNewLevel = true;
        GUIWrapper::TextEntry = S("typed");
        GUIWrapper::bDrawNewLevelTextInput = true;
        Game::MessageBox* box = c.nameBox ? MKLevelEditor::mboxInputLevelName : MKLevelEditor::mboxInputText;
        MKHUD::set_CurrentMessageBox(box);
        // Exactly one of these four flags is set per case. Return is no button: it reaches the HUD
        // through the text wrapper's own flag.
        MKHUD::OkayButton->WasClicked = c.answer == Answer::Okay;
        MKHUD::CancelButton->WasClicked = c.answer == Answer::Cancel;
        MKHUD::CloseButton->WasClicked = c.answer == Answer::Close;
        GUIWrapper::RetrieveTextWithReturn = c.answer == Answer::Return;
        Step(0.016f);
        // Clicks are cleared here before the checks, so the flag of one case cannot answer the
        // next case's box.
        MKHUD::OkayButton->WasClicked = MKHUD::CancelButton->WasClicked = MKHUD::CloseButton->WasClicked = false;

        EXPECT_EQ(MKHUD::CurrentMessageBox, nullptr);
        EXPECT_FALSE(box->get_Visible());
        EXPECT_FALSE(GUIWrapper::bDrawNewLevelTextInput) << "the field is closed";
        EXPECT_FALSE(GUIWrapper::RetrieveTextWithReturn);
        Managed::String* stored = c.nameBox ? MKLevelEditor::strLevelName : MKLevelEditor::strTextEntry;
        EXPECT_EQ(Managed::ToUtf8(stored), c.kept ? "typed" : "before");
        Managed::String* other = c.nameBox ? MKLevelEditor::strTextEntry : MKLevelEditor::strLevelName;
        EXPECT_EQ(Managed::ToUtf8(other), "before") << "the other box's text is untouched";
        if (!c.nameBox)
        {
            EXPECT_FALSE(MKLevelEditor::NLwaitingOnText);
        }
        // The condition is false just for the name box with its text dropped. A text box leaves
        // the new-level flow running whichever way it is answered.
        EXPECT_EQ(MKLevelEditor::NLstartingNewLevel, !(c.nameBox && !c.kept)) << "only a cancelled name stops it";
    }
    MKLevelEditor::mboxInputLevelName = nullptr;
    MKLevelEditor::mboxInputText = nullptr;
    MKLevelEditor::strLevelName = nullptr;
    MKLevelEditor::strTextEntry = nullptr;
    MKLevelEditor::NLwaitingOnText = false;
    MKLevelEditor::NLstartingNewLevel = false;
    GUIWrapper::ResetStatics();
}
} // namespace
