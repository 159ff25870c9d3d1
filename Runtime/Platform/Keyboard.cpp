// The headless on-screen keyboard and the internal calls of VorlaEngine.TouchScreenKeyboard. The
// script object keeps its keyboard's address in its first field, zero when it has none.
#include "Runtime/Platform/Keyboard.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"

#include <atomic>

namespace
{
std::atomic<int32_t> s_KeyboardLiveCount{0};
bool s_KeyboardInputHidden = false;
} // namespace

Keyboard::Keyboard(const KeyboardArguments& arguments, std::string_view text, std::string_view placeholder)
    : m_Arguments(arguments)
    , m_Text(text.data(), text.size())
    , m_Placeholder(placeholder.data(), placeholder.size())
{
    s_KeyboardLiveCount.fetch_add(1, std::memory_order_relaxed);
}

Keyboard::~Keyboard()
{
    s_KeyboardLiveCount.fetch_sub(1, std::memory_order_relaxed);
}

int32_t Keyboard::GetLiveCount()
{
    return s_KeyboardLiveCount.load(std::memory_order_relaxed);
}

void SetKeyboardInputHidden(bool hidden)
{
    s_KeyboardInputHidden = hidden;
}

bool IsKeyboardInputHidden()
{
    return s_KeyboardInputHidden;
}

bool IsKeyboardVisible()
{
    return false;
}

namespace
{
Keyboard* KeyboardOf(ScriptingObjectPtr self)
{
    return static_cast<Keyboard*>(*FirstFieldOf(RaiseIfNull(self)));
}

void ReleaseKeyboard(void* keyboard)
{
    delete static_cast<Keyboard*>(keyboard);
}

EngineString KeyboardTextOf(ScriptingStringPtr text)
{
    return ScriptingStringArg(text).ToEngineString();
}

void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self, const KeyboardArguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr textPlaceholder)
{
    void** handle = FirstFieldOf(RaiseIfNull(self));
    KeyboardArguments options = *RaiseIfNull(arguments);
    // Booleans arrive as 0 or 1 from the script side; anything else counts as set.
    for (uint32_t* flag : {&options.autocorrection, &options.multiline, &options.secure, &options.alert})
    {
        *flag = *flag != 0 ? 1u : 0u;
    }
    Keyboard* previous = static_cast<Keyboard*>(*handle);
    *handle = new Keyboard(options, KeyboardTextOf(text), KeyboardTextOf(textPlaceholder));
    delete previous;
}

// Clears the handle before releasing, so a second call finds none. The collector's finalizer
// thread must not free engine records: there the release waits for the main thread.
void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    void** handle = FirstFieldOf(RaiseIfNull(self));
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
    const Keyboard* keyboard = KeyboardOf(self);
    const EngineString text = keyboard != nullptr ? keyboard->GetText() : EngineString();
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    if (Keyboard* keyboard = KeyboardOf(self))
    {
        keyboard->SetText(KeyboardTextOf(value));
    }
}

void TouchScreenKeyboard_set_hideInput(bool value)
{
    SetKeyboardInputHidden(value);
}

bool TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    const Keyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->IsActive();
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, bool value)
{
    if (Keyboard* keyboard = KeyboardOf(self))
    {
        keyboard->SetActive(value);
    }
}

bool TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    const Keyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->IsDone();
}

bool TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    const Keyboard* keyboard = KeyboardOf(self);
    return keyboard != nullptr && keyboard->WasCanceled();
}

bool TouchScreenKeyboard_get_visible()
{
    return IsKeyboardVisible();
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
