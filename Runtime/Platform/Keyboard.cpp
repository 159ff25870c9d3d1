// The on-screen keyboard's function table, its script records and the internal calls of
// VorlaEngine.TouchScreenKeyboard. The script object keeps its record's address in its first field
// (`m_Ptr`), zero when it has none.
#include "Runtime/Platform/Keyboard.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"

#include <atomic>

namespace
{
std::atomic<int32_t> s_KeyboardLiveCount{0};
OnScreenKeyboardFunctions s_KeyboardFunctions;

// No keyboard stays open across a level change.
const bool s_KeyboardLevelCloseInstalled = []
{
    GetLevelLoaderHooks().hideOnScreenKeyboard = &NativeTouchScreenKeyboard::Close;
    return true;
}();
} // namespace

void SetOnScreenKeyboardFunctions(const OnScreenKeyboardFunctions& functions)
{
    s_KeyboardFunctions = functions;
}

void OpenOnScreenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                          const char* text, const char* placeholder)
{
    if (s_KeyboardFunctions.open != nullptr)
    {
        s_KeyboardFunctions.open(keyboardType, autocorrection, multiline, secure, alert, text,
                                 placeholder != nullptr ? placeholder : "");
    }
}

void CloseOnScreenKeyboard()
{
    if (s_KeyboardFunctions.close != nullptr)
    {
        s_KeyboardFunctions.close();
    }
}

void SetOnScreenKeyboardText(const char* text)
{
    if (s_KeyboardFunctions.setText != nullptr)
    {
        s_KeyboardFunctions.setText(text != nullptr ? text : "");
    }
}

EngineString GetOnScreenKeyboardText()
{
    std::string text;
    if (s_KeyboardFunctions.getText != nullptr)
    {
        s_KeyboardFunctions.getText(text);
    }
    return EngineString(text.data(), text.size());
}

bool OnScreenKeyboardActive()
{
    return s_KeyboardFunctions.active != nullptr && s_KeyboardFunctions.active();
}

bool OnScreenKeyboardDone()
{
    return s_KeyboardFunctions.done != nullptr && s_KeyboardFunctions.done();
}

bool OnScreenKeyboardCanceled()
{
    return s_KeyboardFunctions.canceled != nullptr && s_KeyboardFunctions.canceled();
}

void SetOnScreenKeyboardInputHidden(bool hidden)
{
    if (s_KeyboardFunctions.setInputHidden != nullptr)
    {
        s_KeyboardFunctions.setInputHidden(hidden);
    }
}

NativeTouchScreenKeyboard::NativeTouchScreenKeyboard(const TouchScreenKeyboardArguments& arguments, const char* text,
                                                     const char* placeholderText)
    : keyboardType(int32_t(arguments.keyboardType))
    , placeholder(placeholderText != nullptr ? placeholderText : "")
    , autocorrection(arguments.autocorrection != 0)
    , multiline(arguments.multiline != 0)
    , secure(arguments.secure != 0)
    , alert(arguments.alert != 0)
{
    s_KeyboardLiveCount.fetch_add(1, std::memory_order_relaxed);
    OpenOnScreenKeyboard(keyboardType, autocorrection, multiline, secure, alert, text, placeholder.c_str());
}

NativeTouchScreenKeyboard::~NativeTouchScreenKeyboard()
{
    s_KeyboardLiveCount.fetch_sub(1, std::memory_order_relaxed);
}

void NativeTouchScreenKeyboard::SetActive(bool active) const
{
    if (active)
    {
        OpenOnScreenKeyboard(keyboardType, autocorrection, multiline, secure, alert, nullptr, placeholder.c_str());
    }
    else
    {
        CloseOnScreenKeyboard();
    }
}

int32_t NativeTouchScreenKeyboard::GetLiveCount()
{
    return s_KeyboardLiveCount.load(std::memory_order_relaxed);
}

namespace
{
// Null for a null object as for one whose record is gone: the calls then do nothing.
NativeTouchScreenKeyboard* KeyboardOf(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<NativeTouchScreenKeyboard*>(*FirstFieldOf(self)) : nullptr;
}

void ReleaseKeyboard(void* keyboard)
{
    delete static_cast<NativeTouchScreenKeyboard*>(keyboard);
}

EngineString KeyboardTextOf(ScriptingStringPtr text)
{
    return ScriptingStringArg(text).ToEngineString();
}

void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
                                                   const TouchScreenKeyboardArguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr textPlaceholder)
{
    void** handle = FirstFieldOf(RaiseIfNull(self));
    const TouchScreenKeyboardArguments options = *RaiseIfNull(arguments);
    const EngineString initial = KeyboardTextOf(text);
    const EngineString placeholder = KeyboardTextOf(textPlaceholder);
    NativeTouchScreenKeyboard* previous = static_cast<NativeTouchScreenKeyboard*>(*handle);
    *handle = new NativeTouchScreenKeyboard(options, initial.c_str(), placeholder.c_str());
    delete previous;
}

// Clears the handle before releasing, so a second call finds none. The collector's finalizer
// thread must not free engine records: there the release waits for the main thread.
void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        return;
    }
    void** handle = FirstFieldOf(self);
    void* keyboard = *handle;
    if (keyboard == nullptr)
    {
        return;
    }
    *handle = nullptr;
    if (CurrentThreadIsMainThread())
    {
        ReleaseKeyboard(keyboard);
    }
    else
    {
        QueueMainThreadRelease(&ReleaseKeyboard, keyboard);
    }
}

ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    const NativeTouchScreenKeyboard* keyboard = KeyboardOf(self);
    const EngineString text = keyboard != nullptr ? keyboard->GetText() : EngineString();
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    if (const NativeTouchScreenKeyboard* keyboard = KeyboardOf(self))
    {
        keyboard->SetText(KeyboardTextOf(value).c_str());
    }
}

void TouchScreenKeyboard_set_hideInput(bool value)
{
    NativeTouchScreenKeyboard::SetInputHidden(value);
}

bool TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    const NativeTouchScreenKeyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->IsActive();
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, bool value)
{
    if (const NativeTouchScreenKeyboard* keyboard = KeyboardOf(self))
    {
        keyboard->SetActive(value);
    }
}

bool TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    const NativeTouchScreenKeyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->IsDone();
}

bool TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    const NativeTouchScreenKeyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->WasCanceled();
}

bool TouchScreenKeyboard_get_visible()
{
    // Visible and active read the same flag.
    return OnScreenKeyboardActive();
}

InternalCallRegistration
    s_KeyboardConstruct("VorlaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                        &TouchScreenKeyboard_InternalConstructorHelper);
InternalCallRegistration s_KeyboardDestroy("VorlaEngine.TouchScreenKeyboard::Destroy", &TouchScreenKeyboard_Destroy);
InternalCallRegistration s_KeyboardGetText("VorlaEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_get_text);
InternalCallRegistration s_KeyboardSetText("VorlaEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_set_text);
InternalCallRegistration s_KeyboardHideInput("VorlaEngine.TouchScreenKeyboard::set_hideInput",
                                             &TouchScreenKeyboard_set_hideInput);
InternalCallRegistration s_KeyboardGetActive("VorlaEngine.TouchScreenKeyboard::get_active",
                                             &TouchScreenKeyboard_get_active);
InternalCallRegistration s_KeyboardSetActive("VorlaEngine.TouchScreenKeyboard::set_active",
                                             &TouchScreenKeyboard_set_active);
InternalCallRegistration s_KeyboardDone("VorlaEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_get_done);
InternalCallRegistration s_KeyboardCanceled("VorlaEngine.TouchScreenKeyboard::get_wasCanceled",
                                            &TouchScreenKeyboard_get_wasCanceled);
InternalCallRegistration s_KeyboardVisible("VorlaEngine.TouchScreenKeyboard::get_visible",
                                           &TouchScreenKeyboard_get_visible);
} // namespace
