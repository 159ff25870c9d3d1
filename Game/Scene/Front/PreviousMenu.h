#pragma once

#include "Game/Scene/Front/BlockUI.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;
class Transform;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Button;
class GraphicRaycaster;
class Image;
class Slider;
} // namespace VorlaEngine::UI

namespace Game::Scene
{
// Escape leaves this menu for the one it came from, unless a blocking window covers it or a camera
// transition runs.
class PreviousMenu : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Canvas* PreviousCanvas;
    // The canvas on the same object when unset.
    VorlaEngine::Canvas* myCanvas;
    // Started by name on return, in order; may be unset.
    VorlaEngine::MonoBehaviour* TargetBehaviour;
    Managed::ArrayOf<Managed::String*>* TargetRoutines;
    VorlaEngine::UI::GraphicRaycaster* raycaster;
    bool IsBlocked;
    VorlaEngine::Transform* checkTransform;

    void Start();
    void Update();
    virtual void OnReceiveBlockingUpdate(BlockInfo info);
    // Flings this menu out, shows the previous one and starts the routines.
    void GoBack();
};

// Escape presses the screen's own back button: while the canvas on this object is on and takes
// touches (an open dialog box takes them away), and no camera transition runs. One Escape goes back
// one screen, however many screens it reveals.
class BackOnEscape : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::UI::Button* Back;
    // The frame in which an Escape last went back.
    static int32_t iBackFrame;

    void Update();
};

// The in-level switch of the aim prediction: its button, the A key and the on and off pictures.
class ToggleAimPrediction : public VorlaEngine::MonoBehaviour
{
public:
    Managed::ArrayOf<VorlaEngine::UI::Image*>* ImageOn;
    Managed::ArrayOf<VorlaEngine::UI::Image*>* ImageOff;

    void Start();
    void Update();
    // Nothing without an aiming target in the level.
    void Toggle();
    Managed::Coroutine start();

private:
    void ShowPictures(bool on);
};

// The in-level slider of the flick sensitivity, kept with the options.
class SensitivityBar : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::UI::Slider* Bar;

    void Start() {}

    void Update();
    // The slider's change: the options and the options screen's slider follow, stored after the level.
    void Change();
};
} // namespace Game::Scene
