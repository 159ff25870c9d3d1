// The scroll rect: its bounds, drags, wheel steps, glide and spring-back frame by frame, its
// normalized positions, its scrollbars in both directions, and frames or settings that are not
// finite numbers.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using namespace VorlaEngine::EventSystems;

// Side of the square view. Content 1600 tall hides 1600 - 400 = 1200 units, the largest anchored y
// a clamped scroll can reach.
constexpr float kView = 400.0f;
constexpr float kCentreX = UITestScene::kScreenWidth * 0.5f;
constexpr float kCentreY = UITestScene::kScreenHeight * 0.5f;
// Step used to predict springs and glides; it has to equal the time one plain Frame() advances, or
// the predicted positions drift from the measured ones.
constexpr float kFrame = 1.0f / 60.0f;

// Scroll rects and bars are built under one overlay canvas per test. m_Content follows the latest
// NewScrollRect call, so in tests with several blocks ContentY() reads the newest content and no
// earlier one.
class UIScrollRects : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    // The cast is unchecked, so the object must carry a RectTransform, as those from NewRectObject
    // do.
    static RectTransform* Rect(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    // A 400 by 400 view centred on the screen; its content is pinned at the view's top centre with
    // the pivot there, so an anchored y of 0 puts the content's top edge at the view's top.
    ScrollRect* NewScrollRect(float contentWidth, float contentHeight)
    {
        GameObject* view = NewRectObject("View", m_Canvas->get_gameObject());
        Rect(view)->set_sizeDelta(Vector2(kView, kView));
        Rect(view)->set_anchoredPosition(Vector2(0, 0));
        m_Content = Rect(NewRectObject("Content", view));
        // Both anchors sit on one point, so sizeDelta is the content's real size instead of a
        // difference from the view's. A positive anchored y lifts the content and shows what lies
        // further down.
        m_Content->set_anchorMin(Vector2(0.5f, 1));
        m_Content->set_anchorMax(Vector2(0.5f, 1));
        m_Content->set_pivot(Vector2(0.5f, 1));
        m_Content->set_sizeDelta(Vector2(contentWidth, contentHeight));
        m_Content->set_anchoredPosition(Vector2(0, 0));
        ScrollRect* scroll = Add<ScrollRect>(view);
        scroll->set_content(m_Content);
        return scroll;
    }

    // The handle keeps its default rect, since these tests read the bar's value and size and never
    // where the handle lies. The caller links the bar with set_verticalScrollbar.
    Scrollbar* NewScrollbar(Scrollbar::Direction direction)
    {
        GameObject* object = NewRectObject("Scrollbar", m_Canvas->get_gameObject());
        Rect(object)->set_sizeDelta(Vector2(20, kView));
        RectTransform* handle = Rect(NewRectObject("Handle", object));
        Add<CanvasRenderer>(handle->get_gameObject());
        Scrollbar* bar = Add<Scrollbar>(object);
        bar->set_targetGraphic(Add<Image>(handle->get_gameObject()));
        bar->set_direction(direction);
        bar->set_handleRect(handle);
        return bar;
    }

    // The tests that call this add no event system of their own, so the data is made from whatever
    // get_current() returns then.
    static PointerEventData* Pointer(float screenX, float screenY)
    {
        PointerEventData* data = PointerEventData::New(EventSystem::get_current());
        data->set_button(PointerEventData::InputButton::Left);
        data->set_position(Vector2(screenX, screenY));
        return data;
    }

    // Drags the content from the view's centre by (dx, dy) screen units and keeps the drag open.
    static PointerEventData* DragBy(ScrollRect* scroll, float dx, float dy)
    {
        // The drag must begin while the pointer is still at the centre, because the content's
        // shift is measured from that point. The returned data belongs in OnEndDrag; tests that
        // drop it leave the rect in its dragging state.
        PointerEventData* data = Pointer(kCentreX, kCentreY);
        scroll->OnInitializePotentialDrag(data);
        scroll->OnBeginDrag(data);
        data->set_position(Vector2(kCentreX + dx, kCentreY + dy));
        scroll->OnDrag(data);
        return data;
    }

    // Zero at the top, positive when scrolled down the content, negative when the top edge is
    // pulled below the view's top.
    float ContentY() { return m_Content->get_anchoredPosition().y; }

    static bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

    Canvas* m_Canvas = nullptr;
    RectTransform* m_Content = nullptr;
};

// Content 300 tall in a view of 400 is short by 100. The pivot is at the top, so the padding goes
// below it and both edges of the content bounds meet the view's.
TEST_F(UIScrollRects, ContentSmallerThanTheViewIsPaddedAwayFromItsPivot)
{
    ScrollRect* scroll = NewScrollRect(kView, kView - 100.0f);
    Frame();
    // Called directly so that the bounds read next come from the current geometry.
    scroll->UpdateBounds();
    EXPECT_FLOAT_EQ(scroll->m_ContentBounds.size().y, kView);
    EXPECT_FLOAT_EQ(scroll->m_ContentBounds.max().y, scroll->m_ViewBounds.max().y);
    EXPECT_FLOAT_EQ(scroll->m_ContentBounds.min().y, scroll->m_ViewBounds.min().y);
    // An elastic rect would let the drag pull the content off its place even with nothing hidden;
    // clamped, both the wheel step and the 80 unit drag must end at exactly 0.
    scroll->set_movementType(ScrollRect::MovementType::Clamped);
    PointerEventData* wheel = Pointer(kCentreX, kCentreY);
    wheel->set_scrollDelta(Vector2(0, -50));
    scroll->OnScroll(wheel);
    DragBy(scroll, 0, 80);
    EXPECT_EQ(ContentY(), 0.0f);
}

TEST_F(UIScrollRects, ElasticDragResistsPastTheEdgeAndSpringsBack)
{
    ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
    Frame();
    // Dragging down pulls the content's top edge 100 units below the view's top.
    PointerEventData* drag = DragBy(scroll, 0, -100);
    // The resistance for an overshoot of 100: 100 * 0.55 / 400 = 0.1375, and (1 - 1 / 1.1375) *
    // 400 is about 48.35. However far the pointer goes, the pull stays below the view's 400.
    const float expected = (1.0f - 1.0f / (100.0f * 0.55f / kView + 1.0f)) * kView;
    EXPECT_NEAR(ContentY(), -expected, 1e-3f);
    // Pins the formula to a plain number, so a slip in the test's own arithmetic shows as well.
    EXPECT_NEAR(expected, 48.4f, 0.05f);
    scroll->OnEndDrag(drag);
    // Any speed left by the drag would enter the spring's first step, while the prediction below
    // starts from a speed of 0.
    scroll->set_velocity(Vector2(0, 0));
    float previous = ContentY();
    float speed = 0.0f;
    // The smooth time of 0.1 has to match the rect's elasticity, which the test leaves at its
    // default.
    const float expectedFirst = Mathf::SmoothDamp(previous, 0.0f, speed, 0.1f, INFINITY, kFrame);
    Frame();
    EXPECT_NEAR(ContentY(), expectedFirst, 1e-3f);
    // One second is ten smooth times. The content must rise steadily and not pass the edge; the
    // small margins absorb float rounding.
    for (int32_t i = 0; i < 60; ++i)
    {
        previous = ContentY();
        Frame();
        EXPECT_GE(ContentY(), previous - 1e-4f);
        EXPECT_LE(ContentY(), 1e-3f);
    }
    EXPECT_NEAR(ContentY(), 0.0f, 0.01f);
}

TEST_F(UIScrollRects, InertiaDecaysByTheRatePerSecondAndSnapsToRest)
{
    ScrollRect* scroll = NewScrollRect(kView, 40000.0f);
    Frame();
    // With 40000 units of content the scroll range is 0 to 39600, so a second of glide from 1000
    // never meets an edge and elasticity plays no part.
    m_Content->set_anchoredPosition(Vector2(0, 1000));
    scroll->set_velocity(Vector2(0, 1000));
    Frame(60);
    // The rate is what remains after one second: 1000 * 0.135 = 135, whatever the number of frames
    // that second is cut into.
    EXPECT_NEAR(scroll->get_velocity().y, 135.0f, 0.5f);
    // The speed stays above 135 for nearly the whole second, so the content must travel further
    // than 135 units.
    EXPECT_GT(ContentY(), 1000.0f + 135.0f);
    // One frame slows 1 to about 0.967, which has to count as rest: the velocity becomes exactly 0
    // and the content does not take even that frame's 0.016 units.
    scroll->set_velocity(Vector2(0, 1.0f));
    const float before = ContentY();
    Frame();
    EXPECT_EQ(scroll->get_velocity().y, 0.0f);
    EXPECT_EQ(ContentY(), before);
}

TEST_F(UIScrollRects, MovementTypesAtTheEdge)
{
    {
        SCOPED_TRACE("clamped: a wheel step and a drag stop exactly at the edge");
        ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
        scroll->set_movementType(ScrollRect::MovementType::Clamped);
        Frame();
        PointerEventData* wheel = Pointer(kCentreX, kCentreY);
        // An upward wheel delta of 30 asks for y = -30, above the top edge, so clamping leaves 0.
        wheel->set_scrollDelta(Vector2(0, 30));
        scroll->OnScroll(wheel);
        EXPECT_EQ(ContentY(), 0.0f);
        scroll->OnEndDrag(DragBy(scroll, 0, -100));
        EXPECT_EQ(ContentY(), 0.0f);
        // Far more than the hidden length, so the content stops at 1600 - 400 = 1200.
        DragBy(scroll, 0, 5000);
        EXPECT_FLOAT_EQ(ContentY(), 1200.0f);
    }
    {
        SCOPED_TRACE("unrestricted: follows the pointer and never springs back");
        ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
        scroll->set_movementType(ScrollRect::MovementType::Unrestricted);
        // Without inertia the release speed cannot carry the content on, so any movement in the 30
        // frames after it would be a spring-back.
        scroll->set_inertia(false);
        Frame();
        scroll->OnEndDrag(DragBy(scroll, 0, -100));
        EXPECT_FLOAT_EQ(ContentY(), -100.0f);
        Frame(30);
        EXPECT_FLOAT_EQ(ContentY(), -100.0f);
    }
    {
        SCOPED_TRACE("vertical only: the larger horizontal wheel delta scrolls it");
        ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
        scroll->set_horizontal(false);
        scroll->set_scrollSensitivity(2.0f);
        Frame();
        m_Content->set_anchoredPosition(Vector2(0, 600));
        PointerEventData* wheel = Pointer(kCentreX, kCentreY);
        // The horizontal 30 outweighs the vertical 5 and takes its place with its sign kept: 600 +
        // (-30 * 2) = 540. The vertical delta, whose sign is turned, would have given 590.
        wheel->set_scrollDelta(Vector2(-30, 5));
        scroll->OnScroll(wheel);
        EXPECT_FLOAT_EQ(ContentY(), 540.0f);
        EXPECT_EQ(m_Content->get_anchoredPosition().x, 0.0f);
    }
}

TEST_F(UIScrollRects, NormalizedPositions)
{
    ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
    Frame();
    // 1 is the top and 0 the bottom, the reverse of the anchored y.
    EXPECT_FLOAT_EQ(scroll->get_verticalNormalizedPosition(), 1.0f);
    scroll->set_velocity(Vector2(50, 300));
    // Half of the 1200 hidden units gives y = 600. The write stops the vertical speed, which would
    // carry the content off again, and leaves the horizontal 50 alone.
    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(ContentY(), 600.0f);
    EXPECT_EQ(scroll->get_velocity(), Vector2(50, 0));
    scroll->set_velocity(Vector2(50, 300));
    // Writing the position it already has moves nothing, so the velocity must survive.
    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_EQ(scroll->get_velocity(), Vector2(50, 300));
    EXPECT_FLOAT_EQ(scroll->get_verticalNormalizedPosition(), 0.5f);
    scroll->set_verticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(ContentY(), 1200.0f);
}

TEST_F(UIScrollRects, ReEnablingForcesALayoutBeforeTheNextStepUnlessTheLayoutRan)
{
    ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
    Frame();
    EXPECT_TRUE(scroll->m_HasRebuiltLayout);
    // Disabling clears the flag and enabling does not set it again. LateUpdate is then called with
    // no frame between, so no regular layout pass can have run and the step has to force one
    // itself.
    scroll->set_enabled(false);
    EXPECT_FALSE(scroll->m_HasRebuiltLayout);
    scroll->set_enabled(true);
    EXPECT_FALSE(scroll->m_HasRebuiltLayout);
    scroll->LateUpdate();
    EXPECT_TRUE(scroll->m_HasRebuiltLayout);
}

TEST_F(UIScrollRects, NormalizedPositionWithoutContentDoesNothing)
{
    ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
    // The content object still exists after it is detached, so ContentY() can show that the write
    // did not reach it.
    scroll->set_content(nullptr);
    const std::string logged = Logged([&] { scroll->set_verticalNormalizedPosition(0.5f); });
    EXPECT_EQ(logged, "");
    EXPECT_EQ(ContentY(), 0.0f);
}

TEST_F(UIScrollRects, ScrollbarAndContentFollowEachOther)
{
    ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
    Scrollbar* bar = NewScrollbar(Scrollbar::Direction::BottomToTop);
    scroll->set_verticalScrollbar(bar);
    Frame();
    // The size is the visible share, 400 / 1600 = 0.25.
    EXPECT_FLOAT_EQ(bar->get_size(), 0.25f);
    EXPECT_FLOAT_EQ(bar->get_value(), 1.0f);
    bar->set_value(0.0f);
    EXPECT_FLOAT_EQ(ContentY(), 1200.0f);
    // Keeps leftover speed from shifting the content off the 600 placed by hand, which the bar
    // must show as (1200 - 600) / 1200 = 0.5.
    scroll->set_inertia(false);
    m_Content->set_anchoredPosition(Vector2(0, 600));
    Frame();
    EXPECT_FLOAT_EQ(bar->get_value(), 0.5f);
    // Once unlinked, the bar must no longer drive the content: a value of 1 would otherwise send
    // it to the top.
    scroll->set_verticalScrollbar(nullptr);
    bar->set_value(1.0f);
    EXPECT_FLOAT_EQ(ContentY(), 600.0f);
}

TEST_F(UIScrollRects, FramesWithoutTimeAndSettingsThatAreNotNumbersWriteNoNaN)
{
    {
        SCOPED_TRACE("a frame of no time while dragging and while flinging");
        ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
        Scrollbar* bar = NewScrollbar(Scrollbar::Direction::BottomToTop);
        scroll->set_verticalScrollbar(bar);
        Frame();
        m_Content->set_anchoredPosition(Vector2(0, 600));
        Frame();
        PointerEventData* drag = DragBy(scroll, 0, 40);
        // The second argument is the frame's length in seconds. A drag's speed is distance over
        // time, so a length of 0 would yield infinity or NaN if it were divided by.
        Frame(1, 0.0);
        EXPECT_TRUE(Finite(scroll->get_velocity()));
        EXPECT_TRUE(Finite(m_Content->get_anchoredPosition()));
        Frame();
        scroll->OnEndDrag(drag);
        // A known speed makes the next check exact: with no time passing, it neither decays nor
        // moves the content.
        scroll->set_velocity(Vector2(0, 800));
        const float before = ContentY();
        Frame(1, 0.0);
        EXPECT_EQ(scroll->get_velocity(), Vector2(0, 800));
        EXPECT_EQ(ContentY(), before);
        EXPECT_TRUE(std::isfinite(bar->get_value()));
        EXPECT_TRUE(std::isfinite(bar->get_size()));
        // A negative frame must not run the glide backwards; 800 * -1 would throw the content 800
        // units.
        Frame(1, -1.0);
        EXPECT_EQ(ContentY(), before);
    }
    {
        SCOPED_TRACE("a stored NaN elasticity leaves the content in place");
        ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
        Frame();
        scroll->OnEndDrag(DragBy(scroll, 0, -100));
        const float pulled = ContentY();
        // The content rests past the edge, so the next frames would use the elasticity as a smooth
        // time and a NaN would spread into the position.
        scroll->set_elasticity(std::numeric_limits<float>::quiet_NaN());
        Frame(5);
        EXPECT_EQ(ContentY(), pulled);
        EXPECT_EQ(scroll->get_velocity(), Vector2(0, 0));
        // The setter keeps the NaN as given, so code that uses the elasticity must cope with it.
        EXPECT_TRUE(std::isnan(scroll->get_elasticity()));
    }
    {
        SCOPED_TRACE("a NaN deceleration and an infinite sensitivity reach neither the content nor the scrollbar");
        ScrollRect* scroll = NewScrollRect(kView, 1600.0f);
        Scrollbar* bar = NewScrollbar(Scrollbar::Direction::BottomToTop);
        scroll->set_verticalScrollbar(bar);
        Frame();
        m_Content->set_anchoredPosition(Vector2(0, 600));
        // The decay factor becomes NaN. The glide has to end with speed 0 and the content where it
        // was.
        scroll->set_decelerationRate(std::numeric_limits<float>::quiet_NaN());
        scroll->set_velocity(Vector2(0, 500));
        Frame(3);
        EXPECT_FLOAT_EQ(ContentY(), 600.0f);
        EXPECT_EQ(scroll->get_velocity(), Vector2(0, 0));
        scroll->set_decelerationRate(0.135f);
        // Infinity times the wheel's 3 is infinite, and times its horizontal 0 it is NaN, so the
        // whole step must be dropped before it reaches the position or the bar.
        scroll->set_scrollSensitivity(std::numeric_limits<float>::infinity());
        PointerEventData* wheel = Pointer(kCentreX, kCentreY);
        wheel->set_scrollDelta(Vector2(0, 3));
        scroll->OnScroll(wheel);
        Frame();
        EXPECT_FLOAT_EQ(ContentY(), 600.0f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.5f);
        EXPECT_TRUE(std::isfinite(bar->get_size()));
    }
}

TEST_F(UIScrollRects, AFingerDragThroughTheTouchModuleFlingsAndSpringsBack)
{
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    Add<TouchInputModule>(system->get_gameObject());
    Add<GraphicRaycaster>(m_Canvas->get_gameObject());
    ScrollRect* scroll = NewScrollRect(kView, 4000.0f);
    Add<CanvasRenderer>(scroll->get_gameObject());
    // The image gives the raycaster something to hit, so that the finger's events reach the scroll
    // rect.
    Add<Image>(scroll->get_gameObject());
    Frame();

    // Finger 0 pushes the content up 20 units a frame, then lifts.
    Touch(0, kBegan, kCentreX, kCentreY);
    Frame();
    for (int32_t i = 1; i <= 10; ++i)
    {
        // 20 units in 1/60 s is a finger speed of 1200 units a second.
        Touch(0, kMoved, kCentreX, kCentreY + 20.0f * float(i));
        Frame();
    }
    Touch(0, kEnded, kCentreX, kCentreY + 200.0f);
    Frame();
    // The finger covers 200 units, but the bounds are loose: the test does not fix how much a drag
    // start or speed smoothing takes away.
    EXPECT_GT(ContentY(), 150.0f);
    EXPECT_GT(scroll->get_velocity().y, 600.0f);
    // About 0.967 a frame. The speed decays first and the slower speed then moves the content,
    // hence speed * decay in both checks.
    const float decay = std::pow(0.135f, kFrame);
    for (int32_t i = 0; i < 30; ++i)
    {
        const float before = ContentY();
        const float speed = scroll->get_velocity().y;
        Frame();
        EXPECT_NEAR(scroll->get_velocity().y, speed * decay, 0.01f);
        EXPECT_NEAR(ContentY(), before + speed * decay * kFrame, 0.01f);
    }

    // Back at the top, a pull 100 units down past the edge springs back once the finger lifts.
    m_Content->set_anchoredPosition(Vector2(0, 0));
    // Ends the first fling, so the second gesture starts from rest.
    scroll->StopMovement();
    Frame();
    Touch(0, kBegan, kCentreX, kCentreY);
    Frame();
    for (int32_t i = 1; i <= 5; ++i)
    {
        Touch(0, kMoved, kCentreX, kCentreY - 20.0f * float(i));
        Frame();
    }
    Touch(0, kEnded, kCentreX, kCentreY - 100.0f);
    Frame();
    const float pulled = ContentY();
    // Resistance turns a pull of 100 into about 48.35, so the content lies below the edge but by
    // less than 50.
    EXPECT_LT(pulled, -10.0f);
    EXPECT_GT(pulled, -50.0f);
    // The release speed is not cleared here, unlike in the direct drag test, and still no frame
    // may move the content back down or past the edge.
    for (int32_t i = 0; i < 60; ++i)
    {
        const float before = ContentY();
        Frame();
        EXPECT_GE(ContentY(), before - 1e-4f);
        EXPECT_LE(ContentY(), 1e-3f);
    }
    EXPECT_NEAR(ContentY(), 0.0f, 0.05f);
}
} // namespace
} // namespace UITesting
