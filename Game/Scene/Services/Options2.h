#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine::UI
{
class Slider;
class Toggle;
} // namespace VorlaEngine::UI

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
    // The options screen's controls of the invert switch and the sensitivity; none until it exists.
    VorlaEngine::UI::Toggle* Invert;
    VorlaEngine::UI::Slider* SensitivityBar;
    // Changed from the level's own controls rather than the options screen.
    bool bUpdatedElsewhere;
    bool bUpdatedValues;

    static void Construct(Options2* self);
    void Awake();
    // Stores the options once no level is in play any more, so a level is not interrupted by it.
    void SaveUponLevelCompletion();
    Managed::Coroutine saveUponLevelCompletion();
    // Writes the sensitivity and the two switches to the player's preferences and flushes them.
    void Store();

    static bool CurrentInverted();
    static float CurrentSensitivity();
};
} // namespace Game::Scene
