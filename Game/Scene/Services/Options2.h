#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The player's options as play reads them: the aim's direction and sensitivity and the trajectory
// switch. Without an instance, play uses the defaults, which are the values a first run stores.
class Options2 : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr bool kInverted = true;
    static constexpr float kSensitivity = 1.5f;
    static constexpr bool kShowTrajectory = true;

    static Options2* Instance;

    // The flick points away from the finger.
    bool Inverted;
    float Sensitivity;
    bool ShowTrajectory;

    static void Construct(Options2* self);
    void Awake();

    static bool CurrentInverted();
    static float CurrentSensitivity();
};
} // namespace Game::Scene
