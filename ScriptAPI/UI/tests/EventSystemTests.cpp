// The event system: selection with its guard, module choice frame by frame, the order of raycast
// hits, and which event system is current; and the toolkit base's notifications.
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/UITexts.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using Strings = std::vector<std::string>;

// The fixture builds one holder object with an event system, and the tests add recording handlers,
// input modules or raycasters around it. Those test components append lines such as "A:Select" to
// the list behind Calls(), so comparing that list checks which calls arrived and in what order.
// Frame() advances the scene, which lets the current system choose a module in one frame and
// process it in the next. The call list and the event hook outlive a single test, so SetUp resets
// both before the system is created.
class UIEventSystem : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        Calls().clear();
        RecordingHandler::s_OnEvent = nullptr;
        m_Holder = NewObject("EventSystem");
        m_System = Add<EventSystem>(m_Holder);
        ASSERT_NE(m_System, nullptr);
    }

    // The hook may hold a lambda that captures a test's locals by reference. It is cleared before
    // the base tears the scene down, so that no event sent during teardown can reach locals that
    // are gone.
    void TearDown() override
    {
        RecordingHandler::s_OnEvent = nullptr;
        UITestScene::TearDown();
    }

    // The object's name becomes the prefix of its recorded calls, so names within a test should
    // differ.
    GameObject* Selectable(const char* name)
    {
        GameObject* object = NewObject(name);
        Add<RecordingHandler>(object);
        return object;
    }

    // Modules go on the same object as the event system. The order of calls to this helper is
    // their component order, which decides between modules that are equally willing.
    TestInputModule* Module(const char* name, bool supported, bool wantsActivate)
    {
        TestInputModule* module = Add<TestInputModule>(m_Holder);
        module->m_Label = Managed::NewString(name);
        module->m_Supported = supported;
        module->m_WantsActivate = wantsActivate;
        return module;
    }

    GameObject* m_Holder = nullptr;
    EventSystem* m_System = nullptr;
};

TEST_F(UIEventSystem, StartsWithItsStoredDefaultsAndBecomesCurrent)
{
    EXPECT_EQ(EventSystem::get_current(), m_System);
    EXPECT_TRUE(m_System->get_sendNavigationEvents());
    EXPECT_EQ(m_System->get_pixelDragThreshold(), 5);
    // Two reads give the same pointer, so the cached data is shared: a caller that keeps it will
    // see later uses change it.
    EXPECT_EQ(m_System->get_baseEventDataCache(), m_System->get_baseEventDataCache());
    EXPECT_FALSE(m_System->IsPointerOverGameObject());
    // With no input module, no pointer counts as over an object, whether its id is negative, zero
    // or positive.
    for (int32_t id : {-3, -2, -1, 0, 7})
    {
        EXPECT_FALSE(m_System->IsPointerOverGameObject(id)) << id;
    }
}

// Selecting a and then b sends Select to a, Deselect to a and Select to b, in that order. The old
// object therefore hears of the change before the new one does.
TEST_F(UIEventSystem, SelectionSendsDeselectThenSelectAndKeepsTheLastSelection)
{
    GameObject* a = Selectable("A");
    GameObject* b = Selectable("B");
    m_System->SetSelectedGameObject(a);
    m_System->SetSelectedGameObject(b);
    EXPECT_EQ(Calls(), (Strings{"A:Select", "A:Deselect", "B:Select"}));
    EXPECT_EQ(m_System->get_lastSelectedGameObject(), a);

    // The selected object again: nothing is sent and the last selection stays.
    Calls().clear();
    m_System->SetSelectedGameObject(b);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_System->get_lastSelectedGameObject(), a);

    // Null: deselect only, and the old selection becomes the last one.
    m_System->SetSelectedGameObject(nullptr);
    EXPECT_EQ(Calls(), Strings{"B:Deselect"});
    EXPECT_EQ(m_System->get_currentSelectedGameObject(), nullptr);
    EXPECT_EQ(m_System->get_lastSelectedGameObject(), b);
}

// While a receives its Select event, the handler tries to select b. The guard is still raised, so
// the inner call logs a message naming B and changes nothing, and a ends up selected.
TEST_F(UIEventSystem, ASelectHandlerThatSelectsIsRefusedAndTheOuterChangeCompletes)
{
    GameObject* a = Selectable("A");
    GameObject* b = Selectable("B");
    RecordingHandler::s_OnEvent = [&](RecordingHandler*, const char* event)
    {
        if (std::string(event) == "Select")
        {
            m_System->SetSelectedGameObject(b);
        }
    };
    const std::string log = Logged([&] { m_System->SetSelectedGameObject(a); });
    EXPECT_EQ(m_System->get_currentSelectedGameObject(), a);
    // The guard must be down again once the outer change ends, or later selections would be
    // refused too.
    EXPECT_FALSE(m_System->get_alreadySelecting());
    EXPECT_EQ(Calls(), Strings{"A:Select"});
    EXPECT_NE(log.find(UI::Texts::kSelectionGuardLead), std::string::npos) << log;
    EXPECT_NE(log.find("B"), std::string::npos) << log;
}

// The first frame switches to First and activates it without processing; the second frame
// processes it. Second is just as willing but comes later, so it gets no call.
TEST_F(UIEventSystem, TheEarlierOfTwoWillingModulesWinsAndTheFrameOfAChangeProcessesNothing)
{
    Module("First", true, true);
    Module("Second", true, true);
    Frame();
    EXPECT_EQ(Calls(), Strings{"First:Activate"});
    Calls().clear();
    Frame();
    EXPECT_EQ(Calls(), Strings{"First:Process"});
}

// Unsupported comes first and wants activation, yet it is passed over because support is required.
// Fallback does not ask for activation, but it is taken since no supported module does.
TEST_F(UIEventSystem, WithNoWillingModuleTheFirstSupportedOneBecomesCurrentAndProcessesNextFrame)
{
    Module("Unsupported", false, true);
    TestInputModule* fallback = Module("Fallback", true, false);
    Frame();
    EXPECT_EQ(m_System->get_currentInputModule(), fallback);
    EXPECT_EQ(Calls(), Strings{"Fallback:Activate"});
    Calls().clear();
    Frame();
    EXPECT_EQ(Calls(), Strings{"Fallback:Process"});
}

TEST_F(UIEventSystem, OnlyTheCurrentSystemRunsAndDisablingItLeavesNoneCurrent)
{
    Module("Own", true, true);
    GameObject* otherHolder = NewObject("OtherSystem");
    EventSystem* other = Add<EventSystem>(otherHolder);
    TestInputModule* otherModule = Add<TestInputModule>(otherHolder);
    otherModule->m_Label = Managed::NewString("OtherModule");
    otherModule->m_WantsActivate = true;
    // Adding a second enabled system does not displace the current one, so its module stays silent
    // through both frames below.
    EXPECT_EQ(EventSystem::get_current(), m_System);
    Frame(2);
    EXPECT_EQ(Calls(), (Strings{"Own:Activate", "Own:Process"}));

    Calls().clear();
    m_System->set_enabled(false);
    // Deactivation happens inside set_enabled, before another frame runs.
    EXPECT_EQ(Calls(), Strings{"Own:Deactivate"});
    EXPECT_EQ(EventSystem::get_current(), nullptr);
    EXPECT_EQ(m_System->get_currentInputModule(), nullptr);
    EXPECT_TRUE(other->get_enabled());
    Frame();
    // The list has not grown: the other system is still enabled, but it does not take over by
    // itself during this frame.
    EXPECT_EQ(Calls(), Strings{"Own:Deactivate"});
}

TEST_F(UIEventSystem, RaycastHitsSortByCameraThenPrioritiesThenTheirOwnKeys)
{
    Camera* back = NewCamera("Back", 0.0f);
    Camera* front = NewCamera("Front", 1.0f);
    auto raycaster = [&](Camera* camera, int32_t sortOrder, int32_t renderOrder)
    {
        TestRaycaster* made = Add<TestRaycaster>(NewObject("Raycaster"));
        made->m_Camera = camera;
        made->m_SortOrderPriority = sortOrder;
        made->m_RenderOrderPriority = renderOrder;
        return made;
    };
    // This is also a raycaster's default sort order priority. Giving it to both sides makes the
    // priorities tie, so that the camera or the later keys decide.
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    // The camera raycasters differ in camera depth, 0 against 1. The ones without a camera leave
    // that key out and are compared by priority.
    TestRaycaster* onBack = raycaster(back, lowest, lowest);
    TestRaycaster* onFront = raycaster(front, lowest, lowest);
    TestRaycaster* sortedHigh = raycaster(nullptr, 5, lowest);
    TestRaycaster* sortedLow = raycaster(nullptr, 1, lowest);
    TestRaycaster* renderedHigh = raycaster(nullptr, 1, 9);

    auto hit = [](TestRaycaster* module, int32_t layer, int32_t order, int32_t depth, float distance, float index)
    {
        RaycastResult result;
        result.module = module;
        result.sortingLayer = layer;
        result.sortingOrder = order;
        result.depth = depth;
        result.distance = distance;
        result.index = index;
        return result;
    };

    struct Case
    {
        const char* what;
        RaycastResult first;
        RaycastResult second;
    };

    // In each row but the last, the losing hit is better on later keys, so testing the keys in the
    // wrong order would fail. For example, sorting layer 2 beats layer 1 although the loser has
    // order 5, depth 5 and distance 1 against 9.
    const Case cases[] = {
        {"the deeper camera first, whatever the rest", hit(onFront, 0, 0, 0, 9.0f, 5.0f),
         hit(onBack, 8, 8, 8, 1.0f, 0.0f)},
        {"the higher sort order priority", hit(sortedHigh, 0, 0, 0, 9.0f, 1.0f), hit(sortedLow, 5, 5, 5, 1.0f, 0.0f)},
        {"then the higher render order priority", hit(renderedHigh, 0, 0, 0, 9.0f, 1.0f),
         hit(sortedLow, 5, 5, 5, 1.0f, 0.0f)},
        {"one raycaster: the higher sorting layer", hit(onBack, 2, 0, 0, 9.0f, 1.0f), hit(onBack, 1, 5, 5, 1.0f, 0.0f)},
        {"then the higher sorting order", hit(onBack, 1, 3, 0, 9.0f, 1.0f), hit(onBack, 1, 2, 5, 1.0f, 0.0f)},
        {"then the higher depth", hit(onBack, 1, 2, 4, 9.0f, 1.0f), hit(onBack, 1, 2, 3, 1.0f, 0.0f)},
        {"then the nearer", hit(onBack, 1, 2, 3, 1.0f, 1.0f), hit(onBack, 1, 2, 3, 2.0f, 0.0f)},
        {"then the lower index", hit(onBack, 1, 2, 3, 1.0f, 0.0f), hit(onBack, 1, 2, 3, 1.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_LT(EventSystem::RaycastComparer(c.first, c.second), 0);
        // Swapping the arguments must flip the sign, and a hit compared with itself must give
        // zero; a sort needs both to give a consistent order.
        EXPECT_GT(EventSystem::RaycastComparer(c.second, c.first), 0);
    }
    const RaycastResult same = hit(onBack, 1, 2, 3, 1.0f, 1.0f);
    EXPECT_EQ(EventSystem::RaycastComparer(same, same), 0);
}

TEST_F(UIEventSystem, RaycastersAreRegisteredWhileEnabled)
{
    TestRaycaster* raycaster = Add<TestRaycaster>(NewObject("Raycaster"));
    // The list is live: the counts below change through this same pointer without fetching it
    // again.
    Managed::List<BaseRaycaster*>* registered = RaycasterManager::GetRaycasters();
    ASSERT_EQ(registered->Count(), 1);
    EXPECT_EQ((*registered)[0], raycaster);
    // Enabling has already registered the raycaster, so adding it by hand must not make a
    // duplicate.
    RaycasterManager::AddRaycaster(raycaster);
    EXPECT_EQ(registered->Count(), 1);
    raycaster->set_enabled(false);
    EXPECT_EQ(registered->Count(), 0);
    // Disabling has already removed it, and a second removal has no effect.
    RaycasterManager::RemoveRaycasters(raycaster);
    EXPECT_EQ(registered->Count(), 0);
    EXPECT_EQ(raycaster->get_sortOrderPriority(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(raycaster->get_priority(), 0);
}

TEST_F(UIEventSystem, TheEnginesNotificationsReachADerivedComponentsOverrides)
{
    GameObject* parent = NewRectObject("Parent");
    GameObject* child = NewRectObject("Child");
    Add<NotifiedBehaviour>(child);
    // Adding the component may record calls of its own, so the list is emptied to count just what
    // the next three steps cause.
    Calls().clear();
    child->get_transform()->SetParent(parent->get_transform(), false);
    static_cast<RectTransform*>(child->get_transform())->set_sizeDelta(Vector2(40.0f, 30.0f));
    child->SendMessage(Managed::NewString("OnCanvasGroupChanged"), nullptr, SendMessageOptions::DontRequireReceiver);
    // This checks presence and not order or number, because one change may notify a component more
    // than once.
    auto has = [](const char* call)
    {
        return std::find(Calls().begin(), Calls().end(), call) != Calls().end();
    };
    EXPECT_TRUE(has("OnBeforeTransformParentChanged"));
    EXPECT_TRUE(has("OnTransformParentChanged"));
    EXPECT_TRUE(has("OnRectTransformDimensionsChange"));
    EXPECT_TRUE(has("OnCanvasGroupChanged"));
}
} // namespace
} // namespace UITesting
