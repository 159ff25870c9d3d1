/*
 * Runs a slider over a track divided into equal slots, one for each whole number from MinValue to
 * MaxValue. The slider's position leads and the value follows: Update moves the rectangle by drag
 * or by a click on the track, and SnapSliderPosition turns its centre back into a slot and a
 * currentValue. The snap is held off during a drag, so the value changes when the button is
 * released. ValueChanged compares with the value at the end of the previous full Update.
 */
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"

#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Input.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace
{
using Extensions::MyExtensions;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

Vector2 CentreOf(const Rect& r)
{
    return Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f);
}

// Narrows each UTF-16 unit to one char, so axis names have to be plain ASCII.
Managed::String* AxisName(const std::u16string& name)
{
    return Managed::NewString(std::string(name.begin(), name.end()));
}
} // namespace

// The order matters: the slider's size needs the area, type and range, and the snap needs the size
// and position. Starting at the track's origin, the slider snaps to slot 0, which is min.
void ScrollBar::Construct(ScrollBar* self, ScrollBarType type, int32_t min, int32_t max, int32_t increment, Rect rect)
{
    self->Area = rect;
    self->Type = type;
    self->OutlineWidth = MKMain::SCREENAREA.width() < 1280.0f ? 2 : 1;
    self->OutlineBuffer = 4;
    self->MinValue = min;
    self->MaxValue = max;
    self->Increment = increment;
    self->currentValue = min;
    self->SetSliderWidth();
    self->Slider.set_x(rect.x());
    self->Slider.set_y(rect.y());
    self->SnapSliderPosition();
    // Makes the first Update report no change.
    self->oldValue = self->currentValue;
}

ScrollBar* ScrollBar::New(ScrollBarType type, int32_t min, int32_t max, int32_t increment, Rect rect)
{
    auto* bar = reinterpret_cast<ScrollBar*>(Managed::NewObject(Managed::ClassOf<ScrollBar>()));
    Construct(bar, type, min, max, increment, rect);
    return bar;
}

// Both ends count: a range of 0 to 10 has 11 slots.
int32_t ScrollBar::SlotCount() const
{
    // A reversed range still gets one slot, so no size divides by zero.
    return std::max(MaxValue - MinValue + 1, 1);
}

// Puts the slider on the value's slot without clamping, so the caller keeps the value in range.
// With MinValue 10 and slots 20 wide, 13 lands 60 pixels into the track. oldValue stays as it was,
// so the next Update can report the change.
void ScrollBar::set_CurrentValue(int32_t value)
{
    currentValue = value;
    if (Horizontal())
    {
        Slider.set_x(Area.x() + float(value - MinValue) * Slider.width());
    }
    else
    {
        Slider.set_y(Area.y() + float(value - MinValue) * Slider.height());
    }
}

// Must run again after a change of Area, MinValue or MaxValue, since slot positions are multiples
// of the slider's size.
void ScrollBar::SetSliderWidth()
{
    if (Horizontal())
    {
        Slider.set_width(Area.width() / float(SlotCount()));
        Slider.set_height(Area.height());
    }
    else
    {
        Slider.set_width(Area.width());
        Slider.set_height(Area.height() / float(SlotCount()));
    }
}

Rect ScrollBar::SlotRect(int32_t slot) const
{
    if (Horizontal())
    {
        return Rect(Area.x() + float(slot) * Slider.width(), Area.y(), Slider.width(), Slider.height());
    }
    return Rect(Area.x(), Area.y() + float(slot) * Slider.height(), Slider.width(), Slider.height());
}

// Takes the slot that holds the slider's centre, so a slider left between two slots goes to the
// one it covers more. With a track at x 100, 200 wide, and values 0 to 9, slots are 20 wide; a
// slider dropped at 147 has its centre at 157 and snaps to 140, value 2.
void ScrollBar::SnapSliderPosition()
{
    const Vector2 centre = CentreOf(Slider);
    // At least 1, or an Increment of 0 would keep the loop from ending.
    const int32_t step = std::max(Increment, 1);
    for (int32_t value = MinValue; value <= MaxValue; value += step)
    {
        checkSnap = SlotRect(value - MinValue);
        if (MyExtensions::Contains2(checkSnap, centre))
        {
            Slider = checkSnap;
            currentValue = value;
            return;
        }
    }
}

void ScrollBar::Update()
{
    // A modal box freezes the bar: slider, drag flag and ValueChanged stay as they are.
    if (MKHUD::get_CurrentMessageBox() != nullptr)
    {
        return;
    }
    const Point mouse = MKMain::MousePoint;
    const bool pressed = VorlaEngine::Input::GetMouseButtonDown(0);
    // A drag starts only with a press on the slider itself, but then lasts until the button is up,
    // even when the mouse leaves the bar.
    if (pressed && MyExtensions::Contains2(Slider, mouse))
    {
        UnderMouseControl = true;
    }
    if (!VorlaEngine::Input::GetMouseButton(0))
    {
        UnderMouseControl = false;
    }
    // Runs after the release check above, so the frame that ends a drag already snaps and sets the
    // new value.
    if (!UnderMouseControl)
    {
        SnapSliderPosition();
    }
    if (UnderMouseControl)
    {
        const InputManager::Settings& settings = InputManager::GetSettings();
        const float movement =
            VorlaEngine::Input::GetAxis(AxisName(Horizontal() ? settings.MouseXAxis : settings.MouseYAxis));
        if (Horizontal())
        {
            Slider.set_x(Slider.x() + movement);
        }
        else
        {
            Slider.set_y(Slider.y() + movement);
        }
        // One correction is enough, as a drag moves the slider along one axis.
        if (Slider.x() < Area.x())
        {
            Slider.set_x(Area.x());
        }
        else if (Slider.xMax() > Area.xMax())
        {
            Slider.set_x(Area.xMax() - Slider.width());
        }
        else if (Slider.y() < Area.y())
        {
            Slider.set_y(Area.y());
        }
        else if (Slider.yMax() > Area.yMax())
        {
            Slider.set_y(Area.yMax() - Slider.height());
        }
    }
    // A press on the track beside the slider jumps there. The snap for this frame is already done,
    // so currentValue follows in the next Update.
    if (pressed && MyExtensions::Contains2(Area, mouse) && !MyExtensions::Contains2(Slider, mouse))
    {
        // From one slot before the track, a slot at a time, until the slot under the mouse.
        const int32_t slots = SlotCount();
        for (int32_t slot = -1; slot <= slots; ++slot)
        {
            rectTemp = SlotRect(slot);
            Slider = rectTemp;
            if (MyExtensions::Contains2(rectTemp, mouse))
            {
                break;
            }
        }
        // If no slot held the mouse, the loop ends one slot past the track; the slider then goes
        // to the last slot.
        if (!MyExtensions::Contains2(Area, Slider))
        {
            Slider = SlotRect(MaxValue - MinValue);
        }
    }
    ValueChanged = oldValue != currentValue;
    oldValue = currentValue;
}

void ScrollBar::Draw()
{
    // Nothing is drawn off the PC or while a menu is sliding.
    if (!MKMain::IsOnPC || MKMain::MenuTransitioning)
    {
        return;
    }
    const float buffer = float(OutlineBuffer);
    const float outline = float(OutlineWidth);
    // The track grown by the buffer on all sides: an area from x 100 to 300 with a buffer of 4
    // gives a panel from 96 to 304. It is filled first, so the frame strips and the slider lie on
    // top.
    const Rect grown(Area.x() - buffer, Area.y() - buffer, Area.width() + 2.0f * buffer, Area.height() + 2.0f * buffer);
    const VorlaEngine::Color frame = VorlaEngine::Color::grey();
    WidgetDrawing::Fill(grown, MKHUD::cGrayMedium);
    WidgetDrawing::Fill(Rect(grown.x(), grown.y(), grown.width(), outline), frame);
    WidgetDrawing::Fill(Rect(grown.x(), Area.yMax() + buffer, grown.width(), outline), frame);
    WidgetDrawing::Fill(Rect(grown.x(), grown.y(), outline, grown.height()), frame);
    WidgetDrawing::Fill(Rect(Area.xMax() + buffer - outline, grown.y(), outline, grown.height()), frame);
    // The highlight holds through a drag even if the mouse has left the slider, and is dropped
    // while a message box is up, when Update ignores the mouse too.
    const bool highlighted = UnderMouseControl || MyExtensions::Contains2(Slider, MKMain::MousePoint);
    WidgetDrawing::Fill(Slider, highlighted && MKHUD::get_CurrentMessageBox() == nullptr ? MKHUD::cDarkGray : frame);
}

namespace
{
Managed::Class* const s_ScrollBarType =
    Managed::ClassBuilder<ScrollBarType>(kGameImage, "Game", "ScrollBarType").Register();

using S = ScrollBar;

// Registers the class under the name and with the members that managed code sees. Construct is
// given as the constructor, so objects made that way are set up just as by New.
Managed::Class* const s_ScrollBar = Managed::ClassBuilder<S>(kGameImage, "Game", "ScrollBar")
                                        .Field<&S::Area>("Area")
                                        .Field<&S::Type>("Type")
                                        .Field<&S::OutlineWidth>("OutlineWidth")
                                        .Field<&S::OutlineBuffer>("OutlineBuffer")
                                        .Field<&S::currentValue>("currentValue", Managed::kFieldPrivate)
                                        .Field<&S::MinValue>("MinValue")
                                        .Field<&S::MaxValue>("MaxValue")
                                        .Field<&S::Increment>("Increment")
                                        .Field<&S::UnderMouseControl>("UnderMouseControl")
                                        .Field<&S::Slider>("Slider")
                                        .Field<&S::oldValue>("oldValue")
                                        .Field<&S::ValueChanged>("ValueChanged")
                                        .Field<&S::checkSnap>("checkSnap")
                                        .Field<&S::rectTemp>("rectTemp")
                                        .Constructor<&S::Construct>()
                                        .Method<&S::get_CurrentValue>("get_CurrentValue")
                                        .Method<&S::set_CurrentValue>("set_CurrentValue")
                                        .Method<&S::get_Width>("get_Width")
                                        .Method<&S::get_Height>("get_Height")
                                        .Method<&S::SetSliderWidth>("SetSliderWidth")
                                        .Method<&S::SnapSliderPosition>("SnapSliderPosition")
                                        .Method<&S::Update>("Update")
                                        .Method<&S::Draw>("Draw")
                                        .Register();
} // namespace
} // namespace Game
