/*
 * Keeps a skinned mesh renderer's mesh link, bounds, visibility and deformed vertex buffer in step
 * with its object. Visibility, the enabled switch and the active state together decide whether it
 * is linked in the global list of renderers to deform. A mesh change goes through
 * UpdateCachedMesh, which sets the cached pointer that drawing and bounds rely on. Render deforms
 * the mesh when the skin is dirty or no buffer exists, and then draws with its own buffer in place
 * of the mesh's first stream. UpdateTransformInfo derives the world matrix and the local box from
 * the root bone, the bone boxes and the saved box.
 */
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Renderers/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/StoredAABB.h"
#include "Runtime/Transform/Transform.h"

#include <limits>

namespace
{
// The global list of renderers to deform; constant-initialised so that it is ready for renderers
// made by other static initialisers.
SkinnedMeshListNode g_SkinnedList{&g_SkinnedList, &g_SkinnedList, nullptr};
// Used by renderers whose own m_Quality is 0. The setter keeps it at 1, 2 or 4.
int32_t g_QualityBonesPerVertex = 4;
// UpdateTransformInfo holds up to this many bone matrices on the stack; 32 bones or more go to a
// temporary array.
constexpr int kBoundsStackBones = 31;

void HandleSkinnedBecameVisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisible();
}

void HandleSkinnedBecameInvisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisible();
}

void HandleSkinnedMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->ForgetCachedMesh();
}

void HandleSkinnedMeshModified(Object*, int32_t, MessageData&) {}

// Initialising this constant registers the class as a side effect; the lambda returns true only to
// give it a value.
const bool g_SkinnedMeshRendererRegistered = []
{
    RegisterClassImplementation(
        SkinnedMeshRenderer::kClassID,
        ClassImplementation{&ProduceObject<SkinnedMeshRenderer>, int32_t(sizeof(SkinnedMeshRenderer)),
                            &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass});
    return true;
}();

// A box counts as empty while its x limits still hold the infinities of an inverted box. Such a
// box has to be left out, since transforming infinities would spoil the union.
bool IsEmptyBoneBox(const MinMaxAABB& box)
{
    return box.m_Min.x == std::numeric_limits<float>::infinity() ||
           box.m_Max.x == -std::numeric_limits<float>::infinity();
}

// Union of the bone boxes each transformed by `base` x matrices[i]; false when no bone adds one.
bool UnionBoneBounds(const MinMaxAABB* boxes, const Matrix4x4f* matrices, int32_t count, const Matrix4x4f* base,
                     MinMaxAABB& out)
{
    bool any = false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (IsEmptyBoneBox(boxes[i]))
        {
            continue;
        }
        Matrix4x4f m = matrices[i];
        if (base != nullptr)
        {
            MultiplyMatrices3x4(*base, matrices[i], m);
        }
        // Boxes are added to what `out` already holds, so callers pass a fresh one.
        out.Encapsulate(MinMaxAABB(TransformAABB(boxes[i].ToAABB(), m)));
        any = true;
    }
    return any;
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererSkinnedMesh)
    , m_Bones(label)
    , m_BlendShapeWeights(label)
    , m_AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
    , m_MeshUserNode(this)
    , m_ProcessorOutput(label)
    , m_SkeletonIndices(label)
{
    // The list links nodes, not renderers, so the node needs this way back for GetSkinnedList.
    m_ListNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The fence's job has to finish before the members it may use are destroyed.
    if (m_SkinMatrixFence.group != nullptr)
    {
        AwaitJobBatch(m_SkinMatrixFence);
    }
    // The node lives inside this object, so a node left linked would leave the list pointing into
    // freed memory.
    UnlinkFromList();
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kBecameVisible, &HandleSkinnedBecameVisible);
    RegisterMessageHandler(kClassID, kBecameInvisible, &HandleSkinnedBecameInvisible);
    RegisterMessageHandler(kClassID, kDidModifyMeshDelete, &HandleSkinnedMeshDeleted, Mesh::kClassID);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &HandleSkinnedMeshModified);
    InitializeBlendshapePropertyBinding();
}

void SkinnedMeshRenderer::CleanupClass()
{
    CleanupBlendshapePropertyBinding();
}

// Rounds down to a supported count: 3 becomes 2, anything below 2 becomes 1 and anything above 4
// becomes 4.
void SkinnedMeshRenderer::SetQualityBonesPerVertex(int32_t bones)
{
    g_QualityBonesPerVertex = bones >= 4 ? 4 : bones >= 2 ? 2 : 1;
}

int32_t SkinnedMeshRenderer::GetQualityBonesPerVertex()
{
    return g_QualityBonesPerVertex;
}

int32_t SkinnedMeshRenderer::GetBonesPerVertex() const
{
    // A quality of 0 defers to the global setting; other values are rounded as in the setter.
    const int32_t bones = m_Quality != 0 ? m_Quality : g_QualityBonesPerVertex;
    return bones >= 4 ? 4 : bones >= 2 ? 2 : 1;
}

void SkinnedMeshRenderer::CleanupBeforeDelete()
{
    m_MeshUserNode.Clear();
    m_CachedMesh = nullptr;
    UnlinkFromList();
    UnbindFromAnimator(*this);
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        // A pending write may still be filling the vertex buffer, so it is ended before that
        // buffer is deleted.
        device->EndAsyncVertexWrite(m_PendingUpload);
        if (m_PoseBuffer != nullptr)
        {
            device->DeleteGPUSkinPoseBuffer(m_PoseBuffer);
        }
        if (m_VertexBuffer != nullptr)
        {
            device->DeleteVertexBuffer(m_VertexBuffer);
        }
    }
    // Cleared even without a device, so that later code finds no buffer and no pending write.
    m_PendingUpload = 0;
    m_PoseBuffer = nullptr;
    m_VertexBuffer = nullptr;
    Renderer::CleanupBeforeDelete();
}

void SkinnedMeshRenderer::AfterLoad(int32_t mode)
{
    if (m_PoseBuffer == nullptr)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
        {
            m_PoseBuffer = device->CreateGPUSkinPoseBuffer();
        }
    }
    Renderer::AfterLoad(mode);
    // Loading fills m_Mesh without going through SetMesh, so the cached pointer, the channel count
    // and the link to the mesh's users are brought up to date here.
    UpdateCachedMesh();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    UpdateVisibleList(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    TransformChanged();
}

void SkinnedMeshRenderer::Reset()
{
    Renderer::Reset();
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

// Resolves the reference on each call. The result is null when the ID leads to no object or to one
// that is not a Mesh.
Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return dynamic_cast<Mesh*>(DereferenceInstanceID(m_Mesh.GetInstanceID()));
}

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// Bounds, the user link and cloth are handled only when the mesh object differs. The channel count
// and the animator's bindings are renewed on every call, because a bound property holds a channel
// index that is right only for the channels it was looked up in.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        BoundsChanged();
        TransformChanged();
        m_MeshUserNode.Clear();
        if (mesh != nullptr)
        {
            mesh->GetUsers().AddUser(m_MeshUserNode);
        }
        if (m_Cloth != nullptr)
        {
            // The cloth needs the vertices at once, so the deformation is called directly and not
            // dispatched. No job takes the record over, which is why it is deleted here.
            SkinningJob* job = PrepareSkin(*this, kSkinKeepVertexBuffer | kSkinToProcessorOutput, nullptr);
            if (job != nullptr)
            {
                DeformSkinnedMesh(*job);
                SendSkinnedVerticesToCloth(*job, true);
                DeleteSkinMeshInfo(job);
            }
        }
    }
    m_BlendShapeCount = mesh != nullptr ? int32_t(mesh->GetBlendShapeData().channels.size()) : 0;
    UnbindFromAnimator(*this);
}

// Drops the pointer so that Render and GetMeshID see no mesh. A count of 0 makes every weight read
// as 0, while the stored weights stay in their array.
void SkinnedMeshRenderer::ForgetCachedMesh()
{
    m_CachedMesh = nullptr;
    m_BlendShapeCount = 0;
}

uint32_t SkinnedMeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetRuntimeHandle() : 0;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int32_t index) const
{
    // The weight array may be shorter than the channel list, as it grows only when a weight is
    // set; a channel without an entry reads as 0.
    if (index < 0 || index >= m_BlendShapeCount || size_t(index) >= m_BlendShapeWeights.size())
    {
        return 0.0f;
    }
    return m_BlendShapeWeights[size_t(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int32_t index, float value)
{
    // A negative index is out of range as well.
    if (index < 0 || index >= m_BlendShapeCount)
    {
        ErrorStringObject(
            FormatString("Array index (%d) is out of bounds (size=%d)", index, int32_t(m_BlendShapeWeights.size()))
                .c_str(),
            GetInstanceID());
        return;
    }
    if (m_BlendShapeWeights.size() < size_t(index) + 1)
    {
        // Grows to the full channel count in one step. Setting channel 2 of 5 on an empty array
        // makes five entries, four of them 0.
        m_BlendShapeWeights.resize_initialized(size_t(m_BlendShapeCount), 0.0f);
    }
    m_BlendShapeWeights[size_t(index)] = value;
}

// Falls back to the renderer's own transform when the root bone is unset, cannot be resolved or is
// not a Transform.
Transform* SkinnedMeshRenderer::GetRootTransform() const
{
    if (Transform* root = dynamic_cast<Transform*>(DereferenceInstanceID(m_RootBone.GetInstanceID())))
    {
        return root;
    }
    return GetTransform();
}

bool SkinnedMeshRenderer::IsActiveForList() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void SkinnedMeshRenderer::LinkToList()
{
    if (m_ListNode.IsLinked())
    {
        return;
    }
    // Newest first: the link goes in right after the head.
    m_ListNode.InsertBefore(*g_SkinnedList.next);
}

void SkinnedMeshRenderer::UnlinkFromList()
{
    m_ListNode.Unlink();
}

// All three conditions must hold; losing one of them takes the renderer out of the list. Repeated
// calls do no harm, since LinkToList leaves a linked node in its place.
void SkinnedMeshRenderer::UpdateVisibleList(bool active)
{
    if (m_Visible && active && m_Switches.enabled)
    {
        LinkToList();
    }
    else
    {
        UnlinkFromList();
    }
}

// Returns a copy of the list, so the caller may link or unlink renderers while going through it.
// The walk stops at the head, whose owner is null.
std::vector<SkinnedMeshRenderer*> SkinnedMeshRenderer::GetSkinnedList()
{
    std::vector<SkinnedMeshRenderer*> out;
    for (SkinnedMeshListNode* node = g_SkinnedList.next; node != &g_SkinnedList; node = node->next)
    {
        out.push_back(node->owner);
    }
    return out;
}

void SkinnedMeshRenderer::BecameVisible()
{
    // The base sends "OnBecameVisible" to the game object, which comes back here: the flag is set
    // first so that it does so once.
    const bool was = m_Visible;
    m_Visible = true;
    if (!was)
    {
        Renderer::BecameVisible();
    }
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
    {
        TransformChanged();
    }
    UpdateVisibleList(IsActiveForList());
    // Set on each call, so that Render prepares a new skin even when an older vertex buffer is
    // still there.
    m_SkinDirty = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    const bool was = m_Visible;
    m_Visible = false;
    // The flag and the list are settled before the base class is told, and it is told only when
    // the renderer really was visible.
    UpdateVisibleList(IsActiveForList());
    if (was)
    {
        Renderer::BecameInvisible();
    }
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    const bool active = IsActiveForList();
    // Transform updates are asked for only when the renderer has a root bone or updates while off
    // screen, and only while it is enabled and active.
    if (m_Switches.enabled && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        SetNeedsTransformUpdate(true);
        TransformChanged();
    }
    else
    {
        SetNeedsTransformUpdate(false);
    }
    UpdateVisibleList(active);
    Renderer::UpdateSceneRegistration();
}

void SkinnedMeshRenderer::HandleDeactivation(int32_t operation)
{
    Renderer::HandleDeactivation(operation);
    // Unlinks directly, so the renderer leaves the list whatever its visibility flag and active
    // state say.
    UnlinkFromList();
    UnbindFromAnimator(*this);
}

void SkinnedMeshRenderer::Render(int32_t subset, const ShaderChannelBindings& channels)
{
    if (m_CachedMesh == nullptr)
    {
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    // A renderer whose skin is clean and whose buffer exists goes straight to drawing, so several
    // subsets drawn in a row need not deform the mesh again.
    if (m_SkinDirty || m_VertexBuffer == nullptr)
    {
        SkinningJob* job = PrepareSkinForDraw(*this, 0, nullptr);
        if (job == nullptr)
        {
            return;
        }
        VertexWriteRequest entry;
        int32_t count = 0;
        DispatchSkin(*this, job, true, *device, &entry, count);
        // The count tells whether DispatchSkin left a vertex write to start; with 0 there is
        // nothing to hand to the job.
        if (count > 0)
        {
            device->BeginAsyncVertexWrites(&DeformSkinnedMeshJob, &entry, count);
        }
    }
    ApplyRendererPropertyBlock(*this);
    // The write has to end before the draw below reads the buffer. The 0 then marks that none is
    // pending.
    device->EndAsyncVertexWrite(m_PendingUpload);
    m_PendingUpload = 0;
    if (m_VertexBuffer == nullptr)
    {
        return;
    }
    MeshDrawBuffers buffers;
    if (!m_CachedMesh->FillDrawBuffers(buffers, channels.sourceMask, nullptr, 0) || buffers.indexBuffer == nullptr)
    {
        return;
    }
    // The index buffer and the other streams still come from the mesh; only the first stream is
    // replaced by the deformed vertices.
    buffers.streams[0].buffer = m_VertexBuffer;
    DrawMeshFromBuffers(buffers, *m_CachedMesh, channels, subset);
}

// Sets the world matrix, the transform type and m_LocalAABB, the box that goes with that matrix.
// The box comes from the current bones when off-screen updating is on and they can supply it,
// otherwise from m_AABB, which is rebuilt first if it is marked dirty.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetRootTransform();
    if (root == nullptr)
    {
        m_WorldMatrix.SetIdentity();
        m_TransformType = 0;
        m_LocalAABB = m_AABB;
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    root->GetPositionAndRotation(position, rotation);
    Matrix4x4f localToWorld;
    uint8_t rootKind = root->CalculateLocalToWorldMatrix(localToWorld);
    Mesh* mesh = m_CachedMesh;
    // A missing mesh counts as skinned, which keeps the branch below that asks the mesh for its
    // own box from meeting a null pointer.
    const bool skinned = mesh == nullptr || !mesh->GetSharedMeshData().m_Skin.empty();
    if (skinned || m_Cloth != nullptr || rootKind == 0)
    {
        m_TransformType = TransformType(rootKind & kOddNegativeScaleTransform);
        // Here the matrix holds only rotation and position. Any scale of the root has to reach the
        // box separately, at the end of this method.
        m_WorldMatrix.SetTR(position, rotation);
    }
    else
    {
        m_WorldMatrix = localToWorld;
        rootKind = uint8_t(ClassifyMatrixScale(localToWorld, 0.00001f));
        m_TransformType = TransformType(rootKind);
    }
    if (GetBonesPerVertex() != 1)
    {
        m_TransformType = TransformType(m_TransformType | 2);
    }
    const int32_t bones = mesh != nullptr ? int32_t(mesh->GetBindPoses().size()) : 0;
    // The bone boxes are used only when the mesh's bone indices fit its bind poses and there is at
    // least one box for each bone.
    const bool haveBoneBounds = mesh != nullptr && skinned && bones > 0 && mesh->ValidateBoneIndices(bones) &&
                                int32_t(mesh->GetBoneBounds().size()) >= bones;
    dynamic_array<Matrix4x4f> heapMatrices(kMemTempAlloc);
    Matrix4x4f stackMatrices[kBoundsStackBones];
    Matrix4x4f* matrices = stackMatrices;
    if (bones > kBoundsStackBones)
    {
        heapMatrices.resize_uninitialized(size_t(bones));
        matrices = heapMatrices.data();
    }
    if (m_UpdateWhenOffscreen && mesh != nullptr && skinned && haveBoneBounds &&
        GetBoneWorldMatrices(*this, matrices, bones))
    {
        MinMaxAABB world;
        if (UnionBoneBounds(mesh->GetBoneBounds().data(), matrices, bones, nullptr, world))
        {
            // The world box is brought into the space of the rotation and position set above.
            // m_AABB keeps its value, and if no bone adds a box the code goes on with it.
            m_LocalAABB = InverseTransformAABB(world.ToAABB(), position, rotation);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        if (skinned)
        {
            MinMaxAABB local;
            const Matrix4x4f worldToLocal = root->GetWorldToLocalMatrix();
            if (haveBoneBounds && GetBoneWorldMatrices(*this, matrices, bones) &&
                UnionBoneBounds(mesh->GetBoneBounds().data(), matrices, bones, &worldToLocal, local))
            {
                m_AABB = local.ToAABB();
                m_DirtyAABB = false;
            }
            else
            {
                // The dirty flag stays set, so a later call tries again; until then the box is
                // empty at the origin.
                m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            }
        }
        else
        {
            m_AABB = mesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
    }
    if (rootKind == 0 || !skinned)
    {
        // The world matrix is the root's own placement (or its full matrix without bone weights).
        m_LocalAABB = m_AABB;
        return;
    }
    Matrix4x4f placement;
    placement.SetTR(position, rotation);
    Matrix4x4f inverseTR;
    InvertMatrix4x4Affine(placement, inverseTR);
    Matrix4x4f scaleOnly;
    // Taking rotation and position out of the root's full matrix leaves its scale. m_AABB is
    // measured in the root's scaled space but m_WorldMatrix has no scale, so with a root scaled by
    // 2 an extent of 1 has to become 2 here.
    MultiplyMatrices3x4(inverseTR, localToWorld, scaleOnly);
    m_LocalAABB = TransformAABB(m_AABB, scaleOnly);
}

void SkinnedMeshRenderer::SendSkinnedVerticesToCloth(const SkinningJob& job, bool firstTime)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr || job.output == nullptr)
    {
        return;
    }
    const char* vertices = static_cast<const char*>(job.output);
    // Normals and tangents lie in the same interleaved vertices and share the stride; a channel
    // the job lacks is passed as null. The job's output must still be alive, so this comes before
    // the record is deleted.
    physics->SetClothSkinnedVertices(m_Cloth, vertices, job.hasNormals ? vertices + job.normalOffset : nullptr,
                                     job.hasTangents ? vertices + job.tangentOffset : nullptr, job.outStride,
                                     job.vertexCount, firstTime);
}

template <class TransferT>
void SkinnedMeshRenderer::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(2);
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", 2048);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 2048);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    // Stored at its present length, which may be less than the mesh's channel count or even 0.
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    StoredAABB box = StoredAABB::From(m_AABB);
    transfer.Transfer(box, "m_AABB");
    // The box travels in its stored form, and only kinds that read copy it back, so the others
    // leave m_AABB as it was.
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        m_AABB = box.ToAABB();
    }
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(SkinnedMeshRenderer)

template void SkinnedMeshRenderer::Transfer(BinaryWriteTransfer&);
template void SkinnedMeshRenderer::Transfer(BinaryReadTransfer&);
template void SkinnedMeshRenderer::Transfer(SwappedReadTransfer&);
template void SkinnedMeshRenderer::Transfer(SafeReadTransfer&);
template void SkinnedMeshRenderer::Transfer(TypeTreeTransfer&);
template void SkinnedMeshRenderer::Transfer(RemapTransfer&);
