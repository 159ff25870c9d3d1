#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class IndexBuffer;
class VertexFormat;

// One node of a terrain's level-of-detail quadtree: the patch's buffers, the one range drawn from
// them, its edge stitching, its place in the tree and this frame's choice for it.
struct HeightmapPatch
{
    enum Flags : uint32_t
    {
        // Drawn with the splat materials rather than the base map.
        kNear = 1,
        kVerticesStale = 2,
        kIndicesStale = 4,
    };

    enum State : int32_t
    {
        kUnused = 0,
        kSplit = 1,
        kDrawn = 2,
    };

    IndexBuffer* indexBuffer = nullptr;
    // The vertex buffer and its stride, as the patch buffers handed them out; no buffer for none.
    VertexStreamSource vertexBuffer;
    int32_t firstIndex = 0;
    int32_t baseVertex = 0;
    int32_t indexCount = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    // In the terrain's space and in the world.
    AABB localBounds;
    AABB worldBounds;
    // The sides drawn at full resolution (a clear bit is stitched to a coarser neighbour); selects
    // the index buffer. -1 until the patch is first drawn.
    int32_t edgeMask = -1;
    float error = 1.0f;
    int32_t state = kUnused;
    int32_t previousState = kUnused;
    int32_t x = 0;
    int32_t z = 0;
    int32_t level = 0;
    uint32_t flags = 0;
};

// What builds a terrain's patch buffers: the heightmap renderer of the terrain, and small sources
// in tests.
class HeightmapPatchBuffers
{
public:
    virtual ~HeightmapPatchBuffers() = default;

    // The shared index buffer of an edge mask, its index count in `indexCount`.
    virtual IndexBuffer* GetIndexBuffer(int32_t edgeMask, int32_t& indexCount) = 0;
    // A vertex buffer filled for patch (x, z) of `level`, its vertex count in `vertexCount`.
    virtual VertexStreamSource AcquireVertexBuffer(int32_t x, int32_t z, int32_t level, int32_t& vertexCount) = 0;
    // Takes a buffer from AcquireVertexBuffer back for reuse.
    virtual void ReleaseVertexBuffer(const VertexStreamSource& buffer) = 0;
    // The layout of every patch's vertices.
    virtual VertexFormat* GetVertexFormat() = 0;
};
