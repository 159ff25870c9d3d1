/*
 * Checks how GUIState hands out control ids, moves names and keyboard focus between controls, and
 * decides which event type a control sees. Most tests play OnGUI calls by hand: they set an event,
 * request ids between BeginOnGUI and EndOnGUI, and look at the results. The ids are remembered in
 * the ObjectGUIState passed to BeginOnGUI, so calls that share that object share their ids from
 * one event to the next. The Tab tests also depend on order, since a key-down call must have gone
 * through each list before the focus can be cycled.
 */
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using IMGUITest::MakeEvent;

// The hot control is set through a static function and not through m_State, so a value left behind
// would reach the next test. It is cleared on both sides of each one.
class GUIStateTest : public testing::Test
{
protected:
    void SetUp() override { GUIState::SetHotControl(0); }

    void TearDown() override { GUIState::SetHotControl(0); }

    // One OnGUI call of `object` for an event of the type, asking for ids with the hints.
    std::vector<int32_t> Call(ObjectGUIState& object, int64_t type, const std::vector<int32_t>& hints,
                              int32_t focusType = kGUIFocusNative)
    {
        // The position is left at the origin because ids depend on the hints and their order and
        // not on the mouse.
        m_State.SetEvent(MakeEvent(type, 0, 0));
        m_State.BeginOnGUI(object);
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
        {
            // One request per hint, in order. A repeated hint such as {1, 1} stands for two
            // controls that only their order tells apart.
            ids.push_back(m_State.GetControlID(hint, focusType));
        }
        m_State.EndOnGUI();
        return ids;
    }

    // gtest builds a new fixture for each test, so names and focus last across the calls of one
    // test and no longer.
    GUIState m_State;
};

// Ids are matched by hint and position: each request searches the object's entries onward from the
// last match, and adds a new entry when it finds none.
TEST_F(GUIStateTest, TheSameCallsGetTheSameIdsInEveryEvent)
{
    ObjectGUIState object;
    const std::vector<int32_t> layout = Call(object, kInputEventLayout, {1, 1});
    EXPECT_NE(layout[0], layout[1]);
    EXPECT_EQ(Call(object, kInputEventMouseDown, {1, 1}), layout);
    EXPECT_EQ(Call(object, kInputEventRepaint, {1, 1}), layout);

    // A control only in this event gets an id at the end; the one after it finds no entry with its
    // hint behind the cursor and gets a new one too.
    const std::vector<int32_t> mixed = Call(object, kInputEventMouseDown, {1, 7, 1});
    EXPECT_EQ(mixed[0], layout[0]);
    EXPECT_NE(mixed[1], layout[1]);
    EXPECT_NE(mixed[2], layout[1]);
    // The entries now have the hints 1, 1, 7, 1: two from Layout, then the new 7, then a new 1,
    // because the search had already moved past the second entry. Repeating the sequence takes the
    // first, third and fourth of them.
    EXPECT_EQ(object.controlIDs.entries.size(), 4u);
    // The entries stay, so the new sequence is stable from now on.
    EXPECT_EQ(Call(object, kInputEventMouseDown, {1, 7, 1}), mixed);
}

TEST_F(GUIStateTest, UsedEventsAndCallsOutsideOnGUITakeNoEntry)
{
    ObjectGUIState object;
    Call(object, kInputEventLayout, {1});
    // A used event gives -1 for every request, even for hint 1, which already has an entry.
    // Nothing is added, so the ids of later events are not shifted.
    EXPECT_EQ(Call(object, kInputEventUsed, {1, 2}), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(object.controlIDs.entries.size(), 1u);

    // Outside OnGUI every request is a fresh id.
    const int32_t first = m_State.GetControlID(1, kGUIFocusNative);
    // The same hint gives a different id here, since there is no object to remember it in. The
    // overload with a rectangle draws from the same counter.
    EXPECT_EQ(m_State.GetControlID(1, kGUIFocusNative), first + 1);
    EXPECT_EQ(m_State.GetControlID(1, kGUIFocusKeyboard, Rectf(0, 0, 5, 5)), first + 2);
}

// A name waits until the next control that is not passive takes it. A name belongs to one id and
// an id has one name, so giving either a new partner drops the old pairing.
TEST_F(GUIStateTest, NamesGoToTheNextNonPassiveControlAndMove)
{
    ObjectGUIState object;
    m_State.SetEvent(MakeEvent(kInputEventLayout, 0, 0));
    m_State.BeginOnGUI(object);
    m_State.SetNextControlName("field");
    // Passes the pending name by, so "field" goes to the keyboard control on the next line.
    const int32_t passive = m_State.GetControlID(1, kGUIFocusPassive);
    const int32_t first = m_State.GetControlID(2, kGUIFocusKeyboard);
    m_State.SetNextControlName("field");
    // Takes "field" away from the first control, which is left without a name.
    const int32_t second = m_State.GetControlID(3, kGUIFocusNative);
    m_State.SetNextControlName("other");
    m_State.GetControlID(4, kGUIFocusNative);
    m_State.SetNextControlName("renamed");
    m_State.EndOnGUI();
    // The pending name is dropped at the end of the call.
    m_State.BeginOnGUI(object);
    m_State.GetControlID(1, kGUIFocusPassive);
    const int32_t firstAgain = m_State.GetControlID(2, kGUIFocusKeyboard);
    // The third control was "field" until now. Renaming it removes that name altogether, while
    // "other" stays in the map although its control is not requested in this pass.
    m_State.SetNextControlName("renamed");
    m_State.GetControlID(3, kGUIFocusNative);
    m_State.EndOnGUI();

    ASSERT_NE(m_State.GetKeyboardState().namedControls, nullptr);
    const NamedControlMap& names = *m_State.GetKeyboardState().namedControls;
    EXPECT_EQ(firstAgain, first);
    EXPECT_EQ(names.count("field"), 0u) << "its id got another name";
    EXPECT_EQ(names.at("renamed"), second);
    EXPECT_EQ(names.count("other"), 1u);
    // The map is keyed by name, so its values have to be searched to show that the passive id
    // never got one.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [passive](const auto& e) { return e.second == passive; }), 0);

    m_State.FocusControl("renamed");
    EXPECT_EQ(m_State.GetKeyboardControl(), second);
    // An unknown name clears the focus; it does not leave it where it was.
    m_State.FocusControl("never used");
    EXPECT_EQ(m_State.GetKeyboardControl(), 0);
}

TEST(GUIStateNames, FocusWithoutAnyNamedControlClearsFocus)
{
    GUIState state;
    state.SetKeyboardControl(12);
    state.FocusControl("anything");
    EXPECT_EQ(state.GetKeyboardControl(), 0);
    // The map is created only when a control is named, and a lookup by name must cope with its
    // absence without creating it.
    EXPECT_EQ(state.GetKeyboardState().namedControls, nullptr);
}

// Tab moves within a behaviour's own controls first, then on to the next list that has a focusable
// one, and wraps at the end of the lists. Shift-Tab, the backward case, is the mirror image.
TEST_F(GUIStateTest, TabCyclesThroughFocusableControlsAcrossBehavioursAndWraps)
{
    ObjectGUIState a;
    ObjectGUIState b;
    ObjectGUIState empty;
    const std::vector<int32_t> idsA = Call(a, kInputEventLayout, {1, 1, 1}, kGUIFocusKeyboard);
    const std::vector<int32_t> idsB = Call(b, kInputEventLayout, {1, 1}, kGUIFocusKeyboard);

    struct Case
    {
        const char* what;
        int32_t focused;
        bool forward;
        std::vector<ObjectGUIState*> lists;
        int32_t expected;
    };

    // The third list has only a passive control, so it is stepped over at either end: forward from
    // no focus lands on A's first id, backward on B's last, idsB[1]. When it is the only list, the
    // result is 0 and the old focus is lost.
    const Case cases[] = {
        {"next in the same list", idsA[0], true, {&a}, idsA[1]},
        {"last of one list wraps to its first", idsA[2], true, {&a}, idsA[0]},
        {"first of one list backwards to its last", idsA[0], false, {&a}, idsA[2]},
        {"last of A goes on to B's first", idsA[2], true, {&a, &b}, idsB[0]},
        {"first of B backwards to A's last", idsB[0], false, {&a, &b}, idsA[2]},
        {"no focus starts at the first list", 0, true, {&empty, &a, &b}, idsA[0]},
        {"no focus backwards starts at the last list", 0, false, {&a, &b, &empty}, idsB[1]},
        {"nothing focusable", idsA[0], true, {&empty}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set ahead of the key-down calls, so that they run with this control already focused.
        m_State.SetKeyboardControl(c.focused);
        // The key-down event fills the bookkeeping the cycle reads.
        Call(a, kInputEventKeyDown, {1, 1, 1}, kGUIFocusKeyboard);
        Call(b, kInputEventKeyDown, {1, 1}, kGUIFocusKeyboard);
        Call(empty, kInputEventKeyDown, {1}, kGUIFocusPassive);
        EXPECT_EQ(m_State.CycleKeyboardFocus(c.lists, c.forward), c.expected);
        // The returned id and the stored focus must agree, also when both are 0.
        EXPECT_EQ(m_State.GetKeyboardControl(), c.expected);
    }
}

TEST_F(GUIStateTest, OnlyKeyboardFocusableTypesTakePartInTabOrder)
{
    struct Case
    {
        int32_t focusType;
        bool focusable;
    };

    // Of the named types only the keyboard one takes part. The two plain numbers pin down values
    // outside the named ones: 3 counts as focusable, -1 does not.
    for (const Case& c : {Case{kGUIFocusNative, false}, Case{kGUIFocusKeyboard, true}, Case{kGUIFocusPassive, false},
                          Case{3, true}, Case{-1, false}})
    {
        SCOPED_TRACE(c.focusType);
        ObjectGUIState object;
        const std::vector<int32_t> ids = Call(object, kInputEventKeyDown, {5}, c.focusType);
        // With a single control, the first and the last focusable id are the same one, and -1
        // stands for none.
        EXPECT_EQ(object.controlIDs.firstControl, c.focusable ? ids[0] : -1);
        EXPECT_EQ(object.controlIDs.lastControl, c.focusable ? ids[0] : -1);
    }
}

// The answer depends on three things: whether the pointer is inside the clip, whether some control
// is hot, and whether the asking control is that one or holds the keyboard focus.
TEST_F(GUIStateTest, PositionEventsOutsideTheClipReadAsIgnoreExceptForTheHotControl)
{
    struct Case
    {
        int64_t type;
        bool inside;
        int32_t hot;
        int32_t control;
        int32_t expected;
    };

    constexpr int32_t kControl = 40;
    constexpr int32_t kKeyboard = 41;
    // With no hot control, a mouse down or drag-perform outside the clip is ignored, but drags and
    // keys pass. The hot control itself gets its mouse down even from outside. While another
    // control, 99, is hot, drags and keys are ignored for control 40, yet mouse up and Repaint
    // still arrive, and so does the scroll wheel for control 41, which has the keyboard focus.
    const Case cases[] = {
        {kInputEventMouseDown, true, 0, kControl, kInputEventMouseDown},
        {kInputEventMouseDown, false, 0, kControl, kInputEventIgnore},
        {kInputEventDragPerform, false, 0, kControl, kInputEventIgnore},
        {kInputEventMouseDrag, false, 0, kControl, kInputEventMouseDrag},
        {kInputEventKeyDown, false, 0, kControl, kInputEventKeyDown},
        {17, false, 0, kControl, 17},
        {kInputEventMouseDown, false, kControl, kControl, kInputEventMouseDown},
        {kInputEventMouseDrag, false, 99, kControl, kInputEventIgnore},
        {kInputEventMouseUp, true, 99, kControl, kInputEventMouseUp},
        {kInputEventKeyDown, false, 99, kControl, kInputEventIgnore},
        {kInputEventScrollWheel, false, 99, kKeyboard, kInputEventScrollWheel},
        {kInputEventRepaint, false, 99, kControl, kInputEventRepaint},
    };
    m_State.SetKeyboardControl(kKeyboard);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << (c.inside ? " inside" : " outside") << " hot " << c.hot);
        InputEvent event = MakeEvent(c.type, 5, 5);
        GUIClipState& clips = m_State.GetClipState();
        clips.Begin(event);
        // The event is at (5, 5), inside the rectangle from 0 to 10 and outside the one from 20 to
        // 30.
        clips.Push(event, c.inside ? Rectf(0, 0, 10, 10) : Rectf(20, 20, 10, 10), Vector2f(), Vector2f(), false);
        GUIState::SetHotControl(c.hot);
        EXPECT_EQ(m_State.GetEventTypeForControl(event, c.control), c.expected);
        // GetEventType is not told which control asks, so it can be held to the same answer only
        // while no control is hot.
        if (c.hot == 0)
        {
            EXPECT_EQ(m_State.GetEventType(event), c.expected);
        }
    }
}

TEST_F(GUIStateTest, CallsBracketDepthChangedFlagAndCurrentEvent)
{
    ObjectGUIState object;
    InputEvent event = MakeEvent(kInputEventKeyUp, 3, 4);
    event.SetCommandName("Copy");
    m_State.SetEvent(event);
    EXPECT_EQ(m_State.GetCurrentEvent().type, kInputEventKeyUp);
    EXPECT_STREQ(m_State.GetCurrentEvent().GetCommandName(), "Copy");

    // Set before the call so that the false read inside it shows BeginOnGUI clearing the flag.
    m_State.SetChanged(true);
    m_State.BeginOnGUI(object);
    EXPECT_FALSE(m_State.GetChanged());
    EXPECT_EQ(m_State.GetGUIDepth(), 1);
    EXPECT_EQ(m_State.GetObjectGUIState(), &object);
    m_State.EndOnGUI();
    // EndOnGUI undoes both the depth and the current object, which is what lets GetControlID tell
    // a request made outside a call.
    EXPECT_EQ(m_State.GetGUIDepth(), 0);
    EXPECT_EQ(m_State.GetObjectGUIState(), nullptr);

    // The script side's record becomes current and takes later events.
    InputEvent master;
    // The state keeps the pointer and not a copy, so the next SetEvent writes into master itself.
    m_State.SetCurrentEvent(&master);
    m_State.SetEvent(MakeEvent(kInputEventMouseUp, 1, 1));
    EXPECT_EQ(master.type, kInputEventMouseUp);
    m_State.SetCurrentEvent(nullptr);
    // With null the state goes back to its own record. That one still holds the key up from the
    // start, since the mouse up was written to master alone.
    EXPECT_EQ(m_State.GetCurrentEvent().type, kInputEventKeyUp);
}
} // namespace
