#pragma once

#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <cstdint>
#include <vector>

class Material;
class Mesh;
class Renderer;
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

    TreeIntermediateRenderer(Kind kind, TreeRenderer& owner, int32_t instance, Mesh* mesh,
                             uint8_t rendererKind = kRendererIntermediate);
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

    // Light-probe use 1 (interpolated) or 2 (the probe at `index`); 0 keeps probes off.
    void SetProbeUse(int32_t usage, int32_t index)
    {
        m_LightProbeUsage = usage;
        m_LightingIndex = index;
    }

protected:
    void SetMesh(Mesh* mesh);

    Kind m_Kind;
    TreeRenderer* m_Owner;
    int32_t m_Instance;
    Mesh* m_Mesh;
};

// One mesh tree: the prototype's mesh with its material copies, at the tree's position, with its own
// property block that the tree renderer fills every frame the tree is drawn as a mesh.
class LegacyTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    LegacyTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, Mesh* mesh,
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

// One mesh renderer of one mesh LOD of one LOD tree, drawn with the prefab renderer's materials and,
// while its tree has wind, the wind record's block (never batched then).
class LODTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    LODTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, const Renderer& prefab, Mesh* mesh,
                            const Matrix4x4f& matrix, int32_t windIndex);

    bool CanBatch() const override { return m_Mesh != nullptr && !m_WindActive; }

    int32_t GetMaterialCount() const override;

    int32_t GetMaterial(int32_t index) const override;

    int32_t GetSubsetIndex(int32_t index) const override { return index; }

    void UpdateWind();

    bool IsWindActive() const { return m_WindActive; }

    bool HasNoWind() const { return m_NoWind; }

private:
    const Renderer* m_Materials;
    int32_t m_WindIndex;
    bool m_WindActive = false;
    bool m_NoWind;
};

// The billboard LOD of one LOD tree: the batch manager's mesh and material of its asset, drawn with
// the instance's scale, rotation and wind in "_InstanceData".
class BillboardTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    BillboardTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, int32_t windIndex, int32_t assetID,
                                  int32_t lightProbeUse);

    // A null material gives id 0.
    void SetBillboard(Material* material, Mesh* mesh);

    void UpdateWind();

    void Render(int32_t, const ShaderChannelBindings& channels) override { RenderSingle(channels); }

    void RenderSingle(const ShaderChannelBindings& channels);

    // The batch renderer's entries, all of this kind (the renderer kind keeps others out), go to
    // RenderMultiple; a list that forbids dynamic batching is drawn one object a run.
    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings& channels) override;

    // `objects` name one-frame renderers of this kind through `renderers`, one a record.
    void RenderMultiple(const BatchRenderObject* objects, BillboardTreeInstanceRenderer* const* renderers,
                        int32_t count, bool allowBatching, const ShaderChannelBindings& channels);

    int32_t GetAssetID() const { return m_AssetID; }

    float GetWindValue() const { return m_WindValue; }

    bool HasNoWind() const { return m_NoWind; }

private:
    void RenderBillboardTreeRun(const BatchRenderObject* objects, BillboardTreeInstanceRenderer* const* renderers,
                                int32_t count, const ShaderChannelBindings& channels);

    int32_t m_AssetID;
    int32_t m_WindIndex;
    float m_WindValue = 0.0f;
    bool m_NoWind = true;
    ShaderPropertyValues m_DefaultValues;
};

// The run lengths the billboard draws cut `count` objects into: a run grows while its index sum stays
// at most 32000 and its vertex sum below 65536 before each further object, so the object that crosses
// a limit ends its run; every run holds one object when batching is not allowed.
std::vector<int32_t> CutBillboardTreeRuns(const uint32_t* indexCounts, const uint32_t* vertexCounts, int32_t count,
                                          bool allowBatching);
