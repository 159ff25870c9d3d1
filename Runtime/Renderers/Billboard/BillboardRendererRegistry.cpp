/*
 * Holds the installed batch manager and the registry that passes its materials and meshes on to
 * billboard renderers, grouped by asset. Renderers join and leave records as they enter and leave
 * the scene. Before a camera renders, the hook drops empty records, asks the manager for each
 * remaining asset's material and mesh, and pushes them to the renderers if they changed.
 */
#include "Runtime/Renderers/Billboard/BillboardRendererRegistry.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Renderers/Billboard/BillboardBatching.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"

#include <algorithm>
#include <memory>

namespace
{
// A plain pointer that is not owned here; callers of GetBillboardBatching must expect null.
IBillboardBatching* g_BillboardBatching = nullptr;
std::unique_ptr<BillboardRendererRegistry> g_Registry;

void RefreshRegistryForCamera(Camera&)
{
    if (g_Registry != nullptr)
    {
        g_Registry->PrepareForCamera();
    }
}

// After the batch manager (order 0), whose camera hook has to run first: the registry hands out
// what that hook has just brought up to date.
void CreateRegistry()
{
    g_Registry = std::make_unique<BillboardRendererRegistry>();
    GetGlobalCallbacks().cameraRender.Register(&RefreshRegistryForCamera);
}

void DestroyRegistry()
{
    // The hook is removed before the registry it uses is destroyed.
    GetGlobalCallbacks().cameraRender.Unregister(&RefreshRegistryForCamera);
    g_Registry.reset();
}

const RegisterInitCallbacksOnLoad g_RegistryStartup(&CreateRegistry, &DestroyRegistry, 1);
} // namespace

void SetBillboardBatching(IBillboardBatching* batching)
{
    g_BillboardBatching = batching;
}

IBillboardBatching* GetBillboardBatching()
{
    return g_BillboardBatching;
}

BillboardRendererRegistry* GetBillboardRendererRegistry()
{
    return g_Registry.get();
}

BillboardRendererRegistry::Record& BillboardRendererRegistry::Register(int32_t assetID, BillboardRenderer& renderer)
{
    Record& record = m_Records[assetID];
    // A renderer is listed once per asset even if it registers again, and indexing the map above
    // creates the record on first use.
    if (std::find(record.renderers.begin(), record.renderers.end(), &renderer) == record.renderers.end())
    {
        record.renderers.push_back(&renderer);
    }
    return record;
}

void BillboardRendererRegistry::Unregister(int32_t assetID, BillboardRenderer& renderer)
{
    auto found = m_Records.find(assetID);
    if (found != m_Records.end())
    {
        std::vector<BillboardRenderer*>& renderers = found->second.renderers;
        // An emptied record stays until the next camera pass, so a renderer that joins before then
        // still finds the values already handed out.
        renderers.erase(std::remove(renderers.begin(), renderers.end(), &renderer), renderers.end());
    }
}

const BillboardRendererRegistry::Record* BillboardRendererRegistry::Find(int32_t assetID) const
{
    auto found = m_Records.find(assetID);
    return found != m_Records.end() ? &found->second : nullptr;
}

void BillboardRendererRegistry::PrepareForCamera()
{
    std::erase_if(m_Records, [](const auto& item) { return item.second.renderers.empty(); });
    IBillboardBatching* batching = GetBillboardBatching();
    for (auto& [assetID, record] : m_Records)
    {
        Material* material = batching != nullptr ? batching->GetRendererMaterial(assetID) : nullptr;
        Mesh* mesh = batching != nullptr ? batching->GetMesh(assetID) : nullptr;
        // The handedOut test makes the first pass count as a change even when material and mesh
        // are both null.
        if (record.handedOut && material == record.material && mesh == record.mesh)
        {
            continue;
        }
        record.material = material;
        record.mesh = mesh;
        record.handedOut = true;
        for (BillboardRenderer* renderer : record.renderers)
        {
            renderer->SetBatchMaterialAndMesh(material, mesh);
        }
    }
}
