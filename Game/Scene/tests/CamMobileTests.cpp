// The mobile camera on real engine cameras: the width chosen from the screen's size and density,
// gravity scaled to the width once per authored value, the view sized with the world origin at its
// lower-left corner, and the post-processing switch.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/PostProcessFinalize.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace SceneCameraTesting;
using Game::Scene::PostProcessFinalize;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Each test sets up a screen, a density and the mobile flag, creates a CamMobile and only then
// wakes it, because waking is when the camera chooses its width, scales gravity and sizes its
// view. The results land in CamMobile's statics and in the engine's global gravity, so they
// outlast a single camera. A test that wakes cameras under changing conditions therefore calls
// ResetStatics and restores the authored gravity in between.
class MobileCamera : public CameraScene
{
protected:
    // Gravity is divided by the multiplier, so a narrower view gets a stronger pull. At 960 / 1280
    // = 0.75 an authored y of -9 must become -12. The comparison is with the authored values,
    // never with the current ones.
    void ExpectGravityOver(float multiplier)
    {
        const Vector3 world = VorlaEngine::Physics::get_gravity();
        const Vector2 plane = VorlaEngine::Physics2D::get_gravity();
        EXPECT_NEAR(world.y, m_Gravity.y / multiplier, 1e-4f);
        EXPECT_NEAR(world.x, m_Gravity.x / multiplier, 1e-4f);
        EXPECT_NEAR(plane.y, m_Gravity2D.y / multiplier, 1e-4f);
    }
};

TEST_F(MobileCamera, TheWidthFollowsTheScreenDiagonalAndGravityFollowsTheWidth)
{
    // Both gravities are authored, so their scaling shows.
    ASSERT_LT(m_Gravity.y, 0.0f);
    ASSERT_LT(m_Gravity2D.y, 0.0f);

    // 1416 x 1062 pixels is a diagonal of exactly 1770, so 300 dots per inch is exactly 5.9 inches.
    struct Case
    {
        const char* what;
        bool mobile;
        float dpi;
        float width;
        // Text that must appear among the reports made while the camera wakes. It tells apart
        // cases that end at the same width for different reasons.
        const char* log;
    };

    // The limit of 5.9 inches itself counts as large: 1770 / 300.1 is about 5.898 and gives 960,
    // while 1770 / 300 gives 1280. A density of zero or less yields no usable size and falls back
    // to the large width. The last case would be only 2.95 inches, which shows that density is
    // ignored off mobile devices.
    const Case cases[] = {
        {"just under 5.9 inches", true, 300.1f, 960.0f, Game::Scene::CameraNames::kScreenInchesLog},
        {"exactly 5.9 inches", true, 300.0f, 1280.0f, Game::Scene::CameraNames::kScreenInchesLog},
        {"a density nobody knows", true, 0.0f, 1280.0f, Game::Scene::CameraNames::kScreenSizeUnknownLog},
        {"a negative density", true, -1.0f, 1280.0f, Game::Scene::CameraNames::kScreenSizeUnknownLog},
        {"not a mobile device", false, 600.0f, 1280.0f, Game::Scene::CameraNames::kWidthLog},
    };
    UseScreen(1416, 1062);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The reset comes before gravity is written, because ResetStatics itself puts gravity
        // back. Setting both vectors afterwards gives each case the authored values whatever the
        // case before it did.
        CamMobile::ResetStatics();
        VorlaEngine::Physics::set_gravity(m_Gravity);
        VorlaEngine::Physics2D::set_gravity(m_Gravity2D);
        GameTesting::HarnessScreen::dpi = c.dpi;
        SetMobile(c.mobile);
        CamMobile* mobile = NewMobileCamera();
        // The camera is woken inside the capture, since the width and screen reports are made at
        // that moment.
        const std::string log = CaptureReports([&] { Wake(mobile); });
        ASSERT_EQ(CamMobile::Instance, mobile);
        EXPECT_EQ(CamMobile::Width, c.width);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        // The chosen number must directly follow the width text, so a matching number elsewhere in
        // the log does not count.
        EXPECT_NE(log.find(std::string(Game::Scene::CameraNames::kWidthLog) + (c.width == 960.0f ? "960" : "1280")),
                  std::string::npos)
            << log;
        EXPECT_EQ(CamMobile::IsSmallScreen(), c.width == 960.0f);
        const float multiplier = c.width / 1280.0f;
        EXPECT_FLOAT_EQ(CamMobile::get_SizeMultiplier(), multiplier);
        ExpectGravityOver(multiplier);
        // Holds for the mobile cases that end up large, including those with an unknown density.
        if (c.width == 1280.0f && c.mobile)
        {
            EXPECT_EQ(mobile->TargetWidthSmall, 1280.0f) << "a large device takes the large width for both";
        }
        EXPECT_EQ(GetApplicationTargetFrameRate(), 60);
    }

    // A second camera waking on the small screen scales the authored gravity, not the scaled one.
    CamMobile::ResetStatics();
    VorlaEngine::Physics::set_gravity(m_Gravity);
    VorlaEngine::Physics2D::set_gravity(m_Gravity2D);
    GameTesting::HarnessScreen::dpi = 300.1f;
    SetMobile(true);
    Wake(NewMobileCamera("First"));
    ExpectGravityOver(0.75f);
    // Scaling the already scaled gravity would divide by 0.75 twice, giving about 1.78 times the
    // authored pull instead of 1.33.
    Wake(NewMobileCamera("Second"));
    ExpectGravityOver(0.75f);

    // The next game in the process finds gravity as authored.
    CamMobile::ResetStatics();
    ExpectGravityOver(1.0f);
}

TEST_F(MobileCamera, TheMobilePathAllowsOnlyLandscapeRotation)
{
    ScreenManager& screen = GetScreenManager();
    SetMobile(true);
    GameTesting::HarnessScreen::dpi = 326.0f;
    Wake(NewMobileCamera());
    EXPECT_EQ(screen.GetRequestedOrientation(), int32_t(kAutoRotation));
    // The mask is compared as a whole, so a portrait bit left set would fail the test just as a
    // missing landscape bit would.
    EXPECT_EQ(screen.GetAutorotationMask(), kAutorotateToLandscapeLeft | kAutorotateToLandscapeRight);
}

TEST_F(MobileCamera, TheViewShowsTheWidthWithTheOriginAtItsLowerLeftCorner)
{
    SetMobile(false);
    UseScreen(1136, 640);
    CamMobile* mobile = NewMobileCamera();
    // The starting position is away from zero so that the shift made on waking can be told from a
    // plain assignment.
    mobile->get_transform()->set_position(Vector3(10.0f, 20.0f, -5.0f));
    Vorla::GameObject& under = NewGameObjectWithComponents("Under", true, 0, "Transform", "Camera", nullptr);
    VorlaEngine::Camera* other = ScriptOf<VorlaEngine::GameObject>(&under)->GetComponent<VorlaEngine::Camera>();
    other->get_transform()->SetParent(mobile->get_transform());
    // A size of 3 is far from the expected one, so the child camera can pass only if waking really
    // resized it. It has to be a child before Wake.
    other->set_orthographicSize(3.0f);
    Wake(mobile);

    const float aspect = 1136.0f / 640.0f;
    // The width is fixed and the height follows from the screen: 1280 / 1.775 is about 721.1, and
    // the orthographic size is half of that, about 360.6.
    const float size = 1280.0f / aspect * 0.5f;
    ASSERT_FLOAT_EQ(mobile->Camera->get_aspect(), aspect);
    EXPECT_FLOAT_EQ(mobile->Camera->get_orthographicSize(), size);
    EXPECT_FLOAT_EQ(other->get_orthographicSize(), size);
    EXPECT_FLOAT_EQ(CamMobile::Height, size * 2.0f);
    EXPECT_FLOAT_EQ(mobile->height, size * 2.0f);
    EXPECT_FLOAT_EQ(mobile->width, 1280.0f);
    const Vector3 position = mobile->get_transform()->get_position();
    // The camera moves right by half the width and up by half the height, from (10, 20) to about
    // (650, 380.6), and keeps its z. The point where it was authored thus becomes the lower-left
    // corner of the view.
    EXPECT_FLOAT_EQ(position.x, 10.0f + 640.0f);
    EXPECT_FLOAT_EQ(position.y, 20.0f + size);
    EXPECT_FLOAT_EQ(position.z, -5.0f);
    // The world origin sits at the lower-left corner of the view.
    const Vector3 corner = mobile->Camera->ViewportToWorldPoint(Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(corner.x, 10.0f, 1e-2f);
    EXPECT_NEAR(corner.y, 20.0f, 1e-2f);
}

TEST_F(MobileCamera, TogglePostProcessSwitchesTheFinishingPassBelowTheCameraOnly)
{
    SetMobile(false);
    CamMobile* mobile = NewMobileCamera();
    Wake(mobile);
    // Without a finishing pass nothing changes.
    CamMobile::TogglePostProcess(false);
    EXPECT_TRUE(mobile->Camera->get_enabled());
    EXPECT_TRUE(mobile->get_enabled());

    Vorla::GameObject& finishing = NewGameObjectWithComponents("Finishing", true, 0, "Transform", "Camera", nullptr);
    auto* finalize = AddScript<PostProcessFinalize>(finishing);
    finalize->Camera = finalize->GetComponent<VorlaEngine::Camera>();
    // The pass is attached after the camera has woken, and the toggle must still reach it.
    finalize->get_transform()->SetParent(mobile->get_transform());
    CamMobile::TogglePostProcess(false);
    EXPECT_FALSE(finalize->get_enabled());
    EXPECT_FALSE(finalize->Camera->get_enabled());
    EXPECT_TRUE(mobile->Camera->get_enabled()) << "the chain is bypassed: the main camera draws to the screen";
    // The main camera is turned off by hand first, so that finding it on afterwards proves the
    // toggle enabled it.
    mobile->Camera->set_enabled(false);
    CamMobile::TogglePostProcess(true);
    EXPECT_TRUE(finalize->get_enabled());
    EXPECT_TRUE(finalize->Camera->get_enabled());
    EXPECT_TRUE(mobile->Camera->get_enabled());
}
} // namespace
