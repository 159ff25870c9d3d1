// The four-lane kernel math against its scalar reference over random inputs, a few known values,
// and the zero-quaternion rule of the normalisation.
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using namespace kinovo::math;
using kinovo::fixtures::ExpectNear;

// The products, the sum and the root run in double, so the result is rounded to float once, at the
// return. That keeps the measuring error well below the 2e-6 the tests allow.
float Length(const float4& q)
{
    return std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
}

// The fixed seed makes a failing round repeatable. Each test builds its own instance and so starts
// from the same first draw; adding a draw to a loop shifts the inputs of what follows.
class RandomInputs
{
public:
    // A unit direction scaled to a length in [minLength, maxLength].
    float4 Vector(float minLength, float maxLength)
    {
        float4 v;
        // Draws shorter than 0.1 are thrown away, which keeps the division below away from zero.
        do
        {
            v = {m_Unit(m_Engine), m_Unit(m_Engine), m_Unit(m_Engine), m_Unit(m_Engine)};
        } while (Length(v) < 0.1f);
        const float scale = std::uniform_real_distribution<float>(minLength, maxLength)(m_Engine) / Length(v);
        return {v.x * scale, v.y * scale, v.z * scale, v.w * scale};
    }

    // Normalised by the scalar reference, so that a fault in the four-lane form under test can't
    // leak into its own inputs.
    float4 Rotation() { return reference::Normalize4(Vector(1, 1)); }

private:
    std::mt19937 m_Engine{1234};
    std::uniform_real_distribution<float> m_Unit{-1.0f, 1.0f};
};
} // namespace

TEST(KernelMath, FourLaneFormsAgreeWithTheScalarReference)
{
    RandomInputs random;
    for (int i = 0; i < 10000; ++i)
    {
        const float4 a = random.Vector(0.5f, 2.0f);
        const float4 b = random.Vector(0.5f, 2.0f);
        const float4 q = random.Rotation();
        const float4 v = random.Vector(0.5f, 2.0f);

        const float4 product = QuatMul(a, b);
        // Float addition is not associative, so exact equality holds while both forms add their
        // terms in the same order. Reordering the sum in one of them breaks this check even if the
        // result is as accurate.
        ASSERT_EQ(product, reference::QuatMul(a, b)) << "the sums run in one order";
        ASSERT_EQ(QuatRotate(q, v), reference::QuatRotate(q, v));
        ASSERT_EQ(QuatConj(a), reference::QuatConj(a));

        const float4 unit = Normalize4(a);
        const float4 unitReference = reference::Normalize4(a);
        ExpectNear(unit, unitReference, 2e-6f);
        ASSERT_NEAR(Length(unit), 1.0, 2e-6);
        ASSERT_NEAR(Length(unitReference), 1.0, 2e-6);

        ExpectNear(QuatWeight(q, 0.3f), reference::QuatWeight(q, 0.3f), 2e-6f);
        // A tolerance of 0 makes this an exact comparison too.
        ExpectNear(ToFloat4(QuatAccumulate(Load(a), Load(b))), reference::QuatAccumulate(a, b), 0.0f);
    }
}

TEST(KernelMath, FourAtOnceNormaliseAsOneAtATime)
{
    RandomInputs random;
    for (int i = 0; i < 1000; ++i)
    {
        // In every seventh round the third quaternion is zero among three ordinary ones, so the
        // zero rule has to apply to that one without touching its neighbours.
        const float4 in[4] = {random.Vector(0.5f, 2.0f), random.Vector(0.5f, 2.0f),
                              i % 7 == 0 ? float4(0, 0, 0, 0) : random.Vector(0.5f, 2.0f), random.Vector(0.5f, 2.0f)};
        v4 q[4] = {Load(in[0]), Load(in[1]), Load(in[2]), Load(in[3])};
        Normalize4x4(q[0], q[1], q[2], q[3]);
        for (int j = 0; j < 4; ++j)
        {
            ASSERT_EQ(ToFloat4(q[j]), Normalize4(in[j])) << j;
        }
    }
}

TEST(KernelMath, KnownProductsAndRotations)
{
    const float h = std::sqrt(0.5f);

    struct Case
    {
        const char* what;
        float4 result;
        float4 expected;
    };

    // Quaternions are (x, y, z, w), and a rotation passes the vector's w through, as the 7 shows.
    // The last row fixes how a weight works: the vector part is scaled, w is kept and the result
    // normalised. (0, 0.3536, 0, 0.7071) over its length 0.7906 gives 0.4472 and 0.8944, a turn of
    // about 53 degrees and not 45.
    const Case cases[] = {
        {"i j = k", QuatMul(float4(1, 0, 0, 0), float4(0, 1, 0, 0)), float4(0, 0, 1, 0)},
        {"j i = -k", QuatMul(float4(0, 1, 0, 0), float4(1, 0, 0, 0)), float4(0, 0, -1, 0)},
        {"i i = -1", QuatMul(float4(1, 0, 0, 0), float4(1, 0, 0, 0)), float4(0, 0, 0, -1)},
        {"q conj(q) = 1", QuatMul(float4(0.5f, -0.5f, 0.5f, 0.5f), QuatConj(float4(0.5f, -0.5f, 0.5f, 0.5f))),
         float4(0, 0, 0, 1)},
        {"x turned a quarter about z", QuatRotate(float4(0, 0, h, h), float4(1, 0, 0, 7)), float4(0, 1, 0, 7)},
        {"y turned a half about x", QuatRotate(float4(1, 0, 0, 0), float4(0, 1, 0, 0)), float4(0, -1, 0, 0)},
        {"weight 0 of any rotation", QuatWeight(float4(0, h, 0, h), 0.0f), float4(0, 0, 0, 1)},
        {"a quarter turn weighted by 0.5", QuatWeight(float4(0, h, 0, h), 0.5f), float4(0, 0.4472136f, 0, 0.8944272f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectNear(c.result, c.expected, 1e-6f);
    }
}

TEST(KernelMath, ANormalisedZeroOrBrokenQuaternionIsTheIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The square of 1e-30 underflows to 0 in float, so that input counts as zero. A NaN length
    // compares false with any bound, so a check of the form "below the bound" would let it
    // through.
    for (const float4& q :
         {float4(0, 0, 0, 0), float4(-0.0f, 0, -0.0f, 0), float4(1e-30f, 0, 0, 0), float4(nan, 0, 0, 1)})
    {
        EXPECT_EQ(Normalize4(q), float4(0, 0, 0, 1));
        EXPECT_EQ(reference::Normalize4(q), float4(0, 0, 0, 1));
    }
    // A half turn has w = 0, so scaling its vector part by 0 leaves the zero quaternion, and the
    // zero rule turns that into the identity.
    EXPECT_EQ(QuatWeight(float4(1, 0, 0, 0), 0.0f), float4(0, 0, 0, 1)) << "a half turn weighted by 0";
}

TEST(KernelMath, CompositionAndItsInverseAgreeWithTheReferenceAndUndoEachOther)
{
    RandomInputs random;
    for (int i = 0; i < 1000; ++i)
    {
        xform parent;
        parent.t = random.Vector(0, 3);
        // Vector fills four lanes, while a translation uses three.
        parent.t.w = 0;
        parent.q = random.Rotation();
        // The x scale cycles through 0.5, 1.5 and 2.5. No lane is 0, which the inverse needs, as
        // it divides the scale out again.
        parent.s = {0.5f + i % 3, 1.5f, 0.75f, 1.0f};
        xform local;
        local.t = random.Vector(0, 3);
        local.t.w = 0;
        local.q = random.Rotation();
        local.s = {1.25f, 0.5f, 2.0f, 1.0f};

        const xform global = Compose(parent, local);
        const xform globalReference = reference::Compose(parent, local);
        ExpectNear(global.t, globalReference.t, 2e-6f);
        ExpectNear(global.q, globalReference.q, 2e-6f);
        EXPECT_EQ(global.s, globalReference.s);

        const xform back = InverseCompose(parent, global);
        // The reference inverts its own global, so its chain stays scalar from end to end.
        const xform backReference = reference::InverseCompose(parent, globalReference);
        ExpectNear(back.t, backReference.t, 1e-5f);
        ExpectNear(back.q, backReference.q, 2e-6f);
        ExpectNear(back.t, local.t, 1e-5f);
        // The sign has to come back as well: conj(parent.q) times parent.q is +1, so a plain
        // comparison is enough.
        ExpectNear(back.q, local.q, 1e-5f);
        ExpectNear(back.s, local.s, 1e-6f);
    }

    // The translation is scaled before it is turned: a child one unit along x under a parent that
    // doubles x and turns a quarter about z lands two units along y.
    const float h = std::sqrt(0.5f);
    xform parent;
    parent.q = {0, 0, h, h};
    parent.s = {2, 1, 1, 1};
    xform child;
    child.t = {1, 0, 0, 0};
    // Turning before scaling would give (0, 1, 0), since the y scale is 1.
    ExpectNear(Compose(parent, child).t, float4(0, 2, 0, 0), 1e-6f);
}
