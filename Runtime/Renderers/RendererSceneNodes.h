#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/RendererSceneInterface.h"
#include "Runtime/Renderers/SceneNode.h"

#include <cstddef>
#include <cstdint>

struct OcclusionData;

// The node table of the renderer scene: the nodes, their world bounds and their visibility bytes in
// three parallel arrays, with the lists of deferred removals and dirty bounds, the lock count and
// the occlusion data in use. The node array's size is the node count of all three: the bounds and
// visibility arrays are kept as long as their room, so appends and removals count only once. The scene itself lives in
// a module above this one and derives from it; the append and the swap-with-last move that every registration and
// removal makes are inline here, so a renderer joining or leaving the real scene reaches the arrays without a call.
class RendererSceneNodes : public IRendererScene
{
public:
    RendererSceneNodes(const RendererSceneNodes&) = delete;
    RendererSceneNodes& operator=(const RendererSceneNodes&) = delete;

    bool IsLocked() const { return m_LockCount > 0; }

    void SetPreventAddRemove(bool prevent) override { SetLockCount(m_LockCount + (prevent ? 1 : -1)); }

    void SetNodeLODGroup(int32_t handle, uint16_t dataSet, uint16_t group, uint32_t mask) override
    {
        if (handle >= 0 && size_t(handle) < m_Nodes.size())
        {
            SceneNode& node = m_Nodes[size_t(handle)];
            node.lodDataSet = dataSet;
            node.lodGroup = group;
            node.lodMask = mask;
        }
    }

    // Not locked and without occlusion data: a renderer may leave its slot in place.
    bool CanRemoveInPlace() const { return !m_InPlaceRemovalBlocked; }

    size_t GetNodeCount() const { return m_Nodes.size(); }

    OcclusionData* GetOcclusionData() const { return m_OcclusionData; }

protected:
    RendererSceneNodes();
    ~RendererSceneNodes() override;

    // Appends a node with the renderer's bounds, layer, will-render flag and LOD fields, static
    // index -1, clear flags and visibility 0, and answers its index. The caller has checked the lock.
    int32_t AppendNode(BaseRenderer& renderer, const AABB& worldBounds, int32_t layer, bool willRender,
                       uint16_t lodDataSet = 0, uint16_t lodGroup = 0, uint32_t lodMask = 0)
    {
        // One check for all three arrays: they grow together, so each has room for the node.
        if (m_Nodes.size() >= m_NodeRoom)
        {
            MakeNodeRoom();
        }
        return AppendNodeInRoom(renderer, worldBounds, layer, willRender, lodDataSet, lodGroup, lodMask);
    }

    int32_t AppendNode(BaseRenderer& renderer, const RendererNodeState& state)
    {
        return AppendNode(renderer, state.worldBounds, state.layer, state.willRender, state.lodDataSet, state.lodGroup,
                          state.lodMask);
    }

    // Open, with room for one more node: AppendNodeInRoom may be used.
    bool CanAppendInRoom() const { return m_Nodes.size() < m_OpenRoom; }

    // AppendNode when CanAppendInRoom holds, with no check and no call.
    int32_t AppendNodeInRoom(BaseRenderer& renderer, const AABB& worldBounds, int32_t layer, bool willRender,
                             uint16_t lodDataSet = 0, uint16_t lodGroup = 0, uint32_t lodMask = 0)
    {
        const size_t index = m_Nodes.size();
        m_Nodes.push_back_unchecked();
        WriteNewNode(m_Nodes.data(), m_Bounds.data(), m_Visibility.data(), index, renderer, worldBounds, layer,
                     willRender, renderer.IsRendererComponent(), lodDataSet, lodGroup, lodMask);
        return int32_t(index);
    }

    // Writes the new node `index` of the three arrays, which the caller holds: what AppendNodeInRoom
    // appends, `rendererComponent` telling whether the renderer is a component. Written in place: a node built
    // elsewhere and copied in would make the copy wait on the stores that built it.
    static void WriteNewNode(SceneNode* nodes, AABB* bounds, uint8_t* visibility, size_t index, BaseRenderer& renderer,
                             const AABB& worldBounds, int32_t layer, bool willRender, bool rendererComponent,
                             uint16_t lodDataSet = 0, uint16_t lodGroup = 0, uint32_t lodMask = 0)
    {
        SceneNode& node = nodes[index];
        node.renderer = &renderer;
        node.layer = layer;
        node.staticIndex = -1;
        node.lodDataSet = lodDataSet;
        node.lodGroup = lodGroup;
        node.lodMask = lodMask;
        // Will-render as given, bounds clean, no removal pending, the component byte.
        StoreSceneNodeFlags(node, (willRender ? 1u : 0u) | (rendererComponent ? kSceneNodeRendererComponentFlag : 0u));
        bounds[index] = worldBounds;
        visibility[index] = 0;
    }

    // Appends a static placeholder (no renderer, every field 0, static index -1).
    size_t AppendPlaceholderNode();

    // Moves every field of node `from`, its bounds and its visibility byte into slot `to`.
    void MoveNode(size_t from, size_t to)
    {
        m_Nodes[to] = m_Nodes[from];
        m_Bounds[to] = m_Bounds[from];
        m_Visibility[to] = m_Visibility[from];
    }

    // Shortens the three arrays by one.
    void PopNode() { m_Nodes.pop_back(); }

    int32_t GetLockCount() const { return m_LockCount; }

    // The lock count and the occlusion data change only through these, which keep the in-place limits.
    void SetLockCount(int32_t count)
    {
        m_LockCount = count;
        RefreshInPlaceLimits();
    }

    void SetOcclusionData(OcclusionData* data)
    {
        m_OcclusionData = data;
        RefreshInPlaceLimits();
    }

    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    // Both as long as the room (m_NodeRoom); entries from the node count on are unused.
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int32_t> m_DirtyBounds;

private:
    // Doubles the room of all three arrays together.
    void MakeNodeRoom();

    void RefreshInPlaceLimits()
    {
        m_OpenRoom = m_LockCount > 0 ? 0 : m_NodeRoom;
        m_InPlaceRemovalBlocked = m_LockCount > 0 || m_OcclusionData != nullptr;
    }

    OcclusionData* m_OcclusionData = nullptr;
    int32_t m_LockCount = 0;
    // How many nodes the three arrays hold room for: appends below it need no check of their own.
    size_t m_NodeRoom = 0;
    // The room while open, 0 while locked: CanAppendInRoom is one compare.
    size_t m_OpenRoom = 0;
    // Locked or holding occlusion data: removals go through the scene.
    bool m_InPlaceRemovalBlocked = false;

    // The renderer components reach the arrays directly when they join or leave the real scene.
    friend class Renderer;
};
