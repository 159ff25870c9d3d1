#pragma once

// Geometry the solver and the precompute share: rays against rectangles and the directions of
// cube-map texels.
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

namespace VorlaGI
{
// How far shadow and visibility rays start off their surface.
constexpr float kRayOffset = 1e-4f;

// The ray origin + t * direction meets the parallelogram corner + a * edgeU + b * edgeV
// (a, b in [0, 1]) at some t in (tMin, tMax); `t` receives it and `facing` whether the ray met
// the side that cross(edgeU, edgeV) points to.
bool RayHitsParallelogram(const Vector3f& origin, const Vector3f& direction, const Vector3f& corner,
                          const Vector3f& edgeU, const Vector3f& edgeV, float tMin, float tMax, float* t, bool* facing);

// The unit direction through the centre of a texel of an environment or cube-map face, faces
// ordered +X, -X, +Y, -Y, +Z, -Z, row 0 at the face's top; `solidAngle` receives the texel's.
Vector3f CubeTexelDirection(int32_t face, int32_t row, int32_t column, int32_t resolution, float* solidAngle);

// The face and texel a direction falls into.
void CubeTexelOfDirection(const Vector3f& direction, int32_t resolution, int32_t* face, int32_t* row, int32_t* column);

inline Vector3f ToVector(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}
} // namespace VorlaGI
