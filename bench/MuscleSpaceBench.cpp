// GetBoneDoF over the test rig's 24 human bones and both hands' 30 finger bones (axes of types 1 and 2
// with limits), then SetBoneDoF of the values read, as a reading pass and a writing pass, with the
// fast trigonometry, against the same conversions written with std::atan2, std::asin, std::sin and
// std::cos (scalar, one lane at a time). The fast side converts the bone list through the
// many-bone forms, which give GetBoneDoF's and SetBoneDoF's results bit for bit and do the same
// reads and writes; the library side goes bone by bone.

#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MuscleSpace.h"
#include "Runtime/Animation/tests/HumanRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace kinovo;
namespace ref = kinovo::math::reference;

// Gives a bone's three angles as fractions of their limits, undoing the steps of LibrarySetBoneDoF
// in reverse order. The node must have axes, since m_AxesId is used as an index unchecked.
float4 LibraryGetBoneDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const float4 q = local.m_X[node].q;
    const Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId];
    // The setter stores PreQ * t * conj(PostQ), so conj(PreQ) * q * PostQ leaves t, the rotation
    // within the bone's own axes.
    const float4 r = ref::Normalize4(ref::QuatMul(ref::QuatMul(ref::QuatConj(axes.m_PreQ), q), axes.m_PostQ));
    float angles[3];
    if (axes.m_Type == 3)
    {
        // Both atan2 arguments are half of the usual Euler terms, which leaves the angle
        // unchanged. The -0.5 form holds only for a unit quaternion, hence the normalisation
        // above.
        const float test = r.x * r.z - r.y * r.w;
        angles[0] = std::atan2(r.x * r.w + r.y * r.z, r.z * r.z + r.w * r.w - 0.5f);
        angles[1] = -std::asin(2.0f * test);
        angles[2] = std::atan2(r.x * r.y + r.w * r.z, r.x * r.x + r.w * r.w - 0.5f);
    }
    else
    {
        const float w = r.w == 0.0f ? 1e-6f : r.w;
        float v[3] = {r.x / w, r.y / w, r.z / w};
        const float d = 1.0f + v[0] * v[0];
        // Kept aside because v[1] is overwritten before v[2] is computed from the old y.
        const float y = v[1];
        const float z = v[2];
        if (axes.m_Type == 1)
        {
            // Solves the setter's type 1 mixing for the original tangents. With tangents 1, 2, 3
            // the setter makes y = 2 + 1 * 3 = 5 and z = 3 - 1 * 2 = 1; here d = 2, so (5 - 1) / 2
            // = 2 and (1 + 5) / 2 = 3 come back.
            v[1] = (y - z * v[0]) / d;
            v[2] = (z + y * v[0]) / d;
        }
        else if (axes.m_Type == 2)
        {
            v[1] = (y + z * v[0]) / d;
            v[2] = (z - y * v[0]) / d;
        }
        const float* sign = &axes.m_Sgn.x;
        for (int i = 0; i < 3; ++i)
        {
            // signbit tests the bit itself, so a sign of -0.0 flips the angle as well.
            angles[i] = 2.0f * std::atan(std::signbit(sign[i]) ? -v[i] : v[i]);
        }
    }
    float out[3];
    const float* min = &axes.m_Limit.m_Min.x;
    const float* max = &axes.m_Limit.m_Max.x;
    for (int i = 0; i < 3; ++i)
    {
        const float a = angles[i];
        // Negative angles scale by the minimum and the others by the maximum: with a minimum of
        // -0.5, an angle of -0.25 becomes -0.5. A zero limit locks that direction at 0, and a
        // limit of the opposite sign passes the angle through unscaled.
        out[i] = a < 0 ? (min[i] < 0   ? a / -min[i]
                          : min[i] > 0 ? a
                                       : 0.0f)
                       : (max[i] > 0   ? a / max[i]
                          : max[i] < 0 ? a
                                       : 0.0f);
    }
    return {out[0], out[1], out[2], 0};
}

// Turns the fractions back into angles, the angles into half-angle tangents, and those into the
// bone's local rotation. Only q of this node is written.
void LibrarySetBoneDoF(const Skeleton& skeleton, SkeletonPose& local, const float4& dof, int32_t node)
{
    const Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId];
    const float* d = &dof.x;
    const float* min = &axes.m_Limit.m_Min.x;
    const float* max = &axes.m_Limit.m_Max.x;
    const float* sign = &axes.m_Sgn.x;
    float tau[3];
    for (int i = 0; i < 3; ++i)
    {
        float a = d[i] < 0 ? (min[i] < 0   ? -d[i] * min[i]
                              : min[i] > 0 ? d[i]
                                           : 0.0f)
                           : (max[i] > 0   ? d[i] * max[i]
                              : max[i] < 0 ? d[i]
                                           : 0.0f);
        const float pi = 3.14159274f;
        const float shifted = std::fabs(a) + pi;
        // Brings the angle into one turn around zero, working on its magnitude and restoring the
        // sign afterwards. For a = 4, 7.1416 loses one turn of 6.2832 and then pi, giving -2.2832,
        // which is 4 - 2 * pi.
        const float wrapped = shifted - std::trunc(shifted / (2 * pi)) * 2 * pi - pi;
        a = (a > 0 ? 1.0f : a < 0 ? -1.0f : 0.0f) * wrapped;
        // The clamp stops just short of pi / 2, so the cosine below does not reach zero and the
        // tangent stays finite.
        const float h = std::fmax(std::fmin(a * 0.5f, 1.5707954f), -1.5707954f);
        tau[i] = std::sin(h) / std::cos(h);
        tau[i] = std::signbit(sign[i]) ? -tau[i] : tau[i];
    }
    float4 t{tau[0], tau[1], tau[2], 1};
    if (axes.m_Type == 1)
    {
        // Mixes the second and third tangents through the first; type 2 does the same with the
        // signs swapped. The getter's two branches must stay the exact inverses of these.
        t = {tau[0], tau[1] + tau[0] * tau[2], tau[2] - tau[0] * tau[1], 1};
    }
    else if (axes.m_Type == 2)
    {
        t = {tau[0], tau[1] - tau[0] * tau[2], tau[2] + tau[0] * tau[1], 1};
    }
    // With w = 1 the length is at least 1, so this never divides by zero.
    t = ref::Normalize4(t);
    local.m_X[node].q = ref::Normalize4(ref::QuatMul(ref::QuatMul(axes.m_PreQ, t), ref::QuatConj(axes.m_PostQ)));
}

struct MuscleScene
{
    MuscleScene()
        : pose(rig.MakePose())
    {
        const Skeleton& skeleton = rig.GetSkeleton();
        uint32_t state = 11;
        for (uint32_t node = 0; node < skeleton.m_Count; ++node)
        {
            // Nodes without axes have no angles to convert, and their negative index must not
            // reach m_AxesArray.
            if (skeleton.m_Node[node].m_AxesId < 0)
            {
                continue;
            }
            nodes.push_back(int32_t(node));
            float4 dof;
            for (float* lane : {&dof.x, &dof.y, &dof.z})
            {
                // The state starts from a constant, so both benchmarks begin with the same pose.
                // Its upper 24 bits fit a float exactly and map to -1 up to just below 1, the full
                // span between the limits.
                state = state * 1664525u + 1013904223u;
                *lane = float(state >> 8) / float(1 << 23) - 1.0f;
            }
            SetBoneDoF(skeleton, pose, dof, int32_t(node));
        }
        this->dof.resize(nodes.size());
    }

    // Declared before pose, because members are initialised in declaration order and pose is bound
    // to what rig.MakePose() returns. nodes and dof run in parallel: dof[i] belongs to the bone
    // nodes[i].
    fixtures::HumanRig rig;
    SkeletonPose& pose;
    std::vector<int32_t> nodes;
    std::vector<float4> dof;
};

void BM_BoneDoFRoundTrip_Fast(benchmark::State& state)
{
    MuscleScene scene;
    const Skeleton& skeleton = scene.rig.GetSkeleton();
    for (auto _ : state)
    {
        GetBonesDoF(skeleton, scene.pose, scene.nodes.data(), scene.dof.data(), scene.nodes.size());
        SetBonesDoF(skeleton, scene.pose, scene.nodes.data(), scene.dof.data(), scene.nodes.size());
        benchmark::ClobberMemory();
    }
    // One item is one bone both read and written.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.nodes.size()));
}

void BM_BoneDoFRoundTrip_Library(benchmark::State& state)
{
    MuscleScene scene;
    const Skeleton& skeleton = scene.rig.GetSkeleton();
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.nodes.size(); ++i)
        {
            scene.dof[i] = LibraryGetBoneDoF(skeleton, scene.pose, scene.nodes[i]);
        }
        // Starts only after all bones are read, matching the two separate passes of the fast case.
        for (size_t i = 0; i < scene.nodes.size(); ++i)
        {
            LibrarySetBoneDoF(skeleton, scene.pose, scene.dof[i], scene.nodes[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.nodes.size()));
}
} // namespace

BENCHMARK(BM_BoneDoFRoundTrip_Fast);
BENCHMARK(BM_BoneDoFRoundTrip_Library);

BENCHMARK_MAIN();
