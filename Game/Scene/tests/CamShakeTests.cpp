// The camera shake on a camera object of the code-built scene: the strength's growth and bound, the
// screen-fraction offset, the linear fall-off around the rest position, the cut when no level is in
// play and the freeze during the pause.
#include "Game/Scene/Camera/CamShake2.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace SceneCameraTesting;
using Game::Scene::CamShake2;
using Game::Scene::LevelLoader;
using Game::Scene::PauseIngame;
using VorlaEngine::Vector3;

// The tests drive a CamShake2 through its static Shake call and then run frames, watching its
// timer, strength and offset and the camera's position. A shake raises the strength and restarts a
// 1.5 second timer, and each frame then displaces the camera around this rest position by an
// amount that shrinks with the time left. The component reads shared statics: the current level,
// the pause and the mobile camera. The fixture and the tests set those before the frames that
// depend on them.
const Vector3 kRest(100.0f, 50.0f, -10.0f);

class CameraShake : public CameraScene
{
protected:
    void SetUp() override
    {
        CameraScene::SetUp();
        // A level has to be in play, because without one a running shake is cut short on the next
        // frame.
        LevelLoader::LevelCurrent = Game::Level::New();
        Vorla::GameObject& object = NewGameObjectWithComponents("Shaken Camera", true, 0, "Transform", nullptr);
        m_Shake = AddScript<CamShake2>(object);
        // The position must be set before the first frame, which is when the component takes it as
        // the rest position.
        m_Shake->get_transform()->set_position(kRest);
        RunFrames(1);
        ASSERT_EQ(CamShake2::Instance, m_Shake);
    }

    void TearDown() override
    {
        LevelLoader::LevelCurrent = nullptr;
        CameraScene::TearDown();
    }

    Vector3 Position() const { return m_Shake->get_transform()->get_position(); }

    CamShake2* m_Shake = nullptr;
};

TEST_F(CameraShake, EachShakeAddsTheScaledJitterUpToTheScaledBoundAndRestartsTheTimer)
{
    struct Case
    {
        float targetWidth;
        float bound;
    };

    // Step and bound both scale with the width. At 1280 the step is 2 and the bound 16; at 960
    // they are 1.5 and 12. Either way the eighth shake reaches the bound exactly and the ninth
    // shows that it holds.
    for (const Case c : {Case{1280.0f, 16.0f}, Case{960.0f, 12.0f}})
    {
        SCOPED_TRACE(c.targetWidth);
        CamMobile* mobile = NewMobileCamera();
        mobile->TargetWidth = c.targetWidth;
        CamMobile::Instance = mobile;
        // Strength does not fade by itself, so the first case would otherwise carry its 16 into
        // the second.
        m_Shake->CurrentJitter = 0.0f;
        const float step = 2.0f * c.targetWidth / 1280.0f;
        for (int32_t shake = 1; shake <= 9; ++shake)
        {
            // A nearly spent timer makes the restart to 1.5 visible on every shake, even once the
            // strength has stopped growing.
            m_Shake->timer = 0.2f;
            CamShake2::Shake();
            EXPECT_FLOAT_EQ(m_Shake->CurrentJitter, std::fmin(step * float(shake), c.bound)) << shake;
            EXPECT_FLOAT_EQ(m_Shake->timer, 1.5f);
        }
        EXPECT_FLOAT_EQ(m_Shake->CurrentJitter, c.bound) << "the eighth shake reaches the bound";
        CamMobile::Instance = nullptr;
    }
}

TEST_F(CameraShake, ThePixelOffsetIsTheOffsetOverTheScreensPixelSize)
{
    UseScreen(1136, 640);
    // The offset is written directly, so no random jitter is involved. The x part is divided by
    // the width and the y part by the height.
    m_Shake->CurrentOffset = Vector3(2.0f, -1.0f, 0.0f);
    const Vector3 pixel = CamShake2::get_CurrentPixelOffset();
    EXPECT_FLOAT_EQ(pixel.x, 2.0f / 1136.0f);
    EXPECT_FLOAT_EQ(pixel.y, -1.0f / 640.0f);
    EXPECT_EQ(pixel.z, 0.0f);
}

TEST_F(CameraShake, TheOffsetFallsLinearlyAroundTheRestPositionAndNeverLowersTheStrength)
{
    // A camera moved while idle is shaken around the rest position taken at start.
    m_Shake->get_transform()->set_position(Vector3(0.0f, 0.0f, 0.0f));
    CamShake2::Shake();
    CamShake2::Shake();
    ASSERT_FLOAT_EQ(m_Shake->CurrentJitter, 4.0f);
    bool moved = false;
    const double dt = 0.1;
    // At 0.1 s a frame, the 1.5 s last 15 frames. The loop stops after 14, so the timer must still
    // be above zero throughout.
    for (int32_t frame = 1; frame < 15; ++frame)
    {
        RunFrames(1, dt);
        const float left = m_Shake->timer;
        ASSERT_GT(left, 0.0f) << frame;
        // The offset spans half the faded strength to either side. With 0.75 s left that is 4 *
        // 0.5 * 0.5 = 1 unit, and the small extra term absorbs rounding.
        const float bound = 4.0f * left / 1.5f * 0.5f + 1e-5f;
        const Vector3 at = Position();
        EXPECT_LE(std::fabs(at.x - kRest.x), bound) << frame;
        EXPECT_LE(std::fabs(at.y - kRest.y), bound) << frame;
        EXPECT_EQ(at.z, kRest.z) << frame;
        EXPECT_NEAR(at.x - kRest.x, m_Shake->CurrentOffset.x, 1e-4f);
        // One frame's jitter may happen to be tiny, so movement is required over the whole run and
        // not in each frame.
        moved = moved || at.x != kRest.x || at.y != kRest.y;
    }
    EXPECT_TRUE(moved);
    // One frame should use up the last 0.1 s, and the second covers any rounding remainder in the
    // timer.
    RunFrames(2, dt);
    EXPECT_EQ(m_Shake->timer, 0.0f);
    EXPECT_EQ(Position(), kRest);
    EXPECT_EQ(m_Shake->CurrentOffset, Vector3(0.0f, 0.0f, 0.0f)) << "no offset is left for the aim to subtract";
    EXPECT_FLOAT_EQ(m_Shake->CurrentJitter, 4.0f);
}

TEST_F(CameraShake, WithNoLevelInPlayARunningShakeEndsAtOnceAtTheRestPosition)
{
    CamShake2::Shake();
    RunFrames(1);
    ASSERT_GT(m_Shake->timer, 0.0f);
    // The level goes away in the middle of a shake, so only the missing level can bring the timer
    // to zero this early.
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(1);
    EXPECT_EQ(m_Shake->timer, 0.0f);
    EXPECT_EQ(Position(), kRest);
}

TEST_F(CameraShake, ThePauseFreezesTheDisplacedCameraUntilPlayResumes)
{
    Vorla::GameObject& object = NewGameObjectWithComponents("Pause", true, 0, "Transform", nullptr);
    PauseIngame* pause = AddScript<PauseIngame>(object);
    ASSERT_EQ(PauseIngame::Instance, pause);
    // Eight shakes bring the strength to its bound, which makes the displacement to be frozen
    // clearly visible.
    for (int32_t i = 0; i < 8; ++i)
    {
        CamShake2::Shake();
    }
    RunFrames(3);
    const float timer = m_Shake->timer;
    const Vector3 displaced = Position();
    ASSERT_NE(displaced, kRest);
    pause->IsPaused = true;
    RunFrames(30);
    EXPECT_EQ(m_Shake->timer, timer);
    EXPECT_EQ(Position(), displaced);
    pause->IsPaused = false;
    RunFrames(1);
    // The timer carries on from the frozen value. A restart on resuming would put it above the
    // saved one.
    EXPECT_LT(m_Shake->timer, timer);
    RunFrames(100);
    EXPECT_EQ(Position(), kRest);
}
} // namespace
