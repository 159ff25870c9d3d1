#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The scene generation's mobile camera, as far as screen-size choices need it: the screen is small
// when Width is below the instance's ReferenceWidth.
class CamMobile : public VorlaEngine::MonoBehaviour
{
public:
    static CamMobile* Instance;
    static float Width;

    float ReferenceWidth;

    void Awake();
    // False without a mobile camera in the scene.
    static bool IsSmallScreen();
};

// Whether a camera transition runs; the campaign waits for it before the next level.
struct CamTransition
{
    static bool IsTransitioning;
};
} // namespace Game::Scene
