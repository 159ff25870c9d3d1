#pragma once

#include "Platform/Application/AppKitViews.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Our application kit's text entry: text fields, text views and toolbars (their properties stored
// as set; the kit draws only the GL layer, so none of them is drawn), one first responder that
// typed text and text keys go to, and the system keyboard's notifications, posted synchronously when
// an input becomes or resigns first responder. Key codes are the engine's. Main thread.
namespace VorlaKit
{
struct Rect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;
};

// Posted with the first responder as object and a KeyboardNotificationInfo as user info.
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidChangeFrameNotification;

struct KeyboardNotificationInfo
{
    Rect frameEnd; // window points
};

// The keyboard's height in points (216 unless the player says otherwise); its frame spans the key
// window's width at the window's bottom, clamped to the window.
void SetKeyboardHeight(double height);
Rect KeyboardFrameInWindow();

class TextInput : public View
{
public:
    using View::View;
    ~TextInput() override;

    virtual bool IsMultiline() const = 0;

    // The first responder gets typed text; becoming it shows the keyboard, resigning hides it.
    bool BecomeFirstResponder();
    void ResignFirstResponder();
    bool IsFirstResponder() const;

    // Committed text; the composition is kept apart until committed.
    std::string text;
    std::string markedText;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int64_t returnKeyType = 0;
    bool secureTextEntry = false;
    double fontSize = 0;
    // Ctrl+Return stands in for the toolbar's Done button, Escape for Cancel.
    std::function<void()> doneShortcut;
    std::function<void()> cancelShortcut;
};

class TextField;

class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool TextFieldShouldReturn(TextField&) { return true; }
};

class TextField final : public TextInput
{
public:
    using TextInput::TextInput;

    bool IsMultiline() const override { return false; }

    std::string placeholder;
    int32_t borderStyle = 0;
    int32_t clearButtonMode = 0;
    TextFieldDelegate* delegate = nullptr;
};

class TextView final : public TextInput
{
public:
    using TextInput::TextInput;

    bool IsMultiline() const override { return true; }
};

// A toolbar item: a custom view, or a system item (0 Done, 1 Cancel) with its action.
struct BarButtonItem
{
    View* customView = nullptr;
    int32_t systemItem = -1;
    std::function<void()> action;
};

class Toolbar final : public View
{
public:
    using View::View;

    // Borrowed.
    std::vector<const BarButtonItem*> items;
};

TextInput* GetFirstResponder();

// Whether the text is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUTF8(std::string_view text);
// The text's valid UTF-8 sequences, in order; every other byte is left out.
std::string DropInvalidUTF8(std::string_view text);

// Typed input for the first responder; each answers false when there is none, so the event goes
// on to the engine. Committed text that is not valid UTF-8 is dropped whole.
bool DeliverTypedText(std::string_view utf8);
bool DeliverEditingText(std::string_view utf8);
// A key press: Backspace removes the last whole character, Return asks a field's delegate or breaks
// a text view's line, Ctrl+Return is Done and Escape Cancel; other keys only stay from the engine.
bool DeliverTextKey(int32_t key, bool control);
} // namespace VorlaKit
