#pragma once

// The lights the solver takes as input.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

namespace VorlaGI
{
// Distance falloff of point and spot lights, sampled at fixed squared distances over the range
// (kFalloffSamplePositions, falling from beyond the range to 0); the solver interpolates linearly
// between samples and uses entry 0 beyond the range.
struct FalloffTable
{
    static constexpr int kSize = 16;
    float values[kSize];
};

extern const float kFalloffSamplePositions[FalloffTable::kSize];

// A table in kit memory holding the kit's own curve, 1 / (1 + 25 q) faded to 0 at the range; null
// without an allocator. Freed with ReleaseFalloffTable.
FalloffTable* CreateFalloffTable();
void ReleaseFalloffTable(FalloffTable* table);
// `squaredDistance` is (distance / range) squared.
float EvaluateFalloff(const FalloffTable& table, float squaredDistance);

enum InputLightType : int32_t
{
    kInputLightSpot = 0,
    kInputLightPoint = 1,
    kInputLightDirectional = 2,
};

// Flag bits of InputLight::flags.
constexpr uint32_t kInputLightNoShadows = 1;

struct InputLight
{
    int32_t type = -1;
    // A light with 0 here sends no light.
    uint8_t enabled = 1;
    uint8_t padding[3] = {};
    Vector4f position;
    // Where the light points (spot and directional lights).
    Vector4f direction;
    // Linear red, green, blue; alpha unused.
    Vector4f colour;
    uint32_t flags = 0;
    float range = 0.0f;
    // Full cone angles in radians: full light inside the inner one, none outside the outer one.
    float outerAngle = 0.0f;
    float innerAngle = 0.0f;
    // Null uses the kit's own curve. The update command copies the table.
    const FalloffTable* falloff = nullptr;
};

// The light's irradiance on a surface at `point` facing `normal`, before shadowing; `toLight`
// receives the unit direction towards the light and `distance` how far it is (a directional light
// is infinitely far). False when the light is unusable or sends nothing here.
bool LightArrival(const InputLight& light, const FalloffTable& falloff, const Vector3f& point, const Vector3f& normal,
                  Vector3f* irradiance, Vector3f* toLight, float* distance);

// The kit's own falloff curve.
const FalloffTable& DefaultFalloffTable();
} // namespace VorlaGI
