/*
 * Computes an input axis once per update from a joystick, the mouse, or keys and buttons, and
 * stores a processed value beside a raw one. Joystick and mouse values come afresh from the input
 * manager; key axes build on the stored value and move it over time. That makes `value` state
 * carried between updates, kept with the inversion already applied.
 */
#include "Runtime/Input/InputAxis.h"

#include "Runtime/Input/InputManager.h"

#include <algorithm>

namespace
{
float MouseSource(const InputManager& input, int32_t axis)
{
    switch (axis)
    {
        case 0:
            return input.GetMouseDelta().x;
        case 1:
            return input.GetMouseDelta().y;
        case 3:
            return input.GetMouseScrollDelta().x;
        default:
            // Axis 2 and every number not listed above read the vertical scroll.
            return input.GetMouseScrollDelta().y;
    }
}

// The joystick value after the sensitivity scale: clamped to [-1, 1], else the dead zone removed
// and the rest stretched back to the full range.
float ApplyDeadZone(float v, float d)
{
    if (v > 1.0f)
    {
        return 1.0f;
    }
    if (v < -1.0f)
    {
        return -1.0f;
    }
    // Strict at both ends; a value exactly at the edge goes on to the formula below, which gives 0
    // there as well, so the output has no jump.
    if (-d < v && v < d)
    {
        return 0.0f;
    }
    if (v > 0.0f)
    {
        // With a dead zone of 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and 1 still
        // gives 1.
        return (v - d) / (1.0f - d);
    }
    return -((-v - d) / (1.0f - d));
}
} // namespace

void InputAxis::Update(float deltaTime, const InputManager& input)
{
    // The stored value carries the inverted sign. Undoing that first lets the key ramp below work
    // in the direction of the buttons; the end of the method applies it again.
    float v = invert ? -value : value;
    float r = rawValue;
    switch (type)
    {
        case kJoystickAxis:
            r = input.GetJoystickPosition(joyNum, axis);
            // The scale comes before the dead zone, so `dead` is compared with the scaled value:
            // position 0.3 with sensitivity 2 and a dead zone of 0.2 becomes 0.6, then 0.5. The
            // raw value stays 0.3.
            v = ApplyDeadZone(sensitivity * r, dead);
            break;
        case kMouseMovement:
            r = MouseSource(input, axis);
            // Neither clamped nor multiplied by the frame time, as the input is already a
            // movement.
            v = sensitivity * r;
            break;
        case kKeyOrMouseButton:
        {
            const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
            const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
            r = 0.0f;
            // Opposite keys cancel: the raw value is 0, and the smoothed value stays where it was
            // without falling back.
            if (positive && negative)
            {
                break;
            }
            if (positive)
            {
                if (snap && v < 0.0f)
                {
                    // Snapping spends this update on the jump to zero; the climb starts with the
                    // next one.
                    v = 0.0f;
                }
                else
                {
                    v += deltaTime * sensitivity;
                    // While still on the wrong side of zero, gravity helps too. From -0.5 with a
                    // step of 0.1 and both rates 3, the value goes to -0.2, then to 0.1.
                    if (v < 0.0f)
                    {
                        v += deltaTime * gravity;
                    }
                }
                v = std::min(v, 1.0f);
                r = 1.0f;
            }
            else if (negative)
            {
                // Mirrors the positive branch, with the limit at -1.
                if (snap && v > 0.0f)
                {
                    v = 0.0f;
                }
                else
                {
                    v -= deltaTime * sensitivity;
                    if (v > 0.0f)
                    {
                        v -= deltaTime * gravity;
                    }
                }
                v = std::max(v, -1.0f);
                r = -1.0f;
            }
            else if (gravity != 0.0f)
            {
                if (v > 0.0f)
                {
                    v -= deltaTime * gravity;
                    // Stops at zero when the step overshoots: 0.1 less 0.3 gives 0, not -0.2, so a
                    // released axis comes to rest and does not swing around zero.
                    if (v < 0.0f)
                    {
                        v = 0.0f;
                    }
                }
                else if (v < 0.0f)
                {
                    v += deltaTime * gravity;
                    if (v > 0.0f)
                    {
                        v = 0.0f;
                    }
                }
            }
            break;
        }
        default:
            break;
    }
    if (invert)
    {
        v = -v;
        r = -r;
    }
    value = v;
    rawValue = r;
}
