#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Input.h"

#include <cstdint>

namespace VorlaEngine
{
class GUISkin;
struct TouchScreenKeyboard;
} // namespace VorlaEngine

namespace Game
{
// The one place the sprite-batch game uses the immediate-mode GUI: a one-line field for typing a
// level name (with Return reported), and, for the key-remapping page, the next key pressed. The
// shared flags are read and written by the shell, so they work before the behaviour has started.
class GUIWrapper : public VorlaEngine::MonoBehaviour
{
public:
    // The text field's control name, which focus is given to.
    static constexpr const char* kFieldName = "LevelNameField";
    // The key that may still be held from the click that opened the field.
    static constexpr int32_t kHeldKey = 122;
    static constexpr int32_t kReturnKey = 13;

    static GUIWrapper* Instance;
    VorlaEngine::GUISkin* Skin;
    // The text typed so far; never null once the field has been shown.
    static Managed::String* TextEntry;
    // Every named engine key code, lowest first.
    Managed::ArrayOf<int32_t>* validKeyCodes;
    static bool RetrieveTextWithReturn;
    static bool bDrawNewLevelTextInput;
    static bool bGetKeyPresses;
    // The first key that went down in a frame while polling; None once taken.
    static VorlaEngine::KeyCode LastKeyPressed;
    bool SetFocus;
    // The on-screen keyboard the field opens as soon as it has the focus, so typing reaches it without
    // a click on it first; null while the field is not shown.
    VorlaEngine::TouchScreenKeyboard* Keyboard;

    void Start();

    void Update() {}

    void OnGUI();

    // Shows or hides the field; the focus waits until the held key is let go.
    void DrawNewLevelTextInput(bool b);
    void TurnOff();
    // Lets the on-screen keyboard go, when the field opened one.
    void CloseKeyboard();
    // Waits while the held key is down, then lets the field take the focus.
    Managed::Coroutine QuietCleanup();

    // The shell's entry points: through the instance when there is one, the shared flags only
    // otherwise.
    static void ShowTextInput(bool b);
    static void CloseTextInput();
    // The options screen turns key polling off every frame and back on for the key page.
    static void SetKeyPolling(bool enabled);

    // The first key of validKeyCodes that went down this frame, logged and stored in LastKeyPressed.
    void PollKeyPresses();

    static void ResetStatics();
};
} // namespace Game
