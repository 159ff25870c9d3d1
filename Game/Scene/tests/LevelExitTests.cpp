// The dialog box, the in-level pause, the level-end panel and the level exits on the scene
// generation's game scene, over levels the tests load or objects they put in the level container.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/PostProcessDraw.h"
#include "Game/Scene/Camera/PostProcessFinalize.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/LevelScreenSP.h"
#include "Game/Scene/Front/LoadLOTW.h"
#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Front/RestartLevel.h"
#include "Game/Scene/Front/RestartLevelEditor.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
// The playback speed the engine's animator under `animator` holds.
float AnimatorSpeed(VorlaEngine::Animator* animator)
{
    // The script object is resolved to its live engine counterpart first; with none, the result is
    // -1, which matches neither the paused speed 0 nor the running speed 1, so the expectation
    // fails instead of the program.
    const auto* native =
        dynamic_cast<const ::Animator*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(animator)));
    return native != nullptr ? native->GetSpeed() : -1.0f;
}

using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;

constexpr int32_t kEscape = 27;
constexpr int32_t kRestartKey = 114;

// A null string becomes readable text, so a failed comparison prints a difference and does not
// dereference null.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// A level behaviour that counts its updates; the second kind keeps running through the pause.
class CountingBehaviour : public VorlaEngine::MonoBehaviour
{
public:
    // Tests compare two readings of this count taken some frames apart, so the starting value does
    // not matter.
    int32_t Updates;

    void Update() { ++Updates; }
};

// Has no code of its own: what sets it apart is the IDontPause interface in its registration
// below.
class UnpausedBehaviour : public CountingBehaviour
{
};

// Registration runs during static initialisation, before any test. Objects in one source are
// initialised from top to bottom, so the parent class is registered before the class derived from
// it.
Managed::Class* const s_Counting =
    Managed::ClassBuilder<CountingBehaviour>("GameTests.dll", "GameTest", "CountingBehaviour")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&CountingBehaviour::Updates>("Updates")
        .Method<&CountingBehaviour::Update>("Update")
        .Register();
Managed::Class* const s_Unpaused =
    Managed::ClassBuilder<UnpausedBehaviour>("GameTests.dll", "GameTest", "UnpausedBehaviour")
        .Parent<CountingBehaviour>()
        .Implements<IDontPause>()
        .Register();

// Without critters the single-player rules would end the level at once; the pause tests add their
// own rules where they need them.
std::string EmptyLevelText(const char* name = "Exits")
{
    // The multiplayer ruleset is what keeps a level without critters running. The name is inserted
    // without escaping, so it must not contain characters special to XML, such as an ampersand.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                       "  <RulesetType>Multiplayer</RulesetType>\n  <Name>";
    text.append(name);
    text.append("</Name>\n  <LevelStyle>Desert</LevelStyle>\n  <ListAllObjects></ListAllObjects>\n</Level>\n");
    return text;
}

// Shared helpers for making objects, pressing keys and tapping. It has no members of its own; what
// it must look after are the static transition and loading flags, which outlive a single test.
class LevelExits : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        // The frame runs before the flag is cleared, so a transition begun during that frame
        // cannot hold up the test's own keys and exits.
        RunFrames(1);
        CamTransition::IsTransitioning = false;
    }

    void TearDown() override
    {
        // Several tests set these statics by hand, and a failed ASSERT leaves the test before it
        // can reset them. Clearing them here keeps that from reaching the next test.
        CamTransition::IsTransitioning = false;
        LevelLoader::bLoadingLevel = false;
        ScenePlayFixture::TearDown();
    }

    static GameObject* NewObject(const char* name, VorlaEngine::Transform* parent = nullptr)
    {
        // Allocation and construction are separate steps for managed objects: the memory comes
        // first, then Construct runs on it with the name. Nothing may use the object in between.
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        if (parent != nullptr)
        {
            object->get_transform()->SetParent(parent, false);
        }
        return object;
    }

    static VorlaEngine::Canvas* NewCanvas(const char* name, bool raycaster)
    {
        GameObject* object = NewObject(name);
        object->AddComponent<VorlaEngine::RectTransform>();
        auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
        // A canvas made without a raycaster must not be passed to RaycasterOn.
        if (raycaster)
        {
            object->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
        }
        return canvas;
    }

    static bool RaycasterOn(VorlaEngine::Canvas* canvas)
    {
        // Dereferences the component directly, so the canvas must have been made with a raycaster.
        return canvas->GetComponent<VorlaEngine::UI::GraphicRaycaster>()->get_enabled();
    }

    // Only schedules the key: down in the current frame, up in the next. Nothing happens until
    // frames run, which is why callers follow it with RunFrames(2), enough for both halves.
    void Press(int32_t key) { m_Input.KeyDown(FramesRun(), key).KeyUp(FramesRun() + 1, key); }

    // Asked of the loader at each call, because loading and quitting change which container is the
    // current one.
    VorlaEngine::Transform* Container() { return LevelLoader::Instance->LevelContainer; }

    PauseIngame* Pause() { return m_Scene.pause; }

    DialogBox* Dialog() { return m_Scene.dialog; }

    // An ASSERT in a helper returns from the helper alone: after a failed load the test is marked
    // as failed but its next lines still run.
    void LoadEmptyLevel() { ASSERT_TRUE(LoadText("Exits", EmptyLevelText())); }

    // A finger's tap at (x, y) in design pixels from the top left, lifted two frames later.
    void Tap(float x, float y)
    {
        // Finger positions count y from the bottom of a 720-high screen, so y is turned over: a
        // tap at y = 48 from the top becomes 672. The two frames between down and up let the press
        // be seen before the lift.
        Finger(7, Phase::Began, x, 720.0f - y);
        RunFrames(2);
        Finger(7, Phase::Ended, x, 720.0f - y);
        RunFrames(2);
    }

    // The pause menu's button of that name.
    GameObject* PauseMenuButton(const char* name)
    {
        // Gives null when the menu has no child of that name, so callers check before using it.
        VorlaEngine::Transform* found = m_Scene.pauseMenu->get_transform()->Find(Managed::NewString(name));
        return found != nullptr ? found->get_gameObject() : nullptr;
    }
};

// The dialog box

TEST_F(LevelExits, TheDialogSwitchesOffTheOpenCanvasesTouchesAndGivesBackExactlyThose)
{
    // Three canvases rather than one, so that handling only the first or last open canvas would
    // show.
    VorlaEngine::Canvas* menus[] = {NewCanvas("Menu A", true), NewCanvas("Menu B", true), NewCanvas("Menu C", true)};
    VorlaEngine::Canvas* later = NewCanvas("Later", true);
    // Off while the dialog opens, so Show has no reason to record its raycaster among those to
    // give back.
    later->set_enabled(false);
    RunFrames(1);

    Dialog()->Show(Managed::NewString("Hello"));
    EXPECT_TRUE(Dialog()->Canvas->get_enabled());
    for (VorlaEngine::Canvas* menu : menus)
    {
        EXPECT_FALSE(RaycasterOn(menu)) << Utf8(menu->get_name());
    }
    // Both switches are changed behind the open dialog. If Close turned on the raycaster of every
    // enabled canvas, instead of those Show had turned off, this one would come back on.
    later->set_enabled(true);
    later->GetComponent<VorlaEngine::UI::GraphicRaycaster>()->set_enabled(false);
    Dialog()->Close();
    EXPECT_FALSE(Dialog()->Canvas->get_enabled());
    for (VorlaEngine::Canvas* menu : menus)
    {
        EXPECT_TRUE(RaycasterOn(menu)) << Utf8(menu->get_name());
    }
    EXPECT_FALSE(RaycasterOn(later)) << "a canvas enabled while the dialog was open is not the dialog's";
    // A null object is an instance of nothing, not even of an interface.
    EXPECT_FALSE(Managed::IsInstanceOf(nullptr, Managed::ClassOf<IDontPause>()));
}

TEST_F(LevelExits, TheDialogHoldsARunningLevelOnceAndLeavesAPausedOneAlone)
{
    LoadEmptyLevel();
    // The hold can only be observed on a level that was running beforehand.
    ASSERT_FALSE(Pause()->IsPaused);

    // Shown twice, closed once: the level runs again.
    Dialog()->Show(Managed::NewString("First"));
    // The dialog pauses through the same component as the player does, so IsPaused reports both
    // kinds of pause.
    EXPECT_TRUE(Pause()->IsPaused);
    Dialog()->Show(Managed::NewString("Second"));
    EXPECT_TRUE(Pause()->IsPaused) << "a second Show only changes the text";
    EXPECT_EQ(Utf8(Dialog()->Text->get_text()), "Second");
    Dialog()->Show(Managed::NewString(""));
    EXPECT_EQ(Utf8(Dialog()->Text->get_text()), "Second") << "an empty text keeps the last";
    Dialog()->Close();
    // One Close is enough after three Shows: the hold is not counted, otherwise the level would
    // still be paused here.
    EXPECT_FALSE(Pause()->IsPaused);

    // Over the player's pause the level stays paused after the dialog.
    Pause()->Click();
    ASSERT_TRUE(Pause()->IsPaused);
    Dialog()->Show(Managed::NewString("Paused"));
    EXPECT_TRUE(Pause()->IsPaused);
    Dialog()->Close();
    // The dialog releases only a pause it made itself; ending the player's pause would set the
    // level going behind the open pause menu.
    EXPECT_TRUE(Pause()->IsPaused);
}

// While the box is open the level's signs make way, so its text never sits on one.
TEST_F(LevelExits, EscapeClosesTheDialogAndEndsThePendingSignDialogWhoseSignsMadeWayMeanwhile)
{
    LoadEmptyLevel();
    // Two signs, of which only the first is pending: hiding must reach the other one too, not just
    // the sign that was read.
    GameObject* sign = NewObject("Sign", Container());
    auto* picture = sign->AddComponent<VorlaEngine::SpriteRenderer>();
    InfoDialog* info = sign->AddComponent<InfoDialog>();
    GameObject* other = NewObject("Other Sign", Container());
    auto* otherPicture = other->AddComponent<VorlaEngine::SpriteRenderer>();
    other->AddComponent<InfoDialog>();
    // Set by hand in place of a touch on the sign; it marks the dialog as belonging to that sign
    // until the box closes.
    Input2::LastInfoDialog = info;
    Dialog()->Show(Managed::NewString("A sign"));
    // The signs' pictures follow the box on an update, so a frame is needed before they are looked
    // at.
    RunFrames(1);
    EXPECT_FALSE(picture->get_enabled());
    EXPECT_FALSE(otherPicture->get_enabled());
    Press(kEscape);
    RunFrames(2);
    EXPECT_FALSE(Dialog()->Canvas->get_enabled());
    // Closing must also clear the pending sign, or it would still count as being read.
    EXPECT_EQ(Input2::LastInfoDialog, nullptr);
    EXPECT_TRUE(Object::op_Implicit(sign)) << "the sign itself stays in the level";
    EXPECT_TRUE(picture->get_enabled());
    EXPECT_TRUE(otherPicture->get_enabled());
    // Escape is the pause key as well. The press that closes the box must not be taken a second
    // time as a pause.
    EXPECT_FALSE(Pause()->IsPaused);
}

// The default box closes on a tap anywhere, and not on the touch that opened it; a box with buttons
// of its own (the rate prompt's) leaves closing to them.
TEST_F(LevelExits, ATapClosesTheDefaultDialogButNotTheTouchThatOpenedItNorABoxWithButtons)
{
    LoadEmptyLevel();
    GameObject* sign = NewObject("Sign", Container());
    Input2::LastInfoDialog = sign->AddComponent<InfoDialog>();
    // The sign's own touch: down when the box opens, lifted later.
    Finger(7, Phase::Began, 320.0f, 410.0f);
    // The finger is down for a frame before Show, so the box opens with a touch already in
    // progress, as it does from a real sign.
    RunFrames(1);
    Dialog()->Show(Managed::NewString("A sign"));
    RunFrames(2);
    Finger(7, Phase::Ended, 320.0f, 410.0f);
    RunFrames(2);
    // An ASSERT, since the tap below proves nothing once the box is already closed.
    ASSERT_TRUE(Dialog()->IsOpen()) << "the opening touch does not close the box";
    EXPECT_TRUE(Pause()->IsPaused);

    // A fresh touch, both begun and ended while the box is open, far from where the first one was.
    Tap(100.0f, 650.0f);
    EXPECT_FALSE(Dialog()->IsOpen());
    EXPECT_EQ(Input2::LastInfoDialog, nullptr) << "the sign's pending dialog ends as with Escape";
    EXPECT_FALSE(Pause()->IsPaused);
    // One more frame, in case the tap is picked up late by something behind the box once the level
    // runs again.
    RunFrames(1);
    EXPECT_FALSE(Pause()->IsPaused) << "the closing tap is no pause";

    DialogBox* rate = m_Scene.rateDialog;
    ASSERT_NE(rate, nullptr);
    // No text is passed, because this part is about how the box closes and not about what it says.
    rate->Show(nullptr);
    RunFrames(1);
    Tap(640.0f, 150.0f);
    EXPECT_TRUE(rate->IsOpen());
    // Closed by code, since the tap left it open and its own buttons are not pressed here.
    rate->Close();
}

TEST_F(LevelExits, APrecachingDialogShowsForTwoFrameTimesAndLargeTextIsSixtyFourPointsMiddleLeft)
{
    VorlaEngine::Canvas* canvas = NewCanvas("Precache", false);
    GameObject* object = canvas->get_gameObject();
    // Inactive while the component is added and its fields are filled, so the box first runs with
    // its text, Precache and BestFit in place. With the object active, it could start with the
    // defaults.
    object->SetActive(false);
    auto* text = NewObject("Text", object->get_transform())->AddComponent<VorlaEngine::UI::Text>();
    auto* box = object->AddComponent<DialogBox>();
    box->Text = text;
    box->Precache = true;
    box->BestFit = true;
    canvas->set_enabled(false);
    object->SetActive(true);
    // Each frame lasts 0.1 s. The canvas is expected on after the first and second frame and off
    // after the fourth; the third is not checked, which leaves one frame of slack around the
    // switch.
    RunFrames(1, 0.1);
    EXPECT_TRUE(canvas->get_enabled());
    EXPECT_EQ(Utf8(text->get_text()), SceneNames::kDialogSampleText);
    RunFrames(1, 0.1);
    EXPECT_TRUE(canvas->get_enabled());
    RunFrames(2, 0.1);
    EXPECT_FALSE(canvas->get_enabled()) << "off after two frame times";

    // BestFit takes effect at Show, so the large style is read from the text only afterwards, and
    // no frame needs to run in between.
    box->Show(Managed::NewString("Big"));
    EXPECT_EQ(text->get_fontSize(), 64);
    EXPECT_EQ(text->get_alignment(), VorlaEngine::TextAnchor::MiddleLeft);
    EXPECT_FALSE(text->get_supportRichText());
    box->Close();
}

// The loader's entries

TEST_F(LevelExits, AFailedStartWithoutAPreviousCanvasShowsTheMainMenuAndTheNamedDialog)
{
    // Without a previous canvas there is no screen to return to, which is what selects the main
    // menu as the fallback.
    LevelLoader::Instance->canvasPrev = nullptr;
    m_Scene.mainMenu->set_enabled(false);
    // The load screen is put on by hand so that its going off can be seen as the work of
    // FailToLoad.
    m_Scene.loadScreen->set_enabled(true);
    LevelLoader::FailToLoad(Managed::NewString("<b>Shared</b>"));
    EXPECT_TRUE(m_Scene.mainMenu->get_enabled());
    EXPECT_FALSE(m_Scene.loadScreen->get_enabled());
    EXPECT_TRUE(Dialog()->Canvas->get_enabled());
    // The tags stay in the string unchanged, and rich text is off, so they are shown as characters
    // and not applied as formatting.
    EXPECT_EQ(Utf8(Dialog()->Text->get_text()), std::string(SceneNames::kFailToLoadDialog) + "<b>Shared</b>");
    EXPECT_FALSE(Dialog()->Text->get_supportRichText()) << "a shared level's name is shown as it is";
    Dialog()->Close();

    // The flag decides on the quote marks: true wraps the name in the opening and closing quote,
    // false puts it straight after the prefix.
    LevelLoader::SetLoadingScreenText(Managed::NewString("Flicks"), true);
    EXPECT_EQ(Utf8(m_Scene.loadScreenText->get_text()), std::string(SceneNames::kLoadingScreenPrefix) +
                                                            SceneNames::kQuoteOpen + "Flicks" +
                                                            SceneNames::kQuoteClose);
    LevelLoader::SetLoadingScreenText(Managed::NewString("Flicks"), false);
    EXPECT_EQ(Utf8(m_Scene.loadScreenText->get_text()), std::string(SceneNames::kLoadingScreenPrefix) + "Flicks");

    GameObject* holder = NewObject("Holder");
    // An empty parent comes first, as the edge case: sorting must leave it with no children and
    // not fail.
    LevelLoader::SortObjects(holder->get_transform());
    EXPECT_EQ(holder->get_transform()->get_childCount(), 0);
    for (const char* name : {"B", "A", "C"})
    {
        NewObject(name, holder->get_transform());
    }
    LevelLoader::SortObjects(holder->get_transform());
    // The names are joined in child order, so one comparison covers the order and also shows that
    // no child was lost or doubled.
    std::string order;
    for (int32_t i = 0; i < holder->get_transform()->get_childCount(); ++i)
    {
        order += Utf8(holder->get_transform()->GetChild(i)->get_name());
    }
    EXPECT_EQ(order, "ABC");
}

// The pause

TEST_F(LevelExits, ThePauseFreezesTheLevelAndGivesEachPartBackAsItWas)
{
    LoadEmptyLevel();
    VorlaEngine::Transform* level = Container();
    VorlaEngine::Rigidbody2D* moving[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        GameObject* object = NewObject("Moving", level);
        // Placed at x = 200, 400 and 600, so the bodies do not touch and change each other's
        // motion.
        object->get_transform()->set_position(VorlaEngine::Vector3(200.0f * float(i + 1), 400.0f, 0.0f));
        object->AddComponent<VorlaEngine::BoxCollider2D>();
        moving[i] = object->AddComponent<VorlaEngine::Rigidbody2D>();
        // Without gravity the bodies' velocities stay at the values set below, which the later
        // exact comparisons need.
        moving[i]->set_gravityScale(0.0f);
    }
    GameObject* held = NewObject("Held", level);
    auto* kinematic = held->AddComponent<VorlaEngine::Rigidbody2D>();
    // Already kinematic before the pause: the case where resuming must not simply set every body
    // free.
    kinematic->set_isKinematic(true);
    auto* trigger = NewObject("Trigger", level)->AddComponent<VorlaEngine::BoxCollider2D>();
    trigger->set_isTrigger(true);
    // A solid collider beside the trigger shows that the pause switches off triggers alone.
    auto* solid = NewObject("Solid", level)->AddComponent<VorlaEngine::BoxCollider2D>();
    auto* counting = NewObject("Counting", level)->AddComponent<CountingBehaviour>();
    auto* unpaused = NewObject("Unpaused", level)->AddComponent<UnpausedBehaviour>();
    auto* sound = NewObject("Sound", level)->AddComponent<VorlaEngine::AudioSource>();
    auto* animator = NewObject("Animated", level)->AddComponent<VorlaEngine::Animator>();
    // A frame for the new components to start before any state is set on them.
    RunFrames(1);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Each body gets its own values: (10, -5), (20, -5) and (30, -5), with spins of 30, 60 and
        // 90. A velocity given back to the wrong body is then visible. No frame runs before the
        // pause, so the stored values are exact.
        moving[i]->set_velocity(Vector2(10.0f * float(i + 1), -5.0f));
        moving[i]->set_angularVelocity(30.0f * float(i + 1));
    }

    Pause()->Click();
    ASSERT_TRUE(Pause()->IsPaused);
    EXPECT_TRUE(m_Scene.pauseCover->GetComponent<VorlaEngine::UI::Image>()->get_enabled());
    EXPECT_TRUE(m_Scene.pauseMenu->get_activeInHierarchy());
    EXPECT_FALSE(Pause()->TrajectoryButton->get_gameObject()->get_activeInHierarchy());
    // The game's input component is off during the pause, so touches on the menu cannot also aim
    // at the level behind it.
    EXPECT_FALSE(m_Scene.input->get_enabled());
    for (VorlaEngine::Rigidbody2D* body : moving)
    {
        EXPECT_TRUE(body->get_isKinematic());
        EXPECT_EQ(body->get_velocity(), Vector2(0.0f, 0.0f));
    }
    EXPECT_FALSE(trigger->get_enabled());
    EXPECT_TRUE(solid->get_enabled());
    EXPECT_FALSE(counting->get_enabled());
    EXPECT_TRUE(unpaused->get_enabled());
    EXPECT_FLOAT_EQ(AnimatorSpeed(animator), 0.0f);
    // Read after the pause took hold, so the frames that follow are the only ones counted.
    const int32_t countedBefore = counting->Updates;
    const int32_t unpausedBefore = unpaused->Updates;
    // The middle body goes while paused: the last keeps its own velocity.
    Object::Destroy(moving[1]->get_gameObject());
    // Three frames, so that the destroyed body is gone and the running behaviour gains exactly
    // three updates while the other gains none.
    RunFrames(3);
    EXPECT_EQ(counting->Updates, countedBefore);
    EXPECT_EQ(unpaused->Updates, unpausedBefore + 3) << "an IDontPause behaviour keeps updating";

    Pause()->Click();
    ASSERT_FALSE(Pause()->IsPaused);
    EXPECT_FALSE(m_Scene.pauseCover->GetComponent<VorlaEngine::UI::Image>()->get_enabled());
    EXPECT_FALSE(m_Scene.pauseMenu->get_activeInHierarchy());
    EXPECT_TRUE(Pause()->TrajectoryButton->get_gameObject()->get_activeInHierarchy());
    // Were the saved motion matched by position in a list, the last body could receive the middle
    // one's (20, -5) and 60 after the removal; it must get (30, -5) and 90.
    for (int32_t i : {0, 2})
    {
        EXPECT_FALSE(moving[i]->get_isKinematic());
        EXPECT_EQ(moving[i]->get_velocity(), Vector2(10.0f * float(i + 1), -5.0f)) << i;
        EXPECT_FLOAT_EQ(moving[i]->get_angularVelocity(), 30.0f * float(i + 1)) << i;
    }
    EXPECT_TRUE(kinematic->get_isKinematic()) << "a body held before the pause stays held";
    EXPECT_TRUE(trigger->get_enabled());
    EXPECT_TRUE(counting->get_enabled());
    // This source was never started, so resuming has nothing to continue and must not play it.
    EXPECT_FALSE(sound->get_isPlaying()) << "a sound stopped before the pause stays stopped";
    EXPECT_FLOAT_EQ(AnimatorSpeed(animator), 1.0f);
    EXPECT_TRUE(m_Scene.input->get_enabled());
}

TEST_F(LevelExits, ThePauseKeysWaitForTransitionsAndTheRulesMayForbidThePause)
{
    LoadEmptyLevel();
    // The flag is set by hand and no camera movement is started, so it stays up until the test
    // clears it.
    CamTransition::IsTransitioning = true;
    Press(kEscape);
    RunFrames(2);
    EXPECT_FALSE(Pause()->IsPaused) << "Escape during a transition does nothing";
    CamTransition::IsTransitioning = false;
    Press(kEscape);
    // Both the down and the up frame pass here. A toggle on each of them would pause and resume
    // again, and the next expectation would catch it.
    RunFrames(2);
    EXPECT_TRUE(Pause()->IsPaused) << "one press, one toggle";
    Press(kEscape);
    RunFrames(2);
    EXPECT_FALSE(Pause()->IsPaused);

    RulesSP* rules = NewObject("Rules", Container())->AddComponent<RulesSP>();
    ASSERT_NE(rules, nullptr);
    // The rules are asked at the time of the click, so the flag can be set after the object has
    // been made.
    rules->DisablePause = true;
    Pause()->Click();
    EXPECT_FALSE(Pause()->IsPaused);
    // Removed before the focus part, which would otherwise be refused the pause by the same rules.
    Object::Destroy(rules->get_gameObject());

    // On the phone, losing focus pauses with the pause screen; focus back leaves it paused.
    VorlaEngine::PlayerPrefs::SetInt(Managed::NewString("VorlaGame.IsMobile"), 1);
    // A frame after the preference is written, before the focus call that depends on it.
    RunFrames(1);
    // The engine's callback is called directly, since the harness has no real window to take the
    // focus from.
    Pause()->OnApplicationFocus(false);
    EXPECT_TRUE(Pause()->IsPaused);
    EXPECT_TRUE(m_Scene.pauseCover->GetComponent<VorlaEngine::UI::Image>()->get_enabled());
    Pause()->OnApplicationFocus(true);
    EXPECT_TRUE(Pause()->IsPaused);

    // Reset ends the pause and gives the input back, without a second click.
    Pause()->Reset();
    EXPECT_FALSE(Pause()->IsPaused);
    EXPECT_TRUE(m_Scene.input->get_enabled());
}

// Taps through the in-level canvas: the pause icon pauses and resumes; the pause menu resumes,
// restarts the level running, and quits it for the screen it was entered from.
TEST_F(LevelExits, ThePauseIconAndThePauseMenusButtonsWorkByTaps)
{
    // The icon's place in design pixels from the top left, as Tap expects it.
    constexpr float kIconX = 1232.0f;
    constexpr float kIconY = 48.0f;
    const auto tapButton = [&](const char* name)
    {
        GameObject* button = PauseMenuButton(name);
        // These ASSERTs leave the lambda only: with a missing button the tap is skipped, and the
        // expectations after the call report the rest.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->get_activeInHierarchy()) << name;
        // The anchored position counts from the menu's centre with y upwards, while Tap counts
        // from the top left with y downwards. A button at (0, 60) is therefore tapped at (640,
        // 300).
        const Vector2 at = static_cast<VorlaEngine::RectTransform*>(button->get_transform())->get_anchoredPosition();
        Tap(640.0f + at.x, 360.0f - at.y);
    };
    // Set before loading, because the quit at the end of the test goes back to this canvas.
    LevelLoader::Instance->SetPrevCanvas(m_Scene.campaignCanvas);
    LoadEmptyLevel();
    ASSERT_TRUE(m_Scene.ingame->get_enabled());

    Tap(kIconX, kIconY);
    ASSERT_TRUE(Pause()->IsPaused);
    EXPECT_TRUE(m_Scene.pauseMenu->get_activeInHierarchy());
    // The same touch reaches both the canvas and the level's input, so the icon's tap must not
    // also begin an aim.
    EXPECT_FALSE(m_Scene.input->bAimBordersVisible) << "the icon's touch is no aim on empty space";
    Tap(kIconX, kIconY);
    EXPECT_FALSE(Pause()->IsPaused) << "the icon resumes too";
    EXPECT_FALSE(m_Scene.pauseMenu->get_activeInHierarchy());

    Tap(kIconX, kIconY);
    tapButton(FrontNames::kResumeButton);
    EXPECT_FALSE(Pause()->IsPaused);
    EXPECT_FALSE(m_Scene.pauseMenu->get_activeInHierarchy());

    Tap(kIconX, kIconY);
    // Kept so that the restart can be told from loading another level: the record must be the same
    // pointer afterwards.
    Game::Level* before = LevelLoader::LevelCurrent;
    tapButton(FrontNames::kRestartButton);
    EXPECT_TRUE(m_Scene.restart->RestartCanvas->get_enabled());
    ASSERT_TRUE(RunUntilLoaded(900, 70));
    EXPECT_EQ(LevelLoader::LevelCurrent, before);
    EXPECT_FALSE(m_Scene.restart->RestartCanvas->get_enabled());
    EXPECT_FALSE(Pause()->IsPaused) << "the restarted level runs";
    EXPECT_FALSE(m_Scene.pauseMenu->get_activeInHierarchy());

    Tap(kIconX, kIconY);
    tapButton(FrontNames::kQuitLevelButton);
    // Quitting shows the canvas first and removes the level over the next frames, hence the wait
    // before the level is looked for.
    RunFrames(3);
    EXPECT_EQ(LevelLoader::LevelCurrent, nullptr);
    EXPECT_FALSE(Pause()->IsPaused);
    EXPECT_FALSE(m_Scene.ingame->get_enabled());
    EXPECT_TRUE(m_Scene.campaignCanvas->get_enabled()) << "the screen the level came from";
}

TEST_F(LevelExits, ASecondNoticeRestartsTheSlideWithItsText)
{
    auto* rect = m_Scene.notice->get_rectTransform();
    // Out of view means shifted left by a full width, so the hidden offset is -w; a width of zero
    // would make the hidden and shown places the same.
    const float w = rect->get_rect().width();
    ASSERT_GT(w, 0.0f);
    Pause()->ShowNoticeText(Managed::NewString("Aim prediction on"));
    RunFrames(1, 0.05);
    EXPECT_TRUE(m_Scene.notice->get_enabled());
    // Ten more frames of 0.05 s put the first notice 0.55 s into its run, fully slid in, when the
    // second arrives.
    RunFrames(10, 0.05);
    EXPECT_NEAR(rect->get_offsetMin().x, 0.0f, 0.5f) << "slid in";

    Pause()->ShowNoticeText(Managed::NewString("Inverted flicks"));
    EXPECT_EQ(Utf8(m_Scene.notice->get_text()), "Inverted flicks");
    // Checked with no frame in between: the second call itself moves the text back to the start.
    EXPECT_NEAR(rect->get_offsetMin().x, -w, 0.5f) << "back out of view on the left";
    // These 50 frames last 2.5 s, so the first notice would be 3.05 s old by now. If its slide
    // were still running beside the second, it could switch the text off early.
    RunFrames(4 + 40 + 6, 0.05);
    EXPECT_TRUE(m_Scene.notice->get_enabled()) << "the first notice's end does not cut the second short";
    RunFrames(20, 0.05);
    EXPECT_FALSE(m_Scene.notice->get_enabled());
    // The remembered text is cleared at the end, together with the picture going off.
    EXPECT_EQ(Utf8(Pause()->strLastNoticeText), "");
}

// The level-end panel and the exits

TEST_F(LevelExits, TheLevelEndPanelShowsTheResultsTexts)
{
    MenuBeatLevel* panel = m_Scene.levelEnd;
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(MenuBeatLevel::Instance, panel);
    // Levels are indexed from zero, so the last index is one less than the number of levels.
    const int32_t last = Game::Campaign::Instance->get_NumLevels() - 1;

    // The order of the rows counts, since the panel keeps its state from one row to the next. The
    // last-level row asks for a next level and must not get the button, and the lost row asks for
    // it too: the button needs a win with a level still to come.
    const struct
    {
        const char* what;
        int32_t index;
        bool beaten, perfect, next;
        bool perfectShown, beatenShown, failShown, finishedShown, nextShown;
    } cases[] = {
        {"perfect with a next level", 0, true, true, true, true, false, false, false, true},
        // After a perfect result the perfect text is on: the finished-game text alone replaces it.
        {"last level won", last, true, false, true, false, false, false, true, false},
        {"beaten without a next level", 0, true, false, false, false, true, false, false, false},
        {"lost", 0, false, false, true, false, false, true, false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // SetText is not given the level, so the campaign index is what tells it that the last
        // level was won.
        LevelLoader::iCampaignLevelIndex = c.index;
        panel->SetText(c.beaten, c.perfect, c.next);
        EXPECT_EQ(panel->TextFinishedGame->get_enabled(), c.finishedShown);
        EXPECT_EQ(panel->TextBeaten->get_enabled(), c.beatenShown);
        EXPECT_EQ(panel->TextFail->get_enabled(), c.failShown);
        EXPECT_EQ(panel->ButtonNext->get_activeInHierarchy(), c.nextShown);
        EXPECT_EQ(panel->TextPerfect->get_enabled(), c.perfectShown);
    }
    // Back to the value for no campaign level before the quit buttons are tried.
    LevelLoader::iCampaignLevelIndex = -1;

    // Swaps the normal quit button for the end-game one; exactly one of the two is visible
    // afterwards.
    m_Scene.quit->ToggleLastLevelButton();
    EXPECT_FALSE(m_Scene.quit->ButtonNormal->get_activeInHierarchy());
    EXPECT_TRUE(m_Scene.quit->ButtonEndGame->get_activeInHierarchy());

    auto* canvas = panel->GetComponent<VorlaEngine::Canvas>();
    panel->SetEnabled(true);
    // Read before any frame has run, so the panel is still off: SetEnabled only starts the change
    // and a later frame carries it out.
    EXPECT_FALSE(canvas->get_enabled()) << "about a frame later";
    RunFrames(2);
    EXPECT_TRUE(canvas->get_enabled());
}

// Beside the result: a failed level offers Retry, the saved count comes from the level's rules, a win
// short of perfect says what a perfect result needs, and a quit button with nothing beside it is
// centred.
TEST_F(LevelExits, TheLevelEndPanelCountsTheSavedCrittersOffersRetryAndCentresALoneButton)
{
    MenuBeatLevel* panel = m_Scene.levelEnd;
    QuitLevel* quit = m_Scene.quit;
    // A real campaign level, because its rules object supplies the number of critters that can be
    // saved.
    ASSERT_TRUE(LoadCampaignLevel(2));
    RulesSP* rules = Container()->GetComponentInChildren<RulesSP>();
    ASSERT_NE(rules, nullptr);
    // With only one critter, saving one would be everyone, and the count could not be told from a
    // full result.
    ASSERT_GT(rules->SaveableCritters, 1);
    // Set directly instead of being played. With five critters to save, the expected text would
    // read "Critters saved: 1 of 5".
    rules->CrittersSaved = 1;
    const std::string count = "Critters saved: 1 of " + std::to_string(rules->SaveableCritters);
    const auto x = [](GameObject* button)
    {
        return static_cast<VorlaEngine::RectTransform*>(button->get_transform())->get_anchoredPosition().x;
    };

    // The quit button stands at -150 when Next or Retry is beside it and at 0 when it is alone. Of
    // the four rows, the first has Next, the third has Retry, and the other two have neither.
    const struct
    {
        const char* what;
        bool beaten, perfect, next, lastLevel;
        bool retryShown, hintShown;
        float quitX;
    } cases[] = {
        {"perfect with a next level", true, true, true, false, false, false, -150.0f},
        {"beaten short of perfect, no next level", true, false, false, false, false, true, 0.0f},
        {"lost", false, false, false, false, true, false, -150.0f},
        {"the campaign's end", true, false, false, true, false, true, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both buttons are set outright instead of being toggled, so a row does not depend on what
        // the one before it left behind.
        quit->ButtonNormal->SetActive(!c.lastLevel);
        quit->ButtonEndGame->SetActive(c.lastLevel);
        panel->SetText(c.beaten, c.perfect, c.next);
        // Called after SetText, because the layout depends on which of Next and Retry that call
        // has made visible.
        panel->PlaceButtons();
        EXPECT_EQ(panel->ButtonRetry->get_activeInHierarchy(), c.retryShown);
        EXPECT_TRUE(panel->TextScore->get_enabled());
        EXPECT_EQ(Utf8(panel->TextScore->get_text()), count);
        // The hint belongs to a win short of perfect only; after a loss or a perfect result it is
        // off.
        EXPECT_EQ(panel->TextPerfectHint->get_enabled(), c.hintShown);
        EXPECT_FLOAT_EQ(x(c.lastLevel ? quit->ButtonEndGame : quit->ButtonNormal), c.quitX);
    }

    // Retry leaves the panel and builds the level again.
    auto* canvas = panel->GetComponent<VorlaEngine::Canvas>();
    // Switched on directly, without SetEnabled and its delay, so that there is a visible panel for
    // Retry to close.
    canvas->set_enabled(true);
    panel->SetText(false, false, false);
    Game::Level* before = LevelLoader::LevelCurrent;
    // The click handler is invoked without a touch, and its effects on both canvases are checked
    // before any frame runs.
    panel->ButtonRetry->GetComponent<VorlaEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_FALSE(canvas->get_enabled());
    EXPECT_TRUE(m_Scene.restart->RestartCanvas->get_enabled());
    ASSERT_TRUE(RunUntilLoaded(900, 70));
    // The same record is used again, so Retry rebuilds the level and does not select another.
    EXPECT_EQ(LevelLoader::LevelCurrent, before);
}

// The play-time chain under the game camera: the menus are drawn by the game camera straight to the
// screen; a level is drawn into the capture texture, of the screen's size, which the finishing camera
// copies out.
void ExpectCameraChain(CamMobile* mobile, bool inPlay, int32_t width = 1280, int32_t height = 720)
{
    // The ASSERTs guard the dereferences below but end only this function; callers set a
    // SCOPED_TRACE to tell which of their calls failed.
    ASSERT_NE(mobile, nullptr);
    // The finishing and drawing components share one object under the game camera, so the second
    // is looked up from the first.
    auto* finalize = mobile->GetComponentInChildren<PostProcessFinalize>();
    ASSERT_NE(finalize, nullptr);
    auto* draw = finalize->GetComponent<PostProcessDraw>();
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(draw->RenderTexture, nullptr);
    // The size is checked in the menus as well, where the texture exists but nothing is drawn into
    // it.
    EXPECT_EQ(draw->RenderTexture->get_width(), width);
    EXPECT_EQ(draw->RenderTexture->get_height(), height);
    EXPECT_TRUE(mobile->Camera->get_enabled());
    // A null target means the camera draws to the screen. In play the target must be this very
    // texture, or the finishing camera would copy out something else.
    EXPECT_EQ(mobile->Camera->get_targetTexture(), inPlay ? draw->RenderTexture : nullptr);
    EXPECT_EQ(finalize->get_enabled(), inPlay);
    EXPECT_EQ(finalize->Camera->get_enabled(), inPlay);
    EXPECT_EQ(draw->get_enabled(), inPlay);
}

// A window resized during a level (the desktop player's) is drawn whole at its new size: the capture
// is made anew, the old one goes.
TEST_F(LevelExits, TheCaptureFollowsAWindowResizedDuringPlay)
{
    LoadEmptyLevel();
    auto* draw = m_Scene.mobile->GetComponentInChildren<PostProcessDraw>();
    ASSERT_NE(draw, nullptr);
    VorlaEngine::RenderTexture* before = draw->RenderTexture;
    // One size smaller and one larger than the starting 1280 by 720, each in another aspect ratio,
    // so the capture has to be replaced twice in a row.
    for (const auto& [width, height] : {std::pair{960, 640}, std::pair{1600, 900}})
    {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        // The harness's screen size and the render manager's window rectangle are set together,
        // since a real resize changes both.
        GameTesting::HarnessScreen::width = width;
        GameTesting::HarnessScreen::height = height;
        SetRenderManagerWindowRect(0, 0, width, height);
        RunFrames(2);
        ExpectCameraChain(m_Scene.mobile, true, width, height);
        EXPECT_FALSE(Object::op_Implicit(before)) << "the old capture is destroyed";
        // The replacement becomes the old one for the next size, so its destruction is checked as
        // well.
        before = draw->RenderTexture;
    }
    // Comparing pointers after idle frames would reveal a capture that is made anew on each frame.
    RunFrames(2);
    EXPECT_EQ(draw->RenderTexture, before) << "an unchanged screen keeps its capture";
}

TEST_F(LevelExits, QuittingShowsTheLevelsStageDestroysTheLevelAndEmptiesTheList)
{
    {
        SCOPED_TRACE("the main menu");
        ExpectCameraChain(m_Scene.mobile, false);
    }
    LoadEmptyLevel();
    {
        SCOPED_TRACE("in play");
        ExpectCameraChain(m_Scene.mobile, true);
    }
    NewObject("Level Screen")->AddComponent<LevelScreenSP>();
    // Ten levels to a stage puts index 17 on stage 17 / 10 = 1, counted from zero, which is the
    // stage expected after quitting.
    Game::Campaign::Instance->LevelsPerStage = 10;
    LevelLoader::iCampaignLevelIndex = 17;
    LevelLoader::Instance->canvasPrev = m_Scene.campaignCanvas;
    GameObject* extra = NewObject("Extra");
    // An object outside the level's container: only its place on the list can get it destroyed.
    QuitLevel::PutOnShitList(extra);
    // Taken now, because the container can no longer be asked for once the level is gone.
    GameObject* level = Container()->get_gameObject();

    CamTransition::IsTransitioning = true;
    // The canvas, the stage and the index change within this call; only the destruction waits for
    // later frames.
    m_Scene.quit->Init();
    EXPECT_TRUE(m_Scene.campaignCanvas->get_enabled());
    EXPECT_EQ(Game::Campaign::Instance->Stage, 1);
    EXPECT_EQ(LevelLoader::iCampaignLevelIndex, -1);
    // Three frames with the transition still on: were the level removed at once, it would vanish
    // from view while the camera is leaving it.
    RunFrames(3);
    EXPECT_TRUE(Object::op_Implicit(level)) << "the level stays while the camera moves";
    CamTransition::IsTransitioning = false;
    RunFrames(2);
    EXPECT_FALSE(Object::op_Implicit(level));
    EXPECT_FALSE(Object::op_Implicit(extra));
    // An emptied list also means that the next quit does not meet objects which are already
    // destroyed.
    EXPECT_EQ(QuitLevel::ShitList->Count(), 0) << "the destroyed objects are not held";
    EXPECT_EQ(LevelLoader::LevelCurrent, nullptr);
    // Names the last camera check, which must match the first: quitting returns the cameras to the
    // state they had in the menus.
    SCOPED_TRACE("back in the menus");
    ExpectCameraChain(m_Scene.mobile, false);
}

// The panel's buttons as a touch presses them: each takes the panel away and does its action.
TEST_F(LevelExits, TheLevelEndButtonsLeaveThePanelForTheNextLevelTheScreenBehindOrTheCredits)
{
    MenuBeatLevel* panel = m_Scene.levelEnd;
    QuitLevel* quit = m_Scene.quit;
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(quit, nullptr);
    auto* canvas = panel->GetComponent<VorlaEngine::Canvas>();
    ASSERT_NE(canvas->GetComponent<VorlaEngine::UI::GraphicRaycaster>(), nullptr) << "the buttons take touches";
    // The button is made active first, so pressing it does not depend on which buttons an earlier
    // SetText had shown.
    const auto press = [](GameObject* button)
    {
        button->SetActive(true);
        button->GetComponent<VorlaEngine::UI::Button>()->get_onClick()->Invoke();
    };
    const auto showPanel = [&]
    {
        canvas->set_enabled(true);
        // The campaign screen is switched off each time, so finding it on after a press is the
        // button's doing.
        m_Scene.campaignCanvas->set_enabled(false);
    };

    // Next: campaign level 2 follows level 1, started from the campaign screen.
    ASSERT_TRUE(LoadCampaignLevel(1));
    // LoadCampaignLevel counts from one and LevelList from zero, so entry 1 is the second level,
    // the one that Next must load.
    const std::string second = Utf8((*Game::Campaign::Instance->LevelList)[1]);
    showPanel();
    press(panel->ButtonNext);
    EXPECT_FALSE(canvas->get_enabled());
    EXPECT_TRUE(m_Scene.loadScreen->get_enabled()) << "the next level loads behind the load screen";
    ASSERT_TRUE(RunUntilLoaded());
    ASSERT_NE(LevelLoader::LevelCurrent, nullptr);
    EXPECT_EQ(Utf8(LevelLoader::LevelCurrent->Name), second);
    EXPECT_EQ(LevelLoader::iCampaignLevelIndex, 1);
    // The new level was started from the campaign screen, so a later quit still knows where to go;
    // the next block relies on this.
    EXPECT_EQ(LevelLoader::Instance->canvasPrev, m_Scene.campaignCanvas);

    // Quit: the level goes and the screen it was entered from shows.
    showPanel();
    press(quit->ButtonNormal);
    EXPECT_FALSE(canvas->get_enabled());
    EXPECT_TRUE(m_Scene.campaignCanvas->get_enabled());
    // Frames for the level to be removed, after which the campaign index is back at -1.
    RunFrames(3);
    EXPECT_EQ(LevelLoader::LevelCurrent, nullptr);
    EXPECT_EQ(LevelLoader::iCampaignLevelIndex, -1);

    // The end-game button after the last level: the credits run and the level goes.
    ASSERT_TRUE(LoadCampaignLevel(Game::Campaign::Instance->get_NumLevels()));
    showPanel();
    // Called as it is after the final level, so the end-game button is the one on offer before it
    // is pressed.
    quit->ToggleLastLevelButton();
    press(quit->ButtonEndGame);
    EXPECT_FALSE(canvas->get_enabled());
    ASSERT_TRUE(Object::op_Implicit(m_Scene.credits));
    // The credits take the place of the screen behind, and so become what the exit shows.
    EXPECT_EQ(LevelLoader::Instance->canvasPrev, m_Scene.credits->Canvas);
    // The exit waits for the camera as in the quitting test; clearing the flag stands in for the
    // camera's arrival.
    CamTransition::IsTransitioning = false;
    RunFrames(3);
    EXPECT_EQ(LevelLoader::LevelCurrent, nullptr);
}

TEST_F(LevelExits, TheRestartKeyIsIgnoredUnlessALevelRunsFreely)
{
    RestartLevel* restart = m_Scene.restart;
    ASSERT_NE(restart, nullptr);
    // The first case runs before any level is loaded, so there is nothing to rebuild.
    Press(kRestartKey);
    RunFrames(2);
    EXPECT_FALSE(restart->RestartCanvas->get_enabled()) << "outside levels";

    LoadEmptyLevel();
    Pause()->Click();
    Press(kRestartKey);
    RunFrames(2);
    EXPECT_FALSE(restart->RestartCanvas->get_enabled()) << "while paused";
    // Resumed before the next case, so that the loading flag is the only thing left that can
    // refuse the key.
    Pause()->Click();

    // Raised by hand while the level stands complete, which isolates the flag from a real build.
    LevelLoader::bLoadingLevel = true;
    Press(kRestartKey);
    RunFrames(2);
    EXPECT_FALSE(restart->RestartCanvas->get_enabled()) << "while building";
    LevelLoader::bLoadingLevel = false;

    // Read just before the accepted press, so the earlier refused ones cannot be part of the
    // difference.
    const int32_t clicks = m_Scene.sound->OnceCount;
    Game::Level* record = LevelLoader::LevelCurrent;
    Press(kRestartKey);
    RunFrames(2);
    EXPECT_TRUE(restart->RestartCanvas->get_enabled());
    EXPECT_EQ(m_Scene.sound->OnceCount, clicks + 1);
    // Exactly one of the possible responses may be visible; the sum catches none as well as
    // several.
    int32_t shown = 0;
    for (int32_t i = 0; i < restart->PossibleResponses->Length(); ++i)
    {
        shown += (*restart->PossibleResponses)[i]->get_activeInHierarchy() ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    // A second press while the restart is already under way must not disturb it: the load still
    // completes with the same record.
    Press(kRestartKey);
    ASSERT_TRUE(RunUntilLoaded());
    // The overlay stays up for a minimum time even when the level is ready sooner, so more frames
    // run before it is expected to be gone.
    RunFrames(90);
    EXPECT_FALSE(restart->RestartCanvas->get_enabled());
    EXPECT_EQ(LevelLoader::LevelCurrent, record) << "the same record, rebuilt";
}

TEST_F(LevelExits, TheRestartOverlayStaysAtLeastASecond)
{
    LoadEmptyLevel();
    RestartLevel* restart = m_Scene.restart;

    // The overlay lasts for the longer of the build and one second: a build of 0.2 s shows it for
    // 1.0 s, and one of 1.5 s for the whole 1.5 s.
    const struct
    {
        double build;
        double shown;
    } cases[] = {{0.2, 1.0}, {1.5, 1.5}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.build);
        // A build held for the given time: the restart's own load is refused while it runs.
        LevelLoader::bLoadingLevel = true;
        restart->Init();
        const double step = 0.05;
        double t = 0.0;
        // Sums of 0.05 are not exact in binary, so the small margin keeps rounding from adding a
        // frame. For 0.2 s this runs four frames, and for 1.5 s thirty.
        for (; t + 1e-6 < c.build; t += step)
        {
            RunFrames(1, step);
            ASSERT_TRUE(restart->RestartCanvas->get_enabled()) << t;
        }
        LevelLoader::bLoadingLevel = false;
        // Stops one step before the expected end: the short build goes on from 0.2 to 0.95 s,
        // fifteen frames, while the long one skips this loop.
        for (; t + 1e-6 < c.shown - step; t += step)
        {
            RunFrames(1, step);
            ASSERT_TRUE(restart->RestartCanvas->get_enabled()) << t;
        }
        // Three frames carry the clock past the end, to 1.1 s or 1.65 s, so the switch-off is not
        // tied to one exact frame.
        RunFrames(3, step);
        EXPECT_FALSE(restart->RestartCanvas->get_enabled());
    }
}

TEST_F(LevelExits, TheEditorComesBackWithItsToolbarWhenItsCanvasShowsWithoutALevel)
{
    GameObject* editorObject = NewObject("Editor");
    editorObject->AddComponent<VorlaEngine::RectTransform>();
    auto* canvas = editorObject->AddComponent<VorlaEngine::Canvas>();
    auto* editor = editorObject->AddComponent<LevelEditor2>();
    editor->Container = NewObject("Editor Level");
    editor->ToolbarPanel = NewObject("Toolbar");
    // The state during a play-test: the editor, its level and its toolbar are all off and have to
    // be brought back together.
    editor->Container->SetActive(false);
    editor->ToolbarPanel->SetActive(false);
    editor->set_enabled(false);
    auto* switcher = NewObject("Restart Editor")->AddComponent<RestartLevelEditor>();
    // Only the canvas is linked here; the switcher has to find the editor on its own, which the
    // ASSERT after loading confirms.
    switcher->EditorCanvas = canvas;
    LoadEmptyLevel();
    ASSERT_EQ(switcher->Editor, editor);
    // Shown again while the play-test's level is still built, then after it is gone.
    canvas->set_enabled(true);
    RunFrames(2);
    EXPECT_FALSE(editor->get_enabled()) << "not while a level is built";
    // The level is destroyed directly, without the quit button, so its absence alone must be what
    // brings the editor back.
    Object::Destroy(Container()->get_gameObject());
    RunFrames(2);
    EXPECT_TRUE(editor->get_enabled());
    EXPECT_TRUE(editor->ToolbarPanel->get_activeInHierarchy());
    EXPECT_TRUE(editor->Container->get_activeInHierarchy());
    // The other direction: hiding the canvas switches the editor off again.
    canvas->set_enabled(false);
    RunFrames(1);
    EXPECT_FALSE(editor->get_enabled());
}

// The weekly level without the network: refused addresses ask nothing, and the answer's checks.

TEST_F(LevelExits, TheWeeklyLevelAsksOnlyHttpsAndReadsItsAnswerAsUntrustedData)
{
    // The scheme of an address is not case-sensitive, so the capital spelling must pass as well.
    for (const char* address : {"https://levels.example/weekly.xml", "HTTPS://levels.example/w"})
    {
        EXPECT_TRUE(LoadLOTW::IsAllowedAddress(address)) << address;
    }
    // Besides other schemes, this covers no address at all, a scheme with no host after it, and a
    // leading space, which is not trimmed away.
    for (const char* address : {"", "https://", "http://levels.example/weekly.xml", "file:///etc/passwd",
                                "ftp://levels.example/w", " https://levels.example/w"})
    {
        EXPECT_FALSE(LoadLOTW::IsAllowedAddress(address)) << address;
    }

    // Writes a real level out as text, so the count limit is tried on input that is valid in every
    // other way.
    const auto withObjects = [](int32_t count)
    {
        Game::Level* level = Game::Level::New();
        level->Name = Managed::NewString("Weekly");
        for (int32_t i = 0; i < count; ++i)
        {
            auto* solid = reinterpret_cast<Game::LevelSolidObject*>(
                Managed::NewObject(Managed::ClassOf<Game::LevelSolidObject>()));
            // The constructor has to run on the allocated object before it joins the list that
            // WriteText goes through.
            Game::LevelSolidObject::Construct(solid);
            level->ListAllObjects->Add(solid);
        }
        return level->WriteText();
    };
    // Exactly the permitted number of objects is accepted; the table below has the same level with
    // one more, so the two together fix the limit.
    EXPECT_NE(LoadLOTW::ReadAnswer(withObjects(Game::MKMain::kLevelOfTheWeekMaxObjects)), nullptr);

    // The document type row is otherwise well formed and its entity would expand to a plain name,
    // so it shows that the declaration itself is refused. The last row breaks off inside an
    // element, which must give null and not a half-read level.
    const struct
    {
        const char* what;
        std::string answer;
    } refused[] = {
        {"empty", ""},
        {"one object too many", withObjects(Game::MKMain::kLevelOfTheWeekMaxObjects + 1)},
        {"one byte too large", std::string(Game::MKMain::kLevelOfTheWeekMaxBytes + 1, ' ')},
        {"a DTD", "<?xml version=\"1.0\"?><!DOCTYPE Level [<!ENTITY e \"x\">]><Level><Name>&e;</Name></Level>"},
        {"an unknown kind", "<?xml version=\"1.0\"?><Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                            "<ListAllObjects><LevelObject xsi:type=\"NoSuchKind\"/></ListAllObjects></Level>"},
        {"not a level", "<Level><Name>"},
    };

    for (const auto& c : refused)
    {
        EXPECT_EQ(LoadLOTW::ReadAnswer(c.answer), nullptr) << c.what;
    }
}

TEST_F(LevelExits, AWeeklyLevelWithoutAnHttpsAddressFailsAtOnceAndLoadsNothing)
{
    LoadEmptyLevel();
    // A level is already loaded, so that a refused weekly one can be seen to leave it in place.
    Game::Level* before = LevelLoader::LevelCurrent;
    LoadLOTW* weekly = NewObject("Weekly")->AddComponent<LoadLOTW>();
    std::string report = SceneNames::kFailToLoadDialog;
    report += SceneNames::kWeeklyLevelName;
    for (const char* address : {"", "http://127.0.0.1:1/weekly.xml"})
    {
        SCOPED_TRACE(address);
        // The component takes its address from this preference, so each round writes it before
        // calling Init.
        VorlaEngine::PlayerPrefs::SetString(Managed::NewString(Game::MKMain::kLevelOfTheWeekKey),
                                            Managed::NewString(address));
        // The box from the round before is closed first; otherwise an open dialog would say
        // nothing about this address.
        Dialog()->Close();
        weekly->Init();
        // No frame runs between Init and these checks, so a refusal that waited for a request to
        // fail would not pass.
        EXPECT_TRUE(Dialog()->Canvas->get_enabled()) << "the failure report, in the same frame";
        EXPECT_EQ(Utf8(Dialog()->Text->get_text()), report);
        EXPECT_EQ(LevelLoader::LevelCurrent, before);
        EXPECT_FALSE(LevelLoader::bLoadingLevel);
    }
    Dialog()->Close();
    // Preferences are not part of the scene, so the plain http address is not left in them.
    VorlaEngine::PlayerPrefs::SetString(Managed::NewString(Game::MKMain::kLevelOfTheWeekKey), Managed::NewString(""));
}
} // namespace
