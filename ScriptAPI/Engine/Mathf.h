/*
 * Implements scalar math as static functions without shared mutable working state; the one field
 * read during a calculation is Epsilon, in Approximately. Sine, power and similar functions
 * compute in double and round once to float. The conversions to integer round first and then pass
 * through Saturate, which keeps the cast in range. Interpolation builds on Clamp01, and SmoothDamp
 * keeps its state between calls in a velocity owned by the caller.
 */
#pragma once

#include "Platform/Managed/SystemMath.h"

#include <cmath>
#include <cstdint>

// VorlaEngine.Mathf: single-precision scalar functions for game code and the value types. Every
// member is inline and computed here, in the order the results are defined by, so that inlined and
// called results agree bit for bit.
namespace VorlaEngineInternal
{
struct MathfInternal
{
    static float FloatMinNormal;
    static float FloatMinDenormal;
    static bool IsFlushToZeroEnabled;
};
} // namespace VorlaEngineInternal

namespace VorlaEngine
{
struct Mathf
{
    // The smallest positive single the arithmetic keeps: the subnormal minimum unless denormals are
    // flushed. Chosen once from MathfInternal before any other static initialiser can read it.
    static float Epsilon;

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }

    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }

    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }

    static float Atan(float f) { return static_cast<float>(std::atan(static_cast<double>(f))); }

    static float Atan2(float y, float x)
    {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }

    static float Pow(float f, float p)
    {
        return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
    }

    static float Exp(float power) { return static_cast<float>(std::exp(static_cast<double>(power))); }

    static float Log(float f, float p) { return static_cast<float>(Managed::MathLog(f, p)); }

    static float Log10(float f) { return static_cast<float>(std::log10(static_cast<double>(f))); }

    static float Sqrt(float f) { return std::sqrt(f); }

    static float Abs(float f) { return std::fabs(f); }

    // The most negative value has no positive counterpart and stays as it is.
    static int32_t Abs(int32_t value)
    {
        // The subtraction is unsigned because negating INT32_MIN as a signed value is undefined;
        // unsigned arithmetic wraps back to the same bits.
        return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    }

    // A comparison with NaN is false, so b is returned: Min(NaN, 1) is 1 but Min(1, NaN) is NaN.
    // Max behaves the same way.
    static float Min(float a, float b) { return a < b ? a : b; }

    static float Max(float a, float b) { return a > b ? a : b; }

    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

    static float Floor(float f) { return std::floor(f); }

    // Halves away from zero.
    static float Round(float f) { return std::round(f); }

    static int32_t CeilToInt(float f) { return Saturate(std::ceil(f)); }

    // Rounds down, not towards zero: -2.5 gives -3, while CeilToInt gives -2.
    static int32_t FloorToInt(float f) { return Saturate(std::floor(f)); }

    static int32_t RoundToInt(float f) { return Saturate(std::round(f)); }

    // Zero, negative zero and NaN all give 1; the result is never 0.
    static float Sign(float f) { return f < 0.0f ? -1.0f : 1.0f; }

    // The lower bound is tested first and NaN passes through unchanged. The bounds are not checked
    // against each other: with min 10 and max 0, a value of 5 gives 10 but 12 gives 0.
    static float Clamp(float value, float min, float max)
    {
        if (value < min)
        {
            return min;
        }
        return value > max ? max : value;
    }

    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
        {
            return min;
        }
        return value > max ? max : value;
    }

    static float Clamp01(float value)
    {
        if (value < 0.0f)
        {
            return 0.0f;
        }
        return value > 1.0f ? 1.0f : value;
    }

    // Since t is clamped, there is no extrapolation: Lerp(10, 20, 0.25) is 12.5, and t = 3 is
    // treated as 1.
    static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

    // Handles rising and falling ranges separately and clamps to 0..1. From 10 to 20, 15 gives
    // 0.5; from 20 to 10, 12 gives 1 - 2/10 = 0.8. Equal ends give 0, which avoids dividing by
    // zero.
    static float InverseLerp(float from, float to, float value)
    {
        if (from < to)
        {
            if (value < from)
            {
                return 0.0f;
            }
            return value > to ? 1.0f : (value - from) / (to - from);
        }
        if (from > to)
        {
            if (value < to)
            {
                return 1.0f;
            }
            return value > from ? 0.0f : 1.0f - (value - to) / (from - to);
        }
        return 0.0f;
    }

    // Floor rather than truncation keeps negative input in range for a positive length: Repeat(-1,
    // 3) is -1 - (-1 * 3) = 2. A zero length gives NaN.
    static float Repeat(float t, float length) { return t - Floor(t / length) * length; }

    static bool Approximately(float a, float b)
    {
        const float absA = Abs(a);
        const float absB = Abs(b);
        const float larger = absA > absB ? absA : absB;
        const float relative = larger * 1e-6f;
        const float smallest = Epsilon * 8.0f;
        // The relative tolerance vanishes near zero, so a floor of eight Epsilons takes over;
        // without it, the strict comparison below would report 0 and 0 as different. For values
        // near 1000000 the tolerance is about 1.
        const float tolerance = relative > smallest ? relative : smallest;
        return Abs(b - a) < tolerance;
    }

    // Moves current towards target like a damped spring. The caller must keep currentVelocity and
    // pass it back each step. From 0 to 10 at rest, with smoothTime 1, deltaTime 0.5 and no
    // effective speed limit, x is 1, exp about 0.368, the result about 2.63 and the new velocity
    // about 7.37.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime)
    {
        // The lower limit keeps the division below finite for a zero or negative smoothTime.
        const float time = smoothTime < 0.0001f ? 0.0001f : smoothTime;
        const float omega = 2.0f / time;
        const float x = omega * deltaTime;
        // Approximates e^-x with a cubic polynomial; at x = 1 the divisor is 2.715. Regrouping the
        // terms could change the last bits of the result.
        const float exp = 1.0f / ((x + 1.0f) + x * (x * 0.48f) + x * (x * (x * 0.235f)));
        float change = current - target;
        // Limits speed by limiting the distance the spring sees. With time 1 and maxSpeed 2, a gap
        // of -10 becomes -2, so the spring pulls towards current + 2.
        const float maxChange = time * maxSpeed;
        if (change < -maxChange)
        {
            change = -maxChange;
        }
        else if (change > maxChange)
        {
            change = maxChange;
        }
        const float shiftedTarget = current - change;
        const float temp = (currentVelocity + omega * change) * deltaTime;
        float output = shiftedTarget + (change + temp) * exp;
        // The two tests agree when the step has gone past the target from either side, and the
        // output is then held at the target.
        if ((target - current > 0.0f) == (output > target))
        {
            output = target;
            currentVelocity = (target - target) / deltaTime;
        }
        else
        {
            currentVelocity = (currentVelocity - omega * temp) * exp;
        }
        return output;
    }

private:
    // Truncation to a 32-bit integer: out-of-range values give the nearest limit, NaN gives 0.
    static int32_t Saturate(float f)
    {
        if (std::isnan(f))
        {
            return 0;
        }
        // INT32_MAX has no exact float, so the test is against 2^31 itself, inclusive. The lower
        // limit, -2^31, is exact and a valid result, hence the strict comparison there. Casting an
        // out-of-range float would be undefined.
        if (f >= 2147483648.0f)
        {
            return INT32_MAX;
        }
        if (f < -2147483648.0f)
        {
            return INT32_MIN;
        }
        return static_cast<int32_t>(f);
    }
};
} // namespace VorlaEngine
