// The controls decided on the script side over the GUI manager: held scrollbar buttons on a stepped
// real-time clock, slider troughs, scroll views and the window call-back.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/SliderHandler.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace GUIControlScriptTest
{
using ControlStyle = VorlaEngine::GUIStyle;
using ControlSkin = VorlaEngine::GUISkin;
using VorlaEngine::GUI;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// The test's time in milliseconds. SteppedClock hands it out in seconds, so a held button sees
// time pass only when a test changes this value.
double g_Milliseconds = 0.0;

double SteppedClock(void*)
{
    return g_Milliseconds / 1000.0;
}

// Collects the skin that was current in each window call; the skin is recorded before the probe
// may throw, so failing calls count too.
std::vector<ControlSkin*> g_WindowSkins;
bool g_WindowThrows = false;

struct WindowProbe
{
    static void Draw(int32_t)
    {
        g_WindowSkins.push_back(GUI::get_skin());
        if (g_WindowThrows)
        {
            Managed::RaiseInvalidOperation("the window failed");
        }
    }
};

Managed::Class* const s_WindowProbe = Managed::ClassBuilder<WindowProbe>("Assembly-CSharp.dll", "", "GUIWindowProbe")
                                          .Method<&WindowProbe::Draw>("Draw")
                                          .Register();

// Looks the probe method up by name in the registered class and wraps it in a delegate. The target
// is null because Draw is static. The result is null if no method has that name.
GUI::WindowFunction* WindowProbeFunction()
{
    for (const Managed::Method* method : s_WindowProbe->methods)
    {
        if (std::string_view(method->name) == "Draw")
        {
            return static_cast<GUI::WindowFunction*>(
                Managed::NewDelegate(Managed::ClassOf<GUI::WindowFunction>(), nullptr, method));
        }
    }
    return nullptr;
}

::GUIStyle& Native(ControlStyle* style)
{
    // Returns a reference to the native value behind the script style, so that setting a field
    // such as fixedWidth changes the style the controls will use.
    return ::GUIStyle::FromValue(*static_cast<GUIStyleValue*>(style->m_Ptr));
}

// A skin whose scrollbar buttons are 10 pixels long, on a real-time clock the test steps.
class GUIScriptControl : public IMGUITest::GUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::GUITest::SetUp();
        // The manager is created only when the slot is empty, so an existing one is used again
        // with the stepped clock.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_Milliseconds = 0.0;
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        m_Skin = VorlaEngine::ScriptableObject::CreateInstance<ControlSkin>();
        for (ControlStyle* button : {m_Skin->m_horizontalScrollbarLeftButton, m_Skin->m_horizontalScrollbarRightButton})
        {
            Native(button).fixedWidth = 10.0f;
        }
        Native(m_Skin->m_horizontalScrollbarThumb).fixedWidth = 10.0f;
        // Static state that would otherwise carry over from an earlier test and make a first press
        // look like a held one.
        GUI::scrollControlID = 0;
    }

    void TearDown() override
    {
        // The static skin pointers are cleared before the skin is destroyed, so that they never
        // point to a dead object.
        ControlSkin::current = nullptr;
        GUI::s_Skin = nullptr;
        VorlaEngine::Object::DestroyImmediate(m_Skin);
        IMGUITest::GUITest::TearDown();
    }

    ControlSkin* m_Skin = nullptr;
};
} // namespace GUIControlScriptTest

using namespace GUIControlScriptTest;

// The bar is 120 wide with 10 pixel buttons, so a press at x = 5 lands on the left one. The first
// repaint steps from 50 to 40. The next step is due at 250 ms and gives 30, the one after at 280
// ms and gives 20; at 300 ms nothing is due until 310.
TEST_F(GUIScriptControl, AHeldScrollbarButtonStepsOnceThenAfter250AndEvery30Milliseconds)
{
    float value = 50.0f;
    float low = 0.0f;
    float high = 100.0f;
    std::vector<float> values;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        GUI::set_skin(m_Skin);
                        value = GUI::HorizontalScrollbar(Rect(0, 0, 120, 10), value, 10, low, high,
                                                         m_Skin->m_horizontalScrollbar);
                        // A repaint also runs a layout pass, so only the repaint event records,
                        // which gives one value for each time in the list.
                        if (state.GetCurrentEvent().type == kInputEventRepaint)
                        {
                            values.push_back(value);
                        }
                    });
    IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 5, 5)});
    EXPECT_EQ(value, 50.0f) << "a press makes the button hot without stepping";
    for (double at : {0.0, 100.0, 249.0, 250.0, 260.0, 280.0, 300.0})
    {
        g_Milliseconds = at;
        GetGUIManager().Repaint();
    }
    EXPECT_EQ(values, (std::vector<float>{40, 40, 40, 30, 30, 20, 20}));
    IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseUp, 5, 5)});
    EXPECT_EQ(GUI::scrollControlID, 0) << "the next press is a first press";
    EXPECT_EQ(value, 20.0f) << "the release came before the next step was due";

    // With the range reversed the same button steps the other way, clamped to 100 less the size.
    value = 85.0f;
    low = 100.0f;
    high = 0.0f;
    values.clear();
    IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 5, 5)});
    GetGUIManager().Repaint();
    // The step takes 85 to 95, and the limit of 100 - 10 brings it back to 90.
    EXPECT_EQ(values, (std::vector<float>{90}));
}

// A press beside the thumb does one of three things. With a size of 20 it pages by 0.9 of that,
// from 18 to 36. With size 0 it centres the 10 pixel thumb under the press, (80 - 5) / 0.9, about
// 83.3. A trough with no room for the thumb to travel leaves 18 as it was.
TEST_F(GUIScriptControl, TroughPressesPageScrollbarsAndJumpPlainSlidersButNotUnusableOnes)
{
    struct Case
    {
        const char* what;
        Rect trough;
        float size;
        float expected;
    };

    const Case cases[] = {
        // Trough 100 wide, thumb 10: 90 pixels for 100 values; a press at 80 lies after the thumb.
        {"scrollbar pages by 0.9 of its size", Rect(0, 0, 100, 10), 20, 18 + 20 * 0.9f},
        {"plain slider centres its thumb under the press", Rect(0, 0, 100, 10), 0, (80 - 5) / 0.9f},
        {"trough no wider than its thumb keeps its value", Rect(0, 0, 10, 10), 20, 18},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float value = 18.0f;
        MonoBehaviour& behaviour =
            AddGUIBehaviour(c.what,
                            [&](GUIState&)
                            {
                                value = GUI::Slider(c.trough, value, c.size, 0, 100, m_Skin->m_horizontalScrollbar,
                                                    m_Skin->m_horizontalScrollbarThumb, true, 77);
                            });
        IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 80, 5)});
        EXPECT_NEAR(value, c.expected, 1e-3f);
        IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseUp, 80, 5)});
        GetInputEventQueue().Clear();
        // The callback refers to locals of this loop round, so its behaviour must be gone before
        // the round ends. That also leaves a single slider to answer the next press.
        DestroyBehaviour(behaviour);
    }
}

// The view is 100 high and the caller passes y = 45. Content 50 high fits, so y becomes 0 with
// either kind of bar style. Content 130 high overflows by 30, and with empty bar styles 45 is
// clamped to 30.
TEST_F(GUIScriptControl, ScrollViewsShowBarsOnlyWhenNeededAndTheWheelMovesThem)
{
    ControlStyle* none = ControlStyle::get_none();
    Native(m_Skin->m_horizontalScrollbar).fixedHeight = 10.0f;
    Native(m_Skin->m_verticalScrollbar).fixedWidth = 10.0f;

    struct Case
    {
        const char* what;
        Rect view;
        bool emptyBars;
        Vector2 expected;
    };

    const Case cases[] = {
        {"fits: bars with styles give 0", Rect(0, 0, 50, 50), false, Vector2(0, 0)},
        {"fits: empty bar styles clamp to the overflow", Rect(0, 0, 50, 50), true, Vector2(0, 0)},
        {"taller with empty bar styles keeps the caller's value in range", Rect(0, 0, 50, 130), true, Vector2(0, 30)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts outside the expected results, so a callback that never ran cannot pass.
        Vector2 result(-1, -1);
        MonoBehaviour& behaviour = AddGUIBehaviour(
            c.what,
            [&](GUIState&)
            {
                GUI::set_skin(m_Skin);
                ControlStyle* h = c.emptyBars ? none : m_Skin->m_horizontalScrollbar;
                ControlStyle* v = c.emptyBars ? none : m_Skin->m_verticalScrollbar;
                result = GUI::BeginScrollView(Rect(0, 0, 100, 100), Vector2(0, 45), c.view, false, false, h, v, none);
                GUI::EndScrollView(true);
            });
        // The press lies outside the view and serves only to make the callback run.
        IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 500, 500)});
        EXPECT_EQ(result.x, c.expected.x);
        EXPECT_EQ(result.y, c.expected.y);
        GetInputEventQueue().Clear();
        DestroyBehaviour(behaviour);
    }

    Vector2 position(0, 0);
    int begins = 0;
    AddGUIBehaviour("wheel",
                    [&](GUIState&)
                    {
                        position = GUI::BeginScrollView(Rect(0, 0, 100, 100), position, Rect(0, 0, 100, 400), false,
                                                        false, none, none, none);
                        ++begins;
                        GUI::EndScrollView(true);
                    });
    InputEvent wheel = IMGUITest::MakeEvent(kInputEventScrollWheel, 50, 50);
    wheel.delta = Vector2f(0, 2);
    IMGUITest::Dispatch({wheel});
    EXPECT_EQ(GetInputEventQueue().GetCount(), 0) << "the wheel event was used";
    // The wheel acts after the begin call has returned, so the new position shows up in the next
    // pass. Resetting the variable to 0 proves that the 40, from 2 units of delta at 20 each,
    // comes from the view's stored state.
    position = Vector2(0, 0);
    GetGUIManager().Repaint();
    EXPECT_EQ(position.y, 40.0f) << "20 per unit of delta; the next begin call starts there whatever it is passed";

    // Each begin above was closed by its own end, so this extra end finds nothing open.
    EXPECT_THROW(GUI::EndScrollView(true), Managed::ManagedException) << "no open view";
}

// A normal return puts back the skin that was current before the call. An exception leaves the
// window's skin in place, so code that catches one has to restore the skin itself, as the callback
// here does.
TEST_F(GUIScriptControl, TheWindowCallBackRestoresTheSkinItFoundUnlessTheWindowThrows)
{
    ControlSkin* before = nullptr;
    ControlSkin* after = nullptr;
    bool threwWithWindowSkin = false;
    g_WindowThrows = false;
    AddGUIBehaviour("A",
                    [&](GUIState&)
                    {
                        before = GUI::get_skin();
                        GUI::WindowFunction* function = WindowProbeFunction();
                        GUI::CallWindowDelegate(function, 3, m_Skin, 1, 200, 100, ControlStyle::get_none());
                        after = GUI::get_skin();
                        g_WindowThrows = true;
                        try
                        {
                            GUI::CallWindowDelegate(function, 3, m_Skin, 0, 0, 0, ControlStyle::get_none());
                        }
                        catch (const Managed::ManagedException&)
                        {
                            threwWithWindowSkin = GUI::get_skin() == m_Skin;
                        }
                        // The callback runs for the layout and again for the press, so the flag
                        // must be down again before the next pass makes its first call.
                        g_WindowThrows = false;
                        GUI::set_skin(before);
                    });
    IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 5, 5)});
    // Without this check, the loop below would also pass if no window had been called.
    EXPECT_EQ(g_WindowSkins.empty(), false);
    for (ControlSkin* seen : g_WindowSkins)
    {
        EXPECT_EQ(seen, m_Skin);
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(threwWithWindowSkin);
}
