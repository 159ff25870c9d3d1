// The small behaviours of play on objects of the code-built scene: facing the direction of travel,
// the wandering colour, the design-width scale and the global shader time through menus and pauses.
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/FaceDir.h"
#include "Game/Scene/Play/FlickerColor.h"
#include "Game/Scene/Play/InstantScale.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/SpriteOutline.h"
#include "Game/Scene/Play/TimeGlobal.h"
#include "Game/Scene/Services/Steam2.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

namespace
{
using namespace SceneCameraTesting;
using Game::Scene::LevelLoader;
using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Each test builds a small object in the camera scene, sets the behaviour's fields, runs a counted
// number of frames and compares the result with numbers worked out by hand. Objects whose setup
// must be finished before wake-up are created inactive and switched on afterwards. After the first
// frame a frame lasts a 60th of a second, so frame counts stand for times. The current level, the
// camera instance and the global shader values are static state shared between tests.
class SmallBehaviours : public CameraScene
{
protected:
    void TearDown() override
    {
        // Some tests leave a level in play; without this the next test would start inside it.
        LevelLoader::LevelCurrent = nullptr;
        CameraScene::TearDown();
    }

    // The tolerance of 0.005 is a little more than one step of an 8-bit channel, which is about
    // 0.0039.
    static void ExpectColor(const Color& actual, const Color& expected, const char* what)
    {
        EXPECT_NEAR(actual.r, expected.r, 0.005f) << what;
        EXPECT_NEAR(actual.g, expected.g, 0.005f) << what;
        EXPECT_NEAR(actual.b, expected.b, 0.005f) << what;
        EXPECT_NEAR(actual.a, expected.a, 0.005f) << what;
    }

    static float GlobalFloat(const char* name)
    {
        const auto& floats = Prismark::GetGlobalPropertySheet()->GetFloats();
        const auto it = floats.find(FastPropertyName(name));
        // A variable that was never set reads as -1, so it cannot pass for a timer that stands at
        // 0.
        return it != floats.end() ? it->second : -1.0f;
    }
};

TEST_F(SmallBehaviours, FaceDirTurnsOnlyWithHorizontalSpeed)
{
    Vorla::GameObject& object = NewGameObjectWithComponents("Walker", true, 0, "Transform", "Rigidbody2D", nullptr);
    auto* face = AddScript<Game::Scene::FaceDir>(object);
    auto* body = face->GetComponent<VorlaEngine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    // Without gravity the velocity set for a case is not pulled downwards during the frame.
    body->set_gravityScale(0.0f);

    struct Case
    {
        const char* what;
        Vector2 velocity;
        float yaw;
    };

    // The order matters, because all cases turn the same object. The second keeps the 180 degrees
    // left by the first, and the fourth keeps the 0 left by the third.
    const Case cases[] = {
        {"moving left turns half a turn about y", Vector2(-3.0f, 0.0f), 180.0f},
        {"moving straight up keeps the facing", Vector2(0.0f, 5.0f), 180.0f},
        {"moving right faces forward again", Vector2(3.0f, 1.0f), 0.0f},
        {"standing still keeps the facing", Vector2(0.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        body->set_velocity(c.velocity);
        RunFrames(1);
        // The facing is checked as a direction instead of an angle: half a turn about y takes (0,
        // 0, 1) to (0, 0, -1), while no turn leaves it as it is.
        const Vector3 forward = face->get_transform()->get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(forward.z, c.yaw == 0.0f ? 1.0f : -1.0f, 1e-4f);
        EXPECT_NEAR(forward.x, 0.0f, 1e-4f);
    }
}

TEST_F(SmallBehaviours, FlickerColorShowsTheRenderersOwnColourFirstThenFadesToAMixOfItsTwoColours)
{
    // Created inactive, so the renderer's colour and the fields below are set before the component
    // wakes up.
    Vorla::GameObject& object =
        NewGameObjectWithComponents("Flicker", false, 0, "Transform", "SpriteRenderer", nullptr);
    auto* flicker = AddScript<Game::Scene::FlickerColor>(object);
    auto* renderer = flicker->GetComponent<VorlaEngine::SpriteRenderer>();
    const Color own(0.2f, 0.4f, 0.6f, 1.0f);
    const Color green(0.0f, 1.0f, 0.0f, 1.0f);
    renderer->set_color(own);
    // With both colours equal, every mix of them is green, so the target is known whatever mix is
    // taken.
    flicker->Color1 = green;
    flicker->Color2 = green;
    // Equal ends of the range fix the change at one second, which is 60 frames.
    flicker->Timespan = Vector2(1.0f, 1.0f);
    flicker->get_gameObject()->SetActive(true);

    RunFrames(1);
    EXPECT_EQ(flicker->Renderer, renderer) << "the object's own renderer is taken";
    ExpectColor(renderer->get_color(), own, "the first update");
    // Thirty frames are half of the change: (0.2, 0.4, 0.6) on the way to (0, 1, 0) stands at
    // (0.1, 0.7, 0.3).
    RunFrames(30);
    ExpectColor(renderer->get_color(), Color::Lerp(own, green, 0.5f), "halfway");
    RunFrames(30);
    ExpectColor(renderer->get_color(), green, "the change done");

    // Without a sprite renderer the component switches itself off.
    Vorla::GameObject& bare = NewGameObjectWithComponents("Bare", true, 0, "Transform", nullptr);
    auto* lone = AddScript<Game::Scene::FlickerColor>(bare);
    RunFrames(1);
    EXPECT_FALSE(lone->get_enabled());
}

TEST_F(SmallBehaviours, InstantScaleScalesToTheDesignWidthAtWakeUp)
{
    // At 1280 the factor is 1 and the scale stays. At 960 it is 0.75, so (2, 4, 1) becomes (1.5,
    // 3, 0.75).
    for (const float width : {1280.0f, 960.0f})
    {
        SCOPED_TRACE(width);
        CamMobile* mobile = NewMobileCamera();
        mobile->TargetWidth = width;
        // The camera must be in place before the object is switched on, because the scale is
        // worked out once, at wake-up.
        CamMobile::Instance = mobile;
        Vorla::GameObject& object = NewGameObjectWithComponents("Scaled", false, 0, "Transform", nullptr);
        auto* scale = AddScript<Game::Scene::InstantScale>(object);
        scale->get_transform()->set_localScale(Vector3(2.0f, 4.0f, 1.0f));
        scale->get_gameObject()->SetActive(true);
        // Read without running a frame: SetActive itself wakes the component, so the new scale is
        // already there.
        const Vector3 scaled = scale->get_transform()->get_localScale();
        const float m = width / 1280.0f;
        EXPECT_FLOAT_EQ(scaled.x, 2.0f * m);
        EXPECT_FLOAT_EQ(scaled.y, 4.0f * m);
        EXPECT_FLOAT_EQ(scaled.z, 1.0f * m);
        // The instance is static and would otherwise stay set for later tests.
        CamMobile::Instance = nullptr;
    }
}

TEST_F(SmallBehaviours, TimeGlobalStandsStillOutsidePlayOrDuringThePauseAndResumesWhereItStopped)
{
    Vorla::GameObject& pauseObject = NewGameObjectWithComponents("Pause", true, 0, "Transform", nullptr);
    auto* pause = AddScript<Game::Scene::PauseIngame>(pauseObject);
    Vorla::GameObject& object = NewGameObjectWithComponents("Time", true, 0, "Transform", nullptr);
    auto* time = AddScript<Game::Scene::TimeGlobal>(object);
    time->IngameOnly = true;
    time->DisableDuringPause = true;
    const char* name = Game::Scene::SceneNames::kTimeGlobalShaderVariable;

    LevelLoader::LevelCurrent = Game::Level::New();
    RunFrames(1);
    // The first frame's length is the player's own; from here on each frame is a 60th of a second.
    const float start = time->timer;
    // The shader variable carries the timer's own value, not a time counted separately.
    EXPECT_FLOAT_EQ(GlobalFloat(name), start);
    RunFrames(60);
    // The allowance of 0.01 is less than one frame's 0.0167 seconds, so a single frame too many or
    // too few fails.
    EXPECT_NEAR(time->timer - start, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(GlobalFloat(name), time->timer);

    // The menus: no level in play.
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(60);
    // The timer neither runs on nor goes back to zero while no level is in play.
    EXPECT_NEAR(time->timer - start, 1.0f, 0.01f);

    // The next level continues from there.
    LevelLoader::LevelCurrent = Game::Level::New();
    RunFrames(30);
    EXPECT_NEAR(time->timer - start, 1.5f, 0.01f);

    // The level stays in play here, so the pause alone has to stop the time.
    pause->IsPaused = true;
    RunFrames(60);
    EXPECT_NEAR(time->timer - start, 1.5f, 0.01f);
    EXPECT_NEAR(GlobalFloat(name) - start, 1.5f, 0.01f);
    pause->IsPaused = false;
    // Thirty frames add half a second to the 1.5 held through the pause, with nothing added for
    // the 60 paused frames.
    RunFrames(30);
    EXPECT_NEAR(time->timer - start, 2.0f, 0.01f);
    EXPECT_NEAR(GlobalFloat(name) - start, 2.0f, 0.01f);

    // Without IngameOnly the time runs in the menus too.
    time->IngameOnly = false;
    // The pause is already over, so only the missing level could stop the timer, and with
    // IngameOnly off it does not.
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(30);
    EXPECT_NEAR(time->timer - start, 2.5f, 0.01f);
}

TEST_F(SmallBehaviours, AnOutlineIsEightCopiesOfTheSpriteAroundItJustBehindIt)
{
    struct Case
    {
        float offset;
        int32_t sprites;
    };

    // A negative or zero offset gives no copies, yet the list and the container still exist.
    for (const Case c : {Case{-1.0f, 0}, Case{0.0f, 0}, Case{3.0f, 8}})
    {
        SCOPED_TRACE(c.offset);
        Vorla::GameObject& object =
            NewGameObjectWithComponents("Crate", false, 0, "Transform", "SpriteRenderer", nullptr);
        auto* level = AddScript<Game::Scene::LevelObject2>(object);
        // The renderer is handed to the level object while it is still inactive, ahead of the
        // wake-up and the first frame.
        level->Renderer = level->GetComponent<VorlaEngine::SpriteRenderer>();
        level->Renderer->set_sortingOrder(5);
        auto* outline = AddScript<Game::Scene::SpriteOutline>(object);
        outline->Offset = c.offset;
        outline->Color = Color(0.0f, 1.0f, 0.0f, 1.0f);
        level->get_transform()->set_position(Vector3(100.0f, 50.0f, 0.0f));
        level->get_gameObject()->SetActive(true);
        RunFrames(1);
        // This must stop the test on a mismatch, because the loops below index the list up to 7.
        ASSERT_EQ(outline->Renderers->Count(), c.sprites);
        ASSERT_NE(outline->Container, nullptr);
        EXPECT_EQ(outline->Container->get_transform()->get_parent(), level->get_transform());
        if (c.sprites == 0)
        {
            continue;
        }
        // The offsets go row by row from the lower left and skip the centre, where the sprite
        // itself is. With the object at (100, 50), copy 0 lies at (97, 47), copy 3 at (97, 50) and
        // copy 7 at (103, 53).
        const Vector2 expected[] = {{-3, -3}, {0, -3}, {3, -3}, {-3, 0}, {3, 0}, {-3, 3}, {0, 3}, {3, 3}};
        for (int32_t i = 0; i < 8; ++i)
        {
            const Vector3 at = (*outline->Renderers)[i]->get_transform()->get_position();
            EXPECT_EQ(at, Vector3(100.0f + expected[i].x, 50.0f + expected[i].y, 0.0f)) << i;
        }

        // The outline follows the object's sprite and order in the next LateUpdate.
        VorlaEngine::Texture2D* texture = NewTexture(8, 8, "Crate Art");
        VorlaEngine::Sprite* sprite =
            VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f), 1.0f, 1,
                                        VorlaEngine::SpriteMeshType::FullRect);
        level->Renderer->set_sprite(sprite);
        level->Renderer->set_sortingOrder(9);
        RunFrames(1);
        for (int32_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ((*outline->Renderers)[i]->get_sprite(), sprite);
            // One below the object's new order of 9, so the copies are drawn behind the sprite.
            EXPECT_EQ((*outline->Renderers)[i]->get_sortingOrder(), 8);
        }
        // Hiding switches the copies' renderers off and leaves their colour alone, so showing them
        // again needs no recolouring. The checks look at the last copy and then at the first.
        outline->SetVisibility(false);
        EXPECT_FALSE((*outline->Renderers)[7]->get_enabled());
        EXPECT_EQ((*outline->Renderers)[7]->get_color(), Color(0.0f, 1.0f, 0.0f, 1.0f));
        outline->SetVisibility(true);
        EXPECT_TRUE((*outline->Renderers)[0]->get_enabled());
    }
}
} // namespace

namespace
{
TEST_F(SmallBehaviours, TheDesktopServiceComponentSwitchesItselfOffInABuiltGame)
{
    // The question has to be answerable before any component exists.
    EXPECT_FALSE(Game::Scene::Steam2::IsActive()) << "none in the scene";
    Vorla::GameObject& object = NewGameObjectWithComponents("Steam", true, 0, "Transform", nullptr);
    auto* steam = AddScript<Game::Scene::Steam2>(object);
    ASSERT_NE(steam, nullptr);
    // The switch is on by default; the test does not set it.
    EXPECT_TRUE(steam->DisableInEditor);
    RunFrames(1);
    // Instance still points at the component after it has switched itself off, so a set Instance
    // does not mean that the service is active; IsActive below still answers false.
    EXPECT_EQ(Game::Scene::Steam2::Instance, steam);
    EXPECT_TRUE(steam->SteamFailed);
    EXPECT_TRUE(steam->bStatsReceived);
    EXPECT_FALSE(steam->get_enabled());
    EXPECT_FALSE(Game::Scene::Steam2::IsActive());
}
} // namespace
