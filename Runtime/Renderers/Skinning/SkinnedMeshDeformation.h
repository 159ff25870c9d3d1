#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/JobQueue.h"

#include <cstdint>
#include <string_view>

struct BlendShapeData;
class SharedMeshData;
class VertexBuffer;

// One deformation of a mesh's first vertex stream: blend shapes first, then a weighted blend of up
// to four bone matrices per vertex. The record, its bone matrices and its blend-shape weights live
// in one 64-byte-aligned block made by CreateSkinMeshInfo.
struct SkinMeshInfo
{
    // Set when the job runs (the device writes the mapped buffer address here); becomes `output`.
    void* outputOverride;
    int32_t bonesPerVertex; // 1, 2 or 4
    // Per vertex: one int32 index (1 bone); w0, w1, i0, i1 (2 bones); w0..w3, i0..i3 (4 bones).
    const void* influences;
    int32_t boneCount; // 0: no skinning
    const void* input;
    void* output;
    int32_t inStride;
    int32_t outStride;
    int32_t normalOffset;
    int32_t tangentOffset;
    bool hasNormals;
    bool hasTangents;
    int32_t vertexCount;
    // Into the block; null without bones unless a caller points it at the room kept for one matrix,
    // which then scales the positions of an unskinned copy.
    Matrix4x4f* boneMatrices;
    float* blendShapeWeights;
    int32_t blendShapeCount;
    const BlendShapeData* blendShapes;
    JobBatchHandle jobFence;
    // Held for the record's life so that the mesh may change meanwhile.
    SharedMeshData* sharedVertexData;

    // What the renderer's skinning keeps beside the deformation.
    bool skinOnGPU;
    uint32_t channelMask;
    VertexBuffer* skinBuffer;
};

// The renderer's skinning passes call the record by this name; one type.
using SkinningJob = SkinMeshInfo;

// Zeroed, with room for `boneCount` matrices (one when both counts are 0) and the weights.
SkinMeshInfo* CreateSkinMeshInfo(int32_t boneCount, int32_t blendShapeCount);
// The room after the record where the first matrix goes (there even with no bones).
Matrix4x4f* GetSkinMeshInfoMatrixRoom(SkinMeshInfo& info);
// Waits for the job fence, drops the shared vertex data and frees the block; null is ignored.
void DeleteSkinMeshInfo(SkinMeshInfo* info);
void DeformSkinnedMesh(SkinMeshInfo& info);
// The job-queue entry: output override, deformation, then DeleteSkinMeshInfo.
void DeformSkinnedMeshJob(void* info);

// The nine plain kernels for any input and output stride: bones per vertex 1, 2 or 4, with
// positions only, with normals, or with normals and tangents.
void SkinVerticesPlain(const SkinMeshInfo& info, const void* input);
// The core's vectorised kernels when the layout is the packed one they read; false otherwise
// (tangents without normals, other strides or offsets).
bool SkinVerticesVectorised(const SkinMeshInfo& info, const void* input);
// out[i] = base x bones[i] x bindPoses[i] through the core's vectorised kernel.
void MultiplySkinPoses(const Matrix4x4f& base, const Matrix4x4f* bones, const Matrix4x4f* bindPoses, Matrix4x4f* out,
                       int32_t count);
// Adds the weighted frames of every active channel to `vertices` (a copy of the input).
void ApplyBlendShapes(const SkinMeshInfo& info, void* vertices);

// Channel look-ups over a mesh's blend shapes.
std::string_view GetBlendShapeChannelName(const BlendShapeData& shapes, int32_t index);
int32_t FindBlendShapeChannelByName(const BlendShapeData& shapes, std::string_view name);
int32_t FindBlendShapeChannelByNameHash(const BlendShapeData& shapes, uint32_t nameHash);
