// The canvas update registry over whole frames: stage order, parents before children, elements
// queued during a pass, failures logged with their transform, and passes asked for inside a pass.
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/UITexts.h"
#include "ScriptAPI/UI/tests/UITestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using VorlaEngine::UI::CanvasUpdate;
using VorlaEngine::UI::CanvasUpdateRegistry;
using Strings = std::vector<std::string>;

// Fixture with a parent and a child object. Test elements write to the shared Calls list as
// \"name:stage\", and a test can act in the middle of a pass through the static s_OnRebuild hook.
class UICanvasUpdates : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        // The call list and the hook are static, so leftovers of an earlier test would show up in
        // this one.
        Calls().clear();
        TestElement::s_OnRebuild = nullptr;
        m_Parent = NewObject("Parent");
        m_Child = NewObject("Child", m_Parent);
    }

    void TearDown() override
    {
        // The hooks capture a test's locals by reference, and those are gone by now. Clearing
        // comes before the base teardown so that a rebuild during it cannot call into them.
        TestElement::s_OnRebuild = nullptr;
        UITestScene::TearDown();
    }

    TestElement* Element(const char* name, GameObject* at) { return TestElement::New(name, at->get_transform()); }

    GameObject* m_Parent = nullptr;
    GameObject* m_Child = nullptr;
};

// Stages 0 to 2 are the layout stages and 3 and 4 the graphic ones. The child is queued before its
// parent, so the expected order can only come from sorting by depth in the hierarchy.
TEST_F(UICanvasUpdates, LayoutRunsParentsFirstInEachStageThenTheGraphics)
{
    TestElement* child = Element("child", m_Child);
    TestElement* parent = Element("parent", m_Parent);
    TestElement* graphic = Element("graphic", m_Child);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(child->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(parent->AsElement());
    // The second registration of the same element must have no effect: parent appears once per
    // stage.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(parent->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic->AsElement());
    Frame();
    EXPECT_EQ(Calls(),
              (Strings{"parent:0", "child:0", "parent:1", "child:1", "parent:2", "child:2", "graphic:3", "graphic:4"}));
    Calls().clear();
    // The first pass emptied both queues, so a frame with nothing new queued rebuilds nothing.
    Frame();
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
}

TEST_F(UICanvasUpdates, ElementsQueuedDuringAPassJoinTheStagesStillToCome)
{
    TestElement* root = Element("root", m_Parent);
    TestElement* late = Element("late", m_Child);
    TestElement* dirtied = Element("dirtied", m_Child);
    TestElement* refused = Element("refused", m_Child);
    TestElement::s_OnRebuild = [&](TestElement* element, CanvasUpdate stage)
    {
        if (element != root)
        {
            return;
        }
        // Acts in stage 1, when the first layout stage is over: late is expected at 1 and 2 but
        // has no call at 0.
        if (stage == CanvasUpdate::Layout)
        {
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(late->AsElement());
            // The graphic queue still takes entries while layout runs, so dirtied gets both
            // graphic stages.
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(dirtied->AsElement());
        }
    };
    TestElement* renderer = Element("renderer", m_Parent);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(root->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(renderer->AsElement());
    // A copy of the first hook, which the second one calls, so that both actions happen in the
    // same pass.
    auto previous = TestElement::s_OnRebuild;
    TestElement::s_OnRebuild = [&](TestElement* element, CanvasUpdate stage)
    {
        previous(element, stage);
        if (element == renderer && stage == CanvasUpdate::PreRender)
        {
            // By now the graphic stages are running, and a registration is turned down with a
            // message instead of being queued.
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(refused->AsElement());
        }
    };
    const std::string log = Logged([&] { Frame(); });
    // No entry for refused appears, not even in the stage it was registered from.
    EXPECT_EQ(Calls(), (Strings{"root:0", "root:1", "late:1", "root:2", "late:2", "renderer:3", "dirtied:3",
                                "renderer:4", "dirtied:4"}));
    // The stored text holds a %s for the element, so only a fixed part of it is searched for; the
    // element's name is looked for separately.
    EXPECT_EQ(CountOccurrences(log, "for graphic rebuild while we are already inside"), 1u) << log;
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
}

// An exception from one element must not keep the others from their stages, nor take the failing
// element out of the stages that follow.
TEST_F(UICanvasUpdates, AThrowingRebuildIsLoggedOncePerStageAndThePassGoesOn)
{
    TestElement* failing = Element("failing", m_Parent);
    TestElement* after = Element("after", m_Child);
    TestElement::s_OnRebuild = [&](TestElement* element, CanvasUpdate)
    {
        if (element == failing)
        {
            Managed::RaiseInvalidOperation("rebuild failed");
        }
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(failing->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(after->AsElement());
    const std::string log = Logged([&] { Frame(); });
    // One message for each of the three layout stages.
    EXPECT_EQ(CountOccurrences(log, "rebuild failed"), 3u) << log;
    // The failing calls are listed as well, since the element notes its call before the hook
    // throws.
    EXPECT_EQ(Calls(), (Strings{"failing:0", "after:0", "failing:1", "after:1", "failing:2", "after:2"}));
    // Both flags must be down even after failures; a flag left up would make later registrations
    // look as if they came from inside a pass.
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
}

// The element sits in both queues and is unregistered while layout runs. Its removal from the
// layout queue is refused with a message, but its graphic entry does go.
TEST_F(UICanvasUpdates, UnregisteringDuringLayoutKeepsTheLayoutEntryAndLeavesTheGraphicQueue)
{
    TestElement* both = Element("both", m_Parent);
    TestElement* remover = Element("remover", m_Child);
    TestElement::s_OnRebuild = [&](TestElement* element, CanvasUpdate stage)
    {
        if (element == remover && stage == CanvasUpdate::Prelayout)
        {
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(both->AsElement());
        }
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(both->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(remover->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(both->AsElement());
    const std::string log = Logged([&] { Frame(); });
    EXPECT_EQ(CountOccurrences(log, "from rebuild list while we are already inside"), 1u) << log;
    // The calls both:1 and both:2 show the kept layout entry; the lack of both:3 and both:4 shows
    // the removed graphic one.
    EXPECT_EQ(Calls(), (Strings{"both:0", "remover:0", "both:1", "remover:1", "both:2", "remover:2"}));
}

TEST_F(UICanvasUpdates, ACanvasUpdateForcedInsideARebuildIsRefusedAndThePassCompletes)
{
    TestElement* forcing = Element("forcing", m_Parent);
    TestElement* graphic = Element("graphic", m_Child);
    TestElement::s_OnRebuild = [&](TestElement* element, CanvasUpdate stage)
    {
        if (element == forcing && stage == CanvasUpdate::Layout)
        {
            // Asks for a whole canvas update from inside stage 1. Were it carried out, the calls
            // would repeat or nest, and the list below would be longer.
            Canvas::ForceUpdateCanvases();
        }
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(forcing->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(graphic->AsElement());
    const std::string log = Logged([&] { Frame(); });
    // This text has no placeholder, so it can be matched whole.
    EXPECT_EQ(CountOccurrences(log, UI::Texts::kNestedCanvasUpdate), 1u) << log;
    EXPECT_EQ(Calls(), (Strings{"forcing:0", "forcing:1", "forcing:2", "graphic:3", "graphic:4"}));
}

TEST_F(UICanvasUpdates, DestroyedElementsLeaveTheQueuesAtTheNextPass)
{
    TestElement* gone = Element("gone", m_Parent);
    TestElement* kept = Element("kept", m_Child);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(gone->AsElement());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(kept->AsElement());
    // Marked as destroyed after it was queued, so the pass itself has to notice and drop it; the
    // element beside it still gets its graphic stages.
    gone->m_Destroyed = true;
    Frame();
    EXPECT_EQ(Calls(), (Strings{"kept:3", "kept:4"}));
}
} // namespace
} // namespace UITesting
