#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/LayerMask.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Camera;
class Canvas;
class GameObject;
} // namespace VorlaEngine

namespace VorlaEngine::EventSystems
{
class EventSystem;
}

namespace VorlaEngine::UI
{
class Image;
}

namespace Game::Scene
{
// Animates the change from one UI screen to the next and from the menus into play with three extra
// cameras that draw a screen on its own while it moves: the fling (a screen shrinks, pauses and is
// thrown off), the in-game fling (the level view leaves sideways), the slide between world-map
// stages, and the hand-over of UI input for the length of any transition. The operations may be
// called on any instance and act on Instance.
class CamTransition : public VorlaEngine::MonoBehaviour
{
public:
    // The layers of the two screen cameras and of the current stage's picture during a slide.
    static constexpr int32_t kCam1Layer = 21;
    static constexpr int32_t kCam2Layer = 22;
    static constexpr int32_t kStagePictureLayer = 23;
    static constexpr int32_t kCam1Mask = 1 << kCam1Layer;
    static constexpr int32_t kCam2Mask = 1 << kCam2Layer;
    static constexpr int32_t kStageCount = 6;

    static CamTransition* Instance;
    VorlaEngine::GameObject* EventSystemObj;
    VorlaEngine::EventSystems::EventSystem* EventSystem;
    float ShrinkSize;
    float ShrinkTime;
    float PauseTime;
    float FlingTime;
    float SlideTime;
    VorlaEngine::LayerMask UI1and2;
    VorlaEngine::LayerMask UI2and3;
    // One picture per campaign stage, index = stage.
    Managed::ArrayOf<VorlaEngine::UI::Image*>* WorldMapImages;
    int32_t iUI;
    VorlaEngine::LayerMask IngameMask;
    VorlaEngine::Camera* cam1;
    VorlaEngine::Camera* cam2;
    VorlaEngine::Camera* camIngame;
    // True exactly while at least one transition runs, so the first of two overlapping ones to end
    // does not give input back under the second.
    static bool IsTransitioning;
    VorlaEngine::Camera* oldCamera;
    Managed::String* strBackground;

    static void Construct(CamTransition* self);
    void Start();

    // Refused with a log line while both screen cameras are busy; a missing canvas is this
    // behaviour's own.
    void Fling(VorlaEngine::Canvas* canvas);
    void Fling2(VorlaEngine::GameObject* go);
    void FlingIngame();
    // Refused with a log line while either screen camera is busy or when the stage or the one left
    // behind has no picture; Campaign's Stage is already the new stage.
    void Slide(VorlaEngine::Canvas* canvas);
    void SlidePrev(VorlaEngine::Canvas* canvas);
    void DisableCanvasesDuringTransition();
    // An in-game fling runs.
    static bool get_IsQuittingLevel();
    // The first screen camera that is not busy, or null.
    VorlaEngine::Camera* freeCam();

    void CamPrep(VorlaEngine::Canvas* canvas, bool disableMainCamera);
    void CamPrep(VorlaEngine::Canvas* canvas, VorlaEngine::Camera* cam, bool disableMainCamera);
    void CamResolve(VorlaEngine::Canvas* canvas, int32_t oldLayer);

    Managed::Coroutine fling(VorlaEngine::Canvas* canvas);
    Managed::Coroutine flingIngameNew();
    Managed::Coroutine slide(VorlaEngine::Canvas* canvasPrev, VorlaEngine::Canvas* canvasNext,
                             VorlaEngine::Vector3 dir);
    // Switches UI input off once no finger (or, off mobile, no mouse button) is down, and on again
    // when no transition runs any more.
    Managed::Coroutine disableCanvases();

    // The transitions running now.
    static int32_t RunningTransitions();
    static void ResetStatics();

private:
    // The stage's picture and the one the slide in `dir` leaves behind; false, after the refusal's
    // log line, when either is missing.
    bool FindSlidePictures(VorlaEngine::Vector3 dir, int32_t& current, int32_t& left) const;
    void StartSlide(VorlaEngine::Canvas* canvas, VorlaEngine::Vector3 dir);
    VorlaEngine::Camera* MakeCamera(const char* name, float depth, int32_t mask);
};
} // namespace Game::Scene
