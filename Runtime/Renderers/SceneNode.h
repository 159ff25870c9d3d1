#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The four flag bytes of a node as one word, in memory order (needsWillRenderObject in the low byte),
// so that the paths that write or test them make one store or one compare.
constexpr uint32_t kSceneNodeWillRenderByte = 0xFFu;
constexpr uint32_t kSceneNodeRendererComponentFlag = 1u << 24;

static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(SceneNode, boundsDirty) == offsetof(SceneNode, needsWillRenderObject) + 1 &&
              offsetof(SceneNode, removalPending) == offsetof(SceneNode, needsWillRenderObject) + 2 &&
              offsetof(SceneNode, rendererComponent) == offsetof(SceneNode, needsWillRenderObject) + 3);

inline uint32_t LoadSceneNodeFlags(const SceneNode& node)
{
    uint32_t flags;
    std::memcpy(&flags, reinterpret_cast<const unsigned char*>(&node) + offsetof(SceneNode, needsWillRenderObject),
                sizeof flags);
    return flags;
}

inline void StoreSceneNodeFlags(SceneNode& node, uint32_t flags)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&node) + offsetof(SceneNode, needsWillRenderObject), &flags,
                sizeof flags);
}
