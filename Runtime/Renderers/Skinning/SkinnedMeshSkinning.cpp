/*
 * Deforms the vertices of skinned renderers each frame by bone matrices and blend-shape weights,
 * on the graphics processor, through the device's asynchronous vertex writes, or in jobs whose
 * results go to a cloth. UpdateAllSkinnedMeshes first prepares a SkinningJob per renderer and only
 * then dispatches them, so that pose jobs can overlap. Bone matrices come from the renderer's own
 * bone list or, when that is empty, from an animator bound by name hashes. Two handles kept on the
 * renderer set the order: m_SkinMatrixFence must be awaited before the skeleton indices change,
 * and m_PendingUpload ended before the vertex buffer is written again. Cloth-driven renderers take
 * a second route, whose output stays in m_ProcessorOutput until UploadClothVertices copies it.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Modules/AnimationBinding.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/ComponentQueries.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Up to 62 jobs the vertex-write entries fit in a local array; from 63 on UpdateAllSkinnedMeshes
// takes them from the heap.
constexpr int32_t kSkinEntriesOnStack = 62;
// A weight at or below this counts as switched off, and so does a negative one.
constexpr float kActiveBlendShapeEpsilon = 0.0001f;

// A skin-matrix request scheduled as a job; the request's shared mesh data holds a reference.
struct SkinMatrixJobData
{
    SkinMatrixRequest request;
};

// Owns its data: the mesh reference taken when the job was scheduled is released and the data
// deleted even when there is no animation module to fill the matrices.
void SkinMatrixJob(void* data)
{
    SkinMatrixJobData* job = static_cast<SkinMatrixJobData*>(data);
    if (IAnimation* animation = GetIAnimation())
    {
        animation->SkinMatrixCallback(job->request);
    }
    if (job->request.sharedMeshData != nullptr)
    {
        job->request.sharedMeshData->Release();
    }
    delete job;
}

void AnimatorEventCallback(void* userData, Object*, int32_t kind)
{
    // The animator clearing its bindings, or going away.
    if (kind == SkinnedMeshRenderer::kAnimatorClearedBindingsEvent || kind == kObjectWillBeDestroyed)
    {
        UnbindFromAnimator(*static_cast<SkinnedMeshRenderer*>(userData));
    }
}

// The path of `transform` below `ancestor`, names joined by "/"; empty when it is not below it.
std::string SkinRelativePath(Transform* transform, Transform* ancestor)
{
    // Built from the leaf upwards, leaving out the ancestor's own name: for Root > Arm > Hand with
    // Root as ancestor, "Hand" becomes "Arm/Hand". A transform that is the ancestor itself gives
    // an empty path.
    std::string path;
    for (Transform* t = transform; t != nullptr && t != ancestor; t = t->GetParent())
    {
        path = path.empty() ? std::string(t->GetName()) : std::string(t->GetName()) + "/" + path;
    }
    return path;
}

Transform* ResolveBone(PPtr<Transform> bone)
{
    // The cast turns an ID that belongs to an object of another type into null, so callers have
    // one case to check.
    return dynamic_cast<Transform*>(DereferenceInstanceID(bone.GetInstanceID()));
}

bool MeshHasBoneWeights(const Mesh& mesh)
{
    return !mesh.GetSharedMeshData().m_Skin.empty();
}
} // namespace

// Can be called when nothing is bound: each step tests for its own state or is harmless on empty
// state. Leaves no animator and no indices, which makes the next preparation of a renderer without
// own bones bind again.
void UnbindFromAnimator(SkinnedMeshRenderer& renderer)
{
    if (renderer.m_Animator != nullptr)
    {
        // Must name the same function and user data pair that BindToAnimator registered.
        renderer.m_Animator->RemoveEventCallback(&AnimatorEventCallback, &renderer);
    }
    if (renderer.m_SkinMatrixFence.group != nullptr)
    {
        // A scheduled skin-matrix job reads m_SkeletonIndices through a raw pointer, so it has to
        // end before the array is cleared below.
        AwaitJobBatch(renderer.m_SkinMatrixFence);
        renderer.m_SkinMatrixFence = JobBatchHandle();
    }
    renderer.m_SkeletonIndices.clear();
    renderer.m_Animator = nullptr;
}

// Starts from the unbound state, so a repeated call never registers the callback twice. Each early
// return leaves the renderer unbound; success is seen by m_SkeletonIndices not being empty.
void BindToAnimator(SkinnedMeshRenderer& renderer)
{
    UnbindFromAnimator(renderer);
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr)
    {
        return;
    }
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Hash i, bind pose i and skeleton index i all describe the same bone, so differing counts
    // would pair bones with the wrong poses.
    if (hashes.size() != mesh->GetBindPoses().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    Vorla::GameObject* gameObject = renderer.GetGameObjectPtr();
    IAnimation* animation = GetIAnimation();
    if (gameObject == nullptr || animation == nullptr)
    {
        return;
    }
    Vorla::Component* animator = Vorla::FindComponentInParents(*gameObject, SkinnedMeshRenderer::kAnimatorClassID);
    if (animator == nullptr)
    {
        return;
    }
    // Index 0 stands when the animator sits on the renderer's own game object; otherwise the root
    // has to be looked up in the animator's skeleton.
    uint16_t rootIndex = 0;
    if (animator->GetGameObjectPtr() != gameObject)
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        // A mesh without a stored root hash falls back to the CRC32 of the renderer's path below
        // the animator, for example of "Body/Skin". Zero means no hash in both cases.
        if (rootHash == 0)
        {
            const std::string path =
                SkinRelativePath(static_cast<Transform*>(gameObject->GetTransform()),
                                 static_cast<Transform*>(animator->GetGameObjectPtr()->GetTransform()));
            rootHash = path.empty() ? 0 : ComputeCRC32(path.data(), path.size());
        }
        if (rootHash == 0 || !animation->BindSkeletonBones(*animator, &rootHash, 1, &rootIndex))
        {
            return;
        }
    }
    renderer.m_RootSkeletonIndex = rootIndex;
    renderer.m_SkeletonIndices.resize_initialized(hashes.size(), 0);
    // If the bones cannot be bound, the indices are emptied but the animator and its callback are
    // still recorded; the emptiness is what PrepareSkin tests, and the next attempt removes the
    // callback first.
    if (!hashes.empty() && !animation->BindSkeletonBones(*animator, hashes.data(), int32_t(hashes.size()),
                                                         renderer.m_SkeletonIndices.data()))
    {
        renderer.m_SkeletonIndices.clear();
    }
    renderer.m_Animator = animator;
    animator->AddEventCallback(&AnimatorEventCallback, &renderer);
}

namespace
{
// Schedules the animator's skin-matrix request into `matrices`; false when it cannot be made.
bool ScheduleSkinMatrices(Object* animator, const dynamic_array<uint16_t>& indices, uint16_t root, Mesh* meshData,
                          Matrix4x4f* matrices, int32_t count, JobBatchDispatcher* batch, JobBatchHandle& fence)
{
    // Fewer indices than requested matrices would make the job read past the array, so this is
    // refused before anything is allocated.
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || animator == nullptr || int32_t(indices.size()) < count)
    {
        return false;
    }
    SkinMatrixJobData* job = new SkinMatrixJobData();
    job->request.animator = animator;
    // Only the pointer is passed on: the index array must neither be resized nor freed until
    // `fence` has been awaited. The same holds for `matrices`, which the job writes.
    job->request.skeletonIndices = indices.data();
    job->request.rootSkeletonIndex = root;
    job->request.boneCount = count;
    // This reference belongs to the job, which releases it in SkinMatrixJob.
    job->request.sharedMeshData = meshData != nullptr ? meshData->AcquireSharedMeshData() : nullptr;
    job->request.outputMatrices = matrices;
    // The request waits for the work already recorded in the animator's fence and then takes its
    // place there, so whatever next depends on that fence also runs after this request.
    JobBatchHandle* animatorFence = animation->GetAnimatorFence(*animator);
    const JobBatchHandle dependency = animatorFence != nullptr ? *animatorFence : JobBatchHandle();
    fence = JobBatchHandle();
    if (batch != nullptr)
    {
        batch->ScheduleJob(fence, &SkinMatrixJob, job, dependency);
    }
    else
    {
        ScheduleJob(fence, &SkinMatrixJob, job, dependency);
    }
    if (animatorFence != nullptr)
    {
        *animatorFence = fence;
    }
    return true;
}
} // namespace

// Chooses the source by the bone list: empty, with bind poses in the mesh, means the animator,
// bound here if need be and evaluated at once on the calling thread. Otherwise each listed
// transform is resolved.
bool GetBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* matrices, int32_t count)
{
    Mesh* mesh = renderer.m_CachedMesh;
    if (renderer.m_Bones.empty() && mesh != nullptr && !mesh->GetBindPoses().empty())
    {
        if (renderer.m_SkeletonIndices.empty())
        {
            BindToAnimator(renderer);
        }
        IAnimation* animation = GetIAnimation();
        if (animation == nullptr || renderer.m_Animator == nullptr ||
            int32_t(renderer.m_SkeletonIndices.size()) < count)
        {
            return false;
        }
        // An earlier scheduled request for this renderer may still be running; it is finished
        // before the animator is evaluated directly.
        if (renderer.m_SkinMatrixFence.group != nullptr)
        {
            AwaitJobBatch(renderer.m_SkinMatrixFence);
            renderer.m_SkinMatrixFence = JobBatchHandle();
        }
        SkinMatrixRequest request;
        request.animator = renderer.m_Animator;
        request.skeletonIndices = renderer.m_SkeletonIndices.data();
        request.rootSkeletonIndex = renderer.m_RootSkeletonIndex;
        request.boneCount = count;
        request.outputMatrices = matrices;
        animation->SkinMatrixCallback(request);
        return true;
    }
    if (count <= 0 || size_t(count) > renderer.m_Bones.size())
    {
        return false;
    }
    // Single unresolved bones are tolerated as identity, but if none of them resolves the call
    // fails: with 3 bones of which 1 resolves it returns true, with 0 it returns false.
    bool any = false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (Transform* bone = ResolveBone(renderer.m_Bones[size_t(i)]))
        {
            matrices[i] = bone->GetLocalToWorldMatrix();
            any = true;
        }
        else
        {
            matrices[i].SetIdentity();
        }
    }
    return any;
}

// Finds the last active shape and returns its index plus one, because the job takes a leading run
// of weights. Weights {0, 50, 0} give 2: the inactive first one is included, the trailing one
// dropped.
int32_t SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    // The weight array and the mesh's shape count may differ in length; the smaller bounds the
    // scan and later the copy in PrepareSkin.
    const size_t limit = std::min(size_t(m_BlendShapeCount), m_BlendShapeWeights.size());
    for (size_t i = limit; i > 0; --i)
    {
        if (m_BlendShapeWeights[i - 1] > kActiveBlendShapeEpsilon)
        {
            return int32_t(i);
        }
    }
    return 0;
}

// Settles how the renderer is deformed, gathers the inputs and sizes the vertex buffer, but starts
// no deformation. The caller owns the returned job. Its matrices may still be being computed, so
// jobFence has to be awaited before they are read.
SkinningJob* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags, JobBatchDispatcher* poseBatch)
{
    // Cleared before the checks, so a renderer that yields no job does not stay dirty either.
    renderer.m_SkinDirty = false;
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
    {
        return nullptr;
    }
    const int32_t bindPoses = int32_t(mesh->GetBindPoses().size());
    int32_t bones = bindPoses;
    if (bones > 0)
    {
        if (!mesh->ValidateBoneIndices(bones))
        {
            ErrorStringObject("Bone influences do not match bones.", renderer.GetInstanceID());
            return nullptr;
        }
        // Bind poses without weights, or bones that no animator provides, do not end the
        // preparation: with bones at 0 the vertices go through unskinned, with blend shapes if
        // there are any.
        if (!MeshHasBoneWeights(*mesh))
        {
            bones = 0;
        }
        else if (renderer.m_Bones.empty() && renderer.m_SkeletonIndices.empty())
        {
            BindToAnimator(renderer);
            if (renderer.m_SkeletonIndices.empty())
            {
                bones = 0;
            }
        }
    }
    const bool skinning = bones > 0;
    const int32_t activeShapes = renderer.GetActiveBlendShapeCount();
    int32_t shapes = 0;
    bool onGPU = false;
    if (skinning)
    {
        shapes = activeShapes;
        // The graphics processor is considered only for plain bone skinning: one active blend
        // shape, a cloth or a missing pose buffer keeps the job on the processor, whatever the
        // settings and device allow.
        if (activeShapes == 0 && (flags & kSkinAllowGPU) != 0 && renderer.m_Cloth == nullptr &&
            renderer.m_PoseBuffer != nullptr)
        {
            const PlayerSettings* settings = GetPlayerSettings();
            onGPU = settings != nullptr && settings->gpuSkinning && GetGraphicsCaps().hasGPUSkinning != 0;
        }
    }
    else
    {
        shapes = mesh->GetBlendShapeData().channels.empty() ? 0 : activeShapes;
    }
    const VertexData& vertexData = mesh->GetVertexData();
    renderer.m_ChannelMask = vertexData.GetChannelMask();
    const int32_t vertexCount = int32_t(mesh->GetVertexCount());
    SkinningJob* job = CreateSkinMeshInfo(bones, shapes);
    job->vertexCount = vertexCount;
    job->skinOnGPU = onGPU;
    job->channelMask = renderer.m_ChannelMask;
    // Only vertex stream 0 is deformed. Output keeps its stride, so a vertex lies at the same
    // offset in input and output.
    const StreamInfo& stream = vertexData.GetStream(0);
    job->input = vertexData.GetDataPtr() != nullptr ? vertexData.GetDataPtr() + stream.offset : nullptr;
    job->inStride = stream.stride;
    job->outStride = stream.stride;
    if (job->input == nullptr || stream.stride == 0)
    {
        DeleteSkinMeshInfo(job);
        return nullptr;
    }
    Transform* root = renderer.GetRootTransform();
    if (skinning)
    {
        job->bonesPerVertex = renderer.GetBonesPerVertex();
        job->influences = mesh->GetSkinData(job->bonesPerVertex);
        if (job->influences == nullptr)
        {
            DeleteSkinMeshInfo(job);
            return nullptr;
        }
        if (!renderer.m_Bones.empty() || bindPoses == 0)
        {
            // Extra bones in the list are ignored, but too few end the preparation: 20 bind poses
            // with 19 bones yield no job.
            if (renderer.m_Bones.size() < size_t(bones) || root == nullptr)
            {
                DeleteSkinMeshInfo(job);
                return nullptr;
            }
            if (!GetBoneWorldMatrices(renderer, job->boneMatrices, bones))
            {
                DeleteSkinMeshInfo(job);
                return nullptr;
            }
            // The vertices end up relative to the root transform, whose scale is left out of this
            // inverse. The multiplication works in place, reading and writing boneMatrices.
            const Matrix4x4f rootInverse = root->GetWorldToLocalMatrixNoScale();
            MultiplySkinPoses(rootInverse, job->boneMatrices, mesh->GetBindPoses().data(), job->boneMatrices, bones);
        }
        else
        {
            if (renderer.m_SkinMatrixFence.group != nullptr)
            {
                // m_SkinMatrixFence is about to be replaced, and with it the renderer's only
                // handle to the earlier request.
                AwaitJobBatch(renderer.m_SkinMatrixFence);
            }
            if (!ScheduleSkinMatrices(renderer.m_Animator, renderer.m_SkeletonIndices, renderer.m_RootSkeletonIndex,
                                      mesh, job->boneMatrices, bones, poseBatch, renderer.m_SkinMatrixFence))
            {
                DeleteSkinMeshInfo(job);
                return nullptr;
            }
            // The matrices are filled only when this fence completes; DispatchSkin and the cloth
            // pass both wait on it before deforming.
            job->jobFence = renderer.m_SkinMatrixFence;
        }
    }
    else if (renderer.m_Cloth != nullptr && root != nullptr)
    {
        // The room kept for one matrix scales the copied positions.
        Matrix3x3f scale;
        root->GetWorldScale3x3(scale);
        job->boneMatrices = GetSkinMeshInfoMatrixRoom(*job);
        job->boneMatrices->SetFromMatrix3x3(scale);
    }
    if (shapes > 0)
    {
        // The weights are copied into the job, while the shape data stays in the mesh and is only
        // pointed to. `shapes` never exceeds the weight array, as GetActiveBlendShapeCount bounds
        // it.
        std::memcpy(job->blendShapeWeights, renderer.m_BlendShapeWeights.data(), size_t(shapes) * sizeof(float));
        job->blendShapes = &mesh->GetBlendShapeData();
    }
    if ((flags & kSkinKeepVertexBuffer) == 0)
    {
        GfxDevice& device = GetGfxDevice();
        // For example 1000 vertices with a stride of 24 need 24000 bytes. The buffer is set up
        // again only when this size or the mode differs from the last one.
        const uint32_t bytes = uint32_t(vertexCount) * stream.stride;
        const int32_t mode = onGPU ? 3 : (GetGraphicsCaps().useDynamicBuffersForSkinning ? 1 : 2);
        if (renderer.m_VertexBuffer == nullptr)
        {
            renderer.m_VertexBuffer = device.CreateVertexBuffer();
            renderer.m_VertexBufferBytes = 0;
        }
        if (renderer.m_VertexBuffer != nullptr &&
            (renderer.m_VertexBufferBytes != bytes || renderer.m_VertexBufferMode != mode))
        {
            // A write from an earlier frame may still target this buffer, so it is ended before
            // the storage is replaced.
            device.EndAsyncVertexWrite(renderer.m_PendingUpload);
            renderer.m_PendingUpload = 0;
            device.UpdateVertexBuffer(renderer.m_VertexBuffer, mode, 0, bytes, nullptr, 0);
            renderer.m_VertexBufferBytes = bytes;
            renderer.m_VertexBufferMode = mode;
        }
    }
    if (onGPU)
    {
        return job;
    }
    const ChannelInfo& normal = vertexData.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertexData.GetChannel(kShaderChannelTangent);
    const uint32_t stream0 = stream.channelMask;
    // Normals and tangents count only if they lie in stream 0, since the job has no other stream
    // to read them from.
    job->hasNormals = (stream0 & (1u << kShaderChannelNormal)) != 0 && normal.stream == 0;
    job->hasTangents = (stream0 & (1u << kShaderChannelTangent)) != 0 && tangent.stream == 0;
    job->normalOffset = normal.offset;
    job->tangentOffset = tangent.offset;
    if ((flags & kSkinToProcessorOutput) != 0)
    {
        // The output belongs to the renderer, not the job, so it outlives DeleteSkinMeshInfo and
        // is still there for UploadClothVertices. It must not be resized while the job runs.
        renderer.m_ProcessorOutput.resize_uninitialized(size_t(vertexCount) * stream.stride);
        job->output = renderer.m_ProcessorOutput.data();
    }
    return job;
}

SkinningJob* PrepareSkinForDraw(SkinnedMeshRenderer& renderer, uint32_t flags, JobBatchDispatcher* poseBatch)
{
    SkinningJob* job = PrepareSkin(renderer, flags, poseBatch);
    if (job != nullptr && job->skinOnGPU)
    {
        // Fetched for the job's own bones per vertex, as the buffer's layout has to agree with the
        // count later handed to SkinOnGPU.
        job->skinBuffer = renderer.m_CachedMesh->GetSkinBuffer(job->bonesPerVertex);
        if (job->skinBuffer == nullptr)
        {
            // Without the skin buffer the processor skins instead.
            DeleteSkinMeshInfo(job);
            return PrepareSkin(renderer, flags & ~uint32_t(kSkinAllowGPU), poseBatch);
        }
    }
    return job;
}

// A job for the graphics processor is used up and freed here. A processor job stays alive, since
// its entry keeps the address of its outputOverride. `entries` needs room for one more element at
// `count`; the caller sizes it by the number of jobs.
void DispatchSkin(SkinnedMeshRenderer& renderer, SkinningJob* job, bool last, GfxDevice& device,
                  VertexWriteRequest* entries, int32_t& count)
{
    // The previous frame's write is ended first, because both branches below write to the same
    // vertex buffer.
    device.EndAsyncVertexWrite(renderer.m_PendingUpload);
    renderer.m_PendingUpload = 0;
    Mesh* mesh = renderer.m_CachedMesh;
    if (job->skinOnGPU)
    {
        if (job->jobFence.group != nullptr)
        {
            // The matrices are uploaded in the next step, so the pose job must have finished
            // writing them.
            AwaitJobBatch(job->jobFence);
        }
        device.UpdateSkinPoseBuffer(renderer.m_PoseBuffer, job->boneMatrices, job->boneCount);
        MeshDrawBuffers buffers;
        const uint32_t firstStream = mesh->GetVertexData().GetStream(0).channelMask;
        // Without draw buffers the skinning and its statistics are skipped, yet the job is still
        // freed.
        if (mesh->FillDrawBuffers(buffers, firstStream, nullptr, 0) && buffers.streamCount > 0)
        {
            device.SkinOnGPU(buffers.streams[0], job->skinBuffer, renderer.m_PoseBuffer, renderer.m_VertexBuffer,
                             job->vertexCount, job->bonesPerVertex, job->channelMask, last);
            device.GetFrameStats().AddSkinnedMesh(job->vertexCount);
        }
        DeleteSkinMeshInfo(job);
        return;
    }
    // The device's workers run the deformation without dependencies: the pose job ends first.
    if (job->jobFence.group != nullptr)
    {
        AwaitJobBatch(job->jobFence);
        job->jobFence = JobBatchHandle();
    }
    // job->input points into the mesh's vertex data; the reference keeps that data for a job that
    // runs on after this call.
    job->sharedVertexData = mesh->AcquireSharedMeshData();
    renderer.m_PendingUpload = device.GetVertexWriteHandles().Allocate();
    VertexWriteRequest& entry = entries[count++];
    entry.handle = renderer.m_PendingUpload;
    entry.mappedSlot = &job->outputOverride;
    entry.buffer = renderer.m_VertexBuffer;
    entry.offset = 0;
    entry.byteCount = renderer.m_VertexBufferBytes;
}

// Works on a snapshot of the list. Both passes prepare every job before waiting on the new pose
// jobs, and a renderer without a job is left out for the frame.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool graphicsPass, std::vector<SkinnedMeshRenderer*>* clothRenderers)
{
    std::vector<SkinnedMeshRenderer*> renderers = GetSkinnedList();
    if (graphicsPass)
    {
        Renderer::MarkPerFrameTransformsDirty();
        GfxDevice* device = GetUncheckedGfxDevice();
        if (device == nullptr)
        {
            return;
        }
        std::vector<std::pair<SkinnedMeshRenderer*, SkinningJob*>> jobs;
        jobs.reserve(renderers.size());
        // Index of the last job for the graphics processor, passed on as `last`: for the order
        // GPU, CPU, GPU, CPU it is 2. With none it keeps a value no index reaches.
        size_t lastGPU = size_t(-1);
        {
            JobBatchDispatcher poses(-1);
            for (SkinnedMeshRenderer* renderer : renderers)
            {
                if (renderer->m_Cloth != nullptr)
                {
                    continue;
                }
                if (SkinningJob* job = PrepareSkinForDraw(*renderer, kSkinAllowGPU, &poses))
                {
                    if (job->skinOnGPU)
                    {
                        lastGPU = jobs.size();
                    }
                    jobs.emplace_back(renderer, job);
                }
            }
            // The pose jobs must be kicked before the dispatch loop, which waits on their fences.
            poses.KickJobs();
        }
        VertexWriteRequest stackEntries[kSkinEntriesOnStack];
        dynamic_array<VertexWriteRequest> heapEntries(kMemTempAlloc);
        VertexWriteRequest* entries = stackEntries;
        if (jobs.size() > size_t(kSkinEntriesOnStack))
        {
            // Sized for the case that every job runs on the processor; those on the graphics
            // processor add no entry, so count may end up smaller.
            heapEntries.resize_initialized(jobs.size());
            entries = heapEntries.data();
        }
        int32_t count = 0;
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            DispatchSkin(*jobs[i].first, jobs[i].second, i == lastGPU, *device, entries, count);
        }
        if (count > 0)
        {
            device->BeginAsyncVertexWrites(&DeformSkinnedMeshJob, entries, count);
        }
        return;
    }
    std::vector<std::pair<SkinnedMeshRenderer*, SkinningJob*>> jobs;
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->m_Cloth == nullptr)
        {
            continue;
        }
        // Without kSkinAllowGPU the vertices are made in processor memory, where the cloth can
        // take them, and the vertex buffer is left for UploadClothVertices.
        if (SkinningJob* job = PrepareSkinForDraw(*renderer, kSkinToProcessorOutput | kSkinKeepVertexBuffer, nullptr))
        {
            jobs.emplace_back(renderer, job);
        }
    }
    std::vector<JobBatchHandle> fences(jobs.size());
    for (auto& entry : jobs)
    {
        if (entry.second->jobFence.group != nullptr)
        {
            // The deformation jobs below are scheduled without a dependency, so their matrices
            // must be complete by now.
            AwaitJobBatch(entry.second->jobFence);
            entry.second->jobFence = JobBatchHandle();
        }
    }
    {
        JobBatchDispatcher dispatcher(-1);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            dispatcher.ScheduleJob(
                fences[i], [](void* data) { DeformSkinnedMesh(*static_cast<SkinningJob*>(data)); }, jobs[i].second);
        }
        dispatcher.KickJobs();
    }
    // Every deformation has to end before its vertices are handed to a cloth and its job is freed.
    for (JobBatchHandle& fence : fences)
    {
        AwaitJobBatch(fence);
    }
    for (auto& [renderer, job] : jobs)
    {
        job->jobFence = JobBatchHandle();
        renderer->SendSkinnedVerticesToCloth(*job, false);
        DeleteSkinMeshInfo(job);
        if (clothRenderers != nullptr)
        {
            // Only renderers with a finished job are listed, so one whose preparation failed gets
            // no upload from this list.
            clothRenderers->push_back(renderer);
        }
    }
}

// Copies m_ProcessorOutput into the vertex buffer and then takes the bounds from the cloth. A
// renderer with no output, or a missing device, is passed over, bounds included.
void SkinnedMeshRenderer::UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->m_ProcessorOutput.empty() || device == nullptr)
        {
            continue;
        }
        if (renderer->m_VertexBuffer == nullptr)
        {
            renderer->m_VertexBuffer = device->CreateVertexBuffer();
        }
        const uint32_t bytes = uint32_t(renderer->m_ProcessorOutput.size());
        if (renderer->m_VertexBuffer != nullptr && renderer->m_VertexBufferBytes != bytes)
        {
            device->UpdateVertexBuffer(renderer->m_VertexBuffer, 2, 0, bytes, nullptr, 0);
            renderer->m_VertexBufferBytes = bytes;
            renderer->m_VertexBufferMode = 2;
        }
        if (renderer->m_VertexBuffer != nullptr)
        {
            // An asynchronous write may still be pending from a frame in which no cloth drove the
            // renderer; it is ended before the buffer is mapped.
            device->EndAsyncVertexWrite(renderer->m_PendingUpload);
            renderer->m_PendingUpload = 0;
            // If the mapping fails the buffer is not written, but the bounds below are still
            // updated.
            if (void* mapped = device->BeginWriteVertices(renderer->m_VertexBuffer, 0, bytes))
            {
                std::memcpy(mapped, renderer->m_ProcessorOutput.data(), bytes);
                device->EndWriteVertices(renderer->m_VertexBuffer, bytes);
            }
        }
        AABB clothBounds;
        IPhysics* physics = GetIPhysics();
        Transform* root = renderer->GetRootTransform();
        if (physics != nullptr && root != nullptr && physics->GetClothWorldBounds(renderer->m_Cloth, clothBounds))
        {
            // The cloth reports its box in world space, while the stored box is local to the root
            // transform. It is marked as up to date before BoundsChanged is called.
            renderer->m_AABB = TransformAABB(clothBounds, root->GetWorldToLocalMatrix());
            renderer->m_DirtyAABB = false;
            renderer->BoundsChanged();
        }
    }
}
