#pragma once

#include <cstdint>

class BaseRenderer;

// One renderer as culling reads it from a node array, beside a parallel array of world bounds.
// The renderer scene keeps one per renderer it draws; renderers added for one frame get one with
// static index -1 and every other field 0.
struct SceneNode
{
    // Null for a static placeholder: an object of the occlusion data whose renderer is not loaded
    // or was removed.
    BaseRenderer* renderer = nullptr;
    // The game object's layer, 0 to 31.
    int32_t layer = 0;
    // The object's index in the occlusion data during the static rebuild; -1 otherwise.
    int32_t staticIndex = -1;
    // The level-of-detail data set and the group in it; bit n of the mask marks LOD level n, and a
    // mask of 0 means the renderer is in no group.
    uint16_t lodDataSet = 0;
    uint16_t lodGroup = 0;
    uint32_t lodMask = 0;
    // 1 when a script of the game object handles OnWillRenderObject.
    uint8_t needsWillRenderObject = 0;
    // 1 while the node's index waits in the dirty-bounds list.
    uint8_t boundsDirty = 0;
    // 1 when the renderer left while the scene was locked; culling skips such nodes.
    uint8_t removalPending = 0;
    // 1 when the renderer is a renderer component (never for a static placeholder), so that the
    // flag bytes tell at once whether a component's node may be moved in place.
    uint8_t rendererComponent = 0;
};
