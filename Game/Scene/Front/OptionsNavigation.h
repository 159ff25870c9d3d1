#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
}

namespace Game::Scene
{
class MenuTransition;
class Options2;

// The options screen's way in and out of the main menu, and its controls' change calls: every
// slider and switch takes its value into the options through HasBeenUpdated.
class OptionsNavigation : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Canvas* MainMenu;
    VorlaEngine::Canvas* OptionsCanvas;
    Options2* Screen;
    // The main menu's postcard: with it, Open photographs the menu first and flings the photo over
    // the options screen.
    MenuTransition* Transition;

    // Hides the main menu and shows the options.
    void Open();
    // Saves what changed and goes back to the main menu.
    void Back();
    void SliderMoved(float value);
    void ToggleMoved(bool on);

    // The menu's photo (waiting at most a few frames for its card), then the options under its fling.
    Managed::Coroutine openWithPostcard();

private:
    void Show();
};
} // namespace Game::Scene
