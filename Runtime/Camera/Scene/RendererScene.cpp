#include "Runtime/Camera/Scene/RendererScene.h"

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Scene/SceneSettings.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/IParticleSystem.h"
#include "Runtime/Modules/IUmbra.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/RendererSceneInterface.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
RendererScene* g_RendererScene = nullptr;
RendererSceneHooks g_RendererSceneHooks;

// Tells a renderer the index its node now has.
void PassNodeHandleToRenderer(BaseRenderer* renderer, SceneHandle handle)
{
    if (renderer != nullptr && g_RendererSceneHooks.setSceneHandle != nullptr)
    {
        g_RendererSceneHooks.setSceneHandle(*renderer, handle);
    }
}

// The after-culling hook (global event 17, with the scene culling parameters and the cull results):
// the static and dynamic visible lists of the culling output reach the scene.
void RendererSceneCullingDone(const void*, const void* cullResults)
{
    if (g_RendererScene == nullptr || cullResults == nullptr)
    {
        return;
    }
    const CullingOutput& output = static_cast<const CullResults*>(cullResults)->sceneCullingOutput;
    const IndexList& visibleStatic = output.visible[kStaticRenderers];
    const IndexList& visibleDynamic = output.visible[kDynamicRenderers];
    g_RendererScene->NotifyVisible(visibleStatic.indices, size_t(visibleStatic.size), visibleDynamic.indices,
                                   size_t(visibleDynamic.size));
}
} // namespace

void SetRendererSceneHooks(const RendererSceneHooks& hooks)
{
    g_RendererSceneHooks = hooks;
}

const RendererSceneHooks& GetRendererSceneHooks()
{
    return g_RendererSceneHooks;
}

RendererScene::RendererScene()
{
    GetGlobalCallbacks().cullingDone.Register(&RendererSceneCullingDone);
}

RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear(0);
    ClearStaticNodes();
    GetGlobalCallbacks().cullingDone.Unregister(&RendererSceneCullingDone);
    if (GetRendererSceneInterface() == this)
    {
        SetRendererSceneInterface(nullptr);
    }
}

SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer)
{
    if (IsLocked())
    {
        return kInvalidSceneHandle;
    }
    RendererNodeState state;
    BaseRenderer::GetWorldAABB(renderer, state.worldBounds);
    state.layer = renderer.GetLayer();
    return AppendNode(renderer, state);
}

SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer, const RendererNodeState& state)
{
    if (IsLocked())
    {
        return kInvalidSceneHandle;
    }
    return AppendNode(renderer, state);
}

void RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    if (IsLocked())
    {
        SceneNode& node = m_Nodes[size_t(handle)];
        if (node.removalPending == 0)
        {
            node.removalPending = 1;
            m_PendingRemovals.push_back(handle);
        }
        return;
    }
    RemoveUnlocked(handle);
}

void RendererScene::RemoveUnlocked(SceneHandle handle)
{
    const size_t index = size_t(handle);
    if (handle < GetStaticObjectCount())
    {
        // Static slots stay so the kit's indices stay valid.
        SceneNode& node = m_Nodes[index];
        node.renderer = nullptr;
        node.boundsDirty = 0;
        node.removalPending = 0;
        m_Visibility[index] = 0;
        return;
    }
    const size_t last = m_Nodes.size() - 1;
    if (index != last)
    {
        // What the moved node needs is read before the move: read back from its new slot, it
        // would wait on the stores of the copy.
        const SceneNode& moved = m_Nodes[last];
        BaseRenderer* const movedRenderer = moved.renderer;
        const bool movedBoundsDirty = moved.boundsDirty != 0;
        // A deferred removal of the moved node follows it to its new index.
        if (moved.removalPending != 0)
        {
            std::replace(m_PendingRemovals.begin(), m_PendingRemovals.end(), int32_t(last), int32_t(handle));
        }
        MoveNode(last, index);
        if (movedBoundsDirty)
        {
            m_DirtyBounds.push_back(handle);
        }
        PassNodeHandleToRenderer(movedRenderer, handle);
    }
    PopNode();
}

void RendererScene::SwapNodes(size_t a, size_t b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
}

void RendererScene::TellHandle(size_t index)
{
    PassNodeHandleToRenderer(m_Nodes[index].renderer, SceneHandle(index));
}

void RendererScene::SetRendererBoundsDirty(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        return;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.boundsDirty == 0)
    {
        node.boundsDirty = 1;
        m_DirtyBounds.push_back(handle);
    }
}

void RendererScene::SetRendererLayer(SceneHandle handle, int32_t layer)
{
    if (handle >= 0 && size_t(handle) < m_Nodes.size())
    {
        m_Nodes[size_t(handle)].layer = layer;
    }
}

void RendererScene::SetRendererNeedsWillRenderObject(SceneHandle handle, bool needs)
{
    if (handle >= 0 && size_t(handle) < m_Nodes.size())
    {
        m_Nodes[size_t(handle)].needsWillRenderObject = needs ? 1 : 0;
    }
}

void RendererScene::SetRendererLODGroup(SceneHandle handle, uint16_t dataSet, uint16_t group, uint32_t mask)
{
    if (handle >= 0 && size_t(handle) < m_Nodes.size())
    {
        SceneNode& node = m_Nodes[size_t(handle)];
        node.lodDataSet = dataSet;
        node.lodGroup = group;
        node.lodMask = mask;
    }
}

void RendererScene::RefreshNode(SceneHandle handle, const RendererNodeState& state)
{
    UpdateRendererNode(handle, state.worldBounds, state.layer, state.willRender, state.lodDataSet, state.lodGroup,
                       state.lodMask);
}

void RendererScene::UpdateRendererNode(SceneHandle handle, int32_t layer, bool needsWillRenderObject,
                                       uint16_t lodDataSet, uint16_t lodGroup, uint32_t lodMask)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        return;
    }
    AABB bounds = m_Bounds[size_t(handle)];
    if (BaseRenderer* renderer = m_Nodes[size_t(handle)].renderer)
    {
        BaseRenderer::GetWorldAABB(*renderer, bounds);
    }
    UpdateRendererNode(handle, bounds, layer, needsWillRenderObject, lodDataSet, lodGroup, lodMask);
}

void RendererScene::UpdateRendererNode(SceneHandle handle, const AABB& worldBounds, int32_t layer,
                                       bool needsWillRenderObject, uint16_t lodDataSet, uint16_t lodGroup,
                                       uint32_t lodMask)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        return;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    m_Bounds[size_t(handle)] = worldBounds;
    node.boundsDirty = 0;
    node.layer = layer;
    node.needsWillRenderObject = needsWillRenderObject ? 1 : 0;
    node.lodDataSet = lodDataSet;
    node.lodGroup = lodGroup;
    node.lodMask = lodMask;
}

void RendererScene::BeginCameraRender()
{
    if (m_RebuildNeeded)
    {
        m_RebuildNeeded = false;
        RebuildStaticNodes();
    }
}

void RendererScene::EndCameraRender()
{
    ApplyPendingRemovals();
}

void RendererScene::ApplyPendingRemovals()
{
    if (IsLocked() || m_PendingRemovals.empty())
    {
        return;
    }
    // Highest index first: moving the last node into a removed slot never disturbs an index still
    // to be removed.
    dynamic_array<int32_t> removals(kMemRenderer);
    std::swap(removals, m_PendingRemovals);
    std::sort(removals.begin(), removals.end());
    for (size_t i = removals.size(); i-- > 0;)
    {
        if (size_t(removals[i]) < m_Nodes.size())
        {
            m_Nodes[size_t(removals[i])].removalPending = 0;
            RemoveUnlocked(removals[i]);
        }
    }
}

void RendererScene::UpdateDirtyBounds()
{
    for (const int32_t index : m_DirtyBounds)
    {
        if (index < 0 || size_t(index) >= m_Nodes.size())
        {
            continue;
        }
        SceneNode& node = m_Nodes[size_t(index)];
        if (node.boundsDirty == 0)
        {
            continue;
        }
        if (node.renderer != nullptr)
        {
            BaseRenderer::GetWorldAABB(*node.renderer, m_Bounds[size_t(index)]);
        }
        node.boundsDirty = 0;
    }
    m_DirtyBounds.clear();
}

int32_t RendererScene::GetStaticObjectCount() const
{
    // Without occlusion data (the common case) every node is dynamic; no module look-up needed.
    if (GetOcclusionData() == nullptr)
    {
        return 0;
    }
    IUmbra* umbra = GetIUmbra();
    return umbra != nullptr ? umbra->GetObjectCount(GetOcclusionData()) : 0;
}

int32_t RendererScene::GetDynamicObjectCount() const
{
    return int32_t(m_Nodes.size()) - GetStaticObjectCount();
}

void RendererScene::NotifyOcclusionDataChanged()
{
    ClearStaticNodes();
    m_RebuildNeeded = true;
}

void RendererScene::ClearStaticNodes()
{
    SetOcclusionData(nullptr);
    if (m_PortalState != nullptr)
    {
        VORLA_FREE(kMemCulling, m_PortalState);
    }
    m_PortalState = nullptr;
    for (SceneNode& node : m_Nodes)
    {
        node.staticIndex = -1;
    }
    // With no data every node is dynamic, so placeholders go as dynamic removals; the slot that
    // received the moved node is looked at again. While locked nothing may move: the placeholders
    // then wait as dynamic nodes without a renderer, which culling never reports.
    for (size_t i = 0; i < m_Nodes.size() && !IsLocked();)
    {
        if (m_Nodes[i].renderer == nullptr)
        {
            RemoveUnlocked(SceneHandle(i));
        }
        else
        {
            ++i;
        }
    }
}

void RendererScene::RebuildStaticNodes()
{
    UpdateDirtyBounds();
    ClearStaticNodes();
    SceneSettings* settings = FindSceneSettings();
    IUmbra* umbra = GetIUmbra();
    if (settings == nullptr || settings->GetOcclusionData() == nullptr || umbra == nullptr)
    {
        return;
    }
    OcclusionData* data = settings->GetOcclusionData();
    const int32_t staticCount = umbra->GetObjectCount(data);
    const auto& renderers = settings->GetPVSObjectsArray();
    for (int32_t i = 0; i < staticCount; ++i)
    {
        const uint32_t k = umbra->GetObjectUserID(data, i);
        size_t node = m_Nodes.size();
        if (size_t(k) < renderers.size())
        {
            Object* object = FindLoadedRendererObject(renderers[size_t(k)]);
            if (object != nullptr && g_RendererSceneHooks.getSceneHandle != nullptr)
            {
                const SceneHandle handle = g_RendererSceneHooks.getSceneHandle(*object);
                if (handle >= 0 && size_t(handle) < m_Nodes.size() && m_Nodes[size_t(handle)].staticIndex == -1)
                {
                    node = size_t(handle);
                }
            }
        }
        // An object beyond the renderer array gets a placeholder too, so nodes 0 to S - 1 stay the
        // static objects and the dynamic range never starts past the table.
        if (node == m_Nodes.size())
        {
            AppendPlaceholderNode();
        }
        m_Nodes[node].staticIndex = i;
    }
    // Every static node goes to its index; each swap puts at least one node in its final place.
    for (size_t p = 0; p < m_Nodes.size(); ++p)
    {
        while (m_Nodes[p].staticIndex != -1 && size_t(m_Nodes[p].staticIndex) != p)
        {
            const size_t t = size_t(m_Nodes[p].staticIndex);
            SwapNodes(p, t);
            TellHandle(p);
            TellHandle(t);
        }
    }
    SetOcclusionData(data);
    m_PortalState = umbra->CreatePortalStates();
}

void RendererScene::SetPortalOpen(int32_t portalIndex, bool open)
{
    if (IUmbra* umbra = GetIUmbra())
    {
        umbra->SetPortalState(GetOcclusionData(), m_PortalState, portalIndex, open);
    }
}

void RendererScene::NotifyVisible(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                                  size_t dynamicCount)
{
    const size_t nodeCount = m_Nodes.size();
    const size_t staticObjects = size_t(GetStaticObjectCount());
    for (size_t i = 0; i < staticCount; ++i)
    {
        if (staticVisible[i] >= 0 && size_t(staticVisible[i]) < nodeCount)
        {
            m_Visibility[size_t(staticVisible[i])] |= kVisibleThisFrame;
        }
    }
    for (size_t i = 0; i < dynamicCount; ++i)
    {
        const size_t index = size_t(dynamicVisible[i]) + staticObjects;
        if (dynamicVisible[i] >= 0 && index < nodeCount)
        {
            m_Visibility[index] |= kVisibleThisFrame;
        }
    }
    SetPreventAddRemove(true);
    // The arrays neither grow nor shrink while locked; removed renderers are only marked. Only the
    // nodes whose byte is exactly "visible this frame" are told, so the scan jumps from one such
    // byte to the next: renderers that stay visible from frame to frame cost no more than a byte.
    const size_t count = m_Nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* const visibility = m_Visibility.data();
        const void* found = std::memchr(visibility + i, kVisibleThisFrame, count - i);
        if (found == nullptr)
        {
            break;
        }
        i = size_t(static_cast<const uint8_t*>(found) - visibility);
        SceneNode& node = m_Nodes[i];
        if (node.renderer != nullptr && node.removalPending == 0)
        {
            m_Visibility[i] |= kBecameVisibleSent;
            node.renderer->BecameVisible();
        }
    }
    SetPreventAddRemove(false);
}

void RendererScene::NotifyInvisible()
{
    SetPreventAddRemove(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        SceneNode& node = m_Nodes[i];
        if (m_Visibility[i] == kVisiblePreviousFrame && node.renderer != nullptr && node.removalPending == 0)
        {
            node.renderer->BecameInvisible();
        }
    }
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        m_Visibility[i] = uint8_t((m_Visibility[i] & kVisibleThisFrame) << 1);
    }
    SetPreventAddRemove(false);
    // Renderers destroyed in their callbacks leave now that nothing can reach them.
    ApplyPendingRemovals();
}

void RendererScene::ClearIntermediateRenderers()
{
    m_IntermediateRenderers.Clear(0);
}

void InitializeRendererScene()
{
    if (g_RendererScene == nullptr)
    {
        g_RendererScene = new RendererScene();
        SetSceneIntermediateRenderers(&g_RendererScene->GetIntermediateRenderers());
    }
}

void CleanupRendererScene()
{
    if (g_RendererScene != nullptr)
    {
        SetSceneIntermediateRenderers(nullptr);
        delete g_RendererScene;
        g_RendererScene = nullptr;
    }
}

RendererScene& GetRendererScene()
{
    return *g_RendererScene;
}

RendererScene* GetRendererScenePtr()
{
    return g_RendererScene;
}

void UpdatePendingRenderers()
{
    if (IParticleSystem* particles = GetIParticleSystem())
    {
        particles->PrepareRenderers();
    }
    if (g_RendererSceneHooks.flushPendingRenderers != nullptr)
    {
        g_RendererSceneHooks.flushPendingRenderers();
    }
}

namespace
{
// After the one-frame renderer pools, which the scene's one-frame list gives its renderers back to.
const RegisterInitCallbacksOnLoad g_RendererSceneCallbacks(&InitializeRendererScene, &CleanupRendererScene, 1);
} // namespace
