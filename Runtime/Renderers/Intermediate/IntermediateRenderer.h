#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/Intermediate/IntermediateUserList.h"
#include "Runtime/Renderers/SceneNode.h"

#include <cstdint>

class IntermediateRendererList;
class MemoryPool;

// A renderer that lives for one frame and belongs to no game object: code that wants something
// culled and drawn by the cameras makes one and adds it to a camera's list or the scene-wide list,
// which destroys it when cleared.
class IntermediateRenderer : public BaseRenderer
{
public:
    explicit IntermediateRenderer(uint8_t kind = kRendererIntermediate);
    ~IntermediateRenderer() override;

    // Stores what culling needs once: a layer above 31 becomes 0; the transform kind with tolerance
    // 0.00001 and the world bounds come from the matrix. The renderer is visible afterwards.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material, int32_t layer,
                    uint8_t castShadows, bool receiveShadows);

    int32_t GetLayer() const override { return m_Layer; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return m_Material; }

    // Everything is set at creation.
    void UpdateTransformInfo() override {}

    virtual uint32_t GetLayerMask() const { return 1u << m_Layer; }

    virtual Mesh* GetMesh() const { return nullptr; }

    // The asset it draws is being destroyed.
    virtual void OnSourceDestroyed() = 0;

    // The asset's data or bounds changed.
    virtual void OnSourceChanged() {}

    virtual void OnSourceNotice() {}

    // Destroys the renderer and frees its memory the way it was allocated: the pooled kinds give
    // the block back to their pool. Comes after the five notices above, keeping their slot order.
    virtual void Destroy();

    const IntermediateUserNode& GetUserNode() const { return m_SourceUserNode; }

protected:
    IntermediateUserNode m_SourceUserNode;
    int32_t m_Material = 0;
    dynamic_array<uint8_t> m_PropertyValues;
    dynamic_array<int32_t> m_PropertyNames;
    int32_t m_Layer = 0;
};

// Draws one submesh of a mesh.
class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer();
    ~MeshIntermediateRenderer() override;

    // The local bounds are the mesh's (zeros without a mesh). With no list the scene-wide one takes
    // the renderer.
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, Mesh* mesh, int32_t material, int32_t layer,
                                            uint8_t castShadows, bool receiveShadows, int32_t submesh,
                                            IntermediateRendererList* list);
    static MeshIntermediateRenderer* CreateWithBounds(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                      int32_t material, int32_t layer, uint8_t castShadows,
                                                      bool receiveShadows, int32_t submesh,
                                                      IntermediateRendererList* list);

    void Destroy() override;

    // Moves the renderer to the back of the mesh's one-frame users; a submesh index outside the
    // mesh's submeshes becomes 0.
    void SetMesh(Mesh* mesh, int32_t submesh);

    // Slot 0 the baked lightmap, 1 the real-time one; 0xFFFF is none. Other slots are ignored.
    void SetLightmap(uint16_t index, const Vector4f& tilingOffset, int32_t slot)
    {
        if (slot == 0 || slot == 1)
        {
            m_LightmapIndex[slot] = index;
            m_LightmapTilingOffset[slot] = tilingOffset;
        }
    }

    // Nothing without a mesh; else the custom properties, then the submesh with the pass's bindings.
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    bool CanBatch() const override { return m_Mesh != nullptr; }

    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings& channels) override;

    int32_t GetSubsetIndex(int32_t) const override { return m_SubMeshIndex; }

    Mesh* GetMesh() const override { return m_Mesh; }

    void OnSourceDestroyed() override { m_Mesh = nullptr; }

protected:
    Mesh* m_Mesh = nullptr;
    int32_t m_SubMeshIndex = 0;
};

// A mesh intermediate renderer with the order transparent objects are sorted by.
class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    static MeshIntermediateRendererWithDistanceSortingOrder*
    Create(const Matrix4x4f& matrix, Mesh* mesh, int16_t sortingOrder, const AABB& localBounds, int32_t material,
           int32_t layer, uint8_t castShadows, bool receiveShadows, int32_t submesh, IntermediateRendererList* list);

    void Destroy() override;

    int16_t GetDistanceSortingOrder() const override { return m_SortingOrder; }

private:
    int16_t m_SortingOrder = 0;
};

// The one-frame renderers of a camera or of the scene: their scene-node records and, in a parallel
// array, their world bounds, which culling reads.
class IntermediateRendererList
{
public:
    IntermediateRendererList();
    ~IntermediateRendererList();
    IntermediateRendererList(const IntermediateRendererList&) = delete;
    IntermediateRendererList& operator=(const IntermediateRendererList&) = delete;

    void Add(IntermediateRenderer* renderer);
    // Destroys the renderers from entry `first` on and shortens both arrays to `first` entries.
    void Clear(size_t first);

    size_t GetCount() const { return m_Nodes.size(); }

    const SceneNode* GetNodes() const { return m_Nodes.data(); }

    const AABB* GetBounds() const { return m_Bounds.data(); }

    size_t GetCapacity() const { return m_Nodes.capacity(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

// The scene-wide list, which the renderer scene owns and installs for its lifetime; none without
// a renderer scene. The scene clears it before the pools below go.
IntermediateRendererList* GetSceneIntermediateRenderers();
void SetSceneIntermediateRenderers(IntermediateRendererList* list);

// The pools the one-frame renderers come from; none outside the start-up callbacks.
MemoryPool* GetMeshIntermediateRendererPool();
MemoryPool* GetMeshIntermediateRendererWithDistanceSortingOrderPool();
MemoryPool* GetSpriteIntermediateRendererPool();
