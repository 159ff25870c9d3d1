#pragma once

// The camera side of shadows: the per-camera shadow culling record, the planes that bound the
// casters able to throw a shadow into the view, cascade splits and per-cascade caster masks, the
// fade sphere and the switches that say whether shadows and their soft filter can be used.

#include "Runtime/Camera/Culling/CullingParameters.h"

#include <cstdint>

struct ActiveLight;
struct QualitySetting;

// At most this many caster planes per light.
constexpr int kMaxShadowCasterPlanes = 10;

// What the shadow culling reads of a camera; filled from a `Camera` by the render-loop side, or by
// tests directly.
struct ShadowCameraView
{
    Camera* camera = nullptr;
    bool orthographic = false;
    // Degrees.
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float projectionNear = 0.3f;
    float projectionFar = 1000.0f;
    Matrix4x4f worldToClip;
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Vector3f position;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    const float* layerCullDistances = nullptr;
    bool layerCullSpherical = false;
};

// A cascade's culling data, filled by the shadow-map pass.
struct ShadowCascadeInfo
{
    bool valid = false;
    Vector3f sphereCenter;
    float sphereRadius = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    Plane casterPlanes[kMaxShadowCasterPlanes];
    int32_t casterPlaneCount = 0;
};

// One renderer's caster box and the cascades it may throw a shadow into (bit i: cascade i).
struct ShadowCasterCascadeEntry
{
    AABB bounds;
    uint32_t cascadeMask = 1;
};

// The light's local-to-world matrix, the inverse of the record's world-to-local one.
Matrix4x4f GetLightLocalToWorld(const ActiveLight& light);
// The direction a directional light shines in: its local +z in world space, normalised.
Vector3f GetLightForward(const ActiveLight& light);

// Fills `setup` for one cull of the camera `view`, with the quality level's shadow distance.
void PrepareShadowCullingSetup(const ShadowCameraView& view, const QualitySetting& quality,
                               const SceneCullingParameters* sceneParameters, Shader* replacementShader,
                               int32_t replacementTag, ShadowCullingSetup& setup);

// The planes bounding the casters of one light: the frustum planes facing the light, and the planes
// through the frustum's silhouette edges as seen from the light. `lightVector` is the direction a
// directional light shines in, otherwise the light's position. Frustum planes whose `skipPlane` flag
// is set are neither kept nor used for edges. The edge points of a perspective view are pulled
// towards the camera by `nearFraction` (near side) and `farFraction` (far side). Returns the count.
int CalculateCasterCullingPlanes(bool orthographic, const Plane frustum[6], const Matrix4x4f& clipToWorld,
                                 const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector,
                                 Plane out[kMaxShadowCasterPlanes], const bool skipPlane[6], float nearFraction,
                                 float farFraction);
// The planes of a light given by its local-to-world transform against the setup's shadow-distance
// frustum.
int CalculateLightCasterCullingPlanes(const ShadowCullingSetup& setup, bool orthographic, int32_t lightType,
                                      const Matrix4x4f& lightToWorld, Plane out[kMaxShadowCasterPlanes]);

// Entries 0 and `count` are `near` and `far`; the splits between them come from the quality level.
void CalculateCascadeSplits(const QualitySetting& quality, int count, float distances[kMaxShadowCascades + 1],
                            float fractions[kMaxShadowCascades + 1], float nearDistance, float farDistance);
// The entries past `count` each hold 1.01 times the one before.
void FillUnusedCascadeSplits(int count, float distances[kMaxShadowCascades + 1],
                             float fractions[kMaxShadowCascades + 1]);

// Narrows each caster's cascade mask to the cascades it can throw a shadow into.
void CullCastersPerCascade(ShadowCasterCascadeEntry* casters, size_t casterCount, ShadowCascadeInfo* cascades,
                           int cascadeCount, const Matrix4x4f& lightRotation, const Vector3f& lightDirection,
                           const ShadowCullingSetup& setup, const QualitySetting& quality);

// How far along the view direction the fade sphere's centre lies, as a fraction of the distance.
float ShadowSphereOffsetFraction(bool orthographic, float fieldOfView);
// The sphere that bounds the shadowed region with stable-fit projection; false with close fit.
bool ComputeShadowSphere(const ShadowCullingSetup& setup, bool orthographic, float fieldOfView,
                         const QualitySetting& quality, Vector3f& center, float& radius);
// The fade sphere's centre with the has-sphere flag (1 or 0) as w, the shadow distance and the
// sphere's radius (the distance when there is no sphere).
void GetShadowFadeSphere(const ShadowCullingSetup& setup, bool orthographic, float fieldOfView,
                         const QualitySetting& quality, float outCenterAndFlag[4], float& distance, float& radius);

// The device can render shadow maps and the quality level has shadows (and, when asked, a shadow
// distance above 0).
bool ShadowsEnabled(const QualitySetting& quality, bool requireDistance);
// The soft filter may be used: the device allows soft screen-space shadows, the quality level has
// soft shadows and a shadow distance.
bool UseSoftShadowFiltering(const QualitySetting& quality);
