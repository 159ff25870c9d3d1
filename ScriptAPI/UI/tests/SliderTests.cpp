// The slider: its value between a minimum and a maximum, the fill and handle anchors that show it,
// pressing and dragging along its axis, stepping by move events, and a NaN range leaving the
// visuals where they were.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace UITesting
{
// Records the slider's reported values.
class SliderListener : public VorlaEngine::MonoBehaviour
{
public:
    // Tests do not call this themselves; the slider reaches it through the action that NewSlider
    // adds to onValueChanged.
    void OnValue(float value);
};

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using namespace VorlaEngine::EventSystems;

// Shared by the listeners of every slider in a test, so a test with several sliders sees their
// reports in one sequence. It outlives the fixture objects, which is why SetUp empties it.
std::vector<float> s_Reported;
} // namespace

void SliderListener::OnValue(float value)
{
    s_Reported.push_back(value);
}

namespace
{
// Registered at namespace scope, so no test has to do it. The name given to Method is the key that
// OnValueMethod looks up; the two strings must stay equal.
Managed::Class* const s_SliderListener =
    Managed::ClassBuilder<SliderListener>("Assembly-CSharp.dll", "", "UISliderListener")
        .Parent<MonoBehaviour>()
        .Method<&SliderListener::OnValue>("OnValue")
        .Register();

// Walks the registered methods and returns the entry an action needs to call OnValue. A name that
// does not match yields nullptr rather than a failure here.
const Managed::Method* OnValueMethod()
{
    for (const Managed::Method* method : Managed::ClassOf<SliderListener>()->methods)
    {
        if (method->name == "OnValue")
        {
            return method;
        }
    }
    return nullptr;
}

// With the slider centred, its left edge is at kCentreX - 100 and its right edge at kCentreX +
// 100, so 2 screen units are 0.01 of its width.
constexpr float kWidth = 200.0f;
constexpr float kHeight = 20.0f;
// Half of this, 10 units, is how far from the handle's centre a press still lands on it. The press
// test's offset of 5 has to stay below that.
constexpr float kHandleWidth = 20.0f;
// The canvas covers the screen, so its centre is the screen's.
constexpr float kCentreX = UITestScene::kScreenWidth * 0.5f;
constexpr float kCentreY = UITestScene::kScreenHeight * 0.5f;

class UISliders : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        // Reports from an earlier test would otherwise still be in the vector.
        s_Reported.clear();
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    // The cast is unchecked, so the object must have been made with a RectTransform, as
    // NewRectObject does.
    RectTransform* Rect(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    // A child stretched over its parent.
    RectTransform* Stretched(const char* name, GameObject* parent)
    {
        RectTransform* rect = Rect(NewRectObject(name, parent));
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        // With the anchors on the parent's corners, a zero size delta makes the child exactly as
        // large as its parent.
        rect->set_sizeDelta(Vector2(0, 0));
        rect->set_anchoredPosition(Vector2(0, 0));
        return rect;
    }

    // A 200 by 20 slider centred on the screen: a fill area with its fill, and a handle area with a
    // handle 20 units wide.
    Slider* NewSlider(Slider::Direction direction = Slider::Direction::LeftToRight)
    {
        GameObject* object = NewRectObject("Slider", m_Canvas->get_gameObject());
        Rect(object)->set_sizeDelta(Vector2(kWidth, kHeight));
        Rect(object)->set_anchoredPosition(Vector2(0, 0));
        RectTransform* fillArea = Stretched("Fill Area", object);
        m_Fill = Stretched("Fill", fillArea->get_gameObject());
        RectTransform* handleArea = Stretched("Handle Slide Area", object);
        m_Handle = Stretched("Handle", handleArea->get_gameObject());
        // The slider puts both x anchors of the handle on one point, which leaves the size delta
        // as its whole width: 20 units. The height still comes from the stretched y anchors, so
        // its delta is 0.
        m_Handle->set_sizeDelta(Vector2(kHandleWidth, 0));
        Add<CanvasRenderer>(m_Handle->get_gameObject());
        Image* handleImage = Add<Image>(m_Handle->get_gameObject());
        Slider* slider = Add<Slider>(object);
        slider->set_targetGraphic(handleImage);
        slider->set_direction(direction);
        slider->set_fillRect(m_Fill);
        slider->set_handleRect(m_Handle);
        // The listener goes on last, after the direction and the rects are set, so building the
        // slider records nothing. The class passed to NewAction must be the type the result is
        // cast to, because reinterpret_cast checks nothing.
        slider->get_onValueChanged()->AddListener(reinterpret_cast<Events::VorlaAction<float>*>(
            Events::NewAction(Managed::ClassOf<Events::VorlaAction<float>>(),
                              Add<SliderListener>(NewObject("Listener"))->AsObject(), OnValueMethod())));
        return slider;
    }

    // Uses the current EventSystem, so a test adds one before calling this. The y is the slider's
    // middle line, which leaves x alone to decide between handle and track.
    PointerEventData* Pointer(float screenX, PointerEventData::InputButton button = PointerEventData::InputButton::Left)
    {
        PointerEventData* data = PointerEventData::New(EventSystem::get_current());
        data->set_button(button);
        data->set_position(Vector2(screenX, kCentreY));
        return data;
    }

    // The screen x of a fraction along the slider's width.
    static float ScreenX(float fraction) { return kCentreX - kWidth * 0.5f + kWidth * fraction; }

    Canvas* m_Canvas = nullptr;
    // Both rects belong to the slider built last. NewSlider overwrites them, so check a slider's
    // visuals before building another.
    RectTransform* m_Fill = nullptr;
    RectTransform* m_Handle = nullptr;
};

TEST_F(UISliders, ValuesRangesAndVisuals)
{
    {
        SCOPED_TRACE("a new slider");
        Slider* slider = NewSlider();
        EXPECT_EQ(slider->get_value(), 1.0f);
        EXPECT_EQ(slider->get_minValue(), 0.0f);
        EXPECT_EQ(slider->get_maxValue(), 1.0f);
        EXPECT_EQ(m_Fill->get_anchorMax().x, 1.0f);
        EXPECT_EQ(m_Handle->get_anchorMin().x, 1.0f);
    }
    {
        SCOPED_TRACE("whole numbers clamp before they round");
        Slider* slider = NewSlider();
        slider->set_maxValue(10);
        slider->set_wholeNumbers(true);
        slider->Set(2.5f);
        EXPECT_EQ(slider->get_value(), 3.0f);
        // -2.5 lies below the range and ends at the minimum, 0.
        slider->Set(-2.5f);
        EXPECT_EQ(slider->get_value(), 0.0f);
        EXPECT_FLOAT_EQ(slider->get_stepSize(), 1.0f);
    }

    struct Case
    {
        const char* what;
        Slider::Direction direction;
        float min, max, value;
        float fillMinX, fillMaxX, handleX;
        // Measured from the minimum whatever the direction. Right to left at 0.25 stays 0.25 here,
        // while the handle sits at 1 - 0.25 = 0.75 and the fill spans 0.75 to 1.
        float normalized;
    };

    const Case cases[] = {
        {"right to left at a quarter", Slider::Direction::RightToLeft, 0, 1, 0.25f, 0.75f, 1, 0.75f, 0.25f},
        {"left to right at a quarter", Slider::Direction::LeftToRight, 0, 1, 0.25f, 0, 0.25f, 0.25f, 0.25f},
        {"an empty range sits at the start", Slider::Direction::LeftToRight, 5, 5, 5, 0, 0, 0, 0},
        {"an empty reversed range sits at the far end", Slider::Direction::RightToLeft, 5, 5, 5, 1, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Slider* slider = NewSlider(c.direction);
        slider->set_minValue(c.min);
        slider->set_maxValue(c.max);
        // In the 5 to 5 cases the first call puts the minimum above the default maximum of 1.
        // Repeating it once the maximum is in place keeps the final range independent of how that
        // passing state was handled.
        slider->set_minValue(c.min);
        slider->Set(c.value);
        EXPECT_FLOAT_EQ(slider->get_normalizedValue(), c.normalized);
        EXPECT_FLOAT_EQ(m_Fill->get_anchorMin().x, c.fillMinX);
        EXPECT_FLOAT_EQ(m_Fill->get_anchorMax().x, c.fillMaxX);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMin().x, c.handleX);
        EXPECT_FLOAT_EQ(m_Handle->get_anchorMax().x, c.handleX);
        // A horizontal slider drives the x anchors; the y anchors keep the full stretch they were
        // built with.
        EXPECT_EQ(m_Fill->get_anchorMin().y, 0.0f);
        EXPECT_EQ(m_Fill->get_anchorMax().y, 1.0f);
    }
}

TEST_F(UISliders, LoweringTheMaximumClampsAndReportsTheValue)
{
    Slider* slider = NewSlider();
    slider->set_maxValue(10);
    slider->Set(8);
    // Drops the report of 8, so what follows comes from lowering the maximum alone.
    s_Reported.clear();
    slider->set_maxValue(4);
    EXPECT_EQ(slider->get_value(), 4.0f);
    // Comparing the whole vector also proves that the clamp from 8 to 4 is reported once, not
    // twice.
    EXPECT_EQ(s_Reported, std::vector<float>{4.0f});
}

TEST_F(UISliders, AFilledFillImageShowsTheValueByItsAmount)
{
    Slider* slider = NewSlider();
    Add<CanvasRenderer>(m_Fill->get_gameObject());
    Image* image = Add<Image>(m_Fill->get_gameObject());
    image->set_type(Image::Type::Filled);
    // The Image was added after NewSlider had assigned this rect. Taking the rect off and putting
    // it back makes the slider look for an image on it again.
    slider->set_fillRect(nullptr);
    slider->set_fillRect(m_Fill);
    slider->Set(0.3f);
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.3f);
    // The amount carries the value here, so the anchors stay fully stretched instead of ending at
    // 0.3.
    EXPECT_EQ(m_Fill->get_anchorMin(), Vector2(0, 0));
    EXPECT_EQ(m_Fill->get_anchorMax(), Vector2(1, 1));
}

TEST_F(UISliders, ANaNRangeLeavesTheFillAndHandleWhereTheyWere)
{
    Slider* slider = NewSlider();
    slider->Set(0.5f);
    slider->set_maxValue(std::numeric_limits<float>::quiet_NaN());
    slider->set_value(0.2f);
    // Called directly to ask for another visual update while the maximum is still NaN.
    slider->OnRectTransformDimensionsChange();
    // NaN equals nothing, itself included, so this comparison would also fail if a NaN had reached
    // the anchor.
    EXPECT_EQ(m_Fill->get_anchorMax().x, 0.5f);
    EXPECT_EQ(m_Handle->get_anchorMin().x, 0.5f);
    EXPECT_EQ(m_Handle->get_anchorMax().x, 0.5f);
}

TEST_F(UISliders, APressBesideTheHandleJumpsAndADragOnTheHandleKeepsTheGrabPoint)
{
    Add<EventSystem>(NewObject("EventSystem"));
    Slider* slider = NewSlider();
    slider->Set(0.5f);

    // The handle's centre sits at 0.5 of the handle area; press 5 units right of it.
    PointerEventData* onHandle = Pointer(kCentreX + 5);
    // 5 units is within the handle's half width of 10, so the press keeps the value and remembers
    // the grab offset.
    slider->OnPointerDown(onHandle);
    EXPECT_EQ(slider->get_value(), 0.5f);
    // The pointer is at kCentreX + 55. Less the 5 unit grab offset that is 150 of 200 units, or
    // 0.75; without the offset the result would be 0.775.
    onHandle->set_position(Vector2(ScreenX(0.75f) + 5, kCentreY));
    slider->OnDrag(onHandle);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.75f);

    // The handle is now centred at kCentreX + 50 and this point is kCentreX - 60, well off it. The
    // press jumps to the pointer and leaves no offset for the drag below.
    PointerEventData* beside = Pointer(ScreenX(0.2f));
    slider->OnPointerDown(beside);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.2f);
    beside->set_position(Vector2(ScreenX(0.4f), kCentreY));
    slider->OnDrag(beside);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.4f);

    s_Reported.clear();
    // Sent while the slider is still interactable, so the button alone must reject it. The next
    // two events use the left button and are refused because the slider is not interactable.
    slider->OnDrag(Pointer(ScreenX(0.9f), PointerEventData::InputButton::Right));
    slider->set_interactable(false);
    slider->OnDrag(Pointer(ScreenX(0.9f)));
    slider->OnPointerDown(Pointer(ScreenX(0.9f)));
    EXPECT_FLOAT_EQ(slider->get_value(), 0.4f);
    EXPECT_TRUE(s_Reported.empty());

    PointerEventData* potential = Pointer(0);
    slider->OnInitializePotentialDrag(potential);
    // Without the threshold a drag starts with the first movement, so small adjustments are not
    // swallowed.
    EXPECT_FALSE(potential->get_useDragThreshold());
}

TEST_F(UISliders, MovesAlongTheAxisStepTheValueAndExplicitLinksMoveTheSelection)
{
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));

    struct Case
    {
        const char* what;
        Slider::Direction direction;
        bool wholeNumbers;
        MoveDirection move;
        float expected;
    };

    // From 5 in [0, 10].
    const Case cases[] = {
        {"left lowers by a tenth", Slider::Direction::LeftToRight, false, MoveDirection::Left, 4},
        {"right raises by a tenth", Slider::Direction::LeftToRight, false, MoveDirection::Right, 6},
        {"reversed left raises", Slider::Direction::RightToLeft, false, MoveDirection::Left, 6},
        {"whole numbers step by one", Slider::Direction::LeftToRight, true, MoveDirection::Left, 4},
        {"up on a vertical one raises", Slider::Direction::BottomToTop, false, MoveDirection::Up, 6},
        {"down on a top-to-bottom one raises", Slider::Direction::TopToBottom, false, MoveDirection::Down, 6},
        {"left on a vertical one keeps the value", Slider::Direction::BottomToTop, false, MoveDirection::Left, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Slider* slider = NewSlider(c.direction);
        // The range must be widened before Set(5), which would otherwise be clamped to the default
        // maximum of 1.
        slider->set_maxValue(10);
        slider->set_wholeNumbers(c.wholeNumbers);
        slider->Set(5);
        AxisEventData* move = AxisEventData::New(system);
        move->set_moveDir(c.move);
        // A move along the axis changes the value by a tenth of the range, 10 * 0.1 = 1, or by 1
        // with whole numbers. A move across the axis leaves it at 5.
        slider->OnMove(move);
        EXPECT_FLOAT_EQ(slider->get_value(), c.expected);
    }

    Slider* linked = NewSlider();
    Slider* other = NewSlider();
    Navigation navigation = Navigation::get_defaultNavigation();
    navigation.m_Mode = Navigation::Mode::Explicit;
    navigation.m_SelectOnLeft = other;
    linked->set_navigation(navigation);
    linked->Set(0.5f);
    AxisEventData* move = AxisEventData::New(system);
    move->set_moveDir(MoveDirection::Left);
    linked->OnMove(move);
    // The explicit link on the left takes the move, so the value does not step down to 0.4 and the
    // selection goes to the other slider.
    EXPECT_EQ(linked->get_value(), 0.5f);
    EXPECT_EQ(move->get_selectedObject(), other->get_gameObject());
}

TEST_F(UISliders, ChangingTheAxisWithLayoutsTransposesTheSlider)
{
    Slider* slider = NewSlider();
    // The true argument turns the layout along with the axis: the 200 by 20 rect becomes 20 by
    // 200.
    slider->SetDirection(Slider::Direction::BottomToTop, true);
    const Vector2 size = Rect(slider->get_gameObject())->get_sizeDelta();
    EXPECT_EQ(size, Vector2(kHeight, kWidth));
    slider->Set(0.25f);
    // The value now drives the y anchors, and the x anchors take over the full stretch that y had
    // before.
    EXPECT_FLOAT_EQ(m_Handle->get_anchorMin().y, 0.25f);
    EXPECT_EQ(m_Handle->get_anchorMin().x, 0.0f);
    EXPECT_EQ(m_Handle->get_anchorMax().x, 1.0f);
}
} // namespace
} // namespace UITesting
