#pragma once

// The four-lane arithmetic every animation kernel shares, in SSE2 (the x86-64 baseline): quaternion
// products (Hamilton, x, y, z, w with w last), conjugates, vector rotation, the one normalisation
// of the animation code, shortest-arc accumulation, weighting, and the composition of transforms.
// Each has a scalar twin in kinovo::math::reference, computed in the same order; the normalisation
// differs from it only by the hardware's reciprocal square-root estimate.

#include "Runtime/Animation/float4.h"
#include "Runtime/Animation/xform.h"

#include <emmintrin.h>

namespace kinovo::math
{
using v4 = __m128;

inline v4 Load(const float4& v)
{
    return _mm_load_ps(&v.x);
}

inline void Store(v4 v, float4& out)
{
    _mm_store_ps(&out.x, v);
}

inline float4 ToFloat4(v4 v)
{
    float4 out;
    Store(v, out);
    return out;
}

inline v4 Set(float x, float y, float z, float w)
{
    return _mm_set_ps(w, z, y, x);
}

inline v4 Splat(float f)
{
    return _mm_set1_ps(f);
}

template <int Lane>
inline v4 SplatLane(v4 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

inline float LaneX(v4 v)
{
    return _mm_cvtss_f32(v);
}

inline v4 Identity()
{
    return Set(0.0f, 0.0f, 0.0f, 1.0f);
}

// Per lane: where the mask lane is all ones a, else b.
inline v4 Select(v4 mask, v4 a, v4 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline v4 SignBits()
{
    return _mm_castsi128_ps(_mm_set1_epi32(int(0x80000000u)));
}

// The four-lane dot product in every lane: (xx + zz) + (yy + ww).
inline v4 Dot4(v4 a, v4 b)
{
    const v4 m = _mm_mul_ps(a, b);
    const v4 s = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1)));
}

// The three-lane dot product in every lane: (xx + yy) + zz.
inline v4 Dot3(v4 a, v4 b)
{
    const v4 m = _mm_mul_ps(a, b);
    const v4 xy = _mm_add_ps(SplatLane<0>(m), SplatLane<1>(m));
    return _mm_add_ps(xy, SplatLane<2>(m));
}

// (y, z, x, w)
inline v4 YZXW(v4 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
}

// The cross product of the x, y, z lanes; lane w is 0 for finite inputs.
inline v4 Cross3(v4 a, v4 b)
{
    const v4 t = _mm_sub_ps(_mm_mul_ps(a, YZXW(b)), _mm_mul_ps(YZXW(a), b));
    return YZXW(t);
}

inline v4 QuatConj(v4 q)
{
    return _mm_xor_ps(q, _mm_castsi128_ps(_mm_set_epi32(0, int(0x80000000u), int(0x80000000u), int(0x80000000u))));
}

// a ⊗ b: x = aw bx + ax bw + ay bz - az by, y = aw by + ay bw + az bx - ax bz,
// z = aw bz + az bw + ax by - ay bx, w = aw bw - ax bx - ay by - az bz, summed left to right.
inline v4 QuatMul(v4 a, v4 b)
{
    const v4 negateW = _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, 0, 0));
    const v4 aw = SplatLane<3>(a);
    const v4 t1 =
        _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 3, 3, 3)));
    const v4 t2 =
        _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 0, 2)));
    const v4 t3 =
        _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 0, 2, 1)));
    v4 r = _mm_add_ps(_mm_mul_ps(aw, b), _mm_xor_ps(t1, negateW));
    r = _mm_add_ps(r, _mm_xor_ps(t2, negateW));
    return _mm_sub_ps(r, t3);
}

// One over the square root of each lane, correctly rounded at each step. The processor's estimate
// instruction differs from one processor to the next, so poses built on it would differ between
// machines (a unit quaternion's w came out as 0.99999994 on some); division and square root are
// exact on all of them.
inline v4 ReciprocalSqrt(v4 d)
{
    return _mm_div_ps(Splat(1.0f), _mm_sqrt_ps(d));
}

// q multiplied by the reciprocal square root of dot(q, q). A quaternion of (near) zero length, or one holding a NaN, gives the identity,
// chosen without a branch: a zero here would otherwise spread NaN through every later pose.
inline v4 Normalize4(v4 q)
{
    const v4 d = Dot4(q, q);
    const v4 y = ReciprocalSqrt(d);
    const v4 usable = _mm_cmpge_ps(d, Splat(1.17549435e-38f));
    return Select(usable, _mm_mul_ps(q, y), Identity());
}

// Normalize4 of four quaternions at once, one reciprocal square root for all four lengths; each
// result equals Normalize4's bit for bit.
inline void Normalize4x4(v4& q0, v4& q1, v4& q2, v4& q3)
{
    const v4 d =
        _mm_movelh_ps(_mm_unpacklo_ps(Dot4(q0, q0), Dot4(q1, q1)), _mm_unpacklo_ps(Dot4(q2, q2), Dot4(q3, q3)));
    const v4 y = ReciprocalSqrt(d);
    const v4 usable = _mm_cmpge_ps(d, Splat(1.17549435e-38f));
    const v4 identity = Identity();
    q0 = Select(SplatLane<0>(usable), _mm_mul_ps(q0, SplatLane<0>(y)), identity);
    q1 = Select(SplatLane<1>(usable), _mm_mul_ps(q1, SplatLane<1>(y)), identity);
    q2 = Select(SplatLane<2>(usable), _mm_mul_ps(q2, SplatLane<2>(y)), identity);
    q3 = Select(SplatLane<3>(usable), _mm_mul_ps(q3, SplatLane<3>(y)), identity);
}

// The x, y, z lanes by the reciprocal square root of their squared length; a vector of (near)
// zero length gives zero.
inline v4 Normalize3(v4 v)
{
    const v4 d = Dot3(v, v);
    const v4 y = ReciprocalSqrt(d);
    return Select(_mm_cmpge_ps(d, Splat(1.17549435e-38f)), _mm_mul_ps(v, y), _mm_setzero_ps());
}

// v rotated by the unit quaternion q: c = 2 (q.xyz × v); v' = v + q.w c + q.xyz × c. Lane w of v
// passes through.
inline v4 QuatRotate(v4 q, v4 v)
{
    const v4 qv = Cross3(q, v);
    const v4 c = _mm_add_ps(qv, qv);
    return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(SplatLane<3>(q), c)), Cross3(q, c));
}

// (w x, w y, w z, q.w), normalised: the rotation scaled by the weight w.
inline v4 QuatWeight(v4 q, float w)
{
    return Normalize4(_mm_mul_ps(q, Set(w, w, w, 1.0f)));
}

// v, negated when the sign bit of dot(v, reference) is set: v on the reference's side of the arc.
inline v4 QuatAlign(v4 v, v4 reference)
{
    return _mm_xor_ps(v, _mm_and_ps(Dot4(v, reference), SignBits()));
}

// sum + v with the shortest-arc sign.
inline v4 QuatAccumulate(v4 sum, v4 v)
{
    return _mm_add_ps(sum, QuatAlign(v, sum));
}

// Parent global p composed with child local l: t = p.t + rotate(p.q, p.s ⊙ l.t),
// q = normalize(p.q ⊗ l.q), s = p.s ⊙ l.s. `out` may be either input.
inline void Compose(const xform& p, const xform& l, xform& out)
{
    const v4 pq = Load(p.q);
    const v4 ps = Load(p.s);
    const v4 t = _mm_add_ps(Load(p.t), QuatRotate(pq, _mm_mul_ps(ps, Load(l.t))));
    const v4 q = Normalize4(QuatMul(pq, Load(l.q)));
    const v4 s = _mm_mul_ps(ps, Load(l.s));
    Store(t, out.t);
    Store(q, out.q);
    Store(s, out.s);
}

// The child's local transform from its parent's global p and its own global g:
// t = rotate(conj(p.q), g.t - p.t) ⊘ p.s, q = normalize(conj(p.q) ⊗ g.q), s = g.s ⊘ p.s. A zero scale
// divides by zero. `out` may be either input.
inline void InverseCompose(const xform& p, const xform& g, xform& out)
{
    const v4 pc = QuatConj(Load(p.q));
    const v4 ps = Load(p.s);
    const v4 t = _mm_div_ps(QuatRotate(pc, _mm_sub_ps(Load(g.t), Load(p.t))), ps);
    const v4 q = Normalize4(QuatMul(pc, Load(g.q)));
    const v4 s = _mm_div_ps(Load(g.s), ps);
    Store(t, out.t);
    Store(q, out.q);
    Store(s, out.s);
}

inline float4 QuatMul(const float4& a, const float4& b)
{
    return ToFloat4(QuatMul(Load(a), Load(b)));
}

inline float4 QuatConj(const float4& q)
{
    return ToFloat4(QuatConj(Load(q)));
}

inline float4 QuatRotate(const float4& q, const float4& v)
{
    return ToFloat4(QuatRotate(Load(q), Load(v)));
}

inline float4 Normalize4(const float4& q)
{
    return ToFloat4(Normalize4(Load(q)));
}

inline float4 QuatWeight(const float4& q, float w)
{
    return ToFloat4(QuatWeight(Load(q), w));
}

inline xform Compose(const xform& p, const xform& l)
{
    xform out;
    Compose(p, l, out);
    return out;
}

inline xform InverseCompose(const xform& p, const xform& g)
{
    xform out;
    InverseCompose(p, g, out);
    return out;
}

// The scalar twins, one lane at a time in the order of the four-lane forms; the normalisation
// divides by the exact square root.
namespace reference
{
float Dot4(const float4& a, const float4& b);
float4 Cross3(const float4& a, const float4& b);
float4 QuatConj(const float4& q);
float4 QuatMul(const float4& a, const float4& b);
float4 Normalize4(const float4& q);
float4 QuatRotate(const float4& q, const float4& v);
float4 QuatWeight(const float4& q, float w);
float4 QuatAccumulate(const float4& sum, const float4& v);
xform Compose(const xform& p, const xform& l);
xform InverseCompose(const xform& p, const xform& g);
} // namespace reference
} // namespace kinovo::math
