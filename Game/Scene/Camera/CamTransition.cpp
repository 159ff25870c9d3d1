/*
 * Moves whole screens on and off by handing a canvas to a spare camera and moving that camera
 * instead of the canvas. Start makes three disabled copies of the main camera: two for menu
 * screens and one for the game view. The public calls check that cameras are free and start a
 * coroutine, which prepares the canvas, animates over several frames and then gives everything
 * back to the main camera. An enabled spare camera counts as taken. While at least one transition
 * runs, IsTransitioning is true, and a side coroutine keeps the event system switched off.
 */
#include "Game/Scene/Camera/CamTransition.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Image.h"

#include <string>

namespace Game::Scene
{
CamTransition* CamTransition::Instance = nullptr;
bool CamTransition::IsTransitioning = false;

namespace
{
using VorlaEngine::Camera;
using VorlaEngine::Canvas;
using VorlaEngine::Color;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Image;

// Seconds the screen waits on its transition camera before it moves.
constexpr float kPrepareSeconds = 0.1f;
// World units per second at which a flung screen leaves.
constexpr float kFlingSpeed = 10000.0f;
// The in-game fling ends this many view widths away.
constexpr float kIngameFlingWidths = 1.2f;
// Indexed in Start: cam1, cam2 and then camIngame.
constexpr float kShownDepth[] = {10.0f, 11.0f, 12.0f};

const Vector3 kLeft(-1.0f, 0.0f, 0.0f);
const Vector3 kRight(1.0f, 0.0f, 0.0f);
// fling picks an index with Range(0, 4), so a change in the number of directions must be made
// there too.
const Vector3 kFlingDirections[] = {kRight, kLeft, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)};

// A count rather than a flag, since two flings may overlap: when the first ends the count drops
// from 2 to 1 and IsTransitioning stays true.
int32_t g_Running = 0;
// Bumped by a reset, so a coroutine of an earlier game that the collector finalises later does not
// count itself off this game's transitions.
uint32_t g_Generation = 0;

// Counts a transition as running from construction to destruction, which a coroutine's frame gives
// it on every way out: its end, an error inside it, or being abandoned.
class RunningTransition
{
public:
    RunningTransition()
        : m_Generation(g_Generation)
    {
        ++g_Running;
        CamTransition::IsTransitioning = true;
    }

    ~RunningTransition()
    {
        // If a reset raised the generation from 0 to 1 while this guard was alive, its 0 no longer
        // matches and the new game's count is left alone.
        if (m_Generation == g_Generation)
        {
            --g_Running;
            CamTransition::IsTransitioning = g_Running > 0;
        }
    }

    // A copy would be counted off without having been counted on.
    RunningTransition(const RunningTransition&) = delete;
    RunningTransition& operator=(const RunningTransition&) = delete;

private:
    uint32_t m_Generation;
};

// A phase's progress at time f: a phase of no length is at its end at once.
float Progress(float f, float duration)
{
    return duration > 0.0f ? f / duration : 1.0f;
}

// Whether a phase goes on after its frame at time f (f already advanced). A phase of no length
// runs exactly one frame, whatever the frame time.
bool PhaseGoesOn(float f, float duration)
{
    return duration > 0.0f && f <= duration;
}

Camera* MainCamera()
{
    return Present(Present(CamMobile::Instance)->Camera);
}

Vector3 MainPosition()
{
    return Present(CamMobile::Instance)->get_transform()->get_position();
}

void Print(const std::string& line)
{
    VorlaEngine::MonoBehaviour::print(Managed::NewString(line));
}

// The enabled state doubles as the mark for a camera in use: CamPrep sets it and CamResolve clears
// it. A missing camera is not busy.
bool Busy(Camera* cam)
{
    return VorlaEngine::Object::op_Implicit(cam) && cam->get_enabled();
}

void Run(CamTransition* host, Managed::Coroutine routine)
{
    Managed::Object* enumerator = routine.ToObject();
    if (enumerator != nullptr)
    {
        Present(host)->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(enumerator));
    }
}

void SetLayer(VorlaEngine::Component* component, int32_t layer)
{
    component->get_gameObject()->set_layer(layer);
}

int32_t LayerOf(VorlaEngine::Component* component)
{
    return component->get_gameObject()->get_layer();
}
} // namespace

// ShrinkTime, PauseTime and FlingTime get no value here.
void CamTransition::Construct(CamTransition* self)
{
    self->ShrinkSize = 0.67f;
    self->SlideTime = 0.5f;
    self->iUI = 5;
    self->strBackground = Managed::NewString(CameraNames::kTransitionBackgroundLayer);
}

int32_t CamTransition::RunningTransitions()
{
    return g_Running;
}

// Raising the generation cuts off guards that are still alive, so the count and the flag have to
// be cleared here by hand.
void CamTransition::ResetStatics()
{
    ++g_Generation;
    g_Running = 0;
    IsTransitioning = false;
    Instance = nullptr;
}

// Makes a camera on a new object at the main camera's position, looking as the main camera does.
// It stays disabled, and so free, until a transition takes it.
Camera* CamTransition::MakeCamera(const char* name, float depth, int32_t mask)
{
    auto* holder =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(holder, Managed::NewString(name));
    holder->get_transform()->set_position(MainPosition());
    Camera* cam = Present(holder->AddComponent<Camera>());
    // The copy comes first, because it would overwrite the settings made below.
    cam->CopyFrom(MainCamera());
    cam->set_targetTexture(nullptr);
    cam->set_depth(depth);
    cam->set_enabled(false);
    cam->set_cullingMask(mask);
    // Clearing depth alone keeps what earlier cameras have drawn visible behind this one's
    // picture.
    cam->set_clearFlags(VorlaEngine::CameraClearFlags::Depth);
    return cam;
}

// MakeCamera reads the main camera's settings and position, so CamMobile's instance and its Camera
// must be set by now.
void CamTransition::Start()
{
    Instance = this;
    EventSystem = VorlaEngine::Object::op_Implicit(EventSystemObj)
                      ? EventSystemObj->GetComponent<VorlaEngine::EventSystems::EventSystem>()
                      : nullptr;
    cam1 = MakeCamera(CameraNames::kTransitionCamera1, kShownDepth[0], kCam1Mask);
    cam2 = MakeCamera(CameraNames::kTransitionCamera2, kShownDepth[1], kCam2Mask);
    camIngame = MakeCamera(CameraNames::kTransitionCameraIngame, kShownDepth[2], IngameMask.get_value());
}

// A fling needs one camera, so it is refused only when both are taken, and two flings can overlap.
// Without a canvas it takes the one on this object, while the coroutine runs on Instance.
void CamTransition::Fling(Canvas* canvas)
{
    CamTransition* instance = Present(Instance);
    if (Busy(instance->cam1) && Busy(instance->cam2))
    {
        Print(CameraNames::kTransitionRefusedLog);
        return;
    }
    if (!VorlaEngine::Object::op_Implicit(canvas))
    {
        canvas = GetComponent<Canvas>();
    }
    Run(instance, instance->fling(canvas));
}

void CamTransition::Fling2(VorlaEngine::GameObject* go)
{
    Fling(VorlaEngine::Object::op_Implicit(go) ? go->GetComponent<Canvas>() : nullptr);
}

void CamTransition::FlingIngame()
{
    CamTransition* instance = Present(Instance);
    if (Busy(instance->cam1) && Busy(instance->cam2))
    {
        Print(CameraNames::kTransitionRefusedLog);
        return;
    }
    Run(instance, instance->flingIngameNew());
}

// Finds the stage now selected and the one being left; Stage already holds the new value. Moving
// left at stage 2 means stage 1 is left, moving right means stage 3, and the ends wrap round:
// moving left at stage 0 leaves the last stage. The result is false unless both stages have a
// picture.
bool CamTransition::FindSlidePictures(Vector3 dir, int32_t& current, int32_t& left) const
{
    // Without a campaign the stage is -1, which the range test in shown rejects, so no slide
    // starts.
    current = Campaign::Instance != nullptr ? Campaign::Instance->Stage : -1;
    const bool leftward = dir.x == kLeft.x && dir.y == kLeft.y && dir.z == kLeft.z;
    if (leftward)
    {
        left = current == 0 ? kStageCount - 1 : current - 1;
    }
    else
    {
        left = current == kStageCount - 1 ? 0 : current + 1;
    }
    const int32_t pictures = WorldMapImages != nullptr ? WorldMapImages->Length() : 0;
    const auto shown = [&](int32_t index)
    {
        return index >= 0 && index < kStageCount && index < pictures &&
               VorlaEngine::Object::op_Implicit((*WorldMapImages)[index]);
    };
    if (shown(current) && shown(left))
    {
        return true;
    }
    Print(CameraNames::kSlideNoPictureLog + std::to_string(current));
    return false;
}

// A slide uses both cameras, so one busy camera is enough to refuse it. The indices found here
// just test that the slide is possible; slide looks them up again. The same canvas is passed as
// the previous and the next screen, which slide and CamResolve have to cope with.
void CamTransition::StartSlide(Canvas* canvas, Vector3 dir)
{
    CamTransition* instance = Present(Instance);
    if (Busy(instance->cam1) || Busy(instance->cam2))
    {
        Print(CameraNames::kTransitionRefusedLog);
        return;
    }
    int32_t current = 0;
    int32_t left = 0;
    if (!instance->FindSlidePictures(dir, current, left))
    {
        return;
    }
    Run(instance, instance->slide(canvas, canvas, dir));
}

void CamTransition::Slide(Canvas* canvas)
{
    StartSlide(canvas, kLeft);
}

void CamTransition::SlidePrev(Canvas* canvas)
{
    StartSlide(canvas, kRight);
}

void CamTransition::DisableCanvasesDuringTransition()
{
    Run(this, disableCanvases());
}

// camIngame is enabled for the length of flingIngameNew, so its state tells whether the game view
// is leaving.
bool CamTransition::get_IsQuittingLevel()
{
    return Instance != nullptr && Busy(Instance->camIngame);
}

// Prefers cam1 and gives null when both are taken; Fling rules that case out before its coroutine
// asks for a camera.
Camera* CamTransition::freeCam()
{
    if (!Present(cam1)->get_enabled())
    {
        return cam1;
    }
    if (!Present(cam2)->get_enabled())
    {
        return cam2;
    }
    return nullptr;
}

void CamTransition::CamPrep(Canvas* canvas, bool disableMainCamera)
{
    CamPrep(canvas, freeCam(), disableMainCamera);
}

// Hands the canvas to cam and fixes it in world space, so that moving or zooming the camera shifts
// the picture on screen. It also starts the coroutine that holds back input until the transitions
// are over.
void CamTransition::CamPrep(Canvas* canvas, Camera* cam, bool disableMainCamera)
{
    Present(canvas)->set_worldCamera(Present(cam));
    canvas->set_renderMode(VorlaEngine::RenderMode::WorldSpace);
    Present(canvas->get_worldCamera())->set_enabled(true);
    MainCamera()->set_enabled(!disableMainCamera);
    Run(this, disableCanvases());
}

// Undoes CamPrep: the spare camera goes back to the main camera's place and size and is freed, and
// the canvas returns to the main camera, disabled and on its old layer.
void CamTransition::CamResolve(Canvas* canvas, int32_t oldLayer)
{
    Camera* main = MainCamera();
    // Read before the canvas is given the main camera below, or the spare one could no longer be
    // found through it.
    Camera* cam = Present(Present(canvas)->get_worldCamera());
    cam->get_transform()->set_position(MainPosition());
    cam->set_orthographicSize(main->get_orthographicSize());
    cam->set_enabled(false);
    canvas->set_worldCamera(main);
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceCamera);
    canvas->set_enabled(false);
    SetLayer(canvas, oldLayer);
    // Must come last. When a slide resolves the same canvas a second time, cam is the main camera
    // itself and was disabled above.
    main->set_enabled(true);
}

// Shrinks the screen, pauses, throws it off in a random direction and leaves its canvas disabled.
// The guard on the first line keeps IsTransitioning true until the coroutine's frame is destroyed.
Managed::Coroutine CamTransition::fling(Canvas* canvas)
{
    const RunningTransition running;
    oldCamera = Present(canvas)->get_worldCamera();
    // Kept here too: an overlapping fling replaces the field with its own screen's camera.
    Camera* const ownOldCamera = oldCamera;
    CamPrep(canvas, false);
    const int32_t oldLayer = LayerOf(canvas);
    Camera* cam = Present(canvas->get_worldCamera());
    // The layer goes with the camera that freeCam handed out, so two overlapping screens sit on
    // different layers.
    SetLayer(canvas, VorlaEngine::Object::op_Equality(cam, cam1) ? kCam1Layer : kCam2Layer);
    co_yield VorlaEngine::WaitForSeconds::New(kPrepareSeconds);

    const float size = Present(canvas->get_worldCamera())->get_orthographicSize();
    // A larger orthographic size shows more of the world, so the screen looks smaller: 360 / 0.67
    // is about 537.
    const float shrunk = size / ShrinkSize;
    float f = 0.0f;
    while (f <= ShrinkTime)
    {
        cam->set_orthographicSize(VorlaEngine::Mathf::Lerp(size, shrunk, Progress(f, ShrinkTime)));
        co_yield nullptr;
        f += VorlaEngine::Time::get_deltaTime();
        // With a ShrinkTime of 0.5 and frames of 0.2 seconds, frames are drawn at 0, 0.2 and 0.4,
        // and 0.6 ends the phase. For a length of 0 this test ends it after one frame even if the
        // frame time is 0, where the loop condition alone would go on.
        if (!PhaseGoesOn(f, ShrinkTime))
        {
            break;
        }
    }
    // The last frame drawn usually falls short of the end, so the final size is set exactly.
    cam->set_orthographicSize(shrunk);
    co_yield VorlaEngine::WaitForSeconds::New(PauseTime);

    const Vector3 vecFling = kFlingDirections[VorlaEngine::Random::Range(0, 4)];
    f = 0.0f;
    while (f <= FlingTime)
    {
        VorlaEngine::Transform* transform = Present(cam)->get_transform();
        // Moves by speed, not towards an end point: a frame of 0.02 seconds covers 200 units. The
        // camera moves along vecFling, so the screen appears to leave the opposite way.
        transform->set_position(transform->get_position() +
                                vecFling * (kFlingSpeed * VorlaEngine::Time::get_deltaTime()));
        co_yield nullptr;
        f += VorlaEngine::Time::get_deltaTime();
        if (!PhaseGoesOn(f, FlingTime))
        {
            break;
        }
    }
    CamResolve(canvas, oldLayer);
    // CamResolve has just set the main camera, so the canvas's own earlier camera is put back
    // after it.
    canvas->set_worldCamera(ownOldCamera);
}

// Slides the game view away by moving camIngame to the right, then returns that camera to the main
// camera's place and frees it.
Managed::Coroutine CamTransition::flingIngameNew()
{
    const RunningTransition running;
    Present(camIngame)->set_enabled(true);
    Run(this, disableCanvases());
    const Vector3 vecFling = kRight;
    const Vector3 vecStart = camIngame->get_transform()->get_position();
    // A view 1280 units wide gives a path of 1536 units, so the view is fully gone before the
    // phase ends.
    const Vector3 vecEnd = vecStart + vecFling * (Present(CamMobile::Instance)->width * kIngameFlingWidths);
    float f = 0.0f;
    while (f <= FlingTime)
    {
        Present(camIngame)->get_transform()->set_position(Vector3::Lerp(vecStart, vecEnd, Progress(f, FlingTime)));
        co_yield nullptr;
        f += VorlaEngine::Time::get_deltaTime();
        if (!PhaseGoesOn(f, FlingTime))
        {
            break;
        }
    }
    Present(camIngame)->get_transform()->set_position(MainPosition());
    camIngame->set_orthographicSize(MainCamera()->get_orthographicSize());
    camIngame->set_enabled(false);
}

// Moves two cameras side by side by one view width while the old stage picture fades out and the
// new one fades in. Both canvas arguments may be the same canvas, so the cameras and layers are
// handled with that in mind.
Managed::Coroutine CamTransition::slide(Canvas* canvasPrev, Canvas* canvasNext, Vector3 dir)
{
    const RunningTransition running;
    int32_t current = 0;
    int32_t oldIndex = 0;
    // Checked again here: the campaign's stage or the pictures may have changed since the request.
    if (!FindSlidePictures(dir, current, oldIndex))
    {
        // Leaving here destroys the guard, so the transition is counted off again.
        co_return;
    }
    Image* picture = (*WorldMapImages)[current];
    Image* oldPicture = (*WorldMapImages)[oldIndex];

    CamPrep(canvasPrev, cam1, false);
    // The second call decides whether the main camera draws: CamPrep sets that state each time, so
    // with the calls swapped it would stay on.
    CamPrep(canvasNext, cam2, true);
    const float width = CamMobile::Width;
    VorlaEngine::Transform* transform2 = cam2->get_transform();
    VorlaEngine::Transform* transform1 = cam1->get_transform();
    // With dir left and a width of 1280, cam2 starts 1280 to the left of the main position. Both
    // cameras then move 1280 to the right, which brings cam2 to the main position and cam1 1280
    // beyond it.
    transform2->set_position(transform2->get_position() + dir * width);
    cam1->set_cullingMask(kCam2Mask);
    cam1->set_clearFlags(VorlaEngine::CameraClearFlags::Skybox);

    const int32_t oldLayer1 = LayerOf(canvasPrev);
    // Both layers are read before either is set; with one canvas in both roles, a later read would
    // return kCam1Layer as the old layer.
    const int32_t oldLayer2 = LayerOf(Present(canvasNext));
    SetLayer(canvasPrev, kCam1Layer);
    SetLayer(canvasNext, kCam2Layer);
    SetLayer(picture, kStagePictureLayer);
    oldPicture->set_enabled(true);
    SetLayer(oldPicture, kCam1Layer);

    cam1->set_cullingMask(UI1and2.get_value());
    cam2->set_cullingMask(UI2and3.get_value());
    const Vector3 nextStart = transform2->get_position();
    const Vector3 prevStart = transform1->get_position();
    co_yield VorlaEngine::WaitForSeconds::New(kPrepareSeconds);

    Color cOld(1.0f, 1.0f, 1.0f, 1.0f);
    Color cNew(1.0f, 1.0f, 1.0f, 0.0f);
    // Fully transparent before it is enabled in the loop, so it does not flash up at full
    // strength.
    Present(picture)->set_color(cNew);
    float f = 0.0f;
    while (f <= SlideTime)
    {
        const float t = Progress(f, SlideTime);
        Present(cam1)->get_transform()->set_position(Vector3::Lerp(prevStart, prevStart - dir * width, t));
        Present(cam2)->get_transform()->set_position(Vector3::Lerp(nextStart, nextStart - dir * width, t));
        // The two alphas add up to 1: a quarter of the way through, the old picture is at 0.75 and
        // the new one at 0.25.
        cOld.a = VorlaEngine::Mathf::Lerp(1.0f, 0.0f, t);
        cNew.a = VorlaEngine::Mathf::Lerp(0.0f, 1.0f, t);
        Present(oldPicture)->set_color(cOld);
        Present(picture)->set_color(cNew);
        picture->set_enabled(true);
        co_yield nullptr;
        f += VorlaEngine::Time::get_deltaTime();
        if (!PhaseGoesOn(f, SlideTime))
        {
            break;
        }
    }

    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Sets the exact end positions, since the last frame drawn may have stopped short of them.
    Present(cam1)->get_transform()->set_position(prevStart - dir * width);
    Present(cam2)->get_transform()->set_position(nextStart - dir * width);
    CamResolve(canvasPrev, oldLayer1);
    CamResolve(canvasNext, oldLayer2);
    // CamResolve disabled the canvas; the screen that arrived has to stay visible.
    canvasNext->set_enabled(true);
    Present(oldPicture)->set_enabled(false);
    // Full opacity is restored on the disabled picture too, ready for the next time it is shown.
    oldPicture->set_color(white);
    Present(picture)->set_color(white);
    cam2->set_enabled(false);
    // With one canvas in both roles CamResolve reaches cam2 but not cam1, so cam1 is freed here,
    // and its mask, position and clear flags are put back for the next fling.
    cam1->set_enabled(false);
    cam1->set_cullingMask(kCam1Mask);
    cam1->get_transform()->set_position(MainPosition());
    cam1->set_clearFlags(VorlaEngine::CameraClearFlags::Depth);
}

// Waits for the finger or mouse button to be released, switches the event system off and turns it
// on again when no transition is left. It yields at least once before switching anything.
Managed::Coroutine CamTransition::disableCanvases()
{
    bool passTest = false;
    while (!passTest)
    {
        passTest = XNAGame::get_IsMobile() ? VorlaEngine::Input::get_touchCount() == 0
                                           : !VorlaEngine::Input::GetMouseButton(0);
        co_yield nullptr;
    }
    // Without an event system there is no input to hand over.
    VorlaEngine::EventSystems::EventSystem* events = EventSystem;
    if (VorlaEngine::Object::op_Implicit(events))
    {
        events->set_enabled(false);
    }
    // The flag covers all running transitions, so when several of these coroutines overlap, none
    // turns input back on while another screen is still moving.
    while (IsTransitioning)
    {
        co_yield nullptr;
    }
    if (VorlaEngine::Object::op_Implicit(events))
    {
        events->set_enabled(true);
    }
}

namespace
{
using T = CamTransition;

const GameStaticsReset s_CamTransitionReset(&CamTransition::ResetStatics);

// The campaign waits for the cameras through its link table.
const bool s_Linked = []
{
    GetSceneLinks().IsTransitioning = []
    {
        return CamTransition::IsTransitioning;
    };
    return true;
}();

// CamPrep is overloaded, so its bare address would be ambiguous as a template argument; these
// typed pointers each pick one version, and both are registered under the same name.
constexpr void (T::*kCamPrepFree)(Canvas*, bool) = &T::CamPrep;
constexpr void (T::*kCamPrepWith)(Canvas*, Camera*, bool) = &T::CamPrep;

Managed::Class* const s_CamTransition =
    Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "CamTransition")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<T*>("Instance", &T::Instance)
        .Field<&T::EventSystemObj>("EventSystemObj")
        .Field<&T::EventSystem>("EventSystem", Managed::kFieldPrivate)
        .Field<&T::ShrinkSize>("ShrinkSize")
        .Field<&T::ShrinkTime>("ShrinkTime")
        .Field<&T::PauseTime>("PauseTime")
        .Field<&T::FlingTime>("FlingTime")
        .Field<&T::SlideTime>("SlideTime")
        .Field<&T::UI1and2>("UI1and2")
        .Field<&T::UI2and3>("UI2and3")
        .Field<&T::WorldMapImages>("WorldMapImages")
        .Field<&T::iUI>("iUI", Managed::kFieldPrivate)
        .Field<&T::IngameMask>("IngameMask")
        .Field<&T::cam1>("cam1")
        .Field<&T::cam2>("cam2")
        .Field<&T::camIngame>("camIngame")
        .StaticField<bool>("IsTransitioning", &T::IsTransitioning)
        .Field<&T::oldCamera>("oldCamera", Managed::kFieldPrivate)
        .Field<&T::strBackground>("strBackground", Managed::kFieldPrivate)
        .Constructor<&T::Construct>()
        .Method<&T::Start>("Start", Managed::kMethodPrivate)
        .Method<&T::Fling>("Fling")
        .Method<&T::Fling2>("Fling2")
        .Method<&T::FlingIngame>("FlingIngame")
        .Method<&T::Slide>("Slide")
        .Method<&T::SlidePrev>("SlidePrev")
        .Method<&T::DisableCanvasesDuringTransition>("DisableCanvasesDuringTransition")
        .Method<&T::get_IsQuittingLevel>("get_IsQuittingLevel")
        .Method<&T::freeCam>("freeCam")
        .Method<kCamPrepFree>("CamPrep")
        .Method<kCamPrepWith>("CamPrep")
        .Method<&T::CamResolve>("CamResolve")
        .Method<&T::fling>("fling", Managed::kMethodPrivate)
        .Method<&T::flingIngameNew>("flingIngameNew", Managed::kMethodPrivate)
        .Method<&T::slide>("slide", Managed::kMethodPrivate)
        .Method<&T::disableCanvases>("disableCanvases", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
