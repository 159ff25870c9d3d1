/*
 * Builds, combines, inverts and applies column-major 4x4 transforms. The setters overwrite the
 * whole matrix, while Scale and Translate multiply onto what is there, on the right. Rotations are
 * converted by the 3x3 code and widened. Of the two inverses, the full one takes a general matrix
 * and the affine one relies on a last row of 0, 0, 0, 1; both report failure through their result
 * and leave zeros in the output. The array functions at the end apply one matrix to strided
 * vectors.
 */
#include "Runtime/Core/Math/Matrix4x4.h"

#include "Runtime/Core/Math/MathKernels.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            Get(r, c) = m.Get(r, c);
        }
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetBasis(x, y, z);
    // Only pairs inside the 3x3 part are swapped, since the position is zero here. With
    // orthonormal axes the result is the inverse of SetBasis and yields a vector's coordinates
    // along x, y and z.
    std::swap(m_Data[1], m_Data[4]);
    std::swap(m_Data[2], m_Data[8]);
    std::swap(m_Data[6], m_Data[9]);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int c = 0; c < 4; ++c)
    {
        m_Data[c * 4 + 0] = columns[c]->x;
        m_Data[c * 4 + 1] = columns[c]->y;
        m_Data[c * 4 + 2] = columns[c]->z;
        m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= scale.x;
        m_Data[4 + r] *= scale.y;
        m_Data[8 + r] *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
    {
        // The position moves by t as seen through columns 0-2, which stay unchanged. With a scale
        // of 2 and t = (1, 0, 0), the position's x grows by 2.
        m_Data[12 + r] += m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // Unturned frames are the common case; for exactly the identity's bits the conversion's products
    // would give the same ones and zeros.
    const Quaternionf identity = Quaternionf::identity();
    if (std::memcmp(&rotation, &identity, sizeof(Quaternionf)) == 0)
    {
        SetIdentity();
    }
    else
    {
        QuaternionToMatrix4x4(rotation, *this);
    }
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetTR(position, rotation);
    // Multiplying the rotation's columns gives translation * rotation * scale, so a point is
    // scaled first. Row 3 of these columns is 0 and can be left out.
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= scale.x;
        m_Data[4 + r] *= scale.y;
        m_Data[8 + r] *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of T * R is R^-1 * T^-1. For a unit quaternion the conjugate is the inverse
    // rotation, and Translate multiplies on the right, so -position is applied to a point before
    // the turn.
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    return Translate(-position);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the field of view in radians: 90 degrees gives 45 / 360 * 2 * pi = pi / 4, whose
    // cotangent is 1. An angle of 0 would divide by zero.
    const float angle = ((fovy * 0.5f) / 360.0f) * 2.0f * 3.1415927f;
    const float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveFromCotangent(cotangent, zNear, zFar);
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    // Maps view z from -zNear..-zFar to -1..1 after the division by w = -z. With zNear 1 and zFar
    // 3 the two depth entries are -2 and -3: z = -1 gives -1 / 1 and z = -3 gives 3 / 3.
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f * zNear / (right - left);
    // Shifts an off-centre window and is 0 for left = -right. It sits in column 2 so that the
    // shift grows with depth and survives the division by w.
    m_Data[8] = (left + right) / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[9] = (top + bottom) / (top - bottom);
    m_Data[10] = -(zNear + zFar) / (zFar - zNear);
    m_Data[14] = -(2.0f * zFar * zNear) / (zFar - zNear);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    // Each axis is scaled to a length of 2 and then centred, so x = left gives -1 and x = right
    // gives 1. w stays 1, so nothing shrinks with distance.
    m_Data[0] = 2.0f / (right - left);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = r + 1; c < 4; ++c)
        {
            std::swap(m_Data[c * 4 + r], m_Data[r * 4 + c]);
        }
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    // The vectorised product reads both inputs before writing, so other may be this.
    MultiplyMatrices4x4(this, &other, this);
    return *this;
}

bool Matrix4x4f::IsIdentity(float threshold) const
{
    for (int i = 0; i < 16; ++i)
    {
        const float expected = (i % 5 == 0) ? 1.0f : 0.0f;
        // Written so that a NaN entry is never identity.
        if (!(std::fabs(m_Data[i] - expected) <= threshold))
        {
            return false;
        }
    }
    return true;
}

double Matrix4x4f::GetDeterminant() const
{
    // Widened to double because the product of two floats is exact there, which limits the loss
    // when large products cancel.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            m[r][c] = Get(r, c);
        }
    }
    // Laplace expansion along row 0 through 2x2 minors of rows 2-3: the 24 signed products.
    const double s0 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const double s1 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s2 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s3 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s4 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s5 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    const double c0 = m[1][1] * s0 - m[1][2] * s1 + m[1][3] * s2;
    const double c1 = m[1][0] * s0 - m[1][2] * s3 + m[1][3] * s4;
    const double c2 = m[1][0] * s1 - m[1][1] * s3 + m[1][3] * s5;
    const double c3 = m[1][0] * s2 - m[1][1] * s4 + m[1][2] * s5;
    return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(q, rotation);
    out.SetFromMatrix3x3(rotation);
}

// Treats b's last row as 0, 0, 0, 1 without reading it, so a's position enters with weight 1. The
// last row of a is not read either.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
        }
        out.Get(r, 3) = a.Get(r, 3) + a.Get(r, 0) * b.Get(0, 3) + a.Get(r, 1) * b.Get(1, 3) + a.Get(r, 2) * b.Get(2, 3);
    }
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
}

namespace
{
using Row = float[8];

// Exchanges the pointers and not the floats, so the row order lives in r0..r3 and no longer in the
// storage.
void SwapRows(float*& a, float*& b)
{
    std::swap(a, b);
}

// row -= factor * pivot for elements `first`..3, and for 4..7 wherever the pivot's element is non-zero.
void EliminateRow(float* row, const float* pivot, int column)
{
    // The element in `column` itself keeps its old value; nothing reads it again, as later steps
    // only use entries to the right of it.
    const float factor = row[column] / pivot[column];
    for (int i = column + 1; i < 4; ++i)
    {
        row[i] -= factor * pivot[i];
    }
    for (int i = 4; i < 8; ++i)
    {
        if (pivot[i] != 0.0f)
        {
            row[i] -= factor * pivot[i];
        }
    }
}
} // namespace

// Works on [in | identity]: the row operations that turn the left half into the identity turn the
// right half into the inverse. The input is copied to storage first and out is written last, which
// is why both may be the same matrix.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    Row storage[4];
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            storage[i][c] = in.m_Data[c * 4 + i];
            storage[i][4 + c] = (c == i) ? 1.0f : 0.0f;
        }
    }
    float* r0 = storage[0];
    float* r1 = storage[1];
    float* r2 = storage[2];
    float* r3 = storage[3];

    auto fail = [&out]()
    {
        out.SetZero();
        return false;
    };

    // Comparing neighbours from the bottom up carries the largest magnitude in column 0 to r0.
    // Large pivots keep the elimination factors at a magnitude of 1 or less and so limit rounding
    // errors.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
    {
        SwapRows(r3, r2);
    }
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
    {
        SwapRows(r2, r1);
    }
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
    {
        SwapRows(r1, r0);
    }
    // A NaN pivot would divide through; treat it like a zero one.
    if (r0[0] == 0.0f || std::isnan(r0[0]))
    {
        return fail();
    }
    EliminateRow(r1, r0, 0);
    EliminateRow(r2, r0, 0);
    EliminateRow(r3, r0, 0);

    if (std::fabs(r3[1]) > std::fabs(r2[1]))
    {
        SwapRows(r3, r2);
    }
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
    {
        SwapRows(r2, r1);
    }
    if (r1[1] == 0.0f || std::isnan(r1[1]))
    {
        return fail();
    }
    EliminateRow(r2, r1, 1);
    EliminateRow(r3, r1, 1);

    if (std::fabs(r3[2]) > std::fabs(r2[2]))
    {
        SwapRows(r3, r2);
    }
    if (r2[2] == 0.0f || std::isnan(r2[2]))
    {
        return fail();
    }
    EliminateRow(r3, r2, 2);

    // One row is left, so there is nothing to exchange it with; a zero here means the rows are
    // linearly dependent.
    if (r3[3] == 0.0f || std::isnan(r3[3]))
    {
        return fail();
    }

    // Back substitution on elements 4-7; each division is a multiplication by the reciprocal.
    float s = 1.0f / r3[3];
    // r3 must be final before the rows above subtract it; r2, r1 and r0 follow in that order.
    for (int i = 4; i < 8; ++i)
    {
        r3[i] *= s;
    }
    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int i = 4; i < 8; ++i)
    {
        r2[i] = s * (r2[i] - r3[i] * m2);
    }
    const float m1 = r1[3];
    const float m0 = r0[3];
    // r1 and r0 only lose their r3 share here. They are divided by their pivots later, once the
    // shares of the other rows below them are gone too.
    for (int i = 4; i < 8; ++i)
    {
        r1[i] -= r3[i] * m1;
        r0[i] -= r3[i] * m0;
    }
    const float n1 = r1[2];
    s = 1.0f / r1[1];
    for (int i = 4; i < 8; ++i)
    {
        r1[i] = s * (r1[i] - r2[i] * n1);
    }
    const float n0 = r0[2];
    for (int i = 4; i < 8; ++i)
    {
        r0[i] -= r2[i] * n0;
    }
    const float p0 = r0[1];
    s = 1.0f / r0[0];
    for (int i = 4; i < 8; ++i)
    {
        r0[i] = s * (r0[i] - r1[i] * p0);
    }

    // The pointers give the rows in pivot order, which is the row order of the result; storage may
    // be arranged differently.
    const float* rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            out.m_Data[c * 4 + i] = rows[i][4 + c];
        }
    }
    return true;
}

bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float* m = in.m_Data;
    // Summing positive and negative products apart keeps the cancellation to one subtraction.
    float positive = 0.0f;
    float negative = 0.0f;
    const float terms[6] = {m[0] * m[5] * m[10],   m[1] * m[6] * m[8],     m[2] * m[4] * m[9],
                            -(m[2] * m[5] * m[8]), -(m[1] * m[4] * m[10]), -(m[0] * m[6] * m[9])};
    for (float term : terms)
    {
        if (term >= 0.0f)
        {
            positive += term;
        }
        else
        {
            negative += term;
        }
    }
    const float det = positive + negative;
    // Squaring drops the sign, so mirrored matrices pass. A uniform scale of 1e-4 has det 1e-12
    // and det^2 1e-24 and is inverted; 5e-5 gives about 1.6e-26 and is refused.
    const float det2 = det * det;
    // Also refuses a NaN determinant.
    if (!(static_cast<double>(det2) >= 1e-25))
    {
        out.SetZero();
        return false;
    }
    const float s = 1.0f / det;
    // Cofactors in transposed positions, divided by the determinant. They still read the input
    // after out has been partly written, hence the need for two matrices.
    out.m_Data[0] = (m[5] * m[10] - m[6] * m[9]) * s;
    out.m_Data[1] = -(m[1] * m[10] - m[2] * m[9]) * s;
    out.m_Data[2] = (m[1] * m[6] - m[2] * m[5]) * s;
    out.m_Data[4] = -(m[4] * m[10] - m[6] * m[8]) * s;
    out.m_Data[5] = (m[0] * m[10] - m[2] * m[8]) * s;
    out.m_Data[6] = -(m[0] * m[6] - m[2] * m[4]) * s;
    out.m_Data[8] = (m[4] * m[9] - m[5] * m[8]) * s;
    out.m_Data[9] = -(m[0] * m[9] - m[1] * m[8]) * s;
    out.m_Data[10] = (m[0] * m[5] - m[1] * m[4]) * s;
    const float* o = out.m_Data;
    // The inverse position is minus the inverted 3x3 part times the old position, so this has to
    // follow the nine entries above.
    out.m_Data[12] = -(o[0] * m[12] + o[4] * m[13] + o[8] * m[14]);
    out.m_Data[13] = -(o[1] * m[12] + o[5] * m[13] + o[9] * m[14]);
    out.m_Data[14] = -(o[2] * m[12] + o[6] * m[13] + o[10] * m[14]);
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
    return true;
}

// The threshold is absolute and applies per element. A NaN on either side counts as different, and
// so do two equal infinities, whose difference is NaN.
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float threshold)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= threshold))
        {
            return false;
        }
    }
    return true;
}

// Judges only the lengths of the three axis columns, so shear and mirroring do not show in the
// result.
int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon)
{
    const float lengths[3] = {Magnitude(m.GetAxis(0)), Magnitude(m.GetAxis(1)), Magnitude(m.GetAxis(2))};
    const float minLength = std::min({lengths[0], lengths[1], lengths[2]});
    const float maxLength = std::max({lengths[0], lengths[1], lengths[2]});
    const double eps = epsilon;
    if (minLength >= 1.0 - eps && maxLength <= 1.0 + eps)
    {
        return kNoScaleTransform;
    }
    // Guards the division below; a matrix with a collapsed axis, even with all three at 0, counts
    // as non-uniform.
    if (minLength == 0.0f)
    {
        return kNonUniformScaleTransform;
    }
    // With epsilon 0.01, lengths 2, 2, 2 have ratio 1 and are uniform; 2, 2, 3 give 1.5 and are
    // not.
    if (maxLength / minLength < 1.0f + epsilon)
    {
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

void TransformPointArray(const Matrix4x4f& m, const void* input, size_t inStride, void* output, size_t outStride,
                         int count)
{
    const char* in = static_cast<const char*>(input);
    char* out = static_cast<char*>(output);
    for (int i = 0; i < count; ++i, in += inStride, out += outStride)
    {
        Vector3f p;
        // Copied as bytes because a stride may leave elements unaligned for Vector3f. Bytes
        // between output elements stay as they are.
        std::memcpy(&p, in, sizeof(p));
        const Vector3f result = m.MultiplyPoint3(p);
        std::memcpy(out, &result, sizeof(result));
    }
}

void TransformDirectionArray(const Matrix4x4f& m, const void* input, size_t inStride, void* output, size_t outStride,
                             int count)
{
    const char* in = static_cast<const char*>(input);
    char* out = static_cast<char*>(output);
    for (int i = 0; i < count; ++i, in += inStride, out += outStride)
    {
        Vector3f v;
        std::memcpy(&v, in, sizeof(v));
        const Vector3f result = m.MultiplyVector3(v);
        std::memcpy(out, &result, sizeof(result));
    }
}
