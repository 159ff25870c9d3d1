/*
 * Checks conversions between Euler angles, quaternions and matrices, and the helpers that build
 * rotations from directions. Most expectations come from an independent route: matrices made by
 * AxisRotation, vectors turned by Rotate, or a round trip back to the input. Quaternions are
 * compared through the size of their dot product where the sign is free, because q and -q are the
 * same rotation. Degenerate input (zero, parallel, opposite or NaN vectors and matrices) is
 * covered beside the ordinary cases.
 */
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/tests/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;

// Goes through the matrix form, so a failure in a test that uses it may lie in
// QuaternionToMatrix3x3 as well as in the quaternion itself.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m.MultiplyVector3(v);
}

// Double-precision rotation about one axis.
Matrix3x3f AxisRotation(int axis, double angle)
{
    Matrix3x3f m;
    m.SetIdentity();
    // Taking the other two axes in cyclic order keeps the sense of the turn the same for all
    // three. For axis 1, a is 2 and b is 0, so a positive angle turns +z towards +x.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.Get(a, a) = float(std::cos(angle));
    m.Get(b, b) = float(std::cos(angle));
    m.Get(b, a) = float(std::sin(angle));
    m.Get(a, b) = float(-std::sin(angle));
    return m;
}
} // namespace

TEST(Rotation, EulerOrderIsZThenXThenY)
{
    EXPECT_EQ(EulerToQuaternion(Vector3f(0, 0, 0)), Quaternionf(0, 0, 0, 1));
    ExpectVectorNear(Rotate(EulerToQuaternion(Vector3f(0, kPi / 2, 0)), Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-6f);

    const Vector3f euler(0.4f, -1.1f, 0.7f);
    // Each *= multiplies on the right, so this builds Ry * Rx * Rz. The matrix nearest the vector
    // acts first, which gives z, then x, then y.
    Matrix3x3f expected = AxisRotation(1, euler.y);
    Matrix3x3f rx = AxisRotation(0, euler.x);
    expected *= rx;
    Matrix3x3f rz = AxisRotation(2, euler.z);
    expected *= rz;
    const Vector3f v(0.3f, -0.5f, 0.8f);
    ExpectVectorNear(Rotate(EulerToQuaternion(euler), v), expected.MultiplyVector3(v), 1e-5f);
}

TEST(Rotation, QuaternionToEulerRoundTripsAndWraps)
{
    struct Case
    {
        Vector3f in;
        Vector3f expected;
    };

    // Negative angles come back in the range from 0 to 2 pi: -2 returns as about 4.283. The x
    // angles stay below a quarter turn, since beyond it another triple describes the same
    // rotation.
    const Case cases[] = {
        {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
        {{-0.1f, 0, 0}, {2 * kPi - 0.1f, 0, 0}},
        {{0.5f, -2.0f, 3.0f}, {0.5f, 2 * kPi - 2.0f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        ExpectVectorNear(QuaternionToEuler(EulerToQuaternion(c.in)), c.expected, 1e-5f);
    }
}

TEST(Rotation, GimbalBranches)
{
    Vector3f euler;
    // -90 degrees about x puts +1 in M(1,2).
    Matrix3x3f m = AxisRotation(0, -kPi / 2);
    m.Get(1, 2) = 1.0f;
    // False reports the gimbal case, but the angles are still written. With x at a quarter turn, y
    // and z turn about the same line, so z is set to 0. The x angle of -pi/2 wraps to 3 pi/2, or
    // 4.712389.
    EXPECT_FALSE(Matrix3x3ToEuler(m, euler));
    EXPECT_FLOAT_EQ(euler.x, 4.712389f);
    EXPECT_EQ(euler.z, 0.0f);

    Matrix3x3f up = AxisRotation(0, kPi / 2);
    EXPECT_FALSE(Matrix3x3ToEuler(up, euler));
    EXPECT_FLOAT_EQ(euler.x, 1.5707964f);

    Matrix3x3f nan;
    for (int i = 0; i < 9; ++i)
    {
        nan[i] = std::nanf("");
    }
    // Comparisons with NaN are false, so a range test must be arranged to let NaN end up as a
    // failure.
    EXPECT_FALSE(Matrix3x3ToEuler(nan, euler));
}

TEST(Rotation, MatrixToQuaternionBranches)
{
    Matrix3x3f m;
    Quaternionf q;
    Matrix3x3ToQuaternion(m.SetIdentity(), q);
    EXPECT_EQ(q, Quaternionf(0, 0, 0, 1));

    // A half-turn about y has the diagonal (-1, 1, -1) and trace -1. That makes w zero, so the
    // result cannot be found by dividing by w and has to start from the largest diagonal element.
    // The sign of y is free.
    Matrix3x3ToQuaternion(AxisRotation(1, kPi), q);
    EXPECT_NEAR(std::fabs(q.y), 1.0f, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);

    // Every branch round-trips a rotation.
    const Quaternionf samples[] = {
        Normalize(Quaternionf(0.9f, 0.1f, 0.1f, 0.1f)), Normalize(Quaternionf(0.1f, 0.9f, 0.2f, 0.1f)),
        Normalize(Quaternionf(0.1f, 0.2f, 0.9f, 0.1f)), Normalize(Quaternionf(0.3f, 0.2f, 0.1f, 0.9f))};
    // The samples have x, y, z and w in turn as their largest component.
    for (const Quaternionf& s : samples)
    {
        QuaternionToMatrix3x3(s, m);
        Matrix3x3ToQuaternion(m, q);
        EXPECT_NEAR(std::fabs(Dot(q, s)), 1.0f, 1e-5f);
    }

    for (int i = 0; i < 9; ++i)
    {
        m[i] = std::nanf("");
    }
    Matrix3x3ToQuaternion(m, q); // indices stay in range
}

TEST(Rotation, Slerp)
{
    const Quaternionf a = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    // Both ends are the same rotation with a dot product of -1. Without flipping one of them, the
    // halfway blend would cancel to zero and leave nothing to normalise.
    const Quaternionf r = QuaternionSlerp(a, -a, 0.5f);
    EXPECT_NEAR(Dot(r, a), 1.0f, 1e-6f);

    const Quaternionf b = EulerToQuaternion(Vector3f(0, 2.0f, 0));
    const Quaternionf id(0, 0, 0, 1);
    const Quaternionf half = QuaternionSlerp(id, b, 0.5f);
    // b turns by 2 radians, so the midpoint has to lie 1 radian from each end.
    EXPECT_NEAR(QuaternionAngle(id, half), 1.0f, 1e-5f);
    EXPECT_NEAR(QuaternionAngle(half, b), 1.0f, 1e-5f);

    // Dot 0.96: blended linearly and renormalised.
    const Quaternionf c(0, std::sqrt(1 - 0.96f * 0.96f), 0, 0.96f);
    const Quaternionf blend = QuaternionSlerp(id, c, 0.5f);
    // c is (0, 0.28, 0, 0.96), so the midpoint is (0, 0.14, 0, 0.98). Its length is about 0.98995,
    // and rescaling gives y of about 0.14142.
    const Quaternionf linear = Normalize(id + (c - id) * 0.5f);
    EXPECT_FLOAT_EQ(blend.y, linear.y);
    EXPECT_FLOAT_EQ(blend.w, linear.w);
}

TEST(Rotation, LookRotation)
{
    Quaternionf q(1, 2, 3, 4);
    const Quaternionf before = q;
    // A zero forward, or one parallel to up, fixes no frame; q then has to keep its old value.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), q));
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, before);

    Matrix3x3f m;
    // The scale of 5 is a marker that shows whether the call wrote to the matrix. Unlike the
    // quaternion form, a zero forward writes the identity here, while a NaN forward leaves the
    // matrix alone.
    m.SetScale(Vector3f(5, 5, 5));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0), Vector3f(0, 1, 0), m));
    EXPECT_EQ(m.Get(0, 0), 1.0f);
    m.SetScale(Vector3f(5, 5, 5));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(std::nanf(""), 0, 1), Vector3f(0, 1, 0), m));
    EXPECT_EQ(m.Get(0, 0), 5.0f); // not written

    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), q));
    ExpectVectorNear(Rotate(q, Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-6f);
    ExpectVectorNear(Rotate(q, Vector3f(0, 1, 0)), Vector3f(0, 1, 0), 1e-6f);
}

TEST(Rotation, FromToRotation)
{
    const Vector3f cases[][2] = {{{1, 0, 0}, {-1, 0, 0}},
                                 {{0, 0, 1}, {0, 0, -1}},
                                 {{0, 1, 0}, {0.6f, 0, 0.8f}},
                                 {{0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}}};
    for (const auto& c : cases)
    {
        Matrix3x3f m;
        // Opposite vectors have a zero cross product, so they give no axis and one must be chosen;
        // equal vectors must give no turn at all.
        m.SetFromToRotation(c[0], c[1]);
        ExpectVectorNear(m.MultiplyVector3(c[0]), c[1], 1e-6f);
        Matrix3x3f inverse = m;
        inverse.Transpose();
        // This forms the transpose times m, which is the identity just when the columns are
        // orthonormal. Elements 0, 4 and 8 are the diagonal.
        inverse *= m;
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(inverse[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-6f); // orthonormal
        }
    }
    // The half-turn from +x to -x leaves its axis, perpendicular to x, fixed.
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    ExpectVectorNear(m.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(0, 1, 0), 1e-6f);
    ExpectVectorNear(m.MultiplyVector3(Vector3f(0, 0, 1)), Vector3f(0, 0, -1), 1e-6f);
}

TEST(Rotation, BasisHelpers)
{
    Vector3f a(0, 0, 2), b(0, 0, 5);
    // Taking the part along a out of b leaves nothing, so b is replaced by the perpendicular that
    // AnyPerpendicular picks for the normalised a.
    OrthonormalizePair(a, b);
    EXPECT_EQ(a, Vector3f(0, 0, 1));
    EXPECT_EQ(b, AnyPerpendicular(a));
    EXPECT_NEAR(Dot(a, b), 0.0f, 1e-7f);

    Vector3f zero(0, 0, 0), other(0, 3, 0);
    // A zero first vector falls back to +x; the second is already perpendicular to that and only
    // gets normalised.
    OrthonormalizePair(zero, other);
    EXPECT_EQ(zero, Vector3f(1, 0, 0));
    EXPECT_EQ(other, Vector3f(0, 1, 0));

    for (const Vector3f& n : {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0.6f, 0, -0.8f)})
    {
        const Vector3f p = AnyPerpendicular(n);
        EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
    }
}

TEST(Rotation, NormalizeWithInverseLength)
{
    struct Case
    {
        Vector3f in;
        Vector3f expected;
        float inverseLength;
    };

    // Zero answers +y with an inverse length of 0, so callers can tell it from a real direction.
    // In the last row the squares, near 1e61, overflow a float, although the length 5e30 and its
    // inverse 2e-31 both fit.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{3e-6f, 4, 0}, {0, 1, 0}, 0.25f},
        {{-4, 3, 0}, {-0.8f, 0.6f, 0}, 0.2f},
        {{0, 0, -2}, {0, 0, -1}, 0.5f},
        {{3e30f, 4e30f, 0}, {0.6f, 0.8f, 0}, 2e-31f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        // Starting at -1 makes a missing write show up, since no row expects it.
        float inverseLength = -1;
        ExpectVectorNear(NormalizeWithInverseLength(c.in, inverseLength), c.expected, 1e-6f);
        EXPECT_FLOAT_EQ(inverseLength, c.inverseLength);
    }
    float inverseLength;
    NormalizeWithInverseLength(Vector3f(std::nanf(""), 1, std::nanf("")), inverseLength);
}
