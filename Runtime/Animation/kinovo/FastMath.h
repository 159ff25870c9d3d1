#pragma once

// The polynomial trigonometry of the muscle conversions, scalar and four-lane. Muscle values are
// stored and compared, so these exact forms (constants and operation order) are the arithmetic of
// record and are never replaced by library functions; the four-lane forms equal the scalar ones
// bit for bit.

#include "Runtime/Animation/kinovo/KernelMath.h"

#include <cmath>

namespace kinovo::math
{
constexpr float kFastPi = 3.14159274f;
constexpr float kFastHalfPi = 1.57079637f;

namespace detail
{
// The cosine of x turns: u = 0.25 - |x - nearest(x)|, u (6.2831855 - 41.283184 u^2 + 76.03546 u^4).
inline float FastCosTurns(float x)
{
    const float shift = std::copysign(8388608.0f, x);
    const float nearest = (x + shift) - shift;
    const float u = 0.25f - std::fabs(x - nearest);
    const float u2 = u * u;
    return u * ((6.2831855f - 41.283184f * u2) + 76.03546f * (u2 * u2));
}

inline v4 Abs(v4 v)
{
    return _mm_andnot_ps(SignBits(), v);
}

// The magnitude of `magnitude` with the sign of `sign`.
inline v4 CopySign(v4 magnitude, v4 sign)
{
    return _mm_or_ps(Abs(magnitude), _mm_and_ps(sign, SignBits()));
}

inline v4 FastCosTurns(v4 x)
{
    const v4 shift = CopySign(Splat(8388608.0f), x);
    const v4 nearest = _mm_sub_ps(_mm_add_ps(x, shift), shift);
    const v4 u = _mm_sub_ps(Splat(0.25f), Abs(_mm_sub_ps(x, nearest)));
    const v4 u2 = _mm_mul_ps(u, u);
    const v4 poly = _mm_add_ps(_mm_sub_ps(Splat(6.2831855f), _mm_mul_ps(Splat(41.283184f), u2)),
                               _mm_mul_ps(Splat(76.03546f), _mm_mul_ps(u2, u2)));
    return _mm_mul_ps(u, poly);
}
} // namespace detail

inline float fastcos(float radians)
{
    return detail::FastCosTurns(radians * 0.15915494f);
}

inline float fastsin(float radians)
{
    return detail::FastCosTurns(radians * 0.15915494f - 0.25f);
}

inline v4 fastcos(v4 radians)
{
    return detail::FastCosTurns(_mm_mul_ps(radians, Splat(0.15915494f)));
}

inline v4 fastsin(v4 radians)
{
    return detail::FastCosTurns(_mm_sub_ps(_mm_mul_ps(radians, Splat(0.15915494f)), Splat(0.25f)));
}

// k = min / max of |y|, |x| (the max at least the smallest normal float), p = k (0.97056276 -
// 0.18951416 k^2), folded into the octant of (x, y).
inline float fastatan2(float y, float x)
{
    const float ay = std::fabs(y);
    const float ax = std::fabs(x);
    const float k = std::fmin(ay, ax) / std::fmax(std::fmax(ay, ax), 1.1754944e-38f);
    float p = k * (0.97056276f - 0.18951416f * (k * k));
    if (ay > ax)
    {
        p = kFastHalfPi - p;
    }
    if (x < 0.0f)
    {
        p = kFastPi - p;
    }
    return std::copysign(p, y);
}

inline v4 fastatan2(v4 y, v4 x)
{
    const v4 ay = detail::Abs(y);
    const v4 ax = detail::Abs(x);
    const v4 k = _mm_div_ps(_mm_min_ps(ay, ax), _mm_max_ps(_mm_max_ps(ay, ax), Splat(1.1754944e-38f)));
    v4 p = _mm_mul_ps(k, _mm_sub_ps(Splat(0.97056276f), _mm_mul_ps(Splat(0.18951416f), _mm_mul_ps(k, k))));
    p = Select(_mm_cmpgt_ps(ay, ax), _mm_sub_ps(Splat(kFastHalfPi), p), p);
    p = Select(_mm_cmplt_ps(x, _mm_setzero_ps()), _mm_sub_ps(Splat(kFastPi), p), p);
    return detail::CopySign(p, y);
}

// sign(s) (1.57046 + sqrt(1 - |s|) (-1.57046 + 0.202755 |s| - 0.0472596 s^2)).
inline float fastasin(float s)
{
    const float a = std::fabs(s);
    const float poly = (-1.5704600f + 0.202755f * a) - 0.0472596f * (s * s);
    return std::copysign(1.5704600f + std::sqrt(1.0f - a) * poly, s);
}

inline v4 fastasin(v4 s)
{
    const v4 a = detail::Abs(s);
    const v4 poly = _mm_sub_ps(_mm_add_ps(Splat(-1.5704600f), _mm_mul_ps(Splat(0.202755f), a)),
                               _mm_mul_ps(Splat(0.0472596f), _mm_mul_ps(s, s)));
    const v4 r = _mm_add_ps(Splat(1.5704600f), _mm_mul_ps(_mm_sqrt_ps(_mm_sub_ps(Splat(1.0f), a)), poly));
    return detail::CopySign(r, s);
}
} // namespace kinovo::math
