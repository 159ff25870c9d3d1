#pragma once

#include <cstdint>

class BaseRenderer;

// One renderer as culling reads it from a node array, beside a parallel array of world bounds.
// The renderer scene owns the full meaning of the last four fields; renderers added for one frame
// leave them at -1, 0, 0 and 0.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    int32_t lodIndexMask = -1;
    uint64_t sceneMask = 0;
    uint16_t dirtyFlags = 0;
    uint16_t disabled = 0;
};
