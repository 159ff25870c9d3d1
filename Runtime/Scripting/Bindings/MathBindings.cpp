// Internal calls of the script side's math value types: Quaternion, Matrix4x4 and Bounds. Values
// arrive by the address of the script-side value, whose layout is the native record's.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <cmath>

namespace
{
// Three outcomes in order: the full look rotation, a rotation that only honours forward, then
// identity with a logged message. Forward (0, 5, 0) with upwards (0, 1, 0) takes the second: its
// length 5 passes the test and +Z is turned onto (0, 1, 0).
Quaternionf Quaternion_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
    if (LookRotationToQuaternion(*forward, *upwards, q))
    {
        return q;
    }
    // The length is tested before Normalize, which would have to divide by it. A forward of length
    // 1e-6 falls through to the report and the identity result.
    if (Magnitude(*forward) > 1e-5f)
    {
        // Forward parallel to upwards: still look along forward, with any roll.
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), Normalize(*forward));
        Matrix3x3ToQuaternion(m, q);
        return q;
    }
    ReportMessage("Look rotation viewing vector is zero", 0, "", 0, kReportLog, 0);
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

// The conjugate, not normalised: the script side keeps rotations unit length.
Quaternionf Quaternion_Inverse(const Quaternionf* rotation)
{
    return Conjugate(*rotation);
}

// The angles go on exactly as they arrive; no unit conversion happens at this level.
Quaternionf Quaternion_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

// A matrix that cannot be inverted gives the all-zero matrix, and no message or exception tells
// the script. Matrix4x4_Invert is the call that reports success.
Matrix4x4f Matrix4x4_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f out = *m;
    if (!InvertMatrix4x4Full(*m, out))
    {
        // Overwrites whatever the failed inversion left in the output, so the failure result does
        // not depend on how far it got.
        out.SetZero();
    }
    return out;
}

// Transposes a copy, because the argument is the script's own value and must stay as it is.
Matrix4x4f Matrix4x4_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f out = *m;
    out.Transpose();
    return out;
}

// Writes straight into the caller's matrix and returns the success flag. On failure there is no
// zeroing step here, unlike in Matrix4x4_Inverse, so callers should go by the flag and not by the
// contents of dest.
bool Matrix4x4_Invert(const Matrix4x4f* in, Matrix4x4f* dest)
{
    return InvertMatrix4x4Full(*in, *dest);
}

// Compares element by element with an absolute tolerance of 1e-5 and stops at the first mismatch.
// A diagonal element of 1.000005 still counts as identity, one of 1.0001 does not.
bool Matrix4x4_get_isIdentity(const Matrix4x4f* self)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            const float identity = row == column ? 1.0f : 0.0f;
            // Written so that NaN is not identity.
            if (!(std::fabs(self->Get(row, column) - identity) <= 1e-5f))
            {
                return false;
            }
        }
    }
    return true;
}

Matrix4x4f Matrix4x4_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f m;
    m.SetTRS(*position, *rotation, *scale);
    return m;
}

Matrix4x4f Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, zNear, zFar);
    return m;
}

Matrix4x4f Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}

bool Bounds_Contains(const AABB* bounds, const Vector3f* point)
{
    return bounds->Contains(*point);
}

float Bounds_SqrDistance(const AABB* bounds, const Vector3f* point)
{
    return SqrDistancePointAABB(*point, *bounds);
}

// The distance is written only on a hit; after a miss the caller's variable keeps its old value.
// The exit distance is computed because the intersection test returns both, and is then dropped.
bool Bounds_IntersectRay(const Ray* ray, const AABB* bounds, float* distance)
{
    float entry = 0.0f;
    float exit = 0.0f;
    if (!IntersectRayAABB(*ray, *bounds, entry, exit))
    {
        return false;
    }
    *distance = entry;
    return true;
}

Vector3f Bounds_GetClosestPoint(const AABB* bounds, const Vector3f* point)
{
    // ClosestPoint also hands back a squared distance, which this call has no use for.
    float sqrDistance = 0.0f;
    return bounds->ClosestPoint(*point, sqrDistance);
}

// Each object pairs a script-side method name with its function when it is constructed during
// static initialisation, which is why nothing else in the file refers to these functions. The
// string and the parameter list both have to agree with the script-side declaration.
InternalCallRegistration s_LookRotation("VorlaEngine.Quaternion::INTERNAL_CALL_LookRotation", &Quaternion_LookRotation);
InternalCallRegistration s_QuaternionInverse("VorlaEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_Inverse);
InternalCallRegistration s_FromEulerRad("VorlaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                                        &Quaternion_FromEulerRad);
InternalCallRegistration s_MatrixInverse("VorlaEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4_Inverse);
InternalCallRegistration s_MatrixTranspose("VorlaEngine.Matrix4x4::INTERNAL_CALL_Transpose", &Matrix4x4_Transpose);
InternalCallRegistration s_MatrixInvert("VorlaEngine.Matrix4x4::INTERNAL_CALL_Invert", &Matrix4x4_Invert);
InternalCallRegistration s_MatrixIsIdentity("VorlaEngine.Matrix4x4::get_isIdentity", &Matrix4x4_get_isIdentity);
InternalCallRegistration s_MatrixTRS("VorlaEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_TRS);
// The two projection calls take nothing but floats, passed by value, and their names carry no
// INTERNAL_CALL_ prefix.
InternalCallRegistration s_MatrixOrtho("VorlaEngine.Matrix4x4::Ortho", &Matrix4x4_Ortho);
InternalCallRegistration s_MatrixPerspective("VorlaEngine.Matrix4x4::Perspective", &Matrix4x4_Perspective);
InternalCallRegistration s_BoundsContains("VorlaEngine.Bounds::INTERNAL_CALL_Internal_Contains", &Bounds_Contains);
InternalCallRegistration s_BoundsSqrDistance("VorlaEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
                                             &Bounds_SqrDistance);
InternalCallRegistration s_BoundsIntersectRay("VorlaEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
                                              &Bounds_IntersectRay);
InternalCallRegistration s_BoundsClosestPoint("VorlaEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint",
                                              &Bounds_GetClosestPoint);
} // namespace
