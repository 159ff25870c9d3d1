// The script side of the OnGUI frame protocol over the real GUI manager: the entry points around
// each OnGUI call, the guard, the skin in effect, state objects, and the controls and groups that
// decide their events on the script side.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayoutGroup.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace GUIProtocolScriptTest
{
using IMGUITest::MakeEvent;
using ProtocolEvent = VorlaEngine::Event;
using ProtocolContent = VorlaEngine::GUIContent;
using ProtocolSkin = VorlaEngine::GUISkin;
using ProtocolStyle = VorlaEngine::GUIStyle;
using VorlaEngine::ExitGUIException;
using VorlaEngine::FocusType;
using VorlaEngine::GUI;
using VorlaEngine::GUIUtility;

using GUIScriptProtocol = IMGUITest::GUITest;

// The message is the same for each exception because the tests count it in the captured reports.
// The inner exception is written straight into the object's field, and null means there is none.
Managed::ExceptionObject* NewException(Managed::Class* klass, Managed::Object* inner = nullptr)
{
    auto* exception = static_cast<Managed::ExceptionObject*>(Managed::NewException(klass, "thrown by OnGUI"));
    exception->m_InnerException = inner;
    return exception;
}

Managed::Class* ExitClass()
{
    return Managed::ClassOf<ExitGUIException>();
}

// Stands for an ordinary script error: a corlib class unrelated to the exit signal, looked up by
// name.
Managed::Class* OtherClass()
{
    return Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidOperationException");
}

// Only managed exceptions count as thrown; anything else passes through and fails the test. The
// class and message of the exception are not looked at.
bool Throws(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Managed::ManagedException&)
    {
        return true;
    }
    return false;
}
} // namespace GUIProtocolScriptTest

using namespace GUIProtocolScriptTest;

TEST_F(GUIScriptProtocol, EndGUIFromExceptionTellsQuietExitsFromErrors)
{
    struct Case
    {
        const char* what;
        Managed::ExceptionObject* exception;
        bool quiet;
    };

    // An exit signal counts as quiet even when wrapped, as happens when a call through reflection
    // packs it into another exception. Null is accepted and is not quiet, and an inner exception
    // alone is not enough: it must be the exit signal.
    const Case cases[] = {
        {"exit signal", NewException(ExitClass()), true},
        {"exit signal as inner exception", NewException(OtherClass(), NewException(ExitClass())), true},
        {"null", nullptr, false},
        {"other exception", NewException(OtherClass()), false},
        {"other with other inner", NewException(OtherClass(), NewException(OtherClass())), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GUIUtility::EndGUIFromException(c.exception), c.quiet);
    }
}

TEST_F(GUIScriptProtocol, OutsideOnGUITheGuardedCallsThrowAndChangeNothing)
{
    // The guard depends on the depth of running OnGUI calls, so the table means nothing unless the
    // depth is 0 here.
    const int32_t depth = GUIUtility::Internal_GetGUIDepth();
    ASSERT_EQ(depth, 0);
    // Read from the static field because the getter is itself one of the guarded calls.
    ProtocolSkin* const skinBefore = GUI::s_Skin;
    const VorlaEngine::Rect rect(0, 0, 10, 10);

    struct Case
    {
        const char* what;
        std::function<void()> call;
        bool guarded;
    };

    // The last three rows are the counterpart: they only prepare text or record names and must
    // work outside OnGUI. For the skin setter the guard has to come before the write, which the
    // comparison after the loop checks.
    const Case cases[] = {
        {"CheckOnGUI", [] { GUIUtility::CheckOnGUI(); }, true},
        {"skin get", [] { GUI::get_skin(); }, true},
        {"skin set", [] { GUI::set_skin(nullptr); }, true},
        {"Box", [&] { GUI::Box(rect, ProtocolContent::get_none(), ProtocolStyle::get_none()); }, true},
        {"DoRepeatButton",
         [&] { GUI::DoRepeatButton(rect, ProtocolContent::get_none(), ProtocolStyle::get_none(), FocusType::Passive); },
         true},
        {"BeginGroup", [&] { GUI::BeginGroup(rect, ProtocolContent::get_none(), ProtocolStyle::get_none()); }, true},
        {"Slider",
         [&] { GUI::Slider(rect, 1, 0, 0, 10, ProtocolStyle::get_none(), ProtocolStyle::get_none(), true, 5); }, true},
        {"HorizontalScrollbar", [&] { GUI::HorizontalScrollbar(rect, 1, 1, 0, 10, ProtocolStyle::get_none()); }, true},
        {"Scroller",
         [&]
         {
             ProtocolStyle* none = ProtocolStyle::get_none();
             GUI::Scroller(rect, 1, 1, 0, 10, none, none, none, none, true);
         },
         true},
        {"TextField", [&] { GUI::TextField(rect, Managed::NewString("text")); }, true},
        {"BeginScrollView",
         [&]
         {
             ProtocolStyle* none = ProtocolStyle::get_none();
             GUI::BeginScrollView(rect, VorlaEngine::Vector2(0, 0), rect, false, false, none, none, none);
         },
         true},
        {"PasswordFieldGetStrToShow", [] { GUI::PasswordFieldGetStrToShow(Managed::NewString("pw"), u'*'); }, false},
        {"SetNextControlName", [] { GUI::SetNextControlName(Managed::NewString("name")); }, false},
        {"FocusControl", [] { GUI::FocusControl(Managed::NewString("name")); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Throws(c.call), c.guarded);
    }
    EXPECT_EQ(GUI::s_Skin, skinBefore);
}

TEST_F(GUIScriptProtocol, OnGUISeesTheMasterEventAndItsSkinAndStateObjects)
{
    ProtocolSkin* skin = VorlaEngine::ScriptableObject::CreateInstance<ProtocolSkin>();
    ProtocolSkin* destroyed = VorlaEngine::ScriptableObject::CreateInstance<ProtocolSkin>();
    // The script object outlives its native half, so the variable is still non-null but refers to
    // a destroyed object.
    VorlaEngine::Object::DestroyImmediate(destroyed);
    Managed::Object* firstState = nullptr;
    bool sameState = true;
    bool sawMaster = true;
    AddGUIBehaviour("A",
                    [&](GUIState&)
                    {
                        // The flag is combined with its old value, so a failure in the layout run
                        // is not hidden by a good mouse-down run.
                        sawMaster = sawMaster && ProtocolEvent::get_current() == ProtocolEvent::s_MasterEvent &&
                                    ProtocolEvent::get_current() != nullptr;
                        ProtocolSkin* defaultSkin = GUIUtility::GetDefaultSkin();
                        EXPECT_EQ(GUI::get_skin(), defaultSkin) << "BeginGUI selects the default skin";
                        GUI::set_skin(skin);
                        EXPECT_EQ(GUI::get_skin(), skin);
                        EXPECT_EQ(ProtocolSkin::current, skin);
                        // A destroyed skin is treated like null: the setter falls back to the
                        // default skin and does not store the reference.
                        GUI::set_skin(destroyed);
                        EXPECT_EQ(GUI::get_skin(), defaultSkin);
                        // A content object is a plain script class with a parameterless constructor.
                        auto* state =
                            reinterpret_cast<Managed::Object*>(GUIUtility::GetStateObject<ProtocolContent>(7));
                        // The first run stores the object and later runs compare with it, so the
                        // check spans the layout event and the mouse event.
                        if (firstState == nullptr)
                        {
                            firstState = state;
                        }
                        sameState = sameState && state == firstState;
                    });
    IMGUITest::Dispatch({MakeEvent(kInputEventMouseDown, 5, 5)});
    EXPECT_TRUE(sawMaster);
    ASSERT_NE(firstState, nullptr);
    EXPECT_TRUE(sameState) << "one state object per id and type over the events";
    // Another type under the same id replaces the state object.
    auto* settings = reinterpret_cast<Managed::Object*>(GUIUtility::GetStateObject<VorlaEngine::GUISettings>(7));
    EXPECT_EQ(Managed::GetObjectClass(settings), Managed::ClassOf<VorlaEngine::GUISettings>());
    EXPECT_NE(reinterpret_cast<Managed::Object*>(GUIUtility::GetStateObject<ProtocolContent>(7)), firstState);
    // The static is cleared before the styles and the skin are released, so it cannot be left
    // pointing at either skin.
    ProtocolSkin::current = nullptr;
    IMGUITest::FreeSkinStyles(reinterpret_cast<Managed::Object*>(skin));
    // This skin was destroyed near the top of the test, so only its styles remain to be freed; the
    // other one needs both steps, styles first.
    IMGUITest::FreeSkinStyles(reinterpret_cast<Managed::Object*>(destroyed));
    VorlaEngine::Object::DestroyImmediate(skin);
}

TEST_F(GUIScriptProtocol, ThrowingOnGUIIsLoggedUnlessItExitsQuietly)
{
    // This behaviour raises on each run, the layout run included, so neither kind of event may log
    // an exit signal.
    MonoBehaviour& quiet = AddGUIBehaviour("Quiet", [](GUIState&) { Managed::Raise(NewException(ExitClass())); });
    std::string reports = CaptureReports([] { IMGUITest::Dispatch({MakeEvent(kInputEventMouseDown, 5, 5)}); });
    EXPECT_EQ(CountOccurrences(reports, "thrown by OnGUI"), 0u) << reports;
    // Without this the first behaviour would run again beside the failing one. The queue is
    // emptied as well, because the last check counts the events left in it.
    DestroyBehaviour(quiet);
    GetInputEventQueue().Clear();

    AddGUIBehaviour("Failing",
                    [](GUIState& state)
                    {
                        // Raising only on the mouse event lets the layout run finish, so exactly
                        // one report is expected and not two.
                        if (state.GetCurrentEvent().type == kInputEventMouseDown)
                        {
                            Managed::Raise(NewException(OtherClass()));
                        }
                    });
    reports = CaptureReports([] { IMGUITest::Dispatch({MakeEvent(kInputEventMouseDown, 5, 5)}); });
    EXPECT_EQ(CountOccurrences(reports, "thrown by OnGUI"), 1u) << reports;
    // A used event would leave the queue. This one was pushed, its handler failed, and it is still
    // there.
    EXPECT_EQ(GetInputEventQueue().GetCount(), 1) << "the event was not used";
}

TEST_F(GUIScriptProtocol, RepeatButtonIsHotOnlyFromAPressInside)
{
    const VorlaEngine::Rect rect(0, 0, 50, 50);
    std::vector<bool> results;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        const bool held = GUI::DoRepeatButton(rect, ProtocolContent::get_none(),
                                                              ProtocolStyle::get_none(), FocusType::Passive);
                        // Layout runs are left out, so the list has one entry for each dispatched
                        // mouse event.
                        if (state.GetCurrentEvent().type != kInputEventLayout)
                        {
                            results.push_back(held);
                        }
                    });
    // The press makes the control hot but is not itself a click, so the first result is false.
    IMGUITest::Dispatch({MakeEvent(kInputEventMouseDown, 10, 10)});
    EXPECT_NE(GUIUtility::get_hotControl(), 0) << "pressed inside";
    // The release at (80, 80) is outside the 50 by 50 button. It still lets go of the hot control,
    // which would otherwise go on holding the mouse.
    IMGUITest::Dispatch({MakeEvent(kInputEventMouseUp, 80, 80)});
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);
    EXPECT_EQ(results, (std::vector<bool>{false, false})) << "released outside: no click";

    results.clear();
    // Events of the first half may still be queued and would be seen again by the next dispatch.
    GetInputEventQueue().Clear();
    IMGUITest::Dispatch({MakeEvent(kInputEventMouseDown, 80, 80)});
    EXPECT_EQ(GUIUtility::get_hotControl(), 0) << "pressed outside";
}

TEST_F(GUIScriptProtocol, AnEmptyGroupPushesItsClipWithoutDrawingOrUsingTheMouse)
{
    // Starts as true so that the false expected below can only come from inside the group.
    bool mouseUsed = true;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        GUI::BeginGroup(VorlaEngine::Rect(0, 0, 50, 50), ProtocolContent::get_none(),
                                        ProtocolStyle::get_none());
                        // Read while the group is open. The callback runs for layout and then for
                        // the mouse press, so the value that remains is that of the press, which
                        // lies inside the group at (10, 10).
                        mouseUsed = state.GetMouseUsed();
                        GUI::EndGroup();
                    });
    IMGUITest::Dispatch({MakeEvent(kInputEventMouseDown, 10, 10)});
    EXPECT_FALSE(mouseUsed);
}

TEST_F(GUIScriptProtocol, EndGUIWithoutLayoutTypeRunsNoPassButEmptiesTheTemporaries)
{
    bool emptied = false;
    // -1 is neither of the expected widths, 0 and 10, so a callback that never ran would show up
    // as a failure.
    float widthAfterEnd = -1.0f;
    float widthAfterEngineEnd = -1.0f;
    VorlaEngine::GUILayoutGroup* root = nullptr;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        if (state.GetCurrentEvent().type != kInputEventLayout)
                        {
                            // By the mouse-down run the engine has closed the layout run with its
                            // own EndGUI, so the root kept from that run now holds its measured
                            // width.
                            widthAfterEngineEnd = root != nullptr ? root->maxWidth : -1.0f;
                            return;
                        }
                        root = VorlaEngine::GUILayoutUtility::TopLevel();
                        // Gives the root one entry of width 10, so that a layout pass has
                        // something to measure.
                        VorlaEngine::GUILayoutUtility::GetRect(10, 10, ProtocolStyle::get_none(), nullptr);
                        ProtocolContent* temp = ProtocolContent::Temp(Managed::NewString("kept"));
                        // Called by hand inside OnGUI with layout type 0: the temporary content
                        // loses its text, but the root is not measured and its maximum stays 0.
                        GUIUtility::EndGUI(0);
                        emptied = temp->m_Text == nullptr;
                        widthAfterEnd = root->maxWidth;
                    });
    IMGUITest::Dispatch({MakeEvent(kInputEventMouseDown, 5, 5)});
    EXPECT_TRUE(emptied);
    EXPECT_EQ(widthAfterEnd, 0.0f) << "layout type 0 measures nothing";
    EXPECT_EQ(widthAfterEngineEnd, 10.0f) << "the engine's own EndGUI with the game layout did";
}
