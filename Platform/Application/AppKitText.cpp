/*
 * Keeps track of the one text input that has the focus and edits its text as typed characters,
 * compositions and keys are delivered. Gaining or losing focus also posts the notifications of a
 * system keyboard, with a frame worked out from the key window. The focus is a single global
 * pointer shared by all the functions here and guarded by no lock. Text is checked to be valid
 * UTF-8 before it is stored, which lets Backspace find the start of a character by its byte
 * pattern.
 */
#include "Platform/Application/AppKitText.h"

#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitNotifications.h"

#include <algorithm>

namespace VorlaKit
{
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyEscape = 27;
// The engine's code for the keypad's Enter, the same number that kSdlKeys gives SDLK_KP_ENTER.
constexpr int32_t kKeyKeypadEnter = 271;

// Borrowed, null when nothing has the focus; the input's destructor clears it so that it never
// dangles.
TextInput* g_FirstResponder = nullptr;
double g_KeyboardHeight = 216.0;

// Without an application or a key window the size is a default Size.
Size KeyWindowSize()
{
    Application* application = Application::Shared();
    const Window* window = application != nullptr ? application->GetKeyWindow() : nullptr;
    return window != nullptr ? window->GetBounds() : Size{};
}

void PostKeyboard(const char* name, const TextInput& input, const Rect& frame)
{
    // Lives on this stack frame, so an observer must copy what it needs and not keep the pointer.
    KeyboardNotificationInfo info;
    info.frameEnd = frame;
    NotificationCenter::Default().Post(name, &input, &info);
}

// The length of the UTF-8 sequence at `text[i]`, 0 when it is not a valid one.
size_t SequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k)
    {
        return static_cast<uint8_t>(text[k]);
    };
    const uint8_t lead = byte(i);
    if (lead < 0x80)
    {
        return 1;
    }
    size_t length = 0;
    uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        value = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        value = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        value = lead & 0x07;
    }
    else
    {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this test also keeps the loop
    // below inside the view.
    if (i + length > text.size())
    {
        return 0;
    }
    for (size_t k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
        {
            return 0;
        }
        // Each continuation byte adds six bits. E2 82 AC starts with 2, then gives 0x82, then
        // 0x20AC, the euro sign, with length 3.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest value that needs each length, indexed by length. C0 80 decodes to 0, below the
    // 0x80 for two bytes, so this overlong form is refused.
    static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    {
        return 0;
    }
    return length;
}
} // namespace

void SetKeyboardHeight(double height)
{
    // A negative height counts as 0. No notification is posted, even if an input has the focus.
    g_KeyboardHeight = std::max(0.0, height);
}

Rect KeyboardFrameInWindow()
{
    const Size window = KeyWindowSize();
    // With a window of 800 by 600 and a height of 216 the frame starts at y 384. In a window only
    // 100 high the keyboard is cut to 100 and starts at 0.
    const double height = std::min(g_KeyboardHeight, window.height);
    return Rect{0, window.height - height, window.width, height};
}

TextInput::~TextInput()
{
    // Drops the focus without posting the keyboard's hide notifications.
    if (g_FirstResponder == this)
    {
        g_FirstResponder = nullptr;
    }
}

bool TextInput::BecomeFirstResponder()
{
    if (g_FirstResponder == this)
    {
        return true;
    }
    if (g_FirstResponder != nullptr)
    {
        // The old input resigns first, so observers see its keyboard hide before the new one
        // shows.
        g_FirstResponder->ResignFirstResponder();
    }
    // Set before posting, so an observer that asks for the first responder gets this input.
    g_FirstResponder = this;
    const Rect frame = KeyboardFrameInWindow();
    PostKeyboard(kKeyboardDidChangeFrameNotification, *this, frame);
    PostKeyboard(kKeyboardDidShowNotification, *this, frame);
    return true;
}

void TextInput::ResignFirstResponder()
{
    if (g_FirstResponder != this)
    {
        return;
    }
    // Cleared before posting, so a handler that calls ResignFirstResponder again returns at once
    // instead of recursing.
    g_FirstResponder = nullptr;
    // An unfinished composition is thrown away, not added to the text.
    markedText.clear();
    Rect frame = KeyboardFrameInWindow();
    PostKeyboard(kKeyboardWillHideNotification, *this, frame);
    // Below the window.
    frame.y = KeyWindowSize().height;
    PostKeyboard(kKeyboardDidChangeFrameNotification, *this, frame);
}

bool TextInput::IsFirstResponder() const
{
    return g_FirstResponder == this;
}

TextInput* GetFirstResponder()
{
    return g_FirstResponder;
}

// Empty text is valid.
bool IsValidUTF8(std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = SequenceLength(text, i);
        if (length == 0)
        {
            return false;
        }
        i += length;
    }
    return true;
}

std::string DropInvalidUTF8(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = SequenceLength(text, i);
        if (length == 0)
        {
            // Skips one byte only and tries again at the next, so good text after a bad byte is
            // kept: 61 FF 62 becomes "ab".
            ++i;
            continue;
        }
        kept.append(text.substr(i, length));
        i += length;
    }
    return kept;
}

bool DeliverTypedText(std::string_view utf8)
{
    TextInput* input = g_FirstResponder;
    if (input == nullptr)
    {
        return false;
    }
    // Committed text ends the composition, even when the text itself is then refused. The answer
    // is still true, since an input took the event.
    input->markedText.clear();
    if (IsValidUTF8(utf8))
    {
        input->text.append(utf8);
    }
    return true;
}

bool DeliverEditingText(std::string_view utf8)
{
    TextInput* input = g_FirstResponder;
    if (input == nullptr)
    {
        return false;
    }
    // Replaces the composition, as each event carries all of it. Invalid text empties it.
    input->markedText.assign(IsValidUTF8(utf8) ? utf8 : std::string_view());
    return true;
}

bool DeliverTextKey(int32_t key, bool control)
{
    TextInput* input = g_FirstResponder;
    if (input == nullptr)
    {
        return false;
    }
    // Removes one code point: for C3 A9 the loop pops A9, whose top bits are 10, and the next step
    // pops the lead byte C3. Empty text stays empty.
    if (key == kKeyBackspace)
    {
        std::string& text = input->text;
        // The whole last character: its continuation bytes, then its lead byte.
        while (!text.empty() && (static_cast<uint8_t>(text.back()) & 0xC0) == 0x80)
        {
            text.pop_back();
        }
        if (!text.empty())
        {
            text.pop_back();
        }
    }
    else if ((key == kKeyReturn || key == kKeyKeypadEnter) && control)
    {
        // Tested ahead of plain Return, so with Ctrl held no line break is added, even when there
        // is no shortcut.
        if (input->doneShortcut)
        {
            // A copy: the handler may resign the input and clear its shortcuts.
            const std::function<void()> done = input->doneShortcut;
            done();
        }
    }
    else if (key == kKeyReturn || key == kKeyKeypadEnter)
    {
        if (input->IsMultiline())
        {
            input->text.push_back('\n');
        }
        else if (TextField* field = static_cast<TextField*>(input); field->delegate != nullptr)
        {
            // The cast above relies on an input that is not multiline being a TextField. Nothing
            // touches the field after this call.
            field->delegate->TextFieldShouldReturn(*field);
        }
    }
    else if (key == kKeyEscape)
    {
        if (input->cancelShortcut)
        {
            const std::function<void()> cancel = input->cancelShortcut;
            cancel();
        }
    }
    // Reached for keys that did nothing too, which keeps them from the engine while an input has
    // the focus.
    return true;
}
} // namespace VorlaKit
