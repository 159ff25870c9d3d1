#pragma once

// The built-in values a shadow-receiving pass reads for one light's shadow map.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

struct BuiltinShaderValues;

struct ShadowReceiverSetup
{
    Matrix4x4f worldToShadow;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    // Point lights also publish their position and inverse range.
    bool pointLight = false;
    Vector3f lightPosition;
    float lightRange = 1.0f;
    // From the light's shadow strength and the camera's shadow distance and fade.
    Vector4f shadowData;
};

// Writes "_World2Shadow", "_LightPositionRange" (point lights), "vorla_LightmapFade",
// "_LightShadowData" and the four "_ShadowOffsets" half-texel taps of the map.
void SetShadowReceiverValues(BuiltinShaderValues& values, const ShadowReceiverSetup& setup);

// The shadow data of a light of strength `strength` for a camera's far plane, shadow distance and
// fade distance: (1 - strength, far / distance, 5 / distance, 1 - 5 fade / distance), or without a
// fade distance (1 - strength, infinity, 0, 1).
Vector4f ComputeLightShadowData(float strength, float farDistance, float shadowDistance, float fadeDistance);
