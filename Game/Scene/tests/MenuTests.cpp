// The scene generation's menus on its game scene: the stage carousel, the world map and its level
// buttons, Escape's way back and the blocking broadcast, the scroll views and panels, the small button
// behaviours and the in-level option controls.
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/WorldMapLighting.h"
#include "Game/Scene/Front/BlockUI.h"
#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/CreateLevels.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/CustomLevels.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/LevelScreenSP.h"
#include "Game/Scene/Front/MenuAction.h"
#include "Game/Scene/Front/MouseOverText.h"
#include "Game/Scene/Front/OptionsNavigation.h"
#include "Game/Scene/Front/OverworldScreenSP.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/PreviousMenu.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Layout/AspectRatioFitter.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::UI::Button;
using VorlaEngine::UI::Image;
using Edge = VorlaEngine::RectTransform::Edge;

constexpr int32_t kEscape = 27;
constexpr int32_t kKeyA = 97;
constexpr int32_t kKeyI = 105;

// Records the coroutines PreviousMenu starts by name, in order.
class ReturnListener : public VorlaEngine::MonoBehaviour
{
public:
    // Static, so that a test can read it without the instance and the order is kept across both
    // routines; SetUp empties it before each test.
    static inline std::vector<std::string> s_Started;

    Managed::Coroutine First()
    {
        s_Started.push_back("First");
        // The co_return is what makes this a coroutine; with no wait in it, it is finished as soon
        // as it has run once.
        co_return;
    }

    Managed::Coroutine Second()
    {
        s_Started.push_back("Second");
        co_return;
    }
};

// Registered during static initialisation, before any test runs. The methods are listed with their
// names because TargetRoutines refers to them by string.
Managed::Class* const s_ReturnListener =
    Managed::ClassBuilder<ReturnListener>("GameTests.dll", "GameTest", "ReturnListener")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&ReturnListener::First>("First")
        .Method<&ReturnListener::Second>("Second")
        .Register();

std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// Runs the loaded game scene and gives the tests helpers for building small UI trees beside it in
// code. Some tests check the scene's own menus, others put one script on objects made here, where
// the sizes are known and the expected positions can be worked out by hand.
class Menus : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        // Stored before the scene starts, so its scripts find the desktop setting when they wake.
        SetMobile(false);
        ScenePlayFixture::SetUp();
        ReturnListener::s_Started.clear();
        RunFrames(2);
        m_Campaign = Game::Campaign::Instance;
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_Campaign
        // without checking it again.
        ASSERT_NE(m_Campaign, nullptr);
    }

    void TearDown() override
    {
        // Both are statics that tests set by hand, so they are cleared here even when a test stops
        // early at a failed assertion.
        CamTransition::IsTransitioning = false;
        LevelLoader::LevelCurrent = nullptr;
        SetMobile(false);
        ScenePlayFixture::TearDown();
    }

    static void SetMobile(bool mobile)
    {
        VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), mobile ? 1 : 0);
    }

    static GameObject* NewObject(const char* name, GameObject* parent = nullptr)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        // NewObject only allocates the managed object; Construct then does the constructor's work
        // and gives it its name.
        GameObject::Construct(object, Managed::NewString(name));
        // Every object made here gets a RectTransform, which RectOf relies on when it casts
        // without a check.
        object->AddComponent<RectTransform>();
        if (parent != nullptr)
        {
            // With false the object keeps its local values, so its layout is not adjusted to hold
            // its old place in the world.
            object->get_transform()->SetParent(parent->get_transform(), false);
        }
        return object;
    }

    static RectTransform* RectOf(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    // A rect of `width` x `height` at `left`, `top` inside its parent.
    static RectTransform* Placed(GameObject* object, float left, float top, float width, float height)
    {
        RectTransform* rect = RectOf(object);
        // Each call settles one axis: it pins the anchors to the named edge and sets distance and
        // size from there. Both are needed before the rect has a definite place.
        rect->SetInsetAndSizeFromParentEdge(Edge::Left, left, width);
        rect->SetInsetAndSizeFromParentEdge(Edge::Top, top, height);
        return rect;
    }

    static RectTransform* Stretched(GameObject* object)
    {
        RectTransform* rect = RectOf(object);
        // Anchors in the parent's two opposite corners with no size of its own make the rect
        // exactly fill the parent, also when the parent is resized later.
        rect->set_anchorMin(Vector2(0.0f, 0.0f));
        rect->set_anchorMax(Vector2(1.0f, 1.0f));
        rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        rect->set_sizeDelta(Vector2(0.0f, 0.0f));
        return rect;
    }

    // The distance of a rect's left side from its parent's, for a rect placed from the left edge.
    static float LeftInset(RectTransform* rect)
    {
        // The anchored position is that of the pivot, so the part of the width left of the pivot
        // is taken off. A strip 2400 wide with its pivot in the middle and at x = 400 has its left
        // side at 400 - 1200 = -800.
        return rect->get_anchoredPosition().x - rect->get_rect().width() * rect->get_pivot().x;
    }

    static VorlaEngine::Canvas* NewCanvas(const char* name, bool enabled)
    {
        GameObject* object = NewObject(name);
        auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
        canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceOverlay);
        canvas->set_enabled(enabled);
        return canvas;
    }

    // A level screen of `panels` stages on a canvas of its own, not shown yet, its strip 800 wide.
    struct Carousel
    {
        VorlaEngine::Canvas* canvas = nullptr;
        LevelScreenSP* screen = nullptr;
        RectTransform* strip = nullptr;
        std::vector<Button*> arrows;
    };

    // Builds canvas, view, strip and panels from the outside in and puts the screen script on the
    // view last. The canvas stays off, so the caller can act on the screen before it is shown and
    // then call ShowAndLayOut.
    Carousel NewCarousel(int32_t panels)
    {
        Carousel made;
        made.canvas = NewCanvas("Carousel Canvas", false);
        GameObject* view = NewObject("View", made.canvas->get_gameObject());
        Placed(view, 240.0f, 160.0f, 800.0f, 400.0f);
        auto* scroll = view->AddComponent<VorlaEngine::UI::ScrollRect>();
        GameObject* strip = NewObject("Strip", view);
        // The strip starts only as wide as the view, 800; the screen's own layout has to widen it
        // to one view width for each stage.
        made.strip = Stretched(strip);
        scroll->set_content(made.strip);
        scroll->set_vertical(false);
        std::vector<RectTransform*> stages;
        for (int32_t k = 0; k < panels; ++k)
        {
            stages.push_back(Stretched(NewObject("Panel", strip)));
        }
        for (int32_t k = 0; k < 2; ++k)
        {
            made.arrows.push_back(NewObject("Arrow", made.canvas->get_gameObject())->AddComponent<Button>());
        }
        // The view is inactive while the script is added, so that its fields are filled before it
        // wakes.
        view->SetActive(false);
        made.screen = view->AddComponent<LevelScreenSP>();
        made.screen->Canvas = made.canvas;
        made.screen->StagePanels = NewArrayOf<RectTransform>(stages);
        made.screen->ScrollPanel = made.strip;
        made.screen->ScrollComponent = scroll;
        made.screen->NavigationButtons = NewArrayOf<Button>(made.arrows);
        view->SetActive(true);
        return made;
    }

    void ShowAndLayOut(Carousel& carousel)
    {
        carousel.canvas->set_enabled(true);
        // The layout finishes some frames after the canvas is shown. Waiting for the flag, with
        // ten frames as the limit, keeps the tests from depending on the exact number.
        for (int32_t k = 0; k < 10 && !carousel.screen->bSetupComplete; ++k)
        {
            RunFrames(1);
        }
        ASSERT_TRUE(carousel.screen->bSetupComplete);
        ASSERT_FLOAT_EQ(carousel.screen->fWidth, 800.0f);
    }

    bool ArrowsInteractable(const Carousel& carousel) const
    {
        // False as soon as either arrow is off, so a negative check does not prove that both are.
        return carousel.arrows[0]->get_interactable() && carousel.arrows[1]->get_interactable();
    }

    static VorlaEngine::Sprite* NewSprite(const char* name)
    {
        auto* texture =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        // Each call makes a texture and sprite of its own, so sprites can be told apart by
        // pointer.
        VorlaEngine::Texture2D::Construct(texture, 4, 4);
        texture->set_name(Managed::NewString(name));
        return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, 4.0f, 4.0f), Vector2(0.5f, 0.5f),
                                           1.0f, 0, VorlaEngine::SpriteMeshType::FullRect);
    }

    // For tests that only need a level to be running; nothing in its content is checked.
    Game::Level* AnyLevel() { return ReadLevel(AuthoredLevelText("Campaign/FirstFlicks.xml")); }

    // The game's own campaign and not a copy: what a test writes to Stage or LevelsPerStage is
    // what the menus read.
    Game::Campaign* m_Campaign = nullptr;
};

// The stage carousel

TEST_F(Menus, TheArrowsWrapAtBothEndsAndEachSlideTakesItsTimeWithTheArrowsOff)
{
    Carousel carousel = NewCarousel(3);
    ShowAndLayOut(carousel);
    EXPECT_FLOAT_EQ(carousel.strip->get_rect().width(), 2400.0f) << "one panel width a stage";

    struct Step
    {
        int32_t from;
        int32_t by;
        int32_t shown;
    };

    // With three stages, 2 + 1 wraps to 0 and 0 - 1 wraps to 2, while 1 + 1 is a plain step.
    for (const Step& step : {Step{2, 1, 0}, Step{0, -1, 2}, Step{1, 1, 2}})
    {
        SCOPED_TRACE(std::to_string(step.from) + " by " + std::to_string(step.by));
        // The stage is set without moving the strip, so a slide may start from another stage's
        // place. The third step begins at stage 1 with the strip still at stage 2, and only the
        // end position counts.
        m_Campaign->Stage = step.from;
        carousel.screen->Increment(step.by);
        EXPECT_EQ(m_Campaign->Stage, step.shown) << "the stage changes at once";
        RunFrames(1);
        EXPECT_FALSE(ArrowsInteractable(carousel));
        RunFrames(15);
        EXPECT_FALSE(ArrowsInteractable(carousel)) << "still sliding a quarter second in";
        // That makes 21 frames, or 0.35 seconds, since the step; after 16 frames, about 0.27
        // seconds, the slide had to be still running.
        RunFrames(5);
        EXPECT_TRUE(ArrowsInteractable(carousel));
        EXPECT_FLOAT_EQ(LeftInset(carousel.strip), -800.0f * float(step.shown));
    }
}

// A release ends in one of three ways: a slow strip returns to its stage, a fast one moves on to
// the neighbour it was heading for, and a fast one with no neighbour on that side starts no snap
// at all. Moving left, a negative velocity, leads to the higher stage.
TEST_F(Menus, AReleasedDragSnapsToAStageOnlyWhereOneIsAndCommitsItAfterTheSnap)
{
    struct Case
    {
        const char* what;
        int32_t panels;
        int32_t stage;
        float velocity;
        int32_t shown;
        bool snaps;
    };

    const Case cases[] = {
        {"slow: back to the stage", 2, 0, 150.0f, 0, true},
        {"fast left: the next stage", 3, 1, -400.0f, 2, true},
        {"fast right: the stage before", 3, 1, 400.0f, 0, true},
        {"fast left on the last of two", 2, 1, -400.0f, 1, false},
        {"fast right on the first", 2, 0, 400.0f, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Carousel carousel = NewCarousel(c.panels);
        ShowAndLayOut(carousel);
        m_Campaign->Stage = c.stage;
        carousel.screen->SetStage(c.stage);
        RunFrames(1);
        auto* scroll = carousel.screen->ScrollComponent;
        // The velocity is set by hand in place of a real drag, since it is what decides between
        // staying and moving on.
        scroll->set_velocity(Vector2(c.velocity, 0.0f));
        carousel.screen->EndDrag();
        RunFrames(1);
        // The arrows are off only while a snap runs, so they tell whether one was started.
        EXPECT_EQ(ArrowsInteractable(carousel), !c.snaps);
        // Only a snap to another stage has something to commit late; in the other cases the number
        // is the same before and after.
        if (c.snaps && c.shown != c.stage)
        {
            EXPECT_EQ(m_Campaign->Stage, c.stage) << "the stage waits for the snap";
        }
        // With the frame above this makes ten, one more than the nine that 0.15 seconds take.
        RunFrames(9);
        EXPECT_TRUE(ArrowsInteractable(carousel)) << "a snap takes 0.15 s";
        EXPECT_EQ(m_Campaign->Stage, c.shown);
        if (c.snaps)
        {
            EXPECT_FLOAT_EQ(LeftInset(carousel.strip), -800.0f * float(c.shown));
            // Speed left over from the drag would carry the strip away from the stage it has just
            // reached.
            EXPECT_EQ(scroll->get_velocity().x, 0.0f);
        }
        // All cases share one campaign, so this carousel is put away before the next one is built.
        carousel.canvas->get_gameObject()->SetActive(false);
    }
}

// Before the layout there are no widths to scroll by, so SetStage can change only the campaign's
// stage; the strip must catch up once the canvas has been shown.
TEST_F(Menus, AStageSetBeforeTheScreenWasShownTakesEffectRightAfterTheLayout)
{
    Carousel carousel = NewCarousel(5);
    carousel.screen->SetStage(3);
    EXPECT_EQ(m_Campaign->Stage, 3);
    RunFrames(3);
    EXPECT_FALSE(carousel.screen->bSetupComplete);
    EXPECT_FALSE(carousel.screen->ScrollComponent->get_enabled()) << "off while the canvas is";
    ShowAndLayOut(carousel);
    RunFrames(1);
    // Stage 3 lies three view widths in: 3 x 800 = 2400 to the left.
    EXPECT_FLOAT_EQ(LeftInset(carousel.strip), -2400.0f);
    EXPECT_TRUE(carousel.screen->ScrollComponent->get_enabled());
}

// The world map and the level buttons

TEST_F(Menus, AStageButtonOpensOnTheMapsNextShowingOnceThePreviousStageEnds)
{
    OverworldScreenSP* map = m_Scene.overworld;
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->ButtonsSP, nullptr);
    ASSERT_EQ(map->ButtonsSP->Length(), 2) << "twelve levels of eight a stage";
    ASSERT_EQ(ProgressManager::Instance->iBestScore->Length(), 12);
    // The second stage's button, index 1. It depends on the last level of the stage before it,
    // index 1 x 8 - 1 = 7.
    Button* second = (*map->ButtonsSP)[1];

    m_Scene.worldMap->set_enabled(true);
    RunFrames(1);
    EXPECT_TRUE((*map->ButtonsSP)[0]->get_interactable());
    EXPECT_FALSE(second->get_interactable());
    (*ProgressManager::Instance->iBestScore)[7] = 3;
    // Level 7 now has a score, but the map works out its buttons when it comes into view, so the
    // running display stays as it was.
    RunFrames(2);
    EXPECT_FALSE(second->get_interactable()) << "not while the map stays shown";
    m_Scene.worldMap->set_enabled(false);
    // The map needs a frame with the canvas off; switched off and on between two frames, it would
    // have no change to notice.
    RunFrames(1);
    m_Scene.worldMap->set_enabled(true);
    RunFrames(1);
    EXPECT_TRUE(second->get_interactable());

    // A stage whose previous stage ends past the stored scores stays shut.
    m_Campaign->LevelsPerStage = 20;
    m_Scene.worldMap->set_enabled(false);
    RunFrames(1);
    m_Scene.worldMap->set_enabled(true);
    RunFrames(1);
    // With 20 levels a stage the first stage ends at index 19, and only 12 scores are stored. The
    // button must stay shut without that index being read.
    EXPECT_FALSE(second->get_interactable());
}

// The sky behind the map shows at every time of day: each of its tints is opaque.
TEST_F(Menus, TheWorldMapsSkyShowsAtEveryTimeOfDay)
{
    m_Scene.worldMap->set_enabled(true);
    RunFrames(2);
    GameObject* sky = GameObject::Find(Managed::NewString("Sky Picture"));
    ASSERT_TRUE(Object::op_Implicit(sky)) << "shown with the map";
    auto* lighting = sky->GetComponent<WorldMapLighting>();
    ASSERT_NE(lighting, nullptr);
    EXPECT_FLOAT_EQ(sky->GetComponent<VorlaEngine::SpriteRenderer>()->get_color().a, 1.0f);
    using Managed::DateTime;
    // Fixed times make the result independent of the clock of the machine running the test.
    const DateTime sunrise = DateTime::FromCivil(2014, 10, 23, 7, 0, 0);
    const DateTime sunset = DateTime::FromCivil(2014, 10, 23, 18, 0, 0);
    // Ten past each of these hours gives deep night, just after the 7:00 sunrise, midday, just
    // after the 18:00 sunset and late evening, so both changes of light are covered.
    for (const int hour : {3, 7, 12, 18, 23})
    {
        SCOPED_TRACE(hour);
        const VorlaEngine::Color tint =
            lighting->ColourAt(DateTime::FromCivil(2014, 10, 23, hour, 10, 0), sunrise, sunset, false);
        EXPECT_FLOAT_EQ(tint.a, 1.0f);
        EXPECT_GT(tint.r + tint.g + tint.b, 0.5f) << "not black";
    }
}

TEST_F(Menus, TheMapsStageWrapsBothWaysAndOnlyItsPictureShows)
{
    auto* change = m_Scene.worldMap->GetComponent<WorldMapChangeScene>();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->TotalStages, 2);
    m_Campaign->Stage = 1;
    // With two stages, 1 + 1 wraps to 0, and the step back from 0 wraps to 1.
    change->Increment(1);
    EXPECT_EQ(m_Campaign->Stage, 0);
    change->Increment(-1);
    EXPECT_EQ(m_Campaign->Stage, 1);

    Managed::ArrayOf<Image*>* pictures = m_Scene.transition->WorldMapImages;
    ASSERT_NE(pictures, nullptr);
    ASSERT_EQ(pictures->Length(), 2);
    // The stage is already 1 here, so the first round also shows that setting the current stage
    // brings the pictures into line.
    for (int32_t shown : {1, 0})
    {
        change->Set(shown);
        EXPECT_EQ(m_Campaign->Stage, shown);
        EXPECT_EQ((*pictures)[0]->get_enabled(), shown == 0);
        EXPECT_EQ((*pictures)[1]->get_enabled(), shown == 1);
    }
}

TEST_F(Menus, AZoomEndsExactlyAtTheButtonsOffsetAtTheFullScale)
{
    GameObject* map = NewObject("Map", m_Scene.worldMap->get_gameObject());
    std::vector<Image*> layers;
    for (int32_t k = 0; k < 2; ++k)
    {
        layers.push_back(NewObject("Layer", map)->AddComponent<Image>());
        // The layers start off the origin, so the end position shows that the zoom arrives at the
        // offset itself and does not add it to where they were.
        layers.back()->get_rectTransform()->set_anchoredPosition(Vector2(10.0f, 20.0f));
    }
    auto* zoom = map->AddComponent<WorldMapZoom>();
    zoom->ImagesToMove = NewArrayOf<Image>(layers);
    GameObject* target = NewObject("Stage Button", map);
    RectTransform* rect = RectOf(target);
    rect->set_sizeDelta(Vector2(100.0f, 50.0f));
    rect->set_anchoredPosition(Vector2(200.0f, -80.0f));
    zoom->ZoomAt(target->AddComponent<Button>());
    // -(200, -80) + pivot (0.5, 0.5) x the rect's corner (-50, -25).
    const Vector2 offset(-225.0f, 67.5f);
    // Worked out, the offset is -200 - 25 = -225 across and 80 - 12.5 = 67.5 up. After 60 frames
    // the layers must still be on their way; after 130, a little over two seconds, they must have
    // arrived.
    RunFrames(60);
    EXPECT_NE(layers[0]->get_rectTransform()->get_anchoredPosition().x, offset.x) << "halfway";
    RunFrames(70);
    for (Image* layer : layers)
    {
        // The position is compared closely because the zoom has to end on its target and not just
        // near it.
        EXPECT_FLOAT_EQ(layer->get_rectTransform()->get_anchoredPosition().x, offset.x);
        EXPECT_FLOAT_EQ(layer->get_rectTransform()->get_anchoredPosition().y, offset.y);
        EXPECT_NEAR(layer->get_transform()->get_localScale().x, 1.2f, 1e-4f);
        EXPECT_NEAR(layer->get_transform()->get_localScale().y, 1.2f, 1e-4f);
    }
}

TEST_F(Menus, ALevelButtonStartsItsCampaignLevelAfterTheTransitionWithItsNameQuoted)
{
    std::vector<Managed::String*> names;
    // Thirty names for three stages of ten, so the level meant by the button exists by name even
    // though no file belongs to it.
    for (int32_t k = 0; k < 30; ++k)
    {
        names.push_back(Managed::NewString("Level " + std::to_string(k)));
    }
    m_Campaign->LevelList = NewArrayOf<Managed::String>(names);
    m_Campaign->LevelsPerStage = 10;
    m_Campaign->Stage = 2;
    GameObject* object = NewObject("Level Button", m_Scene.campaignCanvas->get_gameObject());
    auto* button = object->AddComponent<ProgressButton>();
    button->NumberText = NewObject("Number", object)->AddComponent<VorlaEngine::UI::Text>();
    // The button takes its number from this text, so it is set before the first frame. "3" becomes
    // the zero-based 2, and with stage 2 the campaign index is 2 x 10 + 2 = 22.
    button->NumberText->set_text(Managed::NewString("3"));
    RunFrames(1);
    ASSERT_EQ(button->iNumber, 2);

    std::string quoted(SceneNames::kLoadingScreenPrefix);
    quoted += "\"Level 22\"";
    CamTransition::IsTransitioning = true;
    // The loader's failure report serves as the sign that a start was tried: it must be missing
    // while the transition lasts and appear once it is over.
    std::string reports = CaptureReports(
        [&]
        {
            button->LoadSPLevel();
            // The loading text is set at once by the call itself; only the start of the level
            // waits.
            EXPECT_EQ(Utf8(m_Scene.loadScreenText->get_text()), quoted);
            RunFrames(4);
        });
    EXPECT_EQ(reports.find("the campaign has no level there"), std::string::npos) << "waits for the transition";
    CamTransition::IsTransitioning = false;
    // Campaign index 22 has no level file: the start ends in the loader's failure report.
    reports = CaptureReports([&] { RunFrames(2); });
    EXPECT_NE(reports.find("the campaign has no level there"), std::string::npos) << reports;
}

TEST_F(Menus, EachButtonStatusSetsTheButtonsInteractabilityAndPicture)
{
    GameObject* object = NewObject("Level Button", m_Scene.campaignCanvas->get_gameObject());
    GameObject* face = NewObject("Face", object);
    Image* picture = face->AddComponent<Image>();
    auto* button = object->AddComponent<Button>();
    // Inactive while the button and the four sprites are filled in, so the script finds them when
    // it wakes.
    object->SetActive(false);
    auto* level = object->AddComponent<ProgressButton>();
    level->Button = button;
    level->SpriteUnbeaten = NewSprite("Unbeaten");
    level->SpriteLocked = NewSprite("Locked");
    level->SpriteBeaten = NewSprite("Beaten");
    level->SpritePerfect = NewSprite("Perfect");
    object->SetActive(true);
    RunFrames(1);
    ASSERT_EQ(level->Image, picture) << "the first image under the button's first child";

    struct Case
    {
        LevelButtonStatus status;
        bool interactable;
        VorlaEngine::Sprite* sprite;
        bool shown;
    };

    // Only Locked refuses clicks. DebugUnlock comes right after Perfect on the same button and is
    // checked against that sprite, with the picture itself switched off, so the order of these
    // rows matters.
    const Case cases[] = {
        {LevelButtonStatus::Unbeaten, true, level->SpriteUnbeaten, true},
        {LevelButtonStatus::Locked, false, level->SpriteLocked, true},
        {LevelButtonStatus::Beaten, true, level->SpriteBeaten, true},
        {LevelButtonStatus::Perfect, true, level->SpritePerfect, true},
        {LevelButtonStatus::DebugUnlock, true, level->SpritePerfect, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.status));
        level->SetButtonStatus(c.status);
        EXPECT_EQ(button->get_interactable(), c.interactable);
        EXPECT_EQ(picture->get_sprite(), c.sprite);
        EXPECT_EQ(picture->get_enabled(), c.shown);
    }
}

TEST_F(Menus, TheLevelScreenShowsOnlyTheFirstLevelOpenAndItsHoverLinesNameTheStagesLevels)
{
    LevelScreenSP* screen = m_Scene.levelScreen;
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->StagePanels->Length(), 2);
    // The canvas has to be shown for a few frames before the buttons can be read.
    m_Scene.campaignCanvas->set_enabled(true);
    RunFrames(4);
    const auto list = [&](int32_t stage)
    {
        return (*screen->StagePanels)[stage]->GetComponent<ProgressButtonList>();
    };
    ASSERT_EQ(list(0)->Buttons->Length(), 8);
    ASSERT_EQ(list(1)->Buttons->Length(), 4) << "the second stage holds the campaign's last four";
    EXPECT_TRUE((*list(0)->Buttons)[0]->Button->get_interactable());
    // With no scores stored, only the campaign's first level is open; the other seven of its stage
    // wait, and so does the second stage.
    for (int32_t k = 1; k < 8; ++k)
    {
        EXPECT_FALSE((*list(0)->Buttons)[k]->Button->get_interactable()) << k;
    }
    EXPECT_FALSE((*list(1)->Buttons)[0]->Button->get_interactable());
    // A locked level shows its padlock beside its number: the face's lower right differs from its
    // middle, as an open level's does not.
    const auto lockShown = [](VorlaEngine::Sprite* face)
    {
        VorlaEngine::Texture2D* texture = face->get_texture();
        const int32_t w = texture->get_width();
        const int32_t h = texture->get_height();
        // Pixel rows count from the bottom, so a fifth of the height at three quarters of the
        // width is the lower right.
        const VorlaEngine::Color corner = texture->GetPixel(w * 3 / 4, h / 5);
        const VorlaEngine::Color middle = texture->GetPixel(w / 2, h / 2);
        return corner.r != middle.r || corner.g != middle.g || corner.b != middle.b;
    };
    EXPECT_TRUE(lockShown((*list(0)->Buttons)[1]->Image->get_sprite()));
    EXPECT_FALSE(lockShown((*list(0)->Buttons)[0]->Image->get_sprite()));
    // A tap on a locked level says so on its stage's line for a moment.
    const auto tap = [&](float x, float y)
    {
        // Here y counts from the bottom, which is why the level's tap below is written as 720
        // minus its distance from the top.
        Finger(1, Phase::Began, x, y);
        RunFrames(1);
        Finger(1, Phase::Ended, x, y);
        RunFrames(2);
    };
    auto* notice = (*list(0)->Buttons)[1]->GetComponent<LockedLevelNotice>();
    ASSERT_NE(notice, nullptr);
    ASSERT_FALSE(notice->Line->get_enabled());
    // The touch input's first touch starts its tracking; the second level's button stands 310 down.
    tap(640.0f, 40.0f);
    tap(550.0f, 720.0f - 310.0f);
    EXPECT_TRUE(notice->Line->get_enabled());
    EXPECT_EQ(Utf8(notice->Line->get_text()), FrontNames::kLockedLevelText);
    // 100 frames are about 1.7 seconds, by which time the line must have gone again.
    RunFrames(100);
    EXPECT_FALSE(notice->Line->get_enabled());

    auto* hover = (*screen->StagePanels)[1]->GetComponentInChildren<MouseOverSP>();
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->stage, 1);
    Managed::ArrayOf<Managed::String*>* phrases = hover->GetComponent<MouseOverText>()->Phrases;
    ASSERT_NE(phrases, nullptr);
    // The list keeps a place for each of the stage's eight possible levels, although the campaign
    // fills only four of them here.
    ASSERT_EQ(phrases->Length(), 8);
    for (int32_t k = 0; k < 4; ++k)
    {
        // The second stage starts at campaign index 8, so its phrase k belongs to level 8 + k,
        // with the name in quotes.
        EXPECT_EQ(Utf8((*phrases)[k]), "\"" + Utf8((*m_Campaign->LevelList)[8 + k]) + "\"");
    }
    EXPECT_EQ(Utf8((*phrases)[4]), "") << "no level past the campaign's end";
}

// Scores are written straight into the store, the buttons are brought up to date with
// SetButtonStates, and each stage is then read back as a row of letters, one per button.
TEST_F(Menus, TheProgressStoreOpensLevelsStageByStageAndTheDebugUnlockOpensThemAll)
{
    ProgressManager* progress = ProgressManager::Instance;
    LevelScreenSP* screen = m_Scene.levelScreen;
    const auto open = [&](int32_t stage)
    {
        std::string shown;
        Managed::ArrayOf<ProgressButton*>* buttons =
            (*screen->StagePanels)[stage]->GetComponent<ProgressButtonList>()->Buttons;
        for (int32_t k = 0; k < buttons->Length(); ++k)
        {
            // "o" is an open level and "-" a shut one, so a failing row shows at a glance which
            // button differs.
            shown += (*buttons)[k]->Button->get_interactable() ? 'o' : '-';
        }
        return shown;
    };

    struct Case
    {
        const char* what;
        std::vector<int32_t> beaten;
        const char* first;
        const char* second;
    };

    // One beaten level opens the second, two open all but the stage's last, and the last opens
    // once the seven before it are beaten. The second stage depends on the first stage's last
    // level: it stays shut with the first seven beaten, and opens in the final row although that
    // last level itself still reads as shut.
    const Case cases[] = {
        {"nothing beaten", {}, "o-------", "----"},
        {"the first level", {0}, "oo------", "----"},
        {"the first two", {0, 1}, "ooooooo-", "----"},
        {"all but the first stage's last", {0, 1, 2, 3, 4, 5, 6}, "oooooooo", "----"},
        {"the first stage's last", {0, 1, 7}, "ooooooo-", "oooo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one store, so the scores of the row before are wiped first.
        for (int32_t k = 0; k < progress->iBestScore->Length(); ++k)
        {
            (*progress->iBestScore)[k] = 0;
        }
        for (int32_t level : c.beaten)
        {
            (*progress->iBestScore)[level] = 5;
        }
        progress->SetButtonStates();
        EXPECT_EQ(open(0), c.first);
        EXPECT_EQ(open(1), c.second);
    }
    progress->DebugUnlock();
    // The unlock alone is not relied on to reach the buttons; they are worked out again, and every
    // level opens although the scores of the last row are still in place.
    progress->SetButtonStates();
    EXPECT_EQ(open(0), "oooooooo");
    EXPECT_EQ(open(1), "oooo");
    EXPECT_FALSE((*(*screen->StagePanels)[1]->GetComponent<ProgressButtonList>()->Buttons)[0]->Image->get_enabled())
        << "no state picture";
}

// Blocking and Escape's way back

TEST_F(Menus, ABlockerBlocksReceiversAboveItAndThoseDrawnBeforeItUntilItIsDisabled)
{
    // Top / Row / {Before, Blocker, After / Deeper}, and Top / Shallow.
    GameObject* top = NewObject("Top");
    // Counted down from Top, Row and Shallow are at depth 1, the blocker and its two siblings at
    // depth 2, and Deeper at depth 3.
    GameObject* row = NewObject("Row", top);
    GameObject* shallow = NewObject("Shallow", top);
    // Siblings are drawn in the order they were added, so this order of creation is what makes one
    // receiver come before the blocker and one after it.
    GameObject* before = NewObject("Before", row);
    GameObject* blocker = NewObject("Blocker", row);
    GameObject* after = NewObject("After", row);
    GameObject* deeper = NewObject("Deeper", after);

    struct Case
    {
        const char* what;
        GameObject* receiver;
        bool blocked;
    };

    const Case cases[] = {
        {"smaller depth", shallow, true},
        {"same depth, drawn before", before, true},
        {"same depth, drawn after", after, false},
        {"greater depth", deeper, false},
    };
    for (const Case& c : cases)
    {
        // Both kinds of receiver go on every object, so each rule is checked for scrolling and for
        // the way back.
        c.receiver->AddComponent<DisableScrolling>();
        c.receiver->AddComponent<PreviousMenu>();
    }
    // The blocker wakes only after all receivers exist, so its broadcast can reach every one of
    // them.
    blocker->SetActive(false);
    blocker->AddComponent<BlockUI>();
    blocker->SetActive(true);
    RunFrames(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.receiver->GetComponent<DisableScrolling>()->IsBlocked, c.blocked);
        EXPECT_EQ(c.receiver->GetComponent<PreviousMenu>()->IsBlocked, c.blocked);
    }
    // No frame is run after this, so the receivers must be released as the blocker is disabled.
    blocker->SetActive(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.receiver->GetComponent<DisableScrolling>()->IsBlocked);
        EXPECT_FALSE(c.receiver->GetComponent<PreviousMenu>()->IsBlocked);
    }
}

TEST_F(Menus, EscapeReturnsToThePreviousMenuUnlessBlockedOrDuringATransition)
{
    auto* back = m_Scene.campaignCanvas->GetComponent<PreviousMenu>();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->PreviousCanvas, m_Scene.worldMap);
    back->TargetBehaviour = NewObject("Listener")->AddComponent<ReturnListener>();
    // Named in the opposite order to their declaration, so the record shows that the array decides
    // the order.
    back->TargetRoutines = NewArrayOf<Managed::String>({Managed::NewString("Second"), Managed::NewString("First")});
    m_Scene.campaignCanvas->set_enabled(true);
    RunFrames(2);

    const auto escape = [&]
    {
        // The press is entered for the current frame count, so the next RunFrames delivers it.
        m_Input.Press(FramesRun(), kEscape);
        RunFrames(2);
    };
    // Each obstacle is tried with the other one out of the way, and the last press, with neither,
    // shows that Escape did work all along.
    back->IsBlocked = true;
    escape();
    EXPECT_FALSE(m_Scene.worldMap->get_enabled()) << "blocked";
    back->IsBlocked = false;
    CamTransition::IsTransitioning = true;
    escape();
    EXPECT_FALSE(m_Scene.worldMap->get_enabled()) << "during a transition";
    CamTransition::IsTransitioning = false;
    escape();
    EXPECT_TRUE(m_Scene.worldMap->get_enabled());
    EXPECT_EQ(ReturnListener::s_Started, (std::vector<std::string>{"Second", "First"}));
    EXPECT_TRUE(CamTransition::IsTransitioning) << "the level screen is flung out";
    // Two seconds of frames let the screen finish flying out; its canvas is switched off only at
    // the end.
    RunFrames(120);
    EXPECT_FALSE(m_Scene.campaignCanvas->get_enabled());
}

// Every screen the main menu opens has a Back that leads back to it, and Escape does the same; the
// main menu's Quit asks the player to end.
TEST_F(Menus, EachScreenOfTheMainMenuGoesBackByItsBackButtonAndByEscapeAndQuitEndsThePlayer)
{
    struct Case
    {
        const char* what;
        VorlaEngine::Canvas* screen;
    };

    const Case cases[] = {
        {"level editor's list", m_Scene.createLevels->GetComponent<VorlaEngine::Canvas>()},
        {"custom levels", m_Scene.customLevels->GetComponent<VorlaEngine::Canvas>()},
        {"options", m_Scene.options->OptionsCanvas},
        {"credits", m_Scene.credits->Canvas},
        {"achievements", m_Scene.achievementsCanvas},
    };
    // Takes the button that the screen's BackOnEscape names, or else a child called "Back". A
    // screen with neither gives null, which the loop below reports.
    const auto backOf = [](VorlaEngine::Canvas* screen) -> VorlaEngine::UI::Button*
    {
        if (auto* escape = screen->GetComponent<BackOnEscape>())
        {
            return escape->Back;
        }
        VorlaEngine::Transform* found = screen->get_transform()->Find(Managed::NewString("Back"));
        return found != nullptr ? found->GetComponent<VorlaEngine::UI::Button>() : nullptr;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VorlaEngine::UI::Button* back = backOf(c.screen);
        ASSERT_NE(back, nullptr) << "a visible way back";
        for (bool byEscape : {false, true})
        {
            SCOPED_TRACE(byEscape ? "Escape" : "Back");
            // Set up afresh for each way back, because the round before left the main menu on and
            // the screen off.
            m_Scene.mainMenu->set_enabled(false);
            c.screen->set_enabled(true);
            RunFrames(2);
            ASSERT_TRUE(back->get_gameObject()->get_activeInHierarchy());
            if (byEscape)
            {
                m_Input.Press(FramesRun(), kEscape);
                RunFrames(2);
            }
            else
            {
                // Invoked directly, so this checks what the button is wired to and not whether a
                // pointer can reach it.
                back->get_onClick()->Invoke();
            }
            EXPECT_TRUE(m_Scene.mainMenu->get_enabled());
            RunFrames(120);
            EXPECT_FALSE(c.screen->get_enabled());
            // Escape is refused during a transition, so a flag left on would spoil the next round.
            CamTransition::IsTransitioning = false;
        }
    }

    ASSERT_FALSE(GetInputManager()->ShouldQuit());
    VorlaEngine::Transform* quit = m_Scene.mainMenu->get_transform()->Find(Managed::NewString("Quit"));
    ASSERT_NE(quit, nullptr);
    quit->GetComponent<VorlaEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_TRUE(GetInputManager()->ShouldQuit());
    // The request is taken back, as the input manager would otherwise go on asking the player to
    // end.
    GetInputManager()->SetShouldQuit(false);
}

// Scroll views, panels and containers

TEST_F(Menus, AScrollViewTurnsItsBarAndScrollingOffWhenItsContentFits)
{
    struct Case
    {
        const char* what;
        bool mobile;
        bool disableOnMobile;
        float contentHeight;
        int32_t entries;
        bool bar;
        bool scrolling;
        float viewWidth;
        float wheelStep;
    };

    // Content of 400 in a view of 400 needs no bar, so the view takes the full 600. With the bar
    // it gets 600 - 20 = 580, and one wheel step is one entry, 1000 / 20 = 50. On the phone
    // scrolling stays on, but without a bar or a wheel step.
    const Case cases[] = {
        {"exactly one screen", false, false, 400.0f, 4, false, false, 600.0f, 0.0f},
        {"twenty entries over 1000 units", false, false, 1000.0f, 20, true, true, 580.0f, 50.0f},
        {"the phone, content that does not fit", true, true, 1000.0f, 20, false, true, 600.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the script is added, so that it wakes with this case's platform.
        SetMobile(c.mobile);
        VorlaEngine::Canvas* canvas = NewCanvas("Scroll Canvas", true);
        GameObject* available = NewObject("Available", canvas->get_gameObject());
        Placed(available, 100.0f, 100.0f, 600.0f, 400.0f);
        GameObject* view = NewObject("View", available);
        // 500 matches none of the expected widths, so a right result can only come from the
        // script.
        Placed(view, 0.0f, 0.0f, 500.0f, 400.0f);
        auto* scroller = view->AddComponent<VorlaEngine::UI::ScrollRect>();
        GameObject* content = NewObject("Content", view);
        Placed(content, 0.0f, 0.0f, 500.0f, c.contentHeight);
        // The entries need no size of their own: only their number counts, towards the wheel step.
        for (int32_t k = 0; k < c.entries; ++k)
        {
            NewObject("Entry", content);
        }
        scroller->set_content(RectOf(content));
        GameObject* barObject = NewObject("Bar", available);
        Placed(barObject, 580.0f, 0.0f, 20.0f, 400.0f);
        auto* bar = barObject->AddComponent<VorlaEngine::UI::Scrollbar>();
        content->SetActive(false);
        auto* scrolling = content->AddComponent<DisableScrolling>();
        scrolling->ScrollArea = RectOf(view);
        scrolling->ScrollBar = bar;
        scrolling->Canvas = canvas;
        scrolling->DisableOnMobile = c.disableOnMobile;
        content->SetActive(true);
        RunFrames(3);
        EXPECT_EQ(barObject->get_activeInHierarchy(), c.bar);
        EXPECT_EQ(scroller->get_enabled(), c.scrolling);
        EXPECT_FLOAT_EQ(RectOf(view)->get_rect().width(), c.viewWidth);
        EXPECT_FLOAT_EQ(RectOf(content)->get_rect().width(), c.viewWidth);
        EXPECT_FLOAT_EQ(scrolling->MouseWheelScrollAmount, c.wheelStep);
        // Put away so that the next case starts with no other scroll canvas showing.
        canvas->get_gameObject()->SetActive(false);
    }
}

TEST_F(Menus, APanelDraggedPastItsParentsTopLeftSitsInThatCornerAfterTheClamp)
{
    GameObject* parent = NewObject("Parent", m_Scene.mainMenu->get_gameObject());
    Placed(parent, 200.0f, 100.0f, 400.0f, 300.0f);
    GameObject* panel = NewObject("Panel", parent);
    Placed(panel, 50.0f, 50.0f, 100.0f, 80.0f);
    auto* drag = panel->AddComponent<DragPanel>();
    // Now 60 past the parent's left side and 40 past its top, so the clamp has to correct both
    // axes.
    Placed(panel, -60.0f, -40.0f, 100.0f, 80.0f);
    drag->ManualClamp();
    auto* corners = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector3>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector3>(), 4));
    auto* parentCorners = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector3>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector3>(), 4));
    // Corner 1 is the top left. World corners are compared, so the result does not depend on how
    // the clamp leaves the anchors.
    RectOf(panel)->GetWorldCorners(corners);
    RectOf(parent)->GetWorldCorners(parentCorners);
    EXPECT_FLOAT_EQ((*corners)[1].x, (*parentCorners)[1].x);
    EXPECT_FLOAT_EQ((*corners)[1].y, (*parentCorners)[1].y);
    // The clamp may only move the panel; pulling in the edges that stick out would also reach the
    // corner but change its size.
    EXPECT_FLOAT_EQ(RectOf(panel)->get_rect().width(), 100.0f);
    EXPECT_FLOAT_EQ(RectOf(panel)->get_rect().height(), 80.0f);
}

TEST_F(Menus, AContainersRatioFollowsItsActiveChildrenAndStaysWithoutAny)
{
    GameObject* row = NewObject("Row", m_Scene.mainMenu->get_gameObject());
    auto* fitter = row->AddComponent<VorlaEngine::UI::AspectRatioFitter>();
    std::vector<GameObject*> children;
    for (int32_t k = 0; k < 4; ++k)
    {
        children.push_back(NewObject("Child", row));
    }
    row->AddComponent<DynamicAspectRatio>();
    RunFrames(1);
    // The four active children give 1 and three give 0.75, so each adds a quarter to the ratio.
    EXPECT_FLOAT_EQ(fitter->get_aspectRatio(), 1.0f);
    // The child stays in the row and is only switched off, so a plain count of children would not
    // be enough.
    children[2]->SetActive(false);
    RunFrames(1);
    EXPECT_FLOAT_EQ(fitter->get_aspectRatio(), 0.75f);

    GameObject* empty = NewObject("Empty", m_Scene.mainMenu->get_gameObject());
    auto* kept = empty->AddComponent<VorlaEngine::UI::AspectRatioFitter>();
    kept->set_aspectRatio(1.5f);
    empty->AddComponent<DynamicAspectRatio>();
    RunFrames(2);
    EXPECT_FLOAT_EQ(kept->get_aspectRatio(), 1.5f) << "no active child: the ratio is left as it was";
}

// Buttons

TEST_F(Menus, ABouncingLabelIsBackInPlaceAndColourTheFrameThePointerLeaves)
{
    GameObject* object = NewObject("Button", m_Scene.mainMenu->get_gameObject());
    // The button spans 540 to 740 by 320 to 400, so the pointer at (640, 360) below rests on its
    // middle.
    Placed(object, 540.0f, 320.0f, 200.0f, 80.0f);
    object->AddComponent<Image>();
    auto* label = Stretched(NewObject("Label", object))->get_gameObject()->AddComponent<VorlaEngine::UI::Text>();
    label->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    GameObject* area = NewObject("Area", object);
    Placed(area, 0.0f, 0.0f, 30.0f, 80.0f);
    object->SetActive(false);
    auto* bounce = object->AddComponent<BounceButton>();
    bounce->BounceArea = RectOf(area);
    object->SetActive(true);
    // The script switches itself off on waking and runs only between StartFocus and the pointer's
    // leaving.
    EXPECT_FALSE(bounce->get_enabled());

    // The pointer is placed first, since the bounce ends as soon as a frame finds it off the
    // button.
    m_Input.PointerTo(FramesRun(), 640.0f, 360.0f);
    RunFrames(1);
    bounce->StartFocus();
    EXPECT_TRUE(bounce->get_enabled());
    RunFrames(6);
    EXPECT_GT(LeftInset(label->get_rectTransform()), 1.0f) << "bouncing while the pointer rests on it";
    // Comparing green alone is enough to tell the highlight from the label's white.
    EXPECT_EQ(label->get_color().g, bounce->HighlightColor.g);
    m_Input.PointerTo(FramesRun(), 100.0f, 100.0f);
    RunFrames(1);
    EXPECT_FALSE(bounce->get_enabled());
    EXPECT_FLOAT_EQ(LeftInset(label->get_rectTransform()), 0.0f);
    EXPECT_EQ(label->get_color().g, 1.0f);
    // A timer left part way would start the next bounce in the middle of its movement.
    EXPECT_EQ(bounce->timer, 0.0f);
}

TEST_F(Menus, AButtonNotInteractableAtStartStaysSilentAndAnImageCyclesItsSprites)
{
    for (bool interactable : {false, true})
    {
        SCOPED_TRACE(interactable);
        GameObject* object = NewObject("Button", m_Scene.mainMenu->get_gameObject());
        object->AddComponent<Button>()->set_interactable(interactable);
        auto* noises = object->AddComponent<ButtonNoises>();
        noises->ClickSource = object->AddComponent<VorlaEngine::AudioSource>();
        // The frames let the script read the button's state at its start, which decides whether it
        // stays on.
        RunFrames(2);
        EXPECT_EQ(noises->get_enabled(), interactable);
        // Called directly, which also reaches a script that is switched off, so the script itself
        // has to stay silent.
        noises->OnPointerClick(nullptr);
        // A click that makes a noise puts its source on the sound manager's mixer group, so the
        // group shows whether there was one without anything being heard.
        EXPECT_EQ(noises->ClickSource->get_outputAudioMixerGroup(),
                  interactable ? SoundManager::Instance->AudioMixerGroup : nullptr);
    }

    GameObject* object = NewObject("Cycling", m_Scene.mainMenu->get_gameObject());
    auto* cycle = object->AddComponent<IncrementButtonImage>();
    cycle->SourceImage = object->AddComponent<Image>();
    cycle->Sprites = NewArrayOf<VorlaEngine::Sprite>({NewSprite("A"), NewSprite("B"), NewSprite("C")});
    cycle->Set(2);
    EXPECT_EQ(cycle->SourceImage->get_sprite(), (*cycle->Sprites)[2]);
    // From the last of three sprites the next step wraps to the first.
    cycle->Increment();
    EXPECT_EQ(cycle->index, 0);
    EXPECT_EQ(cycle->SourceImage->get_sprite(), (*cycle->Sprites)[0]);
    // 3 is the length of the list and so the first index that is not allowed.
    cycle->Set(3);
    EXPECT_EQ(cycle->index, 0) << "an index past the sprites is refused";
}

TEST_F(Menus, TenTapsWithinThreeSecondsToggleTheHiddenObjects)
{
    struct Case
    {
        const char* what;
        int32_t taps;
        bool pauseFirst;
        bool shown;
    };

    // Ten taps five frames apart take 50 frames, under a second and well inside the window. The
    // tenth shows the objects, and the eleventh hides them again.
    const Case cases[] = {
        {"ten taps", 10, false, true},
        {"an eleventh in the same window", 11, false, false},
        {"nine taps, then three seconds", 9, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* object = NewObject("Debug Tap", m_Scene.mainMenu->get_gameObject());
        GameObject* hidden = NewObject("Hidden", m_Scene.mainMenu->get_gameObject());
        hidden->SetActive(false);
        auto* debugger = object->AddComponent<Debugger>();
        debugger->HiddenObjs = NewArrayOf<GameObject>({hidden});
        const int32_t first = c.pauseFirst ? c.taps : c.taps;
        for (int32_t k = 0; k < first; ++k)
        {
            debugger->Click();
            RunFrames(5);
        }
        if (c.pauseFirst)
        {
            // 190 frames are about 3.2 seconds, so the tenth tap falls outside the window and is
            // counted as the first of a new one.
            RunFrames(190);
            debugger->Click();
            EXPECT_EQ(debugger->ClicksIn3Secs, 1) << "a new window";
        }
        EXPECT_EQ(hidden->get_activeInHierarchy(), c.shown);
    }
    EXPECT_EQ(m_Scene.debugger->HiddenObjs->Length(), 1) << "the scene's tap shows only the frame rate";
}

TEST_F(Menus, ATouchTransparentGraphicLetsAClickThroughToTheButtonUnderIt)
{
    // The main menu is switched off so that its own graphics cannot take the taps.
    m_Scene.mainMenu->set_enabled(false);
    GameObject* canvas = NewCanvas("Touch Canvas", true)->get_gameObject();
    canvas->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    RunFrames(1);
    GameObject* object = NewObject("Under", canvas);
    Placed(object, 540.0f, 660.0f, 200.0f, 40.0f);
    object->AddComponent<Image>();
    auto* button = object->AddComponent<Button>();
    // Used here only to count: its Click raises ClicksIn3Secs, and the taps follow each other
    // within one window.
    auto* counter = object->AddComponent<Debugger>();
    using Action = VorlaEngine::Events::VorlaAction<>;
    button->get_onClick()->AddListener(reinterpret_cast<Action*>(VorlaEngine::Events::NewAction(
        Managed::ClassOf<Action>(), counter->AsObject(), MethodNamed(Managed::ClassOf<Debugger>(), "Click"))));
    // Added after the button, so it is drawn above it and meets the pointer first; at 440 to 840
    // across and 640 to 720 down it covers the button completely.
    GameObject* cover = NewObject("Cover", canvas);
    Placed(cover, 440.0f, 640.0f, 400.0f, 80.0f);
    cover->AddComponent<Image>();

    const auto tap = [&](float x, float y)
    {
        Finger(1, Phase::Began, x, y);
        RunFrames(1);
        Finger(1, Phase::Ended, x, y);
        RunFrames(2);
    };
    // The touch input's first touch starts its tracking; 680 design pixels down is 40 up.
    tap(100.0f, 600.0f);
    tap(640.0f, 40.0f);
    EXPECT_EQ(counter->ClicksIn3Secs, 0) << "the cover takes the tap";
    cover->AddComponent<IgnoreUIInput>();
    tap(640.0f, 40.0f);
    EXPECT_EQ(counter->ClicksIn3Secs, 1) << "through the cover";
    // A second tap shows that the click keeps passing through and that each tap counts exactly
    // once.
    tap(640.0f, 40.0f);
    EXPECT_EQ(counter->ClicksIn3Secs, 2);
}

// The in-level option controls

TEST_F(Menus, TheInvertKeyFlipsTheOptionOnlyInAnUnpausedLevel)
{
    // The in-level canvas's own switch hears the key.
    ASSERT_NE(m_Scene.ingame->GetComponentInChildren<InvertButton>(), nullptr);
    Options2* options = Options2::Instance;
    ASSERT_NE(options, nullptr);
    // The option gets a toggle made for this test, so its picture of the setting can be checked
    // along with the value.
    options->Invert =
        NewObject("Invert Toggle", m_Scene.mainMenu->get_gameObject())->AddComponent<VorlaEngine::UI::Toggle>();
    // The value at the start is taken as it is, so the test holds whichever way the option was
    // set.
    const bool before = options->Inverted;
    const auto press = [&]
    {
        m_Input.Press(FramesRun(), kKeyI);
        RunFrames(2);
    };
    // The key is pressed outside a level, then in a paused one, then in a running one; only the
    // last press may change anything.
    press();
    EXPECT_EQ(options->Inverted, before) << "outside a level";
    LevelLoader::LevelCurrent = AnyLevel();
    ASSERT_NE(LevelLoader::LevelCurrent, nullptr);
    PauseIngame::Instance->IsPaused = true;
    press();
    EXPECT_EQ(options->Inverted, before) << "while paused";
    PauseIngame::Instance->IsPaused = false;
    press();
    EXPECT_EQ(options->Inverted, !before);
    EXPECT_EQ(options->Invert->get_isOn(), !before);
    EXPECT_TRUE(options->bUpdatedElsewhere);
    EXPECT_EQ(Utf8(PauseIngame::Instance->strLastNoticeText),
              options->Inverted ? "Inverted flicking on" : "Inverted flicking off");
}

TEST_F(Menus, TheAimKeyTogglesThePredictionOnlyInAnUnpausedLevelWithATarget)
{
    // The in-level canvas's own switch, with its on and off pictures.
    auto* toggle = m_Scene.ingame->GetComponentInChildren<ToggleAimPrediction>();
    ASSERT_NE(toggle, nullptr);
    Options2* options = Options2::Instance;
    const auto press = [&]
    {
        m_Input.Press(FramesRun(), kKeyA);
        RunFrames(2);
    };

    GameObject* aim = NewObject("Target");
    // Kept inactive so that the two scripts do not run. The test sets their Instance pointers
    // itself and so decides when a target exists.
    aim->SetActive(false);
    Target2* target = aim->AddComponent<Target2>();
    Prediction* prediction = aim->AddComponent<Prediction>();
    Prediction::Instance = prediction;
    prediction->IsOn = false;
    RunFrames(1);
    EXPECT_FALSE((*toggle->ImageOn)[0]->get_enabled()) << "the pictures follow the prediction once it exists";
    EXPECT_TRUE((*toggle->ImageOff)[0]->get_enabled());

    press();
    EXPECT_FALSE(prediction->IsOn) << "outside a level";
    LevelLoader::LevelCurrent = AnyLevel();
    PauseIngame::Instance->IsPaused = true;
    press();
    EXPECT_FALSE(prediction->IsOn) << "while paused";
    PauseIngame::Instance->IsPaused = false;
    // The level now runs unpaused, so the missing target is the only reason left to refuse the
    // key.
    Target2::Instance = nullptr;
    // Reset so that the check below can tell whether the refused press wrote a notice.
    PauseIngame::Instance->strLastNoticeText = Managed::NewString("");
    press();
    EXPECT_FALSE(prediction->IsOn) << "no target";
    EXPECT_EQ(Utf8(PauseIngame::Instance->strLastNoticeText), "") << "and no notice";

    Target2::Instance = target;
    // Set opposite to the expected result, so the check below proves that the press changed the
    // stored option as well.
    options->ShowTrajectory = false;
    press();
    EXPECT_TRUE(prediction->IsOn);
    EXPECT_TRUE((*toggle->ImageOn)[0]->get_enabled());
    EXPECT_FALSE((*toggle->ImageOff)[0]->get_enabled());
    EXPECT_TRUE(options->ShowTrajectory);
    EXPECT_TRUE(options->bUpdatedElsewhere);
    EXPECT_EQ(Utf8(PauseIngame::Instance->strLastNoticeText), "Aim prediction on");
    // TearDown does not clear these two, so the test takes back the pointers it handed out.
    Target2::Instance = nullptr;
    Prediction::Instance = nullptr;
}

TEST_F(Menus, TheSensitivitySliderMovesTheOptionsSliderAndIsStoredOnlyAfterTheLevel)
{
    Options2* options = Options2::Instance;
    options->SensitivityBar =
        NewObject("Options Slider", m_Scene.mainMenu->get_gameObject())->AddComponent<VorlaEngine::UI::Slider>();
    // A slider keeps its value within its range, so both maxima are raised to let 2.5 and 3 stand.
    options->SensitivityBar->set_maxValue(5.0f);
    GameObject* object = NewObject("Level Slider", m_Scene.ingame->get_gameObject());
    auto* slider = object->AddComponent<VorlaEngine::UI::Slider>();
    slider->set_maxValue(5.0f);
    auto* bar = object->AddComponent<SensitivityBar>();
    bar->Bar = slider;
    const auto key = Managed::InternString(ServiceNames::kOptionsSensitivityKey);
    VorlaEngine::PlayerPrefs::DeleteAll();
    // DeleteAll has also removed the platform setting that SetUp stored, so it is written again.
    SetMobile(false);

    LevelLoader::LevelCurrent = AnyLevel();
    slider->set_value(2.5f);
    // The new slider is not wired to the script, so the change is reported by hand.
    bar->Change();
    EXPECT_FLOAT_EQ(options->Sensitivity, 2.5f);
    EXPECT_FLOAT_EQ(options->SensitivityBar->get_value(), 2.5f);
    RunFrames(3);
    EXPECT_FALSE(VorlaEngine::PlayerPrefs::HasKey(key)) << "not while the level runs";
    // Now the other way round: the option is changed and the slider in the level has to follow.
    options->Sensitivity = 3.0f;
    RunFrames(1);
    EXPECT_FLOAT_EQ(slider->get_value(), 3.0f) << "the slider follows the options";
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(2);
    // The stored value is the latest one, 3, and not the 2.5 set first, so it was read when the
    // level ended.
    EXPECT_FLOAT_EQ(VorlaEngine::PlayerPrefs::GetFloat(key), 3.0f);
}

TEST_F(Menus, TheOptionsScreenOffersTheCrittersOwnPictureFirstWithItsPreview)
{
    ASSERT_NE(m_Scene.options, nullptr);
    Options2* screen = m_Scene.options->Screen;
    ASSERT_NE(screen, nullptr);
    // The first prefab is the critter whose art the options screen shows, and its own texture must
    // head the list of choices.
    GameObject* critter = (*LevelPrefabs::Instance->Critters)[0];
    EXPECT_EQ(screen->CritterPrefab, critter);
    auto* sprite = critter->GetComponent<VorlaEngine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(screen->CritterArtDefault, nullptr);
    // The very same texture object is expected, not a copy that looks alike.
    EXPECT_EQ(screen->CritterArtDefault, sprite->get_sprite()->get_texture());
    ASSERT_NE(screen->CritterArtCustom, nullptr);
    ASSERT_GE(screen->CritterArtCustom->Length(), 1);
    EXPECT_EQ((*screen->CritterArtCustom)[0], screen->CritterArtDefault);

    // The previews are made once the screen shows.
    screen->Canvas->set_enabled(true);
    // The caption's picture is read only after a few shown frames, since it does not exist before.
    RunFrames(3);
    ASSERT_NE(screen->cbCritterArt->rtText, nullptr);
    auto* caption = screen->cbCritterArt->rtText->GetComponentInChildren<VorlaEngine::UI::RawImage>();
    ASSERT_NE(caption, nullptr);
    EXPECT_NE(caption->get_texture(), nullptr);
}
} // namespace
