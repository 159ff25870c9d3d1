// Layout passes over small hierarchies: the row, the column and the grid placing children of fixed
// sizes, the priority rule of the size questions, and what marking a rectangle queues.
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Layout/AspectRatioFitter.h"
#include "ScriptAPI/UI/Layout/ContentSizeFitter.h"
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/Layout/LayoutUtility.h"
#include "ScriptAPI/UI/ObjectPool.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace UITesting
{
// A layout element with sizes a test sets, the same on both axes unless set apart.
class FixedSizeElement : public VorlaEngine::MonoBehaviour
{
public:
    // Each size answers for both axes. The fields have no initialisers here: the equal-priority
    // test sets only some of them and counts on both priorities starting out equal.
    float m_Min;
    float m_Preferred;
    float m_Flexible;
    int32_t m_Priority;

    // Both passes are empty because the sizes are plain fields that a test has already set; there
    // is nothing to gather from children first.
    void CalculateLayoutInputHorizontal() {}

    void CalculateLayoutInputVertical() {}

    float get_minWidth() { return m_Min; }

    float get_preferredWidth() { return m_Preferred; }

    float get_flexibleWidth() { return m_Flexible; }

    float get_minHeight() { return m_Min; }

    float get_preferredHeight() { return m_Preferred; }

    float get_flexibleHeight() { return m_Flexible; }

    // Decides between several elements on one object: a higher number is asked first, and equal
    // numbers let the largest size win.
    int32_t get_layoutPriority() { return m_Priority; }
};

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

// Virtual as well as public, so that the registered methods can answer calls made through
// ILayoutElement and not only calls on the class itself.
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
using F = FixedSizeElement;

// Being initialised at namespace scope, the registration runs before a test body can add the
// component. The Implements entry is what makes the layout code see it as a layout element, and
// the method names have to match those of the interface.
Managed::Class* const s_FixedSizeElement =
    Managed::ClassBuilder<F>("Assembly-CSharp.dll", "", "UIFixedSizeElement")
        .Parent<MonoBehaviour>()
        .Implements<ILayoutElement>()
        .Field<&F::m_Min>("m_Min")
        .Field<&F::m_Preferred>("m_Preferred")
        .Field<&F::m_Flexible>("m_Flexible")
        .Field<&F::m_Priority>("m_Priority")
        .Method<&F::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&F::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&F::get_minWidth>("get_minWidth", kVirtual)
        .Method<&F::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&F::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&F::get_minHeight>("get_minHeight", kVirtual)
        .Method<&F::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&F::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&F::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Register();

// Tests build a hierarchy with Panel and Child, run a pass either at once through
// ForceRebuildLayoutImmediate or through the queue with Frame, and then read the outcome with
// Inset and Size.
class UILayout : public UITestScene
{
protected:
    // The cast is unchecked, so it holds only for objects made with a rectangle, as NewRectObject
    // makes them.
    RectTransform* RectOf(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    GameObject* Panel(float width, float height, GameObject* parent = nullptr)
    {
        GameObject* object = NewRectObject("Panel", parent);
        // sizeDelta is the size relative to the span of the anchors, so it equals width and height
        // only while the anchors lie on one point, as the tests take them to.
        RectOf(object)->set_sizeDelta(Vector2{width, height});
        return object;
    }

    GameObject* Child(GameObject* parent, float min, float preferred, float flexible, int32_t priority = 0)
    {
        GameObject* object = NewRectObject("Child", parent);
        // The element goes on the child itself, so the parent's group learns the sizes by asking
        // the child and not from the child's current rectangle.
        FixedSizeElement* element = Add<FixedSizeElement>(object);
        element->m_Min = min;
        element->m_Preferred = preferred;
        element->m_Flexible = flexible;
        element->m_Priority = priority;
        return object;
    }

    // The distance of the child's left (axis 0) or top (axis 1) edge from its parent's, and its size.
    static float Inset(RectTransform* child, int32_t axis)
    {
        const Rect rect = child->get_rect();
        const Vector2 position = child->get_anchoredPosition();
        const Vector2 pivot = child->get_pivot();
        // The anchored position belongs to the pivot, so the part of the size before the pivot is
        // taken off: width 50, pivot 0.5 and x 70 give 70 - 25 = 45. Y grows upwards, hence the
        // minus: height 100, pivot 0.5 and y -50 give 50 - 50 = 0. This is the distance from the
        // parent's edge only while the child is anchored to the parent's upper left corner.
        return axis == 0 ? position.x - rect.width() * pivot.x : -position.y - rect.height() * (1 - pivot.y);
    }

    static float Size(RectTransform* child, int32_t axis)
    {
        return axis == 0 ? child->get_rect().width() : child->get_rect().height();
    }

    // Counts queued rebuilders and not marks, so two marks that end at the same root count once. A
    // test that checks it has to run Frame first, because adding components queues passes too.
    static int32_t QueuedLayouts() { return CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue->Count(); }
};

TEST_F(UILayout, RowSharesSpaceFromMinTowardsPreferredThenByFlexible)
{
    struct Case
    {
        const char* what;
        float width;
        bool forceExpand;
        TextAnchor alignment;
        float positions[2];
        float sizes[2];
    };

    // The children need 20 + 10 + 20 = 50 at least and prefer 110. At width 80 they get (80 - 50)
    // / (110 - 50) = half of the way from 20 to 50, which is 35, and the second starts at 35 + 10
    // = 45. At 200 the 90 left over either goes half in front of the block, giving 45 and 105, or
    // is split as 45 for each child, giving 95. The split leaves nothing over, so the centred
    // alignment then has no effect.
    const Case cases[] = {
        {"below preferred", 80, false, TextAnchor::UpperLeft, {0, 45}, {35, 35}},
        {"block centred", 200, false, TextAnchor::UpperCenter, {45, 105}, {50, 50}},
        {"force expanded", 200, true, TextAnchor::UpperCenter, {0, 105}, {95, 95}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* panel = Panel(c.width, 50);
        auto* group = Add<HorizontalLayoutGroup>(panel);
        group->set_spacing(10);
        group->set_childForceExpandWidth(c.forceExpand);
        group->set_childAlignment(c.alignment);
        RectTransform* children[] = {RectOf(Child(panel, 20, 50, 0)), RectOf(Child(panel, 20, 50, 0))};
        // Runs the whole pass now, so no Frame is needed. The children have to exist by this
        // point, since the group gathers them during the pass.
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
        EXPECT_FLOAT_EQ(group->get_minWidth(), 50);
        EXPECT_FLOAT_EQ(group->get_preferredWidth(), 110);
        // The children's own flexible size is 0; force expanding raises each to 1, so the two add
        // up to 2.
        EXPECT_FLOAT_EQ(group->get_flexibleWidth(), c.forceExpand ? 2 : 0);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(Inset(children[i], 0), c.positions[i]) << i;
            EXPECT_FLOAT_EQ(Size(children[i], 0), c.sizes[i]) << i;
        }
    }
}

// Across its main axis a group treats each child alone: there is no sharing, only a size held
// between the child's limits and then an offset by alignment.
TEST_F(UILayout, ColumnPlacesEachChildAcrossWithinThePadding)
{
    struct Case
    {
        const char* what;
        float min;
        bool forceExpand;
        TextAnchor alignment;
        float position;
        float size;
    };

    // The padding leaves 100 - 10 - 10 = 80. A child preferring 30 stays 30, and centring adds (80
    // - 30) / 2 = 25 to the left padding, giving 35. Expanding lifts the upper limit, so the child
    // fills the 80. A min of 120 wins over the inner width in both modes, and the child then runs
    // past the panel's right edge, from 10 to 130.
    const Case cases[] = {
        {"left", 10, false, TextAnchor::UpperLeft, 10, 30},
        {"centred", 10, false, TextAnchor::UpperCenter, 35, 30},
        {"expanded", 10, true, TextAnchor::UpperCenter, 10, 80},
        {"min over the inner width", 120, false, TextAnchor::UpperLeft, 10, 120},
        {"min over the inner width, expanded", 120, true, TextAnchor::UpperLeft, 10, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* panel = Panel(100, 100);
        auto* group = Add<VerticalLayoutGroup>(panel);
        // The order is left, right, top, bottom. Only the first two matter here, because the test
        // reads the horizontal axis alone.
        group->set_padding(RectOffset::New(10, 10, 0, 0));
        group->set_childForceExpandWidth(c.forceExpand);
        group->set_childAlignment(c.alignment);
        RectTransform* child = RectOf(Child(panel, c.min, 30, 0));
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
        EXPECT_FLOAT_EQ(Inset(child, 0), c.position);
        EXPECT_FLOAT_EQ(Size(child, 0), c.size);
    }
}

TEST_F(UILayout, ANullPaddingIsNoPadding)
{
    GameObject* panel = Panel(100, 50);
    auto* group = Add<HorizontalLayoutGroup>(panel);
    // Null is accepted by the setter and has to survive the pass too, where the padding enters
    // both the totals and the child offsets.
    group->set_padding(nullptr);
    group->set_childForceExpandWidth(false);
    RectTransform* child = RectOf(Child(panel, 20, 50, 0));
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
    EXPECT_FLOAT_EQ(Inset(child, 0), 0);
    // A single child brings no spacing, so the group prefers exactly the child's 50; anything more
    // would be padding.
    EXPECT_FLOAT_EQ(group->get_preferredWidth(), 50);
}

TEST_F(UILayout, NonFiniteSizesLeaveTheChildAsItWas)
{
    GameObject* panel = Panel(200, 50);
    auto* group = Add<HorizontalLayoutGroup>(panel);
    // An infinite spacing enters the group's totals, so the sizes and positions worked out from
    // them are no longer finite numbers.
    group->set_spacing(std::numeric_limits<float>::infinity());
    RectTransform* child = RectOf(Child(panel, 20, 50, 0));
    // Set before the pass and unlike the size the group would give, so that a width of 7
    // afterwards can only mean that the child was left alone.
    child->set_sizeDelta(Vector2{7, 9});
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
    EXPECT_FLOAT_EQ(Size(child, 0), 7);
    // Checked apart from the size, because an infinite or NaN position would spread into
    // everything later computed from this rectangle.
    EXPECT_TRUE(std::isfinite(child->get_anchoredPosition().x));
}

struct GridCase
{
    const char* what;
    GridLayoutGroup::Constraint constraint;
    // Handed to the grid in every case, yet the flexible ones take their column count from the
    // panel's width instead.
    int32_t count;
    GridLayoutGroup::Axis startAxis;
    GridLayoutGroup::Corner startCorner;
    TextAnchor alignment;
    // Left and top insets of the five children.
    float x[5];
    float y[5];
};

TEST_F(UILayout, GridFillsCellsFromTheStartCornerAlongTheStartAxis)
{
    using Grid = GridLayoutGroup;
    // With cells of 100 and no spacing, the 250 wide panel fits two columns, so the fifth child
    // lands at column 0, row 2: (0, 200). Centring shifts each x by (250 - 200) / 2 = 25. Two
    // fixed rows for five children need three columns; along the vertical axis the third child
    // then opens column 1. From the lower right the first child sits at (200, 100) and the fill
    // runs left, then up. Count 0 acts as 1, and the column runs on past the panel's height of
    // 300.
    const GridCase cases[] = {
        {"flexible",
         Grid::Constraint::Flexible,
         2,
         Grid::Axis::Horizontal,
         Grid::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         {0, 100, 0, 100, 0},
         {0, 0, 100, 100, 200}},
        {"flexible centred",
         Grid::Constraint::Flexible,
         2,
         Grid::Axis::Horizontal,
         Grid::Corner::UpperLeft,
         TextAnchor::UpperCenter,
         {25, 125, 25, 125, 25},
         {0, 0, 100, 100, 200}},
        {"two rows",
         Grid::Constraint::FixedRowCount,
         2,
         Grid::Axis::Horizontal,
         Grid::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         {0, 100, 200, 0, 100},
         {0, 0, 0, 100, 100}},
        {"two rows by columns",
         Grid::Constraint::FixedRowCount,
         2,
         Grid::Axis::Vertical,
         Grid::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         {0, 0, 100, 100, 200},
         {0, 100, 0, 100, 0}},
        {"two rows from the lower right",
         Grid::Constraint::FixedRowCount,
         2,
         Grid::Axis::Horizontal,
         Grid::Corner::LowerRight,
         TextAnchor::UpperLeft,
         {200, 100, 0, 200, 100},
         {100, 100, 100, 0, 0}},
        {"column count 0 as one column",
         Grid::Constraint::FixedColumnCount,
         0,
         Grid::Axis::Horizontal,
         Grid::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         {0, 0, 0, 0, 0},
         {0, 100, 200, 300, 400}},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* panel = Panel(250, 300);
        auto* grid = Add<Grid>(panel);
        grid->set_constraint(c.constraint);
        grid->set_constraintCount(c.count);
        grid->set_startAxis(c.startAxis);
        grid->set_startCorner(c.startCorner);
        grid->set_childAlignment(c.alignment);
        std::vector<RectTransform*> children;
        for (int i = 0; i < 5; ++i)
        {
            // The children ask for size 0, which shows that the grid ignores their wishes: each
            // still comes out as wide as a cell.
            children.push_back(RectOf(Child(panel, 0, 0, 0)));
        }
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_FLOAT_EQ(Inset(children[i], 0), c.x[i]) << i;
            EXPECT_FLOAT_EQ(Inset(children[i], 1), c.y[i]) << i;
            EXPECT_FLOAT_EQ(Size(children[i], 0), 100) << i;
        }
        // The count reads back as it was set, even the 0 that is laid out as one column, so the
        // lower bound belongs to the layout and not to the stored value.
        EXPECT_EQ(grid->get_constraintCount(), c.count);
        if (c.constraint == Grid::Constraint::Flexible)
        {
            // The smallest width is a single column. The preferred 300 is three columns, more than
            // the two that fit, so it does not come from the panel's width. The height does: two
            // columns for five children make three rows, hence 300.
            EXPECT_FLOAT_EQ(grid->get_minWidth(), 100);
            EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 300);
            EXPECT_FLOAT_EQ(grid->get_minHeight(), 300);
        }
    }
}

TEST_F(UILayout, TheHighestPriorityWithAnOpinionAnswers)
{
    struct Case
    {
        const char* what;
        float elementPreferred;
        bool elementFirst;
        float expected;
    };

    // A negative size means that the element has no opinion, so the question falls through to the
    // fixed element's 100. A set 40 wins although it is smaller, which only a higher priority can
    // bring about, since equal priorities would give 100.
    const Case cases[] = {
        {"unset element after", -1, false, 100},
        {"unset element first", -1, true, 100},
        {"set element after", 40, false, 40},
        {"set element first", 40, true, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* object = NewRectObject("Sized");
        LayoutElement* element = nullptr;
        // The element is added before or after the fixed one, because components are gathered in
        // some order and the answer must not depend on it.
        if (c.elementFirst)
        {
            element = Add<LayoutElement>(object);
        }
        FixedSizeElement* fixed = Add<FixedSizeElement>(object);
        fixed->m_Min = 0;
        fixed->m_Preferred = 100;
        fixed->m_Flexible = 0;
        fixed->m_Priority = 0;
        if (!c.elementFirst)
        {
            element = Add<LayoutElement>(object);
        }
        element->set_preferredWidth(c.elementPreferred);
        EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), c.expected);
        // A disabled element has no say in sizes, so all four cases end at the fixed element's
        // 100, including those where 40 was set.
        element->set_enabled(false);
        EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), 100);
    }
}

TEST_F(UILayout, EqualPrioritiesGiveTheLargestAnswerAndPreferredIsNeverBelowMin)
{
    GameObject* object = NewRectObject("Sized");
    Add<FixedSizeElement>(object)->m_Preferred = 50;
    FixedSizeElement* second = Add<FixedSizeElement>(object);
    second->m_Preferred = 30;
    ILayoutElement* source = nullptr;
    // The 0 is the answer if no element has an opinion, and source receives the element whose
    // value was taken.
    const float answer = LayoutUtility::GetLayoutProperty(
        RectOf(object), [](ILayoutElement* e) { return e->get_preferredWidth(); }, 0, source);
    EXPECT_FLOAT_EQ(answer, 50);
    // The larger 50 belongs to the first element. Being neither the second nor null, source has to
    // point at the element that answered and not at the one asked last.
    EXPECT_NE(source, reinterpret_cast<ILayoutElement*>(second));
    EXPECT_NE(source, nullptr);

    // The min of 80 is above both preferred sizes, 50 and 30, so it becomes the preferred width.
    second->m_Min = 80;
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), 80);
    // Without a rectangle there is no one to ask, and the answer is 0 instead of a failure.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(nullptr), 0);
}

TEST_F(UILayout, IgnoredChildrenLeaveTheGroupEvenWhileTheirElementIsDisabled)
{
    GameObject* panel = Panel(200, 50);
    auto* group = Add<HorizontalLayoutGroup>(panel);
    group->set_childForceExpandWidth(false);
    Child(panel, 20, 50, 0);
    LayoutElement* ignorer = Add<LayoutElement>(Child(panel, 20, 50, 0));
    ignorer->set_ignoreLayout(true);
    // Disabling silences a LayoutElement in the size questions but not here: its ignoreLayout
    // still takes the child out of the group.
    ignorer->set_enabled(false);
    // The third child is left out for another reason, being inactive. Of the three, one remains,
    // and the preferred width is its 50 without any spacing.
    Child(panel, 20, 50, 0)->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
    EXPECT_EQ(group->get_rectChildren()->Count(), 1);
    EXPECT_FLOAT_EQ(group->get_preferredWidth(), 50);
}

TEST_F(UILayout, MarksQueueTheTopmostEnabledGroupOnce)
{
    GameObject* outer = Panel(300, 300);
    Add<VerticalLayoutGroup>(outer);
    GameObject* inner = Panel(100, 100, outer);
    auto* innerGroup = Add<HorizontalLayoutGroup>(inner);
    GameObject* first = Child(inner, 10, 10, 0);
    GameObject* second = Child(inner, 10, 10, 0);
    // Adding the groups and children has queued passes of its own; this frame works them off so
    // that the counts below start from zero.
    Frame();
    ASSERT_EQ(QueuedLayouts(), 0);

    LayoutRebuilder::MarkLayoutForRebuild(RectOf(first));
    // The second mark climbs from another child to the same outer rectangle, and a rebuilder for a
    // rectangle already queued is not added again.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(second));
    ASSERT_EQ(QueuedLayouts(), 1);
    // The queue is not typed by rebuilder, hence the cast. The count is asserted beforehand
    // because an empty queue has no element 0.
    auto* queued = reinterpret_cast<LayoutRebuilder*>((*CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue)[0]);
    EXPECT_EQ(queued->m_ToRebuild, RectOf(outer));
    Frame();

    // A disabled group is no group: the climb stops below it, at the child itself, which controls
    // nothing.
    innerGroup->set_enabled(false);
    // Disabling the group marks its layout as well, so the queue is emptied before the mark under
    // test.
    Frame();
    // The outer group is still enabled, but the inner rectangle no longer links the child to it:
    // the climb goes from parent to parent and does not jump over a gap.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(first));
    EXPECT_EQ(QueuedLayouts(), 0);

    // Neither a group above nor a controller on the rectangle itself means that a pass would
    // change nothing, so none is queued.
    GameObject* loose = Panel(10, 10);
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(loose));
    EXPECT_EQ(QueuedLayouts(), 0);
}

TEST_F(UILayout, ALaterEnabledControllerCountsWhenTheFirstIsDisabled)
{
    GameObject* loose = Panel(10, 10);
    // The disabled group comes first among the components, so a check that looked at the first
    // controller alone would queue nothing.
    Add<HorizontalLayoutGroup>(loose)->set_enabled(false);
    Add<ContentSizeFitter>(loose);
    Frame();
    ASSERT_EQ(QueuedLayouts(), 0);
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(loose));
    EXPECT_EQ(QueuedLayouts(), 1);
}

TEST_F(UILayout, RebuildersComeBackToThePoolAndDrivenRectanglesAreMarkedAgain)
{
    GameObject* panel = Panel(200, 50);
    Add<HorizontalLayoutGroup>(panel);
    RectTransform* child = RectOf(Child(panel, 20, 50, 0));
    Frame();
    // These rounds warm up the pool. Only after them is the number of rebuilders made a fair
    // baseline, as the first marks may have to make new ones.
    for (int frame = 0; frame < 3; ++frame)
    {
        LayoutRebuilder::MarkLayoutForRebuild(child);
        Frame();
    }
    const int32_t made = LayoutRebuilder::s_Rebuilders->get_countAll();
    for (int frame = 0; frame < 5; ++frame)
    {
        LayoutRebuilder::MarkLayoutForRebuild(child);
        Frame();
    }
    // Had a rebuilder not been returned after its pass, each of the five further frames would have
    // needed a new one and the count would have grown.
    EXPECT_EQ(LayoutRebuilder::s_Rebuilders->get_countAll(), made);

    // Stands for the engine's request to apply the driven values again. It names the child, but
    // the queued pass belongs to the panel, whose group drives that child.
    RectTransform::SendReapplyDrivenProperties(child);
    ASSERT_EQ(QueuedLayouts(), 1);
    auto* queued = reinterpret_cast<LayoutRebuilder*>((*CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue)[0]);
    EXPECT_EQ(queued->m_ToRebuild, RectOf(panel));
    EXPECT_NE(Managed::ToUtf8(queued->ToString()).find("Panel"), std::string::npos);
}

TEST_F(UILayout, ThePassQueuedByAMarkLaysOutInTheNextFrame)
{
    GameObject* panel = Panel(200, 50);
    auto* group = Add<HorizontalLayoutGroup>(panel);
    group->set_childForceExpandWidth(false);
    RectTransform* child = RectOf(Child(panel, 20, 50, 0));
    Frame();
    EXPECT_FLOAT_EQ(Size(child, 0), 50);

    group->set_padding(RectOffset::New(7, 0, 0, 0));
    // The setter only queues: the child moves in the next Frame, in contrast to
    // ForceRebuildLayoutImmediate, which works at once.
    EXPECT_EQ(QueuedLayouts(), 1);
    Frame();
    EXPECT_FLOAT_EQ(Inset(child, 0), 7);

    // An equal new padding is another object: it still marks. The same spacing does not.
    group->set_padding(RectOffset::New(7, 0, 0, 0));
    EXPECT_EQ(QueuedLayouts(), 1);
    Frame();
    // Spacing was never set in this test, so 0 is the value it already has. The frame before has
    // emptied the queue, which is why 0 entries proves that nothing was marked.
    group->set_spacing(0);
    EXPECT_EQ(QueuedLayouts(), 0);
}

TEST_F(UILayout, AFitterSizesItsRectangleBeforeTheGroupOnItPlacesTheChildren)
{
    GameObject* panel = Panel(500, 50);
    auto* fitter = Add<ContentSizeFitter>(panel);
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* group = Add<HorizontalLayoutGroup>(panel);
    group->set_spacing(10);
    group->set_childForceExpandWidth(false);
    group->set_childAlignment(TextAnchor::UpperCenter);
    // The order shows in the positions: the panel first shrinks from 500 to 50 + 10 + 50 = 110, so
    // centring finds no room left and the children sit at 0 and 60. Placed by the old width, the
    // first would stand at (500 - 110) / 2 = 195.
    RectTransform* children[] = {RectOf(Child(panel, 20, 50, 0)), RectOf(Child(panel, 20, 50, 0))};
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
    EXPECT_FLOAT_EQ(Size(RectOf(panel), 0), 110);
    EXPECT_FLOAT_EQ(Inset(children[0], 0), 0);
    EXPECT_FLOAT_EQ(Inset(children[1], 0), 60);

    fitter->set_horizontalFit(ContentSizeFitter::FitMode::MinSize);
    // With the min sizes the same sum is 20 + 10 + 20 = 50.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(panel));
    EXPECT_FLOAT_EQ(Size(RectOf(panel), 0), 50);
}

TEST_F(UILayout, AspectRatioFitterDerivesFitsOrCoversAndRefusesUnusableRatios)
{
    using Mode = AspectRatioFitter::AspectMode;

    struct Case
    {
        const char* what;
        Mode mode;
        float ratio;
        float width;
        float height;
    };

    // The ratio is width over height. In a parent of 300 by 300, ratio 2 fits as 300 by 150 and
    // covers as 600 by 300. Width 120 at 0.5 gives height 240, and height 80 gives width 40. Zero,
    // negative and NaN ratios leave the 120 by 80 as it was.
    const Case cases[] = {
        {"fit in parent", Mode::FitInParent, 2, 300, 150},
        {"envelope parent", Mode::EnvelopeParent, 2, 600, 300},
        {"width controls height", Mode::WidthControlsHeight, 0.5f, 120, 240},
        {"height controls width", Mode::HeightControlsWidth, 0.5f, 40, 80},
        {"zero ratio", Mode::FitInParent, 0, 120, 80},
        {"negative ratio", Mode::WidthControlsHeight, -1, 120, 80},
        {"NaN ratio", Mode::EnvelopeParent, std::numeric_limits<float>::quiet_NaN(), 120, 80},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* parent = Panel(300, 300);
        GameObject* child = Panel(120, 80, parent);
        auto* fitter = Add<AspectRatioFitter>(child);
        fitter->set_aspectRatio(c.ratio);
        // The mode comes after the ratio and takes effect at once: the size is read without a
        // rebuild or a frame in between.
        fitter->set_aspectMode(c.mode);
        EXPECT_FLOAT_EQ(Size(RectOf(child), 0), c.width);
        EXPECT_FLOAT_EQ(Size(RectOf(child), 1), c.height);
        // The ratio is kept as given, even one that is not used for sizing. NaN differs from
        // itself, so both sides are false for it and true for the others.
        EXPECT_EQ(fitter->get_aspectRatio() == c.ratio, c.ratio == c.ratio);
        // Fitting also centres the rectangle in its parent.
        if (c.mode == Mode::FitInParent && c.ratio > 0)
        {
            EXPECT_FLOAT_EQ(RectOf(child)->get_anchoredPosition().x, 0);
            EXPECT_FLOAT_EQ(RectOf(child)->get_anchoredPosition().y, 0);
        }
    }
}
} // namespace
} // namespace UITesting
