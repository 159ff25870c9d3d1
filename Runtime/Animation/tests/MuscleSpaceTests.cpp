// Bone muscle space: the fast trigonometry against a double-precision copy of its formulas and the
// library, the muscle conversions of each axes type with their limits, wraps and gimbal forms, and
// the bone-axis alignment.
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/FastMath.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/MuscleSpace.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace kinovo;
using kinovo::fixtures::ExpectNear;
using kinovo::fixtures::ExpectSameRotation;

// The formulas in double precision, rounded to float at the end.
float CosFormula(double x)
{
    // 2^52 rounds a double to its nearest integer as 2^23 does a float.
    const double shift = std::copysign(4503599627370496.0, x);
    const double u = 0.25 - std::fabs(x - ((x + shift) - shift));
    return float(u * (6.2831855 - 41.283184 * u * u + 76.03546 * u * u * u * u));
}

float Atan2Formula(double y, double x)
{
    const double k =
        std::fmin(std::fabs(y), std::fabs(x)) / std::fmax(std::fmax(std::fabs(y), std::fabs(x)), 1.1754944e-38);
    double p = k * (0.97056276 - 0.18951416 * k * k);
    if (std::fabs(y) > std::fabs(x))
    {
        p = M_PI / 2 - p;
    }
    if (x < 0)
    {
        p = M_PI - p;
    }
    return float(std::copysign(p, y));
}

float AsinFormula(double s)
{
    const double a = std::fabs(s);
    return float(std::copysign(1.5704600 + std::sqrt(1 - a) * (-1.5704600 + 0.202755 * a - 0.0472596 * s * s), s));
}

uint32_t Bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float4 Quat(float x, float y, float z, float w)
{
    return math::reference::Normalize4({x, y, z, w});
}

// The rotation of Euler angles applied x first: qz ⊗ qy ⊗ qx, in double-precision trigonometry.
float4 EulerQuat(float x, float y, float z)
{
    const float4 qx{float(std::sin(x / 2.0)), 0, 0, float(std::cos(x / 2.0))};
    const float4 qy{0, float(std::sin(y / 2.0)), 0, float(std::cos(y / 2.0))};
    const float4 qz{0, 0, float(std::sin(z / 2.0)), float(std::cos(z / 2.0))};
    return math::reference::QuatMul(qz, math::reference::QuatMul(qy, qx));
}

// The same rotation up to sign.
class MuscleSpaceTest : public ::testing::Test
{
protected:
    // One root node and one node under it with these axes (none when null).
    void Make(const Axes* axes)
    {
        skeleton = CreateSkeleton(2, 1, allocator);
        skeleton->m_Node[1].m_ParentId = 0;
        if (axes != nullptr)
        {
            skeleton->m_AxesArray[0] = *axes;
            skeleton->m_Node[1].m_AxesId = 0;
        }
        pose = CreateSkeletonPose(*skeleton, allocator);
    }

    float4 Get(const float4& q)
    {
        pose->m_X[1].q = q;
        return GetBoneDoF(*skeleton, *pose, 1);
    }

    float4 Set(const float4& dof)
    {
        SetBoneDoF(*skeleton, *pose, dof, 1);
        return pose->m_X[1].q;
    }

    memory::ChainedAllocator allocator{4096};
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;
};

// Limits of a human bone, a frame turned away from the parent's and one flipped sign.
Axes LimitedAxes(uint32_t type)
{
    Axes axes;
    axes.m_Type = type;
    axes.m_PreQ = Quat(0.1f, 0.3f, -0.2f, 1.0f);
    axes.m_PostQ = Quat(-0.2f, 0.1f, 0.4f, 1.0f);
    axes.m_Sgn = {1, -1, 1, 1};
    axes.m_Limit.m_Min = {-0.7f, -1.2f, -0.4f, 0};
    axes.m_Limit.m_Max = {0.9f, 0.5f, 1.4f, 0};
    return axes;
}
} // namespace

TEST(FastMath, PinnedValuesFollowTheirFormulasAndStayNearTheLibrary)
{
    for (float radians : {0.0f, 0.52359878f, 1.5707964f, 3.1415927f, -2.5f, 100.0f})
    {
        SCOPED_TRACE(radians);
        const float x = radians * 0.15915494f;
        EXPECT_NEAR(math::fastcos(radians), CosFormula(x), 1e-6f);
        EXPECT_NEAR(math::fastsin(radians), CosFormula(x - 0.25f), 1e-6f);
        EXPECT_NEAR(math::fastcos(radians), std::cos(radians), 1e-3f);
        EXPECT_NEAR(math::fastsin(radians), std::sin(radians), 1e-3f);
        EXPECT_EQ(Bits(math::LaneX(math::fastcos(math::Splat(radians)))), Bits(math::fastcos(radians)));
        EXPECT_EQ(Bits(math::LaneX(math::fastsin(math::Splat(radians)))), Bits(math::fastsin(radians)));
    }
    EXPECT_NEAR(math::fastcos(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(math::fastsin(0.0f), 0.0f, 1e-6f);

    // The arctangent's polynomial is good to about 5.4e-3 radians, the arcsine's to 1e-3.
    for (float y = -2.0f; y <= 2.0f; y += 0.125f)
    {
        for (float x = -2.0f; x <= 2.0f; x += 0.125f)
        {
            const float atan = math::fastatan2(y, x);
            ASSERT_NEAR(atan, Atan2Formula(y, x), 1e-6f) << y << ", " << x;
            ASSERT_NEAR(atan, std::atan2(y, x), 5.5e-3f) << y << ", " << x;
            ASSERT_EQ(Bits(math::LaneX(math::fastatan2(math::Splat(y), math::Splat(x)))), Bits(atan));
        }
        const float s = y / 2.0f;
        ASSERT_NEAR(math::fastasin(s), AsinFormula(s), 1e-6f) << s;
        ASSERT_NEAR(math::fastasin(s), std::asin(s), 1e-3f) << s;
        ASSERT_EQ(Bits(math::LaneX(math::fastasin(math::Splat(s)))), Bits(math::fastasin(s)));
    }
    EXPECT_EQ(math::fastatan2(0.0f, 0.0f), 0.0f) << "the smallest normal keeps 0 / 0 away";
}

TEST(FastMath, LibraryAtanEqualsStdAtanBitForBit)
{
    // The ends of each reduction interval a few steps either side, the specials, and a stride through
    // every bit pattern (both signs, denormals, infinities and NaNs among them).
    std::vector<uint32_t> words;
    for (uint32_t edge : {0x00000000u, 0x00800000u, 0x31000000u, 0x3ee00000u, 0x3f300000u, 0x3f800000u, 0x3f980000u,
                          0x401c0000u, 0x4c000000u, 0x7f800000u})
    {
        for (uint32_t sign : {0u, 0x80000000u})
        {
            for (int step = -3; step <= 3; ++step)
            {
                words.push_back((edge + uint32_t(step)) ^ sign);
            }
        }
    }
    for (uint64_t word = 0; word < (uint64_t(1) << 32); word += 16381)
    {
        words.push_back(uint32_t(word));
    }
    while (words.size() % 4 != 0)
    {
        words.push_back(0x3f000000u);
    }
    for (size_t i = 0; i < words.size(); i += 4)
    {
        float in[4];
        std::memcpy(in, &words[i], sizeof(in));
        const float4 out = math::ToFloat4(math::LibraryAtan(math::Set(in[0], in[1], in[2], in[3])));
        const float* lanes = &out.x;
        for (int lane = 0; lane < 4; ++lane)
        {
            ASSERT_EQ(Bits(lanes[lane]), Bits(std::atan(in[lane]))) << std::hex << words[i + size_t(lane)];
        }
    }
}

TEST_F(MuscleSpaceTest, ANodeWithoutAxesUsesTheTanHalfComponents)
{
    Make(nullptr);
    ExpectNear(Get({0.6f, 0.8f, 0, 0}), float4(0.6e6f, 0.8e6f, 0, 0), 1.0f);
    ExpectNear(Get(Quat(0.1f, -0.2f, 0.3f, 1)), float4(0.1f, -0.2f, 0.3f, 0), 1e-6f);
    EXPECT_EQ(Set({0, 0, 0, 5}), float4(0, 0, 0, 1)) << "w of the muscles is ignored";
    ExpectNear(Set({0.1f, -0.2f, 0.3f, 0}), Quat(0.1f, -0.2f, 0.3f, 1), 1e-6f);
    pose->m_X[1].t = {1, 2, 3, 0};
    Set({0.5f, 0, 0, 0});
    EXPECT_EQ(pose->m_X[1].t, float4(1, 2, 3, 0)) << "only the rotation is written";
}

TEST_F(MuscleSpaceTest, DefaultAxesReadEulerAnglesInRadians)
{
    const Axes defaults;
    Make(&defaults);

    struct Case
    {
        const char* what;
        float4 angles;
    };

    const Case cases[] = {
        {"x alone", {0.5f, 0, 0, 0}},          {"y alone", {0, -0.7f, 0, 0}},     {"z alone", {0, 0, 1.2f, 0}},
        {"all three", {0.3f, 0.4f, -0.9f, 0}}, {"large", {2.5f, -1.1f, 3.0f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const float4 q = EulerQuat(c.angles.x, c.angles.y, c.angles.z);
        // The fast arctangent is good to about 5.4e-3 radians, the fast sine and cosine to 4e-4.
        const float4 read = Get(q);
        ExpectNear(read, c.angles, 6e-3f);
        EXPECT_EQ(read.w, 0.0f);
        ExpectSameRotation(Set(c.angles), q, 3e-4f);
        ExpectSameRotation(Set(read), q, 4e-3f);
    }

    // At the gimbal test the pitch is fixed at ∓π/2 and the roll at 0.
    const float h = std::sqrt(0.5f);
    const float4 down = Get({0, -h, 0, h});
    EXPECT_FLOAT_EQ(down.y, -math::kFastHalfPi);
    EXPECT_EQ(down.z, 0.0f);
    const float4 up = Get({0, h, 0, h});
    EXPECT_FLOAT_EQ(up.y, math::kFastHalfPi);
    EXPECT_EQ(up.z, 0.0f);
    // Just inside the test the general form runs.
    const float4 inside = Get(EulerQuat(0.2f, -1.55f, 0.1f));
    EXPECT_NE(inside.z, 0.0f);
}

TEST_F(MuscleSpaceTest, SwingTwistTypesRoundTripWithinTheirLimits)
{
    for (uint32_t type : {1u, 2u, 0u})
    {
        SCOPED_TRACE(type);
        const Axes axes = LimitedAxes(type);
        Make(&axes);
        std::mt19937 random(type + 5);
        std::uniform_real_distribution<float> muscle(-1.0f, 1.0f);
        for (int i = 0; i < 500; ++i)
        {
            const float4 dof{muscle(random), muscle(random), muscle(random), 0};
            Set(dof);
            // The fast tangent is good to about 1.2e-4 of 1 + tan², which the limits scale: up to 3.9e-4 here.
            ExpectNear(GetBoneDoF(*skeleton, *pose, 1), dof, 5e-4f);
        }
        // The rest pose reads 0 whatever the frame.
        ExpectNear(Get(math::reference::QuatMul(math::reference::QuatMul(axes.m_PreQ, {0, 0, 0, 1}),
                                                math::reference::QuatConj(axes.m_PostQ))),
                   float4(0, 0, 0, 0), 1e-6f);
    }
}

TEST_F(MuscleSpaceTest, LimitsScaleWrapAndClampEachSide)
{
    Axes axes;
    axes.m_Type = 1;
    // x limited on both sides, y's lower side at exactly 0, z without limits.
    axes.m_Limit.m_Min = {-0.5f, 0.0f, 1.0f, 0};
    axes.m_Limit.m_Max = {0.25f, 0.8f, -1.0f, 0};
    Make(&axes);

    struct Case
    {
        const char* what;
        float4 dof;
        float4 expected;
    };

    const Case cases[] = {
        {"inside the limits", {-0.5f, 0.5f, 0.3f, 0}, {-0.5f, 0.5f, 0.3f, 0}},
        {"a zero side reads back 0", {0.2f, -0.6f, 0, 0}, {0.2f, 0, 0, 0}},
        {"no limit passes radians", {0, 0, -1.2f, 0}, {0, 0, -1.2f, 0}},
        {"beyond a turn wraps", {0, 0, 2.0f * 3.14159274f + 0.4f, 0}, {0, 0, 0.4f, 0}},
        {"beyond half a turn wraps", {0, 0, -3.14159274f - 0.5f, 0}, {0, 0, 3.14159274f - 0.5f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set(c.dof);
        ExpectNear(GetBoneDoF(*skeleton, *pose, 1), c.expected, 1e-3f);
    }

    // A half angle at the clamp gives a finite rotation, about a half turn.
    const float4 q = Set({0, 0, 3.14159274f, 0});
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
    EXPECT_NEAR(std::fabs(q.z), 1.0f, 1e-5f);
}

TEST_F(MuscleSpaceTest, AlignBoneAxisKeepsTheRollAndTurnsTheAxis)
{
    const Axes axes = LimitedAxes(1);
    Make(&axes);
    const auto axisOf = [&](const float4& q)
    {
        return math::reference::QuatRotate(math::reference::QuatMul(q, axes.m_PostQ), {1, 0, 0, 0});
    };

    // A roll about the bone's own axis leaves the axis where it is: nothing to align.
    const float4 qa = Quat(0.3f, -0.1f, 0.2f, 1);
    const float4 roll = math::reference::QuatMul(math::reference::QuatMul(axes.m_PostQ, Quat(0.4f, 0, 0, 1)),
                                                 math::reference::QuatConj(axes.m_PostQ));
    const float4 rolled = math::reference::QuatMul(qa, roll);
    float4 qb = rolled;
    AlignBoneAxis(*skeleton, qa, qb, 1);
    ExpectNear(qb, rolled, 1e-6f);

    // Another axis is turned onto qa's by the shortest arc.
    qb = Quat(-0.5f, 0.4f, 0.1f, 1);
    AlignBoneAxis(*skeleton, qa, qb, 1);
    ExpectNear(axisOf(qb), axisOf(qa), 1e-5f);
    EXPECT_NEAR(std::sqrt(math::reference::Dot4(qb, qb)), 1.0f, 1e-6f);

    // Opposite axes have no shortest arc: qb stays.
    const float4 flipped =
        math::reference::QuatMul(qa, math::reference::QuatMul(math::reference::QuatMul(axes.m_PostQ, {0, 0, 1, 0}),
                                                              math::reference::QuatConj(axes.m_PostQ)));
    qb = flipped;
    AlignBoneAxis(*skeleton, qa, qb, 1);
    ExpectSameRotation(qb, flipped, 1e-5f);

    // Without axes nothing happens.
    Make(nullptr);
    qb = flipped;
    AlignBoneAxis(*skeleton, qa, qb, 1);
    EXPECT_EQ(qb, flipped);
}

TEST(MuscleSpaceRig, EveryBoneOfTheRigRoundTripsItsMuscles)
{
    fixtures::HumanRig rig;
    const Skeleton& skeleton = rig.GetSkeleton();
    SkeletonPose& pose = rig.MakePose();
    CopySkeletonPose(rig.GetDefaultPose(), pose);
    std::mt19937 random(77);
    std::uniform_real_distribution<float> muscle(-1.0f, 1.0f);
    uint32_t bones = 0;
    for (uint32_t node = 0; node < skeleton.m_Count; ++node)
    {
        if (skeleton.m_Node[node].m_AxesId < 0)
        {
            continue;
        }
        ++bones;
        SCOPED_TRACE(node);
        // The rest pose reads 0.
        ExpectNear(GetBoneDoF(skeleton, pose, int32_t(node)), float4(0, 0, 0, 0), 1e-6f);
        // Lanes without a muscle have zero limits and always read 0.
        const Limit& limit = skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_Limit;
        float4 dof{};
        float* lanes = &dof.x;
        for (uint32_t axis = 0; axis < 3; ++axis)
        {
            lanes[axis] = (&limit.m_Min.x)[axis] != 0.0f ? muscle(random) : 0.0f;
        }
        SetBoneDoF(skeleton, pose, dof, int32_t(node));
        ExpectNear(GetBoneDoF(skeleton, pose, int32_t(node)), dof, 5e-4f);
    }
    EXPECT_EQ(bones, kHumanBoneCount + 2 * kHandBoneCount);
}

TEST(MuscleSpaceRig, ManyBoneFormsEqualTheSingleBoneFormsBitForBit)
{
    // The rig's swing and twist bones, plus bones of every other kind: Euler, plain tan-half with a
    // disabled and a zero limit side, none; a node listed twice and a count that leaves a partial group.
    fixtures::HumanRig rig;
    const Skeleton& rigSkeleton = rig.GetSkeleton();
    memory::ChainedAllocator allocator{1 << 16};
    const uint32_t extra = 6;
    Skeleton* skeleton = CreateSkeleton(rigSkeleton.m_Count + extra, rigSkeleton.m_AxesCount + extra, allocator);
    for (uint32_t node = 0; node < rigSkeleton.m_Count; ++node)
    {
        skeleton->m_Node[node] = rigSkeleton.m_Node[node];
    }
    for (uint32_t axes = 0; axes < rigSkeleton.m_AxesCount; ++axes)
    {
        skeleton->m_AxesArray[axes] = rigSkeleton.m_AxesArray[axes];
    }
    const uint32_t types[extra] = {3, 0, 4, 1, 2, 3};
    for (uint32_t i = 0; i < extra; ++i)
    {
        Axes axes = LimitedAxes(types[i]);
        axes.m_Limit.m_Min.y = i % 2 == 0 ? 0.0f : 0.3f;
        skeleton->m_AxesArray[rigSkeleton.m_AxesCount + i] = axes;
        skeleton->m_Node[rigSkeleton.m_Count + i].m_AxesId = int32_t(rigSkeleton.m_AxesCount + i);
    }
    std::vector<int32_t> nodes;
    for (uint32_t node = 0; node < skeleton->m_Count; ++node)
    {
        nodes.push_back(int32_t(node));
    }
    nodes.push_back(nodes[nodes.size() / 2]);
    nodes.push_back(1);

    SkeletonPose* many = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* single = CreateSkeletonPose(*skeleton, allocator);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(-1.5f, 1.5f);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        for (uint32_t node = 0; node < skeleton->m_Count; ++node)
        {
            const float4 q{value(random), value(random), value(random), round == 0 ? 0.0f : value(random)};
            many->m_X[node].q = q;
            single->m_X[node].q = q;
        }
        std::vector<float4> read(nodes.size());
        GetBonesDoF(*skeleton, *many, nodes.data(), read.data(), nodes.size());
        std::vector<float4> written(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const float4 one = GetBoneDoF(*skeleton, *single, nodes[i]);
            ASSERT_EQ(std::memcmp(&read[i], &one, sizeof(float4)), 0) << nodes[i];
            // Every few values past a turn, so that the wrap divides.
            written[i] = read[i];
            written[i].z += i % 5 == 0 ? 9.0f : 0.0f;
        }
        SetBonesDoF(*skeleton, *many, nodes.data(), written.data(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            SetBoneDoF(*skeleton, *single, written[i], nodes[i]);
        }
        ASSERT_EQ(std::memcmp(many->m_X.Get(), single->m_X.Get(), sizeof(xform) * skeleton->m_Count), 0);
    }
}
