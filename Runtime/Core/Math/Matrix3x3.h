#pragma once

#include "Runtime/Core/Math/Vector3.h"

struct Matrix4x4f;
struct Quaternionf;

// Column-major: the element in row r and column c is m_Data[c * 3 + r].
struct Matrix3x3f
{
    float m_Data[9];

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }

    float Get(int row, int column) const { return m_Data[column * 3 + row]; }

    float& operator[](int index) { return m_Data[index]; }

    float operator[](int index) const { return m_Data[index]; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& scale);
    Matrix3x3f& SetFromMatrix4x4(const Matrix4x4f& m);
    // Turns unit vector `from` into unit vector `to`.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // False and all entries 0 when singular.
    bool Invert();
    // Inverse transposed, for normals under non-uniform scale; transposes the zero matrix on failure.
    bool InvertTranspose();
    Matrix3x3f& Transpose();

    // this = this * other; `other` must be a different matrix.
    Matrix3x3f& operator*=(const Matrix3x3f& other);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return {m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z};
    }
};

// Rotation matrix of a unit quaternion; q is not normalised first.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
