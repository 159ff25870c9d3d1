/*
 * Fills, transposes, inverts and multiplies column-major 3x3 matrices in place, and turns
 * quaternions into them. Inversion borrows the 4x4 solver: the matrix is widened, inverted there
 * and copied back, and InvertTranspose then flips that result. The free functions at the end build
 * a rotation and apply a matrix to an array of vectors.
 */
#include "Runtime/Core/Math/Matrix3x3.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

#include <algorithm>
#include <utility>

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    std::fill(m_Data, m_Data + 9, 0.0f);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            Get(r, c) = m.Get(r, c);
        }
    }
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f full;
    full.SetFromMatrix3x3(*this);
    // The solver copies its input before it writes, so one matrix can serve as both. On failure it
    // holds zeros, which the next line copies back.
    const bool inverted = InvertMatrix4x4Full(full, full);
    SetFromMatrix4x4(full);
    return inverted;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool inverted = Invert();
    Transpose();
    return inverted;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(m_Data[1], m_Data[3]);
    std::swap(m_Data[2], m_Data[6]);
    std::swap(m_Data[5], m_Data[7]);
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    for (int r = 0; r < 3; ++r)
    {
        // Row r is saved first because the inner loop overwrites it while later columns still need
        // the old values.
        const float a0 = Get(r, 0);
        const float a1 = Get(r, 1);
        const float a2 = Get(r, 2);
        for (int c = 0; c < 3; ++c)
        {
            Get(r, c) = a0 * other.Get(0, c) + a1 * other.Get(1, c) + a2 * other.Get(2, c);
        }
    }
    return *this;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& m)
{
    // A quarter turn about z, (0, 0, 0.7071, 0.7071), gives zz = wz = 1, so column 0 becomes (0,
    // 1, 0): x turns into y.
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

void TransformDirections3x3(const Matrix3x3f& m, const Vector3f* input, Vector3f* output, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f v = input[i];
        output[i] = m.MultiplyVector3(v);
    }
}
