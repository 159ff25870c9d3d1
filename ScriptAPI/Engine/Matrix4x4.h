/*
 * Defines the script's matrix value with its inline arithmetic. Element, row and column reads all
 * go through the checked operator[], while products and transforms read the members directly and
 * skip the range test. The operations that need the engine come in pairs: a form taking const
 * references for callers, and an INTERNAL_CALL_ form taking writable references. Two notions of
 * equality live side by side, an exact Equals and a tolerant ==.
 */
#pragma once

#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Vector4.h"

// VorlaEngine.Matrix4x4: sixteen singles stored column by column, the layout of the engine's
// Matrix4x4f; element (row, column) is at flat index row + 4 * column. Products and transforms are
// inline; inversion, transposition, the identity test, TRS and the projections are internal calls.
namespace VorlaEngine
{
// The member order is a contract with the engine's matrix, and the source file asserts it. A
// default-constructed value is the zero matrix, not the identity.
struct Matrix4x4
{
    // Names give the row first, then the column: m12 is row 1, column 2, at flat index 1 + 4 * 2 =
    // 9.
    float m00 = 0.0f;
    float m10 = 0.0f;
    float m20 = 0.0f;
    float m30 = 0.0f;
    float m01 = 0.0f;
    float m11 = 0.0f;
    float m21 = 0.0f;
    float m31 = 0.0f;
    float m02 = 0.0f;
    float m12 = 0.0f;
    float m22 = 0.0f;
    float m32 = 0.0f;
    float m03 = 0.0f;
    float m13 = 0.0f;
    float m23 = 0.0f;
    float m33 = 0.0f;

    // Elements 0 to 15 in storage order; any other index raises the index error.
    float operator[](int32_t index) const;
    // Accepts the same range as operator[] and raises the same error outside it.
    void set_Item(int32_t index, float value);

    // The range test sees only the combined index, not row and column separately: (0, 1) and (4,
    // 0) both reach index 4, which is m01.
    float operator()(int32_t row, int32_t column) const { return (*this)[row + column * 4]; }

    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }

    // Four neighbouring elements: column 3 is indices 12 to 15, and column 4 raises at its first
    // read, index 16.
    Vector4 GetColumn(int32_t i) const
    {
        return {(*this)[i * 4], (*this)[i * 4 + 1], (*this)[i * 4 + 2], (*this)[i * 4 + 3]};
    }

    // Steps by four through the storage. Row 4 would read 4, 8 and 12 and raises only at index 16.
    Vector4 GetRow(int32_t i) const { return {(*this)[i], (*this)[i + 4], (*this)[i + 8], (*this)[i + 12]}; }

    void SetColumn(int32_t i, const Vector4& v);
    void SetRow(int32_t i, const Vector4& v);

    // Transforms a position with w taken as 1 and then divides by the resulting w, as a projection
    // needs. With a bottom row of 0, 0, 0, 1 that w is 1 and the result equals MultiplyPoint3x4.
    Vector3 MultiplyPoint(const Vector3& v) const
    {
        Vector3 r(m00 * v.x + m01 * v.y + m02 * v.z + m03, m10 * v.x + m11 * v.y + m12 * v.z + m13,
                  m20 * v.x + m21 * v.y + m22 * v.z + m23);
        // With a bottom row of 0, 0, 1, 0 and v.z = 2, w is 2 and the three components are halved.
        // A w of zero raises nothing; it yields infinite or NaN components.
        const float reciprocal = 1.0f / (m30 * v.x + m31 * v.y + m32 * v.z + m33);
        r.x *= reciprocal;
        r.y *= reciprocal;
        r.z *= reciprocal;
        return r;
    }

    // Leaves out the bottom row and the divide, so it is cheaper but gives the projected position
    // only for matrices whose bottom row is 0, 0, 0, 1.
    Vector3 MultiplyPoint3x4(const Vector3& v) const
    {
        return {m00 * v.x + m01 * v.y + m02 * v.z + m03, m10 * v.x + m11 * v.y + m12 * v.z + m13,
                m20 * v.x + m21 * v.y + m22 * v.z + m23};
    }

    // Ignores the translation column, as suits a direction. The result is not normalised: a
    // uniform scale of 2 doubles its length.
    Vector3 MultiplyVector(const Vector3& v) const
    {
        return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z};
    }

    // Only the diagonal is set, since the member defaults leave the rest zero. m33 must be 1 so
    // that w passes through unchanged and MultiplyPoint does not divide by zero.
    static Matrix4x4 Scale(const Vector3& v)
    {
        Matrix4x4 m;
        m.m00 = v.x;
        m.m11 = v.y;
        m.m22 = v.z;
        m.m33 = 1.0f;
        return m;
    }

    static Matrix4x4 zero() { return {}; }

    static Matrix4x4 identity()
    {
        Matrix4x4 m;
        m.m00 = 1.0f;
        m.m11 = 1.0f;
        m.m22 = 1.0f;
        m.m33 = 1.0f;
        return m;
    }

    // A singular matrix gives the zero matrix.
    static Matrix4x4 Inverse(const Matrix4x4& m);
    // The parameter is a non-const reference because its address is handed on as writable; Inverse
    // supplies a copy for it.
    static Matrix4x4 INTERNAL_CALL_Inverse(Matrix4x4& m);
    static Matrix4x4 Transpose(const Matrix4x4& m);
    static Matrix4x4 INTERNAL_CALL_Transpose(Matrix4x4& m);
    // False, with dest set to zero, for a singular matrix.
    static bool Invert(const Matrix4x4& inMatrix, Matrix4x4& dest);
    static bool INTERNAL_CALL_Invert(Matrix4x4& inMatrix, Matrix4x4& dest);
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
    static Matrix4x4 INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fov in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    // Nothing is cached: each use makes the internal call again, so keep the result when it is
    // needed more than once.
    Matrix4x4 inverse() const { return Inverse(*this); }

    Matrix4x4 transpose() const { return Transpose(*this); }

    // Every element within 1e-5 of the identity's.
    bool isIdentity() const;

    // Replaces all sixteen elements; nothing of the old matrix is kept.
    void SetTRS(const Vector3& pos, const Quaternion& q, const Vector3& s) { *this = TRS(pos, q, s); }

    int32_t GetHashCode() const;
    bool Equals(Managed::Object* other) const;
    Managed::String* ToString() const;
    Managed::String* ToString(Managed::String* format) const;
};

// The product applies rhs first: (lhs * rhs) * v equals lhs * (rhs * v). It is built in a local
// matrix, so assigning it back to one of the operands is fine.
inline Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    Matrix4x4 m;
    const float* a = &lhs.m00;
    const float* b = &rhs.m00;
    float* out = &m.m00;
    for (int32_t column = 0; column < 4; ++column)
    {
        for (int32_t row = 0; row < 4; ++row)
        {
            // Row of lhs times column of rhs. For row 0, column 1 this is out[4] = a[0] * b[4] +
            // a[4] * b[5] + a[8] * b[6] + a[12] * b[7].
            out[row + column * 4] = a[row] * b[column * 4] + a[row + 4] * b[1 + column * 4] +
                                    a[row + 8] * b[2 + column * 4] + a[row + 12] * b[3 + column * 4];
        }
    }
    return m;
}

// Full product without a divide: v.w = 1 brings in the translation column, v.w = 0 leaves it out,
// and the caller handles the resulting w.
inline Vector4 operator*(const Matrix4x4& lhs, const Vector4& v)
{
    return {lhs.m00 * v.x + lhs.m01 * v.y + lhs.m02 * v.z + lhs.m03 * v.w,
            lhs.m10 * v.x + lhs.m11 * v.y + lhs.m12 * v.z + lhs.m13 * v.w,
            lhs.m20 * v.x + lhs.m21 * v.y + lhs.m22 * v.z + lhs.m23 * v.w,
            lhs.m30 * v.x + lhs.m31 * v.y + lhs.m32 * v.z + lhs.m33 * v.w};
}

// Column by column with the tolerant Vector4 equality.
inline bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    // The tolerance applies to each column separately, not to the matrix as a whole. Being
    // tolerant, the relation is not transitive: a == b and b == c do not imply a == c.
    return lhs.GetColumn(0) == rhs.GetColumn(0) && lhs.GetColumn(1) == rhs.GetColumn(1) &&
           lhs.GetColumn(2) == rhs.GetColumn(2) && lhs.GetColumn(3) == rhs.GetColumn(3);
}

inline bool operator!=(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    return !(lhs == rhs);
}
} // namespace VorlaEngine
