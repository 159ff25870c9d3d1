#include "Runtime/Animation/kinovo/MuscleSpace.h"

#include "Runtime/Animation/kinovo/FastMath.h"
#include "Runtime/Animation/kinovo/KernelMath.h"

#include <cmath>

// The helpers live in kinovo::math so that they see its four-lane names without a using-directive
// that a batched build would spread to other files.
namespace kinovo::math
{
namespace
{
enum AxesType : uint32_t
{
    kSwingTwist = 1,
    kTwistSwing = 2,
    kEuler = 3,
};

// Euler extraction switches to the gimbal forms this close below one half.
constexpr float kGimbalTest = 0.49999899f;
// Half angles stay just inside ±π/2 so that the tangent stays finite.
constexpr float kHalfAngleLimit = 1.5707954f;

inline v4 XYZ(v4 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}

inline v4 WithW(v4 v, float w)
{
    return Select(_mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0)), Splat(w), v);
}

// v negated on the lanes where the sign has its sign bit set.
inline v4 ApplySign(v4 v, v4 sign)
{
    return _mm_xor_ps(v, _mm_and_ps(sign, SignBits()));
}

// The w lane, or 1e-6 where it is exactly 0, in every lane.
inline v4 SafeW(v4 q)
{
    const v4 w = SplatLane<3>(q);
    return Select(_mm_cmpeq_ps(w, _mm_setzero_ps()), Splat(1e-6f), w);
}

inline v4 EulerAngles(v4 r)
{
    const float4 f = ToFloat4(r);
    const float x = f.x;
    const float y = f.y;
    const float z = f.z;
    const float w = f.w;
    const float test = x * z - y * w;
    if (test >= kGimbalTest)
    {
        return Set(fastatan2(x * w - y * z, -(x * z + y * w)), -kFastHalfPi, 0.0f, 0.0f);
    }
    if (test <= -kGimbalTest)
    {
        return Set(fastatan2(x * y - w * z, y * y + w * w - 0.5f), kFastHalfPi, 0.0f, 0.0f);
    }
    const v4 angles = fastatan2(Set(x * w + y * z, 0.0f, x * y + w * z, 0.0f),
                                Set(z * z + w * w - 0.5f, 1.0f, x * x + w * w - 0.5f, 1.0f));
    const float pitch = -fastasin(2.0f * test);
    return Select(_mm_castsi128_ps(_mm_set_epi32(0, 0, -1, 0)), Splat(pitch), angles);
}

// (0, a.z, a.y, 0) with lane y negated when `negateY`, else lane z: the cross terms of the swing and
// twist splits.
inline v4 CrossTerms(v4 a, bool negateY)
{
    const v4 zy =
        _mm_and_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 2, 0)), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, 0)));
    const v4 sign = negateY ? _mm_castsi128_ps(_mm_set_epi32(0, 0, int(0x80000000u), 0))
                            : _mm_castsi128_ps(_mm_set_epi32(0, int(0x80000000u), 0, 0));
    return _mm_xor_ps(zy, sign);
}

// The tan-half components of the canonical rotation, split by the type and signed.
inline v4 TanHalfAngles(v4 r, const Axes& axes)
{
    v4 v = _mm_div_ps(r, SafeW(r));
    if (axes.m_Type == kSwingTwist || axes.m_Type == kTwistSwing)
    {
        // Type 1: (x, (y - z x) / d, (z + y x) / d); type 2: (x, (y + z x) / d, (z - y x) / d), d = 1 + x².
        const v4 x = SplatLane<0>(v);
        const v4 d = _mm_add_ps(Splat(1.0f), _mm_mul_ps(x, x));
        const v4 split = _mm_div_ps(_mm_add_ps(v, _mm_mul_ps(CrossTerms(v, axes.m_Type == kSwingTwist), x)), d);
        v = Select(_mm_castsi128_ps(_mm_set_epi32(0, 0, 0, -1)), v, split);
    }
    // Lane w is cleared by the caller.
    return _mm_mul_ps(Splat(2.0f), LibraryAtan(ApplySign(v, Load(axes.m_Sgn))));
}

// a / -min below 0 and a / max from 0 up; a side whose limit is disabled (min above 0, max below 0)
// passes the angle, a side at exactly 0 gives 0.
inline v4 NormaliseByLimits(v4 a, const Limit& limit)
{
    const v4 zero = _mm_setzero_ps();
    const v4 m = Load(limit.m_Min);
    const v4 M = Load(limit.m_Max);
    const v4 negative = _mm_cmplt_ps(a, zero);
    // One division by the limit of the angle's side: -min below 0, max from 0 up.
    const v4 side = Select(negative, _mm_sub_ps(zero, m), M);
    const v4 scaled = _mm_div_ps(a, side);
    // The side's limit enabled (above 0 here), disabled (below 0: the angle passes) or exactly 0.
    return Select(_mm_cmpgt_ps(side, zero), scaled, Select(_mm_cmplt_ps(side, zero), a, zero));
}

// The inverse scaling: d (-min) below 0 and d max from 0 up, disabled sides passing d.
inline v4 ScaleByLimits(v4 d, const Limit& limit)
{
    const v4 zero = _mm_setzero_ps();
    const v4 m = Load(limit.m_Min);
    const v4 M = Load(limit.m_Max);
    const v4 below =
        Select(_mm_cmplt_ps(m, zero), _mm_mul_ps(_mm_sub_ps(zero, d), m), Select(_mm_cmpgt_ps(m, zero), d, zero));
    const v4 above = Select(_mm_cmpgt_ps(M, zero), _mm_mul_ps(d, M), Select(_mm_cmplt_ps(M, zero), d, zero));
    return Select(_mm_cmplt_ps(d, zero), below, above);
}

// sign(a) ((|a| + π) - trunc((|a| + π) / 2π) 2π - π): the angle brought into [-π, π).
inline v4 WrapAngle(v4 a)
{
    const v4 zero = _mm_setzero_ps();
    const v4 shifted = _mm_add_ps(detail::Abs(a), Splat(kFastPi));
    // Below 2π the rounded quotient stays below 1, so its whole turns are 0 and the division can be
    // left out; limits keep almost every angle there.
    v4 turns = _mm_setzero_ps();
    if (_mm_movemask_ps(_mm_cmplt_ps(shifted, Splat(2.0f * kFastPi))) != 0xF)
    {
        turns = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(shifted, Splat(2.0f * kFastPi))));
    }
    const v4 wrapped = _mm_sub_ps(_mm_sub_ps(shifted, _mm_mul_ps(turns, Splat(2.0f * kFastPi))), Splat(kFastPi));
    const v4 sign =
        _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(a, zero), Splat(1.0f)), _mm_and_ps(_mm_cmplt_ps(a, zero), Splat(-1.0f)));
    return _mm_mul_ps(sign, wrapped);
}

// qz ⊗ qy ⊗ qx of the half angles, from their fast cosines and sines.
inline v4 EulerRotation(v4 d)
{
    const v4 half = _mm_mul_ps(d, Splat(0.5f));
    const float4 c = ToFloat4(fastcos(half));
    const float4 s = ToFloat4(fastsin(half));
    const float cx = c.x;
    const float cy = c.y;
    const float cz = c.z;
    const float sx = s.x;
    const float sy = s.y;
    const float sz = s.z;
    return Set(cy * cz * sx - sy * cx * sz, cy * sx * sz + sy * cx * cz, cy * cx * sz - sy * cz * sx,
               cx * cy * cz + sx * sy * sz);
}

inline v4 LimitedRotation(v4 d, const Axes& axes)
{
    const v4 a = WrapAngle(ScaleByLimits(d, axes.m_Limit));
    const v4 h = _mm_max_ps(_mm_min_ps(_mm_mul_ps(a, Splat(0.5f)), Splat(kHalfAngleLimit)), Splat(-kHalfAngleLimit));
    const v4 tau = WithW(ApplySign(_mm_div_ps(fastsin(h), fastcos(h)), Load(axes.m_Sgn)), 1.0f);
    v4 t = tau;
    if (axes.m_Type == kSwingTwist || axes.m_Type == kTwistSwing)
    {
        // Type 1: (τx, τy + τx τz, τz - τx τy, 1); type 2: (τx, τy - τx τz, τz + τx τy, 1).
        t = _mm_add_ps(tau, _mm_mul_ps(SplatLane<0>(tau), CrossTerms(tau, axes.m_Type == kTwistSwing)));
    }
    return Normalize4(t);
}

// x of the canonical frame turned by q: (2 (w² + x² - ½), 2 (x y + w z), 2 (x z - w y)).
inline v4 BoneAxis(v4 q)
{
    const float4 f = ToFloat4(q);
    return Set(2.0f * (f.w * f.w + f.x * f.x - 0.5f), 2.0f * (f.x * f.y + f.w * f.z), 2.0f * (f.x * f.z - f.w * f.y),
               0.0f);
}

// Four bones at once, one lane a bone: each lane runs the single-bone forms' operations in their
// order, so that every result equals theirs bit for bit.
struct Lanes
{
    v4 x, y, z, w;
};

inline Lanes Transposed(v4 a, v4 b, v4 c, v4 d)
{
    _MM_TRANSPOSE4_PS(a, b, c, d);
    return {a, b, c, d};
}

inline v4 Negated(v4 v)
{
    return _mm_xor_ps(v, SignBits());
}

inline Lanes Conjugate(const Lanes& q)
{
    return {Negated(q.x), Negated(q.y), Negated(q.z), q.w};
}

// QuatMul's sums lane by lane, its negated products added as it adds them.
inline Lanes QuatMul(const Lanes& a, const Lanes& b)
{
    const auto mul = [](v4 p, v4 q)
    {
        return _mm_mul_ps(p, q);
    };
    return {
        _mm_sub_ps(_mm_add_ps(_mm_add_ps(mul(a.w, b.x), mul(a.x, b.w)), mul(a.y, b.z)), mul(a.z, b.y)),
        _mm_sub_ps(_mm_add_ps(_mm_add_ps(mul(a.w, b.y), mul(a.y, b.w)), mul(a.z, b.x)), mul(a.x, b.z)),
        _mm_sub_ps(_mm_add_ps(_mm_add_ps(mul(a.w, b.z), mul(a.z, b.w)), mul(a.x, b.y)), mul(a.y, b.x)),
        _mm_sub_ps(_mm_add_ps(_mm_add_ps(mul(a.w, b.w), Negated(mul(a.x, b.x))), Negated(mul(a.y, b.y))),
                   mul(a.z, b.z)),
    };
}

inline Lanes Normalized(const Lanes& q)
{
    const v4 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(q.x, q.x), _mm_mul_ps(q.z, q.z)),
                            _mm_add_ps(_mm_mul_ps(q.y, q.y), _mm_mul_ps(q.w, q.w)));
    const v4 y = ReciprocalSqrt(d);
    const v4 usable = _mm_cmpge_ps(d, Splat(1.17549435e-38f));
    const v4 zero = _mm_setzero_ps();
    return {Select(usable, _mm_mul_ps(q.x, y), zero), Select(usable, _mm_mul_ps(q.y, y), zero),
            Select(usable, _mm_mul_ps(q.z, y), zero), Select(usable, _mm_mul_ps(q.w, y), Splat(1.0f))};
}

// The four bones' axes, lane by lane, and masks of their decomposition types.
struct AxesLanes
{
    Lanes pre, post, sign, min, max;
    v4 split, swingTwist;

    explicit AxesLanes(const Axes* const (&axes)[4])
    {
        const auto lanes = [&](const float4 Axes::*member)
        {
            return Transposed(Load(axes[0]->*member), Load(axes[1]->*member), Load(axes[2]->*member),
                              Load(axes[3]->*member));
        };
        pre = lanes(&Axes::m_PreQ);
        post = lanes(&Axes::m_PostQ);
        sign = lanes(&Axes::m_Sgn);
        min = Transposed(Load(axes[0]->m_Limit.m_Min), Load(axes[1]->m_Limit.m_Min), Load(axes[2]->m_Limit.m_Min),
                         Load(axes[3]->m_Limit.m_Min));
        max = Transposed(Load(axes[0]->m_Limit.m_Max), Load(axes[1]->m_Limit.m_Max), Load(axes[2]->m_Limit.m_Max),
                         Load(axes[3]->m_Limit.m_Max));
        const auto mask = [&](auto test)
        {
            return _mm_castsi128_ps(_mm_set_epi32(test(axes[3]->m_Type) ? -1 : 0, test(axes[2]->m_Type) ? -1 : 0,
                                                  test(axes[1]->m_Type) ? -1 : 0, test(axes[0]->m_Type) ? -1 : 0));
        };
        split = mask([](uint32_t type) { return type == kSwingTwist || type == kTwistSwing; });
        swingTwist = mask([](uint32_t type) { return type == kSwingTwist; });
    }
};

// NormaliseByLimits of one lane of four bones.
inline v4 NormaliseByLimits(v4 a, v4 m, v4 M)
{
    const v4 zero = _mm_setzero_ps();
    const v4 side = Select(_mm_cmplt_ps(a, zero), _mm_sub_ps(zero, m), M);
    const v4 scaled = _mm_div_ps(a, side);
    return Select(_mm_cmpgt_ps(side, zero), scaled, Select(_mm_cmplt_ps(side, zero), a, zero));
}

// ScaleByLimits of one lane of four bones.
inline v4 ScaleByLimits(v4 d, v4 m, v4 M)
{
    const v4 zero = _mm_setzero_ps();
    const v4 below =
        Select(_mm_cmplt_ps(m, zero), _mm_mul_ps(_mm_sub_ps(zero, d), m), Select(_mm_cmpgt_ps(m, zero), d, zero));
    const v4 above = Select(_mm_cmpgt_ps(M, zero), _mm_mul_ps(d, M), Select(_mm_cmplt_ps(M, zero), d, zero));
    return Select(_mm_cmplt_ps(d, zero), below, above);
}

// WrapAngle of the three lanes of four bones; the division is left out on the same terms.
inline void WrapAngles(v4& x, v4& y, v4& z)
{
    const v4 pi = Splat(kFastPi);
    const v4 turn = Splat(2.0f * kFastPi);
    const v4 sx = _mm_add_ps(detail::Abs(x), pi);
    const v4 sy = _mm_add_ps(detail::Abs(y), pi);
    const v4 sz = _mm_add_ps(detail::Abs(z), pi);
    const bool within = _mm_movemask_ps(_mm_and_ps(_mm_and_ps(_mm_cmplt_ps(sx, turn), _mm_cmplt_ps(sy, turn)),
                                                   _mm_cmplt_ps(sz, turn))) == 0xF;
    const auto wrap = [&](v4 a, v4 shifted)
    {
        v4 turns = _mm_setzero_ps();
        if (!within)
        {
            turns = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(shifted, turn)));
        }
        const v4 wrapped = _mm_sub_ps(_mm_sub_ps(shifted, _mm_mul_ps(turns, turn)), pi);
        const v4 zero = _mm_setzero_ps();
        const v4 sign =
            _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(a, zero), Splat(1.0f)), _mm_and_ps(_mm_cmplt_ps(a, zero), Splat(-1.0f)));
        return _mm_mul_ps(sign, wrapped);
    };
    x = wrap(x, sx);
    y = wrap(y, sy);
    z = wrap(z, sz);
}

inline v4 SignedBy(v4 v, v4 sign)
{
    return _mm_xor_ps(v, _mm_and_ps(sign, SignBits()));
}

void GetFourBonesDoF(const AxesLanes& axes, const float4* const (&rotations)[4], float4* const (&dof)[4])
{
    const Lanes q = Transposed(Load(*rotations[0]), Load(*rotations[1]), Load(*rotations[2]), Load(*rotations[3]));
    const Lanes r = Normalized(QuatMul(QuatMul(Conjugate(axes.pre), q), axes.post));
    const v4 w = Select(_mm_cmpeq_ps(r.w, _mm_setzero_ps()), Splat(1e-6f), r.w);
    const v4 vx = _mm_div_ps(r.x, w);
    v4 vy = _mm_div_ps(r.y, w);
    v4 vz = _mm_div_ps(r.z, w);
    // The swing and twist splits: type 1 subtracts z x from y and adds y x to z, type 2 the reverse.
    const v4 d = _mm_add_ps(Splat(1.0f), _mm_mul_ps(vx, vx));
    const v4 negateZ = _mm_and_ps(axes.swingTwist, SignBits());
    const v4 negateY = _mm_andnot_ps(axes.swingTwist, SignBits());
    const v4 splitY = _mm_div_ps(_mm_add_ps(vy, _mm_mul_ps(_mm_xor_ps(vz, negateZ), vx)), d);
    const v4 splitZ = _mm_div_ps(_mm_add_ps(vz, _mm_mul_ps(_mm_xor_ps(vy, negateY), vx)), d);
    vy = Select(axes.split, splitY, vy);
    vz = Select(axes.split, splitZ, vz);
    const v4 two = Splat(2.0f);
    const v4 ax = _mm_mul_ps(two, LibraryAtan(SignedBy(vx, axes.sign.x)));
    const v4 ay = _mm_mul_ps(two, LibraryAtan(SignedBy(vy, axes.sign.y)));
    const v4 az = _mm_mul_ps(two, LibraryAtan(SignedBy(vz, axes.sign.z)));
    Lanes out{NormaliseByLimits(ax, axes.min.x, axes.max.x), NormaliseByLimits(ay, axes.min.y, axes.max.y),
              NormaliseByLimits(az, axes.min.z, axes.max.z), _mm_setzero_ps()};
    _MM_TRANSPOSE4_PS(out.x, out.y, out.z, out.w);
    Store(out.x, *dof[0]);
    Store(out.y, *dof[1]);
    Store(out.z, *dof[2]);
    Store(out.w, *dof[3]);
}

void SetFourBonesDoF(const AxesLanes& axes, const float4* const (&dof)[4], float4* const (&rotations)[4])
{
    const Lanes d = Transposed(Load(*dof[0]), Load(*dof[1]), Load(*dof[2]), Load(*dof[3]));
    v4 ax = ScaleByLimits(d.x, axes.min.x, axes.max.x);
    v4 ay = ScaleByLimits(d.y, axes.min.y, axes.max.y);
    v4 az = ScaleByLimits(d.z, axes.min.z, axes.max.z);
    WrapAngles(ax, ay, az);
    const auto tangent = [](v4 a, v4 sign)
    {
        const v4 h =
            _mm_max_ps(_mm_min_ps(_mm_mul_ps(a, Splat(0.5f)), Splat(kHalfAngleLimit)), Splat(-kHalfAngleLimit));
        return SignedBy(_mm_div_ps(fastsin(h), fastcos(h)), sign);
    };
    const v4 tx = tangent(ax, axes.sign.x);
    const v4 ty = tangent(ay, axes.sign.y);
    const v4 tz = tangent(az, axes.sign.z);
    // Type 1: (τx, τy + τx τz, τz - τx τy, 1); type 2: (τx, τy - τx τz, τz + τx τy, 1).
    const v4 negateY = _mm_andnot_ps(axes.swingTwist, SignBits());
    const v4 negateZ = _mm_and_ps(axes.swingTwist, SignBits());
    const v4 splitY = _mm_add_ps(ty, _mm_mul_ps(tx, _mm_xor_ps(tz, negateY)));
    const v4 splitZ = _mm_add_ps(tz, _mm_mul_ps(tx, _mm_xor_ps(ty, negateZ)));
    const Lanes t = Normalized({tx, Select(axes.split, splitY, ty), Select(axes.split, splitZ, tz), Splat(1.0f)});
    Lanes q = Normalized(QuatMul(QuatMul(axes.pre, t), Conjugate(axes.post)));
    _MM_TRANSPOSE4_PS(q.x, q.y, q.z, q.w);
    Store(q.x, *rotations[0]);
    Store(q.y, *rotations[1]);
    Store(q.z, *rotations[2]);
    Store(q.w, *rotations[3]);
}
} // namespace
} // namespace kinovo::math

namespace kinovo
{
float4 GetBoneDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    using namespace math;
    const v4 q = Load(local.m_X[node].q);
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId < 0)
    {
        return ToFloat4(XYZ(_mm_div_ps(q, SafeW(q))));
    }
    const Axes& axes = skeleton.m_AxesArray[axesId];
    const v4 r = Normalize4(QuatMul(QuatMul(QuatConj(Load(axes.m_PreQ)), q), Load(axes.m_PostQ)));
    // Euler angles take no signs; every type is normalised by the limits.
    const v4 angles = axes.m_Type == kEuler ? EulerAngles(r) : TanHalfAngles(r, axes);
    return ToFloat4(XYZ(NormaliseByLimits(angles, axes.m_Limit)));
}

void SetBoneDoF(const Skeleton& skeleton, SkeletonPose& local, const float4& dof, int32_t node)
{
    using namespace math;
    const v4 d = Load(dof);
    float4& q = local.m_X[node].q;
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId < 0)
    {
        Store(Normalize4(WithW(d, 1.0f)), q);
        return;
    }
    const Axes& axes = skeleton.m_AxesArray[axesId];
    const v4 t = axes.m_Type == kEuler ? EulerRotation(d) : LimitedRotation(d, axes);
    Store(Normalize4(QuatMul(QuatMul(Load(axes.m_PreQ), t), QuatConj(Load(axes.m_PostQ)))), q);
}

void GetBonesDoF(const Skeleton& skeleton, const SkeletonPose& local, const int32_t* nodes, float4* dof, size_t count)
{
    using namespace math;
    const Axes* axes[4];
    const float4* rotations[4];
    float4* outputs[4];
    size_t gathered[4];
    int held = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t axesId = skeleton.m_Node[nodes[i]].m_AxesId;
        if (axesId < 0 || skeleton.m_AxesArray[axesId].m_Type == kEuler)
        {
            dof[i] = GetBoneDoF(skeleton, local, nodes[i]);
            continue;
        }
        axes[held] = &skeleton.m_AxesArray[axesId];
        rotations[held] = &local.m_X[nodes[i]].q;
        outputs[held] = &dof[i];
        gathered[held] = i;
        if (++held == 4)
        {
            GetFourBonesDoF(AxesLanes(axes), rotations, outputs);
            held = 0;
        }
    }
    for (int k = 0; k < held; ++k)
    {
        dof[gathered[k]] = GetBoneDoF(skeleton, local, nodes[gathered[k]]);
    }
}

void SetBonesDoF(const Skeleton& skeleton, SkeletonPose& local, const int32_t* nodes, const float4* dof, size_t count)
{
    using namespace math;
    const Axes* axes[4];
    const float4* inputs[4];
    float4* rotations[4];
    size_t gathered[4];
    int held = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t axesId = skeleton.m_Node[nodes[i]].m_AxesId;
        if (axesId < 0 || skeleton.m_AxesArray[axesId].m_Type == kEuler)
        {
            SetBoneDoF(skeleton, local, dof[i], nodes[i]);
            continue;
        }
        axes[held] = &skeleton.m_AxesArray[axesId];
        inputs[held] = &dof[i];
        rotations[held] = &local.m_X[nodes[i]].q;
        gathered[held] = i;
        if (++held == 4)
        {
            SetFourBonesDoF(AxesLanes(axes), inputs, rotations);
            held = 0;
        }
    }
    for (int k = 0; k < held; ++k)
    {
        SetBoneDoF(skeleton, local, dof[gathered[k]], nodes[gathered[k]]);
    }
}

void AlignBoneAxis(const Skeleton& skeleton, const float4& qa, float4& qb, int32_t node)
{
    using namespace math;
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId < 0)
    {
        return;
    }
    const v4 post = Load(skeleton.m_AxesArray[axesId].m_PostQ);
    const v4 b = Load(qb);
    const v4 axisA = BoneAxis(Normalize4(QuatMul(Load(qa), post)));
    const v4 axisB = BoneAxis(Normalize4(QuatMul(b, post)));
    // The shortest arc from B to A. Opposite axes have none: their arc is a zero quaternion, or
    // rounding noise about an arbitrary axis, so within a millionth of opposite the arc is the
    // identity.
    const float lengths = std::sqrt(LaneX(_mm_mul_ps(Dot3(axisA, axisA), Dot3(axisB, axisB))));
    const float w = LaneX(Dot3(axisA, axisB)) + lengths;
    const v4 arc = w > 1e-6f * lengths ? Normalize4(WithW(Cross3(axisB, axisA), w)) : Identity();
    Store(Normalize4(QuatMul(arc, b)), qb);
}
} // namespace kinovo
