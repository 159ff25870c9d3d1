#pragma once

#include "Runtime/Core/Math/AABB.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

// One range of the index buffer. Submeshes tile the buffer in order: the first byte of submesh
// i + 1 is the first byte of submesh i plus 2 x its index count.
struct SubMesh
{
    int32_t topology = kMeshTopologyTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0; // smallest index used
    uint32_t vertexCount = 0; // highest index used - firstVertex + 1
    // Where the uploaded index data holds the triangle-list copy of a strip or quad submesh.
    uint32_t triangleListFirstByte = 0;
    uint32_t triangleListIndexCount = 0;
    AABB localAABB; // bounds of the vertices its indices reference
};

// Index `index` of a 16-bit index run, read without assuming alignment.
inline uint16_t ReadMeshIndex(const uint8_t* bytes, size_t index)
{
    uint16_t value;
    std::memcpy(&value, bytes + index * 2, sizeof(value));
    return value;
}

// The submesh's index count, cut to what an index buffer of `bufferBytes` holds.
inline uint32_t GetAvailableIndexCount(const SubMesh& submesh, size_t bufferBytes)
{
    if (submesh.firstByte >= bufferBytes)
    {
        return 0;
    }
    const size_t available = (bufferBytes - submesh.firstByte) / 2;
    return submesh.indexCount < available ? submesh.indexCount : uint32_t(available);
}

// The primitives `indexCount` indices make in the topology; 0 for an unknown topology.
uint32_t GetPrimitiveCount(int32_t topology, uint32_t indexCount);
