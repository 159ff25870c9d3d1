// The credits roll and the text entry overlay, on the scene generation's game scene and on credits
// canvases the tests build to the sizes they need.
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/CreditLines.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using Edge = VorlaEngine::RectTransform::Edge;

// Key codes fed to the scripted input. Return and the keypad's Enter are separate codes, and the
// entry test confirms with each of them.
constexpr int32_t kReturn = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kKeypadEnter = 271;

// A null string becomes "<null>", which keeps null out of ToUtf8 and lets a failed comparison tell
// null apart from an empty text.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// The text entry's caller: counts the two messages.
class EntryCaller : public VorlaEngine::MonoBehaviour
{
public:
    // The counts are static so that a test can read them without the component. They outlive a
    // test for the same reason, so SetUp sets them back to zero.
    static inline int32_t s_Confirmed = 0;
    static inline int32_t s_Canceled = 0;

    void Confirmed() { ++s_Confirmed; }

    void Canceled() { ++s_Canceled; }
};

// Registration happens during static initialisation, before a test runs. The names given here are
// the strings the tests pass to ResolveWith, so renaming one means changing both places.
Managed::Class* const s_EntryCaller = Managed::ClassBuilder<EntryCaller>("GameTests.dll", "GameTest", "EntryCaller")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Method<&EntryCaller::Confirmed>("Confirmed")
                                          .Method<&EntryCaller::Canceled>("Canceled")
                                          .Register();

// The keyboard layer as the player's scripted input reaches it: one text, open or not.
struct ScriptedKeyboard
{
    // Static because the lambdas in Functions capture nothing and can reach no other state. The
    // values survive from test to test, so a test that depends on one sets it before the overlay
    // is shown.
    static inline std::string text;
    static inline bool open = false;
    static inline bool finished = false;
    static inline bool cancelled = false;

    static OnScreenKeyboardFunctions Functions()
    {
        OnScreenKeyboardFunctions functions;
        // A null initial text is turned into an empty one, since a std::string cannot be assigned
        // from null. The flags `finished` and `cancelled` are left as they are, so a stale value
        // would still be seen after opening.
        functions.open = [](int32_t, bool, bool, bool, bool, const char* initial, const char*)
        {
            text = initial != nullptr ? initial : "";
            open = true;
        };
        // Closing lowers only the open flag. The text stays and getText still returns it
        // afterwards.
        functions.close = []
        {
            open = false;
        };
        functions.setText = [](const char* value)
        {
            text = value;
        };
        functions.getText = [](std::string& value)
        {
            value = text;
        };
        functions.active = []
        {
            return open;
        };
        // Done and cancelled are reported separately: a cancelled close has both flags set, a
        // confirmed one only `finished`.
        functions.done = []
        {
            return finished;
        };
        functions.canceled = []
        {
            return cancelled;
        };
        return functions;
    }
};

class FrontOverlays : public SceneTesting::ScenePlayFixture
{
protected:
    // The base SetUp comes first because it provides the scene that `entry` and `credits` are
    // taken from. A failed ASSERT here makes gtest skip the test body, so the tests use both
    // pointers without checking them again.
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        EntryCaller::s_Confirmed = EntryCaller::s_Canceled = 0;
        RunFrames(1);
        entry = m_Scene.textEntry;
        credits = m_Scene.credits;
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(credits, nullptr);
        caller = NewObject("Caller")->AddComponent<EntryCaller>();
    }

    // Resets the static state that would otherwise reach the next test. The keyboard is destroyed
    // while the functions it was opened with are still installed; only then does an empty table
    // replace them, and the scene goes last.
    void TearDown() override
    {
        CamTransition::IsTransitioning = false;
        if (VorlaEngine::UI::InputField::m_Keyboard != nullptr)
        {
            VorlaEngine::UI::InputField::m_Keyboard->Destroy();
            VorlaEngine::UI::InputField::m_Keyboard = nullptr;
        }
        SetOnScreenKeyboardFunctions(OnScreenKeyboardFunctions());
        ScenePlayFixture::TearDown();
    }

    // Allocation and construction are two steps, and the object is usable only after Construct.
    // The RectTransform is added before the transform is first read, which is what allows callers
    // to cast get_transform() to RectTransform.
    static GameObject* NewObject(const char* name, GameObject* parent = nullptr)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        object->AddComponent<RectTransform>();
        if (parent != nullptr)
        {
            object->get_transform()->SetParent(parent->get_transform(), false);
        }
        return object;
    }

    // Only queues the key: down in the next frame to run, up in the one after. The caller has to
    // run the frames; RunFrames(1) delivers the press alone and leaves the release for a later
    // run.
    void Press(int32_t key) { m_Input.KeyDown(FramesRun(), key).KeyUp(FramesRun() + 1, key); }

    // Replaces the field's whole text directly, with no key events. After a Show with "Old",
    // Type("My level") leaves "My level" and not the two joined.
    void Type(const std::string& text) { entry->myInput->set_text(Managed::NewString(text)); }

    // A credits canvas whose visible area is `areaHeight` high and whose template is `lineHeight`
    // high, started.
    Credits* NewCredits(float areaHeight, float lineHeight = 64.0f)
    {
        GameObject* root = NewObject("Credits Test Canvas");
        // The root stays inactive while the canvas is put together, so that the Credits component
        // does not start before its template, area and panel are assigned.
        root->SetActive(false);
        root->AddComponent<VorlaEngine::Canvas>()->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceOverlay);
        GameObject* area = NewObject("Area", root);
        auto* areaRect = static_cast<RectTransform*>(area->get_transform());
        areaRect->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, areaHeight);
        areaRect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, 800.0f);
        GameObject* panel = NewObject("Panel", area);
        auto* panelRect = static_cast<RectTransform*>(panel->get_transform());
        // The 10 units are only a starting height; the roll sizes the panel to its rows when it
        // starts.
        panelRect->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, 10.0f);
        panelRect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, 800.0f);
        GameObject* line = NewObject("Template", area);
        auto* lineRect = static_cast<RectTransform*>(line->get_transform());
        lineRect->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, lineHeight);
        lineRect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, 800.0f);
        auto* roll = root->AddComponent<Credits>();
        roll->TextTemplate = line->AddComponent<VorlaEngine::UI::Text>();
        roll->ScrollArea = areaRect;
        roll->ScrollPanel = panelRect;
        root->SetActive(true);
        // The roll builds its lines as it starts, so one frame has to pass before a test may read
        // ListCredits.
        RunFrames(1);
        return roll;
    }

    // The height of the line's top edge relative to its anchor, negative downwards. The anchored
    // position is that of the pivot, so the part of the rect above the pivot is added: 64 high
    // with pivot 0.5 at y -96 gives -96 + 32 = -64, the second row.
    static float Top(VorlaEngine::UI::Text* line)
    {
        auto* rect = static_cast<RectTransform*>(line->get_transform());
        return rect->get_anchoredPosition().y + rect->get_rect().height() * (1.0f - rect->get_pivot().y);
    }

    TextEntry* entry = nullptr;
    Credits* credits = nullptr;
    EntryCaller* caller = nullptr;
};

TEST_F(FrontOverlays, TheCreditsStartBelowTheAreaAndAPartnerSharesItsRow)
{
    Credits* roll = NewCredits(700.0f);
    ASSERT_NE(roll->ListCredits, nullptr);
    // Ten rows of 64 reach 640 and still end inside the area of 700; eleven reach 704, so the
    // first text starts just below the visible part.
    constexpr int32_t kLeading = 11;
    const int32_t authored = int32_t(std::size(CreditLines::kLines));
    ASSERT_EQ(roll->ListCredits->Count(), kLeading + authored);
    int32_t rights = 0;
    for (const CreditLines::Line& line : CreditLines::kLines)
    {
        // Lines placed on the right take no row of their own, so they are counted here to be taken
        // off the number of rows.
        rights += line.place == CreditLines::Place::Right ? 1 : 0;
    }
    // With no right line in the table, the checks on shared rows below would pass without testing
    // anything.
    ASSERT_GT(rights, 0);
    // iSpaces counts rows, not lines. Five authored lines with two of them on the right, for
    // example, would give 11 + 5 - 2 = 14 rows and a panel 896 high.
    EXPECT_EQ(roll->iSpaces, kLeading + authored - rights);
    EXPECT_FLOAT_EQ(roll->ScrollPanel->get_rect().height(), 64.0f * float(roll->iSpaces));
    for (int32_t k = 0; k < kLeading; ++k)
    {
        EXPECT_FALSE((*roll->ListCredits)[k]->get_enabled()) << "blank row " << k;
    }
    EXPECT_TRUE((*roll->ListCredits)[kLeading]->get_enabled());
    EXPECT_FLOAT_EQ(Top((*roll->ListCredits)[kLeading]), -64.0f * kLeading);

    // Rows down the panel: a right line sits on the row of the line before it.
    int32_t row = 0;
    // `row` is the next free row. A line on the left at row 11 moves it to 12; a right line after
    // it uses 12 - 1 = 11 and leaves it at 12. The alignment is what marks a right line once it is
    // built.
    for (int32_t j = 0; j < roll->ListCredits->Count(); ++j)
    {
        VorlaEngine::UI::Text* line = (*roll->ListCredits)[j];
        const bool right = line->get_alignment() == VorlaEngine::TextAnchor::MiddleRight;
        const int32_t used = right ? row - 1 : row;
        EXPECT_FLOAT_EQ(Top(line), -64.0f * float(used)) << "line " << j;
        EXPECT_EQ(line->get_transform()->get_parent(), roll->ScrollPanel);
        row = used + 1;
    }
    // The walk over the lines has to end at the row count that the panel's height was derived
    // from.
    EXPECT_EQ(row, roll->iSpaces);
    EXPECT_FALSE(roll->TextTemplate->get_enabled());
    EXPECT_FALSE(roll->Canvas->get_enabled()) << "hidden until begun";
}

// A template of height 0 gives no row height to fill the area with. The roll is expected to report
// this, keep an empty list rather than a null one, and disable itself.
TEST_F(FrontOverlays, AFlatTemplateIsReportedAndBuildsNothing)
{
    Credits* roll = nullptr;
    const std::string reports = CaptureReports([&] { roll = NewCredits(700.0f, 0.0f); });
    EXPECT_NE(reports.find("no height"), std::string::npos) << reports;
    EXPECT_EQ(roll->ListCredits->Count(), 0);
    EXPECT_FALSE(roll->get_enabled());
}

TEST_F(FrontOverlays, TheRollScrollsATenthOfTheCanvasPerSecondAndEscapeLeavesForTheMenu)
{
    // A canvas 1000 high makes a tenth of it 100 units, the distance checked below. The harness
    // screen and the render manager's window are set together so that both give the same size.
    GameTesting::HarnessScreen::height = 1000;
    SetRenderManagerWindowRect(0, 0, 1280, 1000);
    // The menu is turned off first, so that finding it enabled later can only come from leaving
    // the credits.
    m_Scene.mainMenu->set_enabled(false);
    credits->Begin();
    const Vector2 top = credits->ScrollPanel->get_anchoredPosition();
    EXPECT_EQ(top, credits->vecStoredAnchorPos);
    // The shown canvas takes the screen's size at its next frame.
    RunFrames(1);
    ASSERT_FLOAT_EQ(credits->rtDefault->get_rect().height(), 1000.0f);
    // Measured after the frame that resized the canvas, because the speed depends on the canvas
    // height.
    const float before = credits->ScrollPanel->get_anchoredPosition().y;
    RunFrames(60);
    // Sixty frames make one second here. The tolerance takes up the rounding of sixty small steps.
    EXPECT_NEAR(credits->ScrollPanel->get_anchoredPosition().y - before, 100.0f, 0.01f);
    GameTesting::HarnessScreen::height = 720;
    SetRenderManagerWindowRect(0, 0, 1280, 720);

    // The press and its release both pass while the flag is set, so the key has to go down anew
    // for the second attempt.
    CamTransition::IsTransitioning = true;
    Press(kEscape);
    RunFrames(2);
    EXPECT_TRUE(credits->get_enabled()) << "ignored during a transition";
    EXPECT_FALSE(m_Scene.mainMenu->get_enabled());

    CamTransition::IsTransitioning = false;
    Press(kEscape);
    // One frame is enough for the press to act. Its release falls into the longer run below.
    RunFrames(1);
    EXPECT_FALSE(credits->get_enabled());
    EXPECT_TRUE(m_Scene.mainMenu->get_enabled());

    RunFrames(120);
    // The earlier scrolling left the panel away from its stored position, so Begin has to put it
    // back and not merely show the canvas.
    credits->Begin();
    EXPECT_EQ(credits->ScrollPanel->get_anchoredPosition(), top) << "from the top again";
}

TEST_F(FrontOverlays, TheLastLevelsButtonRollsTheCredits)
{
    // The component is given no reference to the credits; it has to reach the scene's own roll by
    // itself.
    QuitLevel* quit = NewObject("Quit")->AddComponent<QuitLevel>();
    quit->HandleLastLevel();
    EXPECT_TRUE(credits->Canvas->get_enabled());
    EXPECT_TRUE(credits->get_enabled());
}

TEST_F(FrontOverlays, EnterAndEscapeInOneFrameConfirmThenCloseEmptyAndEscapeAloneCancels)
{
    entry->Show(Managed::NewString("Old"));
    entry->ResolveWith(caller, Managed::NewString("Confirmed"), Managed::NewString("Canceled"));
    EXPECT_TRUE(entry->myCanvas->get_enabled());
    EXPECT_EQ(Utf8(entry->myInput->get_text()), "Old");
    // The displayed text is the input's second child. It is read without running a frame, so Show
    // has to update it at once and not only the field's value.
    auto* shown = entry->myInput->get_transform()->GetChild(1)->GetComponent<VorlaEngine::UI::Text>();
    EXPECT_EQ(Utf8(shown->get_text()), "Old");
    EXPECT_EQ(VorlaEngine::EventSystems::EventSystem::get_current()->get_currentSelectedGameObject(),
              entry->myInput->get_gameObject());
    Type("My level");
    // Both keys go down in one frame. The confirm completes first and uses up the receiver, so the
    // completion from Escape has nobody left to tell: one confirmed, none cancelled.
    m_Input.KeyDown(FramesRun(), kReturn).KeyDown(FramesRun(), kEscape);
    RunFrames(1);
    EXPECT_EQ(Utf8(entry->Text), "My level");
    EXPECT_EQ(EntryCaller::s_Confirmed, 1);
    EXPECT_EQ(EntryCaller::s_Canceled, 0) << "the second completion has no receiver";
    EXPECT_FALSE(entry->myCanvas->get_enabled());
    // Both keys are released in a frame of their own, so that the next Escape counts as a new
    // press.
    m_Input.KeyUp(FramesRun(), kReturn).KeyUp(FramesRun(), kEscape);
    RunFrames(1);

    entry->Show(Managed::NewString("Other"));
    // A completion uses up the receiver, so it is registered again after each Show that should
    // send a message.
    entry->ResolveWith(caller, Managed::NewString("Confirmed"), Managed::NewString("Canceled"));
    Type("Discarded");
    Press(kEscape);
    RunFrames(2);
    // Text holds the result of the last confirm. "Discarded" reached only the input field and was
    // never taken over.
    EXPECT_EQ(Utf8(entry->Text), "My level") << "a cancel keeps the text";
    EXPECT_EQ(EntryCaller::s_Canceled, 1);
    EXPECT_EQ(EntryCaller::s_Confirmed, 1);

    entry->Show(Managed::NewString(""));
    entry->ResolveWith(caller, Managed::NewString("Confirmed"), Managed::NewString("Canceled"));
    Type("Keypad");
    Press(kKeypadEnter);
    RunFrames(2);
    EXPECT_EQ(Utf8(entry->Text), "Keypad");
    // The counts run on through the test: one confirm by Return and one by the keypad.
    EXPECT_EQ(EntryCaller::s_Confirmed, 2);
}

TEST_F(FrontOverlays, TheOverlayBlocksOnlyWhatWasOpenAndGivesEverythingBack)
{
    auto raycaster = [](VorlaEngine::Canvas* canvas)
    {
        return canvas->GetComponent<VorlaEngine::UI::GraphicRaycaster>();
    };
    // Three canvases cover the states the overlay can meet: canvas and raycaster on, both off, and
    // canvas on with its raycaster off. Only the first has something to block and to give back.
    GameObject* shownObject = NewObject("Shown canvas");
    auto* shownCanvas = shownObject->AddComponent<VorlaEngine::Canvas>();
    shownObject->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    GameObject* hiddenObject = NewObject("Hidden canvas");
    auto* hiddenCanvas = hiddenObject->AddComponent<VorlaEngine::Canvas>();
    hiddenObject->AddComponent<VorlaEngine::UI::GraphicRaycaster>()->set_enabled(false);
    hiddenCanvas->set_enabled(false);
    GameObject* mutedObject = NewObject("Muted canvas");
    auto* mutedCanvas = mutedObject->AddComponent<VorlaEngine::Canvas>();
    mutedObject->AddComponent<VorlaEngine::UI::GraphicRaycaster>()->set_enabled(false);
    auto* suspended = NewObject("Suspended")->AddComponent<EntryCaller>();

    struct Case
    {
        const char* what;
        // Null means that ResolveWith is not called at all, so the entry completes without a
        // receiver.
        const char* confirm;
    };

    for (const Case& c : {Case{"no receiver", nullptr}, Case{"an empty name", ""}})
    {
        SCOPED_TRACE(c.what);
        // Registered in each pass because a registration holds for one show only.
        entry->SuspendWhenShown(suspended);
        entry->Show(Managed::NewString("x"));
        if (c.confirm != nullptr)
        {
            entry->ResolveWith(caller, Managed::NewString(c.confirm), Managed::NewString(""));
        }
        // The blocking is checked before a frame has run, so it has to happen inside Show or
        // ResolveWith.
        EXPECT_FALSE(raycaster(shownCanvas)->get_enabled());
        EXPECT_FALSE(suspended->get_enabled());
        Press(kReturn);
        // The second frame releases Return, so that the next pass starts with the key up.
        RunFrames(2);
        EXPECT_FALSE(entry->myCanvas->get_enabled());
        EXPECT_TRUE(raycaster(shownCanvas)->get_enabled());
        EXPECT_FALSE(hiddenCanvas->get_enabled());
        EXPECT_FALSE(raycaster(hiddenCanvas)->get_enabled());
        EXPECT_TRUE(mutedCanvas->get_enabled());
        EXPECT_FALSE(raycaster(mutedCanvas)->get_enabled()) << "a raycaster that was off stays off";
        EXPECT_TRUE(suspended->get_enabled());
        EXPECT_EQ(EntryCaller::s_Confirmed + EntryCaller::s_Canceled, 0);
    }

    // Registered only before the first show: the second leaves it running.
    suspended->set_enabled(true);
    entry->SuspendWhenShown(suspended);
    entry->Show(Managed::NewString("1"));
    // Completing directly needs neither key nor frame. It also has to turn `suspended` back on, or
    // the check after the second show would fail.
    entry->Complete(true);
    entry->Show(Managed::NewString("2"));
    EXPECT_TRUE(suspended->get_enabled());
    entry->Complete(true);
}

TEST_F(FrontOverlays, TextFromTheKeyboardLayerLandsInTheFieldRightAfterShow)
{
    // Installed before Show, so that the field opens the scripted keyboard.
    SetOnScreenKeyboardFunctions(ScriptedKeyboard::Functions());
    ScriptedKeyboard::open = false;
    entry->Show(Managed::NewString("Lvl"));
    entry->ResolveWith(caller, Managed::NewString("Confirmed"), Managed::NewString("Canceled"));
    // The field takes the focus at the end of the frame that showed it.
    RunFrames(1);
    ASSERT_TRUE(ScriptedKeyboard::open) << "the field opened the keyboard without a tap";
    m_Input.Type(FramesRun(), " 7");
    RunFrames(2);
    // The typed text lands behind the initial one: taking the focus must not replace "Lvl".
    EXPECT_EQ(Utf8(entry->myInput->get_text()), "Lvl 7");
    Press(kReturn);
    RunFrames(2);
    EXPECT_EQ(Utf8(entry->Text), "Lvl 7");
    EXPECT_EQ(EntryCaller::s_Confirmed, 1);
    EXPECT_FALSE(ScriptedKeyboard::open) << "the closed overlay lets the keyboard go";
}

// The on-screen keyboard keeps its Return and cancel keys to itself: its closing ends the entry, done
// with the typed text or cancelled.
TEST_F(FrontOverlays, TheOnScreenKeyboardClosingConfirmsOrCancelsTheEntry)
{
    SetOnScreenKeyboardFunctions(ScriptedKeyboard::Functions());
    // The order of the passes matters. The confirming pass leaves "Sign text" and one confirm, and
    // the cancelling pass then checks that neither has changed.
    for (const bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "done");
        // `finished` is still true from the pass before and would end the new entry as soon as its
        // keyboard opened.
        ScriptedKeyboard::open = ScriptedKeyboard::finished = ScriptedKeyboard::cancelled = false;
        entry->Show(Managed::NewString("Sign"));
        entry->ResolveWith(caller, Managed::NewString("Confirmed"), Managed::NewString("Canceled"));
        RunFrames(1);
        ASSERT_TRUE(ScriptedKeyboard::open);
        m_Input.Type(FramesRun(), cancel ? " dropped" : " text");
        RunFrames(2);
        // Both endings set `finished`; `cancelled` alone decides which message the caller gets.
        ScriptedKeyboard::finished = true;
        ScriptedKeyboard::cancelled = cancel;
        RunFrames(3);
        EXPECT_FALSE(entry->myCanvas->get_enabled());
        EXPECT_EQ(Utf8(entry->Text), "Sign text");
        EXPECT_EQ(EntryCaller::s_Confirmed, 1);
        EXPECT_EQ(EntryCaller::s_Canceled, cancel ? 1 : 0);
    }
    ScriptedKeyboard::finished = ScriptedKeyboard::cancelled = false;
}
} // namespace
