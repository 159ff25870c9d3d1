// The play-time camera chain on the recording device: the grab copy's size and life, the mask
// camera's texture and its global name, the chain switched on and off as a whole (its capture of the
// screen's size when switched on), and the full-screen passes switching themselves off outside play.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CameraPassState.h"
#include "Game/Scene/Camera/PostProcessDraw.h"
#include "Game/Scene/Camera/PostProcessFinalize.h"
#include "Game/Scene/Camera/PostProcessGrab.h"
#include "Game/Scene/Camera/RenderToMask.h"
#include "Game/Scene/Effects/BlurCS.h"
#include "Game/Scene/Effects/FullscreenFX.h"
#include "Game/Scene/tests/EffectSceneFixture.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "ScriptAPI/Engine/Camera.h"

#include <gtest/gtest.h>

namespace
{
using namespace SceneEffectTesting;
using namespace Game::Scene;
using VorlaEngine::RenderTexture;

// Fixes the screen at 1136 x 640 and lets a test replace the two play-state queries through Play.
// Most tests call the passes' own methods directly and so decide the order themselves; the mask
// test runs real frames. The screen size, the window and the queries are global, so SetUp saves
// them and TearDown puts them back.
class SceneCameraPasses : public SceneImageEffects
{
protected:
    void SetUp() override
    {
        SceneImageEffects::SetUp();
        m_WindowRect = GetRenderManager().GetWindowRect();
        m_ScreenWidth = g_ScreenWidth;
        m_ScreenHeight = g_ScreenHeight;
        g_ScreenWidth = 1136;
        g_ScreenHeight = 640;
        // The window is set apart from the two screen globals and has to agree with them, since
        // cameras take their aspect from it: 1136 / 640 = 1.775.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1136.0f, 640.0f));
        m_LevelPlayed = CameraPassState::LevelPlayed;
        m_EditorWithoutLevel = CameraPassState::EditorWithoutLevel;
    }

    void TearDown() override
    {
        CameraPassState::LevelPlayed = m_LevelPlayed;
        CameraPassState::EditorWithoutLevel = m_EditorWithoutLevel;
        // CamMobile keeps static state, which is cleared so that the next test does not meet this
        // test's camera.
        CamMobile::ResetStatics();
        GetRenderManager().SetWindowRect(m_WindowRect);
        g_ScreenWidth = m_ScreenWidth;
        g_ScreenHeight = m_ScreenHeight;
        SceneImageEffects::TearDown();
    }

    // Unary plus turns each lambda into a plain function pointer, which gives both branches of the
    // conditional the same type. Such a pointer cannot carry a captured value, so each answer has
    // a constant function of its own.
    static void Play(bool levelPlayed, bool editorWithoutLevel)
    {
        CameraPassState::LevelPlayed = levelPlayed ? +[] { return true; } : +[] { return false; };
        CameraPassState::EditorWithoutLevel = editorWithoutLevel ? +[] { return true; } : +[] { return false; };
    }

    // Fills the Camera field by hand from the component on the same object; the chain needs it in
    // order to redirect this camera's output.
    CamMobile* MainCamera()
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
        CamMobile* mobile = AddScript<CamMobile>(object);
        mobile->Camera = mobile->GetComponent<VorlaEngine::Camera>();
        return mobile;
    }

    Rectf m_WindowRect;
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    CameraPassState::Query m_LevelPlayed = nullptr;
    CameraPassState::Query m_EditorWithoutLevel = nullptr;
};

// The copy comes from a pool of temporary textures, so ownership is the point here: the pass may
// hold one copy at most, and has to return it before taking another and at the end of the render.
TEST_F(SceneCameraPasses, TheGrabCopyIsScaledHeldUntilTheRenderEndsAndNeverTwice)
{
    auto* grab = OnNewObject<PostProcessGrab>("Grab", true);
    EXPECT_FLOAT_EQ(grab->DownScale, 1.0f);
    // Half of 1136 x 640 is 568 x 320, the size expected below.
    grab->DownScale = 0.5f;
    RenderTexture* source = Target(1136, 640);
    grab->OnRenderImage(source, Target(1136, 640));
    RenderTexture* first = grab->RenderTexture;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_width(), 568);
    EXPECT_EQ(first->get_height(), 320);

    grab->OnRenderImage(source, Target(1136, 640));
    // The pool hands out what was given back to it: the held copy went back before the new one was
    // taken, so the second pass holds the same texture and nothing is left out of the pool.
    RenderTexture* second = grab->RenderTexture;
    EXPECT_EQ(second, first);

    grab->OnPostRender();
    EXPECT_EQ(grab->RenderTexture, nullptr);
    // The pool can only hand out this very texture if the pass has returned it. The request must
    // match the copy's size and depth, or the pool would have reason to supply another one.
    RenderTexture* again = RenderTexture::GetTemporary(568, 320, 16);
    EXPECT_EQ(again, second) << "the copy went back at the render's end";
    // The test owns the texture now, because the pass dropped its reference in OnPostRender.
    RenderTexture::ReleaseTemporary(again);
}

TEST_F(SceneCameraPasses, TheMaskCameraFollowsTheMainCameraAndPublishesItsTexture)
{
    CamMobile* mobile = MainCamera();
    auto* mask = OnNewObject<RenderToMask>("Mask", true);
    EXPECT_EQ(mask->Width, 512);
    // Set before the first frame, so that the name is in place when the script sets itself up in
    // the loop.
    mask->MaskName = Managed::NewString("_TestMask");
    RunFrames(3);
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(mask->Camera)) << "set up once the mobile camera exists";
    RenderTexture* texture = mask->Camera->get_targetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->get_width(), 512);
    // The height follows the main camera's aspect: 512 / 1.775 is 288.45, and the fraction is cut
    // off.
    EXPECT_EQ(texture->get_height(), 288) << "512 / 1.775, truncated";
    EXPECT_FLOAT_EQ(mask->Camera->get_orthographicSize(), mobile->Camera->get_orthographicSize());
    // The lookup goes to the global sheet, so the texture can be read by shaders under this name
    // without being set on their materials.
    EXPECT_EQ(Prismark::GetGlobalPropertySheet()->GetTextures().count(FastPropertyName("_TestMask")), 1u);
}

// One Toggle call must move the main camera's target, the finishing camera and both passes
// together. With only part of it switched, the main camera would draw into a capture that nothing
// brings to the screen.
TEST_F(SceneCameraPasses, TheChainSwitchesAsAWholeAndOffWithoutAnyLevel)
{
    CamMobile* mobile = MainCamera();
    Vorla::GameObject& finishing = CreateGameObjectWithComponents("Finishing", "Transform", "Camera", nullptr);
    auto* draw = AddScript<PostProcessDraw>(finishing);
    draw->CamMobile = mobile;
    auto* finalize = AddScript<PostProcessFinalize>(finishing);
    finalize->Camera = finalize->GetComponent<VorlaEngine::Camera>();
    // Start is called by hand, and in this order: the draw pass makes the capture first. A
    // finalize pass with no capture beside it switches itself off, as the end of this test shows.
    draw->Start();
    finalize->Start();
    ASSERT_TRUE(finalize->get_enabled());
    ASSERT_NE(draw->RenderTexture, nullptr);
    EXPECT_EQ(draw->RenderTexture->get_width(), 1136);
    EXPECT_EQ(draw->RenderTexture->get_height(), 640);
    EXPECT_EQ(mobile->Camera->get_targetTexture(), draw->RenderTexture) << "the main camera draws into the capture";

    finalize->Toggle(false);
    EXPECT_EQ(mobile->Camera->get_targetTexture(), nullptr) << "drawing to the screen";
    EXPECT_TRUE(mobile->Camera->get_enabled()) << "bypassed, not blanked";
    EXPECT_FALSE(finalize->Camera->get_enabled());
    EXPECT_FALSE(finalize->get_enabled());
    EXPECT_FALSE(draw->get_enabled());
    finalize->Toggle(true);
    EXPECT_EQ(mobile->Camera->get_targetTexture(), draw->RenderTexture);
    EXPECT_TRUE(mobile->Camera->get_enabled());
    EXPECT_TRUE(finalize->Camera->get_enabled());
    EXPECT_TRUE(finalize->get_enabled());
    EXPECT_TRUE(draw->get_enabled());

    struct Case
    {
        bool levelPlayed;
        bool editorWithoutLevel;
        bool stays;
    };

    // Update switches the chain off for just one of these pairs: no level played while the editor
    // query answers true. A played level keeps the chain on even when that query answers true, and
    // with both answers false it stays on too.
    for (const Case& c : {Case{true, true, true}, Case{false, false, true}, Case{false, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.levelPlayed << c.editorWithoutLevel);
        // Switched on again for each case, so the outcome of one does not decide the next.
        finalize->Toggle(true);
        Play(c.levelPlayed, c.editorWithoutLevel);
        finalize->Update();
        EXPECT_EQ(finalize->get_enabled(), c.stays);
    }

    // A screen resized while the chain was off: switched on, the main camera draws into a capture of
    // the new size.
    finalize->Toggle(false);
    // Kept only to compare addresses. The texture may have been released by the time of the check,
    // so it must not be read through this pointer.
    RenderTexture* old = draw->RenderTexture;
    // Only the screen globals change and the window stays at 1136 x 640, so the new capture size
    // can come from nowhere but the screen.
    g_ScreenWidth = 960;
    g_ScreenHeight = 540;
    finalize->Toggle(true);
    ASSERT_NE(draw->RenderTexture, old);
    EXPECT_EQ(draw->RenderTexture->get_width(), 960);
    EXPECT_EQ(draw->RenderTexture->get_height(), 540);
    EXPECT_EQ(mobile->Camera->get_targetTexture(), draw->RenderTexture);

    auto* alone = OnNewObject<PostProcessFinalize>("Alone", true);
    alone->Start();
    EXPECT_FALSE(alone->get_enabled()) << "no capture beside it";
}

TEST_F(SceneCameraPasses, FullScreenPassesSwitchThemselvesOffOutsidePlay)
{
    Play(true, false);
    auto* fog = OnNewObject<FSFX_FogScreen>("Fog", true);
    auto* heat = OnNewObject<FSFX_HeatDistortion>("Heat", true);
    EXPECT_TRUE(fog->OnlyIngame);
    EXPECT_FLOAT_EQ(heat->Scale, 1.0f);
    fog->Update();
    heat->Update();
    EXPECT_TRUE(fog->get_enabled());
    EXPECT_TRUE(heat->get_enabled());
    // No materials: the image is copied rather than the pass failing.
    fog->OnRenderImage(Target(64, 64), Target(64, 64));

    // Both answers are false here. The finalize pass stayed on for this same pair, but these
    // passes require a played level and go off.
    Play(false, false);
    fog->Update();
    heat->Update();
    EXPECT_FALSE(fog->get_enabled());
    EXPECT_FALSE(heat->get_enabled());

    // The queries still report that no level is played, so only the cleared OnlyIngame field can
    // keep the pass on.
    fog->set_enabled(true);
    fog->OnlyIngame = false;
    fog->LateUpdate();
    EXPECT_TRUE(fog->get_enabled()) << "a pass for every screen stays on in its late update";

    // Nothing is drawn with this object; only the values it starts with are checked.
    auto* blurSettings = OnNewObject<BlurCS>("Blur Settings");
    EXPECT_EQ(blurSettings->downsample, 1);
    EXPECT_FLOAT_EQ(blurSettings->blurSize, 3.0f);
    EXPECT_EQ(blurSettings->blurIterations, 2);
    EXPECT_EQ(blurSettings->blurType, BlurCS::StandardGauss);
    EXPECT_TRUE(blurSettings->isSupported);
}
} // namespace
