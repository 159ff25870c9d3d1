// Event data: the pointer data's starting state and press history, raycast records, and the
// plain data's reach into its event system.
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

using UIEventData = UITestScene;

// Each test drives an object through its setters and methods and reads the outcome back through
// its getters and fields. The pointer data is made with a null event system, which is enough
// because these tests never ask it for the selection. The last test passes a real event system,
// since reading and writing the selected object goes through to that system.
TEST_F(UIEventData, NewPointerDataStartsReleasedOnTheLeftButton)
{
    PointerEventData* data = PointerEventData::New(nullptr);
    EXPECT_EQ(data->get_pointerId(), -1);
    EXPECT_TRUE(data->get_useDragThreshold());
    EXPECT_EQ(data->get_button(), PointerEventData::InputButton::Left);
    EXPECT_FALSE(data->get_eligibleForClick());
    EXPECT_FALSE(data->get_dragging());
    EXPECT_FALSE(data->IsPointerMoving());
    EXPECT_EQ(data->get_pointerPress(), nullptr);
    EXPECT_EQ(data->get_enterEventCamera(), nullptr);
    EXPECT_EQ(data->get_pressEventCamera(), nullptr);
}

// The last press moves when the pressed object changes. Pressing first and then second leaves
// first as the last press, pressing second again changes nothing, and null moves second into it.
// If the repeated press were not ignored, second would replace first.
TEST_F(UIEventData, PressingTheSameObjectKeepsTheLastPress)
{
    GameObject* first = NewObject("First");
    GameObject* second = NewObject("Second");
    PointerEventData* data = PointerEventData::New(nullptr);
    data->set_pointerPress(first);
    data->set_pointerPress(second);
    EXPECT_EQ(data->get_lastPress(), first);
    data->set_pointerPress(second);
    EXPECT_EQ(data->get_lastPress(), first);
    data->set_pointerPress(nullptr);
    EXPECT_EQ(data->get_lastPress(), second);
    EXPECT_EQ(data->get_pointerPress(), nullptr);
}

// Clear leaves the sorting layer and order as they were, 3 and 7 here, so code that reuses a
// cleared record must set both again.
TEST_F(UIEventData, ClearingARaycastKeepsItsSortingValues)
{
    GameObject* hit = NewObject("Hit");
    TestRaycaster* raycaster = Add<TestRaycaster>(hit);
    RaycastResult result;
    result.set_gameObject(hit);
    result.module = raycaster;
    result.distance = 4.0f;
    result.index = 2.0f;
    result.depth = 9;
    result.sortingLayer = 3;
    result.sortingOrder = 7;
    EXPECT_TRUE(result.get_isValid());
    result.Clear();
    EXPECT_FALSE(result.get_isValid());
    EXPECT_EQ(result.get_gameObject(), nullptr);
    EXPECT_EQ(result.module, nullptr);
    EXPECT_EQ(result.distance, 0.0f);
    EXPECT_EQ(result.index, 0.0f);
    EXPECT_EQ(result.depth, 0);
    EXPECT_EQ(result.sortingLayer, 3);
    EXPECT_EQ(result.sortingOrder, 7);
}

TEST_F(UIEventData, PlainDataSelectsThroughItsEventSystem)
{
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    GameObject* target = NewObject("Target");
    BaseEventData* data = BaseEventData::New(system);
    data->set_selectedObject(target);
    EXPECT_EQ(system->get_currentSelectedGameObject(), target);
    EXPECT_EQ(data->get_selectedObject(), target);
    data->Use();
    EXPECT_TRUE(data->get_used());
    // Reset drops the mark set by Use, so the same data can be sent again as unused.
    data->Reset();
    EXPECT_FALSE(data->get_used());

    // Without an event system there is nowhere to read the selection from, so the getter throws a
    // managed exception instead of returning null.
    BaseEventData* orphan = BaseEventData::New(nullptr);
    EXPECT_THROW(orphan->get_selectedObject(), Managed::ManagedException);
}
} // namespace
} // namespace UITesting
