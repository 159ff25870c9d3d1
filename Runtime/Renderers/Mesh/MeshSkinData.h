#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/SharedString.h"

#include <cstdint>
#include <vector>

struct Matrix4x4f;
struct MinMaxAABB;

// The bone weights of one vertex.
struct BoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};
};

// One vertex a blend shape moves, with its deltas.
struct BlendShapeVertex
{
    Vector3f vertex;    // position delta
    Vector3f normal;    // normal delta
    Vector3f tangent;   // tangent delta
    uint32_t index = 0; // the mesh vertex it moves
};

// One frame of a blend-shape channel: a run of `vertices`.
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

// A named channel: a run of `shapes` (its frames).
struct MeshBlendShapeChannel
{
    SharedString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    explicit BlendShapeData(MemLabelIdentifier label = kMemGeometry)
        : vertices(label)
        , shapes(label)
        , fullWeights(label)
    {
    }

    // Empties all four arrays.
    void Clear();
    // The index of the first channel with that name hash, or -1.
    int32_t FindChannelByNameHash(uint32_t nameHash) const;

    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;
};

// Extends each bone's box (in bone space, one per bind pose) by the positions of the vertices it
// weights above 0, each position also moved by every blend-shape delta naming its vertex.
// Blend-shape entries naming a vertex at or past `vertexCount` are skipped.
void ComputeBoneBounds(const Matrix4x4f* bindPoses, uint32_t boneCount, const Vector3f* positions,
                       const BoneInfluence* weights, uint32_t vertexCount, const BlendShapeData& shapes,
                       MinMaxAABB* bounds);
