#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class Canvas;

namespace UI
{
class Text;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The modal message box: while its canvas is on, every other canvas that was on ignores touches, and
// a running level is held. One box in the scene is the default one.
//
// Show on an open box only changes its text, and a box opened over a level the player had paused
// leaves that pause alone: Close puts back exactly what its Show changed.
//
// Escape closes an open box; so does a tap anywhere on the screen when the box has no buttons of its
// own (a box with buttons leaves its closing to them). The tap is a press begun after the box opened,
// closed when lifted, so the touch that opened the box never closes it.
class DialogBox : public VorlaEngine::MonoBehaviour
{
public:
    static int32_t OpenDialogBoxes;
    VorlaEngine::Canvas* Canvas;
    VorlaEngine::UI::Text* Text;
    // Large text: 64 points.
    bool BestFit;
    // The canvases whose raycasters the open box switched off.
    Managed::List<VorlaEngine::Canvas*>* OtherCanvases;
    VorlaEngine::AudioSource* AudioSource;
    // Shows a sample text for two frame times at start, so its glyphs are ready.
    bool Precache;
    bool IsDefault;
    static DialogBox* DefaultDialogBox;
    // The frame in which Escape last closed a box: that press pauses nothing.
    static int32_t iEscapeCloseFrame;
    // Whether the open box holds the level it was opened over.
    bool PausedLevel;
    // The frame of the Show that opened the box, and whether a closing tap is down.
    int32_t iOpenFrame;
    bool bTapDown;

    static void Construct(DialogBox* self);

    void Awake();
    void Start();
    void Update();
    Managed::Coroutine lateClose();
    void Show(Managed::String* text);
    void Close();
    // The open state: the box's canvas is on.
    bool IsOpen();
    // Ends the touch input's pending sign dialog; the sign itself stays in the level.
    void DeleteInfoDialog();
};
} // namespace Game::Scene
