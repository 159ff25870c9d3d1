/*
 * Chooses, for one terrain and one camera, how trees are drawn each frame: as meshes, as
 * billboards batched by leaf, or as single billboards. The constructor builds the binary tree, the
 * billboard material and the permanent renderers; ReloadTrees replaces the binary tree at once and
 * leaves the renderers to the next Render. Render culls the binary tree into three lists, brings
 * batch meshes up to date, queues the billboard draws, then passes fade, wind and shadow settings
 * to the mesh trees' renderers. m_Batches points into the binary tree, so the two must change
 * together.
 */
#include "Runtime/Terrain/Trees/TreeRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Handed to the binary tree build as the leaf size. A leaf can still hold more when trees stand at
// one spot, so nothing may be sized by this number.
constexpr size_t kTreesPerLeaf = 500;
constexpr HideFlags kTreeMaterialHideFlags = 61;
// clang-format off
// Kept whole, so it reads as the one line it is.
constexpr const char* kTreeShadersNotFound = "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";
// clang-format on

// Interned again after every property-name clean-up.
CachedPropertyName g_MainTexName("_MainTex");

// Has to match the number of names in both tables below; slot i of one belongs with slot i of the
// other.
constexpr int32_t kTreeLightCount = 4;

CachedPropertyName g_TreeLightDirections[kTreeLightCount] = {
    CachedPropertyName("_TerrainTreeLightDirections0"), CachedPropertyName("_TerrainTreeLightDirections1"),
    CachedPropertyName("_TerrainTreeLightDirections2"), CachedPropertyName("_TerrainTreeLightDirections3")};
CachedPropertyName g_TreeLightColors[kTreeLightCount] = {
    CachedPropertyName("_TerrainTreeLightColors0"), CachedPropertyName("_TerrainTreeLightColors1"),
    CachedPropertyName("_TerrainTreeLightColors2"), CachedPropertyName("_TerrainTreeLightColors3")};

} // namespace

// With render textures, distances 100, 80 and cross-fade 30 give 100, 80 and 20, so the fade ends
// at 100. Without them the same input gives 80, 80 and 0.
TreeDrawDistances ResolveTreeDrawDistances(bool renderTextures, float treeDistance, float billboardDistance,
                                           float crossFadeLength)
{
    TreeDrawDistances distances;
    if (renderTextures)
    {
        distances.treeDistance = treeDistance;
        distances.billboardDistance = std::min(treeDistance, billboardDistance);
        // The billboard distance was capped one line earlier, so the room left for the fade cannot
        // be negative and the fade end does not pass the tree distance.
        distances.crossFadeLength =
            crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - distances.billboardDistance);
    }
    else
    {
        distances.treeDistance = billboardDistance;
        distances.billboardDistance = billboardDistance;
        distances.crossFadeLength = 0.0f;
    }
    return distances;
}

float ComputeTreeFade(const TreeDrawDistances& distances, float sortDistance)
{
    // Also keeps the division below away from a zero length.
    if (distances.crossFadeLength <= 1e-6f)
    {
        return 1.0f;
    }
    // The input is squared, hence the root. With billboard distance 80 and cross-fade 20, a tree
    // at 95 (9025 squared) gives s = 0.25 and a fade of about 0.16; at 90 both are 0.5.
    const float s =
        std::clamp((distances.GetFadeEnd() - std::sqrt(sortDistance)) / distances.crossFadeLength, 0.0f, 1.0f);
    return s * s * (3.0f - 2.0f * s);
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition)
    : m_BillboardProperties(std::make_unique<MaterialPropertyBlock>())
    , m_BillboardValues(std::make_unique<ShaderPropertyValues>())
    , m_LODGroups(std::make_unique<LODGroupManager>(kMemTerrain))
    , m_RendererAllocator(8192, kMemTerrain)
    , m_LegacyNodes(kMemTerrain)
    , m_LegacyBounds(kMemTerrain)
    , m_LODNodes(kMemTerrain)
    , m_LODBounds(kMemTerrain)
{
    const bool usable = std::any_of(database.m_Prototypes.begin(), database.m_Prototypes.end(),
                                    [](const TreeDatabase::Prototype& prototype)
                                    { return prototype.kind != TreeDatabase::Prototype::kUnusable; });
    // Leaving here keeps m_Database null, which Render, ReloadTrees and IsActive take as the sign
    // of an inert renderer. The LOD group manager exists already, so its getter stays valid.
    if (!usable)
    {
        return;
    }
    m_Database = &database;
    m_TerrainSize =
        database.GetOwner() != nullptr ? database.GetOwner()->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    m_TerrainPosition = terrainPosition;
    // The imposters come before the material, because CreateBillboardMaterial binds their texture
    // at its end. Terrain size and position must be set before the binary tree is built from them.
    m_Imposters = std::make_unique<ImposterRenderTexture>(database);
    m_RenderTextureMode = m_Imposters->IsSupported();
    CreateBillboardMaterial();
    m_BinaryTree = BuildTreeBinaryTree(database, m_TerrainPosition, m_TerrainSize, kTreesPerLeaf);
    InitializeTreeRenderers();
}

TreeRenderer::~TreeRenderer()
{
    CleanupTreeRenderers();
    // The leaves' batch meshes go with the binary tree.
    m_BinaryTree.reset();
    // The single-billboard meshes and the material are held by raw pointer, so they have to be
    // deleted by hand.
    for (Mesh* mesh : m_SingleBillboardMeshes)
    {
        DeleteObjectNow(mesh);
    }
    m_SingleBillboardMeshes.clear();
    if (m_BillboardMaterial != nullptr)
    {
        DeleteObjectNow(m_BillboardMaterial);
        m_BillboardMaterial = nullptr;
    }
}

void TreeRenderer::CreateBillboardMaterial()
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName("Hidden/TerrainEngine/BillboardTree") : nullptr;
    if (shader == nullptr)
    {
        // The fallback is a plain shader that keeps a material in place; the error tells the user
        // which shader to include.
        ErrorString(kTreeShadersNotFound);
        shader = mapper != nullptr ? mapper->FindShaderByName("Diffuse") : nullptr;
    }
    m_BillboardMaterial = Material::CreateWithShader(shader, kTreeMaterialHideFlags);
    BindImposterTexture();
}

void TreeRenderer::BindImposterTexture()
{
    // The property is checked because the material may have been made with the fallback shader.
    // Must be called again whenever m_Imposters is replaced.
    if (m_BillboardMaterial != nullptr && m_Imposters != nullptr &&
        m_BillboardMaterial->HasProperty(g_MainTexName.Get()))
    {
        m_BillboardMaterial->SetTexture(g_MainTexName.Get(), m_Imposters->GetTexture());
    }
}

void TreeRenderer::ReloadTrees()
{
    if (m_Database != nullptr)
    {
        // These pointers lead to leaves of the old tree, which the next assignment destroys. Left
        // in place, the next Render would write a batch state into freed nodes.
        m_Batches.clear();
        m_BinaryTree = BuildTreeBinaryTree(*m_Database, m_TerrainPosition, m_TerrainSize, kTreesPerLeaf);
    }
    // The list holds instance indices, which may no longer fit the changed database.
    m_MeshTrees.clear();
    m_RebuildRenderers = true;
}

void TreeRenderer::Render(Camera& camera, std::span<ListedLight* const> lights, int32_t /*maxFullLODCount*/,
                          int32_t layer, float treeDistance, float billboardDistance, float crossFadeLength)
{
    if (m_Database == nullptr)
    {
        return;
    }
    // The rebuild waits until here, so several reloads between two frames cost one rebuild.
    if (m_RebuildRenderers)
    {
        CleanupTreeRenderers();
        InitializeTreeRenderers();
        m_RebuildRenderers = false;
    }
    else
    {
        RefreshWindAssets();
    }
    UpdateFrameSettings(layer);
    m_Layer = layer;

    Plane frustum[kPlaneFrustumCount];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), frustum);
    if (m_BinaryTree == nullptr)
    {
        m_MeshTrees.clear();
        return;
    }

    const bool renderTextures = GetGraphicsCaps().hasRenderToTexture;
    // A change of the device's render-texture support needs new imposters, and with them a new
    // texture binding. This precedes the distances, which depend on the mode.
    if (renderTextures != m_RenderTextureMode)
    {
        m_Imposters = std::make_unique<ImposterRenderTexture>(*m_Database);
        m_RenderTextureMode = m_Imposters->IsSupported();
        BindImposterTexture();
    }
    const TreeDrawDistances distances =
        ResolveTreeDrawDistances(m_RenderTextureMode, treeDistance, billboardDistance, crossFadeLength);
    m_LastDistances = distances;

    // Every leaf of the last frame starts as pending. PrepareBatchMesh marks those still in use,
    // and whatever is pending afterwards is released below.
    for (TreeBinaryTreeNode* leaf : m_Batches)
    {
        leaf->batchState = TreeBinaryTreeNode::kBatchPending;
    }
    const std::vector<TreeBinaryTreeNode*> previousBatches = std::move(m_Batches);
    m_Batches.clear();
    m_MeshTrees.clear();
    m_SingleBillboards.clear();

    const float fadeEnd = distances.GetFadeEnd();
    TreeCullParameters parameters;
    parameters.frustum = frustum;
    // Distances are compared squared, which saves a root per tree: a fade end of 100 becomes
    // 10000.
    parameters.fadeEndSquared = fadeEnd * fadeEnd;
    parameters.treeDistanceSquared = distances.treeDistance * distances.treeDistance;
    parameters.cameraPosition = camera.GetPosition();
    parameters.terrainPosition = m_TerrainPosition;
    parameters.terrainSize = m_TerrainSize;
    TreeCullLists lists;
    // Swapping lends the members' storage to the cull lists, so their capacity is reused from
    // frame to frame.
    lists.meshTrees.swap(m_MeshTrees);
    lists.singleBillboards.swap(m_SingleBillboards);
    CullTreeNode(m_BinaryTree.get(), parameters, lists);
    m_MeshTrees.swap(lists.meshTrees);
    m_SingleBillboards.swap(lists.singleBillboards);
    m_Batches = std::move(lists.batches);
    // Has to run before the release loop, which would otherwise drop the meshes of leaves that are
    // still visible.
    for (TreeBinaryTreeNode* leaf : m_Batches)
    {
        PrepareBatchMesh(*leaf);
    }

    // A leaf not drawn this frame loses its batch; its order is rebuilt when it comes back.
    for (TreeBinaryTreeNode* leaf : previousBatches)
    {
        if (leaf->batchState == TreeBinaryTreeNode::kBatchPending)
        {
            leaf->batchState = TreeBinaryTreeNode::kNoBatch;
            leaf->indexOrder = -1;
            leaf->drawOrder.clear();
            leaf->DestroyBatchMeshes();
        }
    }

    SortTreesByDistance(*m_Database, m_SingleBillboards);
    if (!m_RenderTextureMode)
    {
        m_SingleBillboards.clear();
    }
    PublishLights(lights);
    if (m_RenderTextureMode && m_Imposters->UpdateImposters(camera))
    {
        BindImposterTexture();
    }
    // Reads the orientation and pitch factors from the imposters, so it follows their update, and
    // it fills the values that the draws below point to.
    SetBillboardCameraProperties(camera, parameters.treeDistanceSquared);
    DrawBatches(camera);
    if (m_RenderTextureMode && !m_SingleBillboards.empty())
    {
        DrawSingleBillboards(camera);
    }

    const float fadeEndSquared = parameters.fadeEndSquared;
    const auto& instances = m_Database->m_Instances;
    // Drops trees without a culling node, whose index of -1 would be used on m_LegacyNodes below,
    // and trees at or beyond the fade end. The negated comparison also drops a distance that is
    // not a number.
    std::erase_if(
        m_MeshTrees, [this, &instances, fadeEndSquared](int64_t index)
        { return GetFirstNode(size_t(index)) < 0 || !(instances[size_t(index)].sortDistance < fadeEndSquared); });

    Vector3f forward(0.0f, 0.0f, 1.0f);
    if (Vorla::GameObject* object = camera.GetGameObjectPtr())
    {
        if (Transform* transform = GetTransformOf(*object))
        {
            forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        }
    }
    float verticalFactor = 1.0f;
    if (m_RenderTextureMode)
    {
        float pitchFactor = 0.0f;
        m_Imposters->GetBillboardParams(pitchFactor, verticalFactor);
    }
    const WindZoneManager* winds = WindZoneManager::Get();
    const TimeManager* clock = GetTimeManager();
    const float time = clock != nullptr ? float(clock->GetTimeSinceLevelLoad()) : 0.0f;
    // Sized after the filter, so that entry k describes the mesh tree at position k.
    m_MeshTreeDraws.resize(m_MeshTrees.size());
    for (size_t k = 0; k < m_MeshTrees.size(); ++k)
    {
        const TreeInstance& tree = instances[size_t(m_MeshTrees[k])];
        const TreeDatabase::Prototype* prototype = m_Database->FindPrototype(tree);
        const Vector3f world = GetTreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
        // A box without extent samples the wind at the tree's own position; without a wind manager
        // the force is zero.
        const Vector4f wind = winds != nullptr ? winds->ComputeWindForce(AABB(world, Vector3f(0.0f, 0.0f, 0.0f)), time)
                                               : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        MeshTreeDraw& draw = m_MeshTreeDraws[k];
        draw.fade = ComputeTreeFade(distances, tree.sortDistance);
        draw.shadows = draw.fade >= 1.0f;
        draw.properties =
            ComputeMeshTreeProperties(*prototype, tree, world, draw.fade, wind, time, forward, verticalFactor);
        SceneNode& node = m_LegacyNodes[size_t(GetFirstNode(size_t(m_MeshTrees[k])))];
        // The unchecked cast relies on these nodes holding legacy tree renderers.
        auto* renderer = static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
        renderer->SetProperties(draw.properties);
        renderer->SetCastShadows(draw.shadows ? 1 : 0);
        renderer->SetReceiveShadows(draw.shadows);
        // The node keeps its own copy of the layer. The renderer reports m_Layer, which was set
        // earlier in this call.
        node.layer = renderer->GetLayer();
    }
}

void TreeRenderer::PublishLights(std::span<ListedLight* const> lights)
{
    Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet();
    if (sheet == nullptr)
    {
        return;
    }
    // Two lights fill slots 0 and 1 and blacken 2 and 3; of six lights the first four are used.
    const size_t count = std::min<size_t>(kTreeLightCount, lights.size());
    for (size_t i = 0; i < kTreeLightCount; ++i)
    {
        if (i < count && lights[i] != nullptr)
        {
            const ActiveLight& light = lights[i]->light;
            const Vector3f d = light.localToWorldNoScale.GetAxis(2);
            // The light's z axis is negated, and w is 0 because this is a direction, not a
            // position.
            sheet->SetVector(g_TreeLightDirections[i].Get(), Vector4f(-d.x, -d.y, -d.z, 0.0f));
            const ColorRGBAf& c = light.finalColor;
            sheet->SetVector(g_TreeLightColors[i].Get(), Vector4f(c.r, c.g, c.b, c.a));
        }
        else
        {
            // The sheet is global and keeps its values, so an unused slot must be blackened or an
            // earlier light would go on shining. Its direction may stay, since a black light adds
            // nothing.
            sheet->SetVector(g_TreeLightColors[i].Get(), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        }
    }
}
