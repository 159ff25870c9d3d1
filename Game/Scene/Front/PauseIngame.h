#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// The in-game pause, as far as loading needs it: the paused flag that ManualPause toggles and the
// buttons a black-background level hides. Freezing bodies, particles, sound and animators comes with
// the pause screen.
class PauseIngame : public VorlaEngine::MonoBehaviour
{
public:
    static PauseIngame* Instance;

    bool IsPaused;
    // The pause button, whose image a black-background level disables.
    VorlaEngine::GameObject* PauseButton;
    VorlaEngine::GameObject* OuterTrajectoryButton;
    VorlaEngine::GameObject* OuterInvertButton;

    void Awake();
    void ManualPause();
    // Lets the pause be opened, or not: off while a level's end panel shows. The pause button
    // follows.
    void SetEnabled(bool enable);
    // The pause button's action.
    void Click();
};
} // namespace Game::Scene
