#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;
}

namespace Game::Scene
{
class Options2;

// The options screen's way in and out of the main menu, and its controls' change calls: every
// slider and switch takes its value into the options through HasBeenUpdated.
class OptionsNavigation : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Canvas* MainMenu;
    VorlaEngine::Canvas* OptionsCanvas;
    Options2* Screen;

    // Hides the main menu and shows the options.
    void Open();
    // Saves what changed and goes back to the main menu.
    void Back();
    void SliderMoved(float value);
    void ToggleMoved(bool on);
};
} // namespace Game::Scene
