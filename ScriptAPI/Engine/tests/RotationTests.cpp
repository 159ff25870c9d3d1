// Rotations and matrices: the inline products and the internal calls behind them.
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Matrix4x4;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

// Checks quaternion and matrix arithmetic against values that can be worked out by hand. Results
// that carry rounding go through ExpectNear; exact ones go through Equals, which takes a managed
// object, so the expected value is boxed first.
template <class T>
Managed::Object* Boxed(T value)
{
    return Managed::Box(Managed::ClassOf<T>(), &value);
}

void ExpectNear(const Vector3& got, const Vector3& expected)
{
    EXPECT_NEAR(got.x, expected.x, 1e-6f);
    EXPECT_NEAR(got.y, expected.y, 1e-6f);
    EXPECT_NEAR(got.z, expected.z, 1e-6f);
}

TEST(Quaternion, RotatesPointsAndComparesByDotProduct)
{
    const Vector3 x(1, 0, 0);
    EXPECT_TRUE((Quaternion::identity() * x).Equals(Boxed(x)));
    // A quarter turn about y takes +x to -z, which fixes the direction of positive angles.
    ExpectNear(Quaternion::Euler(0, 90, 0) * x, Vector3(0, 0, -1));
    // Rotating by a product is rotating by each in turn, the right-hand one first.
    const Quaternion a = Quaternion::Euler(0, 90, 0);
    const Quaternion b = Quaternion::Euler(90, 0, 0);
    // Here b takes +y to +z, and a then takes +z to +x. The other order would leave +y unmoved by
    // a and end at +z.
    ExpectNear((a * b) * Vector3(0, 1, 0), a * (b * Vector3(0, 1, 0)));

    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    EXPECT_FALSE(q != q);
    // Negating all four components gives the same rotation, but the dot product becomes -1, so the
    // operator calls the two different.
    EXPECT_TRUE(q != negated);
}

TEST(Quaternion, InternalCallsComputeInverseAndLookRotation)
{
    // The inverse only flips the sign of x, y and z. It does not divide by the squared length,
    // here 30, so it is a true inverse for unit quaternions alone.
    EXPECT_TRUE(Quaternion::Inverse(Quaternion(1, 2, 3, 4)).Equals(Boxed(Quaternion(-1, -2, -3, 4))));
    const Quaternion look = Quaternion::LookRotation(Vector3(1, 0, 0));
    ExpectNear(look * Vector3(0, 0, 1), Vector3(1, 0, 0));
    ExpectNear(look * Vector3(0, 1, 0), Vector3(0, 1, 0));
    testing::internal::CaptureStdout();
    // A zero direction defines no rotation: the result is identity, and a message goes to standard
    // output.
    const Quaternion none = Quaternion::LookRotation(Vector3());
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(none.Equals(Boxed(Quaternion::identity())));
    EXPECT_NE(report.find("Look rotation viewing vector is zero"), std::string::npos);
}

TEST(Matrix4x4, ElementsAreStoredColumnByColumn)
{
    Matrix4x4 m;
    for (int32_t i = 0; i < 16; ++i)
    {
        m.set_Item(i, static_cast<float>(i));
    }
    // The index is row + 4 * column, so row 1, column 2 is element 1 + 8 = 9.
    EXPECT_EQ(m(1, 2), 9.0f);
    EXPECT_EQ(m.m12, 9.0f);
    EXPECT_TRUE(m.GetRow(1).Equals(Boxed(Vector4(1, 5, 9, 13))));
    EXPECT_TRUE(m.GetColumn(1).Equals(Boxed(Vector4(4, 5, 6, 7))));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the message open.
    EXPECT_EQ(RaisedBy([&] { (void)m[16]; }).rfind("System.IndexOutOfRangeException: ", 0), 0u);
    EXPECT_NE(RaisedBy([&] { m.SetRow(4, Vector4()); }), "");
    EXPECT_EQ(m[15], 15.0f);
}

TEST(Matrix4x4, TransformsAndInternalCalls)
{
    const Vector3 position(1, 2, 3);
    const Quaternion rotation = Quaternion::Euler(0, 90, 0);
    const Matrix4x4 trs = Matrix4x4::TRS(position, rotation, Vector3(2, 2, 2));
    // Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0, 0,
    // -2), then (1, 2, 1). MultiplyVector leaves out the translation and stops at (0, 0, -2).
    ExpectNear(trs.MultiplyPoint(Vector3(1, 0, 0)), position + rotation * Vector3(2, 0, 0));
    ExpectNear(trs.MultiplyVector(Vector3(1, 0, 0)), rotation * Vector3(2, 0, 0));
    EXPECT_TRUE((trs * trs.inverse()).isIdentity());
    EXPECT_FALSE(trs.isIdentity());
    EXPECT_TRUE(Matrix4x4::Transpose(trs).transpose() == trs);

    Matrix4x4 projective = Matrix4x4::identity();
    // With m33 at zero the point's w is 0, and dividing by it makes x infinite. MultiplyPoint3x4
    // ignores the bottom row and never divides.
    projective.m33 = 0.0f;
    EXPECT_TRUE(std::isinf(projective.MultiplyPoint(Vector3(1, 0, 0)).x));
    EXPECT_TRUE(projective.MultiplyPoint3x4(Vector3(1, 0, 0)).Equals(Boxed(Vector3(1, 0, 0))));

    // Starting from identity shows that a failed inversion overwrites the destination with zeros
    // instead of leaving it alone.
    Matrix4x4 dest = Matrix4x4::identity();
    EXPECT_FALSE(Matrix4x4::Invert(Matrix4x4::zero(), dest));
    EXPECT_TRUE(dest.Equals(Boxed(Matrix4x4::zero())));
    EXPECT_TRUE(Matrix4x4::Inverse(Matrix4x4::zero()).Equals(Boxed(Matrix4x4::zero())));

    const Matrix4x4 ortho = Matrix4x4::Ortho(-1, 1, -1, 1, 0.1f, 10);
    // The x scale is 2 / (right - left) = 2 / 2 = 1.
    EXPECT_FLOAT_EQ(ortho.m00, 1.0f);
    const Matrix4x4 perspective = Matrix4x4::Perspective(90, 1, 0.1f, 10);
    // The y scale is 1 / tan(half the view angle) = 1 / tan(45 degrees) = 1.
    EXPECT_FLOAT_EQ(perspective.m11, 1.0f);
}

TEST(Matrix4x4, OperatorsTolerateWhatEqualsDoesNot)
{
    const Matrix4x4 a = Matrix4x4::identity();
    Matrix4x4 b = a;
    // The operators accept a difference of 2e-6 in one element; Equals does not.
    b.m21 += 2e-6f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(Boxed(b)));
    EXPECT_TRUE(a.Equals(Boxed(Matrix4x4::identity())));
    EXPECT_EQ(a.GetHashCode(), Matrix4x4::identity().GetHashCode());
    // The same diagonal values in another order must hash differently, so the hash has to depend
    // on position.
    EXPECT_NE(Matrix4x4::Scale(Vector3(1, 2, 3)).GetHashCode(), Matrix4x4::Scale(Vector3(3, 2, 1)).GetHashCode());
}
} // namespace
} // namespace EngineAPITest
