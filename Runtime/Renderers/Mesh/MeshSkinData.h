#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/SharedString.h"

#include <cstdint>
#include <vector>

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

    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;
};
