#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

namespace Game
{
enum class ScrollBarType : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};

// A slider over a track of MaxValue - MinValue + 1 equal slots, one slot long. It is dragged by the
// pointer's movement axis, jumps to a slot on a track click and snaps to the slot holding its centre
// once released.
struct ScrollBar : Managed::Object
{
    VorlaEngine::Rect Area;
    ScrollBarType Type;
    int32_t OutlineWidth;
    int32_t OutlineBuffer;
    int32_t currentValue;
    int32_t MinValue;
    int32_t MaxValue;
    int32_t Increment;
    // The slider is being dragged.
    bool UnderMouseControl;
    VorlaEngine::Rect Slider;
    int32_t oldValue;
    bool ValueChanged;
    VorlaEngine::Rect checkSnap;
    VorlaEngine::Rect rectTemp;

    static void Construct(ScrollBar* self, ScrollBarType type, int32_t min, int32_t max, int32_t increment,
                          VorlaEngine::Rect rect);
    static ScrollBar* New(ScrollBarType type, int32_t min, int32_t max, int32_t increment, VorlaEngine::Rect rect);

    int32_t get_CurrentValue() const { return currentValue; }

    void set_CurrentValue(int32_t value);

    int32_t get_Width() const { return int32_t(Area.width()); }

    int32_t get_Height() const { return int32_t(Area.height()); }

    int32_t SlotCount() const;
    void SetSliderWidth();
    void SnapSliderPosition();

    void Update();
    void Draw();

private:
    bool Horizontal() const { return Type == ScrollBarType::Horizontal; }

    // The slot of a value, counted from MinValue.
    VorlaEngine::Rect SlotRect(int32_t slot) const;
};
} // namespace Game
