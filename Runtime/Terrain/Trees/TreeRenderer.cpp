#include "Runtime/Terrain/Trees/TreeRenderer.h"

#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Terrain/TreeDatabase.h"

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition)
    : m_TerrainPosition(terrainPosition)
    , m_LODGroups(std::make_unique<LODGroupManager>(kMemTerrain))
{
    for (const TreeDatabase::Prototype& prototype : database.m_Prototypes)
    {
        if (prototype.kind != TreeDatabase::Prototype::kUnusable)
        {
            m_Database = &database;
            break;
        }
    }
}

TreeRenderer::~TreeRenderer() = default;

void TreeRenderer::ReloadTrees() {}

void TreeRenderer::Render(Camera& /*camera*/, std::span<ListedLight* const> /*lights*/, int32_t /*maxFullLODCount*/,
                          int32_t /*layer*/, float /*treeDistance*/, float /*billboardDistance*/,
                          float /*crossFadeLength*/)
{
}

void TreeRenderer::SetLightProbeRange(int32_t /*offset*/, int32_t /*size*/) {}

void TreeRenderer::CollectTreeRenderers(dynamic_array<SceneNode>& /*nodes*/, dynamic_array<AABB>& /*bounds*/) {}

void PrepareVisibleTreeRenderers(std::span<const int32_t> /*visibleNodeIndices*/, std::span<const SceneNode> /*nodes*/,
                                 std::span<uint8_t> /*done*/)
{
}
