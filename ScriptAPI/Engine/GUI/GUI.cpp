#include "ScriptAPI/Engine/GUI/GUI.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayout.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUI/GUIScriptChecks.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/SliderHandler.h"
#include "ScriptAPI/Engine/GUI/TextEditor.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace VorlaEngine
{
using GUIChecks::Checked;
using GUIChecks::CurrentEvent;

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

// The control-id hints: fixed names through a fixed string hash, so the values never change
// between runs; only the native control-id bookkeeping compares them.
constexpr int32_t HintOf(std::string_view name)
{
    uint32_t hash = 5381;
    for (char unit : name)
    {
        hash = ((hash << 5) + hash) ^ static_cast<uint32_t>(static_cast<unsigned char>(unit));
    }
    return static_cast<int32_t>(hash & 0x7FFFFFFF);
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
            if (position.Contains(event.get_mousePosition()))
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
                return position.Contains(event.get_mousePosition());
            }
            return false;
        case EventType::Repaint:
            Checked(style).Draw(position, content, id);
            return GUIUtility::get_hotControl() == id && position.Contains(event.get_mousePosition());
        default:
            return false;
    }
}

namespace
{
void CutToLength(GUIContent& content, int32_t maxLength)
{
    Managed::String* text = content.m_Text;
    if (maxLength >= 0 && text != nullptr && text->m_Length > maxLength)
    {
        content.m_Text = Managed::NewStringUtf16(text->Chars(), maxLength);
    }
}

} // namespace

Managed::String* GUI::TextField(Rect position, Managed::String* text)
{
    GUIContent* content = GUIContent::Temp(text);
    const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard, position);
    GUISkin* skin = get_skin();
    if (skin == nullptr)
    {
        Managed::RaiseNullReference();
    }
    DoTextField(position, id, content, false, -1, skin->m_textField, nullptr, 0);
    return content->m_Text;
}

void GUI::DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                      GUIStyle* style, Managed::String* secureText, char16_t maskChar)
{
    CutToLength(Checked(content), maxLength);
    GUIUtility::CheckOnGUI();
    TextEditor* editor = GUIUtility::GetStateObject<TextEditor>(id);
    editor->content->m_Text = content->m_Text;
    editor->SaveBackup();
    editor->position = position;
    editor->style = style;
    editor->multiline = multiline;
    editor->controlID = id;
    editor->isPasswordField = secureText != nullptr;
    editor->ClampPos();
    if (GUIUtility::get_keyboardControl() == id && CurrentEvent().get_type() != EventType::Layout)
    {
        editor->UpdateScrollOffsetIfNeeded();
    }
    HandleTextFieldEventForTouchscreen(position, id, content, multiline, maxLength, style, secureText, maskChar,
                                       editor);
}

void GUI::HandleTextFieldEventForTouchscreen(Rect position, int32_t id, GUIContent* content, bool multiline,
                                             int32_t maxLength, GUIStyle* style, Managed::String* secureText,
                                             char16_t maskChar, TextEditor* editor)
{
    Event& event = CurrentEvent();
    switch (event.get_type())
    {
        case EventType::MouseDown:
            if (position.Contains(event.get_mousePosition()))
            {
                GUIUtility::set_hotControl(id);
                if (hotTextField != -1 && hotTextField != id)
                {
                    GUIUtility::GetStateObject<TextEditor>(hotTextField)->keyboardOnScreen = nullptr;
                }
                hotTextField = id;
                if (GUIUtility::get_keyboardControl() != id)
                {
                    GUIUtility::set_keyboardControl(id);
                }
                editor->keyboardOnScreen =
                    TouchScreenKeyboard::Open(secureText != nullptr ? secureText : content->m_Text,
                                              TouchScreenKeyboardType::Default, true, multiline, secureText != nullptr);
                event.Use();
            }
            break;
        case EventType::Repaint:
        {
            if (editor->keyboardOnScreen != nullptr)
            {
                content->m_Text = editor->keyboardOnScreen->get_text();
                CutToLength(*content, maxLength);
                if (editor->keyboardOnScreen->get_done())
                {
                    editor->keyboardOnScreen = nullptr;
                    set_changed(true);
                }
            }
            Managed::String* clear = content->m_Text;
            if (secureText != nullptr)
            {
                content->m_Text = PasswordFieldGetStrToShow(clear, maskChar);
            }
            Checked(style).Draw(position, content, id, false);
            content->m_Text = clear;
            break;
        }
        default:
            break;
    }
}

Managed::String* GUI::PasswordFieldGetStrToShow(Managed::String* password, char16_t maskChar)
{
    Event* event = Event::get_current();
    const EventType type = event != nullptr ? event->get_type() : EventType::Layout;
    if (password == nullptr || (type != EventType::Repaint && type != EventType::MouseDown))
    {
        return password;
    }
    const std::u16string mask(size_t(password->m_Length), maskChar);
    return Managed::NewStringUtf16(mask.data(), int32_t(mask.size()));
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

void GUI::CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                             float height, GUIStyle* style)
{
    GUILayoutUtility::SelectIDList(id, true);
    GUISkin* previous = get_skin();
    if (CurrentEvent().get_type() == EventType::Layout)
    {
        GUILayoutOptions* options = nullptr;
        if (forceRect != 0)
        {
            options = reinterpret_cast<GUILayoutOptions*>(Managed::NewArray(Managed::ClassOf<GUILayoutOption>(), 2));
            (*options)[0] = GUILayout::Width(width);
            (*options)[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    set_skin(skin);
    if (func == nullptr)
    {
        Managed::RaiseNullReference();
    }
    func->Invoke(id);
    if (CurrentEvent().get_type() == EventType::Layout)
    {
        GUILayoutUtility::Layout();
    }
    set_skin(previous);
}

float GUI::Slider(Rect position, float value, float size, float start, float end, GUIStyle* slider, GUIStyle* thumb,
                  bool horiz, int32_t id)
{
    GUIUtility::CheckOnGUI();
    SliderHandler handler(position, value, size, start, end, slider, thumb, horiz, id);
    return handler.Handle();
}

namespace
{
// The part styles of a scrollbar: its own style's name with these endings.
constexpr const char* kThumbSuffix = "thumb";
constexpr const char* kLeftButtonSuffix = "leftbutton";
constexpr const char* kRightButtonSuffix = "rightbutton";
constexpr const char* kUpButtonSuffix = "upbutton";
constexpr const char* kDownButtonSuffix = "downbutton";

GUIStyle* PartStyle(GUISkin& skin, GUIStyle& bar, const char* suffix)
{
    return skin.GetStyle(Managed::NewString(Managed::ToUtf8(bar.get_name()) + suffix));
}

float ScrollbarWithParts(Rect position, float value, float size, float low, float high, GUIStyle* style, bool horiz)
{
    GUISkin* skin = GUI::get_skin();
    if (skin == nullptr)
    {
        Managed::RaiseNullReference();
    }
    GUIStyle& bar = Checked(style);
    GUIStyle* thumb = PartStyle(*skin, bar, kThumbSuffix);
    GUIStyle* first = PartStyle(*skin, bar, horiz ? kLeftButtonSuffix : kUpButtonSuffix);
    GUIStyle* second = PartStyle(*skin, bar, horiz ? kRightButtonSuffix : kDownButtonSuffix);
    return GUI::Scroller(position, value, size, low, high, style, thumb, first, second, horiz);
}

GenericStack* ScrollViewStates()
{
    if (GUI::s_ScrollViewStates == nullptr)
    {
        GUI::s_ScrollViewStates = reinterpret_cast<GenericStack*>(Managed::NewObject(Managed::ClassOf<GenericStack>()));
    }
    return GUI::s_ScrollViewStates;
}

Managed::Stack<GUI::ScrollViewState*>& StateStack()
{
    return *reinterpret_cast<Managed::Stack<GUI::ScrollViewState*>*>(ScrollViewStates());
}

} // namespace

float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                               GUIStyle* style)
{
    return ScrollbarWithParts(position, value, size, leftValue, rightValue, style, true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle* style)
{
    return ScrollbarWithParts(position, value, size, topValue, bottomValue, style, false);
}

float GUI::Scroller(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle* slider,
                    GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton, bool horiz)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(sliderHash, FocusType::Passive, position);
    GUIStyle& first = Checked(leftButton);
    GUIStyle& second = Checked(rightButton);
    Rect trough;
    Rect firstRect;
    Rect secondRect;
    if (horiz)
    {
        trough = Rect(position.x() + first.get_fixedWidth(), position.y(),
                      position.width() - first.get_fixedWidth() - second.get_fixedWidth(), position.height());
        firstRect = Rect(position.x(), position.y(), first.get_fixedWidth(), position.height());
        secondRect = Rect(position.x() + position.width() - second.get_fixedWidth(), position.y(),
                          second.get_fixedWidth(), position.height());
    }
    else
    {
        trough = Rect(position.x(), position.y() + first.get_fixedHeight(), position.width(),
                      position.height() - first.get_fixedHeight() - second.get_fixedHeight());
        firstRect = Rect(position.x(), position.y(), position.width(), first.get_fixedHeight());
        secondRect = Rect(position.x(), position.y() + position.height() - second.get_fixedHeight(), position.width(),
                          second.get_fixedHeight());
    }
    value = Slider(trough, value, size, leftValue, rightValue, slider, thumb, horiz, id);
    const bool wasMouseUp = CurrentEvent().get_type() == EventType::MouseUp;
    if (ScrollerRepeatButton(id, firstRect, leftButton))
    {
        value -= scrollStepSize * (leftValue < rightValue ? 1.0f : -1.0f);
    }
    if (ScrollerRepeatButton(id, secondRect, rightButton))
    {
        value += scrollStepSize * (leftValue < rightValue ? 1.0f : -1.0f);
    }
    if (wasMouseUp && CurrentEvent().get_type() == EventType::Used)
    {
        scrollControlID = 0;
    }
    return leftValue < rightValue ? Mathf::Clamp(value, leftValue, rightValue - size)
                                  : Mathf::Clamp(value, rightValue, leftValue - size);
}

bool GUI::ScrollerRepeatButton(int32_t scrollerID, Rect rect, GUIStyle* style)
{
    if (!DoRepeatButton(rect, GUIContent::get_none(), style, FocusType::Passive))
    {
        return false;
    }
    const bool firstPress = scrollControlID != scrollerID;
    scrollControlID = scrollerID;
    bool step = false;
    const double now = GUIRealtimeMilliseconds();
    if (firstPress)
    {
        step = true;
        nextScrollStepTime = now + 250.0;
    }
    else if (now >= nextScrollStepTime)
    {
        step = true;
        nextScrollStepTime = now + 30.0;
    }
    if (CurrentEvent().get_type() == EventType::Repaint)
    {
        InternalRepaintEditorWindow();
    }
    return step;
}

Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                             bool alwaysShowVertical, GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                             GUIStyle* background)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(scrollviewHash, FocusType::Passive);
    auto* state = GUIUtility::GetStateObject<ScrollViewState>(id);
    if (state->apply)
    {
        scrollPosition = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    state->scrollPosition = scrollPosition;
    state->viewRect = viewRect;
    state->visibleRect = Rect(viewRect.x(), viewRect.y(), position.width(), position.height());
    StateStack().Push(state);
    Rect clip = position;
    Event& event = CurrentEvent();
    const EventType type = event.get_type();
    GUIStyle* const none = GUIStyle::get_none();
    if (type == EventType::Layout)
    {
        for (int32_t hint :
             {sliderHash, repeatButtonHash, repeatButtonHash, sliderHash, repeatButtonHash, repeatButtonHash})
        {
            GUIUtility::GetControlID(hint, FocusType::Passive);
        }
    }
    else if (type != EventType::Used)
    {
        GUIStyle& hBar = Checked(horizontalScrollbar);
        GUIStyle& vBar = Checked(verticalScrollbar);
        const float hRoom = hBar.get_fixedHeight() + static_cast<float>(hBar.get_margin()->get_top());
        const float vRoom = vBar.get_fixedWidth() + static_cast<float>(vBar.get_margin()->get_left());
        bool needsHorizontal = alwaysShowHorizontal || viewRect.width() > position.width();
        if (needsHorizontal)
        {
            state->visibleRect.set_height(position.height() - hBar.get_fixedHeight() +
                                          static_cast<float>(hBar.get_margin()->get_top()));
            clip.set_height(position.height() - hRoom);
        }
        const bool needsVertical = alwaysShowVertical || viewRect.height() > clip.height();
        if (needsVertical)
        {
            state->visibleRect.set_width(position.width() - vBar.get_fixedWidth() +
                                         static_cast<float>(vBar.get_margin()->get_left()));
            clip.set_width(position.width() - vRoom);
            if (!needsHorizontal && viewRect.width() > clip.width())
            {
                needsHorizontal = true;
                state->visibleRect.set_height(position.height() - hBar.get_fixedHeight() +
                                              static_cast<float>(hBar.get_margin()->get_top()));
                clip.set_height(clip.height() - hRoom);
            }
        }
        if (type == EventType::Repaint && background != none)
        {
            Checked(background)
                .Draw(position, position.Contains(event.get_mousePosition()), false, needsHorizontal && needsVertical,
                      false);
        }
        if (needsHorizontal && horizontalScrollbar != none)
        {
            scrollPosition.x =
                HorizontalScrollbar(Rect(position.x(), position.y() + position.height() - hBar.get_fixedHeight(),
                                         clip.width(), hBar.get_fixedHeight()),
                                    scrollPosition.x, clip.width(), 0.0f, viewRect.width(), horizontalScrollbar);
        }
        else
        {
            GUIUtility::GetControlID(sliderHash, FocusType::Passive);
            GUIUtility::GetControlID(repeatButtonHash, FocusType::Passive);
            GUIUtility::GetControlID(repeatButtonHash, FocusType::Passive);
            scrollPosition.x =
                horizontalScrollbar != none
                    ? 0.0f
                    : Mathf::Clamp(scrollPosition.x, 0.0f, std::max(viewRect.width() - position.width(), 0.0f));
        }
        if (needsVertical && verticalScrollbar != none)
        {
            scrollPosition.y =
                VerticalScrollbar(Rect(clip.x() + clip.width() + static_cast<float>(vBar.get_margin()->get_left()),
                                       clip.y(), vBar.get_fixedWidth(), clip.height()),
                                  scrollPosition.y, clip.height(), 0.0f, viewRect.height(), verticalScrollbar);
        }
        else
        {
            GUIUtility::GetControlID(sliderHash, FocusType::Passive);
            GUIUtility::GetControlID(repeatButtonHash, FocusType::Passive);
            GUIUtility::GetControlID(repeatButtonHash, FocusType::Passive);
            scrollPosition.y =
                verticalScrollbar != none
                    ? 0.0f
                    : Mathf::Clamp(scrollPosition.y, 0.0f, std::max(viewRect.height() - position.height(), 0.0f));
        }
    }
    GUIClip::Push(clip,
                  Vector2(std::round(-scrollPosition.x - viewRect.x()), std::round(-scrollPosition.y - viewRect.y())),
                  Vector2(0.0f, 0.0f), false);
    return scrollPosition;
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    Managed::Stack<ScrollViewState*>& states = StateStack();
    if (states.Count() == 0)
    {
        Managed::RaiseInvalidOperation("Stack empty.");
    }
    ScrollViewState* state = static_cast<ScrollViewState**>(states.m_Items->Data())[states.Count() - 1];
    GUIUtility::CheckOnGUI();
    GUIClip::Pop();
    states.Pop();
    Event& event = CurrentEvent();
    if (handleScrollWheel && event.get_type() == EventType::ScrollWheel &&
        state->position.Contains(event.get_mousePosition()))
    {
        const Vector2 delta = event.get_delta();
        state->scrollPosition.x = Mathf::Clamp(state->scrollPosition.x + delta.x * 20.0f, 0.0f,
                                               state->viewRect.width() - state->visibleRect.width());
        state->scrollPosition.y = Mathf::Clamp(state->scrollPosition.y + delta.y * 20.0f, 0.0f,
                                               state->viewRect.height() - state->visibleRect.height());
        state->apply = true;
        event.Use();
    }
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
        else if (position.Contains(event.get_mousePosition()))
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
                                  .Method<&G::TextField>("TextField")
                                  .Method<&G::DoTextField>("DoTextField")
                                  .Method<&G::HandleTextFieldEventForTouchscreen>("HandleTextFieldEventForTouchscreen")
                                  .Method<&G::PasswordFieldGetStrToShow>("PasswordFieldGetStrToShow")
                                  .Method<&G::SetNextControlName>("SetNextControlName")
                                  .Method<&G::FocusControl>("FocusControl")
                                  .Method<&G::get_usePageScrollbars>("get_usePageScrollbars")
                                  .Method<&G::InternalRepaintEditorWindow>("InternalRepaintEditorWindow")
                                  .StaticField<GenericStack*>("s_ScrollViewStates", &G::s_ScrollViewStates, kPrivate)
                                  .Method<&G::Slider>("Slider")
                                  .Method<&G::HorizontalScrollbar>("HorizontalScrollbar")
                                  .Method<&G::VerticalScrollbar>("VerticalScrollbar")
                                  .Method<&G::Scroller>("Scroller")
                                  .Method<&G::ScrollerRepeatButton>("ScrollerRepeatButton")
                                  .Method<&G::BeginScrollView>("BeginScrollView")
                                  .Method<&G::EndScrollView>("EndScrollView")
                                  .Method<&G::CallWindowDelegate>("CallWindowDelegate")
                                  .Method<&G::BeginGroup>("BeginGroup")
                                  .Method<&G::EndGroup>("EndGroup")
                                  .Register();

using SV = GUI::ScrollViewState;

Managed::Class* const s_ScrollViewState = Managed::ClassBuilder<SV>(kEngineImage, "VorlaEngine", "GUI/ScrollViewState")
                                              .Field<&SV::position>("position")
                                              .Field<&SV::visibleRect>("visibleRect")
                                              .Field<&SV::viewRect>("viewRect")
                                              .Field<&SV::scrollPosition>("scrollPosition")
                                              .Field<&SV::apply>("apply")
                                              .Constructor<&SV::Construct>()
                                              .Register();

Managed::Class* const s_GUIClip = Managed::ClassBuilder<GUIClip>(kEngineImage, "VorlaEngine", "GUIClip")
                                      .Method<&GUIClip::Push>("Push")
                                      .Method<&GUIClip::Pop>("Pop")
                                      .Register();
} // namespace
} // namespace VorlaEngine
