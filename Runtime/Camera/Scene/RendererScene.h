#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/RendererSceneNodes.h"
#include "Runtime/Renderers/SceneNode.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class Object;
struct RendererNodeState;
struct OcclusionData;

// A renderer's node index in the renderer scene; -1 while it is not in the scene.
using SceneHandle = int32_t;
constexpr SceneHandle kInvalidSceneHandle = -1;

// Visibility bits of a node.
enum SceneNodeVisibility : uint8_t
{
    kVisibleThisFrame = 1,
    kVisiblePreviousFrame = 2,
    kBecameVisibleSent = 4,
};

// What only the renderer component knows, installed by it. Left null, the static rebuild finds no
// renderer of a loaded object, moved renderers are not told and nothing is flushed.
struct RendererSceneHooks
{
    // The scene handle of a loaded object of the renderer class.
    SceneHandle (*getSceneHandle)(Object& renderer) = nullptr;
    // Tells a renderer that its node moved to `handle`.
    void (*setSceneHandle)(BaseRenderer& renderer, SceneHandle handle) = nullptr;
    // Runs the registration refresh of every renderer that asked for one.
    void (*flushPendingRenderers)() = nullptr;
};

void SetRendererSceneHooks(const RendererSceneHooks& hooks);
const RendererSceneHooks& GetRendererSceneHooks();

// The flat table of every renderer culling tests: one node per renderer with its world bounds in
// a parallel array and a visibility byte per node. With occlusion data, nodes 0 to S - 1 are the
// data's static objects at the kit's indices and dynamic renderers follow. While the scene is
// locked (script callbacks inside culling or notification) renderers cannot join and removals wait.
// Main thread only; culling jobs read the arrays while the main thread waits for them. It is also
// the renderers' view of the scene (IRendererScene), installed by the renderer connection.
class RendererScene final : public RendererSceneNodes
{
public:
    RendererScene();
    ~RendererScene() override;

    // -1 while the scene is locked.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // The same with the node's state given (the renderer's registration): bounds, layer, will-render
    // flag and LOD fields.
    SceneHandle AddRenderer(BaseRenderer& renderer, const RendererNodeState& state) override;
    void RemoveRenderer(SceneHandle handle) override;

    // The renderers' node updates: the refresh with the bounds the renderer just brought up to date,
    // and the bounds, layer and will-render changes.
    void RefreshNode(SceneHandle handle, const RendererNodeState& state) override;

    void MarkNodeBoundsDirty(SceneHandle handle) override { SetRendererBoundsDirty(handle); }

    void SetNodeLayer(SceneHandle handle, int32_t layer) override { SetRendererLayer(handle, layer); }

    void SetNodeWillRender(SceneHandle handle, bool willRender) override
    {
        SetRendererNeedsWillRenderObject(handle, willRender);
    }

    // The renderer side's node updates. Handles out of range are ignored.
    void SetRendererBoundsDirty(SceneHandle handle);
    void SetRendererLayer(SceneHandle handle, int32_t layer);
    void SetRendererNeedsWillRenderObject(SceneHandle handle, bool needs);
    // All three 0 when a group releases the renderer.
    void SetRendererLODGroup(SceneHandle handle, uint16_t dataSet, uint16_t group, uint32_t mask);
    // The registration refresh: fresh bounds (bounds dirty cleared), flags, layer and LOD fields.
    void UpdateRendererNode(SceneHandle handle, int32_t layer, bool needsWillRenderObject, uint16_t lodDataSet,
                            uint16_t lodGroup, uint32_t lodMask);
    // The same with the world bounds the caller already holds (the renderer's GetWorldAABB).
    void UpdateRendererNode(SceneHandle handle, const AABB& worldBounds, int32_t layer, bool needsWillRenderObject,
                            uint16_t lodDataSet, uint16_t lodGroup, uint32_t lodMask);

    void BeginCameraRender();
    void EndCameraRender();
    // Applies the deferred removals when the scene is not locked.
    void ApplyPendingRemovals();
    void UpdateDirtyBounds();

    void NotifyOcclusionDataChanged();
    void ClearStaticNodes();

    int32_t GetStaticObjectCount() const;
    int32_t GetDynamicObjectCount() const;

    const SceneNode* GetNodes() const { return m_Nodes.data(); }

    const AABB* GetBounds() const { return m_Bounds.data(); }

    const uint8_t* GetVisibility() const { return m_Visibility.data(); }

    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + GetStaticObjectCount(); }

    const AABB* GetDynamicBounds() const { return m_Bounds.data() + GetStaticObjectCount(); }

    const SceneNode& GetNode(SceneHandle handle) const { return m_Nodes[size_t(handle)]; }

    const AABB& GetNodeBounds(SceneHandle handle) const { return m_Bounds[size_t(handle)]; }

    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    const IntermediateRendererList& GetIntermediateRenderers() const { return m_IntermediateRenderers; }

    // One bit a portal, set = open; null without portals.
    const uint32_t* GetPortalState() const { return m_PortalState; }

    bool IsRebuildNeeded() const { return m_RebuildNeeded; }

    const dynamic_array<int32_t>& GetPendingRemovals() const { return m_PendingRemovals; }

    void SetPortalOpen(int32_t portalIndex, bool open);

    // After a camera's culling: the visible indices of its static and dynamic lists.
    void NotifyVisible(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                       size_t dynamicCount);
    // Once per frame, early: became-invisible for nodes no camera saw; then this frame's
    // visibility becomes the previous frame's.
    void NotifyInvisible();

    void ClearIntermediateRenderers();

private:
    void RemoveUnlocked(SceneHandle handle);
    void SwapNodes(size_t a, size_t b);
    void TellHandle(size_t index);
    void RebuildStaticNodes();

    IntermediateRendererList m_IntermediateRenderers;
    uint32_t* m_PortalState = nullptr;
    bool m_RebuildNeeded = false;
};

// Start-up callbacks; none outside them.
void InitializeRendererScene();
void CleanupRendererScene();
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();

// The player loop's step before the cameras: the particle module's preparation, then every
// renderer that asked for a registration refresh.
void UpdatePendingRenderers();
