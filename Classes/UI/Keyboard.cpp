/*
 * Drives the on-screen keyboard for the engine: a static initialiser puts functions into the
 * engine's keyboard table and the shell's steps, and these act on one delegate that holds the
 * toolbar, the single-line field and the multi-line view. show prepares the input and posts showUI
 * to the main queue; the keyboard's notifications then place the bar and the input, and hide ends
 * the session. The flags _active, _done and _canceled carry the session's state back to the
 * engine. A request number ties each posted showUI to its show.
 */
#include "Classes/UI/Keyboard.h"

#include "Classes/ShellState.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/VorlaAppControllerViewHandling.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Platform/TouchPool.h"

#include <algorithm>

// The script's wish to hide the input is static, so it can be set before a keyboard exists and
// outlasts each session.
bool KeyboardDelegate::requestedInputHidden = false;
bool KeyboardDelegate::inputHiddenChanged = false;

namespace
{
// Lives until the process ends and is never destroyed: the notification centre it observes may
// be gone first.
KeyboardDelegate* g_KeyboardInstance = nullptr;
// The delegate that claimed the single slot in its constructor. It is kept apart from
// g_KeyboardInstance, which only Initialize and Instance set, so a delegate built directly is
// noticed too.
KeyboardDelegate* g_KeyboardCreated = nullptr;

VorlaKit::View* DefaultRenderingView()
{
    return VorlaGetRenderingView();
}

// Called afresh at each use, so a new source takes effect without a reset.
VorlaKit::View* (*g_KeyboardRenderingView)() = &DefaultRenderingView;

// The script's keyboard types are the platform's, in the same order.
constexpr int64_t kKeyboardTypes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
// Autocorrection true is the platform's "no autocorrection" (1); alert true the alert appearance.
constexpr int64_t kFlagValues[2] = {0, 1};
// The kit shows no status bar.
constexpr float kStatusBarHeight = 0.0f;
constexpr float kToolbarHeight = 48.0f;

void SetFrame(VorlaKit::View& view, float x, float y, float width, float height)
{
    view.SetOrigin({x, y});
    view.SetBounds({width, height});
}

VorlaKit::Rect FrameOf(const VorlaKit::View& view)
{
    return {view.GetOrigin().x, view.GetOrigin().y, view.GetBounds().width, view.GetBounds().height};
}

// The keyboard's end frame, from window points into the rendering view's.
bool KeyboardFrameInRenderingView(const VorlaKit::KeyboardNotificationInfo* info, VorlaKit::Rect& frame,
                                  double& viewHeight)
{
    VorlaKit::View* view = g_KeyboardRenderingView();
    if (info == nullptr || view == nullptr)
    {
        return false;
    }
    // Only the origin is converted; the size is taken over as the notification gives it.
    const VorlaKit::Point origin = view->ConvertFromWindow({info->frameEnd.x, info->frameEnd.y});
    frame = {origin.x, origin.y, info->frameEnd.width, info->frameEnd.height};
    viewHeight = view->GetBounds().height;
    return true;
}

// The parameters live on this stack frame although showUI runs later; that works because show
// copies what it needs before it returns.
void OpenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    KeyboardShowParams params;
    params.text = text;
    params.placeholder = placeholder != nullptr ? placeholder : "";
    // A type outside the table is the default keyboard.
    params.keyboardType = keyboardType >= 0 && keyboardType < 8 ? kKeyboardTypes[keyboardType] : 0;
    params.autocorrectionType = kFlagValues[autocorrection ? 1 : 0];
    params.keyboardAppearance = kFlagValues[alert ? 1 : 0];
    params.multiline = multiline;
    params.secure = secure;
    KeyboardDelegate::Instance()->show(&params);
}

// The controller fills the engine's keyboard table and the shell's keyboard seams.
const bool g_KeyboardDelegateInstalled = []
{
    OnScreenKeyboardFunctions functions;
    functions.open = &OpenKeyboard;
    functions.close = []
    {
        // Instance() would make a keyboard, so closing and the state queries ask HasInstance
        // first; setText and getText do create one.
        if (KeyboardDelegate::HasInstance())
        {
            KeyboardDelegate::Instance()->hide();
        }
    };
    functions.setText = [](const char* text)
    {
        KeyboardDelegate::Instance()->setText(text != nullptr ? text : "");
    };
    functions.getText = [](std::string& text)
    {
        text = KeyboardDelegate::Instance()->getText();
    };
    functions.active = []
    {
        return KeyboardDelegate::HasInstance() && KeyboardDelegate::Instance()->active();
    };
    functions.done = []
    {
        return KeyboardDelegate::HasInstance() && KeyboardDelegate::Instance()->done();
    };
    functions.canceled = []
    {
        return KeyboardDelegate::HasInstance() && KeyboardDelegate::Instance()->canceled();
    };
    functions.setInputHidden = [](bool hidden)
    {
        // With no active keyboard the wish is just stored, and the next show reads it.
        KeyboardDelegate::requestedInputHidden = hidden;
        KeyboardDelegate::inputHiddenChanged = true;
        if (KeyboardDelegate::HasInstance() && KeyboardDelegate::Instance()->active())
        {
            KeyboardDelegate::Instance()->updateInputHidden();
        }
    };
    SetOnScreenKeyboardFunctions(functions);
    ShellViewEngine& shell = GetShellViewEngine();
    shell.initKeyboard = &KeyboardDelegate::Initialize;
    shell.startReorientation = &KeyboardDelegate::StartReorientation;
    shell.finishReorientation = &KeyboardDelegate::FinishReorientation;
    return true;
}();
} // namespace

void KeyboardDelegate::SetRenderingViewSource(VorlaKit::View* (*source)())
{
    g_KeyboardRenderingView = source != nullptr ? source : &DefaultRenderingView;
}

void KeyboardDelegate::Initialize()
{
    // A keyboard made earlier by Instance, for example through getText, counts as well; the
    // existing one is kept.
    if (g_KeyboardInstance != nullptr)
    {
        AssertString("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    g_KeyboardInstance = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (g_KeyboardInstance == nullptr)
    {
        g_KeyboardInstance = new KeyboardDelegate();
    }
    return g_KeyboardInstance;
}

bool KeyboardDelegate::HasInstance()
{
    return g_KeyboardInstance != nullptr;
}

KeyboardDelegate::KeyboardDelegate()
{
    // The first delegate takes the slot. m_Registered tells the destructor whether this object
    // holds it, so a second one going away does not clear the first one's claim.
    if (g_KeyboardCreated != nullptr)
    {
        AssertString("You can have only one instance of KeyboardDelegate");
    }
    else
    {
        g_KeyboardCreated = this;
        m_Registered = true;
    }
    SetFrame(textView, 0, 480, 480, 30);
    textView.fontSize = 18;
    textView.hidden = true;
    SetFrame(textField, 0, 0, 120, 30);
    textField.delegate = this;
    textField.borderStyle = 3;
    textField.fontSize = 20;
    textField.clearButtonMode = 1;
    SetFrame(toolbar, 0, 160, 320, 64);
    toolbar.hidden = true;
    SetTouchViewPolicy(&toolbar, TouchesIgnored);
    fieldItem.customView = &textField;
    doneItem.systemItem = 0;
    doneItem.action = [this]
    {
        textInputDone();
    };
    cancelItem.systemItem = 1;
    cancelItem.action = [this]
    {
        textInputCancel();
    };
    viewToolbarItems = {&doneItem, &cancelItem};
    // The single-line field sits inside the toolbar as fieldItem, so it is added, moved and
    // removed with the bar. The multi-line view is a subview of its own and has to be handled
    // beside it.
    fieldToolbarItems = {&fieldItem, &doneItem, &cancelItem};
    for (VorlaKit::TextInput* input :
         {static_cast<VorlaKit::TextInput*>(&textView), static_cast<VorlaKit::TextInput*>(&textField)})
    {
        input->doneShortcut = doneItem.action;
        input->cancelShortcut = cancelItem.action;
    }
    VorlaKit::NotificationCenter& center = VorlaKit::NotificationCenter::Default();
    // The observers capture this, so the destructor has to remove them before the object is gone.
    center.AddObserver(this, VorlaKit::kKeyboardDidShowNotification,
                       [this](const VorlaKit::Notification& note)
                       { keyboardDidShow(static_cast<const VorlaKit::KeyboardNotificationInfo*>(note.userInfo)); });
    center.AddObserver(this, VorlaKit::kKeyboardWillHideNotification,
                       [this](const VorlaKit::Notification& note)
                       { keyboardWillHide(static_cast<const VorlaKit::KeyboardNotificationInfo*>(note.userInfo)); });
    center.AddObserver(
        this, VorlaKit::kKeyboardDidChangeFrameNotification,
        [this](const VorlaKit::Notification& note)
        { keyboardDidChangeFrame(static_cast<const VorlaKit::KeyboardNotificationInfo*>(note.userInfo)); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    VorlaKit::NotificationCenter::Default().RemoveObserver(this);
    if (m_Registered)
    {
        ClearTouchViewPolicy(&toolbar);
        g_KeyboardCreated = nullptr;
    }
}

void KeyboardDelegate::show(const KeyboardShowParams* params)
{
    // hide must come before the new values are stored: it uses the old multiline and inputView to
    // withdraw the old input, and it sets _done, which is cleared below.
    if (_active)
    {
        hide();
    }
    // Outside text: the input keeps valid UTF-8 only.
    initialText = VorlaKit::DropInvalidUTF8(params->text != nullptr ? params->text : "");
    multiline = params->multiline;
    keyboardType = params->keyboardType;
    VorlaKit::TextInput& input = multiline ? static_cast<VorlaKit::TextInput&>(textView) : textField;
    if (!multiline)
    {
        textField.placeholder = VorlaKit::DropInvalidUTF8(params->placeholder != nullptr ? params->placeholder : "");
    }
    input.text = initialText;
    input.keyboardType = params->keyboardType;
    input.autocorrectionType = params->autocorrectionType;
    input.secureTextEntry = params->secure;
    input.keyboardAppearance = params->keyboardAppearance;
    inputView = &input;
    toolbar.items = multiline ? viewToolbarItems : fieldToolbarItems;
    shouldHideInput(requestedInputHidden);
    toolbar.hidden = true;
    _done = false;
    _canceled = false;
    _active = true;
    // Example: show posts showUI(1), hide raises m_Request to 2, and when the queue runs showUI(1)
    // it finds 1 != 2 and returns. _active is already true at this point, before anything is
    // visible.
    const uint64_t request = ++m_Request;
    VorlaKit::MainQueue::Main().Post([this, request] { showUI(request); });
}

void KeyboardDelegate::showUI(uint64_t request)
{
    // A hide or a later show came first: this request is closed.
    if (request != m_Request || inputView == nullptr)
    {
        return;
    }
    VorlaKit::View* view = g_KeyboardRenderingView();
    if (view != nullptr)
    {
        view->AddSubview(&toolbar);
        if (multiline)
        {
            view->AddSubview(inputView);
        }
    }
    inputView->BecomeFirstResponder();
}

void KeyboardDelegate::keyboardDidShow(const VorlaKit::KeyboardNotificationInfo* info)
{
    VorlaKit::Rect frame;
    double viewHeight = 0;
    // Nothing here sets inputView back to null, so null means that show has not run yet.
    if (inputView == nullptr || !KeyboardFrameInRenderingView(info, frame, viewHeight))
    {
        return;
    }
    positionInput(frame, float(frame.x), float(frame.y));
    _active = true;
}

void KeyboardDelegate::keyboardDidChangeFrame(const VorlaKit::KeyboardNotificationInfo* info)
{
    // Set before the frame is looked at, so it holds even when the frame cannot be worked out; the
    // branch for a keyboard that left the screen decides it anew.
    _active = true;
    VorlaKit::Rect frame;
    double viewHeight = 0;
    if (!KeyboardFrameInRenderingView(info, frame, viewHeight))
    {
        return;
    }
    // In a view 720 high, a keyboard 216 high stands at y = 504; at 720 or more it lies below the
    // edge.
    if (frame.y >= viewHeight)
    {
        // The keyboard left the screen.
        _active = isInputViewStillEditing();
        toolbar.hidden = true;
        textView.hidden = true;
    }
    else
    {
        positionInput(frame, float(frame.x), float(frame.y));
    }
}

void KeyboardDelegate::keyboardWillHide(const VorlaKit::KeyboardNotificationInfo*)
{
    _area = VorlaKit::Rect{};
    if (inputView != nullptr)
    {
        toolbar.hidden = true;
        textView.hidden = true;
        _active = isInputViewStillEditing();
    }
}

void KeyboardDelegate::hide()
{
    // A showUI still waiting belongs to this request: it must not bring the input back.
    ++m_Request;
    keyboardWillHide(nullptr);
    if (inputView != nullptr)
    {
        inputView->ResignFirstResponder();
        if (multiline)
        {
            inputView->RemoveFromSuperview();
        }
    }
    toolbar.RemoveFromSuperview();
    // Set for a cancelled session too, so a reader has to ask canceled as well to tell the two
    // endings apart.
    _done = true;
}

// For a keyboard at y = 504 and 1280 wide, the bar gets y = 504 - 48 = 456. With several lines at
// 160 dpi, h is 100 and the text view spans 356 to 456; with one line the field becomes 1280 - 54
// - 100 = 1126 wide and keeps its height.
void KeyboardDelegate::positionInput(const VorlaKit::Rect& keyboard, float x, float y)
{
    const float width = float(keyboard.width);
    if (multiline)
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        const float dpi = screen != nullptr ? screen->GetDPI() : -1.0f;
        const float h = dpi > 300.0f ? 75.0f : 100.0f;
        SetFrame(toolbar, 0, y - kToolbarHeight, width, kToolbarHeight);
        if (inputView != nullptr)
        {
            SetFrame(*inputView, 0, y - kToolbarHeight - h, width, h);
        }
    }
    else
    {
        const float s = float(static_cast<unsigned>(kStatusBarHeight));
        SetFrame(toolbar, 0, y - kToolbarHeight - s, width, kToolbarHeight);
        textField.SetBounds({width - 54.0f - 100.0f, textField.GetBounds().height});
    }
    _area = {x, y, width, float(keyboard.height)};
    // Comes last, because this is what can show the bar and the input, by now in their new place.
    updateInputHidden();
}

void KeyboardDelegate::updateInputHidden()
{
    if (inputHiddenChanged)
    {
        shouldHideInput(requestedInputHidden);
        inputHiddenChanged = false;
    }
    textField.returnKeyType = _inputHidden ? 9 : 0;
    toolbar.hidden = _inputHidden;
    if (inputView != nullptr)
    {
        inputView->hidden = _inputHidden;
    }
}

void KeyboardDelegate::shouldHideInput(bool request)
{
    // The number and phone pads always show their input.
    const bool hideable =
        keyboardType == 0 || keyboardType == 1 || keyboardType == 2 || keyboardType == 3 || keyboardType == 7;
    // keyboardType must be current when this runs, which is why show stores it first. With type 4
    // a request of true still gives false, so the input stays visible.
    _inputHidden = request && hideable;
}

VorlaKit::Rect KeyboardDelegate::queryArea() const
{
    if (toolbar.hidden)
    {
        return _area;
    }
    // The smallest rectangle around both: keyboard (0, 504, 1280, 216) and bar (0, 456, 1280, 48)
    // give top 456 and bottom 720, so (0, 456, 1280, 264). The multi-line view above the bar is
    // not counted.
    const VorlaKit::Rect bar = FrameOf(toolbar);
    const double left = std::min(_area.x, bar.x);
    const double top = std::min(_area.y, bar.y);
    const double right = std::max(_area.x + _area.width, bar.x + bar.width);
    const double bottom = std::max(_area.y + _area.height, bar.y + bar.height);
    return {left, top, right - left, bottom - top};
}

std::string KeyboardDelegate::getText() const
{
    // initialText is the text given to show, and setText does not change it, so a cancel also
    // undoes what the script has set since.
    if (_canceled)
    {
        return initialText;
    }
    return multiline ? textView.text : textField.text;
}

void KeyboardDelegate::setText(const std::string& text)
{
    VorlaKit::TextInput& input = multiline ? static_cast<VorlaKit::TextInput&>(textView) : textField;
    const std::string& version = VorlaKit::GetCurrentDevice().systemVersion;
    // True for 7.x versions alone, such as 7.1. The plain assignment below runs for them too and
    // gives the same text.
    if (VorlaKit::SystemVersionAtLeast(version.c_str(), "7.0") &&
        !VorlaKit::SystemVersionAtLeast(version.c_str(), "8.0"))
    {
        setTextWorkaround(input, text);
    }
    input.text = VorlaKit::DropInvalidUTF8(text);
}

void KeyboardDelegate::setTextWorkaround(VorlaKit::TextInput& input, const std::string& text)
{
    // The whole document selected, then the text inserted over it.
    input.markedText.clear();
    input.text = VorlaKit::DropInvalidUTF8(text);
}

bool KeyboardDelegate::isInputViewStillEditing() const
{
    return inputView != nullptr && inputView->IsFirstResponder();
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // hide leaves _canceled alone, so getText answers with the initial text from here until the
    // next show.
    _canceled = true;
    hide();
}

bool KeyboardDelegate::TextFieldShouldReturn(VorlaKit::TextField&)
{
    hide();
    return true;
}

void KeyboardDelegate::StartReorientation()
{
    // HasInstance is asked first so that a rotation does not create a keyboard.
    if (!HasInstance() || !Instance()->active())
    {
        return;
    }
    KeyboardDelegate& keyboard = *Instance();
    if (keyboard.multiline && keyboard.inputView != nullptr)
    {
        keyboard.inputView->hidden = true;
    }
    keyboard.toolbar.hidden = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (!HasInstance() || !Instance()->active())
    {
        return;
    }
    KeyboardDelegate& keyboard = *Instance();
    if (keyboard.multiline && keyboard.inputView != nullptr)
    {
        keyboard.inputView->hidden = false;
    }
    keyboard.toolbar.hidden = false;
    if (keyboard.inputView != nullptr)
    {
        // Resigning has to come first: the other way round the input would end without
        // first-responder state. Frames are not recomputed here; positionInput is reached only
        // from the keyboard's notifications.
        keyboard.inputView->ResignFirstResponder();
        keyboard.inputView->BecomeFirstResponder();
    }
}
