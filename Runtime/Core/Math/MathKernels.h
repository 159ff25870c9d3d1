#pragma once

// Vectorised kernels for the loops that dominate per-frame arithmetic: 4x4 matrix copies and
// products (also over bone palettes), packed vertex transforms for batching, sprite vertices and
// skinning. They work on raw memory with byte strides and process at least one element: counts of
// 0 and empty ranges are not passed. No byte after the last output element is written.
// Each kernel has a scalar twin in ScalarReference, computed in the same order.

#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

struct BoneInfluence2
{
    float weight0;
    float weight1;
    uint32_t index0;
    uint32_t index1;
};

struct BoneInfluence
{
    float weight[4];
    uint32_t boneIndex[4];
};

void CopyMatrix4x4(const float* source, float* destination);
// Source and destination may be the same matrix.
void TransposeMatrix4x4(const float* source, float* destination);
// out = a * b; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base * a[i] * b[i]; out may be the a array.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count);

// Writes per vertex: position, [normal read at input byte 12], the extra bytes copied from
// `extraStart`, [tangent (x, y, z transformed, w copied) from `tangentStart`]. Extra data and
// tangents advance by the input stride.
using TransformVerticesFunction = void (*)(const void* inStart, const void* inEnd, const void* extraStart,
                                           const Matrix4x4f& matrix, void* outStart, int inStride,
                                           const void* tangentStart);
// Groups of six: position; position and normal; position, normal and tangent. Within a group the
// index is the number of extra bytes / 4 (0..20 bytes).
constexpr int kVertexTransformKernelGroupSize = 6;
extern const TransformVerticesFunction VertexTransformKernelTable[18];

// Input vertices of 20 bytes (position, uv). Output: position, [normal], colour, uv, [tangent]; the
// normal is the negated third column of the matrix, the tangent the first column with w = -1.
using TransformSpriteVerticesFunction = void (*)(const void* inStart, const void* inEnd, const Matrix4x4f& matrix,
                                                 void* outStart, uint32_t color);
void TransformSpriteVertices(const void* inStart, const void* inEnd, const Matrix4x4f& matrix, void* outStart,
                             uint32_t color);
void TransformSpriteVerticesNormal(const void* inStart, const void* inEnd, const Matrix4x4f& matrix, void* outStart,
                                   uint32_t color);
void TransformSpriteVerticesNormalTangent(const void* inStart, const void* inEnd, const Matrix4x4f& matrix,
                                          void* outStart, uint32_t color);

// Input and output share the packed layout position [, normal [, tangent]]. Influences are one
// uint32 bone index, a BoneInfluence2 or a BoneInfluence per vertex; weights are used as given.
using SkinVerticesFunction = void (*)(const Matrix4x4f* bones, const void* inStart, const void* inEnd,
                                      const void* influences, void* outStart);
// Indexed [influences 1, 2, 4 -> 0, 1, 2][channels: position, +normal, +tangent].
extern const SkinVerticesFunction SkinVerticesKernelTable[3][3];

namespace ScalarReference
{
void CopyMatrix4x4(const float* source, float* destination);
void TransposeMatrix4x4(const float* source, float* destination);
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count);
extern const TransformVerticesFunction VertexTransformKernelTable[18];
extern const TransformSpriteVerticesFunction SpriteKernelTable[3];
extern const SkinVerticesFunction SkinVerticesKernelTable[3][3];
} // namespace ScalarReference

// Plain versions of the sprite routines in the same order as ScalarReference::SpriteKernelTable.
extern const TransformSpriteVerticesFunction SpriteKernelTable[3];
