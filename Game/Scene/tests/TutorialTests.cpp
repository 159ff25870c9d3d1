// The phone lessons on the scene generation's game scene: the framework (the panels' slides, the
// hand's pulse, the one-slot message box, the chosen hand written into the panels, the colour test),
// and, in a loaded campaign level, which level runs which chain and when, the lesson prefab, and each
// chain's conditions on a critter the test moves by hand (its walking, its ground sensors and the
// touch controller are still, so the test says what is held, where and whether it is grounded).
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/TutorialMobile.h"
#include "Game/Scene/Front/TutorialPrefab.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/Touch.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/Scene/tests/SceneClips.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Layout/CanvasScaler.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using Game::Scene::TutorialMobile;
using Game::Scene::TutorialSlide;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;

bool SelfActive(GameObject* object)
{
    auto* native = dynamic_cast<Vorla::GameObject*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(object)));
    return native != nullptr && native->IsActive();
}

std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

class Tutorial : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        m_Root = NewRect("Tutorial", m_Scene.mainMenu->get_gameObject());
        m_Tutorial = m_Root->AddComponent<TutorialMobile>();
        ASSERT_NE(m_Tutorial, nullptr);
        m_Panel = static_cast<RectTransform*>(NewRect("Panel", m_Root)->get_transform());
        m_Panel->get_gameObject()->SetActive(false);
    }

    static GameObject* NewRect(const char* name, GameObject* parent)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        object->AddComponent<RectTransform>();
        object->get_transform()->SetParent(parent->get_transform(), false);
        return object;
    }

    GameObject* m_Root = nullptr;
    TutorialMobile* m_Tutorial = nullptr;
    RectTransform* m_Panel = nullptr;
};

TEST_F(Tutorial, ASlideStartsAtItsStartTwiceThenEndsExactlyAtItsEnd)
{
    const float w = float(VorlaEngine::Screen::get_width());

    struct Case
    {
        TutorialSlide style;
        float start;
        float end;
        bool hidden;
    };

    const Case cases[] = {
        {TutorialSlide::InFromLeft, -w, 0.0f, false},
        {TutorialSlide::InFromRight, w, 0.0f, false},
        {TutorialSlide::OutLeft, 0.0f, -w, true},
        {TutorialSlide::OutRight, 0.0f, w, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.style));
        m_Tutorial->SlideTutorial(m_Panel, c.style);
        EXPECT_TRUE(m_Tutorial->isSlidingText);
        EXPECT_TRUE(SelfActive(m_Panel->get_gameObject()));
        EXPECT_EQ(m_Panel->get_anchoredPosition().x, c.start) << "placed at the start";
        RunFrames(1);
        EXPECT_EQ(m_Panel->get_anchoredPosition().x, c.start) << "the first motion frame";
        int32_t frames = 1;
        while (m_Tutorial->isSlidingText && frames < 60)
        {
            RunFrames(1);
            ++frames;
            const float x = m_Panel->get_anchoredPosition().x;
            EXPECT_TRUE(x >= std::min(c.start, c.end) && x <= std::max(c.start, c.end)) << frames;
        }
        EXPECT_FALSE(m_Tutorial->isSlidingText);
        EXPECT_GE(frames, 31) << "half a second of frames";
        EXPECT_LE(frames, 32);
        EXPECT_EQ(m_Panel->get_anchoredPosition().x, c.end);
        EXPECT_EQ(SelfActive(m_Panel->get_gameObject()), !c.hidden);
    }
}

TEST_F(Tutorial, TheActiveHandPulsesBackToItsSizeEveryQuarterPiAndTheOtherRests)
{
    auto* hands = reinterpret_cast<Managed::ArrayOf<VorlaEngine::UI::Image*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::UI::Image>(), 2));
    (*hands)[0] = NewRect("Left hand", m_Root)->AddComponent<VorlaEngine::UI::Image>();
    (*hands)[1] = NewRect("Right hand", m_Root)->AddComponent<VorlaEngine::UI::Image>();
    m_Tutorial->SpartanCurrentHands = hands;
    RunFrames(1);
    const auto scale = [&](int32_t i)
    {
        return (*hands)[i]->get_transform()->get_localScale().x;
    };
    // The pulse adds the frame's delta time before it reads the timer.
    const float dt = VorlaEngine::Time::get_deltaTime();
    const float quarterPi = 3.14159265f / 4.0f;
    m_Tutorial->timerHand = quarterPi / 2.0f - dt;
    m_Tutorial->pulseHands();
    EXPECT_NEAR(scale(0), 1.15f, 1e-4f) << "largest half way";
    m_Tutorial->timerHand = quarterPi - dt;
    m_Tutorial->pulseHands();
    EXPECT_NEAR(scale(0), 1.0f, 1e-4f) << "back at its size";
    m_Tutorial->timerHand = quarterPi / 2.0f - dt;
    m_Tutorial->pulseHands();
    m_Tutorial->iActiveHand = 1;
    m_Tutorial->pulseHands();
    EXPECT_FLOAT_EQ(scale(0), 1.0f) << "the hand no longer active rests on the next call";
    EXPECT_GT(scale(1), 1.0f);
}

TEST_F(Tutorial, TheMessageBoxHoldsOnlyTheLatestMessageAndEmptiesOnRead)
{
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "");
    m_Tutorial->QueueMessage(Managed::NewString("next"));
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "next");
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "");
    m_Tutorial->QueueMessage(Managed::NewString("left"));
    m_Tutorial->QueueMessage(Managed::NewString("right"));
    EXPECT_EQ(Utf8(m_Tutorial->ParseMessage()), "right");
}

TEST_F(Tutorial, TheChosenHandAndItsSideAreWrittenIntoThePanelsTexts)
{
    namespace N = Game::Scene::SceneNames;
    // Built piece by piece: GCC 12 warns falsely about a long chain of string additions.
    std::string text = "Grab with your ";
    text += N::kTutorialHandPlaceholder;
    text += " on the ";
    text += N::kTutorialSidePlaceholder;
    text += " side, ";
    text += N::kTutorialHandPlaceholder;
    for (const char* hand : {N::kTutorialDefaultHand, N::kTutorialMirroredHand})
    {
        SCOPED_TRACE(hand);
        m_Panel->get_gameObject()->SetActive(true);
        auto* label = NewRect("Text", m_Panel->get_gameObject())->AddComponent<VorlaEngine::UI::Text>();
        label->set_text(Managed::NewString(text));
        m_Tutorial->strHand = Managed::NewString(hand);
        m_Tutorial->InsertCorrectHandPlacement(m_Panel);
        const std::string side =
            hand == std::string(N::kTutorialDefaultHand) ? N::kTutorialSideDefault : N::kTutorialSideMirrored;
        const std::string written = std::string(N::kTutorialHandOpen) + hand + N::kTutorialHandClose;
        EXPECT_EQ(Utf8(label->get_text()), "Grab with your " + written + " on the " + side + " side, " + written);
        label->get_gameObject()->SetActive(false);
    }
}

TEST(TutorialColours, DifferOnlyFromTheEnginesThreshold)
{
    const VorlaEngine::Color base(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(TutorialMobile::ColoursDiffer(base, VorlaEngine::Color(0.5f + 5e-6f, 0.5f, 0.5f, 1.0f)));
    EXPECT_TRUE(TutorialMobile::ColoursDiffer(base, VorlaEngine::Color(0.5f + 2e-5f, 0.5f, 0.5f, 1.0f)));
}
namespace N = Game::Scene::SceneNames;
using Game::Scene::Critter2;
using Game::Scene::LevelLoader;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

bool Live(const Object* object)
{
    return Object::op_Implicit(object);
}

Managed::ArrayOf<Managed::String*>* Strings(std::initializer_list<const char*> texts)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), int32_t(texts.size())));
    int32_t i = 0;
    for (const char* text : texts)
    {
        (*array)[i++] = Managed::NewString(text);
    }
    return array;
}

class TutorialInLevel : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        ASSERT_NE(Game::Scene::SoundManager::Instance, nullptr);
        // Clips longer than a lesson step, so a one-shot's source outlives the frames that check it.
        auto* clips = reinterpret_cast<Managed::ArrayOf<VorlaEngine::AudioClip*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::AudioClip>(), 3));
        int32_t i = 0;
        for (const char* name : {N::kTutorialSuccessSound, N::kTutorialFailureSound, N::kTutorialElevatorSound})
        {
            (*clips)[i++] = m_Clips.Make(name, 10.0f);
        }
        Game::Scene::SoundManager::Instance->AllSounds = clips;
    }

    TutorialMobile* Prefab() { return LevelPrefabs()->TutorialSP->GetComponent<TutorialMobile>(); }

    static Game::Scene::LevelPrefabs* LevelPrefabs() { return Game::Scene::LevelPrefabs::Instance; }

    // Loads campaign level 1's phone file as campaign index `index` with the prefab's tables set to
    // `levels` and `routines`; every critter is a puppet from then on.
    TutorialMobile* Load(std::initializer_list<const char*> levels, std::initializer_list<const char*> routines,
                         int32_t index = 0, const char* file = "Campaign/Mobile/FirstFlicks.xml")
    {
        Prefab()->TutorialLevels = Strings(levels);
        Prefab()->TutorialRoutines = Strings(routines);
        LevelLoader::SetCampaignLevelIndex(index);
        EXPECT_TRUE(LoadText(file, AuthoredLevelText(file)));
        auto* tutorial = LevelLoader::Instance->LevelContainer->GetComponentInChildren<TutorialMobile>();
        Puppets();
        return tutorial;
    }

    // Loads with `routine` named for the level and runs frames until it has started.
    TutorialMobile* Begin(const char* routine)
    {
        TutorialMobile* tutorial = Load({N::kTutorialFirstLevel}, {routine});
        EXPECT_NE(tutorial, nullptr);
        const std::string line = std::string(N::kTutorialRoutineLog) + routine;
        std::string log;
        for (int32_t frames = 0; frames < 120 && log.find(line) == std::string::npos; ++frames)
        {
            log += CaptureReports([&] { RunFrames(1); });
        }
        EXPECT_NE(log.find(line), std::string::npos) << log;
        return tutorial;
    }

    // The critters keep still and the touch controller and target leave the held object and the
    // flick power to the test.
    void Puppets()
    {
        Game::Scene::Input2::Instance->set_enabled(false);
        Game::Scene::Target2::Instance->set_enabled(false);
        auto* critters = LevelLoader::Instance->LevelContainer->GetComponentsInChildren<Critter2>();
        for (int32_t i = 0; critters != nullptr && i < critters->Length(); ++i)
        {
            Critter2* critter = (*critters)[i];
            critter->set_enabled(false);
            critter->Rigidbody->set_isKinematic(true);
            critter->Rigidbody->set_velocity(VorlaEngine::Vector2(0.0f, 0.0f));
            auto* grounds = critter->GetComponentsInChildren<Game::Scene::PhysGround>();
            for (int32_t k = 0; grounds != nullptr && k < grounds->Length(); ++k)
            {
                (*grounds)[k]->set_enabled(false);
            }
            critter->IsGrounded = true;
        }
    }

    Critter2* Crit() { return TutorialMobile::TheCritter(); }

    // The critter's centre on the screen, in pixels from the lower left.
    VorlaEngine::Vector2 CritterOnScreen()
    {
        const Vector3 centre = Crit()->Collider->get_bounds().center();
        const Vector3 screen = Game::Scene::CamMobile::Instance->Camera->WorldToScreenPoint(centre);
        return VorlaEngine::Vector2(screen.x, screen.y);
    }

    // The second panel's pointer (its last child).
    static RectTransform* ThrowHint(TutorialMobile* tutorial)
    {
        RectTransform* panel = (*tutorial->Tutorial1Rects)[1];
        return static_cast<RectTransform*>(panel->GetChild(panel->get_childCount() - 1));
    }

    // The aiming thumb down (a finger the touch record follows) or up (a free record).
    void Aim(bool down)
    {
        Game::Scene::Touch* aim = Game::Scene::Touch::New();
        if (down)
        {
            Finger(2, Phase::Began, 900.0f, 300.0f);
            RunFrames(1);
            aim->Follow(0);
            aim->Update();
        }
        Game::Scene::Input2::Instance->TouchAim = aim;
    }

    // Runs frames until the log names `routine` starting, at most `limit`; false when it did not.
    bool RunUntilStarted(const char* routine, int32_t limit = 240)
    {
        const std::string line = std::string(N::kTutorialRoutineLog) + routine;
        for (int32_t i = 0; i < limit; ++i)
        {
            if (Frames(1).find(line) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    bool TextOn(TutorialMobile* tutorial, int32_t i) { return (*tutorial->SpartanThumbTexts)[i]->get_enabled(); }

    void Hold(Game::Scene::PhysObject2* held) { Game::Scene::Target2::Instance->DragObject = held; }

    void Power(float power) { Game::Scene::Target2::Instance->FlickPower = power; }

    void MoveBy(float dx, float dy)
    {
        VorlaEngine::Transform* transform = Crit()->get_transform();
        transform->set_position(transform->get_position() + Vector3(dx, dy, 0.0f));
    }

    // The logs of `count` frames.
    std::string Frames(int32_t count)
    {
        return CaptureReports([&] { RunFrames(count); });
    }

    // Frames until the running slide has ended (at most two seconds).
    void Settle(TutorialMobile* tutorial)
    {
        for (int32_t i = 0; i < 120 && tutorial->isSlidingText; ++i)
        {
            RunFrames(1);
        }
        ASSERT_FALSE(tutorial->isSlidingText);
    }

    static bool Shown(RectTransform* panel)
    {
        return SelfActive(panel->get_gameObject()) && panel->get_anchoredPosition().x == 0.0f;
    }

    // Whether a one-shot of `sound` has been started (its source lives as long as its clip).
    static bool Played(const char* sound)
    {
        auto* sources = Object::FindObjectsOfType<VorlaEngine::AudioSource>();
        for (int32_t i = 0; sources != nullptr && i < sources->Length(); ++i)
        {
            VorlaEngine::AudioClip* clip = (*sources)[i]->get_clip();
            if (Live(clip) && Managed::ToUtf8(clip->get_name()) == sound)
            {
                return true;
            }
        }
        return false;
    }

    SceneTesting::SceneClips m_Clips;
};

TEST_F(TutorialInLevel, TheLevelsEntryPicksTheRoutineASecondAfterTheLevelIsReady)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> levels;
        std::initializer_list<const char*> routines;
        const char* started;
    };

    const Case cases[] = {
        {"not listed", {"Another Level", N::kTutorialFirstLevel}, {"banshee1", ""}, nullptr},
        {"listed only with an empty routine", {N::kTutorialFirstLevel}, {""}, nullptr},
        {"the first non-empty entry of two",
         {N::kTutorialFirstLevel, N::kTutorialFirstLevel},
         {"", "banshee1"},
         "banshee1"},
    };
    Load({"Another Level"}, {""});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new lesson in the level: a transition holds its start until it ends; one beginning
        // within the second then does not.
        Prefab()->TutorialLevels = Strings(c.levels);
        Prefab()->TutorialRoutines = Strings(c.routines);
        Game::Scene::CamTransition::IsTransitioning = true;
        auto* clone = static_cast<GameObject*>(
            Object::CastTo(Object::Instantiate(LevelPrefabs()->TutorialSP, Vector3(0.0f, 0.0f, 0.0f),
                                               VorlaEngine::Quaternion::identity()),
                           Managed::ClassOf<GameObject>()));
        LevelLoader::Grab(clone);
        TutorialMobile* tutorial = clone->GetComponent<TutorialMobile>();
        std::string log = Frames(10);
        Game::Scene::CamTransition::IsTransitioning = false;
        log += Frames(30);
        Game::Scene::CamTransition::IsTransitioning = true;
        log += Frames(27);
        EXPECT_FALSE(tutorial->Canvas->get_enabled()) << "not yet a second";
        log += Frames(6);
        Game::Scene::CamTransition::IsTransitioning = false;
        EXPECT_EQ(tutorial->Canvas->get_enabled(), c.started != nullptr);
        if (c.started != nullptr)
        {
            EXPECT_EQ(CountOccurrences(log, N::kTutorialRoutineLog), 1u) << log;
            EXPECT_NE(log.find(std::string(N::kTutorialRoutineLog) + c.started), std::string::npos);
        }
        else
        {
            EXPECT_EQ(log.find(N::kTutorialRoutineLog), std::string::npos) << log;
        }
        Object::DestroyImmediate(clone);
    }
}

TEST_F(TutorialInLevel, ItsCanvasDrawsOnTheOverlayCameraAndItHidesTheAimingButtonsWhileInTheLevel)
{
    VorlaEngine::Transform* rig = m_Scene.camera->get_transform();
    ASSERT_GE(rig->get_childCount(), 2);
    auto* overlay = rig->GetChild(1)->GetComponent<VorlaEngine::Camera>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_GT(overlay->get_depth(), m_Scene.camera->get_depth());

    TutorialMobile* tutorial = Load({N::kTutorialFirstLevel}, {"spartan1_0"});
    ASSERT_NE(tutorial, nullptr);
    RunFrames(2);
    EXPECT_EQ(tutorial->Canvas->get_worldCamera(), overlay);
    EXPECT_EQ(tutorial->Canvas->get_renderMode(), VorlaEngine::RenderMode::ScreenSpaceCamera);
    // Its panels are laid out in design units, as the other canvases: at 640 x 360 a panel's text
    // stood wider than the screen.
    EXPECT_NE(tutorial->Canvas->GetComponent<VorlaEngine::UI::CanvasScaler>(), nullptr);
    auto* pause = Game::Scene::PauseIngame::Instance;
    EXPECT_FALSE(SelfActive(pause->OuterInvertButton));
    EXPECT_FALSE(SelfActive(pause->OuterTrajectoryButton));

    // A level outside the campaign's first two has no lesson and gets its buttons back.
    LevelLoader::SetCampaignLevelIndex(5);
    ASSERT_TRUE(LoadText("Campaign/Mobile/FirstFlicks.xml", AuthoredLevelText("Campaign/Mobile/FirstFlicks.xml")));
    EXPECT_EQ(LevelLoader::Instance->LevelContainer->GetComponentInChildren<TutorialMobile>(), nullptr);
    EXPECT_TRUE(SelfActive(pause->OuterInvertButton));
    EXPECT_TRUE(SelfActive(pause->OuterTrajectoryButton));
}

TEST_F(TutorialInLevel, ThePrefabsPanelsHoldTheirTextsAndTheHandButtonsQueueTheirNames)
{
    TutorialMobile* prefab = Prefab();
    ASSERT_EQ(prefab->Tutorial1Rects->Length(), 8);
    ASSERT_EQ(prefab->Tutorial2Rects->Length(), 4);
    for (auto* rects : {prefab->Tutorial1Rects, prefab->Tutorial2Rects})
    {
        for (int32_t i = 0; i < rects->Length(); ++i)
        {
            RectTransform* panel = (*rects)[i];
            EXPECT_FALSE(SelfActive(panel->get_gameObject())) << "panels start hidden";
            auto* texts = panel->GetChild(0)->GetComponentsInChildren<VorlaEngine::UI::Text>(true);
            ASSERT_EQ(texts->Length(), 1);
            EXPECT_FALSE(Managed::StringView((*texts)[0]->get_text()).empty());
        }
    }
    EXPECT_EQ(Managed::ToUtf8((*prefab->TutorialLevels)[0]), N::kTutorialFirstLevel);
    EXPECT_EQ(Managed::ToUtf8((*prefab->TutorialRoutines)[0]), "spartan1_0");
    EXPECT_EQ(Managed::ToUtf8((*prefab->TutorialLevels)[1]), N::kTutorialSecondLevel);
    EXPECT_EQ(Managed::ToUtf8((*prefab->TutorialRoutines)[1]), "spartan2_1");

    TutorialMobile* tutorial = Load({"Another Level"}, {""});
    RectTransform* choice = (*tutorial->Tutorial1Rects)[0];
    choice->get_gameObject()->SetActive(true);
    choice->GetChild(1)->get_gameObject()->SetActive(true);
    auto* buttons = choice->GetComponentsInChildren<VorlaEngine::UI::Button>();
    ASSERT_EQ(buttons->Length(), 2);
    (*buttons)[0]->get_onClick()->Invoke();
    EXPECT_EQ(Managed::ToUtf8(tutorial->ParseMessage()), N::kTutorialMirroredHand);
    (*buttons)[1]->get_onClick()->Invoke();
    EXPECT_EQ(Managed::ToUtf8(tutorial->ParseMessage()), N::kTutorialDefaultHand);
}

TEST_F(TutorialInLevel, AMissingPanelEndsTheRoutineWithOneErrorAndTheLevelPlaysOn)
{
    TutorialMobile* tutorial = Load({N::kTutorialFirstLevel, N::kTutorialFirstLevel}, {"Tutorial_i8", ""});
    ASSERT_NE(tutorial, nullptr);
    tutorial->Tutorial1Rects = nullptr;
    std::string log = Frames(90);
    EXPECT_EQ(CountOccurrences(log, "Tutorial1Rects entry 7"), 1u) << log;
    log = Frames(30);
    EXPECT_EQ(log.find("TutorialMobile"), std::string::npos) << log;
    EXPECT_NE(LevelLoader::LevelCurrent, nullptr);

    // A routine name the class has not is one error too.
    tutorial = Load({N::kTutorialFirstLevel}, {"spartan9"});
    log = Frames(90);
    EXPECT_EQ(CountOccurrences(log, "spartan9"), 1u) << log;
}

TEST_F(TutorialInLevel, DraggingSidewaysCountsOnlyOneUnbrokenDrag)
{
    TutorialMobile* tutorial = Begin("spartan1_1");
    Critter2* crit = Crit();
    ASSERT_NE(crit, nullptr);
    // 150 units, a release, then 100: the release loses the progress.
    Hold(crit);
    for (int32_t i = 0; i < 3; ++i)
    {
        MoveBy(50.0f, 0.0f);
        RunFrames(1);
    }
    Hold(nullptr);
    RunFrames(1);
    Hold(crit);
    RunFrames(1);
    for (int32_t i = 0; i < 2; ++i)
    {
        MoveBy(50.0f, 0.0f);
        RunFrames(1);
    }
    std::string log = Frames(2);
    EXPECT_EQ(log.find("spartan1_2"), std::string::npos);
    EXPECT_FALSE(Played(N::kTutorialSuccessSound));
    // Back and forth in one drag: 100 right and 60 left make 160.
    MoveBy(-100.0f, 0.0f);
    RunFrames(1);
    MoveBy(60.0f, 0.0f);
    RunFrames(1);
    EXPECT_TRUE(Played(N::kTutorialSuccessSound));
    Settle(tutorial);
    log = Frames(2);
    EXPECT_FALSE(SelfActive((*tutorial->Tutorial1Rects)[0]->get_gameObject()));
}

// A player who throws the critter without first dragging it is not kept on the drag's panel: the
// panel goes with the success sound and the throw's panel, already done, is skipped. A critter that is
// only let go, or one thrown too slowly, leaves the panel up.
TEST_F(TutorialInLevel, AThrowBeforeAnyDragEndsTheDragLessonAndSkipsTheThrowLesson)
{
    TutorialMobile* tutorial = Begin("spartan1_0");
    Settle(tutorial);
    RunFrames(2);
    Critter2* crit = Crit();
    ASSERT_NE(crit, nullptr);
    const auto release = [&](float speed)
    {
        Hold(crit);
        RunFrames(1);
        Hold(nullptr);
        crit->IsGrounded = speed == 0.0f;
        crit->Rigidbody->set_velocity(VorlaEngine::Vector2(0.0f, speed));
    };
    release(0.0f);
    std::string log = Frames(10);
    release(200.0f);
    log += Frames(10);
    crit->Rigidbody->set_velocity(VorlaEngine::Vector2(0.0f, 0.0f));
    crit->IsGrounded = true;
    EXPECT_FALSE(Played(N::kTutorialSuccessSound)) << "let go, or thrown too slowly";
    EXPECT_TRUE(Shown((*tutorial->Tutorial1Rects)[0]));
    EXPECT_EQ(log.find(std::string(N::kTutorialRoutineLog)), std::string::npos) << log;

    release(300.0f);
    log = Frames(2);
    crit->Rigidbody->set_velocity(VorlaEngine::Vector2(0.0f, 0.0f));
    EXPECT_TRUE(Played(N::kTutorialSuccessSound));
    for (int32_t i = 0; i < 120 && tutorial->isSlidingText; ++i)
    {
        log += Frames(1);
    }
    log += Frames(2);
    EXPECT_FALSE(SelfActive((*tutorial->Tutorial1Rects)[0]->get_gameObject()));
    EXPECT_EQ(log.find(std::string(N::kTutorialRoutineLog) + "spartan1_2"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(N::kTutorialRoutineLog) + "spartanIntermezzo"), std::string::npos) << log;
}

TEST_F(TutorialInLevel, TheThrowPassesOnTheFirstFrameHighAndFastEnough)
{
    TutorialMobile* tutorial = Begin("spartan1_2");
    RunFrames(3);
    Settle(tutorial);
    RunFrames(2);
    Critter2* crit = Crit();
    const float y0 = crit->get_transform()->get_position().y;
    // Lifted 40 units and held still: high enough, too slow.
    MoveBy(0.0f, 40.0f);
    RunFrames(10);
    EXPECT_FALSE(Played(N::kTutorialSuccessSound));
    // Rising fast from 20 units up: it passes on the first frame at least 32 up.
    MoveBy(0.0f, -20.0f);
    crit->Rigidbody->set_velocity(VorlaEngine::Vector2(0.0f, 300.0f));
    float before = crit->get_transform()->get_position().y - y0;
    bool passed = false;
    for (int32_t frame = 0; frame < 30 && !passed; ++frame)
    {
        RunFrames(1);
        const float now = crit->get_transform()->get_position().y - y0;
        passed = Played(N::kTutorialSuccessSound);
        if (passed)
        {
            EXPECT_GE(now, 32.0f - 1e-3f);
            EXPECT_LT(before, 32.0f - 1e-3f);
        }
        before = now;
    }
    EXPECT_TRUE(passed);
}

// The first panel's pointer slides sideways while it asks for the drag; the second's rises while the
// panel slides in and swings across once the throw is asked for, each on its panel's own animator.
TEST_F(TutorialInLevel, TheFirstTwoPanelsPointersMoveAsTheirLessonsAsk)
{
    std::string log;
    auto hint = [](RectTransform* panel)
    {
        auto* found = static_cast<RectTransform*>(panel->GetChild(panel->get_childCount() - 1));
        EXPECT_EQ(Managed::ToUtf8(found->get_gameObject()->get_name()), N::kTutorialHintName);
        return found;
    };
    auto inState = [](RectTransform* panel, const char* state)
    {
        return uint32_t(panel->GetComponent<VorlaEngine::Animator>()->GetCurrentAnimatorStateInfo(0).m_Name) ==
               uint32_t(VorlaEngine::Animator::StringToHash(Managed::NewString(state)));
    };
    // The lowest and highest place the pointer takes over `frames`, x and y.
    auto sweep = [&](RectTransform* pointer, int32_t frames)
    {
        VorlaEngine::Vector2 low(1e9f, 1e9f);
        VorlaEngine::Vector2 high(-1e9f, -1e9f);
        for (int32_t i = 0; i < frames; ++i)
        {
            log += CaptureReports([&] { RunFrames(1); });
            const VorlaEngine::Vector2 at = pointer->get_anchoredPosition();
            low = VorlaEngine::Vector2(std::min(low.x, at.x), std::min(low.y, at.y));
            high = VorlaEngine::Vector2(std::max(high.x, at.x), std::max(high.y, at.y));
        }
        return std::make_pair(low, high);
    };

    TutorialMobile* tutorial = Begin("spartan1_0");
    Settle(tutorial);
    RunFrames(2);
    RectTransform* first = (*tutorial->Tutorial1Rects)[0];
    ASSERT_TRUE(inState(first, N::kTutorialPanelStates[0]));
    auto [low, high] = sweep(hint(first), 100);
    EXPECT_LT(low.x, -120.0f);
    EXPECT_GT(high.x, 120.0f);
    EXPECT_EQ(low.y, high.y) << "sideways only";

    tutorial = Begin("spartan1_2");
    RectTransform* second = (*tutorial->Tutorial1Rects)[1];
    RunFrames(2);
    ASSERT_TRUE(tutorial->isSlidingText);
    EXPECT_TRUE(inState(second, N::kTutorialPanelStates[1]));
    std::tie(low, high) = sweep(hint(second), 20);
    EXPECT_EQ(low.x, high.x) << "rising only";
    EXPECT_GT(high.y, low.y + 20.0f);
    Settle(tutorial);
    RunFrames(2);
    EXPECT_TRUE(inState(second, N::kTutorialPanelStates[2]));
    // Asked for the throw, the pointer performs it on the critter: from the critter's centre it pulls
    // down and to the left, and comes back for the next round.
    const VorlaEngine::Vector2 on = CritterOnScreen();
    const float pull = TutorialMobile::kThrowPull;
    std::tie(low, high) = sweep(hint(second), 160);
    EXPECT_NEAR(high.x, on.x - 640.0f, 1.0f);
    EXPECT_NEAR(high.y, on.y - 360.0f, 1.0f);
    EXPECT_NEAR(low.x, on.x - 640.0f - pull, 1.0f);
    EXPECT_NEAR(low.y, on.y - 360.0f - pull, 1.0f);
    EXPECT_EQ(log.find("Animator."), std::string::npos) << log;
}

// A level that has ended takes the lesson's panel away with the lessons' canvas: it would cover the
// level-end panel.
TEST_F(TutorialInLevel, TheLessonsCanvasGoesOnceTheLevelHasEnded)
{
    TutorialMobile* tutorial = Begin("spartan1_0");
    Settle(tutorial);
    ASSERT_TRUE(tutorial->Canvas->get_enabled());
    RunFrames(2);
    EXPECT_TRUE(tutorial->Canvas->get_enabled()) << "up while the level runs";
    Game::Scene::Rules2::LevelDone = true;
    RunFrames(1);
    EXPECT_FALSE(tutorial->Canvas->get_enabled());
    Game::Scene::Rules2::LevelDone = false;
}

// A finger that does what the throw lesson's pointer shows (down while the pointer is pressed, up
// while it is not, always where it is) throws the critter, and the lesson passes.
TEST_F(TutorialInLevel, DoingWhatTheThrowLessonsPointerShowsThrowsTheCritter)
{
    TutorialMobile* tutorial = Begin("spartan1_2");
    Settle(tutorial);
    // The level as it plays on a phone: the touch controller and the target take the finger.
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 1);
    Game::Scene::Input2::Instance->TouchGrab = Game::Scene::Touch::New();
    Game::Scene::Input2::Instance->TouchAim = Game::Scene::Touch::New();
    Game::Scene::Input2::Instance->set_enabled(true);
    Game::Scene::Target2::Instance->set_enabled(true);
    Crit()->Rigidbody->set_isKinematic(false);
    RunFrames(2);
    RectTransform* hint = ThrowHint(tutorial);
    bool down = false;
    bool thrown = false;
    for (int32_t frame = 0; frame < 400 && !thrown; ++frame)
    {
        const bool pressed = hint->get_localScale().x < 0.85f;
        const VorlaEngine::Vector2 at = hint->get_anchoredPosition();
        const float x = at.x + 640.0f;
        const float y = at.y + 360.0f;
        if (pressed)
        {
            Finger(1, down ? Phase::Moved : Phase::Began, x, y);
        }
        else if (down)
        {
            Finger(1, Phase::Ended, x, y);
        }
        down = pressed;
        RunFrames(1);
        thrown = Played(N::kTutorialSuccessSound);
    }
    EXPECT_TRUE(thrown) << "the critter rose high and fast enough";
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 0);
}

TEST_F(TutorialInLevel, TheTwoThumbLessonWaitsForTheLandingThenGrabAimAndFlick)
{
    TutorialMobile* tutorial = Load({N::kTutorialFirstLevel}, {"spartan1_3"});
    Critter2* crit = Crit();
    crit->IsGrounded = false;
    ASSERT_TRUE(RunUntilStarted("spartan1_3"));
    RectTransform* panel = (*tutorial->Tutorial1Rects)[2];
    // A critter still falling is waited for two seconds at most.
    RunFrames(100);
    EXPECT_FALSE(SelfActive(panel->get_gameObject()));
    RunFrames(30);
    EXPECT_TRUE(SelfActive(panel->get_gameObject()));
    crit->IsGrounded = true;
    Settle(tutorial);
    RunFrames(2);
    EXPECT_TRUE(TextOn(tutorial, 0));
    EXPECT_FALSE(TextOn(tutorial, 1));
    EXPECT_TRUE(SelfActive(tutorial->SpartanSmallDevice)) << "a 1280 x 720 screen without dots per inch";
    EXPECT_EQ(tutorial->SpartanCurrentHands, tutorial->SpartanHandsLR);

    // Grabbed, then dropped while aiming: the failure, and the grab again.
    Hold(crit);
    RunFrames(2);
    EXPECT_TRUE(Played(N::kTutorialSuccessSound));
    EXPECT_TRUE(TextOn(tutorial, 1));
    EXPECT_FALSE(TextOn(tutorial, 0));
    Hold(nullptr);
    RunFrames(2);
    EXPECT_TRUE(Played(N::kTutorialFailureSound));
    EXPECT_TRUE(TextOn(tutorial, 0));

    // Grabbed and aimed: the flick phase, which a grounded critter does not pass.
    Hold(crit);
    RunFrames(2);
    Aim(true);
    RunFrames(2);
    EXPECT_TRUE(TextOn(tutorial, 2));
    EXPECT_EQ((*tutorial->SpartanThumbTexts)[2]->get_color(), tutorial->SpartanPointerImage->get_color());
    RunFrames(10);
    EXPECT_TRUE(SelfActive(panel->get_gameObject()));
    // Off the ground: passed at once.
    crit->IsGrounded = false;
    EXPECT_TRUE(RunUntilStarted("spartan1_4", 60));
    EXPECT_FALSE(SelfActive(panel->get_gameObject()));
}

// On a phone, a player who throws with the double tap instead of a second thumb passes the two-thumb
// step as its flick does: a double tap let go while the critter stays on the ground is a drop (back to
// the grab), one that gets the critter off the ground ends the step and opens the exit.
TEST_F(TutorialInLevel, ADoubleTapThrowEndsTheTwoThumbLessonOnAPhone)
{
    TutorialMobile* tutorial = Load({N::kTutorialFirstLevel}, {"spartan1_3"});
    ASSERT_TRUE(RunUntilStarted("spartan1_3"));
    Settle(tutorial);
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 1);
    RunFrames(2);
    Critter2* crit = Crit();
    RectTransform* panel = (*tutorial->Tutorial1Rects)[2];
    Game::Scene::Target2* target = Game::Scene::Target2::Instance;
    const auto doubleTap = [&]
    {
        Hold(crit);
        target->DoubleTapAiming = true;
        RunFrames(3);
        EXPECT_TRUE(TextOn(tutorial, 1)) << "aiming without a second thumb";
        Hold(nullptr);
        target->DoubleTapAiming = false;
    };

    doubleTap();
    std::string log = Frames(45);
    EXPECT_TRUE(Played(N::kTutorialFailureSound)) << "let go on the ground";
    EXPECT_TRUE(TextOn(tutorial, 0));
    EXPECT_TRUE(Shown(panel));
    EXPECT_EQ(log.find(std::string(N::kTutorialRoutineLog)), std::string::npos) << log;

    doubleTap();
    RunFrames(1);
    crit->IsGrounded = false;
    EXPECT_TRUE(RunUntilStarted("spartan1_4", 90));
    EXPECT_FALSE(SelfActive(panel->get_gameObject()));
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 0);
}

// The level's end takes the two-thumb panel away and opens no exit.
TEST_F(TutorialInLevel, TheLevelsEndTakesTheTwoThumbPanelAway)
{
    TutorialMobile* tutorial = Load({N::kTutorialFirstLevel}, {"spartan1_3"});
    ASSERT_TRUE(RunUntilStarted("spartan1_3"));
    Settle(tutorial);
    RunFrames(2);
    RectTransform* panel = (*tutorial->Tutorial1Rects)[2];
    ASSERT_TRUE(Shown(panel));
    Game::Scene::Rules2::LevelDone = true;
    std::string log;
    for (int32_t i = 0; i < 120 && SelfActive(panel->get_gameObject()); ++i)
    {
        log += Frames(1);
    }
    log += Frames(10);
    Game::Scene::Rules2::LevelDone = false;
    EXPECT_FALSE(SelfActive(panel->get_gameObject()));
    EXPECT_EQ(log.find(std::string(N::kTutorialRoutineLog) + "spartan1_4"), std::string::npos) << log;
}

TEST_F(TutorialInLevel, ThePointerFollowsTheCritterInTheColourOfItsHalfsHand)
{
    TutorialMobile* tutorial = Load({"Another Level"}, {""});
    Critter2* crit = Crit();
    tutorial->SpartanCurrentHands = tutorial->SpartanHandsLR;
    auto* area = static_cast<RectTransform*>(tutorial->SpartanPointerImage->get_transform()->get_parent());
    VorlaEngine::Camera* camera = m_Scene.camera;
    const auto hand = [&](int32_t i)
    {
        return (*tutorial->SpartanCurrentHands)[i]->get_color();
    };

    struct Case
    {
        float screenX;
        int32_t grab;
    };

    // Exactly half the width counts as the left half.
    const Case cases[] = {{640.0f, 0}, {641.0f, 1}, {200.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screenX);
        // Puts the top of the critter's box at that screen x.
        const VorlaEngine::Bounds bounds = crit->Collider->get_bounds();
        const Vector3 top = bounds.center() + Vector3(0.0f, bounds.extents().y, 0.0f);
        const Vector3 screen = camera->WorldToScreenPoint(top);
        crit->get_transform()->set_position(crit->get_transform()->get_position() +
                                            Vector3(c.screenX - screen.x, 0.0f, 0.0f));
        RunFrames(1);
        tutorial->SpartanPointerImage->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        tutorial->pointerFollowCritter(area, crit);
        EXPECT_EQ(tutorial->iActiveHand, c.grab);
        EXPECT_EQ(tutorial->SpartanPointerImage->get_color(), hand(c.grab));
        EXPECT_EQ((*tutorial->SpartanThumbTexts)[0]->get_color(), hand(c.grab));
        // The aiming hand is the other half's.
        tutorial->pointerShowAimArea(area, crit);
        EXPECT_EQ(tutorial->iActiveHand, 1 - c.grab);
        EXPECT_EQ((*tutorial->SpartanThumbTexts)[1]->get_color(), hand(1 - c.grab));
    }
}

TEST_F(TutorialInLevel, TheExitOpensWithItsSparkleAndTheSparkleStopsWhenTheCritterIsIn)
{
    TutorialMobile* tutorial = Load({N::kTutorialFirstLevel}, {"spartan1_4"});
    ASSERT_NE(tutorial, nullptr);
    auto* el = LevelLoader::Instance->LevelContainer->GetComponentInChildren<Game::Scene::Elevator2>();
    ASSERT_NE(el, nullptr);
    el->Enabled = false;
    ASSERT_TRUE(RunUntilStarted("spartan1_4"));
    RunFrames(2);
    EXPECT_TRUE(el->Enabled);
    EXPECT_TRUE(Played(N::kTutorialElevatorSound));
    VorlaEngine::Transform* sparkle = nullptr;
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        if (Managed::ToUtf8(container->GetChild(i)->get_name()).rfind("FXSparkleBox", 0) == 0)
        {
            sparkle = container->GetChild(i);
        }
    }
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->get_position().x, el->get_transform()->get_position().x);
    auto* emitter = sparkle->GetComponent<VorlaEngine::ParticleSystem>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->get_enableEmission());
    Crit()->Captured = true;
    RunFrames(2);
    EXPECT_FALSE(emitter->get_enableEmission());
}

TEST_F(TutorialInLevel, TheSecondLevelsCrittersShowOnceItsSignHasBeenRead)
{
    // Mind the Spikes carries a sign; a level without one shows its critters at once.
    TutorialMobile* tutorial =
        Load({"First Flicks", N::kTutorialSecondLevel}, {"", "spartan2_1"}, 1, "Campaign/MindTheSpikes.xml");
    ASSERT_NE(tutorial, nullptr);
    Critter2* crit = Crit();
    EXPECT_FALSE(crit->Renderer->get_enabled()) << "hidden while the level is built";
    ASSERT_TRUE(RunUntilStarted("spartan2_1"));
    RunFrames(30);
    EXPECT_FALSE(crit->Renderer->get_enabled()) << "the sign is not read yet";
    auto* sign = LevelLoader::Instance->LevelContainer->GetComponentInChildren<Game::Scene::InfoDialog>();
    ASSERT_NE(sign, nullptr);
    Game::Scene::Input2::LastInfoDialog = sign;
    m_Scene.dialog->Show(Managed::NewString("Mind the spikes"));
    RunFrames(3);
    EXPECT_FALSE(crit->Renderer->get_enabled()) << "still open";
    m_Scene.dialog->Close();
    RunFrames(3);
    EXPECT_TRUE(crit->Renderer->get_enabled());

    Object::DestroyImmediate(sign->get_gameObject());
    tutorial = Load({N::kTutorialFirstLevel, N::kTutorialFirstLevel}, {"", "spartan2_1"});
    crit = Crit();
    auto* signs = LevelLoader::Instance->LevelContainer->GetComponentsInChildren<Game::Scene::InfoDialog>();
    for (int32_t i = 0; i < signs->Length(); ++i)
    {
        Object::DestroyImmediate((*signs)[i]->get_gameObject());
    }
    EXPECT_FALSE(crit->Renderer->get_enabled());
    ASSERT_TRUE(RunUntilStarted("spartan2_1"));
    RunFrames(1);
    EXPECT_TRUE(crit->Renderer->get_enabled()) << "no sign: shown on the routine's first frame";
}

TEST_F(TutorialInLevel, TheHoldDragAndHighFlickLesson)
{
    TutorialMobile* tutorial = Begin("banshee1");
    RunFrames(1);
    Settle(tutorial);
    Critter2* crit = Crit();
    // Two holds of 0.3 seconds do not pass; one of 0.5 does on the frame the time reaches it.
    for (int32_t i = 0; i < 2; ++i)
    {
        Hold(crit);
        RunFrames(18);
        Hold(nullptr);
        RunFrames(1);
    }
    EXPECT_FALSE(Played(N::kTutorialSuccessSound));
    Hold(crit);
    RunFrames(29);
    EXPECT_FALSE(Played(N::kTutorialSuccessSound));
    RunFrames(2);
    EXPECT_TRUE(Played(N::kTutorialSuccessSound));
    ASSERT_TRUE(RunUntilStarted("banshee2", 60));
    Settle(tutorial);
    // 159 units, then a release: back to the hold.
    MoveBy(100.0f, 0.0f);
    RunFrames(1);
    MoveBy(-59.0f, 0.0f);
    RunFrames(1);
    Hold(nullptr);
    RunFrames(1);
    EXPECT_TRUE(Played(N::kTutorialFailureSound));
    EXPECT_EQ((*tutorial->Tutorial2Rects)[1]->get_anchoredPosition().x <= 0.0f, true) << "out to the left";
    ASSERT_TRUE(RunUntilStarted("banshee1", 60));
    Hold(crit);
    ASSERT_TRUE(RunUntilStarted("banshee2", 120));
    Settle(tutorial);
    RunFrames(1);
    MoveBy(100.0f, 0.0f);
    RunFrames(1);
    MoveBy(-60.0f, 0.0f);
    ASSERT_TRUE(RunUntilStarted("banshee3", 60)) << "160 units pass";

    // The aim's strength: 0.64 keeps the panel, 0.65 passes and records the held height.
    Settle(tutorial);
    Power(0.64f);
    RunFrames(5);
    EXPECT_TRUE(SelfActive((*tutorial->Tutorial2Rects)[2]->get_gameObject()));
    const float height = crit->get_transform()->get_position().y;
    Power(0.65f);
    ASSERT_TRUE(RunUntilStarted("banshee4", 60));
    EXPECT_EQ(tutorial->bansheeHeight, height);

    // 63 units up in the air, then 64 on a ledge, do not pass; 64 in the air does.
    Hold(nullptr);
    Settle(tutorial);
    crit->IsGrounded = false;
    MoveBy(0.0f, 63.0f);
    RunFrames(3);
    EXPECT_TRUE(SelfActive((*tutorial->Tutorial2Rects)[3]->get_gameObject()));
    crit->IsGrounded = true;
    MoveBy(0.0f, 1.0f);
    RunFrames(3);
    EXPECT_TRUE(SelfActive((*tutorial->Tutorial2Rects)[3]->get_gameObject()));
    crit->IsGrounded = false;
    EXPECT_TRUE(RunUntilStarted("spartan1_4", 3));
}

TEST_F(TutorialInLevel, TheDevicePicturesFollowTheScreensSizeAndShape)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        float dpi;
        bool large;
        bool smallPicture;
    };

    // 1200 x 900 has a diagonal of 1500 pixels.
    const Case cases[] = {
        {1200, 900, 200.0f, false, false}, // exactly 7.5 inches
        {1280, 800, 150.0f, false, false}, // over 10 inches, but exactly 1.6 wide
        {1200, 800, 189.0f, true, false},  // 7.63 inches at 1.5
        {1200, 900, 300.0f, false, true},  // exactly 5 inches
        {1200, 900, 299.0f, false, false}, // just above 5 inches
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.dpi));
        GameTesting::HarnessScreen::width = c.width;
        GameTesting::HarnessScreen::height = c.height;
        GameTesting::HarnessScreen::dpi = c.dpi;
        SetRenderManagerWindowRect(0, 0, c.width, c.height);
        RunFrames(1);
        EXPECT_EQ(TutorialMobile::ShowsLargeDevice(), c.large);
        EXPECT_EQ(TutorialMobile::ShowsSmallPicture(), c.smallPicture);
    }
}

TEST_F(TutorialInLevel, TheHandChoiceLessonWritesTheChosenHandAndMirrorsItsPicture)
{
    // A large screen; the prefab holds the hand choice's buttons back for the levels that run it.
    GameTesting::HarnessScreen::dpi = 150.0f;
    TutorialMobile* tutorial = Begin("Tutorial_i1");
    (*tutorial->Tutorial1Rects)[0]->GetChild(1)->get_gameObject()->SetActive(true);
    (*tutorial->Tutorial1Rects)[1]->GetChild(1)->get_gameObject()->SetActive(true);
    // Queued while the panel still slides in: read once it has arrived.
    tutorial->QueueMessage(Managed::NewString(N::kTutorialMirroredHand));
    ASSERT_TRUE(RunUntilStarted("Tutorial_i2", 90));
    EXPECT_EQ(Managed::ToUtf8(tutorial->strHand), N::kTutorialMirroredHand);
    RectTransform* pictures = (*tutorial->Tutorial1Rects)[1];
    // The large picture, mirrored for this hand.
    auto* large = pictures->GetChild(3)->GetComponent<VorlaEngine::UI::Image>();
    EXPECT_TRUE(large->get_enabled());
    EXPECT_FALSE(pictures->GetChild(2)->GetComponent<VorlaEngine::UI::Image>()->get_enabled());
    EXPECT_NEAR(large->get_transform()->get_right().x, -1.0f, 1e-4f) << "turned about its vertical axis";
    Settle(tutorial);
    RunFrames(1);
    tutorial->QueueMessage(Managed::NewString(N::kTutorialNextMessage));
    ASSERT_TRUE(RunUntilStarted("Tutorial_i3", 90));
}

TEST_F(TutorialInLevel, TheGestureLessonsHoldDragMarksAndExit)
{
    TutorialMobile* tutorial = Begin("Tutorial_i4");
    tutorial->strHand = Managed::NewString(N::kTutorialMirroredHand);
    Critter2* crit = Crit();
    RunFrames(1);
    Settle(tutorial);
    // A hold of exactly a second of frames does not pass; the next frame does.
    Hold(crit);
    RunFrames(60);
    EXPECT_FALSE(Played(N::kTutorialSuccessSound));
    RunFrames(2);
    EXPECT_TRUE(Played(N::kTutorialSuccessSound));
    ASSERT_TRUE(RunUntilStarted("Tutorial_i5", 60));
    Settle(tutorial);
    // Holding something else while the critter lies still adds nothing; the release before 96
    // units goes back to the hold.
    Critter2* watched = Object::FindObjectOfType<Critter2>();
    auto* critters = LevelLoader::Instance->LevelContainer->GetComponentsInChildren<Critter2>();
    Critter2* other = (*critters)[0] != watched ? (*critters)[0] : (*critters)[1];
    Hold(other);
    other->get_transform()->set_position(other->get_transform()->get_position() + Vector3(200.0f, 0.0f, 0.0f));
    RunFrames(3);
    Hold(nullptr);
    RunFrames(1);
    EXPECT_TRUE(Played(N::kTutorialFailureSound));
    ASSERT_TRUE(RunUntilStarted("Tutorial_i4", 60));
    Settle(tutorial);
    Hold(crit);
    ASSERT_TRUE(RunUntilStarted("Tutorial_i5", 120));
    Settle(tutorial);
    RunFrames(1);
    watched->get_transform()->set_position(watched->get_transform()->get_position() + Vector3(96.0f, 0.0f, 0.0f));
    ASSERT_TRUE(RunUntilStarted("Tutorial_i6", 60));
    ASSERT_TRUE(RunUntilStarted("Tutorial_i7", 360));
    Settle(tutorial);

    // All three marks lit, then the aiming thumb lifted before the release: mark 2 goes off and
    // the release clears the marks instead of passing.
    RectTransform* marks = (*tutorial->Tutorial1Rects)[6];
    const auto lit = [&](int32_t i)
    {
        return marks->GetChild(i)->GetComponent<VorlaEngine::UI::Image>()->get_enabled();
    };
    // On a phone the aiming mark follows the second finger.
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 1);
    Aim(true);
    Power(0.6f);
    RunFrames(2);
    EXPECT_TRUE(lit(1) && lit(2) && lit(3));
    Aim(false);
    RunFrames(1);
    EXPECT_FALSE(lit(2));
    // Letting go ends the aim, so its strength with it.
    Hold(nullptr);
    Power(0.0f);
    RunFrames(1);
    EXPECT_FALSE(lit(1) || lit(2) || lit(3));
    Hold(crit);
    Aim(true);
    Power(0.6f);
    RunFrames(2);
    // Released with all three lit, and the critter flies: the exit's panel waits for a landing.
    Hold(nullptr);
    crit->IsGrounded = false;
    ASSERT_TRUE(RunUntilStarted("Tutorial_i8", 60));
    RunFrames(60);
    EXPECT_FALSE(SelfActive((*tutorial->Tutorial1Rects)[7]->get_gameObject()));
    crit->IsGrounded = true;
    RunFrames(3);
    EXPECT_TRUE(SelfActive((*tutorial->Tutorial1Rects)[7]->get_gameObject()));
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 0);
}
} // namespace
