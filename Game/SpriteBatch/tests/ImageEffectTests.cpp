// The camera image scripts on the recording device: the glow's passes and targets, the heat pass's
// conditions, the screen capture's platform rule and the sun-shafts switch.
#include "Game/Scene/Effects/SunShafts.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/ImageEffects.h"
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

namespace
{
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Scene fixture for the camera scripts. Its helpers make a new object on each call, so a test can
// tell a shared asset from a script's own copy by comparing pointers. The game state, the fire
// list and the harness screen width are static, so a test that depends on them must set them
// itself.
class ImageEffects : public SpriteBatchTesting::SpriteBatchScene
{
protected:
    template <class T>
    T* OnNewObject(const char* name)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        return AddScript<T>(object);
    }

    RenderTexture* Target(int32_t width, int32_t height)
    {
        auto* texture = SpriteBatchTesting::NewScript<RenderTexture>();
        RenderTexture::Construct(texture, width, height, 0);
        texture->Create();
        return texture;
    }

    VorlaEngine::Material* SpriteMaterial()
    {
        auto* material = SpriteBatchTesting::NewScript<VorlaEngine::Material>();
        VorlaEngine::Material::Construct(material, Game::MakeGameShader(Game::DrawingNames::kSpriteShader));
        return material;
    }
};

TEST_F(ImageEffects, GlowBlursAtAQuarterSizeWithWideningConeTaps)
{
    auto* glow = OnNewObject<Game::SelectionGlow>("Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->iterations, 3);
    // The offset widens by 0.6 with each pass: 0.5 + 0.6 * 2 = 1.7 for the last of the three
    // iterations.
    EXPECT_FLOAT_EQ(glow->ConeOffset(0), 0.5f);
    EXPECT_FLOAT_EQ(glow->ConeOffset(1), 1.1f);
    EXPECT_FLOAT_EQ(glow->ConeOffset(2), 1.7f);

    glow->Start();
    EXPECT_EQ(Game::SelectionGlow::Instance, nullptr) << "no blur shader, no glow";
    EXPECT_FALSE(glow->get_enabled()) << "it never runs as an image effect";

    glow->blurShader = Game::MakeGameShader(Game::DrawingNames::kGlowBlurShader);
    // The first Start switched the component off, so it is enabled again here; otherwise the later
    // check that Start disables it would prove nothing.
    glow->set_enabled(true);
    glow->Start();
    EXPECT_EQ(Game::SelectionGlow::Instance == glow, VorlaEngine::SystemInfo::get_supportsImageEffects())
        << "usable wherever image effects are";
    EXPECT_FALSE(glow->get_enabled());
    glow->GlowMaterial = SpriteMaterial();
    glow->GlowColor = VorlaEngine::Color(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(glow->get_material(), glow->get_material()) << "one shared blur material";
    // A quarter of this source is 255.5 by 191.5, so neither side divides evenly. The destination
    // made below takes the screen's size, not the source's.
    RenderTexture* source = Target(1022, 766);
    RenderTexture* destination = nullptr;
    glow->RenderImage(source, destination);
    ASSERT_NE(destination, nullptr) << "a missing destination is made";
    EXPECT_EQ(destination->get_width(), GameTesting::HarnessScreen::width);
    EXPECT_EQ(destination->get_height(), GameTesting::HarnessScreen::height);
    RenderTexture* kept = destination;
    glow->RenderImage(source, destination);
    EXPECT_EQ(destination, kept) << "a given destination is used as it is";
}

TEST_F(ImageEffects, HeatPassRunsOnlyWhileFiresBurnInAPlayedLevel)
{
    auto* heat = OnNewObject<Game::HeatDistortion>("Heat");
    VorlaEngine::Material* shared = SpriteMaterial();
    heat->HeatDistortionMaterial = shared;
    // Start must replace the assigned material with a copy of its own, since values written to a
    // shared material would show in everything that uses it.
    heat->Start();
    EXPECT_NE(heat->HeatDistortionMaterial, shared) << "the shared material stays untouched";
    MKIngame* session = MKIngame::New();
    MKMain::MKIngame = session;
    session->msgEndLevel = Game::Message::New();
    // The list is static, so it is emptied first and then holds exactly one fire. That fire is
    // allocated without a Construct call; the cases depend on its being in the list, not on its
    // fields.
    Game::FireManager::get_Fires()->Clear();
    Game::FireManager::get_Fires()->Add(
        reinterpret_cast<Game::Fire*>(Managed::NewObject(Managed::ClassOf<Game::Fire>())));

    struct Case
    {
        const char* what;
        Game::GameState state;
        bool fires;
        bool endText;
        bool box;
        bool runs;
    };

    // Each row that expects false differs from the first row in one condition, so a failing row
    // names the condition that is no longer respected.
    const Case cases[] = {
        {"fires in play", Game::GameState::Ingame, true, false, false, true},
        {"fires in a preview", Game::GameState::Preview, true, false, false, true},
        {"the last fire gone", Game::GameState::Ingame, false, false, false, false},
        {"the end text showing", Game::GameState::Ingame, true, true, false, false},
        {"a box open", Game::GameState::Ingame, true, false, true, false},
        {"on the main menu", Game::GameState::MainMenu, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMain::GameState = c.state;
        // The fire is taken out for this row and put back after the check. Otherwise the later
        // rows would be false because of the empty list, and would no longer test the end text,
        // the box or the menu.
        if (!c.fires)
        {
            Game::FireManager::get_Fires()->Clear();
        }
        session->msgEndLevel->Visible = c.endText;
        Game::MKHUD::MessageBoxOpen = c.box;
        EXPECT_EQ(heat->PassRuns(), c.runs);
        if (!c.fires)
        {
            Game::FireManager::get_Fires()->Add(
                reinterpret_cast<Game::Fire*>(Managed::NewObject(Managed::ClassOf<Game::Fire>())));
        }
    }
    Game::MKHUD::MessageBoxOpen = false;
    Game::FireManager::get_Fires()->Clear();
    heat->HeatDistortionMaterial = nullptr;
    MKMain::GameState = Game::GameState::Ingame;
    EXPECT_FALSE(heat->PassRuns()) << "without a usable material the image is copied";
}

TEST_F(ImageEffects, TheDesktopNeverCapturesTheScreen)
{
    auto* capture = OnNewObject<Game::CaptureLSO>("Capture");
    // The static mask must stay null as well as the instance's result, so it has to be null when
    // the test begins.
    capture->OnPostRender();
    EXPECT_EQ(capture->RenderResult, nullptr);
    EXPECT_EQ(MKIngame::texNonProLSOMask, nullptr);
}

TEST_F(ImageEffects, HeatTilingWaitsForTheScreenScaleThenDividesOnce)
{
    auto* heat = OnNewObject<Game::HeatDistortion>("Heat");
    auto* shared = SpriteBatchTesting::NewScript<VorlaEngine::Material>();
    VorlaEngine::Material::Construct(shared, Game::MakeGameShader(Game::DrawingNames::kHeatDistortionShader));
    Managed::String* tiling = Managed::NewString(Game::DrawingNames::kPropTiling);
    shared->SetFloat(tiling, 8.0f);
    heat->HeatDistortionMaterial = shared;
    // No screen yet when the engine starts the behaviour: the tiling waits for a scale.
    GameTesting::HarnessScreen::width = 0;
    // The width must be 0 before these frames, because they start the behaviour and so make the
    // material copy that is checked below.
    RunFrames(2);
    ASSERT_NE(heat->HeatDistortionMaterial, shared) << "the shared material stays untouched";
    EXPECT_FLOAT_EQ(heat->HeatDistortionMaterial->GetFloat(tiling), 8.0f) << "still waiting";
    GameTesting::HarnessScreen::width = 640;
    // Width 640 against 1280 gives the scale of 0.5. Three frames are run because a division
    // repeated in each of them would give 16, 32 and then 64.
    RunFrames(3);
    EXPECT_FLOAT_EQ(heat->HeatDistortionMaterial->GetFloat(tiling), 16.0f) << "8 over a screen scale of 0.5, once";
    EXPECT_FLOAT_EQ(shared->GetFloat(tiling), 8.0f);
    GameTesting::HarnessScreen::width = 1280;
}

class MobileImageEffects : public ImageEffects
{
protected:
    // Set in the constructor because the test framework runs it before SetUp, so the platform is
    // chosen before the scene is built.
    MobileImageEffects() { m_Settings.isMobile = true; }
};

TEST_F(MobileImageEffects, ThePhoneCapturesTheScreenOnce)
{
    auto* capture = OnNewObject<Game::CaptureLSO>("Capture");
    capture->OnPostRender();
    VorlaEngine::Texture2D* first = capture->RenderResult;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_width(), GameTesting::HarnessScreen::width);
    EXPECT_EQ(MKIngame::texNonProLSOMask, first);
    // A second call must return without a new capture, or the pointer would change.
    capture->OnPostRender();
    EXPECT_EQ(capture->RenderResult, first) << "once per instance";
}

TEST_F(ImageEffects, SunShaftsShineOnlyWhileALevelIsPlayed)
{
    Vorla::GameObject& camera = CreateGameObjectWithComponents("Rays", "Transform", nullptr);
    auto* shafts = AddScript<Game::Scene::SunShafts>(camera);
    auto* rays = AddScript<Game::GodRays>(camera);
    ASSERT_NE(rays, nullptr);
    // Awake finds the sun shafts on its own object, so both scripts are added to it before the
    // call. It also switches the shafts off.
    rays->Awake();
    ASSERT_EQ(rays->mbSunShafts, shafts);
    EXPECT_FALSE(shafts->get_enabled());
    rays->SunViewportPos =
        reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 1));
    (*rays->SunViewportPos)[0] = Vector2(0.25f, 0.75f);
    Vorla::GameObject& sun = CreateGameObjectWithComponents("Sun", "Transform", nullptr);
    rays->goSunLocation = SpriteBatchTesting::ScriptOf<VorlaEngine::GameObject>(&sun);

    MKMain::GameState = Game::GameState::Ingame;
    // The playing state alone is not enough. MKMain::MKIngame must still be null here for this
    // check to mean anything.
    rays->Update();
    EXPECT_FALSE(shafts->get_enabled()) << "no session, nothing";
    MKMain::MKIngame = MKIngame::New();
    rays->Update();
    EXPECT_TRUE(shafts->get_enabled());
    VorlaEngine::Camera* view = m_MainCamera->Camera;
    // The sun is placed through the main camera, not through the object that carries the rays: the
    // viewport point (0.25, 0.75) is taken out to the far clip plane and turned into a world
    // position. The tolerance leaves room for float rounding.
    const Vector3 expected = view->ViewportToWorldPoint(Vector3(0.25f, 0.75f, view->get_farClipPlane()));
    const Vector3 placed = rays->goSunLocation->get_transform()->get_position();
    EXPECT_NEAR(placed.x, expected.x, 1e-3f);
    EXPECT_NEAR(placed.y, expected.y, 1e-3f);
    EXPECT_NEAR(placed.z, expected.z, 1e-3f);
    // The session still exists here, so the game state by itself must switch the shafts off.
    MKMain::GameState = Game::GameState::MainMenu;
    rays->Update();
    EXPECT_FALSE(shafts->get_enabled());
}
} // namespace
