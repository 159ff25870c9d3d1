#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Terrain/Trees/MeshTreeProperties.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace
{
CachedPropertyName g_BendTreeName("_TerrainEngineBendTree");
CachedPropertyName g_InstanceColorName("_TreeInstanceColor");
CachedPropertyName g_InstanceScaleName("_TreeInstanceScale");
CachedPropertyName g_SquashPlaneName("_SquashPlaneNormal");
CachedPropertyName g_SquashAmountName("_SquashAmount");
CachedPropertyName g_WindName("_Wind");
} // namespace

TreeIntermediateRenderer::TreeIntermediateRenderer(Kind kind, const TreeRenderer& owner, int32_t instance, Mesh* mesh)
    : IntermediateRenderer(kRendererIntermediate)
    , m_Kind(kind)
    , m_Owner(&owner)
    , m_Instance(instance)
    , m_Mesh(mesh)
{
    if (mesh != nullptr)
    {
        mesh->GetIntermediateUsers().AddToBack(m_SourceUserNode);
    }
}

TreeIntermediateRenderer::~TreeIntermediateRenderer()
{
    m_SourceUserNode.Unlink();
}

void TreeIntermediateRenderer::Render(int32_t subset, const ShaderChannelBindings& channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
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
    run.count = count > 0 ? uint32_t(count) : 0;
    run.dynamicBatching = allowDynamicBatching;
    RenderObjectsDynamicBatched(run, channels);
}

int32_t TreeIntermediateRenderer::GetLayer() const
{
    const int32_t layer = m_Owner->GetLayer();
    return layer >= 0 ? layer : 0;
}

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(const TreeRenderer& owner, int32_t instance, Mesh* mesh,
                                                       const std::vector<PPtr<Material>>& materials,
                                                       const Matrix4x4f& matrix, const AABB& localBounds)
    : TreeIntermediateRenderer(kLegacy, owner, instance, mesh)
    , m_Materials(&materials)
{
    Initialize(matrix, localBounds, 0, 0, 1, true);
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
