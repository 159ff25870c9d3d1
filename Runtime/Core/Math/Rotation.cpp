/*
 * Converts rotations between matrices, quaternions and Euler angles in radians, and builds them
 * from directions or by interpolation. Euler conversions share one order, z first, then x, then y,
 * so the two directions must change together. The quaternion routes to and from Euler angles and
 * look directions reuse the matrix code, and the vector helpers at the end supply perpendicular
 * and normalised vectors with fallbacks for degenerate input.
 */
#include "Runtime/Core/Math/Rotation.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;

// Adds or removes one turn at most, enough for asin and atan2 results. The 1e-4 tolerance leaves a
// tiny negative angle near 0 instead of throwing it to almost a full turn.
float WrapAngle(float angle)
{
    if (angle < -1e-4f)
    {
        return angle + kTwoPi;
    }
    if (angle > 6.2830853f)
    {
        return angle - kTwoPi;
    }
    return angle;
}
} // namespace

void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² - 1, so a positive one means |w| > 0.5 and the division by s
    // is well conditioned. Identity: trace 3, s = 2, w = 1.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // A NaN diagonal fails every comparison and keeps i = 0, so the indices stay in range.
        int i = m.Get(0, 0) < m.Get(1, 1) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
        {
            i = 2;
        }
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        // Starting from the largest diagonal entry keeps this root away from 0. A half-turn about
        // x has diagonal (1, -1, -1): i = 0, s = 2, so x = 1 and w = 0.
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float components[3];
        components[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        components[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        components[k] = (m.Get(k, i) + m.Get(i, k)) * s;
        q.x = components[0];
        q.y = components[1];
        q.z = components[2];
    }
    // A matrix that is slightly off orthonormal gives a quaternion slightly off unit length; this
    // removes the error.
    const float length = Magnitude(q);
    q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    Matrix3x3f rotation;
    rotation.SetFromMatrix4x4(m);
    Matrix3x3ToQuaternion(rotation, q);
}

// Expanded product qy * qx * qz of the three half-angle quaternions.
Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

// Writes euler in every case; false only says that x was snapped to a quarter turn up or down and
// that the split between y and z was lost.
bool Matrix3x3ToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    const float a = m.Get(1, 2);
    if (a < 0.999f && a > -0.999f)
    {
        euler.x = WrapAngle(std::asin(-a));
        euler.y = WrapAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        euler.z = WrapAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    // With x at 90 degrees, y and z turn about the same axis and the entries used above approach
    // 0. Only y - z can be recovered, so y takes it all and z is 0. The last branch does the same
    // with y + z.
    if (a <= -0.999f)
    {
        euler.x = 1.5707964f;
        euler.y = WrapAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        euler.z = 0.0f;
        return false;
    }
    // a >= 0.999, or NaN: NaN takes this branch and yields NaN angles without looping.
    euler.x = 4.712389f;
    euler.y = WrapAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    euler.z = 0.0f;
    return false;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    Matrix3x3ToEuler(m, euler);
    return euler;
}

// Needs a unit quaternion; any other length distorts the result.
Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v)
{
    // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& inB, float t)
{
    Quaternionf b = inB;
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0.0f)
    {
        d = -d;
        b = -b;
    }
    // Nearer than this, sin(angle) heads for 0 and rounding may push d above 1, where acos gives
    // NaN, so close inputs use a normalised linear blend.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float inverseSin = 1.0f / std::sin(angle);
        const float wa = std::sin((1.0f - t) * angle) * inverseSin;
        const float wb = std::sin(t * angle) * inverseSin;
        return a * wa + b * wb;
    }
    return Normalize(a + (b - a) * t);
}

float QuaternionAngle(const Quaternionf& a, const Quaternionf& b)
{
    // The dot product is the cosine of half the angle, hence the factor 2. fabs treats q and -q
    // alike, and the cap keeps rounding from taking acos out of its domain.
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}

// Columns become right, up and forward. On failure m is the identity if forward is too short or up
// is parallel to it, but is left untouched by the last check.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& m)
{
    const float length = Magnitude(forward);
    if (length < 1e-5f)
    {
        m.SetIdentity();
        return false;
    }
    const Vector3f f = forward / length;
    Vector3f r = Cross(up, f);
    const float rightLength = Magnitude(r);
    // May divide by 0; r and u are not used for the result until the length test below has passed.
    r = r / rightLength;
    const Vector3f u = Cross(f, r);
    if (rightLength < 1e-5f)
    {
        m.SetIdentity();
        return false;
    }
    // Also catches non-finite input, whose NaNs fail the comparison.
    if (!(std::fabs(SqrMagnitude(u) - 1.0f) <= 1e-6f))
    {
        return false;
    }
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) = r[row];
        m.Get(row, 1) = u[row];
        m.Get(row, 2) = f[row];
    }
    return true;
}

// On false q keeps its old value, even where the matrix fell back to identity.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
    {
        return false;
    }
    Matrix3x3ToQuaternion(m, q);
    return true;
}

namespace
{
// Moller and Hughes (1999): the row-major rotation taking unit `from` to unit `to`.
void BuildFromToRotation(const Vector3f& from, const Vector3f& to, float mtx[3][3])
{
    const float e = Dot(from, to);
    if (e > 0.999999f)
    {
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                mtx[r][c] = r == c ? 1.0f : 0.0f;
            }
        }
        return;
    }
    if (e < -0.999999f)
    {
        // Nearly opposite: a half-turn about an axis perpendicular to `from`.
        Vector3f p(0.0f, from.z, -from.y);
        // `from` lies almost along x, so the first candidate is nearly zero and cannot be
        // normalised.
        if (SqrMagnitude(p) < 1e-6f)
        {
            p = Vector3f(-from.z, 0.0f, from.x);
        }
        p = Normalize(p);
        const Vector3f v = Cross(p, from);
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                // v, `from` and p are orthonormal; this matrix keeps v and negates the other two,
                // so `from` lands on exactly -`from`.
                mtx[r][c] = v[r] * v[c] - from[r] * from[c] - p[r] * p[c];
            }
        }
        return;
    }
    const Vector3f v = Cross(from, to);
    // For unit inputs Dot(v, v) is 1 - e², so h equals 1 / (1 + e), which blows up near e = -1;
    // that is why opposite vectors are handled earlier.
    const float h = (1.0f - e) / Dot(v, v);
    mtx[0][0] = e + h * v.x * v.x;
    mtx[0][1] = h * v.x * v.y - v.z;
    mtx[0][2] = h * v.x * v.z + v.y;
    mtx[1][0] = h * v.x * v.y + v.z;
    mtx[1][1] = e + h * v.y * v.y;
    mtx[1][2] = h * v.y * v.z - v.x;
    mtx[2][0] = h * v.x * v.z - v.y;
    mtx[2][1] = h * v.y * v.z + v.x;
    mtx[2][2] = e + h * v.z * v.z;
}
} // namespace

// Both vectors must already be unit length; nothing here normalises them.
Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    BuildFromToRotation(from, to, mtx);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            Get(r, c) = mtx[r][c];
        }
    }
    return *this;
}

Vector3f AnyPerpendicular(const Vector3f& n)
{
    // For unit n the chosen pair of squares sums to at least about 0.5, so the root is never near
    // 0. (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return {0.0f, -n.z * k, n.y * k};
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return {-n.y * k, n.x * k, 0.0f};
}

void OrthonormalizePair(Vector3f& a, Vector3f& b)
{
    const float aLength = Magnitude(a);
    a = aLength > 1e-5f ? a / aLength : Vector3f(1.0f, 0.0f, 0.0f);
    // a must be unit by now for this to remove b's whole component along it. a = (2, 0, 0), b =
    // (1, 1, 0) end as (1, 0, 0) and (0, 1, 0).
    b = b - a * Dot(a, b);
    const float bLength = Magnitude(b);
    b = bLength < 1e-5f ? AnyPerpendicular(a) : b / bLength;
}

Vector3f NormalizeWithInverseLength(const Vector3f& input, float& inverseLength)
{
    Vector3f v = input;
    for (int i = 0; i < 3; ++i)
    {
        // Components this small count as 0, so the inverse length is that of the flushed vector.
        if (std::fabs(v[i]) <= 1e-5f)
        {
            v[i] = 0.0f;
        }
    }
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    int pivot;
    if (ax < ay)
    {
        pivot = ay >= az ? 1 : 2;
    }
    else
    {
        pivot = ax >= az ? 0 : 2;
    }
    // P is the pivot's magnitude, so the other components keep their signs.
    const float p = std::fabs(v[pivot]);
    // An all-zero vector always selects pivot 0, so the other pivots need no test.
    if (pivot == 0 && p == 0.0f)
    {
        inverseLength = 0.0f;
        return {0.0f, 1.0f, 0.0f};
    }
    const int ia = (pivot + 1) % 3;
    const int ib = (pivot + 2) % 3;
    // Dividing by the largest component keeps the squares from overflowing or vanishing. (3, 0,
    // 4): p = 4, ratios 0.75 and 0, s = 0.8, result (0.6, 0, 0.8), inverse length 0.2.
    const double ra = static_cast<double>(v[ia]) / p;
    const double rb = static_cast<double>(v[ib]) / p;
    const float s = static_cast<float>(1.0 / std::sqrt(ra * ra + rb * rb + 1.0));
    Vector3f result;
    result[pivot] = v[pivot] < 0.0f ? -s : s;
    result[ia] = (v[ia] / p) * s;
    result[ib] = (v[ib] / p) * s;
    inverseLength = s / p;
    return result;
}
