#pragma once

// The polynomial trigonometry of the muscle conversions, scalar and four-lane. Muscle values are
// stored and compared, so these exact forms (constants and operation order) are the arithmetic of
// record and are never replaced by library functions; the four-lane forms equal the scalar ones
// bit for bit.

#include "Runtime/Animation/kinovo/KernelMath.h"

#include <cmath>
#include <cstdint>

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

namespace detail
{
// A lane pattern in every lane.
template <uint32_t Bits>
inline v4 Word()
{
    return _mm_castsi128_ps(_mm_set1_epi32(int(Bits)));
}

// All ones on the lanes whose integer word is below Bits.
template <uint32_t Bits>
inline v4 Below(__m128i words)
{
    return _mm_castsi128_ps(_mm_cmplt_epi32(words, _mm_set1_epi32(int(Bits))));
}
} // namespace detail

// std::atan(float) of the C library this engine ships on (the fdlibm reduction and polynomial that
// glibc's single-precision arctangent runs), lane by lane with its constants and its order of
// operations, so that each lane equals the library's result bit for bit: the tangent-half muscles
// are read through it and must not move. The reduction's divisions share one division.
inline v4 LibraryAtan(v4 x)
{
    using detail::Below;
    using detail::Word;
    const __m128i ix = _mm_castps_si128(detail::Abs(x));
    const v4 ax = _mm_castsi128_ps(ix);
    const v4 one = Word<0x3f800000u>();
    // The reduction by |x|: below 7/16 x itself, then near 1/2, 1, 3/2 and beyond 39/16 towards π/2.
    const v4 small = Below<0x3ee00000u>(ix);
    const v4 id0 = Below<0x3f300000u>(ix);
    const v4 id1 = Below<0x3f980000u>(ix);
    const v4 id2 = Below<0x401c0000u>(ix);
    v4 num = Word<0xbf800000u>();
    v4 den = ax;
    num = Select(id2, _mm_sub_ps(ax, Word<0x3fc00000u>()), num);
    den = Select(id2, _mm_add_ps(_mm_mul_ps(ax, Word<0x3fc00000u>()), one), den);
    num = Select(id1, _mm_sub_ps(ax, one), num);
    den = Select(id1, _mm_add_ps(ax, one), den);
    num = Select(id0, _mm_sub_ps(_mm_add_ps(ax, ax), one), num);
    den = Select(id0, _mm_add_ps(ax, Word<0x40000000u>()), den);
    num = Select(small, x, num);
    den = Select(small, one, den);
    const v4 t = _mm_div_ps(num, den);
    const v4 z = _mm_mul_ps(t, t);
    const v4 w = _mm_mul_ps(z, z);
    v4 s1 = _mm_add_ps(_mm_mul_ps(Word<0x3c8569d7u>(), w), Word<0x3d4bda59u>());
    s1 = _mm_add_ps(_mm_mul_ps(s1, w), Word<0x3d886b35u>());
    s1 = _mm_add_ps(_mm_mul_ps(s1, w), Word<0x3dba2e6eu>());
    s1 = _mm_add_ps(_mm_mul_ps(s1, w), Word<0x3e124925u>());
    s1 = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(s1, w), Word<0x3eaaaaabu>()), z);
    v4 s2 = _mm_add_ps(_mm_mul_ps(Word<0xbd15a221u>(), w), Word<0xbd6ef16bu>());
    s2 = _mm_add_ps(_mm_mul_ps(s2, w), Word<0xbd9d8795u>());
    s2 = _mm_add_ps(_mm_mul_ps(s2, w), Word<0xbde38e38u>());
    s2 = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(s2, w), Word<0xbe4ccccdu>()), w);
    const v4 p = _mm_mul_ps(_mm_add_ps(s1, s2), t);
    // atan of the reduction's point, split high and low.
    v4 hi = Word<0x3fc90fdau>();
    v4 lo = Word<0x33a22168u>();
    hi = Select(id2, Word<0x3f7b985eu>(), hi);
    lo = Select(id2, Word<0x33140fb4u>(), lo);
    hi = Select(id1, Word<0x3f490fdau>(), hi);
    lo = Select(id1, Word<0x33222168u>(), lo);
    hi = Select(id0, Word<0x3eed6338u>(), hi);
    lo = Select(id0, Word<0x31ac3769u>(), lo);
    const v4 reduced = _mm_xor_ps(_mm_sub_ps(hi, _mm_sub_ps(_mm_sub_ps(p, lo), t)), _mm_and_ps(x, SignBits()));
    v4 r = Select(small, _mm_sub_ps(t, p), reduced);
    // Below 2^-29 x itself; from 2^25 ±π/2; a NaN passes as x + x.
    r = Select(Below<0x31000000u>(ix), x, r);
    r = Select(Below<0x4c000000u>(ix), r, _mm_or_ps(Word<0x3fc90fdbu>(), _mm_and_ps(x, SignBits())));
    const v4 nan = _mm_castsi128_ps(_mm_cmpgt_epi32(ix, _mm_castps_si128(Word<0x7f800000u>())));
    return Select(nan, _mm_add_ps(x, x), r);
}
} // namespace kinovo::math
