/*
 * Feeds hand-made input events to the GUI manager and checks which behaviours are called, in what
 * order, and what remains in the event queue, the focus state and the mouse flag. A test adds
 * behaviours with callbacks, then either queues events for ProcessInputEvents or hands one event
 * straight to DispatchEvent. Calls are logged as the behaviour's name and an event type number,
 * where 8 is the layout pass that precedes the event itself. Queue, manager and hot control are
 * shared state, so tests with several rounds reset what the earlier round left.
 */
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Scripting/MonoBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using IMGUITest::Button;
using IMGUITest::GUILog;
using IMGUITest::GUITest;
using IMGUITest::MakeEvent;
using Log = std::vector<std::string>;

// Decides which test points count as hits: (10, 10) and (20, 20) lie inside, while (80, 80), (100,
// 100) and (200, 200) lie outside.
const Rectf kButtonRect(0, 0, 50, 50);

std::vector<int64_t> QueuedTypes()
{
    std::vector<int64_t> types;
    const InputEventQueue& queue = GetInputEventQueue();
    for (int32_t i = 0; i < queue.GetCount(); ++i)
    {
        types.push_back(queue.Get(i).type);
    }
    return types;
}

void PushEvents(std::initializer_list<InputEvent> events)
{
    for (const InputEvent& event : events)
    {
        GetInputEventQueue().Push(event);
    }
}

InputEvent KeyDown(uint16_t character, int32_t modifiers = 0)
{
    InputEvent event = MakeEvent(kInputEventKeyDown, 0, 0);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

void DrawButton(GUIState& state)
{
    Button(state, kButtonRect);
}

// With no behaviour to call, no layout entry is made and nothing can use an event, so both events
// stay queued and the mouse flag stays down.
TEST_F(GUITest, WithoutGUIBehavioursNothingIsDispatchedOrRemoved)
{
    PushEvents({MakeEvent(kInputEventMouseDown, 10, 10), MakeEvent(kInputEventMouseUp, 10, 10)});
    GetGUIManager().ProcessInputEvents();
    GetGUIManager().Repaint();
    EXPECT_EQ(QueuedTypes(), (std::vector<int64_t>{kInputEventMouseDown, kInputEventMouseUp}));
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(GetGUIManager().GetLayoutEntryCount(), 0u);
}

// Four events give three dispatches, because the mouse move is passed over and stays queued. The
// press at (10, 10) hits the button, is used and is the one event removed. The press at (100, 100)
// and the key are dispatched but unused, so they keep their places.
TEST_F(GUITest, UsedEventsLeaveTheQueueAndMouseMovesNeverReachOnGUI)
{
    AddGUIBehaviour("A", &DrawButton);
    PushEvents({MakeEvent(kInputEventMouseMove, 10, 10), MakeEvent(kInputEventMouseDown, 100, 100),
                MakeEvent(kInputEventMouseDown, 10, 10), KeyDown('a')});
    GetGUIManager().ProcessInputEvents();
    EXPECT_EQ(QueuedTypes(), (std::vector<int64_t>{kInputEventMouseMove, kInputEventMouseDown, kInputEventKeyDown}));
    EXPECT_EQ(GetInputEventQueue().Get(1).mousePosition, Vector2f(100, 100));
    EXPECT_EQ(GUILog(), (Log{"A:8", "A:0", "A:8", "A:0", "A:8", "A:4"}));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());

    // The player loop empties the queue at the end of the frame.
    GetPlayerLoopServices().discardInputEvents();
    EXPECT_EQ(GetInputEventQueue().GetCount(), 0);
}

// Indices shift in the middle of the walk here. The queue holds x, press, drag, y; the first
// callback pops x, so press, drag, y move up one place while x is still being dispatched. The walk
// must neither skip the press nor remove a neighbour in place of the used event.
TEST_F(GUITest, APopInsideOnGUIStillRemovesExactlyTheUsedEvent)
{
    // The first key down takes itself off the queue, as an input field reading keys does.
    AddGUIBehaviour("A",
                    [](GUIState& state)
                    {
                        InputEvent& event = state.GetCurrentEvent();
                        if (event.type == kInputEventKeyDown && event.character == 'x')
                        {
                            InputEvent popped;
                            GetInputEventQueue().PopFront(popped);
                        }
                        Button(state, kButtonRect);
                    });
    PushEvents(
        {KeyDown('x'), MakeEvent(kInputEventMouseDown, 10, 10), MakeEvent(kInputEventMouseDrag, 80, 80), KeyDown('y')});
    GetGUIManager().ProcessInputEvents();
    // Every remaining event was still dispatched once, and only the used press left.
    EXPECT_EQ(GUILog(), (Log{"A:8", "A:4", "A:8", "A:0", "A:8", "A:3", "A:8", "A:4"}));
    EXPECT_EQ(QueuedTypes(), (std::vector<int64_t>{kInputEventMouseDrag, kInputEventKeyDown}));
}

// Layout and input visit behaviours in the order they were enabled, and drawing goes the other way
// round. The behaviour asked first about a press is therefore also the one painted last, on top of
// the others.
TEST_F(GUITest, TheBehaviourEnabledFirstGetsInputFirstAndDrawsLast)
{
    MonoBehaviour& a = AddGUIBehaviour("A", &DrawButton);
    AddGUIBehaviour("B", &DrawButton);
    PushEvents({MakeEvent(kInputEventMouseDown, 10, 10)});
    GetGUIManager().ProcessInputEvents();
    EXPECT_EQ(GUILog(), (Log{"A:8", "B:8", "A:0"}));

    GUILog().clear();
    GetGUIManager().Repaint();
    EXPECT_EQ(GUILog(), (Log{"A:8", "B:8", "B:7", "A:7"}));

    // Enabling again puts A behind B, so B now gets the press first.
    a.SetEnabled(false);
    a.SetEnabled(true);
    // The hot control is static and outlives the dispatch, so it is cleared to keep the first
    // press from influencing the second.
    GUIState::SetHotControl(0);
    GetInputEventQueue().Clear();
    PushEvents({MakeEvent(kInputEventMouseDown, 10, 10)});
    GUILog().clear();
    GetGUIManager().ProcessInputEvents();
    EXPECT_EQ(GUILog(), (Log{"B:8", "A:8", "B:0"}));
}

// B goes away after its layout but before its turn for the press. The dispatch has to pass over it
// and still reach C, so the walk must survive losing an entry that lies ahead.
TEST_F(GUITest, ABehaviourDestroyedDuringADispatchGetsNoFurtherCall)
{
    MonoBehaviour* victim = nullptr;
    AddGUIBehaviour("A",
                    [this, &victim](GUIState& state)
                    {
                        if (state.GetCurrentEvent().type == kInputEventMouseDown && victim != nullptr)
                        {
                            // The exchange clears the pointer before the destroy, so a later press
                            // cannot destroy the same behaviour again.
                            DestroyBehaviour(*std::exchange(victim, nullptr));
                        }
                    });
    victim = &AddGUIBehaviour("B", &DrawButton);
    AddGUIBehaviour("C");
    PushEvents({MakeEvent(kInputEventMouseDown, 10, 10)});
    GetGUIManager().ProcessInputEvents();
    EXPECT_EQ(GUILog(), (Log{"A:8", "B:8", "C:8", "A:0", "C:0"}));
    EXPECT_EQ(GetGUIManager().GetGUIBehaviourCount(), 2u);

    GUILog().clear();
    GetGUIManager().Repaint();
    EXPECT_EQ(GUILog(), (Log{"A:8", "C:8", "C:7", "A:7"}));
}

// Both requests pass the same arguments, so only the order of the calls tells the two controls
// apart. The layout pass and the event pass must hand out the same pair of ids, and the two ids
// within a pass must differ.
TEST_F(GUITest, ButtonsKeepTheirIdsFromTheLayoutToTheEvent)
{
    std::vector<std::vector<int32_t>> ids;
    AddGUIBehaviour("A",
                    [&ids](GUIState& state) {
                        ids.push_back({state.GetControlID(1, kGUIFocusNative), state.GetControlID(1, kGUIFocusNative)});
                    });
    PushEvents({MakeEvent(kInputEventMouseDown, 10, 10)});
    GetGUIManager().ProcessInputEvents();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0][0], ids[0][1]);
}

// The manager keeps its own copy of the keyboard control, puts it into the state for a dispatch
// and saves the result afterwards. The hot control has no such copy and passes through a dispatch
// as it was set.
TEST_F(GUITest, KeyboardFocusSurvivesOnlyThroughTheManager)
{
    int32_t seenKeyboard = -1;
    int32_t seenHot = -1;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        const InputEvent& event = state.GetCurrentEvent();
                        if (event.type == kInputEventKeyUp)
                        {
                            state.SetKeyboardControl(77);
                        }
                        seenKeyboard = state.GetKeyboardControl();
                        seenHot = GUIState::GetHotControl();
                    });
    GUIManager& manager = GetGUIManager();
    InputEvent keyUp = MakeEvent(kInputEventKeyUp, 0, 0);
    manager.DispatchEvent(keyUp, true);
    EXPECT_EQ(manager.GetKeyboardState().keyboardControl, 77);

    // Set outside OnGUI: the keyboard control is replaced by the saved one, the hot control stays.
    GetGUIState().SetKeyboardControl(99);
    GUIState::SetHotControl(55);
    InputEvent drag = MakeEvent(kInputEventMouseDrag, 0, 0);
    manager.DispatchEvent(drag, true);
    EXPECT_EQ(seenKeyboard, 77);
    EXPECT_EQ(seenHot, 55);
    GUIState::SetHotControl(0);

    // A release on empty space keeps the focus; a press there takes it away.
    InputEvent up = MakeEvent(kInputEventMouseUp, 300, 300);
    manager.DispatchEvent(up, true);
    EXPECT_EQ(manager.GetKeyboardState().keyboardControl, 77);
    // The callback leaves this press unused, as the unchanged type shows, and an unused press is
    // what drops the focus from 77 to 0.
    InputEvent down = MakeEvent(kInputEventMouseDown, 300, 300);
    manager.DispatchEvent(down, true);
    EXPECT_EQ(down.type, kInputEventMouseDown);
    EXPECT_EQ(manager.GetKeyboardState().keyboardControl, 0);
}

// Only controls that ask for keyboard focus take part, so the passive one after the three fields
// is stepped over. Tab visits fields 0, 1, 2 and wraps to 0. With Shift it goes back from 0 to 2,
// and character 25 with Shift also steps back, from 2 to 1.
TEST_F(GUITest, TabAndShiftTabCycleThroughFocusableControls)
{
    bool useTab = false;
    std::vector<int32_t> fields;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        fields.clear();
                        for (int i = 0; i < 3; ++i)
                        {
                            fields.push_back(state.GetControlID(2, kGUIFocusKeyboard));
                        }
                        state.GetControlID(3, kGUIFocusPassive);
                        InputEvent& event = state.GetCurrentEvent();
                        if (useTab && event.type == kInputEventKeyDown)
                        {
                            event.type = kInputEventUsed;
                        }
                    });
    GUIManager& manager = GetGUIManager();
    // Takes the event by value because a dispatch can change its type to used, while each press
    // needs a fresh key down.
    auto press = [&manager](InputEvent event)
    {
        manager.DispatchEvent(event, true);
        return manager.GetKeyboardState().keyboardControl;
    };
    const int32_t first = press(KeyDown(9));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(first, fields[0]);
    EXPECT_EQ(press(KeyDown(9)), fields[1]);
    EXPECT_EQ(press(KeyDown(9)), fields[2]);
    EXPECT_EQ(press(KeyDown(9)), fields[0]);
    EXPECT_EQ(press(KeyDown(9, kInputEventModifierShift)), fields[2]);
    EXPECT_EQ(press(KeyDown(25, kInputEventModifierShift)), fields[1]);
    EXPECT_EQ(press(KeyDown('q')), fields[1]) << "other keys leave focus alone";

    // A Tab a control uses does not move focus.
    useTab = true;
    EXPECT_EQ(press(KeyDown(9)), fields[1]);
}

// A control with native focus is no stop for Tab. With nowhere to go, the Tab does not leave the
// old focus of 5 in place but resets it to 0.
TEST_F(GUITest, TabWithoutFocusableControlsClearsFocus)
{
    bool setFocus = true;
    AddGUIBehaviour("A",
                    [&setFocus](GUIState& state)
                    {
                        state.GetControlID(1, kGUIFocusNative);
                        // Focus is set in the first pass alone; setting it again during the Tab
                        // dispatch would blur what the Tab did.
                        if (std::exchange(setFocus, false))
                        {
                            state.SetKeyboardControl(5);
                        }
                    });
    GUIManager& manager = GetGUIManager();
    InputEvent first = MakeEvent(kInputEventKeyUp, 0, 0);
    manager.DispatchEvent(first, true);
    ASSERT_EQ(manager.GetKeyboardState().keyboardControl, 5);
    InputEvent tab = KeyDown(9);
    manager.DispatchEvent(tab, true);
    EXPECT_EQ(manager.GetKeyboardState().keyboardControl, 0);
}

// The flag is read through the player loop's function pointer, so that hook is tested too. A used
// press raises the flag, a key leaves it, a repaint at (200, 200) lowers it and one at (20, 20)
// raises it.
TEST_F(GUITest, MouseUsedFlagFollowsPressesAndRepaints)
{
    AddGUIBehaviour("A",
                    [](GUIState& state)
                    {
                        Button(state, kButtonRect);
                        // A drawn control under the pointer in the repaint takes the mouse.
                        const InputEvent& event = state.GetCurrentEvent();
                        if (event.type == kInputEventRepaint &&
                            kButtonRect.Contains(event.mousePosition.x, event.mousePosition.y))
                        {
                            state.SetMouseUsed(true);
                        }
                    });
    GUIManager& manager = GetGUIManager();
    bool (*mouseUsed)() = GetPlayerLoopServices().guiMouseUsed;
    ASSERT_NE(mouseUsed, nullptr);

    PushEvents({MakeEvent(kInputEventMouseDown, 10, 10)});
    manager.ProcessInputEvents();
    EXPECT_TRUE(mouseUsed());
    InputEvent key = KeyDown('k');
    manager.DispatchEvent(key, true);
    EXPECT_TRUE(mouseUsed()) << "key events leave the flag";

    // The repaint is made from the last input event, also in later frames without input.
    GetInputEventQueue().Clear();
    PushEvents({MakeEvent(kInputEventMouseUp, 200, 200)});
    manager.ProcessInputEvents();
    // With the queue empty, the repaint can take its mouse position only from the last event the
    // manager remembered.
    GetInputEventQueue().Clear();
    GUILog().clear();
    manager.Repaint();
    EXPECT_EQ(manager.GetLastEvent().mousePosition, Vector2f(200, 200));
    EXPECT_FALSE(mouseUsed());
    manager.Repaint();
    EXPECT_FALSE(mouseUsed());

    PushEvents({MakeEvent(kInputEventMouseDrag, 20, 20)});
    manager.ProcessInputEvents();
    GetInputEventQueue().Clear();
    manager.Repaint();
    EXPECT_TRUE(mouseUsed());
}

// Each dispatch makes one entry per behaviour, so two here. The second dispatch must return the
// old entries to the pool; a count of 4 would mean that the lists pile up.
TEST_F(GUITest, LayoutEntriesComeFromTheirOwnPool)
{
    AddGUIBehaviour("A");
    AddGUIBehaviour("B");
    InputEvent event = MakeEvent(kInputEventKeyUp, 0, 0);
    GetGUIManager().DispatchEvent(event, true);
    EXPECT_EQ(GetGUIManager().GetLayoutEntryCount(), 2u);
    const MemoryPool* pool = GetGUIManager().GetLayoutPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetBlockSize(), 48);
    EXPECT_EQ(pool->GetChunkSize(), 32768);
    EXPECT_EQ(pool->GetAllocatedCount(), 2u);
    GetGUIManager().DispatchEvent(event, true);
    EXPECT_EQ(pool->GetAllocatedCount(), 2u) << "each dispatch rebuilds the list";
}

// Uses no fixture, because creating and destroying the manager through the engine services is the
// thing under test.
TEST(GUIModule, EngineStartUpMakesTheManagerThenTheStateAndShutdownUndoesThem)
{
    PlayerEngineServices& engine = GetPlayerEngineServices();
    ASSERT_NE(engine.createGUIManager, nullptr);
    ASSERT_NE(engine.destroyGUIManager, nullptr);
    const PlayerLoopServices& loop = GetPlayerLoopServices();
    EXPECT_NE(loop.guiProcessInputEvents, nullptr);
    EXPECT_NE(loop.guiRepaint, nullptr);
    engine.createGUIManager();
    EXPECT_NE(GetGUIManagerPtr(), nullptr);
    EXPECT_NE(GetGUIStatePtr(), nullptr);
    // The frame's entries run on the manager; an empty frame dispatches nothing.
    loop.guiProcessInputEvents();
    loop.guiRepaint();
    engine.destroyGUIManager();
    EXPECT_EQ(GetGUIManagerPtr(), nullptr);
    EXPECT_EQ(GetGUIStatePtr(), nullptr);
    // The platform layer's posted events land in the queue.
    GetInputEventQueue().Clear();
    PostInputEvent(MakeEvent(kInputEventMouseDown, 4, 5));
    // An event of the ignore type is dropped on posting, so only the press is counted below.
    PostInputEvent(MakeEvent(kInputEventIgnore, 4, 5));
    ASSERT_EQ(GetInputEventQueue().GetCount(), 1);
    EXPECT_EQ(GetInputEventQueue().Get(0).mousePosition, Vector2f(4, 5));
    GetInputEventQueue().Clear();
    // Without a manager the entries do nothing.
    loop.guiProcessInputEvents();
    loop.guiRepaint();
    EXPECT_FALSE(loop.guiMouseUsed());
}
} // namespace
