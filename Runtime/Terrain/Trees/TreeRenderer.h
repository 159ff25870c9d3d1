#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Renderers/SceneNode.h"

#include <cstdint>
#include <memory>
#include <span>

class Camera;
class LODGroupManager;
class TreeDatabase;
struct ListedLight;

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

private:
    TreeDatabase* m_Database = nullptr;
    Vector3f m_TerrainPosition;
    std::unique_ptr<LODGroupManager> m_LODGroups;
};

// After culling, once per camera: each visible tree node whose done flag is clear takes its wind,
// then its flag is set. `done` has one byte per collected node.
void PrepareVisibleTreeRenderers(std::span<const int32_t> visibleNodeIndices, std::span<const SceneNode> nodes,
                                 std::span<uint8_t> done);
