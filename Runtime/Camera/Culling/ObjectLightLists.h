#pragma once

// The per-renderer light lists of forward and vertex-lit rendering: for every visible renderer
// the lights that can reach it, most important first, computed on the job queue.

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class BaseRenderer;
class Light;
struct IndexList;

// Light types are the device's LightType; area lights are type 3.
constexpr int32_t kLightArea = 3;

// Render modes as lights store them.
enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

// What the light lists read of one light that survived the camera's light culling. Whoever builds
// the active lights copies the light's fields in.
struct ActiveLight
{
    // The light the record was copied from, or none for a record made without a light component.
    // Not owned; an active light's pointer is valid until the camera's next cull.
    Light* light = nullptr;
    int32_t type = kLightPoint;
    // 0 no shadows.
    int32_t shadowType = 0;
    int32_t renderMode = kLightRenderModeAuto;
    float range = 10.0f;
    float spotCotangent = 1.0f;
    Vector3f position;
    Matrix4x4f worldToLocal;
    // The light's transform without scale; its third column is the direction the light shines in.
    Matrix4x4f localToWorldNoScale;
    // The lightmap class: 2 area and fully baked lights, 1 lights baked in the second mode, 0
    // real-time lights.
    int32_t lightmappingMode = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    AABB boundingBox;
    Sphere boundingSphere;
    // Intensity times the colour's luminance (0.3, 0.59, 0.11).
    float brightness = 0.0f;
    float intensity = 1.0f;

    // Shadow settings: type 1 hard, 2 soft; resolution 0 low to 3 very high, -1 the quality level's.
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowNormalBias = 0.4f;
    int32_t shadowResolution = -1;
    // The light's shadows are baked into lightmaps, so lightmapped renderers cast none in real time.
    bool shadowsBakedIntoLightmaps = false;
    // Some of the light's shadows fall inside the camera's shadow distance; the forward loop gives
    // no shadow map to an additive light without any.
    bool shadowsInRange = true;
    // The light's extent on screen as fractions of the viewport's width and height.
    float screenSizeX = 1.0f;
    float screenSizeY = 1.0f;
    // Whether the light's volume touches the view; the main light is drawn even when it does not.
    bool visible = true;
    // The volume reaches the camera's near plane (near x 1.001 at or beyond its nearest point) or
    // its far plane (far x 0.999 at or before its farthest point).
    bool intersectsNearPlane = false;
    bool intersectsFarPlane = false;
    // The light's extent on screen in viewport units.
    Rectf screenRect{0.0f, 0.0f, 1.0f, 1.0f};
    // Which of the five light-kind keywords the light's passes are drawn with.
    int32_t keywordIndex = 0;
    // Colour times intensity.
    ColorRGBAf finalColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Instance id of the light's cookie texture, 0 for none; a directional cookie covers
    // `cookieSize` world units.
    int32_t cookie = 0;
    float cookieSize = 10.0f;
    // The texture bound as the light's "_LightTexture0" (instance id, 0 for none) and how the light's
    // matrix maps world space onto it: 0 spot projection, 1 point range sphere, 2 directional
    // cookie, 3 none.
    int32_t lightTexture = 0;
    int32_t lightTextureMapping = 3;
    // Keys the camera's shadow-map cache; unique among the lights of one render.
    int32_t lightID = 0;
    // Position of a local light in the camera's gathered spot and point lights; -1 for the others.
    int32_t lightIndex = -1;
    // The light lies outside the view but near enough to light what is in it.
    bool offScreen = false;
    // 1 for lights in view; falls from 1 to 0 as an off-screen light's sphere leaves the view.
    float visibilityFade = 1.0f;
    // The light's shadow casters: kCullingListCount lists, one per culling list, owned by the
    // camera's shadow culling and valid once `casterCullingJob` is done; null when not culled.
    const IndexList* casterLists = nullptr;
    JobBatchHandle casterCullingJob;
};

// The five consecutive ranges of the active lights.
enum ActiveLightRange
{
    // Not tested against the renderer's bounds.
    kLightRangeUnbounded = 0,
    kLightRangeSpot = 1,
    kLightRangePoint = 2,
    // The second spot and point ranges: a renderer they reach is lit by them.
    kLightRangeSecondSpot = 3,
    kLightRangeSecondPoint = 4,
    kActiveLightRangeCount = 5,
};

struct ActiveLights
{
    dynamic_array<ActiveLight> lights;
    // Lengths of the five ranges, which follow each other in `lights`.
    uint32_t rangeCounts[kActiveLightRangeCount] = {};
    // When set, the first entry is the main light.
    bool hasMainLight = false;
    // Some directional entry casts shadows.
    bool hasDirectionalShadows = false;
};

// One visible renderer as the culling hands it to the render loops.
struct VisibleNode
{
    Matrix4x4f worldMatrix;
    TransformType transformType = 0;
    AABB worldAABB;
    AABB localAABB;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    // Set by the light lists when a light of the second spot or point range reaches the renderer.
    uint8_t litByDOrE = 0;
};

struct ObjectLightEntry
{
    int32_t lightIndex = 0;
    float score = 0.0f;
};

// Brightness plus the render-mode bias; a directional light counts 16 times when it casts
// shadows, other lights are attenuated by distance from `center` over their range.
float ScoreLightForObject(const ActiveLight& light, const Vector3f& center);

// Whether a renderer needs a light list on `renderingPath` (0 vertex-lit, 1 forward, 2 deferred
// lighting, 3 deferred shading). Main thread: it reads the renderer's materials.
bool RendererNeedsObjectLightList(const BaseRenderer& renderer, int32_t renderingPath);

// Schedules the light lists of `visible` on `fence` and returns at once. When the fence completes,
// the lights of renderer i are entries offsets[i] to offsets[i + 1] (exclusive) by descending
// score, and each record's lit-by byte is set. Nothing is scheduled without visible renderers or
// active lights. The inputs and outputs must stay alive and untouched until the fence completes.
void ScheduleObjectLightLists(JobBatchHandle& fence, int32_t renderingPath, dynamic_array<VisibleNode>& visible,
                              const ActiveLights& activeLights, dynamic_array<ObjectLightEntry>& entries,
                              dynamic_array<int32_t>& offsets);
