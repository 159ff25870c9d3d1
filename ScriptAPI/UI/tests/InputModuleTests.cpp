// The input modules: the move direction and hover helpers, the touch module frame by frame through
// the touch pool, drags, the standalone module's mouse and navigation, and module switches.
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/tests/InputTestClasses.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using Strings = std::vector<std::string>;

constexpr int32_t kUpArrow = 273;
constexpr int32_t kReturn = 13;
constexpr int32_t kEscape = 27;

// An event system with a screen raycaster; each test lays out its targets and adds one module.
class UIInputModules : public UITestScene
{
protected:
    // The recorder log, the event hook and the raycaster's target list are static, so they outlive
    // a test. They are emptied before the scene objects are built, so nothing left by an earlier
    // test can reach this one.
    void SetUp() override
    {
        UITestScene::SetUp();
        Calls().clear();
        g_OnRecordedEvent = nullptr;
        ScreenRaycaster::s_Targets.clear();
        m_Holder = NewObject("EventSystem");
        m_System = Add<EventSystem>(m_Holder);
        Add<ScreenRaycaster>(NewObject("Raycaster"));
    }

    // The hooks go first because the lambdas in them capture locals of the test body by reference,
    // and those locals are gone by now. An event recorded while the scene is torn down would
    // otherwise run a lambda with dangling references.
    void TearDown() override
    {
        g_OnRecordedEvent = nullptr;
        TestInputModule::s_OnProcess = nullptr;
        ScreenRaycaster::s_Targets.clear();
        UITestScene::TearDown();
    }

    // An object with a recorder of class T, hit by the raycaster inside the 100-pixel square at
    // (x, y) when `hit` is set.
    template <class T>
    GameObject* Target(const char* name, GameObject* parent, float x = 0.0f, float y = 0.0f, bool hit = true)
    {
        GameObject* object = NewObject(name, parent);
        Add<T>(object);
        if (hit)
        {
            // The list keeps a raw pointer to the object, so an entry is good only as long as the
            // object lives. With `hit` false the object is reached only through the hierarchy, as
            // the parent of something that is hit, or by a direct call.
            ScreenRaycaster::s_Targets.push_back({Rect(x, y, 100.0f, 100.0f), object});
        }
        return object;
    }

    // Adds the module beside the event system and runs one frame before the test feeds any touch.
    // A test that wants a rival module adds it to m_Holder before calling this.
    TouchInputModule* TouchModule()
    {
        TouchInputModule* module = Add<TouchInputModule>(m_Holder);
        Frame();
        return module;
    }

    StandaloneInputModule* StandaloneModule()
    {
        StandaloneInputModule* module = Add<StandaloneInputModule>(m_Holder);
        // The flag is set before the frame, so it already holds when the event system first
        // updates with this module.
        module->set_allowActivationOnMobileDevice(true);
        Frame();
        return module;
    }

    // The calls so far, which are then forgotten.
    static Strings Take()
    {
        // Copying and then clearing means each expectation covers only what happened since the
        // previous Take. Tests also call it just to drop the calls of their preparation.
        Strings calls = Calls();
        Calls().clear();
        return calls;
    }

    // Carries the event system and the input modules, which the tests add to this same object.
    GameObject* m_Holder = nullptr;
    EventSystem* m_System = nullptr;
};

TEST_F(UIInputModules, MoveDirectionsHonourTheDeadZoneAndPreferTheLargerAxis)
{
    struct Case
    {
        float x;
        float y;
        MoveDirection expected;
    };

    // The first case has length sqrt(0.34), about 0.583, and is dead, while 0.6 along one axis
    // already counts. On a tie, as in (0.5, -0.5) and (-0.5, 0.5), the vertical axis wins.
    const Case cases[] = {
        {0.5f, 0.3f, MoveDirection::None}, {0.6f, 0.0f, MoveDirection::Right}, {0.5f, -0.5f, MoveDirection::Down},
        {-0.5f, 0.5f, MoveDirection::Up},  {-0.7f, 0.1f, MoveDirection::Left},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BaseInputModule::DetermineMoveDirection(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
    // The threshold is inclusive: (3, 4) is exactly 5 pixels away and starts a drag, while (3,
    // 3.9) has a squared length of 24.21, below 25, and does not. With the last argument false
    // even no movement at all is enough.
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(Vector2(0, 0), Vector2(3, 4), 5.0f, true));
    EXPECT_FALSE(PointerInputModule::ShouldStartDrag(Vector2(0, 0), Vector2(3, 3.9f), 5.0f, true));
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(Vector2(0, 0), Vector2(0, 0), 5.0f, false));
}

TEST_F(UIInputModules, HoverChangesReachOnlyTheChainsBelowTheCommonRootAndStoreTheTargetLast)
{
    TouchInputModule* module = TouchModule();
    GameObject* root = Target<HoverRecorder>("Root", nullptr, 0, 0, false);
    GameObject* parent = Target<HoverRecorder>("Parent", root, 0, 0, false);
    GameObject* child = Target<HoverRecorder>("Child", parent, 0, 0, false);
    GameObject* sibling = Target<HoverRecorder>("Sibling", parent, 0, 0, false);
    // The search counts the objects themselves, so a child and its own parent meet at the parent.
    // Objects in separate hierarchies have no common root and give null.
    EXPECT_EQ(BaseInputModule::FindCommonRoot(child, sibling), parent);
    EXPECT_EQ(BaseInputModule::FindCommonRoot(child, parent), parent);
    EXPECT_EQ(BaseInputModule::FindCommonRoot(child, NewObject("Elsewhere")), nullptr);

    PointerEventData* data = PointerEventData::New(m_System);
    data->set_pointerEnter(child);
    std::vector<GameObject*> enterDuringHandlers;
    // Samples the stored hover target from inside each handler. Both the exit and the enter
    // handler must still see the old target, child, since the new one is stored only after the
    // last call.
    g_OnRecordedEvent = [&](MonoBehaviour*, const std::string&, BaseEventData*)
    {
        enterDuringHandlers.push_back(data->get_pointerEnter());
    };
    module->HandlePointerExitAndEnter(data, sibling);
    EXPECT_EQ(Take(), (Strings{"Child:Exit", "Sibling:Enter"}));
    EXPECT_EQ(enterDuringHandlers, (std::vector<GameObject*>{child, child}));
    EXPECT_EQ(data->get_pointerEnter(), sibling);

    // Moving to the object already stored sends nothing.
    module->HandlePointerExitAndEnter(data, sibling);
    EXPECT_TRUE(Take().empty());

    // With no new target there is no common root to stop at, so the exits run from the old target
    // up to the top of the hierarchy, the innermost object first.
    module->HandlePointerExitAndEnter(data, nullptr);
    EXPECT_EQ(Take(), (Strings{"Sibling:Exit", "Parent:Exit", "Root:Exit"}));
    EXPECT_EQ(data->get_pointerEnter(), nullptr);
}

TEST_F(UIInputModules, ATouchActivatesTheModuleThenEntersPressesAndClicksItsButton)
{
    // A module that never asks to activate is current until the touch module asks.
    TestInputModule* idle = Add<TestInputModule>(m_Holder);
    // The label prefixes the calls this module records, so its deactivation shows up below as
    // "Idle:Deactivate".
    idle->m_Label = Managed::NewString("Idle");
    TouchInputModule* module = TouchModule();
    Target<PointerRecorder>("Button", nullptr, 100, 100);
    Frame();
    EXPECT_EQ(m_System->get_currentInputModule(), idle);
    EXPECT_FALSE(module->ShouldActivateModule());
    Take();

    Touch(0, kBegan, 150, 150);
    Frame();
    // The frame that changes the module processes nothing.
    EXPECT_EQ(m_System->get_currentInputModule(), module);
    EXPECT_NE(Managed::ToUtf8(m_System->ToString()).find("Input: Touch\n"), std::string::npos);
    EXPECT_EQ(Take(), (Strings{"Idle:Deactivate"}));

    // The frame with the Began phase was spent on the switch, so the module first sees this touch
    // as Moved. It still enters and presses, because the touch has no pointer data yet and counts
    // as new.
    Touch(0, kMoved, 152, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Button:Enter", "Button:Down"}));
    // The release is 2 pixels from where the touch began, under the drag threshold, so it still
    // clicks. The pointer data is then removed, which is why the lookup below gives null.
    Touch(0, kEnded, 152, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Button:Up", "Button:Click", "Button:Exit"}));
    EXPECT_EQ(module->GetLastPointerEventData(0), nullptr);
}

TEST_F(UIInputModules, AFirstTouchStartsStillAndPressedAndOneEndedAtOnceIsPressedReleasedAndForgotten)
{
    TouchInputModule* module = TouchModule();
    Target<PointerRecorder>("Button", nullptr, 100, 100);
    // Touch 3 lands outside the button and serves only to make the module current, so the frames
    // after this one handle the touches under test from their first event.
    Touch(3, kBegan, 10, 10);
    Frame();
    ASSERT_EQ(m_System->get_currentInputModule(), module);

    Touch(7, kMoved, 120, 130);
    std::vector<Vector2> deltas;
    // Keeps the delta seen at the press. Touch 7 first appears as Moved at (120, 130), yet its
    // delta must be zero, as a new pointer has no earlier position to measure from.
    g_OnRecordedEvent = [&](MonoBehaviour*, const std::string& event, BaseEventData* data)
    {
        if (event == "Down")
        {
            deltas.push_back(static_cast<PointerEventData*>(data)->get_delta());
        }
    };
    Frame();
    EXPECT_EQ(Take(), (Strings{"Button:Enter", "Button:Down"}));
    EXPECT_EQ(deltas, (std::vector<Vector2>{Vector2(0, 0)}));
    Touch(7, kEnded, 120, 130);
    Frame();
    Take();

    Touch(3, kEnded, 10, 10);
    // The first thing the module sees of touch 5 is its end, so a single frame carries the whole
    // sequence from enter to exit. Touch 3 ends in the same frame over no target and adds no
    // calls.
    Touch(5, kEnded, 150, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Button:Enter", "Button:Down", "Button:Up", "Button:Click", "Button:Exit"}));
    EXPECT_EQ(module->GetLastPointerEventData(5), nullptr);
}

// Entering tells all three levels, but on release the exit stops at Button, the first object that
// handles it; Inner and Outer get none. This differs from HandlePointerExitAndEnter with a null
// target, which tells the whole chain.
TEST_F(UIInputModules, OnReleaseATouchSendsExitOnlyToTheFirstExitHandlerAtOrAboveIt)
{
    TouchModule();
    GameObject* outer = Target<HoverRecorder>("Outer", nullptr, 0, 0, false);
    GameObject* inner = Target<HoverRecorder>("Inner", outer, 0, 0, false);
    Target<PointerRecorder>("Button", inner, 100, 100);
    Touch(0, kBegan, 150, 150);
    Frame();
    Touch(0, kStationary, 150, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Button:Enter", "Inner:Enter", "Outer:Enter", "Button:Down"}));
    Touch(0, kEnded, 150, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Button:Up", "Button:Click", "Button:Exit"}));
}

// A press on a button inside a drag handler, then moves.
class UIInputDrags : public UIInputModules
{
protected:
    // Two frames are needed: the first makes the touch module current, the second presses at (110,
    // 110). The scroller is no raycast target itself; it gets drag events only as the parent of
    // the button that is hit.
    void SetUp() override
    {
        UIInputModules::SetUp();
        m_Module = TouchModule();
        m_Scroller = Target<DragRecorder>("Scroller", nullptr, 0, 0, false);
        Target<PointerRecorder>("Button", m_Scroller, 100, 100);
        Touch(0, kBegan, 110, 110);
        Frame();
        Touch(0, kStationary, 110, 110);
        Frame();
        Take();
    }

    TouchInputModule* m_Module = nullptr;
    GameObject* m_Scroller = nullptr;
};

TEST_F(UIInputDrags, ADragBeginsAtTheThresholdEndsThePressAndNeedsMovementEachFrame)
{
    ASSERT_EQ(m_System->get_pixelDragThreshold(), 5);
    // From (110, 110) this is sqrt(8), about 2.8 pixels, short of the threshold of 5.
    Touch(0, kMoved, 112, 112);
    Frame();
    EXPECT_TRUE(Take().empty());

    // Now the offset is (3, 4), exactly 5 pixels. The button gets its Up between the start of the
    // drag and the first Drag, and that ends the press: the final release brings neither a second
    // Up nor a Click.
    Touch(0, kMoved, 113, 114);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Scroller:BeginDrag", "Button:Up", "Scroller:Drag"}));

    Touch(0, kStationary, 113, 114);
    Frame();
    EXPECT_TRUE(Take().empty());

    Touch(0, kMoved, 118, 114);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Scroller:Drag"}));

    // The touch ends over the button, which handles no drops, so the drop goes up to the scroller,
    // the same object that was dragged.
    Touch(0, kEnded, 118, 114);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Scroller:Drop", "Scroller:EndDrag", "Button:Exit"}));
}

class UIStandaloneModule : public UIInputModules
{
protected:
    void SetUp() override
    {
        UIInputModules::SetUp();
        m_Module = StandaloneModule();
        // The frame after the choice is the module's first: its mouse data starts there, in a corner
        // no target covers (the mouse keeps its place from test to test).
        MousePosition(0, 0);
        Frame(2);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with another
        // module in charge.
        ASSERT_EQ(m_System->get_currentInputModule(), m_Module);
        Take();
    }

    // The pointer rests over (x, y) for a frame, so its hover is done before a press there.
    void Hover(float x, float y)
    {
        MousePosition(x, y);
        Frame();
        Take();
    }

    // The right button: the left one follows the touches.
    void Press(float x, float y)
    {
        MousePosition(x, y);
        MouseButton(1, true);
    }

    // Like Press, this only sets the input and runs no frame. The caller decides when the module
    // sees it, so both can fall into one frame.
    void Release(float x, float y)
    {
        MousePosition(x, y);
        MouseButton(1, false);
    }

    StandaloneInputModule* m_Module = nullptr;
};

TEST_F(UIStandaloneModule, PressesCountAsOneClickSeriesOnlyWhenQuickerThanThreeTenths)
{
    Target<PointerRecorder>("Button", nullptr, 100, 100);
    std::vector<int32_t> counts;
    g_OnRecordedEvent = [&](MonoBehaviour*, const std::string& event, BaseEventData* data)
    {
        if (event == "Click")
        {
            counts.push_back(static_cast<PointerEventData*>(data)->get_clickCount());
        }
    };

    struct Step
    {
        double wait;
        int32_t count;
    };

    Hover(150, 150);
    // The press and release frames take no time, so the gap between two presses is exactly `wait`.
    // The gap counts from the previous press, not from the start of the series: the third press
    // comes 0.5 s after the first and still counts as 3, while a gap of 0.35 s starts again at 1.
    for (const Step step : {Step{0.5, 1}, Step{0.25, 2}, Step{0.25, 3}, Step{0.35, 1}, Step{0.1, 2}})
    {
        Frame(1, step.wait);
        counts.clear();
        Press(150, 150);
        Frame(1, 0.0);
        Release(150, 150);
        Frame(1, 0.0);
        EXPECT_EQ(counts, (std::vector<int32_t>{step.count})) << "after " << step.wait;
    }
}

TEST_F(UIStandaloneModule, APressAndReleaseInOneFrameSendDownUpAndClickInOrder)
{
    Target<PointerRecorder>("Button", nullptr, 100, 100);
    Hover(150, 150);
    Press(150, 150);
    Release(150, 150);
    Frame();
    // There is no Enter, because Hover has already dealt with it, and no Exit, because the mouse
    // still rests on the button after the release. A touch would end with an Exit here.
    EXPECT_EQ(Take(), (Strings{"Button:Down", "Button:Up", "Button:Click"}));
}

TEST_F(UIStandaloneModule, AReleaseOverAnotherObjectSendsUpToThePressedOneAndDropsOnTheOther)
{
    GameObject* list = Target<DragRecorder>("List", nullptr, 0, 0, false);
    Target<PointerRecorder>("Item", list, 100, 100);
    Target<DragRecorder>("Bin", nullptr, 400, 100);
    Hover(150, 150);
    Press(150, 150);
    Frame();
    // The press goes to the item, and the potential drag to the list above it, the nearest object
    // that handles drags.
    EXPECT_EQ(Take(), (Strings{"Item:Down", "List:InitDrag"}));
    Release(450, 150);
    Frame();
    const Strings calls = Take();
    // Counting single calls leaves the rest of this frame open, since the move and the release
    // arrive together. Item is hit by the press and Bin by the release, so there is an Up and a
    // Drop but no Click.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Item:Up"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Item:Click"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Bin:Drop"), 1);
}

TEST_F(UIStandaloneModule, HeldMovesRepeatAtTheActionRateAndFreshPressesMoveAtOnce)
{
    m_System->SetSelectedGameObject(Target<PointerRecorder>("Control", nullptr, 0, 0, false));

    struct Case
    {
        float rate;
        std::vector<int32_t> frames;
    };

    // Frames of 0.03 s: at 10 a second a held key moves in the first frame more than 0.1 s after
    // the last move.
    const Case cases[] = {{10.0f, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}}, {2.0f, {0, 17, 34}}, {0.0f, {0}}};
    // At 2 a second the gap is 0.5 s: frame 16 is only 0.48 s after the first move and frame 17 is
    // 0.51 s after it. At rate 0 the held key never repeats within the 40 frames.
    for (const Case& c : cases)
    {
        m_Module->set_inputActionsPerSecond(c.rate);
        Frame(1, 1.0);
        Take();
        std::vector<int32_t> moved;
        Key(kUpArrow, true);
        for (int32_t frame = 0; frame < 40; ++frame)
        {
            Frame(1, 0.03);
            const Strings calls = Take();
            // A frame that sent two moves would be left out of the list.
            if (std::count(calls.begin(), calls.end(), "Control:Move") == 1)
            {
                moved.push_back(frame);
            }
        }
        EXPECT_EQ(moved, c.frames) << "at " << c.rate << " a second";
        Key(kUpArrow, false);
        Frame();
        Take();
        // Letting go for one frame makes the next press a fresh one, which moves at once whatever
        // the rate, even at 0, where holding never repeated.
        Key(kUpArrow, true);
        Frame();
        EXPECT_EQ(Take(), (Strings{"Control:UpdateSelected", "Control:Move"})) << "at " << c.rate << " a second";
        Key(kUpArrow, false);
        Frame();
    }
}

TEST_F(UIStandaloneModule, AUsedUpdateSuppressesNavigationButNotTheMouseAndSubmitPrecedesCancel)
{
    GameObject* control = Target<PointerRecorder>("Control", nullptr, 100, 100);
    m_System->SetSelectedGameObject(control);
    Hover(150, 150);
    // Marks the data of the selected object's update as used. That alone holds back Move, Submit
    // and Cancel, although all three keys are down, while the press still gets through.
    g_OnRecordedEvent = [](MonoBehaviour*, const std::string& event, BaseEventData* data)
    {
        if (event == "UpdateSelected")
        {
            data->Use();
        }
    };
    Key(kUpArrow, true);
    Key(kReturn, true);
    Key(kEscape, true);
    Press(150, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Control:UpdateSelected", "Control:Down"}));

    g_OnRecordedEvent = nullptr;
    // Everything is let go for a frame first, so that the keys below count as new presses.
    Key(kUpArrow, false);
    Key(kReturn, false);
    Key(kEscape, false);
    Release(150, 150);
    Frame();
    Take();
    Frame(1, 1.0);
    Take();
    Key(kReturn, true);
    Key(kEscape, true);
    Frame();
    EXPECT_EQ(Take(), (Strings{"Control:UpdateSelected", "Control:Submit", "Control:Cancel"}));
}

TEST_F(UIInputModules, DeactivatingClearsEveryPointersHoverTheTableAndTheSelection)
{
    TouchInputModule* module = TouchModule();
    const char* names[] = {"A", "B", "C"};
    for (int32_t i = 0; i < 3; ++i)
    {
        GameObject* parent = Target<HoverRecorder>((std::string(names[i]) + "Parent").c_str(), nullptr, 0, 0, false);
        Target<HoverRecorder>(names[i], parent, 200.0f * i, 0);
    }
    GameObject* selected = Target<PointerRecorder>("Selected", nullptr, 0, 0, false);
    for (int32_t i = 0; i < 3; ++i)
    {
        Touch(i, kBegan, 200.0f * i + 50, 50);
    }
    // This frame makes the module current; the next one creates the pointer data for all three
    // touches, hence the count of 3 below.
    Frame();
    for (int32_t i = 0; i < 3; ++i)
    {
        Touch(i, kStationary, 200.0f * i + 50, 50);
    }
    Frame();
    m_System->SetSelectedGameObject(selected);
    Take();
    ASSERT_EQ(module->m_PointerData->Count(), 3);

    module->DeactivateModule();
    Strings calls = Take();
    // Sorted, so the check does not depend on the order in which the pointers are visited. Here
    // the parents do get their Exit, unlike on the release of a touch.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (Strings{"A:Exit", "AParent:Exit", "B:Exit", "BParent:Exit", "C:Exit", "CParent:Exit",
                              "Selected:Deselect"}));
    EXPECT_EQ(module->m_PointerData->Count(), 0);
    EXPECT_EQ(m_System->get_currentSelectedGameObject(), nullptr);
    // Ends the touches, so no finger stays down past this test.
    for (int32_t i = 0; i < 3; ++i)
    {
        Touch(i, kEnded, 200.0f * i + 50, 50);
    }
    Frame();
}

TEST_F(UIStandaloneModule, ActivationRestoresTheLastSelectionWhenTheCurrentOneIsGone)
{
    GameObject* first = Target<PointerRecorder>("First", nullptr, 0, 0, false);
    GameObject* gone = Target<PointerRecorder>("Gone", nullptr, 0, 0, false);
    m_System->SetSelectedGameObject(first);
    m_System->SetSelectedGameObject(gone);
    // The current selection now points at a destroyed object. Activation falls back to the one
    // selected before it and sends it a Select, as for any new selection.
    VorlaEngine::Object::DestroyImmediate(gone);
    Take();
    m_Module->ActivateModule();
    EXPECT_EQ(m_System->get_currentSelectedGameObject(), first);
    EXPECT_EQ(Take(), (Strings{"First:Select"}));
}

TEST_F(UIInputModules, SimulatedTouchesFollowTheLeftMouseButton)
{
    // The platform has touches, so the module never simulates them itself: a module that is current
    // calls the simulation inside its own frame, where the input is live.
    TestInputModule* driver = Add<TestInputModule>(m_Holder);
    driver->m_WantsActivate = true;
    TouchInputModule* module = TouchModule();
    EXPECT_EQ(m_System->get_currentInputModule(), driver);
    Target<PointerRecorder>("Button", nullptr, 100, 100);
    // The touch module is not the current one, so it sends events only through this call. The
    // driver has no label, hence the bare ":Process", which is recorded before the simulated
    // events.
    TestInputModule::s_OnProcess = [&](TestInputModule*)
    {
        module->FakeTouches();
    };
    Frame();
    Take();

    // The left button follows the touches.
    Touch(0, kBegan, 150, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{":Process", "Button:Enter", "Button:Down"}));
    Touch(0, kEnded, 150, 150);
    Frame();
    EXPECT_EQ(Take(), (Strings{":Process", "Button:Up", "Button:Click", "Button:Exit"}));
    TestInputModule::s_OnProcess = nullptr;
    // Unlike the data of a touch, the left button's pointer data stays in the table after the
    // release.
    EXPECT_NE(module->GetLastPointerEventData(PointerInputModule::kMouseLeftId), nullptr);
    // A result of 0 from rfind with position 0 means the text starts with this line.
    EXPECT_EQ(Managed::ToUtf8(module->ToString()).rfind("Input: Touch\n", 0), 0u);
}
} // namespace
} // namespace UITesting
