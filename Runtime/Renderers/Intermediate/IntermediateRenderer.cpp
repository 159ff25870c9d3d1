/*
 * Creates, draws and frees renderers whose lifetime is governed by lists. Start-up callbacks make
 * the memory pools and later remove them. A Create function takes a block from its pool,
 * constructs the renderer in place, links it to its mesh's user list, stores transform, bounds and
 * material, and only then adds it to a list. Clearing that list calls Destroy, which runs the
 * destructor and gives the block back. The pools therefore have to outlive the renderers taken
 * from them.
 */
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"

#include <new>

namespace
{
constexpr int kIntermediatePoolChunkBytes = 65536;
constexpr int kIntermediatePoolAlignment = 16;
// The sprite renderer keeps a sprite reference and its colour beside the mesh renderer's fields.
constexpr int kSpriteIntermediateRendererBlockBytes = int(sizeof(MeshIntermediateRenderer)) + 32;

// The pool pointers are null before the create callback and again after the destroy callback; the
// Create functions test for that and return null.
MemoryPool* g_MeshIntermediatePool = nullptr;
MemoryPool* g_SortedMeshIntermediatePool = nullptr;
MemoryPool* g_SpriteIntermediatePool = nullptr;
// Borrowed, not owned: nothing here deletes the list.
IntermediateRendererList* g_SceneIntermediateRenderers = nullptr;

// Allocation and construction are separate steps, so the object has to go back through
// DeleteIntermediateObject, which undoes both under the same memory label, and not through delete.
template <class T, class... Args>
T* NewIntermediateObject(Args&&... args)
{
    void* memory = MemAllocLabelled(sizeof(T), kMemRenderer, alignof(T), "", __LINE__);
    return new (memory) T(static_cast<Args&&>(args)...);
}

// Takes the pointer by reference to null it, so a second call does nothing and later null checks
// on a pool pointer work.
template <class T>
void DeleteIntermediateObject(T*& object)
{
    if (object != nullptr)
    {
        object->~T();
        MemFreeLabelled(object, kMemRenderer);
        object = nullptr;
    }
}

void CreateIntermediateRendererPools()
{
    g_MeshIntermediatePool =
        NewIntermediateObject<MemoryPool>(true, "MeshIntermediateRenderer", int(sizeof(MeshIntermediateRenderer)),
                                          kIntermediatePoolChunkBytes, kMemPoolAlloc, kIntermediatePoolAlignment);
    g_SortedMeshIntermediatePool =
        NewIntermediateObject<MemoryPool>(true, "MeshIntermediateRendererWithDistanceSortingOrder",
                                          int(sizeof(MeshIntermediateRendererWithDistanceSortingOrder)),
                                          kIntermediatePoolChunkBytes, kMemPoolAlloc, kIntermediatePoolAlignment);
    g_SpriteIntermediatePool =
        NewIntermediateObject<MemoryPool>(true, "SpriteIntermediateRenderer", kSpriteIntermediateRendererBlockBytes,
                                          kIntermediatePoolChunkBytes, kMemPoolAlloc, kIntermediatePoolAlignment);
}

// Pooled renderers must be gone by now, since their Destroy uses the pool pointer without a null
// check.
void DestroyIntermediateRendererPools()
{
    DeleteIntermediateObject(g_SpriteIntermediatePool);
    DeleteIntermediateObject(g_SortedMeshIntermediatePool);
    DeleteIntermediateObject(g_MeshIntermediatePool);
}

const RegisterInitCallbacksOnLoad g_IntermediateRendererCallbacks(&CreateIntermediateRendererPools,
                                                                  &DestroyIntermediateRendererPools, 0);

void AddToListOrScene(IntermediateRenderer* renderer, IntermediateRendererList* list)
{
    // The scene-wide list is only a fallback. A renderer lands in at most one list, which matters
    // because a list destroys what it holds.
    IntermediateRendererList* target = list != nullptr ? list : g_SceneIntermediateRenderers;
    if (target != nullptr)
    {
        target->Add(renderer);
    }
}

AABB MeshBoundsOrZero(const Mesh* mesh)
{
    return mesh != nullptr ? mesh->GetLocalAABB() : AABB();
}
} // namespace

IntermediateRenderer::IntermediateRenderer(uint8_t kind)
    : BaseRenderer(kind)
    , m_PropertyValues(kMemRenderer)
    , m_PropertyNames(kMemRenderer)
{
    // The user list links bare nodes; this back pointer is how a notice gets from a node to its
    // renderer.
    m_SourceUserNode.renderer = this;
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisible = false;
    m_SourceUserNode.Unlink();
}

void IntermediateRenderer::Destroy()
{
    // The helper needs a pointer variable it can null, and "this" is not one, hence the copy.
    IntermediateRenderer* self = this;
    DeleteIntermediateObject(self);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material,
                                      int32_t layer, uint8_t castShadows, bool receiveShadows)
{
    m_WorldMatrix = matrix;
    m_TransformType = TransformType(ClassifyMatrixScale(matrix, 0.00001f));
    m_LocalAABB = localBounds;
    // Worked out once: UpdateTransformInfo does nothing in this class, so a new matrix needs
    // another Initialize call.
    m_WorldAABB = TransformAABB(localBounds, matrix);
    m_Material = material;
    // Negative layers become 0 too: 31 stays 31, while 32 and -1 give 0. GetLayerMask shifts by
    // this value, and a shift outside 0 to 31 would be undefined.
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    BecameVisible();
    // Cleared last, so the transform and bounds stored above count as current whatever
    // BecameVisible does to the flags.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

MeshIntermediateRenderer::MeshIntermediateRenderer()
    : IntermediateRenderer(kRendererIntermediate)
{
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // The node leaves the mesh's list while this class's OnSourceDestroyed still exists; in the
    // base class it is pure virtual. The base destructor unlinks again, which then has no effect.
    m_SourceUserNode.Unlink();
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, Mesh* mesh, int32_t material,
                                                           int32_t layer, uint8_t castShadows, bool receiveShadows,
                                                           int32_t submesh, IntermediateRendererList* list)
{
    return CreateWithBounds(matrix, mesh, MeshBoundsOrZero(mesh), material, layer, castShadows, receiveShadows, submesh,
                            list);
}

MeshIntermediateRenderer* MeshIntermediateRenderer::CreateWithBounds(const Matrix4x4f& matrix, Mesh* mesh,
                                                                     const AABB& localBounds, int32_t material,
                                                                     int32_t layer, uint8_t castShadows,
                                                                     bool receiveShadows, int32_t submesh,
                                                                     IntermediateRendererList* list)
{
    // Callers must expect null, both without a pool and when the pool yields no block. In either
    // case nothing has been constructed or linked.
    if (g_MeshIntermediatePool == nullptr)
    {
        return nullptr;
    }
    void* block = g_MeshIntermediatePool->Allocate();
    if (block == nullptr)
    {
        return nullptr;
    }
    MeshIntermediateRenderer* renderer = new (block) MeshIntermediateRenderer();
    renderer->SetMesh(mesh, submesh);
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    // Has to follow Initialize, because the list copies the renderer's layer and world bounds when
    // it is added.
    AddToListOrScene(renderer, list);
    return renderer;
}

void MeshIntermediateRenderer::Destroy()
{
    // The block came from a pool, so the destructor is called by hand and the memory returned
    // separately. The object must not be touched afterwards. A derived class with its own pool
    // needs its own override, or its block would end up in this one.
    this->~MeshIntermediateRenderer();
    g_MeshIntermediatePool->Deallocate(this);
}

void MeshIntermediateRenderer::SetMesh(Mesh* mesh, int32_t submesh)
{
    m_Mesh = mesh;
    if (mesh == nullptr)
    {
        m_SourceUserNode.Unlink();
        m_SubMeshIndex = 0;
        return;
    }
    // AddToBack first unlinks the node, so changing from one mesh to another needs no separate
    // step, and the renderer is never a user of two meshes.
    mesh->GetIntermediateUsers().AddToBack(m_SourceUserNode);
    // With 3 submeshes, index 2 is kept, while 3 and -1 become 0.
    m_SubMeshIndex = submesh >= 0 && uint32_t(submesh) < mesh->GetSubMeshCount() ? submesh : 0;
}

void MeshIntermediateRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // The mesh can become null after creation, because OnSourceDestroyed clears it while the
    // renderer stays in its list.
    if (m_Mesh == nullptr || device == nullptr)
    {
        return;
    }
    if (m_CustomProperties != nullptr)
    {
        device->ApplyShaderProperties(*m_CustomProperties);
    }
    DrawMeshWithChannelBindings(channels, *m_Mesh, m_SubMeshIndex, nullptr);
}

void MeshIntermediateRenderer::RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                                           const ShaderChannelBindings& channels)
{
    // Works from the arguments alone: the objects to draw come from the array, not from this
    // renderer's own mesh.
    BatchRenderRun run;
    run.objects = objects;
    // A negative count becomes 0 first, as converting -1 directly would give 4294967295.
    run.count = count > 0 ? uint32_t(count) : 0;
    run.dynamicBatching = allowDynamicBatching;
    RenderObjectsDynamicBatched(run, channels);
}

MeshIntermediateRendererWithDistanceSortingOrder* MeshIntermediateRendererWithDistanceSortingOrder::Create(
    const Matrix4x4f& matrix, Mesh* mesh, int16_t sortingOrder, const AABB& localBounds, int32_t material,
    int32_t layer, uint8_t castShadows, bool receiveShadows, int32_t submesh, IntermediateRendererList* list)
{
    if (g_SortedMeshIntermediatePool == nullptr)
    {
        return nullptr;
    }
    void* block = g_SortedMeshIntermediatePool->Allocate();
    if (block == nullptr)
    {
        return nullptr;
    }
    auto* renderer = new (block) MeshIntermediateRendererWithDistanceSortingOrder();
    // Set before the renderer joins a list, like the rest of its state.
    renderer->m_SortingOrder = sortingOrder;
    renderer->SetMesh(mesh, submesh);
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    AddToListOrScene(renderer, list);
    return renderer;
}

void MeshIntermediateRendererWithDistanceSortingOrder::Destroy()
{
    this->~MeshIntermediateRendererWithDistanceSortingOrder();
    // Must be the pool that Create above allocated from, not the one the base class uses.
    g_SortedMeshIntermediatePool->Deallocate(this);
}

IntermediateRendererList::IntermediateRendererList()
    : m_Nodes(kMemRenderer)
    , m_Bounds(kMemRenderer)
{
}

IntermediateRendererList::~IntermediateRendererList()
{
    Clear(0);
}

void IntermediateRendererList::Add(IntermediateRenderer* renderer)
{
    if (renderer == nullptr)
    {
        return;
    }
    if (m_Nodes.size() == m_Nodes.capacity())
    {
        // Capacity is requested as 1, 2, 4, 8 and so on, for both arrays together, so only the
        // node array needs checking.
        const size_t grown = m_Nodes.capacity() == 0 ? 1 : m_Nodes.capacity() * 2;
        m_Nodes.reserve(grown);
        m_Bounds.reserve(grown);
    }
    // The record and the bounds are snapshots: a layer or bounds changed on the renderer later
    // does not reach them. Both arrays get one entry per call, which keeps index i the same
    // renderer in each.
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    m_Nodes.push_back(node);
    AABB bounds;
    BaseRenderer::GetWorldAABB(*renderer, bounds);
    m_Bounds.push_back(bounds);
}

void IntermediateRendererList::Clear(size_t first)
{
    for (size_t i = first; i < m_Nodes.size(); ++i)
    {
        // The downcast holds because Add accepts nothing but intermediate renderers. Destroy is
        // virtual, so each block returns the way its kind was allocated.
        static_cast<IntermediateRenderer*>(m_Nodes[i].renderer)->Destroy();
    }
    // Keeps a start beyond the end from growing the arrays with uninitialized entries. With 5
    // entries, Clear(2) destroys entries 2 to 4, and Clear(7) changes nothing.
    if (first < m_Nodes.size())
    {
        m_Nodes.resize_uninitialized(first);
        m_Bounds.resize_uninitialized(first);
    }
}

IntermediateRendererList* GetSceneIntermediateRenderers()
{
    return g_SceneIntermediateRenderers;
}

// Only swaps the pointer; renderers in the previous list stay there and remain that list's to
// destroy.
void SetSceneIntermediateRenderers(IntermediateRendererList* list)
{
    g_SceneIntermediateRenderers = list;
}

MemoryPool* GetMeshIntermediateRendererPool()
{
    return g_MeshIntermediatePool;
}

MemoryPool* GetMeshIntermediateRendererWithDistanceSortingOrderPool()
{
    return g_SortedMeshIntermediatePool;
}

MemoryPool* GetSpriteIntermediateRendererPool()
{
    return g_SpriteIntermediatePool;
}
