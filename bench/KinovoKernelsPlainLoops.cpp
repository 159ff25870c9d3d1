/*
 * Computes a masked, weighted pose blend and a parent-to-child transform composition in scalar
 * loops, with quaternions held as x, y, z, w and the scalar in lane 3. The blend adds each input
 * to a running sum and normalises the rotation at the end. The hierarchy pass reads finished
 * parents from the array it is writing, so a parent's index must be lower than its child's. Both
 * passes end their rotations in the same normalisation, which falls back to identity.
 */
#include "bench/KinovoKernelsPlainLoops.h"

#include <cmath>

namespace
{
inline PlainVector QuatMul(const PlainVector& a, const PlainVector& b)
{
    const float* x = a.v;
    const float* y = b.v;
    return {
        {x[3] * y[0] + x[0] * y[3] + x[1] * y[2] - x[2] * y[1], x[3] * y[1] + x[1] * y[3] + x[2] * y[0] - x[0] * y[2],
         x[3] * y[2] + x[2] * y[3] + x[0] * y[1] - x[1] * y[0], x[3] * y[3] - x[0] * y[0] - x[1] * y[1] - x[2] * y[2]}};
}

inline PlainVector Normalize(const PlainVector& q)
{
    const float d = q.v[0] * q.v[0] + q.v[1] * q.v[1] + q.v[2] * q.v[2] + q.v[3] * q.v[3];
    // Written as a negated test so that a NaN length also lands here: zero and NaN sums both give
    // identity.
    if (!(d > 0.0f))
    {
        return {{0, 0, 0, 1}};
    }
    const float r = 1.0f / std::sqrt(d);
    return {{q.v[0] * r, q.v[1] * r, q.v[2] * r, q.v[3] * r}};
}

inline void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Evaluates v + 2w(q x v) + 2q x (q x v), which holds only for a unit q; c carries the doubled
// first cross product.
inline void Rotate(const PlainVector& q, const float* v, float* out)
{
    float c[3];
    Cross(q.v, v, c);
    for (float& x : c)
    {
        x += x;
    }
    float qc[3];
    Cross(q.v, c, qc);
    for (int i = 0; i < 3; ++i)
    {
        out[i] = v[i] + q.v[3] * c[i] + qc[i];
    }
}
} // namespace

void PlainBlend(const float* const* floats, const PlainVector* const* positions, const PlainVector* const* quaternions,
                const float* weights, int inputs, int floatCount, int vectorCount, const bool* mask, float* outFloats,
                PlainVector* outPositions, PlainVector* outQuaternions)
{
    for (int i = 0; i < floatCount; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < inputs; ++k)
        {
            sum += weights[k] * floats[k][i];
        }
        outFloats[i] = mask[i] ? sum : outFloats[i];
    }
    for (int i = 0; i < vectorCount; ++i)
    {
        if (!mask[i])
        {
            continue;
        }
        PlainVector p{{0, 0, 0, 0}};
        PlainVector q{{0, 0, 0, 0}};
        for (int k = 0; k < inputs; ++k)
        {
            const float w = weights[k];
            const float* in = quaternions[k][i].v;
            const float dot = in[0] * q.v[0] + in[1] * q.v[1] + in[2] * q.v[2] + in[3] * q.v[3];
            // q and -q are the same rotation, so an input facing away from the sum so far is added
            // negated. The first input meets a zero sum, gives dot 0 and keeps its sign.
            const float sign = dot < 0.0f ? -w : w;
            for (int lane = 0; lane < 4; ++lane)
            {
                p.v[lane] += w * positions[k][i].v[lane];
                q.v[lane] += sign * in[lane];
            }
        }
        outPositions[i] = p;
        outQuaternions[i] = Normalize(q);
    }
}

void PlainLocalToGlobal(const int32_t* parents, const PlainTransform* local, PlainTransform* global, int count)
{
    // The root is written unconditionally, so count must be at least 1.
    global[0] = local[0];
    for (int i = 1; i < count; ++i)
    {
        const PlainTransform& p = global[parents[i]];
        const PlainTransform& l = local[i];
        PlainTransform& g = global[i];
        float scaled[3];
        for (int lane = 0; lane < 3; ++lane)
        {
            // Parent scale applies before parent rotation: offset 3 under scale 2, with an
            // unrotated parent at 10, lands at 16.
            scaled[lane] = p.s.v[lane] * l.t.v[lane];
        }
        float r[3];
        Rotate(p.q, scaled, r);
        for (int lane = 0; lane < 3; ++lane)
        {
            g.t.v[lane] = p.t.v[lane] + r[lane];
            g.s.v[lane] = p.s.v[lane] * l.s.v[lane];
        }
        g.t.v[3] = 0.0f;
        g.s.v[3] = 1.0f;
        g.q = Normalize(QuatMul(p.q, l.q));
    }
}
