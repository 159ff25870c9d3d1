#pragma once

// The precompute: from systems of textured quads (box-and-plane scenes) and probe positions it
// makes every precomputed object the kit reads. Tools and tests link it; the player does not.
#include "Platform/GIKit/GIGuid.h"
#include "Platform/GIKit/InputLight.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <vector>

namespace VorlaGI
{
struct InputWorkspace;
struct RadProbeSetCore;
struct RadSystemCore;
struct TextureAlbedoWorkspaceMaterialData;
struct VisibilityData;

// A lit side faces along cross(edgeU, edgeV). Its texels sit side by side with the system's other
// quads in the system's output; its clusters split it into a clustersU x clustersV grid.
struct PrecomputeQuad
{
    Vector3f origin;
    Vector3f edgeU;
    Vector3f edgeV;
    Vector3f albedo{0.5f, 0.5f, 0.5f};
    Vector3f emission{0.0f, 0.0f, 0.0f};
    int32_t outputWidth = 2;
    int32_t outputHeight = 2;
    int32_t clustersU = 1;
    int32_t clustersV = 1;
    // The material instance its albedo texels are listed under.
    Guid material;
};

struct PrecomputeSystem
{
    Guid guid;
    std::vector<PrecomputeQuad> quads;
};

struct PrecomputeProbeSet
{
    Guid guid;
    std::vector<Vector3f> positions;
};

struct PrecomputeScene
{
    std::vector<PrecomputeSystem> systems;
    std::vector<PrecomputeProbeSet> probeSets;
};

struct PrecomputeSettings
{
    // Sample points per cluster: n x n.
    int32_t pointsPerClusterSide = 2;
    // Points on the far cluster that decide how much of it a sample point sees: n x n.
    int32_t visibilitySamplesSide = 2;
    int32_t skyRays = 64;
    int32_t probeRays = 256;
    // 0 keeps every transfer; else the strongest ones per cluster.
    int32_t maxTransfersPerCluster = 0;
    int32_t environmentResolution = 8;
};

// The objects made for one system; they are freed with it, through the kit's allocator.
struct PrecomputedSystem
{
    PrecomputedSystem() = default;
    PrecomputedSystem(PrecomputedSystem&& other) noexcept;
    PrecomputedSystem& operator=(PrecomputedSystem&& other) noexcept;
    ~PrecomputedSystem();

    Guid guid;
    InputWorkspace* workspace = nullptr;
    RadSystemCore* core = nullptr;
    TextureAlbedoWorkspaceMaterialData* albedo = nullptr;
    VisibilityData* visibility = nullptr;
};

struct PrecomputedProbeSet
{
    PrecomputedProbeSet() = default;
    PrecomputedProbeSet(PrecomputedProbeSet&& other) noexcept;
    PrecomputedProbeSet& operator=(PrecomputedProbeSet&& other) noexcept;
    ~PrecomputedProbeSet();

    Guid guid;
    RadProbeSetCore* core = nullptr;
};

struct PrecomputeOutput
{
    std::vector<PrecomputedSystem> systems;
    std::vector<PrecomputedProbeSet> probeSets;
};

// False, with `output` left as it was, for an unusable scene (a degenerate quad, a zero or
// repeated Guid, sizes out of range) or when the kit's allocator is missing or refuses.
bool Precompute(const PrecomputeScene& scene, const PrecomputeSettings& settings, PrecomputeOutput& output);

// Radiosity and arriving light (before albedo) of every cluster, per system in scene order.
struct ReferenceSolution
{
    std::vector<std::vector<Vector3f>> radiosity;
    std::vector<std::vector<Vector3f>> irradiance;
};

// A dense solve of the same scene: every form factor between every pair of clusters, direct light
// from the lights (shadowed by every quad), then `bounces` bounces from zero, in plain loops. It
// takes no environment. False for an unusable scene.
bool SolveReference(const PrecomputeScene& scene, const PrecomputeSettings& settings,
                    const std::vector<InputLight>& lights, int32_t bounces, ReferenceSolution& solution);
} // namespace VorlaGI
