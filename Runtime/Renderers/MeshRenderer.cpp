/*
 * Turns a mesh reference into bounds, draws and batches. UpdateCachedMesh resolves the reference
 * and is the one place that makes m_CachedMesh non-null; bounds, drawing and ids read that
 * pointer, not m_Mesh, so it has to run after the reference changes. Messages about the mesh come
 * back through the handlers set up in InitializeClass, which mark the renderer dirty or drop the
 * pointer. A null pointer is a normal state: nothing is drawn, the bounds are zero and the ids are
 * 0.
 */
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshRenderObjectBatching.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Renderers/RendererTransfer.h"

namespace
{
MeshRenderObjectBatching g_MeshRendererBatching;

void HandleMeshRendererMeshChanged(Object* receiver, int32_t, MessageData&)
{
    // Marks the bounds dirty as well as the transform, so the next UpdateTransformInfo calls
    // UpdateLocalAABB and reads the mesh's new bounds.
    static_cast<MeshRenderer*>(receiver)->TransformChanged();
}

void HandleMeshRendererMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    MeshRenderer* renderer = static_cast<MeshRenderer*>(receiver);
    // Only the pointer goes; m_Mesh keeps its reference, so a later UpdateCachedMesh can resolve
    // it again.
    renderer->ForgetCachedMesh();
    // Nothing is drawn any more, so the bounds the mesh gave no longer hold.
    renderer->BoundsChanged();
}

const bool g_MeshRendererRegistered = []
{
    // Runs during static initialisation. The null entry is the post-initialize hook, which
    // Renderer fills for its own class.
    RegisterClassImplementation(MeshRenderer::kClassID,
                                ClassImplementation{&ProduceObject<MeshRenderer>, int32_t(sizeof(MeshRenderer)),
                                                    &MeshRenderer::InitializeClass, nullptr,
                                                    &MeshRenderer::CleanupClass});
    return true;
}();

Mesh* ResolveMesh(PPtr<Mesh> reference)
{
    // An object of another type gives null through the cast, the same as no object.
    return dynamic_cast<Mesh*>(DereferenceInstanceID(reference.GetInstanceID()));
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererMesh)
    , m_MeshUserNode(this)
{
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidModifyMeshBounds, &HandleMeshRendererMeshChanged);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &HandleMeshRendererMeshChanged);
    RegisterMessageHandler(kClassID, kDidModifyMeshDelete, &HandleMeshRendererMeshDeleted, Mesh::kClassID);
    SetRenderObjectBatching(&g_MeshRendererBatching);
}

void MeshRenderer::CleanupClass()
{
    // A batching object installed by someone else in the meantime stays in place.
    if (GetRenderObjectBatching() == &g_MeshRendererBatching)
    {
        SetRenderObjectBatching(nullptr);
    }
}

void MeshRenderer::CleanupBeforeDelete()
{
    m_MeshUserNode.Clear();
    m_CachedMesh = nullptr;
    Renderer::CleanupBeforeDelete();
}

void MeshRenderer::AfterLoad(int32_t mode)
{
    Renderer::AfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = ResolveMesh(m_Mesh);
    // An unchanged mesh keeps its user link, its subset indices and its clean bounds.
    if (mesh == m_CachedMesh)
    {
        return;
    }
    // While no mesh is cached yet, subset indices that came with a loaded record survive;
    // replacing a cached mesh, even by null, drops them.
    if (m_CachedMesh != nullptr)
    {
        // Static-batching data refers to the old mesh's submeshes.
        ClearSubsetIndices();
    }
    m_CachedMesh = mesh;
    TransformChanged();
    // The single node must leave the old mesh's list before it can join the new one.
    m_MeshUserNode.Clear();
    if (mesh != nullptr)
    {
        mesh->GetUsers().AddUser(m_MeshUserNode);
    }
}

Mesh* MeshRenderer::GetAdditionalVertexStreams() const
{
    return ResolveMesh(m_AdditionalVertexStreams);
}

void MeshRenderer::UpdateLocalAABB()
{
    if (m_CachedMesh == nullptr)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const uint32_t submeshCount = m_CachedMesh->GetSubMeshCount();
    // A mesh without submeshes has only its own bounds to give.
    if (m_SubsetIndices.empty() || submeshCount == 0)
    {
        m_LocalAABB = m_CachedMesh->GetLocalAABB();
        return;
    }
    // A stored subset index past the submeshes is the last submesh, as drawing takes it.
    const auto submeshBounds = [&](int32_t slot) -> const AABB&
    {
        // The unsigned cast puts negative values past the end too: with 3 submeshes, both -1 and 7
        // give submesh 2.
        const uint32_t subset = uint32_t(GetSubsetIndex(slot));
        return m_CachedMesh->GetSubMesh(subset < submeshCount ? subset : submeshCount - 1).localAABB;
    };
    const int32_t slots = GetMaterialCount();
    if (slots == 1)
    {
        m_LocalAABB = submeshBounds(0);
        return;
    }
    // With subset indices {4, 5} the box is the union of submeshes 4 and 5, not the whole mesh.
    MinMaxAABB bounds;
    for (int32_t i = 0; i < slots; ++i)
    {
        bounds.Encapsulate(MinMaxAABB(submeshBounds(i)));
    }
    m_LocalAABB = slots > 0 ? bounds.ToAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void MeshRenderer::Render(int32_t subset, const ShaderChannelBindings& channels)
{
    if (m_CachedMesh == nullptr)
    {
        return;
    }
    ApplyRendererPropertyBlock(*this);
    DrawMeshWithChannelBindings(channels, *m_CachedMesh, subset, GetAdditionalVertexStreams());
}

void MeshRenderer::RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                               const ShaderChannelBindings& channels)
{
    BatchRenderRun run;
    run.objects = objects;
    // The run's count is unsigned, so a negative count becomes 0 instead of wrapping to a huge
    // one.
    run.count = count > 0 ? uint32_t(count) : 0;
    run.dynamicBatching = allowDynamicBatching;
    RenderObjectsDynamicBatched(run, channels);
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    // Non-zero only for a statically batched renderer. This is an instance ID, while GetMeshID
    // gives a runtime handle, so the two must not be compared.
    return m_CachedMesh != nullptr && !m_SubsetIndices.empty() ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetRuntimeHandle() : 0;
}

template <class TransferT>
void MeshRenderer::Transfer(TransferT& transfer)
{
    // The base fields come first in the record. m_Mesh is not transferred here; SetSharedMesh
    // supplies it.
    Renderer::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(MeshRenderer)

// For the checked read's root step and for kinds that extend the record.
template void MeshRenderer::Transfer(BinaryWriteTransfer&);
template void MeshRenderer::Transfer(BinaryReadTransfer&);
template void MeshRenderer::Transfer(SwappedReadTransfer&);
template void MeshRenderer::Transfer(SafeReadTransfer&);
template void MeshRenderer::Transfer(TypeTreeTransfer&);
template void MeshRenderer::Transfer(RemapTransfer&);
