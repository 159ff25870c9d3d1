// Scalar twins of the four-lane kernel math, kept as the reference the SSE2 forms are tested
// against. Each sum runs in the order of the four-lane form.

#include "Runtime/Animation/kinovo/KernelMath.h"

#include <cmath>

namespace kinovo::math::reference
{
// Pairs x with z and y with w. Float addition is not associative, so another grouping could change
// the last bit and break an exact comparison.
float Dot4(const float4& a, const float4& b)
{
    return (a.x * b.x + a.z * b.z) + (a.y * b.y + a.w * b.w);
}

float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float4 QuatConj(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

float4 QuatMul(const float4& a, const float4& b)
{
    return {((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y + a.y * b.w) + a.z * b.x) - a.x * b.z,
            ((a.w * b.z + a.z * b.w) + a.x * b.y) - a.y * b.x, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z};
}

float4 Normalize4(const float4& q)
{
    const float d = Dot4(q, q);
    // Written as a negated test so that NaN fails it too: zero, subnormal and NaN squared lengths
    // all give the identity.
    if (!(d >= 1.17549435e-38f))
    {
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
    const float r = 1.0f / std::sqrt(d);
    return {q.x * r, q.y * r, q.z * r, q.w * r};
}

// Computes v + w c + q × c with c = 2 (q × v), which is a pure rotation only for a unit q.
float4 QuatRotate(const float4& q, const float4& v)
{
    const float4 qv = Cross3(q, v);
    const float4 c{qv.x + qv.x, qv.y + qv.y, qv.z + qv.z, qv.w + qv.w};
    const float4 qc = Cross3(q, c);
    return {(v.x + q.w * c.x) + qc.x, (v.y + q.w * c.y) + qc.y, (v.z + q.w * c.z) + qc.z, (v.w + q.w * c.w) + qc.w};
}

float4 QuatWeight(const float4& q, float w)
{
    // Only x, y and z are scaled, so weight 0 leaves no rotation and weight 1 just normalises q.
    return Normalize4({q.x * w, q.y * w, q.z * w, q.w});
}

float4 QuatAccumulate(const float4& sum, const float4& v)
{
    // The sign bit, unlike a test below 0, also counts -0 as negative.
    const float sign = std::signbit(Dot4(v, sum)) ? -1.0f : 1.0f;
    return {sum.x + sign * v.x, sum.y + sign * v.y, sum.z + sign * v.z, sum.w + sign * v.w};
}

xform Compose(const xform& p, const xform& l)
{
    const float4 scaled{p.s.x * l.t.x, p.s.y * l.t.y, p.s.z * l.t.z, p.s.w * l.t.w};
    const float4 r = QuatRotate(p.q, scaled);
    xform out;
    out.t = {p.t.x + r.x, p.t.y + r.y, p.t.z + r.z, p.t.w + r.w};
    out.q = Normalize4(QuatMul(p.q, l.q));
    out.s = {p.s.x * l.s.x, p.s.y * l.s.y, p.s.z * l.s.z, p.s.w * l.s.w};
    return out;
}

// Undoes Compose for a unit p.q and a scale with no zero lane, w included. Without rotation, scale
// 2 and translation 10 take a child's 3 to 16, and (16 - 10) / 2 gives 3 back.
xform InverseCompose(const xform& p, const xform& g)
{
    const float4 pc = QuatConj(p.q);
    const float4 r = QuatRotate(pc, {g.t.x - p.t.x, g.t.y - p.t.y, g.t.z - p.t.z, g.t.w - p.t.w});
    xform out;
    out.t = {r.x / p.s.x, r.y / p.s.y, r.z / p.s.z, r.w / p.s.w};
    out.q = Normalize4(QuatMul(pc, g.q));
    out.s = {g.s.x / p.s.x, g.s.y / p.s.y, g.s.z / p.s.z, g.s.w / p.s.w};
    return out;
}
} // namespace kinovo::math::reference
