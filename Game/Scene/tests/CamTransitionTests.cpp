// The camera transitions on real cameras, canvases, pictures and an event system, frame by frame
// through the player loop: the fling on either screen camera, overlapping transitions and the
// hand-over of UI input, the slide between world-map stages, the in-game fling, and the refusals.
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace SceneCameraTesting;
using Game::Campaign;
using Game::Scene::CamTransition;
using VorlaEngine::Camera;
using VorlaEngine::CameraClearFlags;
using VorlaEngine::Canvas;
using VorlaEngine::Color;
using VorlaEngine::RenderMode;
using VorlaEngine::Vector3;
using VorlaEngine::EventSystems::EventSystem;
using VorlaEngine::UI::Image;

constexpr int32_t kScreenLayer = 5;
// A culling mask holds one bit per layer. 0x300020 sets bits 5, 20 and 21, so it takes in the
// screen layer (1 << 5 = 0x20) as well as bit 21, the single bit of cam1's idle mask 0x200000.
constexpr int32_t kUI1and2 = 0x300020;
// Bits 5, 22 and 23: this mask shares only the screen layer's bit with the one above, and it
// contains bit 22, cam2's idle mask 0x400000.
constexpr int32_t kUI2and3 = 0xC00020;

// As many fingers on the screen as the test says.
class Fingers final : public InputTouchSource
{
public:
    int32_t GetTouchCount() const override { return count; }

    // The record is filled in even for an index out of range; only the return value tells whether
    // such a finger exists. With count 1, index 0 gives true and index 1 gives false. The id
    // equals the index, so a finger keeps its id for as long as it is counted.
    bool GetTouch(int32_t index, TouchRecord& touch) const override
    {
        touch = TouchRecord{};
        touch.fingerId = index;
        // The phase is the same on every call, so a test expresses a lift only by lowering the
        // count.
        touch.phase = 2;
        return index < count;
    }

    int32_t count = 0;
};

// Sets up one woken main camera, an event system, a started CamTransition with short phases and a
// Campaign that carries the stage. A test starts a transition by a direct call and then steps
// frames, because the movement and the end of a transition happen in the player loop. The static
// Campaign pointer and the touch source are shared with other tests, so both are put back in
// TearDown.
class CameraTransitions : public CameraScene
{
protected:
    InputTouchSource* m_PreviousTouches = nullptr;

    // The order matters. The main camera is awake before the transition object is activated,
    // because the transition's own cameras take over its position and size. The touch source is
    // saved before anything here can fail fatally: a failed ASSERT in SetUp skips the test body,
    // but TearDown still runs and uses the saved pointer.
    void SetUp() override
    {
        CameraScene::SetUp();
        // Written explicitly so that the tests do not depend on a stored value; the held-finger
        // test is the one that turns it on.
        SetMobile(false);
        // The touch pool's source goes back in place afterwards: the scene's play fixture reads
        // fingers through it.
        m_PreviousTouches = &GetInputTouchSource();
        SetInputTouchSource(&m_Fingers);
        m_Mobile = NewMobileCamera();
        Wake(m_Mobile);
        m_Main = m_Mobile->Camera;

        Vorla::GameObject& events = NewGameObjectWithComponents("EventSystem", true, 0, "Transform", nullptr);
        m_Events = AddScript<EventSystem>(events);
        ASSERT_NE(m_Events, nullptr);

        // Created inactive, so the script does not start until its fields are filled in below. Its
        // defaults can be checked first, while nothing has overwritten them.
        Vorla::GameObject& holder = NewGameObjectWithComponents("Transitions", false, 0, "Transform", nullptr);
        m_Transition = AddScript<CamTransition>(holder);
        EXPECT_FLOAT_EQ(m_Transition->ShrinkSize, 0.67f);
        EXPECT_FLOAT_EQ(m_Transition->SlideTime, 0.5f);
        EXPECT_EQ(m_Transition->iUI, 5);
        m_Transition->EventSystemObj = m_Events->get_gameObject();
        // A tenth of a second is about six frames at sixty a second, the rate that the in-game
        // fling's bound relies on when it counts 0.5 s as 30 steps. That leaves time to look at a
        // transition midway without long runs.
        m_Transition->ShrinkTime = 0.1f;
        m_Transition->PauseTime = 0.1f;
        m_Transition->FlingTime = 0.1f;
        m_Transition->UI1and2.set_value(kUI1and2);
        m_Transition->UI2and3.set_value(kUI2and3);
        m_Transition->IngameMask.set_value(0x1);
        m_Transition->get_gameObject()->SetActive(true);
        // The three cameras are built when the script starts, which takes a frame after
        // activation. The ASSERTs that follow stop a test here rather than let it use a null
        // camera.
        RunFrames(1);
        ASSERT_EQ(CamTransition::Instance, m_Transition);
        ASSERT_NE(m_Transition->cam1, nullptr);

        // The slides take the stage they arrive at from this object, so a test writes Stage before
        // it calls Slide or SlidePrev.
        m_Campaign = NewScript<Campaign>();
        Campaign::Instance = m_Campaign;
    }

    void TearDown() override
    {
        Campaign::Instance = nullptr;
        // m_Fingers is a member of the fixture and dies with it, so the input layer must stop
        // pointing at it before the test object goes.
        SetInputTouchSource(m_PreviousTouches);
        SpriteBatchTesting::g_ScreenWidth = 1280;
        CameraScene::TearDown();
    }

    // Gives the canvas the state that a finished transition has to restore: the main camera,
    // ScreenSpaceCamera mode and layer 5. A test that wants another camera replaces it afterwards.
    Canvas* NewCanvas(const char* name)
    {
        Vorla::GameObject& object = NewGameObjectWithComponents(name, true, 0, "RectTransform", "Canvas", nullptr);
        Canvas* canvas = ScriptOf<VorlaEngine::GameObject>(&object)->GetComponent<Canvas>();
        canvas->set_worldCamera(m_Main);
        canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
        canvas->get_gameObject()->set_layer(kScreenLayer);
        return canvas;
    }

    // The six stage pictures, or as many as asked for.
    void MakePictures(int32_t count)
    {
        // NewArray returns an untyped array, hence the cast. The elements are filled in before the
        // array is handed to the transition at the end.
        auto* pictures =
            reinterpret_cast<Managed::ArrayOf<Image*>*>(Managed::NewArray(Managed::ClassOf<Image>(), count));
        // Only the picture of the current stage starts enabled, so Stage must be set before this
        // call. With Stage 6 or -1 and six pictures no index matches, and they all start disabled.
        for (int32_t i = 0; i < count; ++i)
        {
            const std::string name = "Stage " + std::to_string(i);
            Vorla::GameObject& object = NewGameObjectWithComponents(name.c_str(), true, 0, "RectTransform", nullptr);
            (*pictures)[i] = AddScript<Image>(object);
            (*pictures)[i]->get_gameObject()->set_layer(kScreenLayer);
            (*pictures)[i]->set_enabled(i == m_Campaign->Stage);
        }
        // This replaces the array of an earlier case. The older pictures stay in the scene, but
        // Picture no longer reaches them.
        m_Transition->WorldMapImages = pictures;
    }

    // Reads the array the transition itself works on, so a check sees what the slide changed. The
    // stage must be below the count last passed to MakePictures.
    Image* Picture(int32_t stage) { return (*m_Transition->WorldMapImages)[stage]; }

    // Frames until no transition runs, at most `cap`; the count run.
    int32_t RunUntilIdle(int32_t cap = 600)
    {
        // The count is tested before each frame, so with nothing running this returns 0 at once.
        // The cap keeps a stuck transition from looping forever. The check is strict: with the
        // default cap, a transition that needs exactly 600 frames is reported as well.
        int32_t frames = 0;
        while (CamTransition::RunningTransitions() > 0 && frames < cap)
        {
            RunFrames(1);
            ++frames;
        }
        EXPECT_LT(frames, cap) << "the transition never ended";
        return frames;
    }

    Vector3 MainPosition() { return m_Mobile->get_transform()->get_position(); }

    // Allows 0.01 units on each axis, since a camera that was moved and put back need not match to
    // the last bit.
    static void ExpectAt(Camera* cam, const Vector3& expected)
    {
        const Vector3 position = cam->get_transform()->get_position();
        EXPECT_NEAR(position.x, expected.x, 1e-2f);
        EXPECT_NEAR(position.y, expected.y, 1e-2f);
        EXPECT_NEAR(position.z, expected.z, 1e-2f);
    }

    Fingers m_Fingers;
    CamMobile* m_Mobile = nullptr;
    Camera* m_Main = nullptr;
    EventSystem* m_Events = nullptr;
    CamTransition* m_Transition = nullptr;
    Campaign* m_Campaign = nullptr;
};

// SetUp has already run the frame in which the cameras are built, so this test only reads the
// result.
TEST_F(CameraTransitions, StartBuildsThreeDisabledCamerasAfterTheMainCamera)
{
    struct Case
    {
        const char* what;
        Camera* cam;
        float depth;
        int32_t mask;
    };

    // cam1 and cam2 each see a single layer (bits 21 and 22), so two flung screens can be drawn at
    // once without either camera showing the other's. camIngame takes the 0x1 that SetUp put into
    // IngameMask. The depths rise by one, which fixes the order among the three.
    const Case cases[] = {
        {"cam1", m_Transition->cam1, 10.0f, 0x200000},
        {"cam2", m_Transition->cam2, 11.0f, 0x400000},
        {"camIngame", m_Transition->camIngame, 12.0f, 0x1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.cam->get_enabled());
        EXPECT_EQ(c.cam->get_depth(), c.depth);
        EXPECT_EQ(c.cam->get_cullingMask(), c.mask);
        EXPECT_EQ(c.cam->get_clearFlags(), CameraClearFlags::Depth);
        EXPECT_EQ(c.cam->get_targetTexture(), nullptr);
        EXPECT_FLOAT_EQ(c.cam->get_orthographicSize(), m_Main->get_orthographicSize());
        ExpectAt(c.cam, MainPosition());
    }
    EXPECT_EQ(m_Transition->EventSystem, m_Events);
    EXPECT_FALSE(CamTransition::get_IsQuittingLevel());
}

// Two flings use up both screen cameras, and a third finds none free. Input belongs to the
// transitions together, so it comes back when the running count reaches zero and not when any
// single one ends.
TEST_F(CameraTransitions, OverlappingFlingsShareTheCamerasAndInputStaysOffUntilTheLastEnds)
{
    Canvas* first = NewCanvas("First");
    Canvas* second = NewCanvas("Second");
    Canvas* third = NewCanvas("Third");
    // The second screen is drawn by a camera of its own, which it gets back.
    Vorla::GameObject& own = NewGameObjectWithComponents("Own", true, 0, "Transform", "Camera", nullptr);
    Camera* ownCamera = ScriptOf<VorlaEngine::GameObject>(&own)->GetComponent<Camera>();
    second->set_worldCamera(ownCamera);

    m_Transition->Fling(first);
    EXPECT_TRUE(CamTransition::IsTransitioning);
    // The hand-over happens inside the call, before any frame runs: camera, render mode and layer
    // have changed already. The layer has to match cam1's mask, or cam1 would not draw the screen.
    EXPECT_EQ(first->get_worldCamera(), m_Transition->cam1);
    EXPECT_EQ(first->get_renderMode(), RenderMode::WorldSpace);
    EXPECT_EQ(first->get_gameObject()->get_layer(), CamTransition::kCam1Layer);
    EXPECT_TRUE(m_Transition->cam1->get_enabled());
    EXPECT_TRUE(m_Main->get_enabled()) << "a fling keeps the main camera on";
    // Input is checked only after some frames, because the switch-off is not promised within the
    // call itself.
    RunFrames(3);
    EXPECT_FALSE(m_Events->get_enabled());

    // The second request takes the camera left free; a third one only prints.
    m_Transition->Fling(second);
    EXPECT_EQ(second->get_worldCamera(), m_Transition->cam2);
    EXPECT_EQ(second->get_gameObject()->get_layer(), CamTransition::kCam2Layer);
    // The refusal is visible only in the log, so the call runs under CaptureReports. The checks
    // after it show that the refused canvas kept its camera, mode and layer and that the count
    // stayed at 2.
    const std::string refused = CaptureReports([&] { m_Transition->Fling(third); });
    EXPECT_NE(refused.find(Game::Scene::CameraNames::kTransitionRefusedLog), std::string::npos) << refused;
    EXPECT_EQ(third->get_worldCamera(), m_Main);
    EXPECT_EQ(third->get_renderMode(), RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(third->get_gameObject()->get_layer(), kScreenLayer);
    EXPECT_EQ(CamTransition::RunningTransitions(), 2);

    // The first fling ends while the second still runs: input stays off.
    int32_t frames = 0;
    // The running count cannot tell which of two flings has ended, so the loop watches the first
    // screen's own enabled flag. After 300 frames it gives up, and the ASSERT below reports it.
    while (first->get_enabled() && frames++ < 300)
    {
        RunFrames(1);
    }
    ASSERT_FALSE(first->get_enabled()) << "a flung screen ends disabled";
    EXPECT_EQ(first->get_worldCamera(), m_Main);
    EXPECT_EQ(first->get_renderMode(), RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(first->get_gameObject()->get_layer(), kScreenLayer);
    EXPECT_FALSE(m_Transition->cam1->get_enabled());
    // The next fling uses cam1 again and would start shifted or at the wrong size if it were not
    // back at the main camera's place.
    ExpectAt(m_Transition->cam1, MainPosition());
    EXPECT_FLOAT_EQ(m_Transition->cam1->get_orthographicSize(), m_Main->get_orthographicSize());
    EXPECT_TRUE(CamTransition::IsTransitioning);
    // These frames would expose input being switched on by the first fling's end, which is what a
    // simple flag in place of a count would do.
    RunFrames(2);
    EXPECT_FALSE(m_Events->get_enabled()) << "the second fling still runs";

    RunUntilIdle();
    EXPECT_FALSE(CamTransition::IsTransitioning);
    EXPECT_EQ(second->get_worldCamera(), ownCamera) << "each screen gets its own old camera back";
    EXPECT_FALSE(second->get_enabled());
    EXPECT_FALSE(m_Transition->cam2->get_enabled());
    RunFrames(1);
    EXPECT_TRUE(m_Events->get_enabled());
    EXPECT_TRUE(m_Main->get_enabled());
}

// With the mobile setting on, a finger on the screen postpones the switch-off of input. The test
// lifts the finger once after a transition has ended and once while one is running, since the two
// cases end differently.
TEST_F(CameraTransitions, AHeldFingerKeepsInputOnUntilItLifts)
{
    SetMobile(true);
    m_Fingers.count = 1;
    m_Transition->Fling(NewCanvas("Screen"));
    const int32_t frames = RunUntilIdle();
    // Shows that the transition really ran for a while; had it ended at once, input staying on
    // would prove nothing.
    EXPECT_GT(frames, 10);
    EXPECT_TRUE(m_Events->get_enabled());
    RunFrames(5);
    EXPECT_TRUE(m_Events->get_enabled()) << "the finger is still down";

    // Lifted after the transition: off and on again within one frame, so it never shows off.
    m_Fingers.count = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        RunFrames(1);
        EXPECT_TRUE(m_Events->get_enabled());
    }

    // Lifted during a transition: input is off until it ends.
    m_Fingers.count = 1;
    // The in-game fling has no canvas and uses another camera, yet it holds input back by the same
    // rule.
    m_Transition->FlingIngame();
    RunFrames(2);
    EXPECT_TRUE(m_Events->get_enabled());
    m_Fingers.count = 0;
    RunFrames(2);
    EXPECT_FALSE(m_Events->get_enabled());
    RunUntilIdle();
    RunFrames(1);
    EXPECT_TRUE(m_Events->get_enabled());
}

// A shrink of length zero has no span to interpolate over, so no in-between size may appear,
// neither the starting size again nor an undefined one.
TEST_F(CameraTransitions, AShrinkOfNoLengthEndsInItsFirstFrame)
{
    m_Transition->ShrinkTime = 0.0f;
    Canvas* screen = NewCanvas("Screen");
    const float size = m_Main->get_orthographicSize();
    m_Transition->Fling(screen);
    Camera* cam = m_Transition->cam1;
    int32_t frames = 0;
    // Exact float comparison is intended: an untouched size is bit for bit the same, so the loop
    // stops at the first frame that changes it. If none does within 60 frames, the next check
    // fails.
    while (cam->get_orthographicSize() == size && frames++ < 60)
    {
        RunFrames(1);
    }
    // Shrinking the picture means enlarging the view: dividing by 0.67 makes the orthographic size
    // about 1.49 times larger, so the screen appears at 67% of its size.
    EXPECT_FLOAT_EQ(cam->get_orthographicSize(), size / 0.67f) << "the first size shown is the end size";
    RunUntilIdle();
    EXPECT_FLOAT_EQ(cam->get_orthographicSize(), size);
}

TEST_F(CameraTransitions, TheInGameFlingPushesTheViewAwayAndQuitsTheLevelMeanwhile)
{
    // Longer than SetUp's 0.1 s, so the move is cut into about 30 small steps and the last sample
    // lies close to the end point.
    m_Transition->FlingTime = 0.5f;
    const Vector3 start = MainPosition();
    m_Transition->FlingIngame();
    EXPECT_TRUE(m_Transition->camIngame->get_enabled());
    float farthest = 0.0f;
    int32_t frames = 0;
    // The position is sampled before each frame. In the frame that ends the fling the camera is
    // already put back, so the full distance itself may never be seen; the lower bound below
    // allows for that one step.
    while (CamTransition::RunningTransitions() > 0 && frames++ < 300)
    {
        EXPECT_TRUE(CamTransition::get_IsQuittingLevel());
        farthest = std::max(farthest, m_Transition->camIngame->get_transform()->get_position().x - start.x);
        RunFrames(1);
    }
    // The last frame of the move is within one frame's step of 1.2 view widths.
    const float widths = 1.2f * m_Mobile->width;
    // For example, with a view 10 units wide the fling reaches 12. One step is 12 / 30 = 0.4, so
    // any farthest sample from 11.59 to 12.01 passes.
    EXPECT_LE(farthest, widths + 1e-2f);
    EXPECT_GE(farthest, widths - widths / 30.0f - 1e-2f);
    EXPECT_FALSE(CamTransition::get_IsQuittingLevel());
    EXPECT_FALSE(m_Transition->camIngame->get_enabled());
    ExpectAt(m_Transition->camIngame, start);
    EXPECT_FALSE(CamTransition::IsTransitioning);
}

// The cases share one fixture, so each case also proves that the one before it gave back the
// cameras: a camera left enabled would make the next slide be refused.
TEST_F(CameraTransitions, ASlideCrossFadesFromTheStageLeftBehindAndPutsTheCamerasBack)
{
    struct Case
    {
        const char* what;
        bool previous;
        int32_t stage;
        int32_t leftBehind;
    };

    // Stage is the stage arrived at, and the picture left behind follows from the direction,
    // wrapping over six stages. Going on leaves stage - 1, so 0 leaves 5 and 3 leaves 2; going
    // back leaves stage + 1, so 5 leaves 0.
    const Case cases[] = {
        {"on from the first stage", false, 0, 5},
        {"back from the last stage", true, 5, 0},
        {"on in the middle", false, 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Campaign->Stage = c.stage;
        MakePictures(6);
        Canvas* map = NewCanvas("World Map");
        // The sign of cam2's starting offset: going on puts it one view width to the negative x
        // side of the main camera, going back to the positive side. By the end it must stand at
        // the main camera's place again.
        const float dir = c.previous ? 1.0f : -1.0f;
        if (c.previous)
        {
            m_Transition->SlidePrev(map);
        }
        else
        {
            m_Transition->Slide(map);
        }
        ASSERT_TRUE(CamTransition::IsTransitioning);
        EXPECT_FALSE(m_Main->get_enabled()) << "the slide draws with its own two cameras";
        EXPECT_EQ(map->get_worldCamera(), m_Transition->cam2);
        EXPECT_TRUE(m_Transition->cam1->get_enabled());
        ExpectAt(m_Transition->cam2, MainPosition() + Vector3(dir * CamMobile::Width, 0.0f, 0.0f));
        // The two pictures go to different layers, so that the two cameras' masks can tell the
        // arriving one from the one left behind.
        EXPECT_EQ(Picture(c.stage)->get_gameObject()->get_layer(), CamTransition::kStagePictureLayer);
        EXPECT_EQ(Picture(c.leftBehind)->get_gameObject()->get_layer(), CamTransition::kCam1Layer);
        EXPECT_TRUE(Picture(c.leftBehind)->get_enabled());
        EXPECT_EQ(m_Transition->cam1->get_cullingMask(), kUI1and2);
        EXPECT_EQ(m_Transition->cam2->get_cullingMask(), kUI2and3);
        // With the main camera switched off, nothing below cam1 fills the background, so for the
        // slide it clears more than depth. It has to go back to Depth afterwards, or a later fling
        // would cover the view beneath it.
        EXPECT_EQ(m_Transition->cam1->get_clearFlags(), CameraClearFlags::Skybox);

        // Past the short wait the pictures cross-fade: the old one out, the new one in.
        RunFrames(12);
        // Only a range is checked, not an exact alpha, so the test does not depend on how long the
        // wait before the fade is.
        const float oldAlpha = Picture(c.leftBehind)->get_color().a;
        const float newAlpha = Picture(c.stage)->get_color().a;
        EXPECT_GT(oldAlpha, 0.0f);
        EXPECT_LT(oldAlpha, 1.0f);
        // Both alphas must come from one progress value: if the old picture is at 0.7, the new one
        // is at 0.3.
        EXPECT_NEAR(oldAlpha + newAlpha, 1.0f, 1e-4f);
        EXPECT_TRUE(Picture(c.stage)->get_enabled());
        // Three more frames must lower the alpha further, which tells a running fade from one
        // stuck halfway.
        RunFrames(3);
        EXPECT_LT(Picture(c.leftBehind)->get_color().a, oldAlpha);

        RunUntilIdle();
        EXPECT_FALSE(Picture(c.leftBehind)->get_enabled());
        // The picture is hidden by its enabled flag, not by its alpha. Were the alpha left at 0,
        // the picture would stay invisible when its stage is shown again.
        EXPECT_EQ(Picture(c.leftBehind)->get_color().a, 1.0f);
        EXPECT_EQ(Picture(c.stage)->get_color().a, 1.0f);
        EXPECT_TRUE(map->get_enabled()) << "the world map shows again";
        EXPECT_EQ(map->get_worldCamera(), m_Main);
        EXPECT_EQ(map->get_renderMode(), RenderMode::ScreenSpaceCamera);
        EXPECT_EQ(map->get_gameObject()->get_layer(), kScreenLayer);
        EXPECT_TRUE(m_Main->get_enabled());
        EXPECT_FALSE(m_Transition->cam1->get_enabled());
        EXPECT_FALSE(m_Transition->cam2->get_enabled());
        // A fling relies on cam1 seeing a single layer, so the wider slide mask must not stay. The
        // mask that cam2 keeps still contains bit 22, the layer bit it started with.
        EXPECT_EQ(m_Transition->cam1->get_cullingMask(), CamTransition::kCam1Mask);
        EXPECT_EQ(m_Transition->cam1->get_clearFlags(), CameraClearFlags::Depth);
        EXPECT_EQ(m_Transition->cam2->get_cullingMask(), kUI2and3) << "cam2 keeps its slide mask";
        ExpectAt(m_Transition->cam1, MainPosition());
        ExpectAt(m_Transition->cam2, MainPosition());
        EXPECT_FALSE(CamTransition::IsTransitioning);
    }
}

// A slide has to find out whether it can run before it touches anything. Each case makes one
// precondition fail and then looks for traces on the cameras, the map and the pictures.
TEST_F(CameraTransitions, RefusedSlidesChangeNothing)
{
    struct Case
    {
        const char* what;
        int32_t stage;
        int32_t pictures;
        bool previous;
        bool camBusy;
        const char* log;
    };

    // Stage 6 and stage -1 have no picture of their own, though the stages they leave, 5 and 0,
    // do. In the last case it is the other way round: stage 4 has a picture, but going back leaves
    // 5, and five pictures end at index 4. The wrap therefore goes by the six stages and not by
    // the array's length.
    const Case cases[] = {
        {"a screen camera is busy", 2, 6, false, true, Game::Scene::CameraNames::kTransitionRefusedLog},
        {"a stage past the last", 6, 6, false, false, Game::Scene::CameraNames::kSlideNoPictureLog},
        {"a stage before the first", -1, 6, true, false, Game::Scene::CameraNames::kSlideNoPictureLog},
        {"no picture for the stage left behind", 4, 5, true, false, Game::Scene::CameraNames::kSlideNoPictureLog},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Campaign->Stage = c.stage;
        MakePictures(c.pictures);
        Canvas* map = NewCanvas("World Map");
        // Enabling the camera by hand is enough to make it count as busy, with no transition
        // running: the enabled flag itself marks a camera as taken.
        m_Transition->cam2->set_enabled(c.camBusy);
        const std::string log = CaptureReports(
            [&]
            {
                if (c.previous)
                {
                    m_Transition->SlidePrev(map);
                }
                else
                {
                    m_Transition->Slide(map);
                }
            });
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(CamTransition::RunningTransitions(), 0);
        EXPECT_FALSE(CamTransition::IsTransitioning);
        EXPECT_TRUE(m_Main->get_enabled());
        EXPECT_FALSE(m_Transition->cam1->get_enabled());
        EXPECT_EQ(m_Transition->cam2->get_enabled(), c.camBusy);
        EXPECT_EQ(map->get_worldCamera(), m_Main);
        EXPECT_EQ(map->get_gameObject()->get_layer(), kScreenLayer);
        // Checks the picture that does exist too: with only one of the pair missing, the other
        // must not have been moved to a slide layer already.
        for (int32_t i = 0; i < c.pictures; ++i)
        {
            EXPECT_EQ(Picture(i)->get_gameObject()->get_layer(), kScreenLayer);
        }
        // Frees cam2 for the next case, which would otherwise be refused for the busy camera and
        // not for its own reason.
        m_Transition->cam2->set_enabled(false);
    }
}

// The transition fails halfway, so the restoring of input and of the running count must not depend
// on reaching its normal end.
TEST_F(CameraTransitions, AFlingWhoseScreenVanishesStillGivesInputBack)
{
    Canvas* screen = NewCanvas("Screen");
    m_Transition->Fling(screen);
    RunFrames(3);
    ASSERT_FALSE(m_Events->get_enabled());
    // The object is gone as soon as this call returns, so the transition's next step meets a
    // destroyed canvas.
    VorlaEngine::Object::DestroyImmediate(screen->get_gameObject());
    // The exception arises inside the frame loop and is written to the log instead of reaching the
    // test. The count must still drop to zero, or RunUntilIdle would run into its cap.
    const std::string log = CaptureReports([&] { RunUntilIdle(); });
    EXPECT_NE(log.find("NullReferenceException"), std::string::npos) << log;
    EXPECT_FALSE(CamTransition::IsTransitioning);
    RunFrames(1);
    EXPECT_TRUE(m_Events->get_enabled()) << "input is never left off for good";
}
} // namespace
