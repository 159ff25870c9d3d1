#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUILayoutGroup.h"
#include "ScriptAPI/Engine/GUI/GUIScriptChecks.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

#include <algorithm>
#include <cstdio>

namespace VorlaEngine
{
using GUIChecks::Checked;
using GUIChecks::CurrentEvent;

namespace
{
using GroupStack = Managed::Stack<GUILayoutGroup*>;

GroupStack& Stack(GenericStack* stack)
{
    return *reinterpret_cast<GroupStack*>(stack);
}

GUILayoutGroup* Peek(GenericStack* stack)
{
    GroupStack& groups = Stack(stack);
    if (groups.Count() == 0)
    {
        Managed::RaiseInvalidOperation("Stack empty.");
    }
    return static_cast<GUILayoutGroup**>(groups.m_Items->Data())[groups.Count() - 1];
}

GUILayoutGroup* Pop(GenericStack* stack)
{
    GroupStack& groups = Stack(stack);
    if (groups.Count() == 0)
    {
        Managed::RaiseInvalidOperation("Stack empty.");
    }
    return groups.Pop();
}

void Push(GenericStack* stack, GUILayoutGroup* group)
{
    Stack(stack).Push(group);
}

GenericStack* NewStack()
{
    return reinterpret_cast<GenericStack*>(Managed::NewObject(Managed::ClassOf<GenericStack>()));
}

EventType CurrentType()
{
    Event* current = Event::get_current();
    if (current == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return current->get_type();
}

bool IsLayoutOrUsed(EventType type)
{
    return type == EventType::Layout || type == EventType::Used;
}

GUILayoutGroup* AsGroup(GUILayoutEntry* entry)
{
    if (entry != nullptr && !Managed::IsInstanceOf(entry->AsObject(), Managed::ClassOf<GUILayoutGroup>()))
    {
        char message[256];
        std::snprintf(message, sizeof(message), ScriptTexts::kGUILayoutNotAGroupFormat,
                      static_cast<int32_t>(CurrentType()));
        Managed::RaiseArgument(message);
    }
    if (entry == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return static_cast<GUILayoutGroup*>(entry);
}

// A fresh root and windows group for the cache and the working set, in the layout event.
void StartTree(LayoutCache& cache, GUIStyle* style, int32_t windowID, GUILayoutOptions* options)
{
    GUILayoutGroup* root = GUILayoutGroup::New();
    if (style != nullptr)
    {
        root->set_style(style);
        root->windowID = windowID;
        if (options != nullptr)
        {
            root->ApplyOptions(options);
        }
    }
    LayoutCache& working = *GUILayoutUtility::Current();
    cache.topLevel = working.topLevel = root;
    Managed::ListClear(&Stack(cache.layoutGroups));
    Push(cache.layoutGroups, root);
    GUILayoutGroup* windows = GUILayoutGroup::New();
    cache.windows = working.windows = windows;
}
} // namespace

void LayoutCache::Construct(LayoutCache* self)
{
    self->topLevel = GUILayoutGroup::New();
    self->layoutGroups = NewStack();
    self->windows = GUILayoutGroup::New();
    Push(self->layoutGroups, self->topLevel);
}

LayoutCache* LayoutCache::New()
{
    auto* cache = reinterpret_cast<LayoutCache*>(Managed::NewObject(Managed::ClassOf<LayoutCache>()));
    Construct(cache);
    return cache;
}

LayoutCache* GUILayoutUtility::Current()
{
    if (current == nullptr)
    {
        storedLayouts = Managed::NewDictionary<int32_t, LayoutCache*>();
        storedWindows = Managed::NewDictionary<int32_t, LayoutCache*>();
        current = LayoutCache::New();
    }
    return current;
}

GUILayoutGroup* GUILayoutUtility::TopLevel()
{
    return Current()->topLevel;
}

LayoutCache* GUILayoutUtility::SelectIDList(int32_t instanceID, bool isWindow)
{
    LayoutCache& working = *Current();
    CacheTable* table = isWindow ? storedWindows : storedLayouts;
    LayoutCache** found = table->Find(instanceID);
    LayoutCache* cache = found != nullptr ? *found : nullptr;
    if (cache == nullptr)
    {
        cache = LayoutCache::New();
        table->Set(instanceID, cache);
    }
    working.topLevel = cache->topLevel;
    working.layoutGroups = cache->layoutGroups;
    working.windows = cache->windows;
    return cache;
}

void GUILayoutUtility::Begin(int32_t instanceID)
{
    LayoutCache* cache = SelectIDList(instanceID, false);
    if (CurrentType() == EventType::Layout)
    {
        StartTree(*cache, nullptr, -1, nullptr);
    }
}

void GUILayoutUtility::BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutOptions* options)
{
    LayoutCache* cache = SelectIDList(windowID, true);
    if (CurrentType() == EventType::Layout)
    {
        if (style == nullptr)
        {
            Managed::RaiseNullReference();
        }
        StartTree(*cache, style, windowID, options);
    }
}

void GUILayoutUtility::Layout()
{
    LayoutCache& working = *Current();
    GUILayoutGroup* top = working.topLevel;
    if (top->windowID == -1)
    {
        top->CalcWidth();
        top->SetHorizontal(0.0f, std::min(static_cast<float>(Screen::get_width()), top->maxWidth));
        top->CalcHeight();
        top->SetVertical(0.0f, std::min(static_cast<float>(Screen::get_height()), top->maxHeight));
    }
    else
    {
        LayoutSingleGroup(top);
    }
    LayoutFreeGroup(working.windows);
}

void GUILayoutUtility::LayoutFromEditorWindow()
{
    LayoutCache& working = *Current();
    GUILayoutGroup* top = working.topLevel;
    top->CalcWidth();
    top->SetHorizontal(0.0f, static_cast<float>(Screen::get_width()));
    top->CalcHeight();
    top->SetVertical(0.0f, static_cast<float>(Screen::get_height()));
    LayoutFreeGroup(working.windows);
}

void GUILayoutUtility::LayoutFreeGroup(GUILayoutGroup* toplevel)
{
    for (int32_t i = 0; i < toplevel->entries->Count(); ++i)
    {
        GUILayoutEntry* child = (*toplevel->entries)[i];
        if (child != nullptr && !Managed::IsInstanceOf(child->AsObject(), Managed::ClassOf<GUILayoutGroup>()))
        {
            Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                           "A free layout group holds an entry that is not a group.");
        }
        if (child == nullptr)
        {
            Managed::RaiseNullReference();
        }
        LayoutSingleGroup(static_cast<GUILayoutGroup*>(child));
    }
    toplevel->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(GUILayoutGroup* group)
{
    float low = group->minWidth;
    float high = group->maxWidth;
    group->CalcWidth();
    group->SetHorizontal(group->rect.x(), Mathf::Clamp(group->maxWidth, low, high));
    low = group->minHeight;
    high = group->maxHeight;
    group->CalcHeight();
    group->SetVertical(group->rect.y(), Mathf::Clamp(group->maxHeight, low, high));
}

GUILayoutGroup* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, GUILayoutOptions* options,
                                                   Managed::Class* layoutType)
{
    LayoutCache& working = *Current();
    GUILayoutGroup* group = nullptr;
    if (IsLayoutOrUsed(CurrentType()))
    {
        group = CreateGUILayoutGroupInstanceOfType(layoutType);
        group->set_style(style);
        if (options != nullptr)
        {
            group->ApplyOptions(options);
        }
        working.topLevel->Add(group);
    }
    else
    {
        group = AsGroup(working.topLevel->GetNext());
        group->ResetCursor();
    }
    Push(working.layoutGroups, group);
    working.topLevel = group;
    return group;
}

void GUILayoutUtility::EndLayoutGroup()
{
    LayoutCache& working = *Current();
    Pop(working.layoutGroups);
    working.topLevel = Peek(working.layoutGroups);
}

GUILayoutGroup* GUILayoutUtility::BeginLayoutArea(GUIStyle* style, Managed::Class* layoutType)
{
    LayoutCache& working = *Current();
    GUILayoutGroup* group = nullptr;
    if (IsLayoutOrUsed(CurrentType()))
    {
        group = CreateGUILayoutGroupInstanceOfType(layoutType);
        group->set_style(style);
        working.windows->Add(group);
    }
    else
    {
        group = AsGroup(working.windows->GetNext());
        group->ResetCursor();
    }
    Push(working.layoutGroups, group);
    working.topLevel = group;
    return group;
}

GUILayoutGroup* GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(Managed::Class* layoutType)
{
    if (layoutType == nullptr || !Managed::IsSubclassOf(layoutType, Managed::ClassOf<GUILayoutGroup>()))
    {
        Managed::RaiseArgument(ScriptTexts::kGUILayoutGroupTypeMessage);
    }
    Managed::Object* object = Managed::NewObject(layoutType);
    Managed::Object* exception = nullptr;
    Managed::RunConstructor(object, &exception);
    if (exception != nullptr)
    {
        Managed::Raise(exception);
    }
    return reinterpret_cast<GUILayoutGroup*>(object);
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    return DoGetRect(content, style, options);
}

Rect GUILayoutUtility::DoGetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    GUIUtility::CheckOnGUI();
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        if (style == nullptr)
        {
            Managed::RaiseNullReference();
        }
        if (style->get_isHeightDependantOnWidth())
        {
            TopLevel()->Add(GUIWordWrapSizer::New(style, content, options));
        }
        else
        {
            const Vector2 size = style->CalcSize(content);
            TopLevel()->Add(GUILayoutEntry::New(size.x, size.x, size.y, size.y, style, options));
        }
        return kDummyRect;
    }
    if (type == EventType::Used)
    {
        return kDummyRect;
    }
    return TopLevel()->GetNext()->rect;
}

Rect GUILayoutUtility::GetRect(float width, float height, GUIStyle* style, GUILayoutOptions* options)
{
    return DoGetRect(width, width, height, height, style, options);
}

Rect GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                 GUILayoutOptions* options)
{
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        TopLevel()->Add(GUILayoutEntry::New(minWidth, maxWidth, minHeight, maxHeight, style, options));
        return kDummyRect;
    }
    if (type == EventType::Used)
    {
        return kDummyRect;
    }
    return TopLevel()->GetNext()->rect;
}

GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    if (s_SpaceStyle == nullptr)
    {
        s_SpaceStyle = GUIStyle::New();
    }
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}

namespace
{
Managed::Class* const s_LayoutCache = Managed::ClassBuilder<LayoutCache>(kEngineImage, "VorlaEngine", "LayoutCache")
                                          .Field<&LayoutCache::topLevel>("topLevel")
                                          .Field<&LayoutCache::layoutGroups>("layoutGroups")
                                          .Field<&LayoutCache::windows>("windows")
                                          .Constructor<&LayoutCache::Construct>()
                                          .Register();

using L = GUILayoutUtility;
using Options = GUILayoutOptions;

Managed::Class* const s_GUILayoutUtility =
    Managed::ClassBuilder<L>(kEngineImage, "VorlaEngine", "GUILayoutUtility")
        .StaticField<L::CacheTable*>("storedLayouts", &L::storedLayouts, Managed::kFieldPrivate)
        .StaticField<L::CacheTable*>("storedWindows", &L::storedWindows, Managed::kFieldPrivate)
        .StaticField<LayoutCache*>("current", &L::current)
        .StaticField<GUIStyle*>("s_SpaceStyle", &L::s_SpaceStyle, Managed::kFieldPrivate)
        .Method<&L::SelectIDList>("SelectIDList")
        .Method<&L::Begin>("Begin")
        .Method<&L::BeginWindow>("BeginWindow")
        .Method<&L::Layout>("Layout")
        .Method<&L::LayoutFromEditorWindow>("LayoutFromEditorWindow")
        .Method<&L::LayoutFreeGroup>("LayoutFreeGroup")
        .Method<&L::LayoutSingleGroup>("LayoutSingleGroup")
        .Method<&L::EndLayoutGroup>("EndLayoutGroup")
        .Method<static_cast<Rect (*)(GUIContent*, GUIStyle*, Options*)>(&L::GetRect)>("GetRect")
        .Method<static_cast<Rect (*)(float, float, GUIStyle*, Options*)>(&L::GetRect)>("GetRect")
        .Method<static_cast<Rect (*)(GUIContent*, GUIStyle*, Options*)>(&L::DoGetRect)>("DoGetRect")
        .Method<static_cast<Rect (*)(float, float, float, float, GUIStyle*, Options*)>(&L::DoGetRect)>("DoGetRect")
        .Method<&L::get_spaceStyle>("get_spaceStyle")
        .Method<&L::EndGroup>("EndGroup")
        .Register();
} // namespace
} // namespace VorlaEngine
