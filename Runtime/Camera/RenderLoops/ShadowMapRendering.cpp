/*
 * Renders one light's shadow map, from its culled casters to a depth texture and the
 * world-to-shadow matrices for the receivers. Gathering comes first: it waits for the culling job
 * and turns the caster lists into records, each owning a run of parts, one for each material slot
 * that has a shadow caster pass. The map is then sized, fitted to a memory budget, taken from the
 * pool and drawn by a directional, point or spot path. Those paths put view, projection and shadow
 * parameters on the device, and RenderShadowCasters draws the records whose mask has the wanted
 * cascade bit. Device state is restored on exit, and the caller owns the returned temporary.
 */
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int32_t kShadowFormatARGB32 = 0;
constexpr int32_t kShadowFormatRGFloat = 12;
constexpr int32_t kShadowFormatRFloat = 14;
constexpr int32_t kShadowFormatRHalf = 15;
// A 16-bit depth buffer.
constexpr int32_t kShadowMapDepthFormat = 1;
constexpr int32_t kShadowDimension2D = 2;
constexpr int32_t kShadowDimensionCube = 4;
constexpr uint32_t kShadowClearAll = 7;

const CachedPropertyName gShadowMapTextureName("_ShadowMapTexture");
const CachedPropertyName gShadowProjectionParamsName("_ShadowProjectionParams");

int ShadowBuiltinVector(const char* name)
{
    // Stays -1 if the lookup leaves it alone, which SetShadowBuiltinVector takes as a reason to
    // skip the write.
    int index = -1;
    GetBuiltinVectorIndex(name, &index);
    return index;
}

struct ShadowBuiltinIndexes
{
    int lightPosition = ShadowBuiltinVector("_WorldSpaceLightPos0");
    int lightPositionRange = ShadowBuiltinVector("_LightPositionRange");
    int lightShadowBias = ShadowBuiltinVector("vorla_LightShadowBias");
};

const ShadowBuiltinIndexes& ShadowBuiltins()
{
    // The slots are looked up once, on first use, rather than for each light.
    static const ShadowBuiltinIndexes indexes;
    return indexes;
}

void SetShadowBuiltinVector(GfxDevice& device, int index, const Vector4f& value)
{
    if (index >= 0)
    {
        device.GetBuiltinValues().vectors[index] = value;
    }
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    // These parameters go to the global property sheet, not the builtin values, so a pass set up
    // earlier does not see them: set them before drawing the casters.
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->SetVector(gShadowProjectionParamsName.Get(), Vector4f(0.0f, nearPlane, farPlane, 0.0f));
    }
}

// The smallest power of two not below the integer part of `value`; a value that is not finite
// counts as 0.
int32_t ShadowPowerOfTwoNotBelow(float value)
{
    // NaN and infinity are caught before the cast below, because converting them to an integer is
    // undefined.
    if (!std::isfinite(value) || value < 1.0f)
    {
        return 1;
    }
    // The cap at 2^30 keeps the doubling loop from overflowing. An input of 1024.5 counts as 1024
    // and gives 1024, while 1025.9 counts as 1025 and gives 2048.
    const int32_t whole = value >= float(1 << 30) ? (1 << 30) : int32_t(value);
    int32_t result = 1;
    while (result < whole)
    {
        result <<= 1;
    }
    return result;
}

// Maps clip space (-1..1) to texture space (0..1) in x, y and z.
Matrix4x4f ShadowTextureSpaceMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        // Scale and offset of one half: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

// The product a * b applies b to a point first, so chains are read from right to left.
Matrix4x4f ShadowMatrixProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

void ClearShadowTarget(GfxDevice& device)
{
    // White colour and depth 1 both stand for the farthest distance, so texels that no caster
    // covers read as unshadowed in colour and depth formats alike.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(kShadowClearAll, white, 1.0f, 0);
}

void SetShadowViewport(GfxDevice& device, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Callers may subtract a border from a tiny cell, so a negative size is raised to 0.
    const int32_t rect[4] = {x, y, std::max(width, 0), std::max(height, 0)};
    device.SetViewport(rect);
}

// What one cascade passes from fitting to drawing. The texel sizes are in world units and feed the
// normal bias; info.valid tells whether the rest may be used.
struct CascadeSetup
{
    ShadowCascadeInfo info;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToShadow;
    float texelX = 0.0f;
    float texelY = 0.0f;
    float nearPlane = 0.1f;
    float farPlane = 10.0f;
};

// The light's view and projection for cascade `k`; false leaves the cascade invalid.
bool SetupCascade(int k, CascadeSetup& cascade, const ShadowCullingSetup& setup, const QualitySetting& quality,
                  const Matrix4x4f& lightToWorld, const MinMaxAABB& receivers, const MinMaxAABB& casters,
                  int32_t cascadeCount, float cellWidth, float cellHeight)
{
    // Harmless defaults go in first, because several early exits below leave the cascade as it
    // stands. The valid flag is raised only at the very end.
    cascade = CascadeSetup();
    cascade.view.SetIdentity();
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.worldToShadow.SetIdentity();
    cascade.info.sphereRadius = -1e9f;
    const bool stableFit = quality.shadowProjection == 1;
    const float projectionNear = setup.projectionNear;
    const float projectionFar = setup.projectionFar;

    Matrix4x4f standardProjection;
    standardProjection.SetPerspective(setup.fieldOfView, setup.aspect, projectionNear, projectionFar);
    Matrix4x4f clipToCamera;
    if (!InvertMatrix4x4Full(standardProjection, clipToCamera))
    {
        return false;
    }
    float stretch = 1.0f;
    if (stableFit)
    {
        // The four sums multiply the inverse projection by (1, 1, 1, 1), which gives one far
        // corner of the frustum in camera space once divided by w.
        const float x =
            clipToCamera.Get(0, 0) + clipToCamera.Get(0, 1) + clipToCamera.Get(0, 2) + clipToCamera.Get(0, 3);
        const float y =
            clipToCamera.Get(1, 0) + clipToCamera.Get(1, 1) + clipToCamera.Get(1, 2) + clipToCamera.Get(1, 3);
        const float z =
            clipToCamera.Get(2, 0) + clipToCamera.Get(2, 1) + clipToCamera.Get(2, 2) + clipToCamera.Get(2, 3);
        const float w =
            clipToCamera.Get(3, 0) + clipToCamera.Get(3, 1) + clipToCamera.Get(3, 2) + clipToCamera.Get(3, 3);
        const Vector3f corner = std::fabs(w) <= 1e-7f ? Vector3f(0.0f, 0.0f, 0.0f) : Vector3f(x / w, y / w, z / w);
        const float f = ShadowSphereOffsetFraction(setup.orthographic, setup.fieldOfView);
        const float ratio = projectionFar != 0.0f ? Magnitude(corner) / projectionFar : 0.0f;
        const float g = ratio * ratio;
        if (g > 0.0f)
        {
            // Moves the far plane so that its corners lie on a sphere centred at f *
            // shadowDistance with radius (1 - f) * shadowDistance, which touches the shadow
            // distance straight ahead. With f = 0 and g = 1.25 the stretch is about 0.894: a
            // shadow distance of 100 puts the plane at 89.4 and its corners at 100.
            stretch = (f + std::sqrt(f * f + (1.0f - f) * (1.0f - f) * g - f * f * g)) / g;
        }
    }
    // The shadow distance as a fraction of the way from near to far: near 1, far 101 and distance
    // 51 give 0.5 without stretch. The negated comparison also rejects NaN.
    const float t = (setup.shadowDistance * stretch - projectionNear) / (projectionFar - projectionNear);
    if (!(t > 1e-5f))
    {
        return false;
    }
    // The split fractions are relative to the shadowed range, so they are scaled by t: a split at
    // 0.25 with t = 0.5 lies at 0.125 of the whole frustum.
    const float nearFraction = t * setup.splitFractions[k];
    const float farFraction = t * setup.splitFractions[k + 1];
    Vector3f corners[8];
    // The stable fit works in camera space, where the corners depend on the lens and not on where
    // the camera stands or looks, so the sphere keeps its size while the camera moves. The close
    // fit needs world-space corners.
    GetFrustumCorners(stableFit ? clipToCamera : setup.clipToWorld, corners);
    Vector3f slice[8];
    GetFrustumSlice(corners, nearFraction, farFraction, slice);
    cascade.info.nearDistance = projectionNear + (projectionFar - projectionNear) * nearFraction;
    cascade.info.farDistance = projectionNear + (projectionFar - projectionNear) * farFraction;

    // Normalizing removes the light transform's scale, so distances along these axes are world
    // units.
    const Vector3f right = Normalize(lightToWorld.MultiplyVector3(Vector3f(1.0f, 0.0f, 0.0f)));
    const Vector3f up = Normalize(lightToWorld.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)));
    const Vector3f forward = Normalize(lightToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)));

    dynamic_array<Vector3f> hull;
    if (!stableFit)
    {
        CollectClippedFrustumPoints(slice, forward, casters, hull);
        // With no points the minimum and maximum below would stay infinite, so the cascade is
        // given up here.
        if (hull.empty())
        {
            return false;
        }
    }

    // A reference point behind the receivers, pulled back against the light by 60 percent of their
    // diagonal: 60 units for a diagonal of 100. Positions and depths below are measured from it.
    const Vector3f origin =
        receivers.GetCenter() - forward * (1.2f * 0.5f * Magnitude(receivers.m_Max - receivers.m_Min));
    // Depth covers casters as well as receivers, since a caster outside the view can still throw a
    // shadow into it.
    MinMaxAABB both = receivers;
    both.Encapsulate(casters);
    Vector3f boxCorners[8];
    both.GetCorners(boxCorners);
    float depthMin = std::numeric_limits<float>::infinity();
    float depthMax = -std::numeric_limits<float>::infinity();
    for (const Vector3f& corner : boxCorners)
    {
        const float depth = Dot(corner - origin, forward);
        depthMin = std::min(depthMin, depth);
        depthMax = std::max(depthMax, depth);
    }
    const float halfDepth = (depthMax - depthMin) * 0.5f;
    const float depthCenter = (depthMax + depthMin) * 0.5f;

    float centerX = 0.0f;
    float centerY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    if (stableFit)
    {
        Vector3f sphereCenter;
        float radius = 0.0f;
        CalculateFrustumBoundingSphere(slice, sphereCenter, radius);
        // The sphere can reach past the slice, so the far distance is taken from it but never
        // beyond the shadow distance.
        cascade.info.farDistance = std::min(setup.shadowDistance, std::fabs(sphereCenter.z) + radius);
        // The sphere was found in camera space and has to move to world space before it is
        // projected on the light's axes.
        const Vector3f worldCenter = setup.cameraToWorld.MultiplyPoint3(sphereCenter);
        cascade.info.sphereCenter = worldCenter;
        cascade.info.sphereRadius = radius;
        centerX = Dot(worldCenter - origin, right);
        centerY = Dot(worldCenter - origin, up);
        width = 2.0f * radius;
        height = 2.0f * radius;
    }
    else
    {
        float minX = std::numeric_limits<float>::infinity();
        float maxX = -minX;
        float minY = minX;
        float maxY = -minX;
        // A tight rectangle around the projected points. It changes with the view, unlike the
        // sphere's fixed square.
        for (const Vector3f& point : hull)
        {
            const float px = Dot(point - origin, right);
            const float py = Dot(point - origin, up);
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
        centerX = (minX + maxX) * 0.5f;
        centerY = (minY + maxY) * 0.5f;
        width = maxX - minX;
        height = maxY - minY;
    }
    if (cascadeCount >= 2)
    {
        // A guard band of 10 texels keeps filtering from reading the neighbouring cell.
        width += width / cellWidth * 10.0f;
        height += height / cellHeight * 10.0f;
    }
    // Taken after the guard band, because snapping and normal bias need the texel size of the
    // final width.
    cascade.texelX = width / cellWidth;
    cascade.texelY = height / cellHeight;

    Vector3f center = origin + right * centerX + up * centerY + forward * depthCenter;
    // Snapping to whole texels keeps the shadow edges still while the camera moves.
    if (cascade.texelX > 0.0f)
    {
        // A position of 10.3 along the axis with texels of 0.25 has a remainder of 0.05 and moves
        // back to 10.25. Double precision limits the error far from the world's origin, and the
        // test above keeps a zero texel out of fmod.
        center = center - right * float(std::fmod(double(Dot(center, right)), double(cascade.texelX)));
    }
    if (cascade.texelY > 0.0f)
    {
        center = center - up * float(std::fmod(double(Dot(center, up)), double(cascade.texelY)));
    }
    // With half depth h the planes span from h before the centre (-1.1h + 0.1h) to 1.1h behind it
    // (-1.1h + 2.2h), so the whole depth range fits with some room at the back.
    const Vector3f lightOrigin = center - forward * (1.1f * halfDepth);
    cascade.nearPlane = 0.1f * halfDepth;
    cascade.farPlane = 2.2f * halfDepth;
    // A flat scene or an empty rectangle would give a singular projection. The negated tests catch
    // NaN too.
    if (!(cascade.farPlane > cascade.nearPlane) || !(width > 0.0f) || !(height > 0.0f))
    {
        return false;
    }
    cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.nearPlane,
                                cascade.farPlane);
    Matrix4x4f lightCameraToWorld;
    // View space looks down -z, so the third axis is the reverse of the light's direction.
    lightCameraToWorld.SetPositionAndBasis(lightOrigin, right, up, -forward);
    if (!InvertMatrix4x4Full(lightCameraToWorld, cascade.view))
    {
        return false;
    }
    // World to light view, then to clip space, then to the 0..1 range. It covers the whole map;
    // the atlas cell is applied later, when the cascade is drawn.
    cascade.worldToShadow =
        ShadowMatrixProduct(ShadowMatrixProduct(ShadowTextureSpaceMatrix(), cascade.projection), cascade.view);
    cascade.info.valid = true;
    return true;
}

// The light's shadow-caster bias vector for one cascade.
Vector4f CascadeShadowBias(const ActiveLight& light, const CascadeSetup& cascade, GfxDevice& device,
                           const QualitySetting& quality)
{
    // Reads the depth scale of the projection now on the device, so the cascade's projection must
    // be set before this is called.
    const float bias = light.shadowBias * device.GetDeviceProjectionMatrix().Get(2, 2);
    float normalBias = light.shadowNormalBias;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (light.shadowType == 2 && caps.shaderLevel > 29 && caps.useScreenSpaceShadows != 0 &&
        UseSoftShadowFiltering(quality))
    {
        // The 5x5 filter reads farther from the shaded point, so it needs a larger offset. The
        // conditions match those under which the collection pass looks for that filter.
        normalBias *= 2.5f;
    }
    // Turns the normal bias from texels into world units: 0.4 with texels of 0.05 becomes 0.02.
    // The larger side is used so that both directions are covered.
    return Vector4f(-bias, 1.0f, normalBias * std::max(cascade.texelX, cascade.texelY), 0.0f);
}

// Works in two passes over the cascades: the first fits them and the second draws them. Casters
// are culled in between because that step takes the results of the whole first pass.
void RenderDirectionalShadowMap(RenderTexture& map, ShadowCullingSetup& setup, const ActiveLight& light,
                                const MinMaxAABB& casterBounds, ShadowCasterList& casters,
                                ShaderKeywordState& shaderState, const QualitySetting& quality,
                                Matrix4x4f matrices[kMaxShadowCascades], int32_t cascadeCount)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f forward = GetLightForward(light);
    // A w of 0 marks the vector as a direction; the spot and point paths store a position with w =
    // 1.
    SetShadowBuiltinVector(device, ShadowBuiltins().lightPosition, Vector4f(forward.x, forward.y, forward.z, 0.0f));
    RenderTexture::SetActive(&map, 0, -1, RenderTexture::kFlagDontCareColor | RenderTexture::kFlagDontCareDepth);
    // The old contents were declared unneeded above, so the map is undefined until this clear.
    ClearShadowTarget(device);

    // Two cascades sit side by side and four form a 2 by 2 grid. A 4096 by 2048 map for two
    // cascades gives two square cells of 2048.
    static const int kColumns[4] = {1, 2, 1, 2};
    static const int kRows[4] = {1, 1, 1, 2};
    const int columns = cascadeCount >= 1 && cascadeCount <= 4 ? kColumns[cascadeCount - 1] : 1;
    const int rows = cascadeCount >= 1 && cascadeCount <= 4 ? kRows[cascadeCount - 1] : 1;
    const int32_t cellWidth = map.GetWidth() / columns;
    const int32_t cellHeight = map.GetHeight() / rows;

    const Matrix4x4f lightToWorld = GetLightLocalToWorld(light);
    // With no receiver in view the casters' box stands in, as an empty box has no usable centre or
    // diagonal.
    const MinMaxAABB receivers = casters.receiverBounds.IsEmpty() ? casterBounds : casters.receiverBounds;
    CascadeSetup cascades[kMaxShadowCascades];
    ShadowCascadeInfo infos[kMaxShadowCascades];
    for (int k = 0; k < cascadeCount; ++k)
    {
        // The returned flag can be ignored because info.valid records the same outcome.
        SetupCascade(k, cascades[k], setup, quality, lightToWorld, receivers, casterBounds, cascadeCount,
                     float(cellWidth), float(cellHeight));
        matrices[k] = cascades[k].worldToShadow;
        if (cascades[k].info.valid)
        {
            // Written to the setup before the culling call, which receives it along with the
            // infos. Invalid cascades keep the negative infinite radius given by
            // RenderShadowMapWithCasters.
            setup.splitSphereCenters[k] = cascades[k].info.sphereCenter;
            setup.splitSphereRadiiSquared[k] = cascades[k].info.sphereRadius * cascades[k].info.sphereRadius;
        }
        infos[k] = cascades[k].info;
    }

    dynamic_array<ShadowCasterCascadeEntry> entries;
    // The elements start uninitialized, so both fields are filled below. Entry i belongs to record
    // i, and neither list may be reordered before the masks are copied back.
    entries.resize_uninitialized(casters.records.size());
    for (size_t i = 0; i < casters.records.size(); ++i)
    {
        entries[i].bounds = casters.records[i].node.worldAABB;
        entries[i].cascadeMask = casters.records[i].cascadeMask;
    }
    CullCastersPerCascade(entries.data(), entries.size(), infos, cascadeCount, lightToWorld, forward, setup, quality);
    for (size_t i = 0; i < casters.records.size(); ++i)
    {
        casters.records[i].cascadeMask = entries[i].cascadeMask;
    }

    int firstRendered = -1;
    for (int k = 0; k < cascadeCount; ++k)
    {
        const CascadeSetup& cascade = cascades[k];
        if (!cascade.info.valid)
        {
            // A placeholder only; the loop at the end replaces it with the matrix of a rendered
            // cascade when there is one.
            matrices[k].SetIdentity();
            continue;
        }
        const int column = k % columns;
        const int row = k / columns;
        // The projection goes first because CascadeShadowBias reads it back from the device.
        device.SetProjectionMatrix(cascade.projection);
        device.SetViewMatrix(cascade.view);
        SetShadowBuiltinVector(device, ShadowBuiltins().lightShadowBias,
                               CascadeShadowBias(light, cascade, device, quality));
        SetShadowProjectionParams(cascade.nearPlane, cascade.farPlane);
        Matrix4x4f atlas;
        atlas.SetIdentity();
        // Squeezes the 0..1 result into the cascade's cell. For cascade 3 of 4, column 1 and row 1
        // map x and y to 0.5..1.
        atlas.Get(0, 0) = 1.0f / float(columns);
        atlas.Get(1, 1) = 1.0f / float(rows);
        atlas.Get(0, 3) = float(column) / float(columns);
        atlas.Get(1, 3) = float(row) / float(rows);
        matrices[k] = ShadowMatrixProduct(atlas, cascade.worldToShadow);
        const int32_t x = column * cellWidth;
        const int32_t y = row * cellHeight;
        if (cascadeCount == 1)
        {
            // A border of one texel stays cleared to the far depth, so lookups outside the map
            // clamp to unshadowed.
            SetShadowViewport(device, x + 1, y + 1, cellWidth - 2, cellHeight - 2);
        }
        else
        {
            SetShadowViewport(device, x, y, cellWidth, cellHeight);
        }
        RenderShadowCasters(k, casters, setup, shaderState);
        if (firstRendered < 0)
        {
            firstRendered = k;
        }
    }
    // Unused and invalid cascades get the first rendered matrix, so picking one of them still
    // reads a real part of the map. If none was rendered, the last entry is spread instead: the
    // identity placeholder for a fourth cascade, else the zero matrix set by the caller.
    const Matrix4x4f fill = matrices[firstRendered >= 0 ? firstRendered : kMaxShadowCascades - 1];
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        if (k >= cascadeCount || !cascades[k].info.valid)
        {
            matrices[k] = fill;
        }
    }
}

// Rows of the view rotation (right, up, back) of each cube face.
const float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Draws the six cube faces one after another with a shared square 90 degree projection, changing
// just the rotation. The caller has ruled out a range of zero, which would break the division
// below.
void RenderPointShadowMap(RenderTexture& map, const ShadowCullingSetup& setup, const ActiveLight& light,
                          ShadowCasterList& casters, ShaderKeywordState& shaderState)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = GetLightLocalToWorld(light).GetPosition();
    SetShadowBuiltinVector(device, ShadowBuiltins().lightPositionRange,
                           Vector4f(position.x, position.y, position.z, 1.0f / light.range));
    SetShadowBuiltinVector(device, ShadowBuiltins().lightPosition, Vector4f(position.x, position.y, position.z, 1.0f));
    // Range 10 gives planes at 0.01 and 10.1, and range 0.5 gives 0.005 and 0.505. The far plane
    // lies slightly past the range so that casters right at the limit are not clipped.
    const float nearPlane = std::min(0.01f, 0.01f * light.range);
    const float farPlane = 1.01f * light.range;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    Matrix4x4f translate;
    // Moves the light to the origin before the face rotation is applied.
    translate.SetTranslate(-position);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&map, 0, face, RenderTexture::kFlagDontCareColor | RenderTexture::kFlagDontCareDepth);
        // Binding discards the old contents, so each face needs a clear of its own, even if no
        // caster falls into it.
        ClearShadowTarget(device);
        Matrix4x4f rotation;
        rotation.SetIdentity();
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                // The third row is the reverse of the view direction: face 0 has back (-1, 0, 0)
                // and so looks along +x. The faces run +x, -x, +y, -y, +z, -z.
                rotation.Get(r, c) = kCubeFaceRows[face][r][c];
            }
        }
        const Matrix4x4f view = ShadowMatrixProduct(rotation, translate);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        SetShadowProjectionParams(nearPlane, farPlane);
        Plane planes[kPlaneFrustumCount];
        ExtractProjectionPlanes(ShadowMatrixProduct(projection, view), planes);
        for (ShadowCasterRecord& record : casters.records)
        {
            // The mask is rewritten for each face and uses bit 0, so the face has to be drawn
            // before the loop moves on.
            record.cascadeMask = IntersectAABBPlanes(record.node.worldAABB, planes, 4) ? 1u : 0u;
        }
        RenderShadowCasters(0, casters, setup, shaderState);
    }
}

// Uses the records with the mask that gathering gave them, bit 0 set, so every gathered caster is
// drawn. The result maps world positions to the 0..1 space of the whole map.
Matrix4x4f RenderSpotShadowMap(RenderTexture& map, const ShadowCullingSetup& setup, const ActiveLight& light,
                               ShadowCasterList& casters, ShaderKeywordState& shaderState)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f lightToWorld = GetLightLocalToWorld(light);
    const Vector3f position = lightToWorld.GetPosition();
    SetShadowBuiltinVector(device, ShadowBuiltins().lightPosition, Vector4f(position.x, position.y, position.z, 1.0f));
    RenderTexture::SetActive(&map, 0, -1, RenderTexture::kFlagDontCareColor | RenderTexture::kFlagDontCareDepth);
    ClearShadowTarget(device);
    // The light's frame without its scale, looking down its -z.
    Matrix4x4f unscaled;
    unscaled.SetPositionAndBasis(position, Normalize(lightToWorld.GetAxis(0)), Normalize(lightToWorld.GetAxis(1)),
                                 Normalize(lightToWorld.GetAxis(2)));
    Matrix4x4f worldToLight;
    if (!InvertMatrix4x4Full(unscaled, worldToLight))
    {
        // A degenerate light transform falls back to the identity, so the matrices stay finite.
        worldToLight.SetIdentity();
    }
    Matrix4x4f flip;
    // The light shines along its +z while view space looks down -z, so z is mirrored after the
    // move into light space.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f view = ShadowMatrixProduct(flip, worldToLight);
    // The near plane scales with the range, which keeps the ratio of far to near at 25: range 50
    // gives planes at 2 and 50.
    const float nearPlane = 0.04f * light.range;
    const float farPlane = light.range;
    Matrix4x4f projection;
    projection.SetPerspectiveFromCotangent(light.spotCotangent, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // OpenGL clip depth runs from -1 to 1, twice the span of 0 to 1, so the same offset needs a
    // doubled value there.
    const float bias = device.UsesOpenGLTextureCoords() ? light.shadowBias * 2.0f : light.shadowBias;
    SetShadowBuiltinVector(device, ShadowBuiltins().lightShadowBias, Vector4f(bias, 0.0f, 0.0f, 0.0f));
    SetShadowProjectionParams(nearPlane, farPlane);
    RenderShadowCasters(0, casters, setup, shaderState);
    return ShadowMatrixProduct(ShadowMatrixProduct(ShadowTextureSpaceMatrix(), projection), view);
}

Material* ShadowCasterMaterial(int32_t instanceID)
{
    // An id of 0, an object that cannot be found and one that is not a material all end as null,
    // which the gathering loop skips.
    return instanceID != 0 ? dynamic_cast<Material*>(DereferenceInstanceID(instanceID)) : nullptr;
}

// Restores the device's sRGB write and winding flags on every way out. The device keeps no
// readable winding flag and nothing else flips it, so it goes back to unflipped.
class ShadowDeviceStateScope
{
public:
    ShadowDeviceStateScope(GfxDevice& device, bool flipWinding)
        : m_Device(device)
        , m_SRGBWrite(device.GetSRGBWrite())
    {
        // The map stores distances, and an sRGB conversion on write would change them.
        device.SetSRGBWrite(false);
        device.SetFrontFaceFlip(flipWinding);
    }

    ~ShadowDeviceStateScope()
    {
        m_Device.SetSRGBWrite(m_SRGBWrite);
        m_Device.SetFrontFaceFlip(false);
    }

    // A copy would restore the flags a second time, possibly in the middle of another draw.
    ShadowDeviceStateScope(const ShadowDeviceStateScope&) = delete;
    ShadowDeviceStateScope& operator=(const ShadowDeviceStateScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_SRGBWrite;
};

// One part to draw with its sort key. The pointers lead into the caster list, which must not grow
// or move while entries are alive.
struct ShadowCasterDrawEntry
{
    uint64_t key = 0;
    const ShadowCasterRecord* record = nullptr;
    const ShadowCasterPart* part = nullptr;
};

uint32_t CasterDepthKey(const Matrix4x4f& viewProjection, const Vector3f& center)
{
    const float z = viewProjection.Get(2, 0) * center.x + viewProjection.Get(2, 1) * center.y +
                    viewProjection.Get(2, 2) * center.z + viewProjection.Get(2, 3);
    const float w = viewProjection.Get(3, 0) * center.x + viewProjection.Get(3, 1) * center.y +
                    viewProjection.Get(3, 2) * center.z + viewProjection.Get(3, 3);
    const float depth = z / w;
    // Written as a negated test so that NaN, from 0 divided by 0, also lands here.
    if (!(depth >= 0.0f))
    {
        return 0; // behind the camera, or no depth at all
    }
    if (depth > 1.0f)
    {
        return 0x3fff;
    }
    // Fits the depth into 14 bits: 0.5 becomes 8191 and 1 becomes 16383.
    return uint32_t(depth * 16383.0f) & 0x3fffu;
}

// The node's level-of-detail fade, as the view's visible nodes get it.
float CasterLODFade(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // A fade of 0 is the neutral value, used when the node has no level-of-detail mask or the view
    // has no such data.
    if (node.lodMask == 0 || parameters.lodDataSets == nullptr)
    {
        return 0.0f;
    }
    const LODDataSet& set = parameters.lodDataSets[node.lodDataSet];
    // The group index is checked against the data set before it is used to read the fade arrays.
    if (node.lodGroup >= set.count || set.lodFades == nullptr || set.activeLODMasks == nullptr)
    {
        return 0.0f;
    }
    return CalculateLODFade(node.lodGroup, node.lodMask, set.activeLODMasks, set.lodFades);
}

// The LOD fades match: the same sign, and for cross-fades (positive) the same sixteenth.
bool SameShadowLODFade(float a, float b)
{
    if ((a < 0.0f) != (b < 0.0f))
    {
        return false;
    }
    if (a < 0.0f)
    {
        return std::fabs(a - b) <= 1e-6f;
    }
    // Fades in the same sixteenth can share a batch: 0.26 and 0.31 both give 4, while 0.32 gives 5
    // and starts a new one.
    return int32_t(a * 16.0f) == int32_t(b * 16.0f);
}
} // namespace

void InitShadowPropertyNames()
{
    gShadowMapTextureName.Get();
    gShadowProjectionParamsName.Get();
}

// The size follows the light's coverage on screen, rounded up to a power of two, cut by the
// resolution shift and then limited by light type and memory. A directional light on a 1920 by
// 1080 view asks for 7296, rounded to 8192; with shift 0 and plenty of memory it is capped at
// 4096.
void CalculateShadowMapSize(const ShadowMapSizeRequest& request, const GfxDeviceCaps& caps, int32_t& width,
                            int32_t& height)
{
    const bool plentyOfMemory = caps.videoMemoryMB >= 480.0f;
    // Shifting by a negative amount or by the full width of the type is undefined, so the shift is
    // bounded first.
    const int32_t shift = std::clamp(request.resolutionShift, 0, 30);
    const auto finite = [](float v)
    {
        // NaN and infinity count as 0, which ends in the smallest size for the light type instead
        // of a bad conversion.
        return std::isfinite(v) ? v : 0.0f;
    };
    int32_t size = 128;
    int32_t minimum = 0;
    int32_t maximum = std::numeric_limits<int32_t>::max();
    switch (request.lightType)
    {
        case kLightDirectional:
            size = ShadowPowerOfTwoNotBelow(
                       float(int32_t(std::max(finite(request.pixelWidth), finite(request.pixelHeight)))) * 3.8f) >>
                   shift;
            minimum = 32;
            maximum = std::min(plentyOfMemory ? 4096 : 2048, caps.maxRenderBufferSize);
            break;
        case kLightSpot:
            // A spot light that covers half of a 1920 pixel wide view asks for 2 * 960 = 1920 and
            // gets 2048 before the shift.
            size = ShadowPowerOfTwoNotBelow(2.0f * std::max(finite(request.pixelWidth * request.screenSizeX),
                                                            finite(request.pixelHeight * request.screenSizeY))) >>
                   shift;
            minimum = 16;
            maximum = std::min(plentyOfMemory ? 2048 : 1024, caps.maxRenderBufferSize);
            break;
        case kLightPoint:
            // A cube has six faces to pay for, so it asks for half of what a spot light of the
            // same coverage would and has lower caps.
            size = ShadowPowerOfTwoNotBelow(std::max(finite(request.pixelWidth * request.screenSizeX),
                                                     finite(request.pixelHeight * request.screenSizeY))) >>
                   shift;
            minimum = 16;
            maximum = std::min(plentyOfMemory ? 1024 : 512, caps.maxCubeMapSize);
            break;
        default:
            break;
    }
    // The shift can push a small size below the minimum, even to 0, so it is raised here. Larger
    // sizes are only capped.
    if (size < minimum)
    {
        size = minimum;
    }
    else
    {
        size = std::min(size, maximum);
    }
    width = size;
    // Two cascades lie side by side, so half the height keeps their cells square.
    height = request.lightType == kLightDirectional && request.cascadeCount == 2 ? size / 2 : size;
}

// Returns -1 when the device cannot hold a map for this light, which the caller takes as no
// shadow.
int32_t ChooseShadowMapFormat(int32_t lightType, const GfxDeviceCaps& caps)
{
    const auto supported = [&](int32_t format)
    {
        // The range test protects the table lookup from formats outside it.
        return format >= 0 && format < GfxDeviceCaps::kRenderTextureFormatCount &&
               caps.supportsRenderTextureFormat[format] != 0;
    };
    if (lightType == kLightPoint)
    {
        if (caps.hasRenderToCubemap == 0)
        {
            return -1;
        }
        // Devices that store point shadows in an 8-bit colour target use that format or none; they
        // do not fall through to the float formats.
        if (caps.pointShadowsInColor8 != 0)
        {
            return supported(kShadowFormatARGB32) ? kShadowFormatARGB32 : -1;
        }
        // Tried in order of preference: one full float channel, then two, then a half float.
        for (int32_t format : {kShadowFormatRFloat, kShadowFormatRGFloat, kShadowFormatRHalf})
        {
            if (supported(format))
            {
                return format;
            }
        }
        return -1;
    }
    return caps.hasNativeShadowMaps != 0 ? RenderTexture::kFormatShadowmap : RenderTexture::kFormatDepth;
}

bool FitShadowMapToMemoryBudget(int32_t& width, int32_t& height, int32_t format, bool cube, float videoMemoryMB,
                                int64_t usedTextureBytes)
{
    // Allows 30 percent of the memory still free, in kilobytes. With 512 MB of video memory and
    // 112 MB in use, the limit is 400 MB * 0.3 = 120 MB. If usage exceeds the total, the budget is
    // negative and no size fits.
    const double budgetKB = (double(videoMemoryMB) * 1024.0 - double(usedTextureBytes) / 1024.0) * 0.3;
    const int32_t dimension = cube ? kShadowDimensionCube : kShadowDimension2D;
    while (
        double(RenderTexture::ComputeMemorySize(width, height, format, kShadowMapDepthFormat, dimension, 1, false, 1)) /
            1024.0 >=
        budgetKB)
    {
        const int32_t fromWidth = width;
        const int32_t fromHeight = height;
        width /= 2;
        height /= 2;
        // Tested against the sizes before halving. Leaving here means a side has dropped below 5,
        // so the result is false and a map over budget is not accepted.
        if (fromWidth < 10 || fromHeight <= 9)
        {
            break;
        }
    }
    return width >= 5 && height >= 5;
}

namespace
{
// The culling hooks hear a light's casters as they hear a camera's visible renderers, so the
// renderer scene marks the casters visible too.
void RunCasterCullingHooks(const SceneCullingParameters& parameters, const ActiveLight& light)
{
    // Wraps the light's lists in a result object because the callbacks expect one.
    // GatherShadowCasters has already ruled out missing lists.
    CullResults casters;
    for (int n = 0; n < kCullingListCount; ++n)
    {
        casters.sceneCullingOutput.visible[n] = light.casterLists[n];
    }
    GetGlobalCallbacks().cullingDone.Invoke(&parameters, &casters);
}
} // namespace

// Fills the list with whatever can be drawn into this light's map. A renderer's parts are stored
// one after another, so its record needs only a first and an end index. Old contents are dropped
// even when nothing is gathered.
void GatherShadowCasters(const ShadowCullingSetup& setup, const ActiveLight& light, ShadowCasterList& out)
{
    out.parts.clear();
    out.records.clear();
    out.receiverBounds = MinMaxAABB();
    JobBatchHandle job = light.casterCullingJob;
    // The job writes the caster lists, so they must not be read or tested before it has finished.
    // The handle is copied because the light is const.
    AwaitJobBatch(job);
    if (light.casterLists == nullptr || setup.sceneCullParameters == nullptr)
    {
        return;
    }
    const SceneCullingParameters& parameters = *setup.sceneCullParameters;
    // Runs before the loop, so that callbacks have been told about the casters before their
    // materials and transforms are read.
    RunCasterCullingHooks(parameters, light);
    const Prismark::RuntimeShader* replacement =
        setup.replacementShader != nullptr ? setup.replacementShader->GetRuntimeShader() : nullptr;
    for (int n = 0; n < kCullingListCount; ++n)
    {
        const IndexList& list = light.casterLists[n];
        const CullingList& nodes = parameters.renderers[n];
        for (int32_t i = 0; i < list.size; ++i)
        {
            const int32_t index = list.indices[i];
            // The list may hold an index that does not belong to the node array; such an entry is
            // skipped. The negative test comes first because the cast would turn it into a huge
            // number.
            if (index < 0 || uint64_t(index) >= nodes.count)
            {
                continue;
            }
            BaseRenderer* renderer = nodes.nodes[index].renderer;
            if (renderer == nullptr)
            {
                continue;
            }
            const AABB& box = nodes.boxes[index];
            // Only directional lights fit their map to receivers, so the frustum test is spared
            // for the others.
            const bool receiver = light.type == kLightDirectional && IntersectAABBFrustum(box, setup.planesToCameraFar);
            const size_t firstPart = out.parts.size();
            for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                Material* material = ShadowCasterMaterial(renderer->GetMaterial(slot));
                if (material == nullptr)
                {
                    continue;
                }
                Shader* own = material->GetShader();
                const Prismark::RuntimeShader* ownRuntime = own != nullptr ? own->GetRuntimeShader() : nullptr;
                int32_t subShader = own != nullptr ? own->GetUsedSubShaderIndex() : -1;
                if (replacement != nullptr)
                {
                    // With a replacement shader the tag decides which subshader stands in for the
                    // material's own. A negative index means no match, and the slot casts nothing.
                    subShader = GetReplacementSubShaderIndex(ownRuntime, replacement, setup.replacementTag);
                }
                Shader* drawing = replacement != nullptr ? setup.replacementShader : own;
                int32_t passIndex = 0;
                // The lookup also fills passIndex, so it must run before the part is written. The
                // index test comes first to keep a negative subshader out of it.
                if (subShader < 0 || drawing == nullptr ||
                    drawing->GetShadowCasterPass(subShader, passIndex) == nullptr)
                {
                    continue;
                }
                ShadowCasterPart& part = out.parts.push_back_uninitialized();
                // The new element is uninitialized, so a field left unset here would hold garbage.
                part.subsetIndex = renderer->GetSubsetIndex(slot);
                part.subShaderIndex = subShader;
                part.passIndex = passIndex;
                part.shader = drawing;
                part.material = material;
            }
            // No slot had a shadow caster pass, so the renderer gets no record and does not widen
            // the receiver bounds.
            if (out.parts.size() == firstPart)
            {
                continue;
            }
            ShadowCasterRecord& record = out.records.push_back_uninitialized();
            record = ShadowCasterRecord();
            record.node.worldAABB = box;
            record.node.worldMatrix = renderer->GetWorldMatrix();
            record.node.transformType = renderer->GetTransformType();
            record.node.localAABB = renderer->GetLocalAABB();
            record.node.renderer = renderer;
            record.node.lodFade = CasterLODFade(nodes.nodes[index], parameters);
            record.firstPart = firstPart;
            record.endPart = out.parts.size();
            // Bit 0 makes the caster visible to the first cascade by default. The directional and
            // point paths replace the mask, while the spot path uses it as is.
            record.cascadeMask = 1;
            if (receiver)
            {
                out.receiverBounds.Encapsulate(MinMaxAABB(box));
            }
        }
    }
}

// Draws the casters of one cascade with the view, projection and viewport already on the device.
// Parts are sorted so that equal state lies together, then neighbours are merged into batches; a
// new batch starts only when the state has to change.
void RenderShadowCasters(int32_t cascade, ShadowCasterList& casters, const ShadowCullingSetup& setup,
                         ShaderKeywordState& shaderState)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    dynamic_array<ShadowCasterDrawEntry> entries;
    for (const ShadowCasterRecord& record : casters.records)
    {
        // Point and spot lights pass cascade 0, so bit 0 decides for them.
        if ((record.cascadeMask & (1u << cascade)) == 0)
        {
            continue;
        }
        const BaseRenderer& renderer = *record.node.renderer;
        // Depth is taken from the camera's culling matrix, not from the light's, so the order is
        // the same for each cascade.
        const uint32_t depth = CasterDepthKey(setup.cullingViewProjection, record.node.worldAABB.m_Center);
        // Mesh id in the upper 16 bits and depth in the lower 14, so equal meshes stay together
        // and run from near to far. Mesh 5 at depth 8191 gives 0x00051FFF.
        const uint32_t low = ((renderer.GetMeshID() & 0xFFFFu) << 16) | depth;
        const uint32_t twoSided = renderer.GetCastShadows() == 2 ? 0x80000000u : 0u;
        for (size_t p = record.firstPart; p < record.endPart; ++p)
        {
            const ShadowCasterPart& part = casters.parts[p];
            // The upper half groups by material. The top bit puts two-sided casters after the
            // rest, so the cull mode changes at most once while drawing.
            const uint32_t high = (uint32_t(part.material->GetInstanceID()) & 0x7fffffffu) | twoSided;
            entries.push_back(ShadowCasterDrawEntry{(uint64_t(high) << 32) | low, &record, &part});
        }
    }
    // The stable sort keeps equal keys in gathering order, so the draw order does not vary between
    // runs.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ShadowCasterDrawEntry& a, const ShadowCasterDrawEntry& b) { return a.key < b.key; });
    if (!entries.empty())
    {
        device.GetFrameStats().AddShadowCasters(int32_t(entries.size()));
        device.SetGlobalDepthBias(1.0f, 1.0f);
        SetLODFade(device, shaderState, 0.0f);
        BatchRenderer batch;
        batch.Init(shaderState);
        const ShaderChannelBindings* bindings = nullptr;
        const ShadowCasterDrawEntry* previous = nullptr;
        // Neither of the two values used below, so the first batch sets the cull mode whatever the
        // device had before.
        int32_t cullMode = -2;
        const int biasIndex = ShadowBuiltins().lightShadowBias;
        for (const ShadowCasterDrawEntry& entry : entries)
        {
            BaseRenderer& renderer = *entry.record->node.renderer;
            if (renderer.IsTransformDirty())
            {
                renderer.UpdateTransformInfo();
            }
            const float lodFade = entry.record->node.lodFade;
            // A part joins the running batch only if material and sidedness, property block, fade
            // and pass all agree. A failed pass setup leaves no bindings, so the next part tries
            // again.
            const bool joins = previous != nullptr && (previous->key >> 32) == (entry.key >> 32) &&
                               previous->record->node.renderer->GetPropertyBlock() == renderer.GetPropertyBlock() &&
                               SameShadowLODFade(previous->record->node.lodFade, lodFade) &&
                               previous->part->passIndex == entry.part->passIndex && bindings != nullptr;
            if (!joins)
            {
                // What has been collected must be drawn before the state changes, or it would be
                // drawn with the next part's settings.
                batch.Flush();
                SetLODFade(device, shaderState, lodFade);
                // Two-sided casters switch culling off with 0, and -1 returns the choice to the
                // shader.
                const int32_t wantedCull = renderer.GetCastShadows() == 2 ? 0 : -1;
                if (wantedCull != cullMode)
                {
                    device.SetForcedCullMode(wantedCull);
                    cullMode = wantedCull;
                }
                const uint8_t kind = renderer.GetRendererKind();
                const bool particles = kind >= kRendererParticle && kind <= kRendererParticleSystem && biasIndex >= 0;
                Vector4f savedBias;
                if (particles)
                {
                    // Billboards face the camera, not the light: no normal offset for them.
                    savedBias = device.GetBuiltinValues().vectors[biasIndex];
                    device.GetBuiltinValues().vectors[biasIndex].z = 0.0f;
                }
                // The pass picks up the builtin values here, so the changed bias has to surround
                // this call and is put back right after it for the next renderer.
                bindings = entry.part->material->SetShadowCasterPassWithShader(entry.part->shader, shaderState,
                                                                               entry.part->subShaderIndex);
                if (particles)
                {
                    device.GetBuiltinValues().vectors[biasIndex] = savedBias;
                }
            }
            previous = &entry;
            if (bindings != nullptr)
            {
                // The record's node is handed over along with the renderer, so the caster list has
                // to outlive the final flush.
                batch.Add(renderer, entry.record->node, entry.part->subsetIndex, *bindings);
            }
        }
        batch.Flush();
    }
    // View and world are put back because drawing batches may change them. Depth bias and cull
    // mode return to neutral even when nothing was drawn.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForcedCullMode(-1);
}

// Decides whether the light can have a map, splits the range, sizes and allocates the map and
// calls the path for the light's type. A null result always comes with a cascade count of 0. The
// setup is also an output: its splits, spheres and shift are needed later by
// SetCascadeReceiverParameters.
RenderTexture* RenderShadowMapWithCasters(ShadowCullingSetup& setup, const ActiveLight& light,
                                          const MinMaxAABB& casterBounds, ShadowCasterList& casters,
                                          ShaderKeywordState& shaderState, const QualitySetting& quality,
                                          Matrix4x4f matrices[kMaxShadowCascades], int32_t& cascadeCount)
{
    cascadeCount = 0;
    const Vector3f infinity(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity());
    // Bounds that were never widened still have an infinite minimum or maximum, so there is no
    // caster to draw.
    if (casterBounds.m_Min == infinity || casterBounds.m_Max == -infinity)
    {
        return nullptr;
    }
    // A light of no range would build a singular projection: it casts no shadow.
    if (light.type != kLightDirectional && !(std::isfinite(light.range) && light.range > 0.0f))
    {
        return nullptr;
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const int32_t resolution = light.shadowResolution == -1 ? quality.shadowResolution : light.shadowResolution;
    // Each step below the top level halves the map: resolution 3 gives shift 0, and resolution 0
    // gives shift 3, an eighth of the size. A light value of -1 takes the quality setting.
    setup.resolutionShift = 3 - std::clamp(resolution, 0, 3);
    int32_t count = 1;
    if (light.type == kLightDirectional && !setup.orthographic)
    {
        // Cascades are used only for directional lights under a perspective camera, and only where
        // shadows are collected in screen space.
        count = caps.useScreenSpaceShadows != 0 ? std::clamp(quality.shadowCascades, 1, kMaxShadowCascades) : 1;
        CalculateCascadeSplits(quality, count, setup.splitDistances, setup.splitFractions, setup.nearClip,
                               setup.shadowDistance);
    }
    else
    {
        // A single split from the near clip to the shadow distance.
        setup.splitDistances[0] = setup.nearClip;
        setup.splitDistances[1] = setup.shadowDistance;
        setup.splitFractions[0] = 0.0f;
        setup.splitFractions[1] = 1.0f;
    }
    FillUnusedCascadeSplits(count, setup.splitDistances, setup.splitFractions);
    setup.cascadeCount = count;
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        setup.splitSphereCenters[k] = Vector3f(0.0f, 0.0f, 0.0f);
        // Marks the sphere as unused, since no squared distance is below minus infinity.
        // SetupCascade's results replace it for valid cascades.
        setup.splitSphereRadiiSquared[k] = -std::numeric_limits<float>::infinity();
        if (k >= count)
        {
            matrices[k].SetZero();
        }
    }

    ShadowMapSizeRequest request;
    request.lightType = light.type;
    request.cascadeCount = count;
    request.pixelWidth = setup.pixelWidth;
    request.pixelHeight = setup.pixelHeight;
    request.screenSizeX = light.screenSizeX;
    request.screenSizeY = light.screenSizeY;
    request.resolutionShift = setup.resolutionShift;
    int32_t width = 0;
    int32_t height = 0;
    CalculateShadowMapSize(request, caps, width, height);
    const int32_t format = ChooseShadowMapFormat(light.type, caps);
    if (format < 0)
    {
        return nullptr;
    }
    const bool cube = light.type == kLightPoint;
    const int64_t usedTextureBytes = GetGfxDevice().GetFrameStats().m_RenderTextureBytes;
    // May halve width and height, so the map must be requested with the values left after this
    // call.
    if (!FitShadowMapToMemoryBudget(width, height, format, cube, caps.videoMemoryMB, usedTextureBytes))
    {
        return nullptr;
    }

    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* map = pool.GetTempBuffer(width, height, kShadowMapDepthFormat, format,
                                            cube ? RenderBufferManager::kCubeMap : 0, 1, 1);
    if (map == nullptr)
    {
        return nullptr;
    }
    map->SetName("Shadowmap");
    const bool soft = caps.useScreenSpaceShadows != 0 || light.shadowType == 2;
    // Filtering between texels makes sense only with native comparison, where compared results are
    // blended; plain stored depths must be read exactly. A device can force it or forbid it for
    // soft shadows.
    const bool bilinear = format == RenderTexture::kFormatShadowmap &&
                          (caps.forceShadowmapBilinear != 0 || (soft && caps.forbidShadowmapBilinear == 0));
    map->SetFilterMode(bilinear ? 1 : 0);
    map->ApplySettings();
    // The map is already taken from the pool here, so both failures have to hand it back.
    if (!map->Create() || casters.records.empty())
    {
        pool.ReleaseTempBuffer(map);
        return nullptr;
    }

    GfxDevice& device = GetGfxDevice();
    // The scopes restore matrices and device flags when the function returns. Point lights draw
    // with the winding flipped.
    DeviceMatrixScope matrixScope(device);
    ShadowDeviceStateScope stateScope(device, light.type == kLightPoint);
    if (light.type == kLightDirectional)
    {
        RenderDirectionalShadowMap(*map, setup, light, casterBounds, casters, shaderState, quality, matrices, count);
    }
    else if (light.type == kLightPoint)
    {
        RenderPointShadowMap(*map, setup, light, casters, shaderState);
        // The cube is read by direction, so there is no projection to hand to receivers.
        matrices[0].SetIdentity();
    }
    else if (light.type == kLightSpot)
    {
        matrices[0] = RenderSpotShadowMap(*map, setup, light, casters, shaderState);
    }
    // Set only on success, so the count stays 0 on the earlier exits.
    cascadeCount = count;
    return map;
}

RenderTexture* RenderShadowMap(ShadowCullingSetup& setup, const ActiveLight& light, const MinMaxAABB& casterBounds,
                               ShaderKeywordState& shaderState, const QualitySetting& quality,
                               Matrix4x4f matrices[kMaxShadowCascades], int32_t& cascadeCount)
{
    // The caster list lives just for this call, which is enough because drawing ends before it
    // returns. A caller with gathered casters at hand can use RenderShadowMapWithCasters directly.
    ShadowCasterList casters;
    GatherShadowCasters(setup, light, casters);
    return RenderShadowMapWithCasters(setup, light, casterBounds, casters, shaderState, quality, matrices,
                                      cascadeCount);
}
