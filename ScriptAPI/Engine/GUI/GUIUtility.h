#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

// The script side of the OnGUI frame protocol: the entry points the engine brackets each OnGUI
// call with, the guard that refuses GUI calls outside one, control ids, hot and keyboard control,
// and the per-control state objects kept between events.
namespace VorlaEngine
{
class GUISkin;

enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};

// Marks an abandoned OnGUI call as a quiet exit rather than an error.
struct ExitGUIException : Managed::ExceptionObject
{
    static void Construct(ExitGUIException* self);
};

class GUIStateObjects
{
public:
    // One state object per control id; entries are replaced, never removed.
    static inline Managed::Dictionary<int32_t, Managed::Object*>* s_StateCache = nullptr;

    // The state object of `controlID` when it is exactly of `type`; otherwise a new one made with
    // the type's parameterless constructor, which replaces it.
    static Managed::Object* GetStateObject(Managed::TypeObject* type, int32_t controlID);
    static Managed::Object* GetStateObject(Managed::Class* klass, int32_t controlID);
};

class GUIUtility
{
public:
    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OriginalID = 0;

    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(Managed::ExceptionObject* exception);
    // Raises the argument exception outside an OnGUI call.
    static void CheckOnGUI();
    static GUISkin* GetDefaultSkin();

    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
    static int32_t GetControlID(FocusType focus, Rect position);
    static int32_t Internal_GetNextControlID2(int32_t hint, FocusType focusType, Rect rect);

    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_keyboardControl(int32_t value);
    static void set_mouseUsed(bool value);
    static Managed::String* get_systemCopyBuffer();
    static void set_systemCopyBuffer(Managed::String* value);

    static Managed::Object* GetStateObject(Managed::TypeObject* type, int32_t controlID);
    static int32_t Internal_GetGUIDepth();
    static void Internal_ExitGUI();

    template <class T>
    static T* GetStateObject(int32_t controlID)
    {
        return reinterpret_cast<T*>(GUIStateObjects::GetStateObject(Managed::ClassOf<T>(), controlID));
    }
};
} // namespace VorlaEngine
