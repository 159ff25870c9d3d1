#pragma once

// The receiver side of a light's shadow map: the shadow keywords, the cascade parameters of
// directional lights, the collection of a directional light's shadow into a screen-sized texture
// and the fade values.

#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Material;
class RenderTexture;
struct QualitySetting;
struct ShaderKeywordState;

// Selects one shadow mode (screen space, cube or depth) and the soft, split-sphere and native
// comparison variants for a light of `lightType` and `shadowType`.
void SetShadowKeywords(ShaderKeywordState& state, int32_t lightType, int32_t shadowType, bool screenSpace,
                       bool softAllowed, const QualitySetting& quality);
// Clears every shadow keyword and sets "SHADOWS_OFF".
void SetShadowsOffKeyword(ShaderKeywordState& state);
// The cascade matrices 1 to 3, split distances and spheres, the cascade scales and the single-cascade
// keyword.
void SetCascadeReceiverParameters(const Matrix4x4f matrices[kMaxShadowCascades], const ShadowCullingSetup& setup,
                                  ShaderKeywordState& state);

// What the collection pass reads of the camera.
struct ScreenSpaceShadowCamera
{
    Matrix4x4f projection;
    float projectionFar = 1000.0f;
};

// Draws the shadow of a directional light's map into a temporary of the camera's size named
// "Screenspace ShadowMap" (the back buffer when the pool has none), releases the map and returns the
// texture, which the caller releases when the light is done.
RenderTexture* CollectScreenSpaceShadows(const ScreenSpaceShadowCamera& camera, RenderTexture* shadowMap,
                                         int32_t shadowType, ShaderKeywordState& state, const QualitySetting& quality);
// The material of the collection pass, made on first use; null without its shader.
Material* GetCollectShadowsMaterial();

// (1 - strength, far / distance, fade scale, fade offset) so that the fade rises from 0 at
// radius - 0.2 distance to 1 at the radius; without a radius (1 - strength, infinity, 0, 1).
Vector4f ComputeShadowFadeParams(float farClip, float strength, float distance, float fadeRadius);
