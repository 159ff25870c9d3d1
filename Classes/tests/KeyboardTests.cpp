/*
 * Takes the on-screen keyboard from opening to its result on a headless window. Opening only
 * records a request and queues the showing of the views; a turn delivers waiting events and then
 * drains that queue, and the tests read text, flags and frames back. Each fixture test runs twice,
 * with events scripted into the application or sent through the SDL pump, and m_Source hides the
 * difference. The keyboard, the input state and the screen manager are shared by the process, so
 * every test has to put back what it changed.
 */
#include "Classes/ShellState.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/tests/ShellInputTestSupport.h"
#include "Platform/Application/AppKitInfo.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Testing/TestReports.h"

#include <string>

namespace
{
// The lambda that hands the view to the keyboard captures nothing and can reach it only through a
// global.
VorlaKit::View* g_KeyboardTestView = nullptr;

// A 640 x 480 window with its rendering view on a 640 x 480 pixel screen (DPI of the base screen
// manager: 0), the keyboard's default frame (0, 264, 640, 216), touches through the view into the
// pool. Each test starts with the keyboard closed and the input-hidden request off.
class KeyboardTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        GetShellViewEngine().touchesChanged =
            [](PlatformTouchEventKind kind, const PlatformTouch* touches, size_t count)
        {
            GetPlatformEventSink().TouchesChanged(kind, touches, count);
        };
        GetScreenManager().SetWidthAndHeight(640.0f, 480.0f);
        // Input state outlives a test, so held keys, pending events and touches are dropped before
        // the new application exists.
        GetInputManager()->ResetInputAxes();
        GetInputManager()->InputEndFrame();
        ResetMouseEmulationForTests();
        ResetInputFeedForTests();
        ResetInput();
        ShellPostedEvents().clear();
        SetInputEventPoster([](const InputEvent& event) { ShellPostedEvents().push_back(event); });
        m_Application = std::make_unique<VorlaKit::Application>(m_Delegate, m_Backend);
        m_Window.AddSubview(&m_View);
        m_Application->SetKeyWindow(&m_Window);
        g_KeyboardTestView = &m_View;
        KeyboardDelegate::SetRenderingViewSource([] { return g_KeyboardTestView; });
        SetOnScreenKeyboardInputHidden(false);
        if (GetParam())
        {
            std::string error;
            std::unique_ptr<VorlaKit::SdlEventPump> pump = VorlaKit::SdlEventPump::Create(error);
            ASSERT_NE(pump, nullptr) << error;
            // The same size as the window, so one mouse position means the same place for both
            // event sources.
            pump->SetWindowSize({640, 480});
            m_Source = std::make_unique<SdlSource>(std::move(pump));
        }
        else
        {
            m_Source = std::make_unique<ScriptedSource>(*m_Application);
        }
    }

    void TearDown() override
    {
        // Closing and one more turn come first, while the source, application and view are still
        // in place for any deferred work; only then are the hooks taken away.
        CloseOnScreenKeyboard();
        Turn();
        m_Source.reset();
        KeyboardDelegate::SetRenderingViewSource(nullptr);
        g_KeyboardTestView = nullptr;
        SetInputEventPoster(nullptr);
        ResetTouchPool();
        GetShellViewEngine().touchesChanged = nullptr;
    }

    // One run-loop turn: queued events delivered, then the main queue (showUI) drained.
    void Turn()
    {
        // The source is still null when SetUp failed to create the pump, and TearDown takes a turn
        // even then.
        if (m_Source != nullptr)
        {
            // Events go before the queue, so those sent in the same turn as an opening arrive
            // before its views are shown.
            m_Source->Pump(*m_Application);
        }
        VorlaKit::MainQueue::Main().Drain();
    }

    static void Open(int32_t type, const char* text, bool multiline = false, bool secure = false)
    {
        // The two flags fixed at false are those that the first test maps to autocorrection and
        // appearance.
        OpenOnScreenKeyboard(type, false, multiline, secure, false, text, "");
    }

    static std::string Text() { return GetOnScreenKeyboardText().c_str(); }

    static const KeyboardDelegate& Keyboard() { return *KeyboardDelegate::Instance(); }

    // "active done canceled" as 0 and 1; visible always reads as active.
    static std::string Flags()
    {
        EXPECT_EQ(OnScreenKeyboardActive(), Keyboard().active());
        // An open request reads "100", a finished one "010" and a cancelled one "011": cancelling
        // also counts as done.
        return std::to_string(OnScreenKeyboardActive()) + std::to_string(OnScreenKeyboardDone()) +
               std::to_string(OnScreenKeyboardCanceled());
    }

    static VorlaKit::Rect FrameOf(const VorlaKit::View& view)
    {
        return {view.GetOrigin().x, view.GetOrigin().y, view.GetBounds().width, view.GetBounds().height};
    }

    VorlaKit::ApplicationDelegate m_Delegate;
    VorlaKit::HeadlessBackend m_Backend{{640, 480}};
    std::unique_ptr<VorlaKit::Application> m_Application;
    VorlaKit::Window m_Window{{640, 480}};
    VorlaView m_View{{640, 480}};
    std::unique_ptr<EventSource> m_Source;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Sources, KeyboardTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Sdl" : "Scripted"; });

TEST_P(KeyboardTest, ShowRequestsMapTypesFlagsAndTheInputHiddenRequest)
{
    for (int32_t type = 0; type < 8; ++type)
    {
        SCOPED_TRACE(type);
        for (const bool flag : {false, true})
        {
            OpenOnScreenKeyboard(type, flag, false, false, flag, "", "");
            EXPECT_EQ(Keyboard().GetTextField().keyboardType, type);
            EXPECT_EQ(Keyboard().GetTextField().autocorrectionType, flag ? 1 : 0);
            EXPECT_EQ(Keyboard().GetTextField().keyboardAppearance, flag ? 1 : 0);
        }
        SetOnScreenKeyboardInputHidden(true);
        Open(type, "");
        Turn();
        // Types 4 to 6 keep their toolbar and text field visible although hiding was requested.
        const bool honoured = type <= 3 || type == 7;
        EXPECT_EQ(Keyboard().GetToolbar().hidden, honoured);
        EXPECT_EQ(Keyboard().GetTextField().hidden, honoured);
        EXPECT_EQ(Keyboard().GetTextField().returnKeyType, honoured ? 9 : 0);
        // Turned off again before the next type, whose first checks start from the default.
        SetOnScreenKeyboardInputHidden(false);
        CloseOnScreenKeyboard();
        Turn();
    }
}

TEST_P(KeyboardTest, ViewsSitOverTheKeyboardFrame)
{
    Open(0, "x");
    Turn();
    // The toolbar is 48 high and rests on the keyboard's top edge: 264 - 48 = 216.
    EXPECT_EQ(FrameOf(Keyboard().GetToolbar()), (VorlaKit::Rect{0, 216, 640, 48}));
    EXPECT_EQ(Keyboard().GetTextField().GetBounds().width, 486);
    // The area joins toolbar and keyboard, 48 + 216 = 264 high. Once hiding is requested only the
    // keyboard's own frame counts, and that takes effect without a turn.
    EXPECT_EQ(Keyboard().queryArea(), (VorlaKit::Rect{0, 216, 640, 264}));
    SetOnScreenKeyboardInputHidden(true);
    EXPECT_EQ(Keyboard().queryArea(), (VorlaKit::Rect{0, 264, 640, 216}));
    SetOnScreenKeyboardInputHidden(false);
    CloseOnScreenKeyboard();
    // Closing empties the area at once, before the queue has run.
    EXPECT_EQ(Keyboard().queryArea(), VorlaKit::Rect{});

    Open(0, "x", true);
    Turn();
    // The multiline text view stacks on the toolbar: 216 - 100 = 116.
    EXPECT_EQ(FrameOf(Keyboard().GetTextView()), (VorlaKit::Rect{0, 116, 640, 100}));
    EXPECT_EQ(FrameOf(Keyboard().GetToolbar()), (VorlaKit::Rect{0, 216, 640, 48}));
    CloseOnScreenKeyboard();
    Turn();

    // A screen of more than 300 dots per inch gets a lower text view.
    class DenseScreen final : public ScreenManager
    {
    public:
        float GetDPI() const override { return 326.0f; }
    };

    // The old manager is cleaned up before the factory changes, and the new one starts without the
    // fixture's size, so it is set again.
    CleanupScreenManager();
    SetScreenManagerFactory([]() -> ScreenManager* { return new DenseScreen(); });
    InitializeScreenManager();
    GetScreenManager().SetWidthAndHeight(640.0f, 480.0f);
    Open(0, "x", true);
    Turn();
    // At 326 dots per inch the view is 75 high instead of 100, which moves its top to 216 - 75 =
    // 141.
    EXPECT_EQ(FrameOf(Keyboard().GetTextView()), (VorlaKit::Rect{0, 141, 640, 75}));
    CloseOnScreenKeyboard();
    Turn();
    // The base manager returns here, or later tests would lay out for the dense screen.
    CleanupScreenManager();
    SetScreenManagerFactory(nullptr);
    InitializeScreenManager();
}

TEST_P(KeyboardTest, TypedTextKeysAndTheEndsOfARequest)
{
    Open(0, "start");
    EXPECT_EQ(Flags(), "100") << "active before showUI runs";
    EXPECT_FALSE(Keyboard().GetTextField().IsFirstResponder());
    Turn();
    EXPECT_TRUE(Keyboard().GetTextField().IsFirstResponder());
    // Removes the opening text, so what follows is typed input alone.
    SetOnScreenKeyboardText("");
    m_Source->Text("h\xC3\xA9");
    // Not UTF-8: dropped whole.
    m_Source->Text("x\xC3");
    Turn();
    EXPECT_EQ(Text(), "h\xC3\xA9");
    // A composition stays apart from the text until it is committed.
    VorlaKit::DeliverEditingText("ne");
    EXPECT_EQ(Text(), "h\xC3\xA9");
    EXPECT_EQ(Keyboard().GetTextField().markedText, "ne");
    // One backspace removes the whole accented letter, which is two bytes long; taking a single
    // byte would leave broken UTF-8.
    m_Source->Key(8, true);
    m_Source->Key(8, false);
    Turn();
    EXPECT_EQ(Text(), "h");
    // In a single-line request Return finishes it and adds nothing to the text.
    m_Source->Key(13, true);
    Turn();
    EXPECT_EQ(Flags(), "010");
    // Finished: further text goes nowhere.
    m_Source->Text("zz");
    m_Source->Key(13, false);
    Turn();
    EXPECT_EQ(Text(), "h");

    Open(0, "initial");
    Turn();
    m_Source->Text("typed");
    // Escape throws away what was typed and brings back the text the request was opened with.
    m_Source->Key(27, true);
    m_Source->Key(27, false);
    Turn();
    EXPECT_EQ(Flags(), "011");
    EXPECT_EQ(Text(), "initial");

    Open(0, "", true);
    Turn();
    m_Source->Text("a");
    // In a multiline request Return adds a newline and the request stays active. Only with key 306
    // held, as further down, does it finish.
    m_Source->Key(13, true);
    m_Source->Key(13, false);
    m_Source->Text("b");
    Turn();
    EXPECT_EQ(Text(), "a\nb");
    EXPECT_EQ(Flags(), "100");
    m_Source->Key(306, true);
    m_Source->Key(13, true);
    m_Source->Key(13, false);
    m_Source->Key(306, false);
    Turn();
    EXPECT_EQ(Flags(), "010");
}

TEST_P(KeyboardTest, ReopeningAndTheStaleShowOfAClosedRequest)
{
    Open(0, "first");
    Turn();
    // Opened again without closing: the new request takes over and is active at once.
    Open(0, "second");
    EXPECT_EQ(Flags(), "100");
    Turn();
    EXPECT_EQ(Text(), "second");
    // Reopening with no text starts empty.
    OpenOnScreenKeyboard(0, false, false, false, false, nullptr, "");
    Turn();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Flags(), "100");
    CloseOnScreenKeyboard();
    Turn();

    // Opened and closed in one frame: the deferred showUI of the closed request does nothing.
    Open(0, "gone", true);
    CloseOnScreenKeyboard();
    Turn();
    // Closing from code counts as done, not as cancelled.
    EXPECT_EQ(Flags(), "010");
    // Neither view has a parent, which shows that the late showUI attached nothing.
    EXPECT_EQ(Keyboard().GetToolbar().GetSuperview(), nullptr);
    EXPECT_EQ(Keyboard().GetTextView().GetSuperview(), nullptr);
    EXPECT_EQ(VorlaKit::GetFirstResponder(), nullptr);
}

TEST_P(KeyboardTest, TouchesOnTheToolbarAreNotReported)
{
    Open(0, "");
    Turn();
    ASSERT_FALSE(Keyboard().GetToolbar().hidden);
    // The toolbar covers y from 216 to 264, so 230 lies on it, while the later press at 214 is
    // just above and is reported.
    m_Source->MouseButton(0, true, 100, 230, 1);
    Turn();
    // Queued touches have to be taken in before the pool's count means anything.
    GetPlatformEventSink().UpdateInput();
    EXPECT_EQ(GetTouchCount(), 0u);
    m_Source->MouseButton(0, false, 100, 230, 1);
    m_Source->MouseButton(0, true, 100, 214, 1);
    Turn();
    GetPlatformEventSink().UpdateInput();
    EXPECT_EQ(GetTouchCount(), 1u);
    m_Source->MouseButton(0, false, 100, 214, 1);
    Turn();
}

TEST_P(KeyboardTest, KeysGoToTheOpenKeyboardAndReturnReachesTheGuiEvents)
{
    const InputManager& input = *GetInputManager();
    // Pressed before the keyboard opens, to show below that its release still reaches the game's
    // input; swallowed by the keyboard, it would stay held for good.
    m_Source->Key('q', true);
    Turn();
    EXPECT_TRUE(input.GetKey('q'));
    Open(0, "");
    Turn();
    // Cleared here so that the Return counted below can only come from this batch.
    ShellPostedEvents().clear();
    m_Source->Text("ab");
    m_Source->Key(8, true);
    m_Source->Key('w', true);
    m_Source->Key('q', false);
    m_Source->Key(13, true);
    Turn();
    // "ab" less one backspace. The keyboard used that key and 'w' itself, so neither shows as held
    // in the input manager.
    EXPECT_EQ(Text(), "a");
    EXPECT_TRUE(OnScreenKeyboardDone());
    EXPECT_FALSE(input.GetKey('w'));
    EXPECT_FALSE(input.GetKey(8));
    EXPECT_TRUE(input.GetKeyUp('q')) << "a key held before the keyboard opened is released";
    size_t returns = 0;
    for (const InputEvent& event : ShellPostedEvents())
    {
        // Counts posted events of type 4 with key 13. Exactly one must get through: none would
        // hide the Return from the GUI, two would act on it twice.
        returns += event.type == 4 && event.keycode == 13 ? 1 : 0;
    }
    EXPECT_EQ(returns, 1u);
    m_Source->Key(13, false);
    m_Source->Key('w', false);
    m_Source->Text("more");
    Turn();
    EXPECT_EQ(Text(), "a");
}

TEST_P(KeyboardTest, SecureTextReachesNoLogLine)
{
    // Opening, typing and finishing all happen inside the capture, so a log line at any of these
    // stages would be caught.
    const std::string reports = CaptureReports(
        [this]
        {
            OpenOnScreenKeyboard(0, false, false, true, false, "s3cret-initial", "");
            Turn();
            m_Source->Text("s3cret-typed");
            m_Source->Key(13, true);
            m_Source->Key(13, false);
            Turn();
        });
    EXPECT_TRUE(Keyboard().GetTextField().secureTextEntry);
    // The typed part follows the opening text, which proves that the secret was really handled and
    // the silent log means something.
    EXPECT_EQ(Text(), "s3cret-initials3cret-typed");
    EXPECT_EQ(reports.find("s3cret"), std::string::npos) << reports;
}

TEST(KeyboardDelegateInstance, IsMadeOnce)
{
    // Makes sure the instance exists first, so the Initialize below is too late whichever tests
    // ran before.
    KeyboardDelegate::Instance();
    std::string reports = CaptureReports([] { KeyboardDelegate::Initialize(); });
    EXPECT_NE(reports.find("[KeyboardDelegate Initialize] called after creating keyboard"), std::string::npos)
        << reports;
    reports = CaptureReports([] { KeyboardDelegate second; });
    EXPECT_NE(reports.find("You can have only one instance of KeyboardDelegate"), std::string::npos) << reports;
    // The shell makes the keyboard through its seam while the launch finishes.
    EXPECT_TRUE(GetShellViewEngine().initKeyboard);
    EXPECT_TRUE(GetShellViewEngine().startReorientation);
}
