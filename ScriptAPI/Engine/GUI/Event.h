#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// VorlaEngine.Event: the script-side view of one GUI input event. Each object owns one native event
// record, read through internal calls; the master event is the one `OnGUI` code sees as current.
namespace VorlaEngine
{
enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
};

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32,
    FunctionKey = 64,
};

class Event : public Managed::ScriptObject
{
public:
    // The native record this object owns: made by the constructor, freed by the finalizer.
    void* m_Ptr;

    static inline Event* s_Current = nullptr;
    static inline Event* s_MasterEvent = nullptr;

    static void Construct(Event* self);
    static void Finalize(Managed::Object* self);
    // A new event with its own record.
    static Event* New();

    static Event* get_current() { return s_Current; }

    static void Internal_MakeMasterEventCurrent();
    static void Internal_SetNativeEvent(void* record);

    EventType get_rawType();
    EventType get_type();
    EventType GetTypeForControl(int32_t controlID);
    Vector2 get_mousePosition();
    Vector2 get_delta();
    EventModifiers get_modifiers();
    char16_t get_character();
    Managed::String* get_commandName();
    KeyCode get_keyCode();
    bool get_isKey();
    bool get_isMouse();
    void Use();
    static bool PopEvent(Event* outEvent);

    int32_t GetHashCode();
    bool Equals(Managed::Object* other);
    Managed::String* ToString();
};
} // namespace VorlaEngine
