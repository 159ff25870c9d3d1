/*
 * Deforms mesh vertices on the processor, first adding weighted blend-shape deltas and then moving
 * each vertex by the blend of its bone matrices. CreateSkinMeshInfo makes the record that carries
 * the pointers, strides and counts, DeformSkinnedMesh runs the passes from it and
 * DeleteSkinMeshInfo ends it; DeformSkinnedMeshJob does the last two for the job queue. Blend
 * shapes work on a temporary copy, which then serves as the input for skinning. The kernels here
 * are the fallback for layouts that the vectorised ones decline.
 */
#include "Runtime/Renderers/Skinning/SkinnedMeshDeformation.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Renderers/Mesh/MeshSkinData.h"
#include "Runtime/Renderers/Mesh/SharedMeshData.h"

#include <cstring>
#include <new>

namespace
{
constexpr size_t kSkinInfoAlignment = 64;
// Tested against a channel's weight and again against a single frame's share. Negative weights
// fail the same test and have no effect.
constexpr float kBlendShapeWeightEpsilon = 0.0001f;

// Rounds up to a multiple of 16, so that the matrices behind the record start on a 16-byte
// boundary; 150 bytes would become 160.
size_t SkinInfoHeaderSize()
{
    return (sizeof(SkinMeshInfo) + 15) & ~size_t(15);
}

// The 3x4 blend of a vertex's bone matrices, columns 0..3 (x, y, z, translation).
struct SkinBlendMatrix
{
    float m[12];
};

// Adds the weighted top three rows of a bone matrix and drops the fourth. The source has four
// floats per column and the blend three, so column 3, row 1 goes from m_Data[13] to m[10].
void SkinAccumulate(SkinBlendMatrix& out, const Matrix4x4f& bone, float weight)
{
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
        {
            out.m[column * 3 + row] += weight * bone.m_Data[column * 4 + row];
        }
    }
}

// Builds one vertex's blend from its packed influence, copying with memcpy so that the data needs
// no alignment. A single bone has no stored weight and counts as 1. Weights are not normalised
// here and indices are used as they come, so the caller must supply weights that add up to 1 and
// indices below the bone count.
template <int kBones>
void SkinBlend(const Matrix4x4f* bones, const char* influence, SkinBlendMatrix& out)
{
    std::memset(out.m, 0, sizeof(out.m));
    if constexpr (kBones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        SkinAccumulate(out, bones[index], 1.0f);
    }
    else
    {
        float weights[kBones];
        int32_t indices[kBones];
        std::memcpy(weights, influence, sizeof(weights));
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
        for (int i = 0; i < kBones; ++i)
        {
            SkinAccumulate(out, bones[indices[i]], weights[i]);
        }
    }
}

// Points get the translation column; normals and tangents are directions and leave it out. The
// result is not brought back to unit length, so a scaling bone changes the length of a normal.
void SkinTransform(const SkinBlendMatrix& b, const float* v, float* out, bool point)
{
    for (int row = 0; row < 3; ++row)
    {
        float value = b.m[row] * v[0] + b.m[3 + row] * v[1] + b.m[6 + row] * v[2];
        out[row] = point ? value + b.m[9 + row] : value;
    }
}

template <int kBones, bool kNormal, bool kTangent>
void SkinPlainKernel(const SkinMeshInfo& info, const void* input)
{
    // One bone takes 4 bytes for its index, two take 16 and four take 32, a float and an int32 for
    // each bone.
    constexpr size_t kInfluenceSize = kBones == 1 ? 4 : 8 * kBones;
    const char* in = static_cast<const char*>(input);
    const char* influence = static_cast<const char*>(info.influences);
    char* out = static_cast<char*>(info.output);
    for (int32_t i = 0; i < info.vertexCount; ++i)
    {
        SkinBlendMatrix b;
        SkinBlend<kBones>(info.boneMatrices, influence, b);
        float v[4], result[3];
        std::memcpy(v, in, 12);
        SkinTransform(b, v, result, true);
        std::memcpy(out, result, 12);
        if constexpr (kNormal)
        {
            std::memcpy(v, in + info.normalOffset, 12);
            SkinTransform(b, v, result, false);
            std::memcpy(out + info.normalOffset, result, 12);
        }
        if constexpr (kTangent)
        {
            std::memcpy(v, in + info.tangentOffset, 16);
            SkinTransform(b, v, result, false);
            std::memcpy(out + info.tangentOffset, result, 12);
            // The tangent's fourth float is no part of the direction, so it is copied without
            // change.
            std::memcpy(out + info.tangentOffset + 12, &v[3], 4);
        }
        in += info.inStride;
        out += info.outStride;
        influence += kInfluenceSize;
    }
}

using SkinPlainFunction = void (*)(const SkinMeshInfo&, const void*);

// [bones 1, 2, 4][positions; + normals; + normals and tangents]
const SkinPlainFunction kSkinPlainKernels[3][3] = {
    {&SkinPlainKernel<1, false, false>, &SkinPlainKernel<1, true, false>, &SkinPlainKernel<1, true, true>},
    {&SkinPlainKernel<2, false, false>, &SkinPlainKernel<2, true, false>, &SkinPlainKernel<2, true, true>},
    {&SkinPlainKernel<4, false, false>, &SkinPlainKernel<4, true, false>, &SkinPlainKernel<4, true, true>},
};

// A tangent without a normal is skinned alone: the nine kernels have no such column, so the
// tangent goes through the position-only kernel's matrix here.
template <int kBones>
void SkinTangentsOnly(const SkinMeshInfo& info, const void* input)
{
    constexpr size_t kInfluenceSize = kBones == 1 ? 4 : 8 * kBones;
    const char* in = static_cast<const char*>(input);
    const char* influence = static_cast<const char*>(info.influences);
    char* out = static_cast<char*>(info.output);
    for (int32_t i = 0; i < info.vertexCount; ++i)
    {
        SkinBlendMatrix b;
        SkinBlend<kBones>(info.boneMatrices, influence, b);
        float v[4], result[3];
        std::memcpy(v, in + info.tangentOffset, 16);
        SkinTransform(b, v, result, false);
        std::memcpy(out + info.tangentOffset, result, 12);
        std::memcpy(out + info.tangentOffset + 12, &v[3], 4);
        in += info.inStride;
        out += info.outStride;
        influence += kInfluenceSize;
    }
}

// Gives the first index of the kernel table: 0 for one bone, 1 for two, 2 for four.
int SkinBonesColumn(int32_t bonesPerVertex)
{
    return bonesPerVertex >= 4 ? 2 : bonesPerVertex == 2 ? 1 : 0;
}

void ApplyBlendShapeFrame(const SkinMeshInfo& info, const BlendShapeData& shapes, int32_t frame, float weight,
                          char* vertices)
{
    if (weight <= kBlendShapeWeightEpsilon)
    {
        return;
    }
    // The share is capped at 1: a single frame with full weight 100 and a channel weight of 150
    // would give 1.5 and is applied as 1.
    weight = weight < 1.0f ? weight : 1.0f;
    const MeshBlendShape& shape = shapes.shapes[size_t(frame)];
    // Comparing with the room left after firstVertex avoids a sum that could wrap round. A frame
    // that reaches past the array is skipped whole.
    if (shape.firstVertex > shapes.vertices.size() || shape.vertexCount > shapes.vertices.size() - shape.firstVertex)
    {
        return;
    }
    const bool normals = info.hasNormals && shape.hasNormals;
    // Tangent deltas depend on the normal deltas being applied as well, so a mesh with tangents
    // but no normals gets only its positions changed.
    const bool tangents = normals && info.hasTangents && shape.hasTangents;
    for (uint32_t i = 0; i < shape.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = shapes.vertices[shape.firstVertex + i];
        // A mesh whose vertices were shrunk keeps frame entries past its vertices.
        if (delta.index >= uint32_t(info.vertexCount))
        {
            continue;
        }
        char* vertex = vertices + size_t(delta.index) * size_t(info.inStride);
        const auto add = [weight](char* at, const Vector3f& d)
        {
            float v[3];
            std::memcpy(v, at, 12);
            v[0] += weight * d.x;
            v[1] += weight * d.y;
            v[2] += weight * d.z;
            std::memcpy(at, v, 12);
        };
        add(vertex, delta.vertex);
        if (normals)
        {
            add(vertex + info.normalOffset, delta.normal);
        }
        if (tangents)
        {
            // The add touches three floats, so the tangent's fourth one keeps its value.
            add(vertex + info.tangentOffset, delta.tangent);
        }
    }
}
} // namespace

// Lays out the record, the matrices and the weights in that order in one block. With a 160-byte
// header, 2 bones and 3 shapes, the matrices start at byte 160 and the weights at 288, for 300
// bytes in all. Negative counts are taken as 0.
SkinMeshInfo* CreateSkinMeshInfo(int32_t boneCount, int32_t blendShapeCount)
{
    boneCount = boneCount > 0 ? boneCount : 0;
    blendShapeCount = blendShapeCount > 0 ? blendShapeCount : 0;
    const size_t matrixRoom = boneCount == 0 && blendShapeCount == 0 ? 1 : size_t(boneCount);
    const size_t header = SkinInfoHeaderSize();
    const size_t size = header + matrixRoom * sizeof(Matrix4x4f) + size_t(blendShapeCount) * sizeof(float);
    void* block = VORLA_MALLOC_ALIGNED(kMemSkinning, size, kSkinInfoAlignment);
    std::memset(block, 0, size);
    // Value-initialised: every field zero, the fence empty.
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    char* bytes = static_cast<char*>(block);
    info->boneCount = boneCount;
    info->boneMatrices = boneCount > 0 ? reinterpret_cast<Matrix4x4f*>(bytes + header) : nullptr;
    info->blendShapeCount = blendShapeCount;
    info->blendShapeWeights =
        blendShapeCount > 0 ? reinterpret_cast<float*>(bytes + header + matrixRoom * sizeof(Matrix4x4f)) : nullptr;
    return info;
}

// In a record with blend shapes but no bones no matrix room was reserved and this address is where
// the weights begin, so a matrix may be written here only with bones or with both counts 0.
Matrix4x4f* GetSkinMeshInfoMatrixRoom(SkinMeshInfo& info)
{
    return reinterpret_cast<Matrix4x4f*>(reinterpret_cast<char*>(&info) + SkinInfoHeaderSize());
}

void DeleteSkinMeshInfo(SkinMeshInfo* info)
{
    if (info == nullptr)
    {
        return;
    }
    // The wait comes first because a running job may still read the record and the shared vertex
    // data released below.
    if (info->jobFence.group != nullptr)
    {
        AwaitJobBatch(info->jobFence);
    }
    if (info->sharedVertexData != nullptr)
    {
        info->sharedVertexData->Release();
    }
    // The record was made by placement new in a raw block, so the destructor is called by hand
    // before the block goes back under the label it was allocated with.
    info->~SkinMeshInfo();
    VORLA_FREE(kMemSkinning, info);
}

// Each active channel adds one frame or blends two neighbouring ones. With full weights 50 and
// 100, a weight of 25 applies the first frame at 0.5, 75 applies both at 0.5, and 120 applies the
// last at 1. The deltas of several channels add up in the same vertices.
void ApplyBlendShapes(const SkinMeshInfo& info, void* vertices)
{
    if (info.blendShapes == nullptr)
    {
        return;
    }
    const BlendShapeData& shapes = *info.blendShapes;
    char* bytes = static_cast<char*>(vertices);
    const size_t channelCount = shapes.channels.size();
    // The record's weight count and the mesh's channel count can differ, so the loop ends at the
    // smaller one.
    for (int32_t c = 0; c < info.blendShapeCount && size_t(c) < channelCount; ++c)
    {
        const float w = info.blendShapeWeights[c];
        if (w <= kBlendShapeWeightEpsilon)
        {
            continue;
        }
        const MeshBlendShapeChannel& channel = shapes.channels[size_t(c)];
        const int32_t f = channel.frameIndex;
        const int32_t n = channel.frameCount;
        // A channel naming frames it does not have is left out.
        if (f < 0 || n <= 0 || size_t(f) + size_t(n) > shapes.shapes.size() ||
            size_t(f) + size_t(n) > shapes.fullWeights.size())
        {
            continue;
        }
        const float* full = shapes.fullWeights.data();
        if (w < full[f] || n == 1)
        {
            ApplyBlendShapeFrame(info, shapes, f, w / full[f], bytes);
            continue;
        }
        const int32_t last = f + n - 1;
        if (w > full[last])
        {
            ApplyBlendShapeFrame(info, shapes, last, 1.0f, bytes);
            continue;
        }
        // Finds the neighbouring frames on either side of w, which needs the full weights in
        // rising order. The bound n - 2 keeps j + 1 inside the channel. For 20, 60, 100 and w =
        // 80, j ends at 1 and t is 0.5.
        int32_t j = 0;
        while (j < n - 2 && full[f + j + 1] < w)
        {
            ++j;
        }
        const float lower = full[f + j];
        const float span = full[f + j + 1] - lower;
        // Two frames of one full weight: the lower frame at full weight, not 0 / 0.
        const float t = span != 0.0f ? (w - lower) / span : 0.0f;
        ApplyBlendShapeFrame(info, shapes, f + j, 1.0f - t, bytes);
        ApplyBlendShapeFrame(info, shapes, f + j + 1, t, bytes);
    }
}

void SkinVerticesPlain(const SkinMeshInfo& info, const void* input)
{
    const int bones = SkinBonesColumn(info.bonesPerVertex);
    if (info.hasTangents && !info.hasNormals)
    {
        kSkinPlainKernels[bones][0](info, input);
        if (bones == 0)
        {
            SkinTangentsOnly<1>(info, input);
        }
        else if (bones == 1)
        {
            SkinTangentsOnly<2>(info, input);
        }
        else
        {
            SkinTangentsOnly<4>(info, input);
        }
        return;
    }
    kSkinPlainKernels[bones][info.hasNormals ? (info.hasTangents ? 2 : 1) : 0](info, input);
}

// Takes one of three routes after waiting for the fence: a copy when there are neither bones nor
// shapes, shapes alone, or skinning with or without shapes before it. Missing buffers or no
// vertices end it without output.
void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.jobFence.group != nullptr)
    {
        AwaitJobBatch(info.jobFence);
    }
    if (info.output == nullptr || info.input == nullptr || info.vertexCount <= 0)
    {
        return;
    }
    // Counted in input strides, so the routes that copy whole vertices expect the output to have
    // the same stride.
    const size_t bytes = size_t(info.vertexCount) * size_t(info.inStride);
    const bool blendShapes = info.blendShapeCount > 0 && info.blendShapes != nullptr;
    if (info.boneCount == 0 && !blendShapes)
    {
        // memmove allows the input and the output to overlap. The matrix below then changes only
        // the positions; copied normals and tangents stay as they are.
        std::memmove(info.output, info.input, bytes);
        if (info.boneMatrices != nullptr)
        {
            const Matrix4x4f& m = info.boneMatrices[0];
            char* out = static_cast<char*>(info.output);
            for (int32_t i = 0; i < info.vertexCount; ++i)
            {
                Vector3f p;
                std::memcpy(&p, out + size_t(i) * size_t(info.outStride), 12);
                p = m.MultiplyVector3(p);
                std::memcpy(out + size_t(i) * size_t(info.outStride), &p, 12);
            }
        }
        return;
    }
    const void* input = info.input;
    void* temporary = nullptr;
    if (blendShapes)
    {
        temporary = VORLA_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
        std::memcpy(temporary, info.input, bytes);
        ApplyBlendShapes(info, temporary);
        if (info.boneCount == 0)
        {
            std::memcpy(info.output, temporary, bytes);
            VORLA_FREE(kMemTempAlloc, temporary);
            return;
        }
        input = temporary;
    }
    // The kernels write only positions, normals and tangents; the vertex's other bytes (a first
    // stream holding texture coordinates, say) come from the input so the output is whole.
    const int32_t skinnedBytes = 12 + (info.hasNormals ? 12 : 0) + (info.hasTangents ? 16 : 0);
    // This has to run before the kernels, which overwrite the skinned part. With normals and
    // tangents that part is 40 bytes, so a 48-byte vertex has 8 more that only this copy fills.
    if (info.inStride == info.outStride && info.inStride > skinnedBytes)
    {
        std::memcpy(info.output, input, bytes);
    }
    if (!SkinVerticesVectorised(info, input))
    {
        SkinVerticesPlain(info, input);
    }
    if (temporary != nullptr)
    {
        VORLA_FREE(kMemTempAlloc, temporary);
    }
}

// The job owns the record and frees it at the end, so the code that dispatched it must not use the
// pointer afterwards.
void DeformSkinnedMeshJob(void* data)
{
    SkinMeshInfo* info = static_cast<SkinMeshInfo*>(data);
    if (info->outputOverride != nullptr)
    {
        info->output = info->outputOverride;
    }
    // The job runs on the record's own fence's behalf: no wait on itself.
    info->jobFence = JobBatchHandle();
    DeformSkinnedMesh(*info);
    DeleteSkinMeshInfo(info);
}

// The view points into the channel's own name and is valid only while the shape data stays
// unchanged. An index out of range gives an empty view.
std::string_view GetBlendShapeChannelName(const BlendShapeData& shapes, int32_t index)
{
    if (index < 0 || size_t(index) >= shapes.channels.size())
    {
        return {};
    }
    return shapes.channels[size_t(index)].name.c_str();
}

// The first of several channels with the same name wins; -1 means none matches.
int32_t FindBlendShapeChannelByName(const BlendShapeData& shapes, std::string_view name)
{
    for (size_t i = 0; i < shapes.channels.size(); ++i)
    {
        if (name == shapes.channels[i].name.c_str())
        {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t FindBlendShapeChannelByNameHash(const BlendShapeData& shapes, uint32_t nameHash)
{
    return shapes.FindChannelByNameHash(nameHash);
}
