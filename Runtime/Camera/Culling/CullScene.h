#pragma once

// The scene culling driver: it schedules a camera's culling jobs into its cull results, waits for
// them in a fixed order, runs the culling hooks (global event 17), sends "OnWillRenderObject" and
// brings the visible renderers' transform blocks up to date. Main thread only.

#include "Runtime/Core/Containers/dynamic_array.h"

class BaseRenderer;
struct CullResults;
struct OcclusionVisibility;
struct SceneCullingParameters;

struct CullScene
{
    static void Run(SceneCullingParameters& parameters, CullResults& results);
    // The lights that affect the view, their shadowed-light records and their culling work.
    static void PrepareShadowCasterCulling(SceneCullingParameters& parameters, CullResults& results);
};

void CullScene(SceneCullingParameters& parameters, CullResults& results);

// The visible-nodes job's work, on a job-queue worker: every visible index of the five groups
// becomes a visible node, and renderers that want "OnWillRenderObject" are collected.
void ProcessVisibleNodesJob(CullResults& results);
// Hands an occlusion result back to the occlusion module and clears the pointer; none is left alone.
void ReleaseOcclusionResult(OcclusionVisibility*& result);
// Sends "OnWillRenderObject" to each renderer's game object with the renderer scene (when one is installed) locked.
void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
