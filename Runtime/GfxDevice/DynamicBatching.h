#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct Matrix4x4f;

// Limits of dynamic and static batching.
constexpr int32_t kDynamicBatchMaxMeshVertices = 300;
constexpr int32_t kDynamicBatchMaxMeshAttributes = 900;
constexpr int32_t kDynamicBatchMaxFirstIndices = 31999;
constexpr int32_t kDynamicBatchVertexLimit = 65536; // the vertex total stays below it
constexpr int32_t kDynamicBatchMaxIndices = 32000;
constexpr int32_t kStaticBatchMaxIndices = 49152;
constexpr int kBatchMaxVertexStreams = 4;

// A mesh's shared vertex data as batching reads it: per channel its stream, offset, format and
// dimension (dimension 0: the mesh lacks the channel) and the streams' memory.
struct VertexBufferData
{
    VertexChannelLayout channels;
    const uint8_t* streams[kBatchMaxVertexStreams] = {};
    uint32_t strides[kBatchMaxVertexStreams] = {};
    int32_t vertexCount = 0;

    uint32_t GetAvailableChannels() const;
};

// A sprite mesh vertex.
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};

static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are packed");

// A small template mesh of instance batching (a billboard outline): its vertices and triangle list.
struct BatchInstanceTemplate
{
    int32_t vertexCount = 0;
    const Vector2f* vertices = nullptr;
    int32_t indexCount = 0;
    const uint16_t* indices = nullptr;
};

// One instance: eight 32-bit values whose meaning belongs to the instance writer (for billboards:
// position, template number in the top byte of the fourth value, scales, angle, fourth value).
struct BatchInstanceData
{
    uint32_t values[8];
};

// Where an instance writer writes: the open batch's next vertex and index, the vertex number the
// first written vertex gets, and what room is left. The writer reports what it wrote.
struct BatchInstanceOutput
{
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    int32_t firstVertex = 0;
    int32_t vertexRoom = 0;
    int32_t indexRoom = 0;
    int32_t verticesWritten = 0;
    int32_t indicesWritten = 0;
};

// Writes instances into a dynamic batch; false (and nothing written) when they do not fit. The
// billboard batching sets it; without one, DynamicBatchInstances appends nothing.
using BatchInstanceWriter = bool (*)(BatchInstanceOutput& output, const BatchInstanceTemplate* const* templates,
                                     int32_t templateCount, const BatchInstanceData* instances, int32_t instanceCount);
void SetBatchInstanceWriter(BatchInstanceWriter writer);
BatchInstanceWriter GetBatchInstanceWriter();

// Copies `count` indices offset by (verticesInBatch - sourceFirstVertex). A strip after others in
// the batch is joined by repeating the previous index and its own first one, and a strip of odd
// length repeats its last index so the next keeps its winding. Answers the indices written.
int32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, int32_t count, int32_t sourceFirstVertex,
                         int32_t verticesInBatch, bool strip);

// The byte size of a sprite vertex under a channel mask: position, colour and uv, 12 more with
// the normal (bit 1) and 16 more with the tangent (bit 7).
uint32_t GetSpriteVertexStride(uint32_t channelMask);
// Writes sprite vertices in channel order: position by the matrix, [normal: minus the matrix's
// third column], the packed colour, uv, [tangent: the first column, w -1]. The tangent is written
// whenever bit 7 is set, with or without the normal, so every vertex fills the stride its
// declaration has. False, nothing written, when `stride` is not the mask's.
bool WriteSpriteVertices(void* out, const Matrix4x4f& matrix, const SpriteVertex* vertices, int32_t vertexCount,
                         uint32_t channelMask, uint32_t stride, uint32_t color);
