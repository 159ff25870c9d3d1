#pragma once

// Conversions between unit quaternions, rotation matrices and Euler angles, and the look and
// from-to rotations. Euler angles are radians applied z first, then x, then y (R = Ry * Rx * Rz).

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct Matrix3x3f;
struct Matrix4x4f;

// Always returns a normalised quaternion.
void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& q);

Quaternionf EulerToQuaternion(const Vector3f& euler);
// Angles land in [-1e-4, 2 pi); false in the two gimbal cases (the angles are written anyway).
bool Matrix3x3ToEuler(const Matrix3x3f& m, Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);

// q v q* of a unit quaternion.
Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v);

// Shorter-arc slerp; t is not clamped.
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);
float QuaternionAngle(const Quaternionf& a, const Quaternionf& b);

// Maps +z to forward and +y to the re-orthogonalised up. False (identity written) for a zero forward
// or up parallel to forward; false with nothing written for a non-orthonormal result.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& m);
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& q);

void OrthonormalizePair(Vector3f& a, Vector3f& b);
Vector3f AnyPerpendicular(const Vector3f& unitNormal);
// Normalises without overflow or underflow in the squares; (0, 1, 0) and 0 for the zero vector.
Vector3f NormalizeWithInverseLength(const Vector3f& v, float& inverseLength);
