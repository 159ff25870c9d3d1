// Event dispatch: handlers of one object in component order, failures logged and passed over,
// hierarchy walks (nested ones included), handler lookup, and the event trigger's entries.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"
#include "ScriptAPI/UI/EventSystems/ExecuteEvents.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using Strings = std::vector<std::string>;

// The fixture sends click events through ExecuteEvents, either to one object or up its chain of
// parents, and reads what the recording handlers saw from Calls(). One pointer data object is made
// per test and shared by its clicks, nested ones included. Each test then compares two things: the
// value returned by the dispatch and the recorded calls, which can disagree when a handler is
// found but fails. The call list and the hook are shared by the tests, so they are reset around
// each one.
class UIDispatch : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        Calls().clear();
        RecordingHandler::s_OnEvent = nullptr;
        m_Click = PointerEventData::New(nullptr);
    }

    void TearDown() override
    {
        RecordingHandler::s_OnEvent = nullptr;
        UITestScene::TearDown();
    }

    // The result tells whether the target had a handler to call, not whether that handler
    // succeeded.
    bool Click(GameObject* target)
    {
        return ExecuteEvents::Execute<IPointerClickHandler>(target, m_Click, ExecuteEvents::get_pointerClickHandler());
    }

    // Returns the first object from root upwards that has a usable handler, or null if none has.
    GameObject* ClickUp(GameObject* root)
    {
        return ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(root, m_Click,
                                                                     ExecuteEvents::get_pointerClickHandler());
    }

    PointerEventData* m_Click = nullptr;
};

// The first handler records its call before it throws, so the list holds two equal lines. The
// exception becomes one log entry and neither stops the second handler nor turns the result to
// false.
TEST_F(UIDispatch, BothHandlersRunInComponentOrderWhenTheFirstThrows)
{
    GameObject* target = NewObject("Target");
    Add<RecordingHandler>(target)->m_Throws = true;
    Add<RecordingHandler>(target);
    bool handled = false;
    const std::string log = Logged([&] { handled = Click(target); });
    EXPECT_TRUE(handled);
    EXPECT_EQ(Calls(), (Strings{"Target:Click", "Target:Click"}));
    EXPECT_EQ(CountOccurrences(log, "handler failed"), 1u) << log;
}

TEST_F(UIDispatch, DisabledOrInactiveHandlersReceiveNothingAndTheWalkGoesUp)
{
    GameObject* parent = NewObject("Parent");
    GameObject* child = NewObject("Child", parent);
    Add<RecordingHandler>(parent);
    Add<RecordingHandler>(child)->set_enabled(false);
    // The child's handler is disabled, so a direct click finds none, while the walk below passes
    // over the child and stops at the parent.
    EXPECT_FALSE(Click(child));
    EXPECT_EQ(ClickUp(child), parent);
    EXPECT_EQ(Calls(), Strings{"Parent:Click"});
    EXPECT_FALSE(Click(nullptr));
    EXPECT_EQ(ClickUp(nullptr), nullptr);

    // A deactivated object has no handlers; its nearest active ancestor with one answers.
    GameObject* leaf = NewObject("Leaf", child);
    Add<RecordingHandler>(leaf);
    leaf->SetActive(false);
    // The search skips leaf because it is inactive, then child because its handler is disabled,
    // and ends at parent. No object on the chain handles submit, so that search returns null.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(leaf), parent);
    EXPECT_FALSE(ExecuteEvents::CanHandleEvent<IPointerClickHandler>(leaf));
    EXPECT_EQ(ExecuteEvents::GetEventHandler<ISubmitHandler>(leaf), nullptr);
}

// Finding the handler is enough for a true result, but the data's type is checked before the
// handler runs, so no click is recorded.
TEST_F(UIDispatch, PlainDataForAPointerHandlerIsLoggedNamingBothTypes)
{
    GameObject* target = NewObject("Target");
    Add<RecordingHandler>(target);
    BaseEventData* plain = BaseEventData::New(nullptr);
    bool handled = false;
    const std::string log = Logged(
        [&] {
            handled =
                ExecuteEvents::Execute<IPointerClickHandler>(target, plain, ExecuteEvents::get_pointerClickHandler());
        });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(Calls().empty());
    EXPECT_NE(log.find("ArgumentException"), std::string::npos) << log;
    EXPECT_NE(log.find("VorlaEngine.EventSystems.BaseEventData"), std::string::npos) << log;
    EXPECT_NE(log.find("VorlaEngine.EventSystems.PointerEventData"), std::string::npos) << log;
}

TEST_F(UIDispatch, AWalkStartedInsideAHandlerLeavesTheOuterWalkItsOwnChain)
{
    GameObject* outerRoot = NewObject("OuterRoot");
    GameObject* outerMiddle = NewObject("OuterMiddle", outerRoot);
    GameObject* outerLeaf = NewObject("OuterLeaf", outerMiddle);
    GameObject* innerRoot = NewObject("InnerRoot");
    GameObject* innerMiddle = NewObject("InnerMiddle", innerRoot);
    GameObject* innerLeaf = NewObject("InnerLeaf", innerMiddle);
    Add<RecordingHandler>(outerMiddle);
    Add<RecordingHandler>(innerRoot);
    GameObject* inner = nullptr;
    RecordingHandler::s_OnEvent = [&](RecordingHandler* handler, const char*)
    {
        // The inner walk calls this hook again for InnerRoot. Without this test, that call would
        // start yet another inner walk, and so on without end.
        if (handler->get_gameObject() == outerMiddle)
        {
            inner = ClickUp(innerLeaf);
        }
    };
    EXPECT_EQ(ClickUp(outerLeaf), outerMiddle);
    EXPECT_EQ(inner, innerRoot);
    // The outer click is recorded before its hook runs, so it stands ahead of the inner one.
    EXPECT_EQ(Calls(), (Strings{"OuterMiddle:Click", "InnerRoot:Click"}));
    // The shared chain still holds the outer walk's transforms.
    ASSERT_NE(ExecuteEvents::s_InternalTransformList, nullptr);
    // The outer chain is OuterLeaf, OuterMiddle, OuterRoot. The inner chain has three transforms
    // as well, so the count alone would not show a mix-up; the first element does.
    ASSERT_EQ(ExecuteEvents::s_InternalTransformList->Count(), 3);
    EXPECT_EQ((*ExecuteEvents::s_InternalTransformList)[0], outerLeaf->get_transform());
}

// Adds a builder for trigger entries, with the listener bound through reflection in place of a
// compiled delegate.
class UIEventTrigger : public UIDispatch
{
protected:
    // An entry of the kind whose callback's listener is the recorder's OnSelect.
    EventTrigger::Entry* NewEntry(EventTriggerType kind, RecordingHandler* listener)
    {
        auto* entry =
            reinterpret_cast<EventTrigger::Entry*>(Managed::NewObject(Managed::ClassOf<EventTrigger::Entry>()));
        // NewObject allocates the entry and Construct then runs its constructor, which supplies
        // the callback used further down. Skipping this step would leave no callback to add a
        // listener to.
        EventTrigger::Entry::Construct(entry);
        entry->eventID = kind;
        // A null listener asks for an entry that matches its event kind but has no callback to
        // invoke.
        if (listener == nullptr)
        {
            entry->callback = nullptr;
            return entry;
        }
        const Managed::Method* onSelect = nullptr;
        for (const Managed::Method* method : Managed::ClassOf<RecordingHandler>()->methods)
        {
            // The loop runs to the end, so if several methods had this name, the last would be
            // kept.
            onSelect = method->name == "OnSelect" ? method : onSelect;
        }
        auto* action = reinterpret_cast<Events::VorlaAction<BaseEventData*>*>(
            Events::NewAction(Managed::ClassOf<Events::VorlaAction<BaseEventData*>>(), listener->AsObject(), onSelect));
        entry->callback->AddListener(action);
        return entry;
    }
};

// Click entries fire in list order: First, then the one without a callback, which is skipped, then
// Second. The PointerDown entry is passed over because its kind differs.
TEST_F(UIEventTrigger, EntriesOfTheKindFireInListOrderAndANullEntryStopsTheRest)
{
    GameObject* target = NewObject("Trigger");
    EventTrigger* trigger = Add<EventTrigger>(target);
    ASSERT_NE(trigger, nullptr);
    // No entry list: the trigger handles the event and does nothing.
    EXPECT_TRUE(Click(target));

    RecordingHandler* first = Add<RecordingHandler>(NewObject("First"));
    RecordingHandler* second = Add<RecordingHandler>(NewObject("Second"));
    RecordingHandler* other = Add<RecordingHandler>(NewObject("Other"));
    // A disabled recorder is still called here, since the entry's callback invokes the method
    // directly and does not ask whether the component is enabled.
    first->set_enabled(false);
    second->set_enabled(false);
    other->set_enabled(false);
    trigger->delegates = Managed::NewList<EventTrigger::Entry*>();
    trigger->delegates->Add(NewEntry(EventTriggerType::PointerClick, first));
    trigger->delegates->Add(NewEntry(EventTriggerType::PointerDown, other));
    trigger->delegates->Add(NewEntry(EventTriggerType::PointerClick, nullptr));
    trigger->delegates->Add(NewEntry(EventTriggerType::PointerClick, second));
    EXPECT_TRUE(Click(target));
    EXPECT_EQ(Calls(), (Strings{"First:Select", "Second:Select"}));

    Calls().clear();
    // The null entry comes after the four that worked, so First and Second still fire. Reading it
    // then raises the exception, and the click entry behind it is not reached.
    trigger->delegates->Add(nullptr);
    trigger->delegates->Add(NewEntry(EventTriggerType::PointerClick, other));
    // The dispatch catches and logs the trigger's exception, so the click still counts as handled.
    const std::string log = Logged([&] { EXPECT_TRUE(Click(target)); });
    EXPECT_EQ(Calls(), (Strings{"First:Select", "Second:Select"}));
    EXPECT_NE(log.find("NullReferenceException"), std::string::npos) << log;
}
} // namespace
} // namespace UITesting
