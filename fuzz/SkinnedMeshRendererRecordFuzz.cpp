// The skinned mesh renderer's record from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then the after-load step and one skinning preparation against a small
// mesh (two bones, two blend shapes), deformed into the processor output, and the bounds.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree; bit 2: the record's bones and root bone are replaced by two loaded transforms),
// then the record's bytes, each 16-byte stream block in its own allocation so that a read past any
// block shows. Bone, weight and blend-shape indices the record brings must stay inside their arrays;
// the sanitizers catch a use past one.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"

#include <cstdlib>

namespace
{
Mesh* g_SkinnedFuzzMesh = nullptr;
Transform* g_SkinnedFuzzBones[2] = {};

Mesh* MakeSkinnedFuzzMesh()
{
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemDefault));
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->SetVertices(positions, 4);
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetTriangles(triangles, 6, 0, 0);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh->SetBindPoses(poses, 2);
    BoneInfluence weights[4];
    for (uint32_t i = 0; i < 4; ++i)
    {
        weights[i].weight[0] = 0.5f;
        weights[i].weight[1] = 0.5f;
        weights[i].boneIndex[0] = 0;
        weights[i].boneIndex[1] = 1;
    }
    mesh->SetBoneWeights(weights, 4);
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    for (uint32_t c = 0; c < 2; ++c)
    {
        MeshBlendShapeChannel channel;
        channel.name = SharedString(c == 0 ? "a" : "b");
        channel.frameIndex = int32_t(c);
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        BlendShapeVertex vertex;
        vertex.vertex = Vector3f(1, 0, 0);
        vertex.index = c + 1;
        MeshBlendShape shape;
        shape.firstVertex = c;
        shape.vertexCount = 1;
        shapes.vertices.push_back(vertex);
        shapes.shapes.push_back(shape);
        shapes.fullWeights.push_back(100.0f);
    }
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<SkinnedMeshRenderer>("SkinnedMeshRenderer", kMemDefault);
    g_SkinnedFuzzMesh = MakeSkinnedFuzzMesh();
    for (Transform*& bone : g_SkinnedFuzzBones)
    {
        bone = static_cast<Transform*>(CreateObjectByClassID(Transform::kClassID, 0, kMemDefault));
    }
    g_SkinnedFuzzBones[1]->SetLocalPosition(Vector3f(1, 2, 3));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    SkinnedMeshRenderer* renderer = NewFuzzRecordObject<SkinnedMeshRenderer>(kMemDefault);
    renderer->Reset();
    renderer->ResetWithContext();
    ReadFuzzRecord(*renderer, mode & 3, FuzzRecordTree<SkinnedMeshRenderer>(), "SkinnedMeshRenderer", stream);
    renderer->AfterLoad(kAfterLoadFromFile);
    // The record's own mesh reference resolves to nothing here; the small mesh takes its place, with
    // the record's bones, weights, quality and bounds.
    renderer->SetMesh(PPtr<Mesh>(g_SkinnedFuzzMesh->GetInstanceID()));
    if ((mode & 4) != 0)
    {
        // Scene bones, the first also the root: the preparation reaches the kernels.
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.push_back(PPtr<Transform>(g_SkinnedFuzzBones[0]->GetInstanceID()));
        bones.push_back(PPtr<Transform>(g_SkinnedFuzzBones[1]->GetInstanceID()));
        renderer->SetBones(bones);
        renderer->SetRootBone(PPtr<Transform>(g_SkinnedFuzzBones[0]->GetInstanceID()));
    }
    for (int32_t i = 0; i < renderer->GetBlendShapeCount(); ++i)
    {
        volatile float weight = renderer->GetBlendShapeWeight(i);
        (void)weight;
    }
    if (SkinningJob* job = PrepareSkin(*renderer, kSkinKeepVertexBuffer | kSkinToProcessorOutput, nullptr))
    {
        if (job->output != nullptr &&
            renderer->GetProcessorOutput().size() < size_t(job->vertexCount) * size_t(job->outStride))
        {
            std::abort();
        }
        DeformSkinnedMesh(*job);
        DeleteSkinMeshInfo(job);
    }
    renderer->UpdateTransformInfo();
    DeleteObjectNow(renderer);
    return 0;
}
