#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Terrain/Trees/ForwardLinearAllocator.h"
#include "Runtime/Terrain/Trees/MeshTreeProperties.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class Camera;
class ImposterRenderTexture;
class LegacyTreeInstanceRenderer;
class LODGroupManager;
class Material;
class MaterialPropertyBlock;
class Mesh;
class SpeedTreeWindAsset;
class TreeDatabase;
struct ListedLight;
struct ShaderPropertyValues;
struct TreeBinaryTreeNode;

// The distances of one frame after the imposter mode's rules: with render textures the billboard
// distance is at most the tree distance and the cross-fade fits between them (0 when negative);
// without them nothing is drawn beyond the billboard distance and there is no cross-fade.
struct TreeDrawDistances
{
    float treeDistance = 0.0f;
    float billboardDistance = 0.0f;
    float crossFadeLength = 0.0f;

    float GetFadeEnd() const { return billboardDistance + crossFadeLength; }
};

TreeDrawDistances ResolveTreeDrawDistances(bool renderTextures, float treeDistance, float billboardDistance,
                                           float crossFadeLength);

// A mesh tree's fade at squared horizontal distance `sortDistance`: 1 without a cross-fade, else
// a smooth fall from 1 at the billboard distance to 0 at the fade end.
float ComputeTreeFade(const TreeDrawDistances& distances, float sortDistance);

// Draws one terrain's trees for one camera: near mesh trees as meshes, far ones as billboards cut
// from the imposter atlas, LOD trees through the engine's LOD groups and culling. Owned by the
// terrain's per-camera record; main thread only, not re-entrant.
class TreeRenderer
{
public:
    // Inert (no draws, no culling nodes) when no run-time prototype of the database is usable.
    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition);
    ~TreeRenderer();

    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // The instances or prototypes changed: the binary tree is rebuilt now, the instance renderers
    // before the next render.
    void ReloadTrees();

    // Once per frame and camera. `lights` are the directional lights whose culling mask holds
    // `layer`; `maxFullLODCount` is accepted and unused (mesh trees are not limited in number).
    void Render(Camera& camera, std::span<ListedLight* const> lights, int32_t maxFullLODCount, int32_t layer,
                float treeDistance, float billboardDistance, float crossFadeLength);

    // The light-probe range of the terrain's trees; (-1, 0) when the terrain bakes none.
    void SetLightProbeRange(int32_t offset, int32_t size);

    // Appends the culling nodes and world bounds of this frame's mesh trees and of every LOD tree.
    void CollectTreeRenderers(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds);

    // The manager whose groups the LOD tree nodes name; scene culling finds it by its manager id.
    LODGroupManager& GetLODGroupManager() const { return *m_LODGroups; }

    // False when the database has no usable prototype and the renderer does nothing.
    bool IsActive() const { return m_Database != nullptr; }

    // What the last render chose: mesh trees in draw order, single billboards back to front, leaves
    // drawn as batches.
    const std::vector<int64_t>& GetMeshTrees() const { return m_MeshTrees; }

    const std::vector<int64_t>& GetSingleBillboards() const { return m_SingleBillboards; }

    const std::vector<TreeBinaryTreeNode*>& GetBatches() const { return m_Batches; }

    // One entry per mesh tree, in the same order; shadows are on only for a fade of 1.
    struct MeshTreeDraw
    {
        float fade = 1.0f;
        bool shadows = true;
        MeshTreeProperties properties;
    };

    const std::vector<MeshTreeDraw>& GetMeshTreeDraws() const { return m_MeshTreeDraws; }

    const TreeBinaryTreeNode* GetBinaryTree() const { return m_BinaryTree.get(); }

    const TreeDrawDistances& GetLastDistances() const { return m_LastDistances; }

    // A leaf drawn as a batch this frame: its meshes are made on its first such frame (without
    // indices) and take the leaf's draw order whenever that changed.
    void PrepareBatchMesh(TreeBinaryTreeNode& leaf);

    // Four vertices a tree of `trees` (at most kMaxTreesPerBillboardMesh) in list order, the bounds
    // of their upright boxes and, when asked, six indices a tree in list order.
    void GenerateBillboardMesh(Mesh& mesh, std::span<const int64_t> trees, bool withIndices);

    // The imposter camera's axes and pitch factors, the rendering camera's position and the squared
    // tree distance, shared by every billboard draw; left as they were without render textures.
    void SetBillboardCameraProperties(const Camera& camera, float treeDistanceSquared);

    // Queues one camera-only draw of the mesh at the identity with the billboard properties.
    void DrawBillboardMesh(Mesh& mesh, Material* material, int32_t layer, Camera& camera);

    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }

    const MaterialPropertyBlock& GetBillboardProperties() const { return *m_BillboardProperties; }

    // The meshes the last render drew the single billboards with.
    const std::vector<Mesh*>& GetSingleBillboardMeshes() const { return m_SingleBillboardMeshes; }

    const ImposterRenderTexture* GetImposters() const { return m_Imposters.get(); }

    // The layer of the last render (-1 before the first), which the tree instance renderers report.
    int32_t GetLayer() const { return m_Layer; }

    // Makes the permanent tree instance renderers and their culling nodes; nothing when inert.
    void InitializeTreeRenderers();
    // Destroys them and rewinds their allocator.
    void CleanupTreeRenderers();

    // The index of the instance's first culling node; -1 without one.
    int32_t GetFirstNode(size_t instance) const { return instance < m_FirstNode.size() ? m_FirstNode[instance] : -1; }

    const dynamic_array<SceneNode>& GetLegacyNodes() const { return m_LegacyNodes; }

    const dynamic_array<SceneNode>& GetLODNodes() const { return m_LODNodes; }

    const TreeDatabase* GetDatabase() const { return m_Database; }

    // One mesh renderer of an LOD prefab: its Transform's matrix relative to its parent and bit j
    // set for every LOD j that lists it.
    struct LODRendererInfo
    {
        int32_t renderer = 0;
        Matrix4x4f localMatrix;
        uint32_t mask = 0;
    };

    // What the set-up needs of an LOD prototype; empty for other kinds.
    struct PrototypeLODInfo
    {
        std::vector<LODRendererInfo> renderers; // ascending by renderer id
        int32_t windAssetID = 0;
        SpeedTreeWindAsset* windAsset = nullptr; // re-resolved every frame
        Vector3f lodGroupScale{1.0f, 1.0f, 1.0f};
    };

    // The wind of one LOD-tree instance, updated at most once between two collections.
    struct WindRecord
    {
        enum : uint16_t
        {
            kUpdated = 1,
            kWindPresent = 2,
        };

        uint16_t flags = 0;
        uint16_t prototype = 0;
        AABB bounds;
        SpeedTreeWindAsset* windAsset = nullptr;
        TreeWindClocks windState;
        std::unique_ptr<MaterialPropertyBlock> meshProperties;      // null when the tree has no mesh LOD
        std::unique_ptr<MaterialPropertyBlock> billboardProperties; // null without a usable billboard
        std::unique_ptr<ShaderPropertyValues> meshValues;
        std::unique_ptr<ShaderPropertyValues> billboardValues;
    };

    // One registered billboard asset and the culling nodes of the billboard renderers that use it.
    struct BillboardAssetNode
    {
        int32_t assetID = 0;
        int32_t material = 0;
        int32_t mesh = 0;
        std::vector<int64_t> nodes;
    };

    // The wind block a tree instance renderer draws with this frame.
    struct WindBlock
    {
        const ShaderPropertyValues* properties = nullptr;
        float windValue = 0.0f;
        bool windPresent = false;
    };

    // No block for a negative index or a record without wind asset; the record's wind is updated on
    // the first request after a collection.
    WindBlock GetWindPropertyBlock(int32_t index, bool billboard);

    const std::vector<PrototypeLODInfo>& GetPrototypeLODInfo() const { return m_PrototypeLODInfo; }

    const std::vector<WindRecord>& GetWindRecords() const { return m_WindRecords; }

    const std::vector<BillboardAssetNode>& GetBillboardAssets() const { return m_BillboardAssets; }

    void BuildPrototypeLODInfo();
    // The wind assets of the prototypes resolved again; the records follow when any changed.
    void RefreshWindAssets();
    // The global LOD settings, the layer into the LOD nodes, and the batch manager's billboard
    // material and mesh into the billboard renderers.
    void UpdateFrameSettings(int32_t layer);

private:
    void PublishLights(std::span<ListedLight* const> lights);
    void CreateBillboardMaterial();
    void BindImposterTexture();
    void DrawSingleBillboards(Camera& camera);
    void DrawBatches(Camera& camera);
    void CreateLegacyTree(size_t instance);
    void CreateLODTree(size_t instance);
    void ApplyProbeUse(SceneNode& node);

    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    std::unique_ptr<MaterialPropertyBlock> m_BillboardProperties;
    // The billboard properties as the one-frame renderers read them, until the next frame's.
    std::unique_ptr<ShaderPropertyValues> m_BillboardValues;
    Vector3f m_TerrainSize;
    int32_t m_Layer = -1;
    Vector3f m_TerrainPosition;
    std::unique_ptr<TreeBinaryTreeNode> m_BinaryTree;
    std::vector<Mesh*> m_SingleBillboardMeshes;
    std::vector<int64_t> m_MeshTrees;
    std::vector<int64_t> m_SingleBillboards;
    std::vector<TreeBinaryTreeNode*> m_Batches;
    std::vector<MeshTreeDraw> m_MeshTreeDraws;
    std::unique_ptr<ImposterRenderTexture> m_Imposters;
    bool m_RenderTextureMode = false;
    int32_t m_ProbeOffset = -1;
    int32_t m_ProbeSize = 0;
    std::unique_ptr<LODGroupManager> m_LODGroups;
    ForwardLinearAllocator m_RendererAllocator;
    bool m_RebuildRenderers = false;
    std::vector<int32_t> m_FirstNode;
    dynamic_array<SceneNode> m_LegacyNodes;
    dynamic_array<AABB> m_LegacyBounds;
    std::vector<PrototypeLODInfo> m_PrototypeLODInfo;
    std::vector<WindRecord> m_WindRecords;
    dynamic_array<SceneNode> m_LODNodes;
    dynamic_array<AABB> m_LODBounds;
    std::vector<BillboardAssetNode> m_BillboardAssets;
    TreeDrawDistances m_LastDistances;
};

// After culling, once per camera: each visible tree node whose done flag is clear takes its wind,
// then its flag is set. `done` has one byte per collected node.
void PrepareVisibleTreeRenderers(std::span<const int32_t> visibleNodeIndices, std::span<const SceneNode> nodes,
                                 std::span<uint8_t> done);
