#pragma once

// What the precompute and its reference solver share: the scene's clusters and sample points, and
// the form factor between them.
#include "Platform/GIKit/Precompute.h"

#include <vector>

namespace VorlaGI
{
struct SceneQuad
{
    Vector3f corner;
    Vector3f edgeU;
    Vector3f edgeV;
    Vector3f normal;
};

struct SceneCluster
{
    int32_t system = 0;
    int32_t quad = 0;
    Vector3f centre;
    Vector3f halfU;
    Vector3f halfV;
    Vector3f normal;
    float area = 0.0f;
    Vector3f albedo;
    Vector3f emission;
    // Sample points (positions) on the cluster; all share its normal.
    std::vector<Vector3f> points;
    // Points on the cluster that other clusters test their view of it against.
    std::vector<Vector3f> targets;
};

struct SceneLayout
{
    // Every quad of every system, in scene order.
    std::vector<SceneQuad> quads;
    // Per system: its clusters, quad by quad, rows of each quad's grid from its origin.
    std::vector<std::vector<SceneCluster>> clusters;
    // Per system: the first scene quad of each of its quads.
    std::vector<int32_t> firstQuad;
};

// False for an unusable scene.
bool BuildSceneLayout(const PrecomputeScene& scene, const PrecomputeSettings& settings, SceneLayout& layout);

// Whether anything of the scene lies between the two points.
bool SegmentBlocked(const SceneLayout& layout, const Vector3f& from, const Vector3f& to);
bool RayEscapes(const SceneLayout& layout, const Vector3f& origin, const Vector3f& direction);

// Light arriving at `to` per unit of the radiosity of `from`, by the sample points of `to` and
// the visibility of `from`'s targets.
float TransferFactor(const SceneLayout& layout, const SceneCluster& to, const SceneCluster& from);

// The light of the lights at a point, shadowed by the scene.
Vector3f DirectLight(const SceneLayout& layout, const std::vector<InputLight>& lights, const Vector3f& point,
                     const Vector3f& normal);
} // namespace VorlaGI
