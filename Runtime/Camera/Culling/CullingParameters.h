#pragma once

// What one camera's culling reads and writes: the camera's culling parameters, the five node lists
// the culling jobs test and the visible-index lists they produce. The camera's culling driver fills
// them; the jobs only read the parameters.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct OcclusionData;
struct OcclusionVisibility;
struct SceneNode;
struct CullingOutput;

constexpr int kMaxCullingPlanes = 10;
constexpr int kCullingPlaneGroups = (kMaxCullingPlanes + 3) / 4;
constexpr int kCullingLayerCount = 32;

// Layer cull modes.
enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// The five node lists, in the order the culling reads them.
enum CullingListIndex
{
    // The occlusion data's objects: nodes 0 to S - 1 of the renderer scene.
    kStaticRenderers = 0,
    // The renderer scene's other nodes, from S.
    kDynamicRenderers = 1,
    // The renderer scene's one-frame renderers, drawn by every camera.
    kSceneIntermediateRenderers = 2,
    // The camera's own one-frame renderers.
    kCameraIntermediateRenderers = 3,
    // The terrain module's patches for this camera.
    kTerrainRenderers = 4,
    kCullingListCount = 5,
};

// One input list: world boxes and the matching nodes.
struct CullingList
{
    const AABB* boxes = nullptr;
    const SceneNode* nodes = nullptr;
    uint64_t count = 0;
};

// Indices into one input list; `reservedSize` is the room the array has.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t reservedSize = 0;
};

// Per level-of-detail manager: a byte per group, bit n set while LOD level n of that group is active
// for this camera, and the groups' fade values.
struct LODDataSet
{
    const uint8_t* activeLODMasks = nullptr;
    const float* lodFades = nullptr;
    uint32_t count = 0;
};

// Called last on every culling range with the list's nodes and boxes; it may shorten the list.
using CustomCullingCallback = void (*)(const SceneNode* nodes, const AABB* boxes, IndexList& list, void* userData);

// The camera part of the scene culling parameters.
struct CullingParameters
{
    bool isOrthographic = false;
    Vector3f position;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int32_t pixelHeight = 0;
    // World-space planes; a point is inside when it is on the positive side of all.
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    // Bit n set: layer n may be visible.
    uint32_t cullingMask = 0xFFFFFFFFu;
    // Per layer; 0 means no distance limit.
    float layerFarCullDistances[kCullingLayerCount] = {};
    int32_t layerCull = kLayerCullNone;
    Matrix4x4f worldToClipMatrix;
    Vector3f lodPosition;
};

// Everything the culling jobs read, filled by the camera's culling driver and read-only while the
// jobs run.
struct SceneCullingParameters : CullingParameters
{
    // The camera's view direction: the normal of the planar layer distances' far plane.
    Vector3f farPlaneNormal;
    // The culling planes four to a group, the last group padded with planes that never cull.
    PackedPlanes4 optimizedCullingPlanes[kCullingPlaneGroups] = {};
    CullingList renderers[kCullingListCount];
    const LODDataSet* lodDataSets = nullptr;
    bool forwardPath = false;
    bool cullShadowCasters = false;
    int32_t renderingPath = 1;
    CullingOutput* cullingOutput = nullptr;
    // The scene's occlusion data when this camera uses occlusion culling, else null, with the
    // scene's portal states (null: every portal open).
    OcclusionData* occlusionData = nullptr;
    const uint32_t* portalStates = nullptr;
    // Passed unchanged to the occlusion query.
    int32_t occlusionQueryOption = 0;
    CustomCullingCallback customCull = nullptr;
    void* customCullUserData = nullptr;

    // What the light culling reads of the camera besides its planes: the unit forward axis, the
    // near and far plane distances and the distance shadows reach.
    Vector3f viewDirection{0.0f, 0.0f, 1.0f};
    float nearPlaneDistance = 0.3f;
    float farPlaneDistance = 1000.0f;
    float shadowDistance = 0.0f;
    // When set, shadows end on this sphere rather than at the shadow distance.
    bool useShadowCullingSphere = false;
    Sphere shadowCullingSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
};

// Whether a box reaches in front of the plane at the shadow distance along the view, so shadows
// can fall on it.
bool IsBoundsInShadowRange(const SceneCullingParameters& parameters, const AABB& bounds);

// Stores `count` planes (at most kMaxCullingPlanes) as the parameters' culling planes, both plain
// and four to a group.
void SetCullingPlanes(SceneCullingParameters& parameters, const Plane* planes, int count);

// The culling jobs' output: visible indices per input list, ascending, each list with room for its
// whole input.
struct CullingOutput
{
    IndexList visible[kCullingListCount];
    // Set by the driver when occlusion data is present and the camera asks for occlusion culling;
    // cleared by the jobs when the query fails.
    uint8_t useOcclusionCulling = 0;
    // The camera's visibility over the static list's storage, made by the driver; the query jobs'
    // union ends in it.
    OcclusionVisibility* umbraVisibility = nullptr;
};

using VisibleNodes = CullingOutput;

class Camera;
class Shader;

constexpr int kMaxShadowCascades = 4;

// One camera's shadow culling and cascade record for one cull and render. The culling fills the
// camera part; the shadow-map pass writes the cascade part.
struct ShadowCullingSetup
{
    Camera* camera = nullptr;
    // Inverse of `cullingViewProjection`.
    Matrix4x4f clipToWorld;
    // The camera's world-to-clip matrix, or a plain perspective of it when the camera's projection
    // does not pass through its position (an oblique near plane, a centre away from the camera).
    Matrix4x4f cullingViewProjection;
    Matrix4x4f cameraViewProjection;
    Vector3f cameraPosition;
    // The camera's projection and transform, for the light projections built from its frustum.
    bool orthographic = false;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    float nearClip = 0.3f;
    Matrix4x4f cameraToWorld;
    // Unit length, or zero when the camera's forward axis is degenerate.
    Vector3f viewDirection;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    float layerCullDistances[kCullingLayerCount] = {};
    uint8_t layerCullSpherical = 0;
    float eyePlaneOffset = 0.0f;
    // Left, right, bottom, top, near, far.
    Plane planesToCameraFar[6];
    Plane planesToShadowDistance[6];

    // Set when shadows fade out on a sphere rather than at the far plane.
    bool hasShadowFadeSphere = false;
    Vector3f shadowFadeCenter;
    float shadowFadeRadius = 1e15f;
    float shadowFadeRadiusSquared = 1e30f;
    // The camera's far plane moved to the shadow distance.
    Plane shadowFarPlane;

    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float shadowDistanceFraction = 0.0f;
    OcclusionData* occlusionData = nullptr;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;

    int32_t cascadeCount = 1;
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    // Centre and radius squared per cascade.
    Vector3f splitSphereCenters[kMaxShadowCascades];
    float splitSphereRadiiSquared[kMaxShadowCascades] = {};
    int32_t resolutionShift = 0;
};
