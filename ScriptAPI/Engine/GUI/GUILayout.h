/*
 * Declares the static calls that script code makes between opening and closing layout groups.
 * Horizontal groups, areas and scroll views come as Begin and End pairs, with controls and spaces
 * issued in between. Sizing wishes travel as GUILayoutOption objects in a managed array, which
 * layout entries read in GUILayoutEntry::ApplyOptions.
 */
#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/GUI/GUILayoutEntry.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

// VorlaEngine.GUILayout: controls and containers that ask the layout utility for their rectangles,
// and the option factories. It keeps no state of its own.
namespace VorlaEngine
{
class GUIContent;
class GUIStyle;

class GUILayout
{
public:
    static GUILayoutOption* Width(float width);
    static GUILayoutOption* Height(float height);
    static GUILayoutOption* ExpandWidth(bool expand);
    static GUILayoutOption* ExpandHeight(bool expand);

    // When an options array reaches GUILayoutEntry::ApplyOptions, a null array means no overrides,
    // while a null element inside it raises the null-reference error.
    static void Label(Managed::String* text, GUILayoutOptions* options);
    static void Label(Managed::String* text, GUIStyle* style, GUILayoutOptions* options);
    static void Label(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static void DoLabel(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static bool Button(Managed::String* text, GUIStyle* style, GUILayoutOptions* options);
    static bool Button(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static bool DoButton(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);

    static void Space(float pixels);
    static void FlexibleSpace();

    static void BeginHorizontal(GUILayoutOptions* options);
    static void BeginHorizontal(GUIStyle* style, GUILayoutOptions* options);
    static void BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static void EndHorizontal();

    static void BeginArea(Rect screenRect, GUIStyle* style);
    static void BeginArea(Rect screenRect, GUIContent* content, GUIStyle* style);
    static void EndArea();

    // The position goes in by value, so a changed position can reach the caller only through the
    // returned Vector2. A caller that drops the result keeps its old position.
    static Vector2 BeginScrollView(Vector2 scrollPosition, GUILayoutOptions* options);
    static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, GUIStyle* background,
                                   GUILayoutOptions* options);
    static void EndScrollView();
    static void EndScrollView(bool handleScrollWheel);
};
} // namespace VorlaEngine
