// The scrollbar: its quantised value and handle, dragging the handle, paging while the pointer is
// held on the track, and stepping by move events.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Image.h"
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

// The track runs from 100 units left of the screen's centre to 100 right of it.
constexpr float kWidth = 200.0f;
constexpr float kHeight = 20.0f;
constexpr float kCentreX = UITestScene::kScreenWidth * 0.5f;
constexpr float kCentreY = UITestScene::kScreenHeight * 0.5f;

// m_Handle is the handle of the latest NewScrollbar call, so each block must check its own bar
// before it builds another.
class UIScrollbars : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    static RectTransform* Rect(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    // Anchors on the parent's corners with no size difference make the rect fill its parent. The
    // scrollbar then places the handle by its anchors alone, so these read directly as fractions
    // of the track.
    RectTransform* Stretched(const char* name, GameObject* parent)
    {
        RectTransform* rect = Rect(NewRectObject(name, parent));
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        rect->set_sizeDelta(Vector2(0, 0));
        rect->set_anchoredPosition(Vector2(0, 0));
        return rect;
    }

    // A 200 by 20 scrollbar centred on the screen with its handle in a stretched sliding area.
    Scrollbar* NewScrollbar(Scrollbar::Direction direction = Scrollbar::Direction::LeftToRight)
    {
        GameObject* object = NewRectObject("Scrollbar", m_Canvas->get_gameObject());
        Rect(object)->set_sizeDelta(Vector2(kWidth, kHeight));
        Rect(object)->set_anchoredPosition(Vector2(0, 0));
        RectTransform* area = Stretched("Sliding Area", object);
        m_Handle = Stretched("Handle", area->get_gameObject());
        Add<CanvasRenderer>(m_Handle->get_gameObject());
        Image* handleImage = Add<Image>(m_Handle->get_gameObject());
        Scrollbar* scrollbar = Add<Scrollbar>(object);
        scrollbar->set_targetGraphic(handleImage);
        scrollbar->set_direction(direction);
        scrollbar->set_handleRect(m_Handle);
        return scrollbar;
    }

    // Only x varies, since the bars that get pointer events here are horizontal.
    static PointerEventData* Pointer(float screenX)
    {
        PointerEventData* data = PointerEventData::New(EventSystem::get_current());
        data->set_button(PointerEventData::InputButton::Left);
        data->set_position(Vector2(screenX, kCentreY));
        return data;
    }

    // Turns a fraction of the track, counted from its left end, into screen x: 0.95 lies 90 units
    // right of the centre.
    static float ScreenX(float fraction) { return kCentreX - kWidth * 0.5f + kWidth * fraction; }

    Canvas* m_Canvas = nullptr;
    RectTransform* m_Handle = nullptr;
};

TEST_F(UIScrollbars, ValuesStepsSizesAndTheHandle)
{
    {
        SCOPED_TRACE("a new scrollbar");
        Scrollbar* bar = NewScrollbar();
        // A handle of size 0.2 can travel 0.8 of the track, so value 1 puts it at 0.8 to 1.0.
        // Across the axis it stays stretched from 0 to 1.
        EXPECT_EQ(bar->get_value(), 1.0f);
        EXPECT_FLOAT_EQ(bar->get_size(), 0.2f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMin().x, 0.8f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMax().x, 1.0f);
        EXPECT_EQ(m_Handle->get_anchorMin().y, 0.0f);
        EXPECT_EQ(m_Handle->get_anchorMax().y, 1.0f);
        EXPECT_FLOAT_EQ(bar->get_stepSize(), 0.1f);
        // One step would make 1 / (steps - 1) divide by zero, so it answers the same 0.1 as a bar
        // without steps.
        bar->set_numberOfSteps(1);
        EXPECT_FLOAT_EQ(bar->get_stepSize(), 0.1f);
    }
    {
        SCOPED_TRACE("five steps");
        Scrollbar* bar = NewScrollbar();
        bar->set_numberOfSteps(5);
        // Five steps have four gaps between them: 1 / 4.
        EXPECT_FLOAT_EQ(bar->get_stepSize(), 0.25f);
        // The raw 0.3 is stored and the rounding happens on reading: 0.3 * 4 = 1.2, rounded to 1,
        // gives 0.25. Likewise 0.375 * 4 = 1.5 goes up to 2 and gives 0.5.
        bar->Set(0.3f);
        EXPECT_FLOAT_EQ(bar->m_Value, 0.3f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.25f);
        bar->Set(0.375f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.5f);
    }
    {
        SCOPED_TRACE("a size above 1 fills the track and drags change nothing");
        Scrollbar* bar = NewScrollbar();
        bar->Set(0.4f);
        // Clamped to 1, the handle has no room to travel, so a drag has no distance to turn into a
        // value and must leave 0.4 alone.
        bar->set_size(1.5f);
        EXPECT_EQ(bar->get_size(), 1.0f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMin().x, 0.0f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMax().x, 1.0f);
        PointerEventData* drag = Pointer(ScreenX(0.1f));
        bar->OnBeginDrag(drag);
        bar->OnDrag(drag);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.4f);
    }
    {
        SCOPED_TRACE("reversed");
        Scrollbar* bar = NewScrollbar(Scrollbar::Direction::RightToLeft);
        // The handle starts at the right end and moves left by 0.25 * 0.8 = 0.2, so it spans 0.6
        // to 0.8.
        bar->Set(0.25f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMin().x, 1.0f - 0.2f - 0.2f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMax().x, 1.0f - 0.2f);
    }
    {
        SCOPED_TRACE("a NaN size leaves the handle where it was");
        Scrollbar* bar = NewScrollbar();
        bar->Set(0.5f);
        // Written to the field so that the NaN gets past the setter. Value 0 would put a sound
        // handle at 0 to 0.2; here it must keep the 0.4 to 0.6 it had from value 0.5.
        bar->m_Size = std::numeric_limits<float>::quiet_NaN();
        bar->Set(0.0f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMin().x, 0.4f);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMax().x, 0.6f);
    }
}

TEST_F(UIScrollbars, DraggingTheHandleKeepsTheGrabPoint)
{
    Add<EventSystem>(NewObject("EventSystem"));
    Scrollbar* bar = NewScrollbar();
    bar->Set(0.5f);
    // The handle spans 0.4 to 0.6; grab it 10 units right of its centre and move 40 units right.
    PointerEventData* drag = Pointer(kCentreX + 10);
    // Begins while the pointer is at the grab point, so the 10 units from the handle's centre are
    // remembered. Without them the drag would count 50 of 160 units and end at 0.8125.
    bar->OnBeginDrag(drag);
    drag->set_position(Vector2(kCentreX + 50, kCentreY));
    bar->OnDrag(drag);
    // 40 units of the 160 the handle can travel.
    EXPECT_FLOAT_EQ(bar->get_value(), 0.75f);
}

TEST_F(UIScrollbars, HoldingBesideTheHandlePagesEachFrameUntilItCoversThePointer)
{
    Add<EventSystem>(NewObject("EventSystem"));

    struct Case
    {
        const char* what;
        Scrollbar::Direction direction;
        // Value before the press. The pointer is a fraction of the track from its left end, and
        // values holds the reading after the press and then after each following frame.
        float start;
        float pointer;
        std::vector<float> values;
    };

    // Each page adds the handle's size, 0.2. In the first case value 0.8 still spans only 0.64 to
    // 0.84, short of 0.95, so one more page reaches 1.0. Reversed, value 0.6 spans 0.32 to 0.52
    // and misses 0.3, while 0.8 spans 0.16 to 0.36 and covers it, so paging stops there.
    const Case cases[] = {
        {"right of a left-to-right handle",
         Scrollbar::Direction::LeftToRight,
         0,
         0.95f,
         {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f}},
        {"left of a right-to-left handle", Scrollbar::Direction::RightToLeft, 0, 0.3f, {0.2f, 0.4f, 0.6f, 0.8f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scrollbar* bar = NewScrollbar(c.direction);
        bar->Set(c.start);
        PointerEventData* press = Pointer(ScreenX(c.pointer));
        bar->OnPointerDown(press);
        for (size_t frame = 0; frame < c.values.size(); ++frame)
        {
            SCOPED_TRACE(frame);
            // The first reading is taken before any frame, because the press itself turns the
            // first page.
            if (frame > 0)
            {
                Frame();
            }
            EXPECT_NEAR(bar->get_value(), c.values[frame], 1e-5f);
        }
        bar->OnPointerUp(press);
        // Back at 0 the handle is clear of the pointer again, so a hold that outlived the release
        // would page within the two frames.
        bar->Set(0.0f);
        Frame(2);
        EXPECT_EQ(bar->get_value(), 0.0f);
    }
}

TEST_F(UIScrollbars, MovesAlongTheAxisStepTheValue)
{
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    Scrollbar* bar = NewScrollbar(Scrollbar::Direction::BottomToTop);
    // Steps of 0.25 make a move up go from 0.5 to 0.75.
    bar->set_numberOfSteps(5);
    bar->Set(0.5f);
    AxisEventData* move = AxisEventData::New(system);
    move->set_moveDir(MoveDirection::Up);
    bar->OnMove(move);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.75f);
    // Left lies across a vertical bar, so it must not change the value; the two moves down then
    // take 0.75 to 0.25.
    move->set_moveDir(MoveDirection::Left);
    bar->OnMove(move);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.75f);
    move->set_moveDir(MoveDirection::Down);
    bar->OnMove(move);
    bar->OnMove(move);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.25f);
}
} // namespace
} // namespace UITesting
