/*
 * Draws a one-line text field through the engine's immediate-mode GUI and, when asked, records
 * which named key went down. The static entry points go through Instance once Start has set it and
 * otherwise touch just the shared statics. Showing the field enables the behaviour and starts a
 * coroutine that holds the focus back until a held key is up. OnGUI then opens the keyboard,
 * copies its text into TextEntry and draws the field, leaving its results in statics for others to
 * read.
 */
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Input/KeyCodes.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"

#include <string>
#include <vector>

namespace Game
{
GUIWrapper* GUIWrapper::Instance = nullptr;
Managed::String* GUIWrapper::TextEntry = nullptr;
bool GUIWrapper::RetrieveTextWithReturn = false;
bool GUIWrapper::bDrawNewLevelTextInput = false;
bool GUIWrapper::bGetKeyPresses = false;
VorlaEngine::KeyCode GUIWrapper::LastKeyPressed = VorlaEngine::KeyCode::None;

namespace
{
// Counting starts at 1, so code 0 never enters the list, and codes with an empty name are left
// out. The vector comes first because the managed array needs its length when it is made.
Managed::ArrayOf<int32_t>* NamedKeyCodes()
{
    std::vector<int32_t> codes;
    for (int32_t code = 1; code < kKeyCodeCount; ++code)
    {
        if (!KeyToString(code).empty())
        {
            codes.push_back(code);
        }
    }
    auto* array = reinterpret_cast<Managed::ArrayOf<int32_t>*>(
        Managed::NewArray(Managed::ClassOf<int32_t>(), int32_t(codes.size())));
    for (size_t i = 0; i < codes.size(); ++i)
    {
        (*array)[int32_t(i)] = codes[i];
    }
    return array;
}
} // namespace

void GUIWrapper::Start()
{
    Instance = this;
    validKeyCodes = NamedKeyCodes();
}

void GUIWrapper::DrawNewLevelTextInput(bool b)
{
    // The scene sets no skin of its own, so the field's size follows the screen on the engine's default
    // skin, the one its drawing falls back to.
    if (Skin == nullptr)
    {
        Skin = VorlaEngine::GUIUtility::GetDefaultSkin();
    }
    if (Skin != nullptr && Skin->m_textField != nullptr)
    {
        // The cast drops the fraction: a screen fraction of 0.6 gives 14.4, so size 14.
        Skin->m_textField->set_fontSize(int32_t(MKMain::get_ScreenFraction() * 24.0f));
        // The field is a twentieth of the screen high: with two pixels above and below the text, the
        // scaled line fits it at every screen size, down to 640 x 360.
        Skin->m_textField->set_padding(VorlaEngine::RectOffset::New(3, 3, 2, 2));
    }
    bDrawNewLevelTextInput = b;
    // Enabled whichever value b has, so that after a hide OnGUI still runs and its else branch
    // closes the keyboard.
    set_enabled(true);
    // Must come before StartCoroutine: with the held key already up, the coroutine can run
    // straight to its end and set SetFocus, which a later clear would undo.
    SetFocus = false;
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(QuietCleanup().ToObject()));
    VorlaEngine::Input::ResetInputAxes();
}

// Replaces the typed text, so a caller that wants it must read TextEntry first. The behaviour
// stays enabled and RetrieveTextWithReturn keeps its value.
void GUIWrapper::TurnOff()
{
    bDrawNewLevelTextInput = false;
    TextEntry = Managed::NewString("");
    SetFocus = false;
    CloseKeyboard();
}

void GUIWrapper::CloseKeyboard()
{
    if (Keyboard != nullptr)
    {
        Keyboard->set_active(false);
        // OnGUI opens a keyboard only while this is null, so keeping the old one would leave the
        // next field without its own.
        Keyboard = nullptr;
    }
}

Managed::Coroutine GUIWrapper::QuietCleanup()
{
    while (VorlaEngine::Input::GetKeyInt(kHeldKey))
    {
        co_yield nullptr;
    }
    SetFocus = true;
}

void GUIWrapper::ShowTextInput(bool b)
{
    if (Instance != nullptr)
    {
        Instance->DrawNewLevelTextInput(b);
        return;
    }
    // No coroutine starts on this path, so SetFocus is left as it is; the flag alone makes OnGUI
    // draw the field later.
    bDrawNewLevelTextInput = b;
}

void GUIWrapper::CloseTextInput()
{
    if (Instance != nullptr)
    {
        Instance->TurnOff();
        return;
    }
    bDrawNewLevelTextInput = false;
    TextEntry = Managed::NewString("");
}

void GUIWrapper::SetKeyPolling(bool enabled)
{
    bGetKeyPresses = enabled;
    if (Instance != nullptr)
    {
        // Disabling stops OnGUI altogether, so a shown text field goes undrawn too until the
        // behaviour is enabled again.
        Instance->set_enabled(enabled);
    }
}

void GUIWrapper::OnGUI()
{
    VorlaEngine::GUI::set_skin(Skin);
    if (bDrawNewLevelTextInput)
    {
        VorlaEngine::Event* current = VorlaEngine::Event::get_current();
        if (current != nullptr && int32_t(current->get_keyCode()) == kReturnKey)
        {
            // OnGUI sets this and never clears it, so it stays true until its reader resets it.
            RetrieveTextWithReturn = true;
        }
        const float w = float(VorlaEngine::Screen::get_width());
        const float h = float(VorlaEngine::Screen::get_height());
        // The key is read again because it may go down after QuietCleanup has ended.
        const bool focus = SetFocus && !VorlaEngine::Input::GetKeyInt(kHeldKey);
        // OnGUI can run several times a frame; the null test keeps later passes from opening a
        // second keyboard.
        if (focus && Keyboard == nullptr)
        {
            Keyboard =
                VorlaEngine::TouchScreenKeyboard::Open(TextEntry != nullptr ? TextEntry : Managed::NewString(""),
                                                       VorlaEngine::TouchScreenKeyboardType::Default, false, false);
        }
        if (Keyboard != nullptr && Keyboard->get_active())
        {
            TextEntry = Keyboard->get_text();
        }
        VorlaEngine::GUI::SetNextControlName(Managed::NewString(kFieldName));
        // Centred on the screen: at 1280 x 720 the field is 422.4 x 36 with its corner at (428.8,
        // 342).
        TextEntry = VorlaEngine::GUI::TextField(VorlaEngine::Rect(0.335f * w, 0.475f * h, 0.33f * w, 0.05f * h),
                                                TextEntry != nullptr ? TextEntry : Managed::NewString(""));
        VorlaEngine::GUI::FocusControl(Managed::NewString(focus ? kFieldName : ""));
    }
    else
    {
        CloseKeyboard();
    }
    if (bGetKeyPresses)
    {
        PollKeyPresses();
    }
}

void GUIWrapper::PollKeyPresses()
{
    if (validKeyCodes == nullptr)
    {
        validKeyCodes = NamedKeyCodes();
    }
    // The lowest code wins: if listed codes 97 and 98 go down in one frame, 97 is stored and 98 is
    // passed over. With no key down, LastKeyPressed keeps its former value.
    for (int32_t i = 0; i < validKeyCodes->Length(); ++i)
    {
        const int32_t code = (*validKeyCodes)[i];
        if (VorlaEngine::Input::GetKeyDownInt(code))
        {
            VorlaEngine::Debug::Log(
                Managed::NewString("GUIWrapper: key " + std::string(KeyToString(code).c_str()) + " pressed"));
            LastKeyPressed = static_cast<VorlaEngine::KeyCode>(code);
            return;
        }
    }
}

// Has to cover each static of the class; one left out would carry its value into the next game.
void GUIWrapper::ResetStatics()
{
    Instance = nullptr;
    TextEntry = nullptr;
    RetrieveTextWithReturn = false;
    bDrawNewLevelTextInput = false;
    bGetKeyPresses = false;
    LastKeyPressed = VorlaEngine::KeyCode::None;
}

namespace
{
using W = GUIWrapper;

Managed::Class* const s_GUIWrapper = Managed::ClassBuilder<W>(kGameImage, "Game", "GUIWrapper")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .StaticField<W*>("Instance", &W::Instance)
                                         .Field<&W::Skin>("Skin")
                                         .StaticField<Managed::String*>("TextEntry", &W::TextEntry)
                                         .Field<&W::validKeyCodes>("validKeyCodes", Managed::kFieldPrivate)
                                         .StaticField<bool>("RetrieveTextWithReturn", &W::RetrieveTextWithReturn)
                                         .StaticField<bool>("bDrawNewLevelTextInput", &W::bDrawNewLevelTextInput)
                                         .StaticField<bool>("bGetKeyPresses", &W::bGetKeyPresses)
                                         .StaticField<VorlaEngine::KeyCode>("LastKeyPressed", &W::LastKeyPressed)
                                         .Field<&W::SetFocus>("SetFocus", Managed::kFieldPrivate)
                                         .Field<&W::Keyboard>("Keyboard", Managed::kFieldPrivate)
                                         .Method<&W::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&W::Update>("Update", Managed::kMethodPrivate)
                                         .Method<&W::OnGUI>("OnGUI", Managed::kMethodPrivate)
                                         .Method<&W::DrawNewLevelTextInput>("DrawNewLevelTextInput")
                                         .Method<&W::TurnOff>("TurnOff")
                                         .Register();

const GameStaticsReset s_GUIWrapperReset(&GUIWrapper::ResetStatics);
} // namespace
} // namespace Game
