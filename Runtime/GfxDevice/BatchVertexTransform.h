#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct Matrix4x4f;

// Vertex channel component formats: 0 float, 1 half, 2 unsigned byte (four components), 3 signed
// byte, 4 unsigned int.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatHalf = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    kChannelFormatUInt32 = 4,
};

// Flags bit 4 of a batched mesh (a non-uniform scale): normals and tangents are transformed by the
// inverse transpose of the matrix's 3x3 part instead of the part itself. They are never
// renormalised; the shaders that read them normalise.
constexpr uint32_t kBatchInverseTransposeNormals = 1u << 4;

// The matrix whose MultiplyVector3 transforms normals and tangents under `flags`.
void GetBatchNormalMatrix(const Matrix4x4f& matrix, uint32_t flags, Matrix4x4f& out);

// Bytes per component; 0 for an unknown format.
int32_t GetChannelFormatSize(uint8_t format);

// The layout the batching defaults give each channel: position and normal three floats, colour
// four bytes, texture coordinates two floats, tangent four floats.
const VertexChannelLayout& GetDefaultBatchChannelLayout();

// Packs the channels of `availableMask` (formats from `source`) and of `extraMask` that the source
// lacks (formats from `defaults`) one after another in channel order in stream 0; answers the
// stride. Channels of neither mask are left empty.
uint32_t BuildBatchChannelLayout(uint32_t availableMask, const VertexChannelLayout& source, uint32_t extraMask,
                                 const VertexChannelLayout& defaults, VertexChannelLayout& out);

// Writes per vertex, packed: the transformed position, the transformed normal (normalOffset >= 0),
// copySize bytes from copyBlock, the transformed tangent with its w copied (tangentOffset >= 0).
// Normal and tangent are read at their offsets from each source position; source vertices are
// `stride` apart, copied blocks `copyStride` apart. See kBatchInverseTransposeNormals for the flags.
// The vectorised kernels do the work when the copied block is under 24 bytes, lies in the source
// vertex (or is absent) and the flags are 0; a tangent without a normal takes the plain loop.
void TransformVerticesForBatch(void* destination, const Matrix4x4f& matrix, int32_t count, const void* positions,
                               int32_t normalOffset, int32_t tangentOffset, int32_t stride, const void* copyBlock,
                               int32_t copySize, int32_t copyStride, uint32_t flags);

// Vertices already in the batch layout (position, [normal], other channels, [tangent] last):
// copies `byteCount` bytes of them and transforms position, normal and tangent on the way.
void TransformRawVerticesForBatch(void* destination, const Matrix4x4f& matrix, size_t byteCount, const void* source,
                                  int32_t stride, bool withNormals, bool withTangents);
