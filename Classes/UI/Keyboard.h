#pragma once

#include "Platform/Application/AppKitText.h"

#include <cstdint>
#include <string>

class VorlaView;

// A show request, passed by address to `show`.
struct KeyboardShowParams
{
    const char* text = nullptr; // null: empty
    const char* placeholder = "";
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

// The one on-screen keyboard controller: a one-line text field in a toolbar and a multi-line text
// view above it, placed over the system keyboard as its notifications report, with the flags the
// engine polls. Made once at launch. Main thread.
class KeyboardDelegate final : public VorlaKit::TextFieldDelegate
{
public:
    // Makes the instance; a second call reports and does nothing.
    static void Initialize();
    // The instance, made when there is none.
    static KeyboardDelegate* Instance();
    static bool HasInstance();
    static void StartReorientation();
    static void FinishReorientation();

    // A second instance reports "You can have only one instance of KeyboardDelegate".
    KeyboardDelegate();
    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void show(const KeyboardShowParams* params);
    void showUI(uint64_t request);
    void hide();
    void updateInputHidden();
    void positionInput(const VorlaKit::Rect& keyboard, float x, float y);
    VorlaKit::Rect queryArea() const;
    std::string getText() const;
    void setText(const std::string& text);
    void setTextWorkaround(VorlaKit::TextInput& input, const std::string& text);
    void shouldHideInput(bool request);
    bool isInputViewStillEditing() const;

    bool active() const { return _active; }

    bool done() const { return _done; }

    bool canceled() const { return _canceled; }

    void keyboardDidShow(const VorlaKit::KeyboardNotificationInfo* info);
    void keyboardWillHide(const VorlaKit::KeyboardNotificationInfo* info);
    void keyboardDidChangeFrame(const VorlaKit::KeyboardNotificationInfo* info);
    void textInputDone();
    void textInputCancel();
    bool TextFieldShouldReturn(VorlaKit::TextField& field) override;

    // The views, for the shell's tests.
    const VorlaKit::TextView& GetTextView() const { return textView; }

    const VorlaKit::TextField& GetTextField() const { return textField; }

    const VorlaKit::Toolbar& GetToolbar() const { return toolbar; }

    // Where the views go: the engine's rendering view unless a test names another.
    static void SetRenderingViewSource(VorlaKit::View* (*source)());

    // The function interface's requested input-hidden value and its changed flag.
    static bool requestedInputHidden;
    static bool inputHiddenChanged;

private:
    VorlaKit::TextInput* inputView = nullptr;
    VorlaKit::TextView textView;
    VorlaKit::TextField textField;
    VorlaKit::Toolbar toolbar;
    VorlaKit::Rect _area;
    VorlaKit::BarButtonItem fieldItem;
    VorlaKit::BarButtonItem doneItem;
    VorlaKit::BarButtonItem cancelItem;
    std::vector<const VorlaKit::BarButtonItem*> viewToolbarItems;
    std::vector<const VorlaKit::BarButtonItem*> fieldToolbarItems;
    std::string initialText;
    int64_t keyboardType = 0;
    bool multiline = false;
    bool _inputHidden = false;
    bool _active = false;
    bool _done = false;
    bool _canceled = false;
    // Each show numbers its request; a deferred showUI of an earlier one does nothing.
    uint64_t m_Request = 0;
    bool m_Registered = false;
};
