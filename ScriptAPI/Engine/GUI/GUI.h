#pragma once

#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// VorlaEngine.GUI: the immediate-mode controls game code calls inside OnGUI, the skin in effect
// and the clip-based groups. Each control works on the current event and returns at once.
namespace VorlaEngine
{
class GUIContent;
class GUISkin;
class GUIStyle;
class TextEditor;

struct GenericStack;

class GUI
{
public:
    class ScrollViewState : public Managed::ScriptObject
    {
    public:
        Rect position;
        Rect visibleRect;
        Rect viewRect;
        Vector2 scrollPosition;
        bool apply;

        static void Construct(ScrollViewState*) {}
    };

    struct WindowFunction : Managed::Delegate
    {
        void Invoke(int32_t id);
    };

    static inline GUISkin* s_Skin = nullptr;
    static inline float scrollStepSize = 10.0f;
    static inline int32_t scrollControlID = 0;
    static inline int32_t hotTextField = -1;
    static int32_t boxHash;
    static int32_t repeatButtonHash;
    static int32_t sliderHash;
    static int32_t beginGroupHash;
    static int32_t scrollviewHash;
    // Milliseconds on the engine's real-time clock.
    static inline double nextScrollStepTime = 0.0;
    static inline int32_t scrollTroughSide = 0;
    static inline GenericStack* s_ScrollViewStates = nullptr;

    // Both raise the guard's exception outside OnGUI. Null or a destroyed skin selects the default.
    static GUISkin* get_skin();
    static void set_skin(GUISkin* value);
    static void set_changed(bool value);

    static void Label(Rect position, Managed::String* text, GUIStyle* style);
    static void Label(Rect position, GUIContent* content, GUIStyle* style);
    static void DoLabel(Rect position, GUIContent* content, void* style);
    static void Box(Rect position, GUIContent* content, GUIStyle* style);
    static bool Button(Rect position, Managed::String* text);
    static bool Button(Rect position, GUIContent* content, GUIStyle* style);
    static bool DoButton(Rect position, GUIContent* content, void* style);
    static bool DoRepeatButton(Rect position, GUIContent* content, GUIStyle* style, FocusType focusType);
    static Managed::String* TextField(Rect position, Managed::String* text);
    // The edited text is left in the content. A secure text marks the editor as a password field,
    // so its clear text is never copied.
    static void DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                            GUIStyle* style, Managed::String* secureText, char16_t maskChar);
    static void HandleTextFieldEventForTouchscreen(Rect position, int32_t id, GUIContent* content, bool multiline,
                                                   int32_t maxLength, GUIStyle* style, Managed::String* secureText,
                                                   char16_t maskChar, TextEditor* editor);
    static Managed::String* PasswordFieldGetStrToShow(Managed::String* password, char16_t maskChar);
    static void SetNextControlName(Managed::String* name);
    static void FocusControl(Managed::String* name);
    static bool get_usePageScrollbars();
    static void InternalRepaintEditorWindow();

    static float Slider(Rect position, float value, float size, float start, float end, GUIStyle* slider,
                        GUIStyle* thumb, bool horiz, int32_t id);
    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                     GUIStyle* style);
    static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                   GUIStyle* style);
    static float Scroller(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle* slider,
                          GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton, bool horiz);
    static bool ScrollerRepeatButton(int32_t scrollerID, Rect rect, GUIStyle* style);
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                   bool alwaysShowVertical, GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                   GUIStyle* background);
    // Without an open scroll view the stack's error comes first and no clip is popped.
    static void EndScrollView(bool handleScrollWheel);

    // Runs one window's function inside its own layout list and skin; the skin before it is back
    // afterwards unless the function throws.
    static void CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                                   float height, GUIStyle* style);

    static void BeginGroup(Rect position, GUIContent* content, GUIStyle* style);
    static void EndGroup();
};

class GUIClip
{
public:
    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();
};
} // namespace VorlaEngine
