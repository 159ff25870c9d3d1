#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/Input/InputEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Focus types of control ids: 1 and every value above 2 can take keyboard focus, 0 and 2 cannot.
enum GUIFocusType : int32_t
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

struct ControlID
{
    int32_t hint = 0;
    int32_t id = 0;
};

// The control ids of one behaviour in the order first asked for, and what the last key-down
// event met of its keyboard-focusable controls. Entries are never removed, so the same calls in
// every event of every frame get the same ids.
struct ControlIDList
{
    enum TabState : int32_t
    {
        kSearchingKeyboardControl = 1,
        kMetKeyboardControl = 2,
        kMetNextControl = 3,
    };

    dynamic_array<ControlID> entries{kMemDynamicArray};
    size_t cursor = 0;
    int32_t tabState = kSearchingKeyboardControl;
    int32_t firstControl = -1;
    int32_t lastControl = -1;
    int32_t previousControl = -1;
    int32_t nextControl = -1;
    bool hasKeyboardControl = false;

    // Cursor and Tab bookkeeping back to the start of an OnGUI call; the entries stay.
    void BeginCall();
};

// One per script behaviour, made on its first GUI call and owned by it.
struct ObjectGUIState
{
    ControlIDList controlIDs;
};

// Name of a control -> its id; an id has at most one name.
using NamedControlMap = std::map<std::string, int32_t>;

// The keyboard focus between dispatches: the GUI manager owns it and lends it to the GUI state
// for each dispatch.
struct GUIKeyboardState
{
    int32_t keyboardControl = 0;
    std::unique_ptr<NamedControlMap> namedControls; // none until the first control is named
};

// The state of the event being dispatched: the current event that every control reads, control
// ids, hot and keyboard control, control names, the clip stack and the OnGUI depth. One object
// per process between GUI manager creation and destruction. Main thread only.
class GUIState
{
public:
    GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Lets the script side make its master event current (it may install that event's record as
    // the current event), then copies the event into the current event.
    void SetEvent(const InputEvent& event);

    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }

    // The script side's master event record; none goes back to the state's own record.
    void SetCurrentEvent(InputEvent* event) { m_CurrentEvent = event != nullptr ? event : &m_OwnEvent; }

    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    ObjectGUIState* GetObjectGUIState() const { return m_ObjectGUIState; }

    // -1 on a used event; a fresh id outside OnGUI.
    int32_t GetControlID(int32_t hint, int32_t focusType);
    // The rectangle does not change the answer.
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf& rect);

    void SetNextControlName(const char* name);
    // Focuses the named control, or nothing (keyboard control 0) for an unknown name.
    void FocusControl(const char* name);
    // Moves keyboard focus across the behaviours' lists, forward or backward, and answers the new
    // keyboard control (0 when no list has a focusable control).
    int32_t CycleKeyboardFocus(std::span<ObjectGUIState* const> states, bool forward);

    // The event's type as a control sees it: position events outside the clip read as ignore.
    int32_t GetEventType(const InputEvent& event) const;
    // The same for one control: while a control is hot it alone still sees the mouse events after
    // the pointer left the clip, and the keyboard control still sees key events.
    int32_t GetEventTypeForControl(const InputEvent& event, int32_t controlID) const;

    GUIClipState& GetClipState() { return m_ClipState; }

    GUIKeyboardState& GetKeyboardState() { return m_Keyboard; }

    int32_t GetKeyboardControl() const { return m_Keyboard.keyboardControl; }

    void SetKeyboardControl(int32_t id) { m_Keyboard.keyboardControl = id; }

    // The hot control lives for the whole run, across GUI states.
    static int32_t GetHotControl();
    static void SetHotControl(int32_t id);

    bool GetMouseUsed() const { return m_MouseUsed; }

    void SetMouseUsed(bool used) { m_MouseUsed = used; }

    bool GetChanged() const { return m_Changed; }

    void SetChanged(bool changed) { m_Changed = changed; }

    // The number of OnGUI calls in progress.
    int32_t GetGUIDepth() const { return m_GUIDepth; }

private:
    int32_t FindOrAddControlID(ControlIDList& list, int32_t hint);
    void TrackTabOrder(ControlIDList& list, int32_t id, int32_t focusType);
    void NameControl(const std::string& name, int32_t id);

    GUIKeyboardState m_Keyboard;
    bool m_Changed = false;
    std::optional<std::string> m_NextControlName;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    GUIClipState m_ClipState;
    bool m_MouseUsed = false;
    InputEvent m_OwnEvent;
    InputEvent* m_CurrentEvent = &m_OwnEvent;
    int32_t m_GUIDepth = 0;
};

// Null outside the GUI manager's lifetime.
GUIState* GetGUIStatePtr();
GUIState& GetGUIState();
void CreateGUIState();
void DestroyGUIState();
