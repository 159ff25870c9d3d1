#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

// One touch of the current frame as the script side's Touch record lays it out: 32-bit values in
// this order. Phases: 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled.
struct TouchRecord
{
    int32_t fingerId;
    Vector2f position;
    Vector2f rawPosition;
    Vector2f positionDelta;
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
};

// Where the Input internal calls read the frame's touches. The platform's touch pool installs
// itself; until then the default source answers that there are none.
class InputTouchSource
{
public:
    virtual ~InputTouchSource() = default;

    virtual int32_t GetTouchCount() const = 0;
    // False when the touch at index cannot be delivered.
    virtual bool GetTouch(int32_t index, TouchRecord& touch) const = 0;
};

// Null restores the default source. The source must outlive its installation.
void SetInputTouchSource(InputTouchSource* source);
InputTouchSource& GetInputTouchSource();
