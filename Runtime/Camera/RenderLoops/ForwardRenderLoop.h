#pragma once

// The forward and vertex-lit render loops: each draws one node list of a camera render, first
// choosing subshaders, lights and passes for every node and sorting the (node, pass) entries, then
// walking them with the batch renderer, setting pass and lighting state only where it changes and
// running the render manager's queue callbacks as their queues are reached.

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

struct ActiveLights;
struct CullResults;
struct ShaderKeywordState;
class RenderLoopCamera;

// What a run draws for: the camera, its cull results and the loop's per-render values.
struct RenderLoopRun
{
    RenderLoopCamera* camera = nullptr;
    CullResults* results = nullptr;
    ShaderKeywordState* passContext = nullptr;
    Matrix4x4f viewMatrix;
    // The queues of the list being drawn: (0, 2501) opaque, (2501, 5000) transparent.
    int32_t queueStart = 0;
    int32_t queueEnd = 2501;
    bool skipQueueCallbacks = false;
};

// `opaque` picks the sort and the camera events; `leftovers` marks opaque nodes a deferred path
// left, which never batch with the previous object; `linear` writes sRGB for a linear project when
// the target takes it; `mainPass` clears the camera first.
void ForwardRenderLoop(const RenderLoopRun& run, dynamic_array<RenderNode>& nodes, bool opaque, bool leftovers,
                       const ActiveLights& lights, bool linear, bool mainPass);
void VertexLitRenderLoop(const RenderLoopRun& run, dynamic_array<RenderNode>& nodes, bool opaque,
                         const ActiveLights& lights, bool linear, bool mainPass);
