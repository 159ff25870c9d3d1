#pragma once

#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <cstdint>
#include <vector>

class Mesh;
class TreeRenderer;
struct MeshTreeProperties;

// A one-frame renderer that lives as long as its tree renderer's set-up, in the tree renderer's
// linear allocator: destroying it runs the destructor only and leaves the memory to the allocator.
class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    enum Kind : int32_t
    {
        kLegacy = 0,
        kLOD = 1,
        kBillboard = 2,
    };

    TreeIntermediateRenderer(Kind kind, const TreeRenderer& owner, int32_t instance, Mesh* mesh);
    ~TreeIntermediateRenderer() override;

    // Custom properties, then the subset with the pass's bindings; nothing without a mesh.
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    bool CanBatch() const override { return m_Mesh != nullptr; }

    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings& channels) override;

    // The tree renderer's layer of its last render.
    int32_t GetLayer() const override;

    uint32_t GetLayerMask() const override { return 1u << (GetLayer() & 31); }

    Mesh* GetMesh() const override { return m_Mesh; }

    void OnSourceDestroyed() override { m_Mesh = nullptr; }

    void Destroy() override { this->~TreeIntermediateRenderer(); }

    Kind GetKind() const { return m_Kind; }

    int32_t GetInstance() const { return m_Instance; }

protected:
    Kind m_Kind;
    const TreeRenderer* m_Owner;
    int32_t m_Instance;
    Mesh* m_Mesh;
};

// One mesh tree: the prototype's mesh with its material copies, at the tree's position, with its own
// property block that the tree renderer fills every frame the tree is drawn as a mesh.
class LegacyTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    LegacyTreeInstanceRenderer(const TreeRenderer& owner, int32_t instance, Mesh* mesh,
                               const std::vector<PPtr<Material>>& materials, const Matrix4x4f& matrix,
                               const AABB& localBounds);

    int32_t GetMaterialCount() const override { return int32_t(m_Materials->size()); }

    // 0 for an empty copy slot.
    int32_t GetMaterial(int32_t index) const override;

    int32_t GetSubsetIndex(int32_t index) const override { return index; }

    void SetProperties(const MeshTreeProperties& properties);

    const MaterialPropertyBlock& GetProperties() const { return m_Properties; }

private:
    const std::vector<PPtr<Material>>* m_Materials;
    MaterialPropertyBlock m_Properties;
    ShaderPropertyValues m_Values;
};
