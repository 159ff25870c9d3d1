#pragma once

// The camera's renderer culling on the job queue and the node tests it shares with the light lists
// and the shadow-caster culling.

#include "Runtime/Camera/Culling/CullingParameters.h"

struct JobBatchHandle;
struct Matrix4x4f;

// Schedules the culling of the parameters' five lists into `output` and returns at once: the
// occlusion query slices on `occlusionFence`, and the range jobs of every list with one compaction
// job in one group on `sceneFence` (empty when every list is), which the caller awaits before it
// reads the output. The output lists must have room for their whole input lists. Main thread only.
void ScheduleRendererCulling(JobBatchHandle& occlusionFence, JobBatchHandle& sceneFence,
                             const SceneCullingParameters& parameters, CullingOutput& output);

// The number of occlusion query slices for a worker count.
int GetOcclusionQuerySliceCount(uint32_t workerCount);

// The layer, renderer, removal and level-of-detail tests.
bool CullingNodeFilter(const SceneNode& node, const SceneCullingParameters& parameters);
// The per-layer distance limit, planar or spherical.
bool LayerDistanceFilter(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters);
// Whether a box lies where the camera's shadows reach.
bool IsInsideShadowRange(const ShadowCullingSetup& setup, const AABB& box);

// The six planes of a spot light's cone of `range` and cotangent of half its angle, in the space
// that `worldToLocal` maps to the light's.
void CalculateSpotLightCullingPlanes(float spotCotangent, float range, const Matrix4x4f& worldToLocal,
                                     Plane planes[kPlaneFrustumCount]);
// Whether `box`, in the space `worldToLocal` maps from, meets the spot light's cone.
bool IntersectAABBSpotLight(const AABB& box, float spotCotangent, float range, const Matrix4x4f& worldToLocal);
