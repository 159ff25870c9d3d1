/*
 * Places controls without the caller giving rectangles: labels, buttons and spaces ask
 * GUILayoutUtility::GetRect for room in the current layout group, and labels and buttons then go
 * to GUI with the result. Horizontal groups, areas and scroll views open with a Begin call that
 * enters a layout group and close with the matching End call, so the calls have to nest. Areas and
 * scroll views configure their group only in the Layout event; in other events they use what the
 * group already holds. Both also open a counterpart in GUI, after the layout group.
 */
#include "ScriptAPI/Engine/GUI/GUILayout.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayoutGroup.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUISkin.h"

namespace VorlaEngine
{
namespace
{
// Wraps one option in a new managed array of length 1, the form in which GetRect takes its
// options.
GUILayoutOptions* OneOption(GUILayoutOption* option)
{
    auto* options = reinterpret_cast<GUILayoutOptions*>(Managed::NewArray(Managed::ClassOf<GUILayoutOption>(), 1));
    (*options)[0] = option;
    return options;
}

// Callers read styles straight from the result, so a missing skin is raised here as a managed
// exception instead of a null being dereferenced. The return relies on the raise not coming back.
GUISkin& CurrentSkin()
{
    GUISkin* skin = GUI::get_skin();
    if (skin == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *skin;
}

// Reads the type afresh on each call, because using an event changes its type: EndArea can see
// Used where BeginArea saw something else.
EventType CurrentType()
{
    Event* current = Event::get_current();
    if (current == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return current->get_type();
}

// Stretch factor of a flexible space: nearly all extra room against the usual factor 1.
constexpr int32_t kFlexibleSpaceStretch = 10000;
} // namespace

GUILayoutOption* GUILayout::Width(float width)
{
    return GUILayoutOption::New(GUILayoutOption::Type::fixedWidth, width);
}

GUILayoutOption* GUILayout::Height(float height)
{
    return GUILayoutOption::New(GUILayoutOption::Type::fixedHeight, height);
}

GUILayoutOption* GUILayout::ExpandWidth(bool expand)
{
    // The flag becomes a stretch factor, 1 for true and 0 for false. FlexibleSpace replaces that
    // value with a larger one.
    return GUILayoutOption::New(GUILayoutOption::Type::stretchWidth, expand ? 1 : 0);
}

GUILayoutOption* GUILayout::ExpandHeight(bool expand)
{
    return GUILayoutOption::New(GUILayoutOption::Type::stretchHeight, expand ? 1 : 0);
}

void GUILayout::Label(Managed::String* text, GUILayoutOptions* options)
{
    // Temp returns one shared object, so its text has to be laid out and shown before another Temp
    // call replaces it. DoLabel does both before it returns.
    DoLabel(GUIContent::Temp(text), CurrentSkin().m_label, options);
}

void GUILayout::Label(Managed::String* text, GUIStyle* style, GUILayoutOptions* options)
{
    DoLabel(GUIContent::Temp(text), style, options);
}

void GUILayout::Label(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    DoLabel(content, style, options);
}

void GUILayout::DoLabel(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    // The rectangle is an argument, so GetRect has finished before GUI::Label starts. Both get the
    // same content and style, so the room asked for matches what is shown.
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::Button(Managed::String* text, GUIStyle* style, GUILayoutOptions* options)
{
    return DoButton(GUIContent::Temp(text), style, options);
}

bool GUILayout::Button(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    return DoButton(content, style, options);
}

bool GUILayout::DoButton(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}

void GUILayout::Space(float pixels)
{
    GUIUtility::CheckOnGUI();
    // The gap runs along the group's direction and asks for nothing across it. Space(20) in a
    // vertical group requests 0 by 20 with Height(20), in a horizontal one 20 by 0 with Width(20).
    // The returned rectangle is ignored because nothing is drawn in it.
    if (GUILayoutUtility::TopLevel()->isVertical)
    {
        GUILayoutUtility::GetRect(0.0f, pixels, GUILayoutUtility::get_spaceStyle(), OneOption(Height(pixels)));
    }
    else
    {
        GUILayoutUtility::GetRect(pixels, 0.0f, GUILayoutUtility::get_spaceStyle(), OneOption(Width(pixels)));
    }
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    GUILayoutOption* option = GUILayoutUtility::TopLevel()->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    int32_t stretch = kFlexibleSpaceStretch;
    // ExpandHeight and ExpandWidth can only give 1 or 0, so the option is created for its type and
    // its value is then replaced by a boxed 10000.
    option->value = Managed::Box(Managed::ClassOf<int32_t>(), &stretch);
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::get_spaceStyle(), OneOption(option));
}

void GUILayout::BeginHorizontal(GUILayoutOptions* options)
{
    BeginHorizontal(GUIContent::get_none(), GUIStyle::get_none(), options);
}

void GUILayout::BeginHorizontal(GUIStyle* style, GUILayoutOptions* options)
{
    BeginHorizontal(GUIContent::get_none(), style, options);
}

void GUILayout::BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutGroup(style, options, Managed::ClassOf<GUILayoutGroup>());
    // Set in every event, unlike the settings of areas and scroll views, which are made only in
    // Layout.
    group->isVertical = false;
    // Compared by identity: the box is skipped only when both are the shared none objects. A
    // separate content with empty text still goes to GUI::Box.
    if (style != GUIStyle::get_none() || content != GUIContent::get_none())
    {
        GUI::Box(group->rect, content, style);
    }
}

void GUILayout::EndHorizontal()
{
    GUILayoutUtility::EndGroup(Managed::NewString("GUILayout.EndHorizontal"));
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginArea(Rect screenRect, GUIStyle* style)
{
    BeginArea(screenRect, GUIContent::get_none(), style);
}

void GUILayout::BeginArea(Rect screenRect, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutArea(style, Managed::ClassOf<GUILayoutGroup>());
    if (CurrentType() == EventType::Layout)
    {
        group->resetCoords = true;
        // Equal minimum and maximum pin the area to the size asked for: a 200 by 100 screenRect
        // gives 200 for both widths and 100 for both heights.
        group->minWidth = group->maxWidth = screenRect.width();
        group->minHeight = group->maxHeight = screenRect.height();
        // The right and bottom edges stay; the layout at the end of the event sets the size.
        const float right = group->rect.x() + group->rect.width();
        const float bottom = group->rect.y() + group->rect.height();
        // Moving the corner changes the size, because the far edges are kept. With a group rect of
        // (0, 0, 100, 50) and a screenRect at (10, 20), right is 100 and bottom is 50, which gives
        // (10, 20, 90, 30). The edges are read first, as this assignment overwrites the rect they
        // come from.
        group->rect = Rect(screenRect.x(), screenRect.y(), right - screenRect.x(), bottom - screenRect.y());
    }
    // Takes the group's rectangle, not screenRect, so a screenRect that changes outside the Layout
    // event has no effect here.
    GUI::BeginGroup(group->rect, content, style);
}

void GUILayout::EndArea()
{
    GUIUtility::CheckOnGUI();
    // In a used event neither the layout group nor the GUI group is closed here.
    if (CurrentType() == EventType::Used)
    {
        return;
    }
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndGroup();
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, GUILayoutOptions* options)
{
    GUISkin& skin = CurrentSkin();
    return BeginScrollView(scrollPosition, false, false, skin.m_horizontalScrollbar, skin.m_verticalScrollbar,
                           skin.m_ScrollView, options);
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, GUIStyle* background,
                                   GUILayoutOptions* options)
{
    GUIUtility::CheckOnGUI();
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutGroup(background, nullptr, Managed::ClassOf<GUIScrollGroup>());
    // static_cast checks nothing at run time, and the code below writes through the scroll group
    // pointer, so the class is tested first. A group of another class raises before any of those
    // writes.
    if (!Managed::IsInstanceOf(group->AsObject(), Managed::ClassOf<GUIScrollGroup>()))
    {
        Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                       "The layout group here is not a scroll group.");
    }
    auto* scroll = static_cast<GUIScrollGroup*>(group);
    if (CurrentType() == EventType::Layout)
    {
        scroll->resetCoords = true;
        scroll->isVertical = true;
        scroll->stretchWidth = 1;
        scroll->stretchHeight = 1;
        scroll->verticalScrollbar = verticalScrollbar;
        scroll->horizontalScrollbar = horizontalScrollbar;
        scroll->needsVerticalScrollbar = alwaysShowVertical;
        scroll->needsHorizontalScrollbar = alwaysShowHorizontal;
        // Comes last, so that the defaults above, such as a stretch of 1, cannot overwrite what
        // the caller's options set. For the same reason BeginLayoutGroup was given null options.
        scroll->ApplyOptions(options);
    }
    // The group's rect is the visible part and its client size the extent of the content, which
    // starts at (0, 0). No scroll position is kept here; the caller passes the returned one in
    // again next time.
    return GUI::BeginScrollView(scroll->rect, scrollPosition,
                                Rect(0.0f, 0.0f, scroll->clientWidth, scroll->clientHeight), alwaysShowHorizontal,
                                alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
}

void GUILayout::EndScrollView()
{
    EndScrollView(true);
}

void GUILayout::EndScrollView(bool handleScrollWheel)
{
    GUILayoutUtility::EndGroup(Managed::NewString("GUILayout.EndScrollView"));
    GUILayoutUtility::EndLayoutGroup();
    // Ended after the layout group, the same order in which BeginScrollView opened the two.
    GUI::EndScrollView(handleScrollWheel);
}

namespace
{
using G = GUILayout;
using Options = GUILayoutOptions;

// A bare &G::Label names three functions, so a static_cast picks each overload by its signature,
// and a new overload needs its own entry. Functions with a single form are passed without a cast.
Managed::Class* const s_GUILayout =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "GUILayout")
        .Method<&G::Width>("Width")
        .Method<&G::Height>("Height")
        .Method<&G::ExpandWidth>("ExpandWidth")
        .Method<&G::ExpandHeight>("ExpandHeight")
        .Method<static_cast<void (*)(Managed::String*, Options*)>(&G::Label)>("Label")
        .Method<static_cast<void (*)(Managed::String*, GUIStyle*, Options*)>(&G::Label)>("Label")
        .Method<static_cast<void (*)(GUIContent*, GUIStyle*, Options*)>(&G::Label)>("Label")
        .Method<&G::DoLabel>("DoLabel")
        .Method<static_cast<bool (*)(Managed::String*, GUIStyle*, Options*)>(&G::Button)>("Button")
        .Method<static_cast<bool (*)(GUIContent*, GUIStyle*, Options*)>(&G::Button)>("Button")
        .Method<&G::DoButton>("DoButton")
        .Method<&G::Space>("Space")
        .Method<&G::FlexibleSpace>("FlexibleSpace")
        .Method<static_cast<void (*)(Options*)>(&G::BeginHorizontal)>("BeginHorizontal")
        .Method<static_cast<void (*)(GUIStyle*, Options*)>(&G::BeginHorizontal)>("BeginHorizontal")
        .Method<static_cast<void (*)(GUIContent*, GUIStyle*, Options*)>(&G::BeginHorizontal)>("BeginHorizontal")
        .Method<&G::EndHorizontal>("EndHorizontal")
        .Method<static_cast<void (*)(Rect, GUIStyle*)>(&G::BeginArea)>("BeginArea")
        .Method<static_cast<void (*)(Rect, GUIContent*, GUIStyle*)>(&G::BeginArea)>("BeginArea")
        .Method<&G::EndArea>("EndArea")
        .Method<static_cast<Vector2 (*)(Vector2, Options*)>(&G::BeginScrollView)>("BeginScrollView")
        .Method<static_cast<Vector2 (*)(Vector2, bool, bool, GUIStyle*, GUIStyle*, GUIStyle*, Options*)>(
            &G::BeginScrollView)>("BeginScrollView")
        .Method<static_cast<void (*)()>(&G::EndScrollView)>("EndScrollView")
        .Method<static_cast<void (*)(bool)>(&G::EndScrollView)>("EndScrollView")
        .Register();
} // namespace
} // namespace VorlaEngine
