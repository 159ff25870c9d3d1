/*
 * Draws single terrain trees as one-frame renderers: mesh trees, the mesh LODs of LOD trees, and
 * billboards. They hold pointers to the tree renderer, meshes and materials without owning them,
 * so those must outlive them or be detached first. Per-frame setters choose the shader values, and
 * the draw calls apply these to the device before the mesh. Billboards go from RenderBatch through
 * RenderMultiple, which cuts the list into runs, to either a single mesh draw or the shared
 * billboard batch manager.
 */
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/MeshTreeProperties.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace
{
// The tree and squash names and "_Wind" fill a mesh tree's block in SetProperties. "_WindQuality"
// is just looked up in materials here, and "_InstanceData" is set for billboards drawn singly.
CachedPropertyName g_BendTreeName("_TerrainEngineBendTree");
CachedPropertyName g_InstanceColorName("_TreeInstanceColor");
CachedPropertyName g_InstanceScaleName("_TreeInstanceScale");
CachedPropertyName g_SquashPlaneName("_SquashPlaneNormal");
CachedPropertyName g_SquashAmountName("_SquashAmount");
CachedPropertyName g_WindName("_Wind");
CachedPropertyName g_WindQualityName("_WindQuality");
CachedPropertyName g_InstanceDataName("_InstanceData");

// Both limits are tested against the sums before another object joins, so a run's last object may
// take it past them. A sum of exactly 32000 indices still lets one more in; 65536 vertices does
// not.
constexpr uint32_t kMaxRunIndices = 32000;
constexpr uint32_t kMaxRunVertices = 65536;

// No wind without a material, or when its saved "_WindQuality" is missing or 0.
bool MaterialHasNoWind(const Material* material)
{
    if (material == nullptr)
    {
        return true;
    }
    // Looks at the values saved in the material itself; a default declared by its shader is not
    // consulted.
    const auto& floats = material->GetSavedProperties().m_Floats;
    const auto found = floats.find(g_WindQualityName.Get());
    return found == floats.end() || found->second == 0.0f;
}

// Null for id 0, for an id that finds no object, and for an object that is not a material. The
// class check is what makes the static_cast valid.
Material* ResolveMaterial(int32_t id)
{
    Object* object = id != 0 ? DereferenceInstanceID(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Material::kClassID) ? static_cast<Material*>(object) : nullptr;
}

// The index was stored at construction, so it is checked against the present instance count. The
// result points into the instance vector: use it at once, as a change to the vector can invalidate
// it. Callers replace null with scale 1 and rotation 0.
const TreeInstance* FindInstance(const TreeRenderer& owner, int32_t instance)
{
    const TreeDatabase* database = owner.GetDatabase();
    if (database == nullptr || instance < 0 || size_t(instance) >= database->m_Instances.size())
    {
        return nullptr;
    }
    return &database->m_Instances[size_t(instance)];
}
} // namespace

TreeIntermediateRenderer::TreeIntermediateRenderer(Kind kind, TreeRenderer& owner, int32_t instance, Mesh* mesh,
                                                   uint8_t rendererKind)
    : IntermediateRenderer(rendererKind)
    , m_Kind(kind)
    , m_Owner(&owner)
    , m_Instance(instance)
    , m_Mesh(nullptr)
{
    SetMesh(mesh);
}

// Changes the pointer and the membership in the mesh's user list together; a null mesh leaves the
// list.
void TreeIntermediateRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        mesh->GetIntermediateUsers().AddToBack(m_SourceUserNode);
    }
    else
    {
        m_SourceUserNode.Unlink();
    }
}

TreeIntermediateRenderer::~TreeIntermediateRenderer()
{
    // The memory returns to a linear allocator, so a node left linked would leave the mesh's user
    // list pointing into dead storage.
    m_SourceUserNode.Unlink();
}

void TreeIntermediateRenderer::Render(int32_t subset, const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // OnSourceDestroyed can clear the mesh after set-up, so it is tested at each draw.
    if (m_Mesh == nullptr || device == nullptr)
    {
        return;
    }
    if (m_CustomProperties != nullptr)
    {
        device->ApplyShaderProperties(*m_CustomProperties);
    }
    DrawMeshWithChannelBindings(channels, *m_Mesh, subset, nullptr);
}

void TreeIntermediateRenderer::RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                                           const ShaderChannelBindings& channels)
{
    BatchRenderRun run;
    run.objects = objects;
    // Clamped before the conversion: a count of -1 would otherwise become 4294967295.
    run.count = count > 0 ? uint32_t(count) : 0;
    run.dynamicBatching = allowDynamicBatching;
    RenderObjectsDynamicBatched(run, channels);
}

int32_t TreeIntermediateRenderer::GetLayer() const
{
    const int32_t layer = m_Owner->GetLayer();
    // A negative layer reads as 0. Without this, GetLayerMask would turn -1 into bit 31, since -1
    // & 31 is 31.
    return layer >= 0 ? layer : 0;
}

// The address of `materials` is kept, not a copy, so the vector must outlive this renderer.
LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, Mesh* mesh,
                                                       const std::vector<PPtr<Material>>& materials,
                                                       const Matrix4x4f& matrix, const AABB& localBounds)
    : TreeIntermediateRenderer(kLegacy, owner, instance, mesh)
    , m_Materials(&materials)
{
    // Shadow casting and receiving are fixed here, whereas the LOD renderer takes both from its
    // prefab.
    Initialize(matrix, localBounds, 0, 0, 1, true);
    // Registered once: SetProperties assigns into the same m_Values, so the pointer stays good
    // from frame to frame.
    SetCustomProperties(&m_Values);
}

int32_t LegacyTreeInstanceRenderer::GetMaterial(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_Materials->size())
    {
        return 0;
    }
    return (*m_Materials)[size_t(index)].GetInstanceID();
}

void LegacyTreeInstanceRenderer::SetProperties(const MeshTreeProperties& properties)
{
    // The block is reused, so last frame's entries go first. The hash and the values are taken
    // after the last addition, because both must reflect the finished block.
    m_Properties.Clear();
    m_Properties.AddPropertyMatrix(g_BendTreeName.Get(), properties.bend);
    m_Properties.AddPropertyVector(g_InstanceColorName.Get(), properties.color);
    m_Properties.AddPropertyVector(g_InstanceScaleName.Get(), properties.scale);
    m_Properties.AddPropertyVector(g_SquashPlaneName.Get(), properties.squashPlaneNormal);
    m_Properties.AddPropertyFloat(g_SquashAmountName.Get(), properties.squashAmount);
    m_Properties.AddPropertyVector(g_WindName.Get(), properties.wind);
    m_Properties.ComputeHash();
    m_Values = GetPropertyValues(m_Properties);
}

LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, const Renderer& prefab,
                                                 Mesh* mesh, const Matrix4x4f& matrix, int32_t windIndex)
    : TreeIntermediateRenderer(kLOD, owner, instance, mesh)
    , m_Materials(&prefab)
    , m_WindIndex(windIndex)
{
    SetLightProbeUsage(prefab.GetLightProbeUsage());
    SetReflectionProbeUsage(prefab.GetReflectionProbeUsage());
    // Without a mesh the bounds are a point at the local origin.
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Initialize(matrix, bounds, 0, 0, prefab.GetCastShadows(), prefab.GetReceiveShadows());
    // The first material decides for the whole renderer; the count is tested first so that index 0
    // is valid.
    m_NoWind = prefab.GetMaterialCount() == 0 || MaterialHasNoWind(ResolveMaterial(prefab.GetMaterial(0)));
}

int32_t LODTreeInstanceRenderer::GetMaterialCount() const
{
    // Read from the prefab's renderer on each call, so material changes there show up, and the
    // prefab must outlive this object.
    return m_Materials->GetMaterialCount();
}

int32_t LODTreeInstanceRenderer::GetMaterial(int32_t index) const
{
    return index >= 0 && index < m_Materials->GetMaterialCount() ? m_Materials->GetMaterial(index) : 0;
}

// Call before batching is decided, since CanBatch reads m_WindActive. A renderer without wind
// passes -1 in place of its wind index.
void LODTreeInstanceRenderer::UpdateWind()
{
    const TreeRenderer::WindBlock block = m_Owner->GetWindPropertyBlock(m_NoWind ? -1 : m_WindIndex, false);
    SetCustomProperties(block.properties);
    m_WindActive = block.windPresent;
}

// Starts without a mesh, so CanBatch is false and RenderSingle draws nothing until SetBillboard
// supplies one.
BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, int32_t windIndex,
                                                             int32_t assetID, int32_t lightProbeUse)
    : TreeIntermediateRenderer(kBillboard, owner, instance, nullptr, kRendererBillboardTree)
    , m_AssetID(assetID)
    , m_WindIndex(windIndex)
{
    SetLightProbeUsage(lightProbeUse);
    if (const BillboardBatchManager* manager = GetBillboardBatchManager())
    {
        // Taken once at construction; without a manager the defaults stay as constructed.
        m_DefaultValues = GetPropertyValues(manager->GetSharedProperties());
    }
    SetCustomProperties(&m_DefaultValues);
}

// Sets m_NoWind, which UpdateWind reads, so a new material affects wind from the next UpdateWind
// on.
void BillboardTreeInstanceRenderer::SetBillboard(Material* material, Mesh* mesh)
{
    m_Material = material != nullptr ? material->GetInstanceID() : 0;
    SetMesh(mesh);
    m_NoWind = MaterialHasNoWind(material);
}

void BillboardTreeInstanceRenderer::UpdateWind()
{
    const TreeRenderer::WindBlock block = m_Owner->GetWindPropertyBlock(m_NoWind ? -1 : m_WindIndex, true);
    // Falling back to the defaults also drops a wind block set in an earlier frame.
    SetCustomProperties(block.properties != nullptr ? block.properties : &m_DefaultValues);
    m_WindValue = block.windValue;
}

void BillboardTreeInstanceRenderer::RenderSingle(const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (m_Mesh == nullptr || device == nullptr)
    {
        return;
    }
    // Defaults go first so that a wind block applied after them overrides the values both hold.
    // The pointer comparison avoids applying the defaults twice.
    device->ApplyShaderProperties(m_DefaultValues);
    if (m_CustomProperties != nullptr && m_CustomProperties != &m_DefaultValues)
    {
        device->ApplyShaderProperties(*m_CustomProperties);
    }
    const TreeInstance* tree = FindInstance(*m_Owner, m_Instance);
    MaterialPropertyBlock instanceData;
    // Packed as width scale, height scale, rotation, wind. A tree with scales 1.2 and 0.9,
    // rotation 0.5 and wind 0 gives (1.2, 0.9, 0.5, 0).
    instanceData.AddPropertyVector(g_InstanceDataName.Get(),
                                   tree != nullptr
                                       ? Vector4f(tree->widthScale, tree->heightScale, tree->rotation, m_WindValue)
                                       : Vector4f(1.0f, 1.0f, 0.0f, m_WindValue));
    ApplyPropertyBlock(instanceData);
    DrawMeshWithChannelBindings(channels, *m_Mesh, 0, nullptr);
}

std::vector<int32_t> CutBillboardTreeRuns(const uint32_t* indexCounts, const uint32_t* vertexCounts, int32_t count,
                                          bool allowBatching)
{
    std::vector<int32_t> runs;
    int32_t length = 0;
    uint64_t indices = 0;
    uint64_t vertices = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // With index counts 20000, 20000, 20000 and few vertices, the second object joins because
        // 20000 is within the limit. The sum of 40000 then cuts before the third, giving runs of 2
        // and 1. The length test prevents an empty run.
        if (length > 0 && (!allowBatching || indices > kMaxRunIndices || vertices >= kMaxRunVertices))
        {
            runs.push_back(length);
            length = 0;
            indices = 0;
            vertices = 0;
        }
        ++length;
        indices += indexCounts[i];
        vertices += vertexCounts[i];
    }
    if (length > 0)
    {
        runs.push_back(length);
    }
    return runs;
}

void BillboardTreeInstanceRenderer::RenderBatch(const BatchRenderObject* objects, int32_t count,
                                                bool allowDynamicBatching, const ShaderChannelBindings& channels)
{
    if (count <= 0)
    {
        return;
    }
    std::vector<BillboardTreeInstanceRenderer*> renderers(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        BaseRenderer* source = objects[i].source;
        // Only this class is of the billboard tree kind.
        if (source == nullptr || source->GetRendererKind() != kRendererBillboardTree)
        {
            // One entry of another kind abandons the whole list before anything is drawn, as the
            // cast below would be invalid for it.
            return;
        }
        renderers[size_t(i)] = static_cast<BillboardTreeInstanceRenderer*>(source);
    }
    RenderMultiple(objects, renderers.data(), count, allowDynamicBatching, channels);
}

void BillboardTreeInstanceRenderer::RenderMultiple(const BatchRenderObject* objects,
                                                   BillboardTreeInstanceRenderer* const* renderers, int32_t count,
                                                   bool allowBatching, const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || count <= 0)
    {
        return;
    }
    device->ApplyShaderProperties(m_DefaultValues);
    // The first renderer's block serves the whole list; batched trees differ through their
    // instance data, and runs of one apply their own block again in RenderSingle.
    const ShaderPropertyValues* first = renderers[0]->GetCustomProperties();
    if (first != nullptr && first != &renderers[0]->m_DefaultValues)
    {
        device->ApplyShaderProperties(*first);
    }
    // An object without a mesh counts as zero but keeps its place, so run lengths still match
    // positions in `objects`.
    std::vector<uint32_t> indexCounts(size_t(count), 0);
    std::vector<uint32_t> vertexCounts(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i)
    {
        if (const Mesh* mesh = renderers[i]->GetMesh())
        {
            indexCounts[size_t(i)] = mesh->GetIndexCount();
            vertexCounts[size_t(i)] = mesh->GetVertexCount();
        }
    }
    int32_t start = 0;
    // The lengths add up to `count`: runs of 2 and 1 draw objects 0 and 1, then object 2.
    for (int32_t length : CutBillboardTreeRuns(indexCounts.data(), vertexCounts.data(), count, allowBatching))
    {
        RenderBillboardTreeRun(objects + start, renderers + start, length, channels);
        start += length;
    }
}

void BillboardTreeInstanceRenderer::RenderBillboardTreeRun(const BatchRenderObject* objects,
                                                           BillboardTreeInstanceRenderer* const* renderers,
                                                           int32_t count, const ShaderChannelBindings& channels)
{
    if (count == 1)
    {
        // RenderSingle does not set a transform, so the world matrix must reach the device first.
        GetGfxDevice().SetWorldMatrixAndType(objects[0].worldMatrix, objects[0].transformType);
        renderers[0]->RenderSingle(channels);
        return;
    }
    BillboardBatchManager* manager = GetBillboardBatchManager();
    // The first renderer's material is used for the whole run. If the batch cannot begin, the run
    // is skipped and EndBatch is not called.
    if (manager == nullptr || !manager->BeginBatch(ResolveMaterial(renderers[0]->GetMaterial(0)), channels))
    {
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // A run may join trees of several terrains: each instance is its own tree renderer's.
        const TreeInstance* tree = FindInstance(*renderers[i]->m_Owner, renderers[i]->GetInstance());
        // Just the translation is taken from the matrix; scale and rotation come from the tree
        // instance.
        const Vector3f position = objects[i].worldMatrix.GetPosition();
        const float at[3] = {position.x, position.y, position.z};
        manager->AddInstance(renderers[i]->GetAssetID(), at, tree != nullptr ? tree->widthScale : 1.0f,
                             tree != nullptr ? tree->heightScale : 1.0f, tree != nullptr ? tree->rotation : 0.0f,
                             renderers[i]->GetWindValue());
    }
    manager->EndBatch();
}
