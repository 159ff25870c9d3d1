#pragma once

// The tree kit's wind object as the engine calls it. The object is a fixed-size plain-data record
// owned by the caller: it holds no pointers, may be copied with memcpy (a copy then moves exactly as
// its source), and becomes valid when zero-filled and then built. Every operation works on one
// object and keeps no state of its own; the installed kit answers them. Platform/Wind implements it.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

struct SpeedTreeWindParams;

constexpr size_t kSpeedTreeWindObjectSize = 1792;

struct alignas(16) SpeedTreeWindObject
{
    unsigned char bytes[kSpeedTreeWindObjectSize];
};

// The fifteen shader vectors, in the order of the tree shaders' wind properties.
enum SpeedTreeWindVector
{
    kWindVector = 0,
    kWindGlobal,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kWindVectorCount
};

constexpr int kWindClockCount = 10;

struct TreeWindKit
{
    // A calm object: current and target direction equal, current and target strength 0, the
    // default parameter block.
    void (*build)(SpeedTreeWindObject& wind);
    // The block governs all later motion.
    void (*setParams)(SpeedTreeWindObject& wind, const SpeedTreeWindParams& params);
    // Starts a transition of the current direction and strength towards these targets; `direction`
    // is a unit vector, `strength` at least 0.
    void (*setWind)(SpeedTreeWindObject& wind, const Vector3f& direction, float strength);
    // Moves the simulation to `time` (seconds); the first call after building is a zero step. Fills
    // the shader vectors and the clock increments of this step.
    void (*advance)(SpeedTreeWindObject& wind, bool enabled, double time);
    // True while the current direction or strength differs from its target.
    bool (*inTransition)(const SpeedTreeWindObject& wind);
    float (*currentStrength)(const SpeedTreeWindObject& wind);
    // The last direction set.
    Vector3f (*targetDirection)(const SpeedTreeWindObject& wind);
    // kWindVectorCount vectors, valid as long as the object.
    const Vector4f* (*shaderVectors)(const SpeedTreeWindObject& wind);
    // kWindClockCount increments of the last advance.
    const float* (*clockIncrements)(const SpeedTreeWindObject& wind);
};

// The installed kit, or null before Classes/ or a test set-up installed one.
const TreeWindKit* GetTreeWindKit();
// Null uninstalls.
void SetTreeWindKit(const TreeWindKit* kit);
