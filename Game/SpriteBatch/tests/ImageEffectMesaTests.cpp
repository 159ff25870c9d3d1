// The camera image scripts on the OpenGL ES 3 device over Mesa's headless context, their results
// read back as pixels: the glow's spread, the heat ripple and its plain copies, the image copy, the
// phone's screen capture and the sun shafts.
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/Effects/SunShafts.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/ImageEffects.h"
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/tests/ScreenEffectsFixture.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::RenderTexture;

// The checks rest on mirror symmetry. The square covers columns 124 to 131 and rows 68 to 75, so
// its middle falls between pixels 127 and 128 across and between 71 and 72 up. A pixel at 127 - d
// therefore pairs with the one at 128 + d: for d = 5 these are columns 122 and 133, each two
// columns outside the square.
TEST_F(ScreenEffectsOnMesa, TheGlowOfAWhiteSquareSpreadsEvenlyAndLeavesFarPixelsBlack)
{
    auto* glow = OnNewObject<Game::SelectionGlow>("Glow");
    // The shader has to be in place before Start, because Instance is checked right after it. The
    // ASSERT ends the test there, since no pixel check means anything without a running blur.
    glow->blurShader = Game::MakeGameShader(Game::DrawingNames::kGlowBlurShader);
    glow->Start();
    ASSERT_EQ(Game::SelectionGlow::Instance, glow) << "the blur runs on this device";
    // An 8-pixel square centred on (128, 72).
    RenderTexture* source =
        Painted(kWidth, kHeight,
                [](int32_t x, int32_t y) { return x >= 124 && x < 132 && y >= 68 && y < 76 ? White() : Black(); });
    RenderTexture* destination = Target(kWidth, kHeight);
    glow->RenderImage(source, destination);
    const Image glowed = Read(destination);

    EXPECT_GT(glowed.Brightness(128, 72), 30) << "the square's centre";
    // Both distances lie outside the square, which reaches only four pixels from its middle, so
    // any light found there was carried by the blur. The tolerance of 6 is on a brightness where
    // full white reads 765, about two steps in each colour channel.
    for (int d : {5, 9})
    {
        SCOPED_TRACE(d);
        EXPECT_GT(glowed.Brightness(127 - d, 72), 0) << "light spreads past the square";
        EXPECT_NEAR(glowed.Brightness(127 - d, 72), glowed.Brightness(128 + d, 72), 6) << "left and right";
        EXPECT_NEAR(glowed.Brightness(128, 71 - d), glowed.Brightness(128, 72 + d), 6) << "below and above";
        EXPECT_NEAR(glowed.Brightness(127 - d, 72), glowed.Brightness(128, 71 - d), 6) << "across and along";
    }
    EXPECT_LT(glowed.Brightness(128 + 9, 72), glowed.Brightness(128 + 5, 72)) << "fading outwards";
    // The four corners and two nearer points bound the spread. Row 40 is 28 rows below the square
    // and column 90 is 34 columns left of it; both must read exactly 0, not merely dark.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{254, 142}, std::pair{1, 142}, std::pair{254, 1},
                               std::pair{128, 40}, std::pair{90, 72}})
    {
        EXPECT_EQ(glowed.Brightness(x, y), 0) << x << ", " << y;
    }
}

TEST_F(ScreenEffectsOnMesa, HeatRipplesTheImageOnlyWhileItsPassRuns)
{
    // Four-pixel stripes across the screen, so a shift of a pixel or two changes many pixels.
    RenderTexture* source =
        Painted(kWidth, kHeight,
                [](int32_t x, int32_t y) { return (x / 4 + y / 4) % 2 == 0 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1); });
    const Image original = Read(source);
    auto* heat = OnNewObject<Game::HeatDistortion>("Heat");
    auto* material = NewScript<VorlaEngine::Material>();
    VorlaEngine::Material::Construct(material, Game::MakeGameShader(Game::DrawingNames::kHeatDistortionShader));
    heat->HeatDistortionMaterial = material;
    // The property values are written after Start, so they win over any that Start may put into
    // the same properties.
    heat->Start();
    // The ripple's size and wavelength, as the screen and the tiling set them.
    heat->HeatDistortionMaterial->SetFloat(Managed::NewString(Game::DrawingNames::kPropScreenWidth), float(kWidth));
    heat->HeatDistortionMaterial->SetFloat(Managed::NewString(Game::DrawingNames::kPropScreenHeight), float(kHeight));
    heat->HeatDistortionMaterial->SetFloat(Managed::NewString(Game::DrawingNames::kPropTiling), 40.0f);
    // The ripple is tested against shared game state: the current session, its end message, the
    // game state and the list of fires. The message object must exist because its Visible flag is
    // switched below.
    MKIngame* session = MKIngame::New();
    MKMain::MKIngame = session;
    session->msgEndLevel = Game::Message::New();
    MKMain::GameState = Game::GameState::Ingame;
    Game::FireManager::get_Fires()->Clear();
    Game::FireManager::get_Fires()->Add(
        reinterpret_cast<Game::Fire*>(Managed::NewObject(Managed::ClassOf<Game::Fire>())));

    RenderTexture* destination = Target(kWidth, kHeight);
    // Each call renders a fresh frame into the same destination and counts the pixels that differ
    // from the source. Everything is captured by reference, so a material swapped later is used by
    // the next call. After a rippled frame, a count of 0 also proves that the plain copy was
    // really written, since leftover ripples would be counted.
    const auto differences = [&]
    {
        heat->OnRenderImage(source, destination);
        return Read(destination).Differences(original);
    };
    EXPECT_GT(differences(), kWidth * kHeight / 10) << "fires burn: the image ripples";

    session->msgEndLevel->Visible = true;
    EXPECT_EQ(differences(), 0) << "the end text shows: a plain copy";
    session->msgEndLevel->Visible = false;
    // Hiding the message brings the ripple back with nothing else changed, so the message alone
    // had stopped it. It also leaves a rippled destination for the next check to overwrite.
    EXPECT_GT(differences(), 0);
    Game::FireManager::get_Fires()->Clear();
    EXPECT_EQ(differences(), 0) << "the last fire is gone: a plain copy in that frame";

    // A fire burns again, so the unsupported shader is the only reason left for a plain copy.
    Game::FireManager::get_Fires()->Add(
        reinterpret_cast<Game::Fire*>(Managed::NewObject(Managed::ClassOf<Game::Fire>())));
    VorlaEngine::Shader* elsewhere = UnsupportedShader();
    ASSERT_FALSE(elsewhere->get_isSupported());
    auto* unsupported = NewScript<VorlaEngine::Material>();
    VorlaEngine::Material::Construct(unsupported, elsewhere);
    heat->HeatDistortionMaterial = unsupported;
    EXPECT_EQ(differences(), 0) << "an unsupported shader: a plain copy";
    // The fires and the session are reached through static members and would outlive this test, so
    // they are emptied here for the tests that follow.
    Game::FireManager::get_Fires()->Clear();
    MKMain::MKIngame = nullptr;
}

TEST_F(ScreenEffectsOnMesa, TheImageCopyPassesThePictureThroughUnchanged)
{
    // Red steps through seven levels across and green through five upwards, so neighbouring pixels
    // always differ and a shift of one pixel would show. Pixel (8, 6), for example, has red 1/6
    // and green 1/4.
    RenderTexture* source = Painted(
        kWidth, kHeight, [](int32_t x, int32_t y) { return Color(float(x % 7) / 6.0f, float(y % 5) / 4.0f, 0.5f, 1); });
    auto* capture = OnNewObject<Game::CaptureScreen>("Capture");
    RenderTexture* destination = Target(kWidth, kHeight);
    capture->OnRenderImage(source, destination);
    ASSERT_NE(capture->RenderTexture, nullptr);
    const Image original = Read(source);
    EXPECT_EQ(Read(destination).Differences(original), 0);
    EXPECT_EQ(Read(capture->RenderTexture).Differences(original), 0) << "the kept copy";
}

class ScreenEffectsForPhonesOnMesa : public ScreenEffectsOnMesa
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the flag already holds when
    // SetUp runs.
    ScreenEffectsForPhonesOnMesa() { m_Settings.isMobile = true; }
};

TEST_F(ScreenEffectsForPhonesOnMesa, TheCaptureHoldsTheDrawnScreenAndIsTakenOnce)
{
    // A null target makes Blit draw to the screen itself, which is what the capture reads.
    VorlaEngine::Graphics::Blit(Solid(1, 0, 0, 1, "Red"), static_cast<RenderTexture*>(nullptr));
    auto* capture = OnNewObject<Game::CaptureLSO>("Capture");
    capture->OnPostRender();
    VorlaEngine::Texture2D* first = capture->RenderResult;
    ASSERT_NE(first, nullptr);
    const Color red = first->GetPixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(red.r, 1.0f, 0.01f);
    EXPECT_NEAR(red.b, 0.0f, 0.01f);
    // The screen turns blue so that a second capture would be noticed. The unchanged pointer is
    // not enough, as the same texture could be refilled in place; the centre pixel must still be
    // red.
    VorlaEngine::Graphics::Blit(Solid(0, 0, 1, 1, "Blue"), static_cast<RenderTexture*>(nullptr));
    capture->OnPostRender();
    EXPECT_EQ(capture->RenderResult, first);
    EXPECT_NEAR(first->GetPixel(kWidth / 2, kHeight / 2).r, 1.0f, 0.01f) << "never read again";
}

// The counterpart of the phone test: the plain fixture does not set isMobile, and the same draw
// and call must leave both the result and the session's static mask texture null.
TEST_F(ScreenEffectsOnMesa, TheDesktopNeverCapturesTheDrawnScreen)
{
    auto* capture = OnNewObject<Game::CaptureLSO>("Capture");
    VorlaEngine::Graphics::Blit(Solid(1, 0, 0, 1, "Red"), static_cast<RenderTexture*>(nullptr));
    capture->OnPostRender();
    EXPECT_EQ(capture->RenderResult, nullptr);
    EXPECT_EQ(MKIngame::texNonProLSOMask, nullptr);
}

class SunShaftsOnMesa : public ScreenEffectsOnMesa
{
protected:
    Game::Scene::SunShafts* OnTheCamera()
    {
        // The effect joins the main camera's own object, reached through the native side of the
        // script object. sunTransform is not set here, so a test that leaves it alone gets the
        // default sun position.
        auto* camera = static_cast<Vorla::GameObject*>(NativeOf(m_MainCamera->get_gameObject()));
        auto* shafts = AddScript<Game::Scene::SunShafts>(*camera);
        shafts->sunShaftsShader = Game::Scene::MakeSceneShader(Game::Scene::EffectNames::kSunShaftsShader);
        shafts->simpleClearShader = Game::Scene::MakeSceneShader(Game::Scene::EffectNames::kSimpleClearShader);
        // The sprite camera has no depth: the light sources come from the image.
        shafts->useDepthTexture = false;
        return shafts;
    }

    // Black with a white block above the image's centre, where the sun sits by default.
    RenderTexture* BlockAboveTheCentre()
    {
        // The block covers columns 124 to 131 and rows 84 to 91. It is centred on the sun's
        // column, so its shaft should run straight up and look the same on both sides.
        return Painted(kWidth, kHeight,
                       [](int32_t x, int32_t y)
                       { return x >= 124 && x < 132 && y >= 84 && y < 92 ? White() : Black(); });
    }
};

// With the sun at (128, 72), the sample at (128, 100) lies nine rows past the block's top edge and
// (128, 44) lies equally far on the other side of the sun. Columns 125 and 130 are mirror images
// about the block's middle.
TEST_F(SunShaftsOnMesa, LightStreamsFromTheBlockAwayFromTheSun)
{
    RenderTexture* source = BlockAboveTheCentre();
    const Image original = Read(source);
    Game::Scene::SunShafts* shafts = OnTheCamera();
    ASSERT_TRUE(shafts->CheckResources()) << "the shafts run on this device";
    RenderTexture* destination = Target(kWidth, kHeight);
    shafts->OnRenderImage(source, destination);
    const Image lit = Read(destination);
    // 765 is three channels at 255, so the block starts fully white and the later check shows that
    // the shafts did not darken it.
    ASSERT_EQ(original.Brightness(128, 88), 765);

    EXPECT_GT(lit.Brightness(128, 100), 20) << "beyond the block, away from the sun";
    EXPECT_GT(lit.Brightness(128, 100), lit.Brightness(128, 140)) << "the shaft fades outwards";
    EXPECT_LE(lit.Brightness(128, 44), 3) << "on the far side of the sun";
    EXPECT_LE(lit.Brightness(60, 88), 3) << "beside the block, off its shaft";
    EXPECT_EQ(lit.Brightness(128, 88), 765) << "the block itself stays white";
    EXPECT_NEAR(lit.Brightness(125, 100), lit.Brightness(130, 100), 6) << "the shaft is as wide on both sides";

    shafts->screenBlendMode = Game::Scene::SunShafts::Add;
    shafts->OnRenderImage(source, destination);
    EXPECT_GT(Read(destination).Brightness(128, 100), 20) << "added rather than screened";
    EXPECT_EQ(shafts->radialBlurIterations, 2);
    // Nine is out of range on purpose. Rendering writes the limited value back into the public
    // field, so the field itself is read afterwards.
    shafts->radialBlurIterations = 9;
    shafts->OnRenderImage(source, destination);
    EXPECT_EQ(shafts->radialBlurIterations, 4) << "kept within four rounds";
    EXPECT_GT(original.Differences(Read(destination)), 0);
}

TEST_F(SunShaftsOnMesa, ASunBehindTheCameraOrAMissingShaderLeavesTheImageAsItIs)
{
    Game::Scene::SunShafts* shafts = OnTheCamera();
    RenderTexture* source = BlockAboveTheCentre();
    const Image original = Read(source);
    RenderTexture* destination = Target(kWidth, kHeight);

    Vorla::GameObject& sun = CreateGameObjectWithComponents("Sun", "Transform", nullptr);
    shafts->sunTransform = ScriptOf<VorlaEngine::Transform>(sun.GetTransform());
    VorlaEngine::Transform* view = m_MainCamera->Camera->get_transform();
    // Subtracting five units of the view's forward direction puts the sun behind the camera: a
    // view at the origin facing +z gives a sun at z = -5.
    shafts->sunTransform->set_position(view->get_position() - view->get_forward() * 5.0f);
    shafts->OnRenderImage(source, destination);
    EXPECT_EQ(Read(destination).Differences(original), 0) << "the sun is behind the camera";

    // Without a sun transform the default sun applies again, the one that gives shafts in the test
    // above, so only the shader can now be the reason for the unchanged image.
    shafts->sunTransform = nullptr;
    shafts->sunShaftsShader = UnsupportedShader();
    shafts->OnRenderImage(source, destination);
    EXPECT_EQ(Read(destination).Differences(original), 0) << "an unsupported shader";
    shafts->sunShaftsShader = nullptr;
    shafts->OnRenderImage(source, destination);
    EXPECT_EQ(Read(destination).Differences(original), 0) << "no shader";
}
} // namespace
