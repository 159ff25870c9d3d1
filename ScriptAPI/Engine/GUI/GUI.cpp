#include "ScriptAPI/Engine/GUI/GUI.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <string_view>

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_SetChanged("VorlaEngine.GUI::set_changed(System.Boolean)");
constinit Managed::InternalCallSite
    s_DoLabel("VorlaEngine.GUI::INTERNAL_CALL_DoLabel(VorlaEngine.Rect&,VorlaEngine.GUIContent,System.IntPtr)");
constinit Managed::InternalCallSite
    s_DoButton("VorlaEngine.GUI::INTERNAL_CALL_DoButton(VorlaEngine.Rect&,VorlaEngine.GUIContent,System.IntPtr)");
constinit Managed::InternalCallSite s_SetNextControlName("VorlaEngine.GUI::SetNextControlName(System.String)");
constinit Managed::InternalCallSite s_FocusControl("VorlaEngine.GUI::FocusControl(System.String)");
constinit Managed::InternalCallSite s_UsePageScrollbars("VorlaEngine.GUI::get_usePageScrollbars()");
constinit Managed::InternalCallSite s_RepaintEditorWindow("VorlaEngine.GUI::InternalRepaintEditorWindow()");
constinit Managed::InternalCallSite s_ClipPush("VorlaEngine.GUIClip::INTERNAL_CALL_Push(VorlaEngine.Rect&,"
                                               "VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Boolean)");
constinit Managed::InternalCallSite s_ClipPop("VorlaEngine.GUIClip::Pop()");

// The control-id hints: fixed names hashed over their UTF-16 units the way the runtime's strings
// hash, so the values never change between runs.
constexpr int32_t HintOf(std::string_view name)
{
    uint32_t hash = 5381;
    for (char unit : name)
    {
        hash = ((hash << 5) + hash) ^ static_cast<uint32_t>(static_cast<unsigned char>(unit));
    }
    return static_cast<int32_t>(hash & 0x7FFFFFFF);
}

Event& CurrentEvent()
{
    Event* event = Event::get_current();
    if (event == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *event;
}

GUIStyle& Checked(GUIStyle* style)
{
    if (style == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *style;
}

bool Contains(const Rect& rect, const Vector2& point)
{
    return point.x >= rect.x() && point.x < rect.x() + rect.width() && point.y >= rect.y() &&
           point.y < rect.y() + rect.height();
}
} // namespace

int32_t GUI::boxHash = HintOf("Box");
int32_t GUI::repeatButtonHash = HintOf("repeatButton");
int32_t GUI::sliderHash = HintOf("Slider");
int32_t GUI::beginGroupHash = HintOf("BeginGroup");
int32_t GUI::scrollviewHash = HintOf("scrollView");

void GUI::WindowFunction::Invoke(int32_t id)
{
    void* args[] = {&id};
    Managed::InvokeDelegate(this, args, 1);
}

GUISkin* GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin;
}

void GUI::set_skin(GUISkin* value)
{
    GUIUtility::CheckOnGUI();
    if (!Object::op_Implicit(value))
    {
        value = GUIUtility::GetDefaultSkin();
    }
    s_Skin = value;
    // Without a default skin resource there is nothing to make current.
    if (value != nullptr)
    {
        value->MakeCurrent();
    }
}

void GUI::set_changed(bool value)
{
    s_SetChanged.Get<void(bool)>()(value);
}

void GUI::Label(Rect position, Managed::String* text, GUIStyle* style)
{
    Label(position, GUIContent::Temp(text), style);
}

void GUI::Label(Rect position, GUIContent* content, GUIStyle* style)
{
    DoLabel(position, content, Checked(style).m_Ptr);
}

void GUI::DoLabel(Rect position, GUIContent* content, void* style)
{
    s_DoLabel.Get<void(const Rect&, GUIContent*, void*)>()(position, content, style);
}

void GUI::Box(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(boxHash, FocusType::Passive);
    if (CurrentEvent().get_type() == EventType::Repaint)
    {
        Checked(style).Draw(position, content, id);
    }
}

bool GUI::Button(Rect position, Managed::String* text)
{
    // The skin in effect is read without the guard; outside OnGUI there may be none at all.
    if (s_Skin == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return Button(position, GUIContent::Temp(text), s_Skin->m_button);
}

bool GUI::Button(Rect position, GUIContent* content, GUIStyle* style)
{
    return DoButton(position, content, Checked(style).m_Ptr);
}

bool GUI::DoButton(Rect position, GUIContent* content, void* style)
{
    return s_DoButton.Get<bool(const Rect&, GUIContent*, void*)>()(position, content, style);
}

bool GUI::DoRepeatButton(Rect position, GUIContent* content, GUIStyle* style, FocusType focusType)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(repeatButtonHash, focusType, position);
    Event& event = CurrentEvent();
    switch (event.GetTypeForControl(id))
    {
        case EventType::MouseDown:
            if (Contains(position, event.get_mousePosition()))
            {
                GUIUtility::set_hotControl(id);
                event.Use();
            }
            return false;
        case EventType::MouseUp:
            if (GUIUtility::get_hotControl() == id)
            {
                GUIUtility::set_hotControl(0);
                event.Use();
                return Contains(position, event.get_mousePosition());
            }
            return false;
        case EventType::Repaint:
            Checked(style).Draw(position, content, id);
            return GUIUtility::get_hotControl() == id && Contains(position, event.get_mousePosition());
        default:
            return false;
    }
}

void GUI::SetNextControlName(Managed::String* name)
{
    s_SetNextControlName.Get<void(Managed::String*)>()(name);
}

void GUI::FocusControl(Managed::String* name)
{
    s_FocusControl.Get<void(Managed::String*)>()(name);
}

bool GUI::get_usePageScrollbars()
{
    return s_UsePageScrollbars.Get<bool()>()();
}

void GUI::InternalRepaintEditorWindow()
{
    s_RepaintEditorWindow.Get<void()>()();
}

void GUI::BeginGroup(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(beginGroupHash, FocusType::Passive);
    if (content != GUIContent::get_none() || style != GUIStyle::get_none())
    {
        Event& event = CurrentEvent();
        if (event.get_type() == EventType::Repaint)
        {
            Checked(style).Draw(position, content, id);
        }
        else if (Contains(position, event.get_mousePosition()))
        {
            GUIUtility::set_mouseUsed(true);
        }
    }
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

void GUI::EndGroup()
{
    GUIClip::Pop();
}

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    s_ClipPush.Get<void(const Rect&, const Vector2&, const Vector2&, bool)>()(screenRect, scrollOffset, renderOffset,
                                                                              resetOffset);
}

void GUIClip::Pop()
{
    s_ClipPop.Get<void()>()();
}

namespace
{
Managed::Class* const s_WindowFunction = Managed::ClassHolder<GUI::WindowFunction>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "GUI/WindowFunction", {Managed::TypeSlot<int32_t>()});

using G = GUI;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_GUI = Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "GUI")
                                  .StaticField<GUISkin*>("s_Skin", &G::s_Skin, kPrivate)
                                  .StaticField<float>("scrollStepSize", &G::scrollStepSize, kPrivate)
                                  .StaticField<int32_t>("scrollControlID", &G::scrollControlID, kPrivate)
                                  .StaticField<int32_t>("hotTextField", &G::hotTextField, kPrivate)
                                  .StaticField<int32_t>("boxHash", &G::boxHash, kPrivate)
                                  .StaticField<int32_t>("repeatButtonHash", &G::repeatButtonHash, kPrivate)
                                  .StaticField<int32_t>("sliderHash", &G::sliderHash, kPrivate)
                                  .StaticField<int32_t>("beginGroupHash", &G::beginGroupHash, kPrivate)
                                  .StaticField<int32_t>("scrollviewHash", &G::scrollviewHash, kPrivate)
                                  .StaticField<double>("nextScrollStepTime", &G::nextScrollStepTime, kPrivate)
                                  .StaticField<int32_t>("scrollTroughSide", &G::scrollTroughSide, kPrivate)
                                  .Method<&G::get_skin>("get_skin")
                                  .Method<&G::set_skin>("set_skin")
                                  .Method<&G::set_changed>("set_changed")
                                  .Method<static_cast<void (*)(Rect, Managed::String*, GUIStyle*)>(&G::Label)>("Label")
                                  .Method<static_cast<void (*)(Rect, GUIContent*, GUIStyle*)>(&G::Label)>("Label")
                                  .Method<&G::DoLabel>("DoLabel")
                                  .Method<&G::Box>("Box")
                                  .Method<static_cast<bool (*)(Rect, Managed::String*)>(&G::Button)>("Button")
                                  .Method<static_cast<bool (*)(Rect, GUIContent*, GUIStyle*)>(&G::Button)>("Button")
                                  .Method<&G::DoButton>("DoButton")
                                  .Method<&G::DoRepeatButton>("DoRepeatButton")
                                  .Method<&G::SetNextControlName>("SetNextControlName")
                                  .Method<&G::FocusControl>("FocusControl")
                                  .Method<&G::get_usePageScrollbars>("get_usePageScrollbars")
                                  .Method<&G::InternalRepaintEditorWindow>("InternalRepaintEditorWindow")
                                  .Method<&G::BeginGroup>("BeginGroup")
                                  .Method<&G::EndGroup>("EndGroup")
                                  .Register();

Managed::Class* const s_GUIClip = Managed::ClassBuilder<GUIClip>(kEngineImage, "VorlaEngine", "GUIClip")
                                      .Method<&GUIClip::Push>("Push")
                                      .Method<&GUIClip::Pop>("Pop")
                                      .Register();
} // namespace
} // namespace VorlaEngine
