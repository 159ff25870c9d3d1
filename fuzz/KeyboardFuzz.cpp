// Arbitrary sequences through the headless kit and the on-screen keyboard controller: opens with
// any options and text bytes, typed text (invalid UTF-8 included), Backspace, Return, Ctrl+Return,
// Escape, text set from outside, reopening, records destroyed and run-loop turns. The text stays
// valid UTF-8, visible reads as active, and after Cancel the text is the initial text.
#include "Classes/UI/Keyboard.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitText.h"
#include "Runtime/Platform/Keyboard.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The application is built from the delegate and the backend, so both are declared before it;
// members are constructed in declaration order and destroyed in reverse.
struct KitHarness
{
    VorlaKit::ApplicationDelegate delegate;
    VorlaKit::HeadlessBackend backend{{640, 480}};
    VorlaKit::Application application{delegate, backend};
    VorlaKit::Window window{{640, 480}};
    VorlaKit::View view{{640, 480}};

    KitHarness()
    {
        window.AddSubview(&view);
        application.SetKeyWindow(&window);
    }
};

// Lets the captureless view-source lambda and Key() reach the harness. It is set at the start of
// each run, before either can use it.
KitHarness* g_Harness = nullptr;

// Hands out the input front to back. Reads past the end give 0, so an operation cut off by the end
// of the input still completes with zero operands.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    bool Empty() const { return m_Next >= m_Size; }

    uint8_t Byte() { return m_Next < m_Size ? m_Data[m_Next++] : 0; }

    // The first byte gives a length of 0 to 11, cut short where the input ends: a byte of 14 asks
    // for 2 bytes. Nothing is filtered, so zero bytes and broken UTF-8 reach the callers.
    std::string Text()
    {
        const size_t length = Byte() % 12;
        std::string text;
        for (size_t i = 0; i < length && !Empty(); ++i)
        {
            text.push_back(char(Byte()));
        }
        return text;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Next = 0;
};

void Key(int32_t key)
{
    VorlaKit::Application& application = g_Harness->application;
    application.GetBackend().GetPointerRouter().Key(application, key, true, 0, 0);
    application.GetBackend().GetPointerRouter().Key(application, key, false, 0, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for later ones, so the state it carries over has to be
    // reset before the operations start.
    static KitHarness harness;
    g_Harness = &harness;
    KeyboardDelegate::SetRenderingViewSource([] { return static_cast<VorlaKit::View*>(&g_Harness->view); });
    VorlaKit::PointerRouter& router = harness.backend.GetPointerRouter();
    // The one controller outlives each input: every run starts from a closed, uncancelled request.
    OpenOnScreenKeyboard(0, false, false, false, false, "", "");
    CloseOnScreenKeyboard();
    VorlaKit::MainQueue::Main().Drain();
    Bytes in(data, size);
    std::vector<std::unique_ptr<NativeTouchScreenKeyboard>> records;
    std::string initial;
    // Each turn consumes at least its operation byte, so the loop ends with the input.
    while (!in.Empty())
    {
        switch (in.Byte() % 12)
        {
            case 0:
            {
                const uint8_t options = in.Byte();
                // The low four option bits become the four flags: options 5 sets the first and the
                // third.
                TouchScreenKeyboardArguments arguments{uint32_t(in.Byte() % 10), options & 1u, (options >> 1) & 1u,
                                                       (options >> 2) & 1u, (options >> 3) & 1u};
                // Both texts are read in separate statements because the evaluation order of call
                // arguments is unspecified, and the same input must always replay the same way.
                const std::string text = in.Text();
                const std::string placeholder = in.Text();
                records.push_back(
                    std::make_unique<NativeTouchScreenKeyboard>(arguments, text.c_str(), placeholder.c_str()));
                // The text expected back after a cancel: cut at the first zero byte by c_str(), as
                // the constructor's argument is, and without its invalid UTF-8.
                initial = VorlaKit::DropInvalidUTF8(text.c_str());
                break;
            }
            case 1:
                router.Text(in.Text());
                break;
            case 2:
                Key(8);
                break;
            case 3:
                Key(13);
                break;
            case 4:
                // Key 306 stays down across the whole Return press and release, which makes this
                // the Ctrl+Return case.
                router.Key(harness.application, 306, true, 0, 0);
                Key(13);
                router.Key(harness.application, 306, false, 0, 0);
                break;
            case 5:
                Key(27);
                break;
            case 6:
                SetOnScreenKeyboardText(in.Text().c_str());
                break;
            case 7:
                if (!records.empty())
                {
                    const bool open = in.Byte() % 2 == 0;
                    records[in.Byte() % records.size()]->SetActive(open);
                    // Reopening through a record starts from an empty text, so that is what a
                    // later cancel has to restore. Closing leaves the expectation alone.
                    if (open)
                    {
                        initial.clear();
                    }
                }
                break;
            case 8:
                if (!records.empty())
                {
                    records.erase(records.begin() + in.Byte() % records.size());
                }
                break;
            case 9:
                VorlaKit::MainQueue::Main().Drain();
                break;
            case 10:
                router.EditingText(in.Text());
                break;
            case 11:
                SetOnScreenKeyboardInputHidden(in.Byte() % 2 == 0);
                break;
        }
        // The checks follow every operation, whether or not the queue has been drained since.
        const EngineString text = GetOnScreenKeyboardText();
        // The view carries the explicit size, so bytes after an embedded zero are checked too.
        if (!VorlaKit::IsValidUTF8(std::string_view(text.data(), text.size())))
        {
            std::abort();
        }
        if (OnScreenKeyboardActive() != KeyboardDelegate::Instance()->active())
        {
            std::abort();
        }
        // Opened with "ab" and canceled after "c" was typed, the text must read "ab" again.
        if (OnScreenKeyboardCanceled() && std::string(text.data(), text.size()) != initial)
        {
            std::abort();
        }
    }
    // Runs while the records still exist; they are destroyed only when the function returns.
    CloseOnScreenKeyboard();
    VorlaKit::MainQueue::Main().Drain();
    return 0;
}
