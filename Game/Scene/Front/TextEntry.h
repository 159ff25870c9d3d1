#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;

namespace UI
{
class InputField;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The modal one-line text prompt: shown over everything with the keyboard focus in its input field,
// it switches off the touches of every other shown canvas and the behaviours registered with
// `SuspendWhenShown` (again before each `Show`), and on Enter or Escape sends the receiver the
// confirm or cancel message, by name and without an argument; the receiver reads `Text`.
class TextEntry : public VorlaEngine::MonoBehaviour
{
public:
    static TextEntry* Instance;

    // The last confirmed text.
    Managed::String* Text;
    // The overlay is open while it is enabled.
    VorlaEngine::Canvas* myCanvas;
    VorlaEngine::UI::InputField* myInput;
    // The canvases whose raycasters the open overlay switched off.
    Managed::List<VorlaEngine::Canvas*>* OtherCanvases;
    Managed::List<VorlaEngine::MonoBehaviour*>* OtherBehaviors;
    VorlaEngine::MonoBehaviour* rtsObject;
    Managed::String* rtsMethodName;
    Managed::String* rtsCancelName;

    static void Construct(TextEntry* self);

    void Start();
    void Update();

    void SuspendWhenShown(VorlaEngine::MonoBehaviour* mb);
    void Show(Managed::String* text);
    void ResolveWith(VorlaEngine::MonoBehaviour* mb, Managed::String* methodName, Managed::String* cancelMethodName);
    void Complete(bool isCanceled);

private:
    // The field had the focus last frame: on a touch screen its keyboard closing ends the entry.
    bool inputWasFocused;
};
} // namespace Game::Scene
