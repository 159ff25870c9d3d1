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
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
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

    static bool Played(const char* sound)
    {
        auto* sounds = Game::Scene::SoundManager::Instance;
        return Live(sounds) && Live(sounds->get_transform()->Find(Managed::NewString(sound)));
    }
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

} // namespace
