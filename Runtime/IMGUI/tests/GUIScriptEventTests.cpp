// The script-side Event over the GUI's event internal calls: the master event, the record's
// properties, equality and hashing, the text forms and the release of a record on the collector's
// thread.
#include "Platform/Managed/Objects.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "ScriptAPI/Engine/GUI/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
using VorlaEngine::Event;
using VorlaEngine::EventModifiers;
using VorlaEngine::EventType;

using GUIScriptEvent = IMGUITest::GUITest;

// The script object holds its record behind an untyped pointer, so the cast gives tests direct
// write access to fields that the script properties only read here. It needs a live record: once
// FreeScriptEventRecord has run, m_Ptr is null and must not be dereferenced.
InputEvent& ScriptEventRecord(Event* event)
{
    return *static_cast<InputEvent*>(event->m_Ptr);
}

Event* NewScriptEvent(int64_t type, float x = 0.0f, float y = 0.0f, int32_t modifiers = 0, uint16_t key = 0)
{
    Event* event = Event::New();
    // This assignment replaces the whole record, so it has to come before the modifiers and key
    // code are written; the other way round both would be lost.
    ScriptEventRecord(event) = IMGUITest::MakeEvent(type, x, y);
    ScriptEventRecord(event).modifiers = modifiers;
    ScriptEventRecord(event).keycode = key;
    return event;
}

std::string ScriptText(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : "<null>";
}

// Runs the finalizer by hand, so the record goes at a known point and not when the collector gets
// to it. The script object itself stays readable with a null m_Ptr, and a second call finds
// nothing to free.
void FreeScriptEventRecord(Event* event)
{
    Event::Finalize(reinterpret_cast<Managed::Object*>(event));
}
} // namespace

TEST_F(GUIScriptEvent, MasterEventBecomesCurrentAndCarriesTheDispatchedRecord)
{
    // Earlier dispatches may have made the master already: it is put aside and restored.
    Event* const earlierMaster = Event::s_MasterEvent;
    Event* const earlierCurrent = Event::s_Current;
    // Both statics are cleared because an existing master would be reused, and the creation on
    // first call would then go untested.
    Event::s_Current = nullptr;
    Event::s_MasterEvent = nullptr;
    EXPECT_EQ(Event::get_current(), nullptr) << "none before the engine's first call";
    Event::Internal_MakeMasterEventCurrent();
    Event* master = Event::get_current();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master, Event::s_MasterEvent);
    EXPECT_EQ(&GetGUIState().GetCurrentEvent(), master->m_Ptr) << "the GUI state dispatches through the master";
    Event::Internal_MakeMasterEventCurrent();
    EXPECT_EQ(Event::get_current(), master) << "made once";

    // The GUI state and the master share one record, so writing through the state is enough to
    // change what the script properties report; nothing is copied across.
    GetGUIState().GetCurrentEvent() = IMGUITest::MakeEvent(kInputEventKeyDown, 0.0f, 0.0f);
    EXPECT_EQ(master->get_rawType(), EventType::KeyDown);
    EXPECT_TRUE(master->get_isKey());
    EXPECT_FALSE(master->get_isMouse());
    master->Use();
    EXPECT_EQ(master->get_rawType(), EventType::Used);

    // The GUI state still points into the master's record, so it is detached before that record is
    // freed. The earlier statics come back last.
    Event::Internal_SetNativeEvent(nullptr);
    FreeScriptEventRecord(master);
    Event::s_Current = earlierCurrent;
    Event::s_MasterEvent = earlierMaster;
}

TEST_F(GUIScriptEvent, PopEventFillsAScriptEventAndAnEmptyQueueLeavesItAlone)
{
    // Repaint at (7, 8) serves as a marker: a pop from the empty queue that wrote anything into
    // the event would change the type or the position.
    Event* event = NewScriptEvent(kInputEventRepaint, 7.0f, 8.0f);
    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), EventType::Repaint);
    EXPECT_EQ(event->get_mousePosition().x, 7.0f);

    InputEvent queued = IMGUITest::MakeEvent(kInputEventMouseDrag, 3.0f, 4.0f);
    queued.delta = Vector2f(1.5f, -2.0f);
    GetInputEventQueue().Push(queued);
    EXPECT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), EventType::MouseDrag);
    EXPECT_TRUE(event->get_isMouse());
    EXPECT_EQ(event->get_delta().x, 1.5f);
    EXPECT_EQ(event->get_delta().y, -2.0f);
    FreeScriptEventRecord(event);
}

TEST_F(GUIScriptEvent, EqualityAndHashing)
{
    // Position events are seen as themselves only while the mouse is inside the current clip.
    InputEvent probe = IMGUITest::MakeEvent(kInputEventMouseDown, 10.0f, 20.0f);
    GUIClipState& clips = GetGUIState().GetClipState();
    clips.Begin(probe);
    clips.Push(probe, Rectf(0.0f, 0.0f, 100.0f, 100.0f), Vector2f(), Vector2f(), false);
    ASSERT_TRUE(clips.IsMouseInside());

    constexpr int32_t kShift = int32_t(EventModifiers::Shift);
    constexpr int32_t kCaps = int32_t(EventModifiers::CapsLock);

    // Rows 0, 1 and 5 are read by index further down, so a new row belongs at the end. The mouse
    // rows stay inside the 100 by 100 clip pushed above, which keeps their type from being masked.
    const struct
    {
        const char* what;
        Event* a;
        Event* b;
        bool equal;
    } cases[] = {
        {"keys differing only in caps lock", NewScriptEvent(kInputEventKeyDown, 0, 0, kShift, 97),
         NewScriptEvent(kInputEventKeyDown, 0, 0, kShift | kCaps, 97), true},
        {"keys with other key codes", NewScriptEvent(kInputEventKeyDown, 0, 0, 0, 97),
         NewScriptEvent(kInputEventKeyDown, 0, 0, 0, 98), false},
        {"keys differing in shift", NewScriptEvent(kInputEventKeyUp, 0, 0, 0, 97),
         NewScriptEvent(kInputEventKeyUp, 0, 0, kShift, 97), false},
        {"mouse positions closer than 1e-5", NewScriptEvent(kInputEventMouseDown, 10.0f, 20.0f),
         NewScriptEvent(kInputEventMouseDown, 10.000005f, 20.000005f), true},
        {"mouse positions one pixel apart", NewScriptEvent(kInputEventMouseDown, 10.0f, 20.0f),
         NewScriptEvent(kInputEventMouseDown, 11.0f, 20.0f), false},
        {"two repaints", NewScriptEvent(kInputEventRepaint), NewScriptEvent(kInputEventRepaint), false},
        {"down and up", NewScriptEvent(kInputEventMouseDown), NewScriptEvent(kInputEventMouseUp), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both directions are checked because equality must be symmetric. The two repaints are
        // unequal to each other, yet each equals itself, so identity has to be decided before the
        // type is looked at.
        EXPECT_EQ(c.a->Equals(reinterpret_cast<Managed::Object*>(c.b)), c.equal);
        EXPECT_EQ(c.b->Equals(reinterpret_cast<Managed::Object*>(c.a)), c.equal);
        EXPECT_TRUE(c.a->Equals(reinterpret_cast<Managed::Object*>(c.a))) << "an event equals itself";
        EXPECT_FALSE(c.a->Equals(nullptr));
    }
    // Caps lock is the only difference of the first pair's hash codes.
    EXPECT_EQ(cases[0].a->GetHashCode() ^ cases[0].b->GetHashCode(), kCaps);
    // For keys the code is multiplied by 37 and the modifier bits are or-ed on: 97 * 37 is 3589.
    EXPECT_EQ(cases[0].a->GetHashCode(), (97 * 37) | kShift);
    EXPECT_EQ(cases[5].a->GetHashCode(), 37) << "neither key nor mouse";
    EXPECT_FALSE(cases[0].a->Equals(Managed::NewString("KeyDown"))) << "another type of object";

    // An event whose record is gone is unequal without raising.
    Event* freed = NewScriptEvent(kInputEventKeyDown, 0, 0, 0, 97);
    FreeScriptEventRecord(freed);
    EXPECT_FALSE(cases[1].a->Equals(reinterpret_cast<Managed::Object*>(freed)));
    // The records are freed only now, since the comparisons and hash codes above read them.
    for (const auto& c : cases)
    {
        FreeScriptEventRecord(c.a);
        FreeScriptEventRecord(c.b);
    }
    clips.Clear();
}

TEST_F(GUIScriptEvent, TextFormsByType)
{
    Event* key = NewScriptEvent(kInputEventKeyDown, 0, 0, int32_t(EventModifiers::Shift), 97);
    // The character is not a parameter of NewScriptEvent, so it is set on the record. 'A' prints
    // as its number, \65, while the key code 97 is printed separately at the end.
    ScriptEventRecord(key).character = 'A';
    // No character is set here, and the text then leaves out the Character part altogether, while
    // empty modifiers still print as None.
    Event* bareKey = NewScriptEvent(kInputEventKeyUp, 0, 0, 0, 13);
    Event* mouse = NewScriptEvent(kInputEventMouseMove, 12.0f, 34.5f, int32_t(EventModifiers::Control));
    Event* command = NewScriptEvent(kInputEventExecuteCommand);
    ScriptEventRecord(command).SetCommandName("Copy");
    // Layout is neither a key, a mouse nor a command event, so its text is the bare type name
    // without the "Event:" prefix.
    Event* layout = NewScriptEvent(kInputEventLayout);

    const struct
    {
        Event* event;
        const char* text;
    } cases[] = {
        {key, "Event:KeyDown Character:\\65 Modifiers:Shift KeyCode:97"},
        {bareKey, "Event:KeyUp Modifiers:None KeyCode:13"},
        {mouse, "Event:MouseMove (12.0, 34.5) Modifiers:Control"},
        {command, "Event:ExecuteCommand \"Copy\""},
        {layout, "Layout"},
    };

    for (const auto& c : cases)
    {
        // ToString reads the record, so the free has to follow it.
        EXPECT_EQ(ScriptText(c.event->ToString()), c.text);
        FreeScriptEventRecord(c.event);
    }
}

TEST_F(GUIScriptEvent, FinalizerOnAnotherThreadHandsTheFreeToTheMainThread)
{
    Event* event = NewScriptEvent(kInputEventRepaint);
    // Other releases may already be waiting, so the test compares against this count and does not
    // expect exactly one.
    const size_t queued = GetQueuedMainThreadReleaseCount();
    std::thread collector([&] { FreeScriptEventRecord(event); });
    // After the join the other thread's writes are visible here, so m_Ptr can be read without a
    // lock.
    collector.join();
    EXPECT_EQ(event->m_Ptr, nullptr) << "the field is cleared at once";
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), queued + 1);
    // The drain may also run releases queued earlier, hence at least one.
    EXPECT_GE(DrainMainThreadReleases(), 1u);
    FreeScriptEventRecord(event); // nothing left to free
}
