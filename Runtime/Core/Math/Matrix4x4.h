#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>

struct Matrix3x3f;
struct Quaternionf;

// Column-major: the element in row r and column c is m_Data[c * 4 + r]. Vectors are columns
// transformed from the left; column 3 is the translation. Projections use the OpenGL convention.
struct Matrix4x4f
{
    float m_Data[16];

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }

    float Get(int row, int column) const { return m_Data[column * 4 + row]; }

    float& operator[](int index) { return m_Data[index]; }

    float operator[](int index) const { return m_Data[index]; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& scale);
    // Post-multiplies by a scale: all four rows of columns 0-2.
    Matrix4x4f& Scale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    // Post-multiplies by a translation.
    Matrix4x4f& Translate(const Vector3f& translation);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // Field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar);
    // Top comes before bottom here, unlike SetOrtho.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4x4f& Transpose();
    // this = this * other; `other` may be this.
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    bool IsIdentity(float threshold = 1e-5f) const;
    double GetDeterminant() const;

    Vector3f GetPosition() const { return {m_Data[12], m_Data[13], m_Data[14]}; }

    Vector3f GetAxis(int column) const { return {m_Data[column * 4], m_Data[column * 4 + 1], m_Data[column * 4 + 2]}; }

    // Upper three rows of M * (p, 1); no division by w.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return {m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]};
    }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return {m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z};
    }
};

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);

// out = a * b over rows 0-2 only, out's row 3 set to 0, 0, 0, 1; out must differ from a and b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// Gauss-Jordan with partial pivoting; fails only on an exactly zero pivot. out may be in.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);
// Adjugate inverse of an affine matrix; fails when det^2 < 1e-25. out must differ from in.
bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out);
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float threshold);

enum MatrixScaleKind
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon);

// Strides are bytes between elements; each element is read fully before its result is written,
// so the output may alias the input (same stride). count <= 0 does nothing.
void TransformPointArray(const Matrix4x4f& m, const void* input, size_t inStride, void* output, size_t outStride,
                         int count);
void TransformDirectionArray(const Matrix4x4f& m, const void* input, size_t inStride, void* output, size_t outStride,
                             int count);
void TransformDirections3x3(const Matrix3x3f& m, const Vector3f* input, Vector3f* output, int count);
