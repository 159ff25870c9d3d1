/*
 * Checks projections, inverses, products, builders and array transforms of the matrix types
 * against hand-computed entries, a double-precision product or algebraic identities. Most tests
 * start from SampleAffine, whose translation, rotation and uneven scale make a wrong order of
 * factors visible. Matrices are indexed by column, so entry r + 4 * c is row r, column c, and the
 * literal indices in the tests depend on that. Failure cases also check that the output is zeroed.
 */
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

Matrix4x4f Scaled(const Vector3f& s)
{
    Matrix4x4f m;
    m.SetScale(s);
    return m;
}

// The loop covers the bottom row too, so a failed inverse may not leave a 1 in entry 15.
void ExpectAllZero(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m[i], 0.0f) << "entry " << i;
    }
}

// Double-precision reference product.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Summing in double keeps the reference's own rounding well below the tolerances; only
            // the final store rounds to float.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                sum += double(a.Get(r, k)) * double(b.Get(k, c));
            }
            out.Get(r, c) = float(sum);
        }
    }
    return out;
}

// The quaternion's squared length is 1.02, so it has to be normalized to give a pure rotation. The
// determinant is then that of the scale, 2 * 0.5 * 3 = 3, which ProductsAndBuilders expects.
Matrix4x4f SampleAffine()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f)), Vector3f(2, 0.5f, 3));
    return m;
}
} // namespace

TEST(Matrix4x4, ProjectionEntries)
{
    Matrix4x4f p;
    // With a field of view of 90 degrees the cotangent of the half angle is 1. For near 1 and far
    // 3 the depth entries are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3, and the -1 in
    // entry 11 makes clip w equal to -z.
    p.SetPerspective(90, 1, 1, 3);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);
    EXPECT_EQ(p[10], -2.0f);
    EXPECT_EQ(p[14], -3.0f);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_EQ(p[15], 0.0f);

    // The frustum form of the same projection, and the y flip when bottom comes before top.
    const float fovy = 60, aspect = 1.5f, n = 0.3f, f = 100;
    const float t = n * std::tan(fovy * 0.5f * 3.14159265f / 180.0f);
    Matrix4x4f persp, frustum, flipped;
    persp.SetPerspective(fovy, aspect, n, f);
    // The vertical bounds are passed as t, then -t. Swapping them, as in the flipped matrix,
    // negates entry 5.
    frustum.SetFrustum(-t * aspect, t * aspect, t, -t, n, f);
    EXPECT_TRUE(MatricesNearlyEqual(persp, frustum, 1e-4f));
    flipped.SetFrustum(-t * aspect, t * aspect, -t, t, n, f);
    EXPECT_NEAR(flipped[5], -persp[5], 1e-4f);

    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, -1, 1);
    Matrix4x4f expected = Scaled(Vector3f(1, 1, -1));
    EXPECT_TRUE(MatricesNearlyEqual(ortho, expected, 0.0f));

    // Near and far map to clip depth -1 and +1.
    for (float z : {-n, -f})
    {
        // For the first matrix above, z = -1 gives (2 - 3) / 1 = -1 and z = -3 gives (6 - 3) / 3 =
        // 1. The view looks down the negative z axis, hence the negated distances.
        const float clipZ = persp[10] * z + persp[14];
        const float clipW = -z;
        EXPECT_NEAR(clipZ / clipW, z == -n ? -1.0f : 1.0f, 1e-4f);
    }
}

// Covers the general 4x4 inverse: a projective matrix, output over input, a very small pivot,
// singular input and NaN.
TEST(Matrix4x4, FullInverseMatchesReferenceAndFailsOnZeroPivot)
{
    Matrix4x4f m = SampleAffine();
    m[3] = 0.25f; // a projective row, so the general elimination is needed
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(m, inverse));
    EXPECT_TRUE(ReferenceProduct(m, inverse).IsIdentity(1e-5f));

    // In place.
    Matrix4x4f inPlace = m;
    ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
    // Tolerance 0 demands the same values as the separate output, so the routine must not read
    // entries it has already replaced.
    EXPECT_TRUE(MatricesNearlyEqual(inPlace, inverse, 0.0f));

    // A tiny but non-zero pivot is inverted.
    Matrix4x4f tiny = Scaled(Vector3f(1, 1e-20f, 1));
    ASSERT_TRUE(InvertMatrix4x4Full(tiny, inverse));
    EXPECT_FLOAT_EQ(inverse[5], 1e20f);

    Matrix4x4f zeroColumn = SampleAffine();
    // Exact zeros stay zero through elimination, so a zero pivot is certain and not a matter of
    // rounding. Entries 4 to 7 are column 1; entries 1, 5, 9 and 13 are row 1.
    zeroColumn[4] = zeroColumn[5] = zeroColumn[6] = zeroColumn[7] = 0.0f;
    Matrix4x4f zeroRow = SampleAffine();
    zeroRow[1] = zeroRow[5] = zeroRow[9] = zeroRow[13] = 0.0f;
    Matrix4x4f nan = SampleAffine();
    nan[0] = std::nanf("");
    for (const Matrix4x4f& singular : {zeroColumn, zeroRow})
    {
        // Starting from the identity proves that the failing call itself writes the zeros.
        Matrix4x4f out = Identity();
        EXPECT_FALSE(InvertMatrix4x4Full(singular, out));
        ExpectAllZero(out);
    }
    Matrix4x4f out;
    InvertMatrix4x4Full(nan, out); // must not trap or loop; the result is unspecified
}

// Unlike the full inverse, the affine one refuses matrices that are merely very small. Its limit
// lies between uniform scales of 1e-4 and 1e-5, whose determinants are 1e-12 and 1e-15.
TEST(Matrix4x4, AffineInverseLimits)
{
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Affine(SampleAffine(), inverse));
    EXPECT_TRUE(ReferenceProduct(SampleAffine(), inverse).IsIdentity(1e-5f));

    ASSERT_TRUE(InvertMatrix4x4Affine(Scaled(Vector3f(1e-4f, 1e-4f, 1e-4f)), inverse));
    EXPECT_FLOAT_EQ(inverse[0], 1e4f);

    inverse = Identity();
    EXPECT_FALSE(InvertMatrix4x4Affine(Scaled(Vector3f(1e-5f, 1e-5f, 1e-5f)), inverse));
    ExpectAllZero(inverse);
}

// Both 3x3 inverses work in place, so on failure the original matrix is lost and replaced by
// zeros.
TEST(Matrix3x3, InvertAndInvertTranspose)
{
    Matrix3x3f m;
    m.SetFromMatrix4x4(SampleAffine());
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int i = 0; i < 9; ++i)
    {
        // Entries 0, 4 and 8 are the diagonal.
        EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-5f);
    }

    Matrix3x3f transposed = m;
    ASSERT_TRUE(transposed.InvertTranspose());
    // The inverse transpose holds at row 0, column 1 what the plain inverse holds at row 1, column
    // 0.
    EXPECT_FLOAT_EQ(transposed.Get(0, 1), inverse.Get(1, 0));

    Matrix3x3f singular;
    singular.SetScale(Vector3f(1, 0, 1));
    Matrix3x3f copy = singular;
    EXPECT_FALSE(singular.Invert());
    EXPECT_FALSE(copy.InvertTranspose());
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(singular[i], 0.0f);
        EXPECT_EQ(copy[i], 0.0f);
    }
}

// Checks each product and builder against ReferenceProduct or known entries, which fixes the order
// of the factors as well as the values.
TEST(Matrix4x4, ProductsAndBuilders)
{
    const Matrix4x4f a = SampleAffine();
    Matrix4x4f b;
    b.SetTRS(Vector3f(-3, 0.5f, 2), Normalize(Quaternionf(-0.3f, 0.2f, 0.7f, 0.5f)), Vector3f(1, 2, 1));

    Matrix4x4f product = a;
    // The right-hand side is the right factor: the result is a * b, not b * a.
    product *= b;
    EXPECT_TRUE(MatricesNearlyEqual(product, ReferenceProduct(a, b), 1e-5f));
    Matrix4x4f self = a;
    // Both operands and the result are one object here, so the product must be finished before the
    // entries it reads are overwritten.
    self *= self;
    EXPECT_TRUE(MatricesNearlyEqual(self, ReferenceProduct(a, a), 1e-5f));

    Matrix4x4f affine;
    // Both inputs have 0, 0, 0, 1 as their last row, so the affine product has to agree with the
    // full one.
    MultiplyMatrices3x4(a, b, affine);
    EXPECT_TRUE(MatricesNearlyEqual(affine, ReferenceProduct(a, b), 1e-5f));

    // T * R * S: scale first.
    Matrix4x4f t, r, s;
    // Translation, quaternion and scale must repeat the values in SampleAffine, because the
    // product is compared with a.
    const Quaternionf q = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    t.SetTranslate(Vector3f(1, -2, 3));
    QuaternionToMatrix4x4(q, r);
    s.SetScale(Vector3f(2, 0.5f, 3));
    Matrix4x4f trs = ReferenceProduct(ReferenceProduct(t, r), s);
    EXPECT_TRUE(MatricesNearlyEqual(a, trs, 1e-5f));

    // Translate and Scale post-multiply.
    Matrix4x4f translated = a;
    translated.Translate(Vector3f(0.5f, 1, -1));
    Matrix4x4f tt;
    tt.SetTranslate(Vector3f(0.5f, 1, -1));
    EXPECT_TRUE(MatricesNearlyEqual(translated, ReferenceProduct(a, tt), 1e-5f));

    // Scale scales all four rows; SetTRS only rows 0-2.
    Matrix4x4f projective = Identity();
    // In the identity this entry is 0 and scaling it would show nothing. Set to 1, it becomes 2
    // through the x factor of its column.
    projective[3] = 1.0f;
    projective.Scale(Vector3f(2, 3, 4));
    EXPECT_EQ(projective[3], 2.0f);
    EXPECT_EQ(a[3], 0.0f);

    // SetTRInverse undoes SetTR.
    Matrix4x4f tr, trInverse;
    tr.SetTR(Vector3f(4, 5, -6), q);
    trInverse.SetTRInverse(Vector3f(4, 5, -6), q);
    EXPECT_TRUE(ReferenceProduct(trInverse, tr).IsIdentity(1e-5f));

    Matrix4x4f basis;
    // The three vectors become rows, so the y of the first lands in row 0, column 1 and the x of
    // the second in row 1, column 0.
    basis.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(basis.Get(0, 1), 2.0f);
    EXPECT_EQ(basis.Get(1, 0), 4.0f);

    EXPECT_NEAR(Scaled(Vector3f(2, 3, 4)).GetDeterminant(), 24.0, 1e-12);
    EXPECT_NEAR(a.GetDeterminant(), 3.0, 1e-5);
}

// Disturbs one entry at a time, so each of the 16 must take part in the test. The first step stays
// within 1e-5; the second brings the total to 2.1e-5.
TEST(Matrix4x4, IdentityThreshold)
{
    for (int i = 0; i < 16; ++i)
    {
        Matrix4x4f noisy = Identity();
        noisy[i] += 1e-6f;
        EXPECT_TRUE(noisy.IsIdentity(1e-5f));
        noisy[i] += 2e-5f;
        EXPECT_FALSE(noisy.IsIdentity(1e-5f));
    }
}

// The expected codes are 0 for no scale, 1 for uniform and 2 for non-uniform. Scaling by -1 on all
// axes yields 0, so callers can't detect mirroring from the result.
TEST(Matrix4x4, ClassifyScale)
{
    struct Case
    {
        Vector3f scale;
        int expected;
    };

    const Case cases[] = {{{1, 1, 1}, 0}, {{1, 1, 1.000005f}, 0}, {{2, 2, 2}, 1},
                          {{1, 2, 1}, 2}, {{1, 0, 1}, 2},         {{-1, -1, -1}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        EXPECT_EQ(ClassifyMatrixScale(Scaled(c.scale), 1e-5f), c.expected);
    }
}

TEST(Matrix4x4, ArrayTransformsWithStridesAndAliasing)
{
    const Matrix4x4f m = SampleAffine();

    struct Vertex
    {
        Vector3f position;
        float uv[2];
    };

    std::vector<Vertex> vertices = {{{1, 2, 3}, {9, 9}}, {{-1, 0, 4}, {8, 8}}, {{0, 0, 0}, {7, 7}}};
    const std::vector<Vertex> original = vertices;

    // Input and output are the same array with a 20-byte stride, so a write of more than 12 bytes
    // per point would damage the uv that follows.
    TransformPointArray(m, vertices.data(), sizeof(Vertex), vertices.data(), sizeof(Vertex), 3);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const Vector3f expected = m.MultiplyPoint3(original[i].position);
        EXPECT_FLOAT_EQ(vertices[i].position.x, expected.x);
        EXPECT_FLOAT_EQ(vertices[i].position.z, expected.z);
        EXPECT_EQ(vertices[i].uv[0], original[i].uv[0]); // bytes between elements untouched
    }

    Vector3f packed[2] = {{1, 0, 0}, {0, 1, 0}};
    // The elements are adjacent here, so writing a fourth float would corrupt the next direction
    // before it is read.
    TransformDirectionArray(m, packed, sizeof(Vector3f), packed, sizeof(Vector3f), 2);
    // A unit axis picks out one matrix column. The translation must not take part, or x would be
    // larger by 1.
    EXPECT_FLOAT_EQ(packed[0].x, m[0]);
    EXPECT_FLOAT_EQ(packed[1].y, m[5]);

    Vector3f untouched[1] = {{5, 5, 5}};
    // Zero and negative counts are valid and must leave the array alone.
    TransformPointArray(m, untouched, 12, untouched, 12, 0);
    TransformPointArray(m, untouched, 12, untouched, 12, -3);
    Matrix3x3f m3;
    m3.SetFromMatrix4x4(m);
    TransformDirections3x3(m3, untouched, untouched, -1);
    EXPECT_EQ(untouched[0], Vector3f(5, 5, 5));
}
