// The small behaviours that keep level objects in order, on real engine objects over stepped frames.
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/AchievementMarker.h"
#include "Game/Scene/Play/ElevMaskFixer.h"
#include "Game/Scene/Play/HateBotLogo.h"
#include "Game/Scene/Play/ParentCustom.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

namespace
{
using namespace SpriteBatchTesting;
using Game::Scene::LevelLoader;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

// Gives a test a level object carrying a LevelLoader, published through the static Instance, and
// an empty container for level objects to be parented to. The tests create their objects, step
// frames by hand with RunFrames, and then read what the scripts made of them. Nothing moves
// between two RunFrames calls except what a test changes itself.
class LevelSupport : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        Vorla::GameObject& level = NewGameObjectWithComponents("Level", true, 0, "Transform", nullptr);
        // Instance has to be set before NewContainer runs, because the helper reaches the loader
        // through it.
        LevelLoader::Instance = AddScript<LevelLoader>(level);
        NewContainer();
    }

    void TearDown() override
    {
        // These statics outlive the fixture, so they are reset before the scene goes; otherwise
        // the next test would start with pointers to objects of this one, or with a transition
        // still on.
        LevelLoader::Instance = nullptr;
        LevelLoader::LevelCurrent = nullptr;
        Game::Scene::CamTransition::IsTransitioning = false;
        SpriteBatchScene::TearDown();
    }

    GameObject* Wrap(Vorla::GameObject& object)
    {
        return reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(&object));
    }

    void NewContainer()
    {
        // Only the loader's pointer is replaced. A container it held before stays in the scene
        // unless the caller has destroyed it, as Unload does.
        LevelLoader::Instance->LevelContainer =
            Wrap(NewGameObjectWithComponents("Level Container", true, 0, "Transform", nullptr))->get_transform();
    }

    // The level goes, as the next load takes it away.
    void Unload()
    {
        Object::Destroy(LevelLoader::Instance->LevelContainer->get_gameObject());
        // The destruction gets a frame to complete before a new container takes its place.
        RunFrames(1);
        NewContainer();
    }
};

// The timer counts seconds only while it is switched on, and unloading the level takes markers
// with it whether they are timing or not.
TEST_F(LevelSupport, AMarkerTimesOnlyWhenAskedAndGoesWithItsLevel)
{
    Game::Scene::AchievementMarker* marker = Game::Scene::AchievementMarker::Create(Managed::NewString("Combo"), false);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->get_transform()->get_parent(), LevelLoader::Instance->LevelContainer);
    EXPECT_EQ(Managed::ToUtf8(marker->get_gameObject()->get_name()), "Combo");
    RunFrames(30);
    EXPECT_EQ(marker->Timer, 0.0f);
    marker->SetTimer(true);
    RunFrames(120);
    // 120 frames at 60 a second make 2 seconds; the tolerance of 0.05 leaves room for three frames
    // either way.
    EXPECT_NEAR(marker->Timer, 2.0f, 0.05f);
    marker->SetTimer(false);
    // Sampled after the stop and later compared exactly, so a single further counted frame would
    // show.
    const float stopped = marker->Timer;
    RunFrames(10);
    EXPECT_EQ(marker->Timer, stopped);

    Game::Scene::AchievementMarker* timed = Game::Scene::AchievementMarker::Create(Managed::NewString("Clock"), true);
    RunFrames(1);
    EXPECT_GT(timed->Timer, 0.0f);
    Unload();
    // Neither marker was destroyed directly. The C++ pointers are still non-null here, so
    // op_Implicit is used to ask whether the engine objects are alive.
    EXPECT_FALSE(Object::op_Implicit(marker));
    EXPECT_FALSE(Object::op_Implicit(timed));
}

TEST_F(LevelSupport, FollowersAndTheBossLogoGoTheFrameAfterWhatTheyFollow)
{
    GameObject* boss = Wrap(NewGameObjectWithComponents("Boss", true, 0, "Transform", nullptr));
    boss->get_transform()->set_position(Vector3(100.0f, 50.0f, 0.0f));
    GameObject* follower = Wrap(NewGameObjectWithComponents("Follower", true, 0, "Transform", nullptr));
    follower->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 30.0f));
    auto* follow = AddScript<Game::Scene::ParentCustom>(*dynamic_cast<Vorla::GameObject*>(NativeOf(follower)));
    follow->ParentTransform = boss->get_transform();
    // Position and scale are to be matched but rotation is not asked for, so the follower's own 30
    // degrees must survive the boss's turn; the right vector's y then stays sin 30 = 0.5.
    follow->MatchPosition = true;
    follow->MatchScale = true;

    GameObject* logo = Wrap(NewGameObjectWithComponents("Logo", true, 0, "Transform", nullptr));
    logo->get_transform()->set_parent(boss->get_transform());
    logo->get_transform()->set_position(Vector3(100.0f, 80.0f, 0.0f));
    AddScript<Game::Scene::HateBotLogo>(*dynamic_cast<Vorla::GameObject*>(NativeOf(logo)));
    RunFrames(1);
    // As a child of the boss the logo would inherit its scale and rotation and be destroyed
    // together with it, so it has to change parent in its first frame.
    EXPECT_EQ(logo->get_transform()->get_parent(), LevelLoader::Instance->LevelContainer) << "out from under the boss";

    boss->get_transform()->set_position(Vector3(200.0f, 60.0f, 0.0f));
    boss->get_transform()->set_localScale(Vector3(2.0f, 2.0f, 2.0f));
    boss->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
    RunFrames(1);
    EXPECT_FLOAT_EQ(follower->get_transform()->get_position().x, 200.0f);
    EXPECT_FLOAT_EQ(follower->get_transform()->get_localScale().y, 2.0f);
    EXPECT_NEAR(follower->get_transform()->get_right().y, 0.5f, 1e-4f) << "it keeps the rotation it started with";
    EXPECT_FLOAT_EQ(logo->get_transform()->get_position().x, 200.0f);
    // The logo keeps its starting offset from the boss, (100, 80) - (100, 50) = (0, 30), so a boss
    // at (200, 60) puts it at (200, 90). An offset scaled with the boss would give 120.
    EXPECT_FLOAT_EQ(logo->get_transform()->get_position().y, 90.0f);
    EXPECT_NEAR(logo->get_transform()->get_right().x, 1.0f, 1e-4f) << "the logo stays upright";

    Object::Destroy(boss);
    RunFrames(1);
    ASSERT_FALSE(Object::op_Implicit(boss));
    // The first frame removes the boss; the followers get a second one in which to find it gone.
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(follower));
    EXPECT_FALSE(Object::op_Implicit(logo));
}

TEST_F(LevelSupport, AnElevatorsMaskWaitsForTheTransitionOnlyWhileTheLoadScreenShows)
{
    GameObject* canvasObject =
        Wrap(NewGameObjectWithComponents("Load Screen", true, 0, "Transform", "Canvas", nullptr));
    auto* canvas = canvasObject->GetComponent<VorlaEngine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    LevelLoader::Instance->LoadScreenCanvas = canvas;
    // An empty level with no file read into it: the cases only need LevelCurrent to be set or
    // null.
    auto* level = reinterpret_cast<Game::Level*>(Managed::NewObject(Managed::ClassOf<Game::Level>()));

    // The mask's renderer, hidden as the prefab has it, then the fixer woken with the object.
    const auto elevator = [&](const char* name)
    {
        // Created inactive so that the fixer's Renderer can be filled in before SetActive wakes
        // it.
        Vorla::GameObject& native = NewGameObjectWithComponents(name, false, 0, "Transform", "SpriteRenderer", nullptr);
        GameObject* object = Wrap(native);
        auto* renderer = object->GetComponent<VorlaEngine::SpriteRenderer>();
        renderer->set_enabled(false);
        auto* fixer = AddScript<Game::Scene::ElevMaskFixer>(native);
        fixer->Renderer = renderer;
        object->SetActive(true);
        return renderer;
    };

    struct Case
    {
        bool levelCurrent;
        bool loadScreen;
        bool waits;
    };

    // The mask waits only when both conditions hold; with either one missing it shows at once.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases)
    {
        Game::Scene::CamTransition::IsTransitioning = false;
        LevelLoader::LevelCurrent = c.levelCurrent ? level : nullptr;
        canvas->set_enabled(c.loadScreen);
        VorlaEngine::SpriteRenderer* mask = elevator("Elevator Mask");
        // Checked before any frame has run, so the choice must be made as the object wakes; the
        // five frames after it must not change it.
        EXPECT_EQ(mask->get_enabled(), !c.waits) << c.levelCurrent << c.loadScreen;
        RunFrames(5);
        EXPECT_EQ(mask->get_enabled(), !c.waits) << c.levelCurrent << c.loadScreen;
        // The start of the transition releases a waiting mask, while one already shown must stay
        // on. The flag is static, which is why each case begins by clearing it.
        Game::Scene::CamTransition::IsTransitioning = true;
        RunFrames(2);
        EXPECT_TRUE(mask->get_enabled()) << c.levelCurrent << c.loadScreen;
    }
}
} // namespace
