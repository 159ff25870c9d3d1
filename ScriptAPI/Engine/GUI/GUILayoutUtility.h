#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/GUI/GUILayoutEntry.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

// VorlaEngine.GUILayoutUtility: the automatic layout across the events of a frame. Each OnGUI owner
// and each window has a cache; the layout event records entries into a fresh tree and sizes it at
// its end, every later event hands the recorded rectangles back in the same order.
namespace VorlaEngine
{
class GUIContent;
class GUILayoutGroup;
class GUIStyle;
struct GenericStack;

class LayoutCache : public Managed::ScriptObject
{
public:
    GUILayoutGroup* topLevel;
    GenericStack* layoutGroups;
    GUILayoutGroup* windows;

    static void Construct(LayoutCache* self);
    static LayoutCache* New();
};

class GUILayoutUtility
{
public:
    using CacheTable = Managed::Dictionary<int32_t, LayoutCache*>;

    static inline CacheTable* storedLayouts = nullptr;
    static inline CacheTable* storedWindows = nullptr;
    static inline LayoutCache* current = nullptr;
    static constexpr Rect kDummyRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    static inline GUIStyle* s_SpaceStyle = nullptr;

    // The working set, made on first use as the class's initialisation makes it.
    static LayoutCache* Current();

    static LayoutCache* SelectIDList(int32_t instanceID, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutOptions* options);
    static void Layout();
    static void LayoutFromEditorWindow();
    static void LayoutFreeGroup(GUILayoutGroup* toplevel);
    static void LayoutSingleGroup(GUILayoutGroup* group);
    static GUILayoutGroup* BeginLayoutGroup(GUIStyle* style, GUILayoutOptions* options, Managed::Class* layoutType);
    static void EndLayoutGroup();
    static GUILayoutGroup* BeginLayoutArea(GUIStyle* style, Managed::Class* layoutType);
    // GUILayoutGroup or a class derived from it; anything else raises the argument error.
    static GUILayoutGroup* CreateGUILayoutGroupInstanceOfType(Managed::Class* layoutType);
    static Rect GetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static Rect DoGetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static Rect GetRect(float width, float height, GUIStyle* style, GUILayoutOptions* options);
    static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                          GUILayoutOptions* options);
    // Never stretches in width, even after a caller set the flag.
    static GUIStyle* get_spaceStyle();

    static void EndGroup(Managed::String* groupName) { static_cast<void>(groupName); }

    // The innermost open group.
    static GUILayoutGroup* TopLevel();
};
} // namespace VorlaEngine
