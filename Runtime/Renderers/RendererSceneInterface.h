#pragma once

#include "Runtime/Core/Math/AABB.h"

#include <cstdint>

class BaseRenderer;

// What a node's registration refresh writes.
struct RendererNodeState
{
    AABB worldBounds;
    bool willRender = false; // the game object has "OnWillRenderObject" listeners
    int32_t layer = 0;
    // The level-of-detail data set (always 0 here), the group's index and the mask of its levels
    // that list the renderer; all 0 without a group.
    uint16_t lodDataSet = 0;
    uint16_t lodGroup = 0;
    uint32_t lodMask = 0;
};

// What renderers need of the renderer scene. The scene sits in a module above this one and
// installs itself here while it exists; handles are node indices, -1 for none.
class IRendererScene
{
public:
    virtual ~IRendererScene() = default;

    // Appends a node that already holds `state`, so a renderer joining the scene needs no separate
    // refresh; -1 when the scene refuses (it is locked during the visibility callbacks).
    virtual int32_t AddRenderer(BaseRenderer& renderer, const RendererNodeState& state) = 0;
    virtual void RemoveRenderer(int32_t handle) = 0;
    // Writes the node and its bounds entry and clears the node's dirty flag.
    virtual void RefreshNode(int32_t handle, const RendererNodeState& state) = 0;
    // Queues the node's bounds for recomputation; the node's flag keeps it queued once.
    virtual void MarkNodeBoundsDirty(int32_t handle) = 0;
    virtual void SetNodeLayer(int32_t handle, int32_t layer) = 0;
    virtual void SetNodeWillRender(int32_t handle, bool willRender) = 0;
    // The node's level-of-detail data set, group index and level mask.
    virtual void SetNodeLODGroup(int32_t handle, uint16_t dataSet, uint16_t group, uint32_t mask) = 0;
    // Holds additions and removals back while visibility callbacks run; the holds nest.
    virtual void SetPreventAddRemove(bool prevent) = 0;
};

// Null while no renderer scene exists; renderers then stay out of every scene.
void SetRendererSceneInterface(IRendererScene* scene);
IRendererScene* GetRendererSceneInterface();
