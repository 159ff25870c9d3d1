#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Camera;
class Canvas;
} // namespace VorlaEngine

namespace Game::Scene
{
// The scene generation's mobile camera, as far as screen-size choices and level building need it: the
// screen is small when Width is below the instance's ReferenceWidth. At wake-up the camera shows Width
// world units across, with the world point where it stood at the lower left of the view.
class CamMobile : public VorlaEngine::MonoBehaviour
{
public:
    static CamMobile* Instance;
    static float Width;
    // World units from the bottom to the top of the view; 0 until a camera wakes.
    static float Height;

    float ReferenceWidth;
    VorlaEngine::Camera* Camera;

    void Awake();
    // False without a mobile camera in the scene.
    static bool IsSmallScreen();
    // Switches the camera's post-processing passes; nothing until the camera has them.
    static void TogglePostProcess(bool enable);
};

// The screen transitions, as far as the level loader needs them: the load screen flung away.
class CamTransition : public VorlaEngine::MonoBehaviour
{
public:
    static CamTransition* Instance;
    // Whether a camera transition runs; the campaign waits for it before the next level.
    static bool IsTransitioning;

    // Seconds of the fling's shrink, pause and throw.
    float ShrinkTime;
    float PauseTime;
    float FlingTime;

    static void Construct(CamTransition* self);

    void Start();
    // The canvas ends disabled once the fling's time has passed; IsTransitioning holds meanwhile.
    void Fling(VorlaEngine::Canvas* canvas);
};
} // namespace Game::Scene
