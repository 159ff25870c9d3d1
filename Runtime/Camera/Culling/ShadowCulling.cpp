/*
 * Turns a camera and a light into planes that bound the casters whose shadows can reach the view,
 * then narrows casters down to single cascades. PrepareShadowCullingSetup runs first, because the
 * plane, cascade and sphere functions read the ShadowCullingSetup it fills. Per light,
 * CalculateLightCasterCullingPlanes hands that setup's shadow-distance frustum to
 * CalculateCasterCullingPlanes; per cascade, CullCastersPerCascade calls the same routine with the
 * near and far planes moved to the cascade's range. Frustum normals point into the view
 * throughout, so a positive plane distance means inside. The remaining functions work out split
 * distances, the fade sphere and whether shadows can be used at all.
 */
#include "Runtime/Camera/Culling/ShadowCulling.h"

#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"

#include <algorithm>
#include <cmath>

namespace
{
// A vector no longer than minimumLength becomes exactly zero instead of a huge or undefined
// quotient, so callers can recognise a degenerate direction by its zero length.
Vector3f NormalizeOrZero(const Vector3f& v, float minimumLength)
{
    const float length = Magnitude(v);
    return length > minimumLength ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f TransformClipPoint(const Matrix4x4f& clipToWorld, const Vector3f& p)
{
    const float x =
        clipToWorld.Get(0, 0) * p.x + clipToWorld.Get(0, 1) * p.y + clipToWorld.Get(0, 2) * p.z + clipToWorld.Get(0, 3);
    const float y =
        clipToWorld.Get(1, 0) * p.x + clipToWorld.Get(1, 1) * p.y + clipToWorld.Get(1, 2) * p.z + clipToWorld.Get(1, 3);
    const float z =
        clipToWorld.Get(2, 0) * p.x + clipToWorld.Get(2, 1) * p.y + clipToWorld.Get(2, 2) * p.z + clipToWorld.Get(2, 3);
    const float w =
        clipToWorld.Get(3, 0) * p.x + clipToWorld.Get(3, 1) * p.y + clipToWorld.Get(3, 2) * p.z + clipToWorld.Get(3, 3);
    // A point with w near zero has no finite world position; the origin stands in for it so that
    // no infinity or NaN reaches the plane maths.
    if (std::fabs(w) <= 1e-7f)
    {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    return Vector3f(x / w, y / w, z / w);
}

// Each frustum plane's outward axis in clip space, in frustum plane order.
const Vector3f kClipAxes[6] = {
    Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f),  Vector3f(0.0f, -1.0f, 0.0f),
    Vector3f(0.0f, 1.0f, 0.0f),  Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, 1.0f),
};

// Collects planes into the caller's array, which needs room for kMaxShadowCasterPlanes entries. It
// keeps the frustum and the matrix by pointer and reference, so both must outlive it.
struct CasterPlaneBuilder
{
    bool orthographic;
    const Plane* frustum;
    const Matrix4x4f& clipToWorld;
    Vector3f cameraPosition;
    bool directional;
    Vector3f lightVector;
    float nearFraction;
    float farFraction;
    Plane* out;
    int count = 0;

    bool Full() const { return count >= kMaxShadowCasterPlanes; }

    // World position of a frustum corner given in clip space, where z is -1 on the near side and
    // +1 on the far side. In a perspective view the corner slides along its ray through the
    // camera: with a far plane at 1000 and a farFraction of 0.15 it lands at depth 150. This
    // relies on the frustum edges meeting at cameraPosition, which PrepareShadowCullingSetup
    // checks. Orthographic edges do not meet, so there the fractions are ignored.
    Vector3f EdgePoint(const Vector3f& clipPoint) const
    {
        const Vector3f world = TransformClipPoint(clipToWorld, clipPoint);
        if (orthographic)
        {
            return world;
        }
        const float fraction = clipPoint.z < 0.0f ? nearFraction : farFraction;
        return cameraPosition + (world - cameraPosition) * fraction;
    }

    // The plane through the edge where frustum planes a and b meet, containing the light.
    void AddEdgePlane(int a, int b, int c)
    {
        // Leaving an edge out is harmless to the result: fewer planes only widen the volume, so
        // extra casters may pass but none is lost.
        if (Full())
        {
            return;
        }
        // Subtracting and adding axis c gives the two ends of the edge, so c must be a plane that
        // crosses both a and b. For near, left and bottom the ends are (-1, 1, -1) and (-1, -1,
        // -1).
        const Vector3f first = EdgePoint(kClipAxes[a] + kClipAxes[b] - kClipAxes[c]);
        const Vector3f second = EdgePoint(kClipAxes[a] + kClipAxes[b] + kClipAxes[c]);
        const Vector3f edge = NormalizeOrZero(second - first, 1e-5f);
        Vector3f normal;
        if (directional)
        {
            normal = Cross(edge, lightVector);
            const float length = Magnitude(normal);
            // For unit vectors this length is the sine of the angle between edge and light. An
            // edge almost parallel to the light, or one collapsed to zero, defines no usable
            // plane.
            if (length < 0.001f)
            {
                return;
            }
            normal = normal / length;
        }
        else
        {
            // A light on the edge's line leaves no plane to add.
            normal = NormalizeOrZero(Cross(edge, lightVector - first), 1e-5f);
            if (SqrMagnitude(normal) == 0.0f)
            {
                return;
            }
        }
        // The cross product's sign depends on the edge's direction. The sum of the two inward
        // normals points into the view, so flipping against it keeps the view on the positive
        // side, as with the frustum planes.
        if (Dot(normal, frustum[a].normal + frustum[b].normal) < 0.0f)
        {
            normal = -normal;
        }
        out[count++] = Plane(normal, -Dot(normal, first));
    }
};
} // namespace

Matrix4x4f GetLightLocalToWorld(const ActiveLight& light)
{
    Matrix4x4f localToWorld;
    // A matrix that cannot be inverted, such as one with a zero scale, leaves the light at the
    // origin facing +z rather than with undefined contents.
    if (!InvertMatrix4x4Full(light.worldToLocal, localToWorld))
    {
        localToWorld.SetIdentity();
    }
    return localToWorld;
}

Vector3f GetLightForward(const ActiveLight& light)
{
    // Normalising removes any scale in the light's matrix; a collapsed axis gives the zero vector.
    return NormalizeOrZero(GetLightLocalToWorld(light).MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)), 1e-6f);
}

void PrepareShadowCullingSetup(const ShadowCameraView& view, const QualitySetting& quality,
                               const SceneCullingParameters* sceneParameters, Shader* replacementShader,
                               int32_t replacementTag, ShadowCullingSetup& setup)
{
    setup.camera = view.camera;
    setup.cameraPosition = view.position;
    setup.orthographic = view.orthographic;
    setup.fieldOfView = view.fieldOfView;
    setup.aspect = view.aspect;
    setup.nearClip = view.nearClip;
    setup.cameraToWorld = view.cameraToWorld;
    setup.pixelWidth = view.pixelWidth;
    setup.pixelHeight = view.pixelHeight;
    // A camera looks along its local -z, hence the negation.
    setup.viewDirection = NormalizeOrZero(-view.cameraToWorld.GetAxis(2), 1e-5f);
    // Uses the unnegated z axis, so the dot product of a point with that axis plus this offset is
    // zero at the eye and negative in front of it.
    setup.eyePlaneOffset = -Dot(view.position, view.cameraToWorld.GetAxis(2));
    setup.cameraViewProjection = view.worldToClip;
    // Starts out equal to the camera's real matrix but may be replaced below; cameraViewProjection
    // keeps the real one.
    setup.cullingViewProjection = view.worldToClip;
    if (!InvertMatrix4x4Full(setup.cullingViewProjection, setup.clipToWorld))
    {
        setup.clipToWorld.SetIdentity();
    }

    // Shadows never reach past the far clip: a quality distance of 150 with a far clip of 100
    // gives 100.
    setup.shadowDistance = std::min(view.farClip, quality.shadowDistance);
    setup.projectionNear = view.projectionNear;
    setup.projectionFar = view.projectionFar;
    setup.shadowDistanceFraction = view.projectionFar != 0.0f ? setup.shadowDistance / view.projectionFar : 0.0f;

    // A projection whose frustum edges do not run through the camera position (an oblique near
    // plane, a centre away from the camera) would give caster planes that miss casters: cull
    // against the plain perspective of the camera's field of view instead. An orthographic view
    // has no such apex to test.
    if (!view.orthographic && view.projectionNear > 0.0f)
    {
        Vector3f corners[8];
        GetFrustumCorners(setup.clipToWorld, corners);
        // In a plain perspective the ray from the camera through a near corner hits the far corner
        // after far / near times the distance.
        const float stretch = view.projectionFar / view.projectionNear;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& nearCorner = corners[i];
            const Vector3f& farCorner = corners[i + 4];
            const Vector3f error = view.position + (nearCorner - view.position) * stretch - farCorner;
            // Both sides are squared, so 0.01 allows an error of a tenth of the near-to-far edge's
            // length. One corner beyond that is enough to switch matrices.
            if (SqrMagnitude(error) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            {
                Matrix4x4f projection;
                projection.SetPerspective(view.fieldOfView, view.aspect, view.nearClip, view.farClip);
                setup.cullingViewProjection = projection;
                setup.cullingViewProjection *= view.worldToCamera;
                // clipToWorld must stay the inverse of the matrix the planes come from, or edge
                // points and frustum planes would describe different volumes.
                if (!InvertMatrix4x4Full(setup.cullingViewProjection, setup.clipToWorld))
                {
                    setup.clipToWorld.SetIdentity();
                }
                break;
            }
        }
    }

    ExtractProjectionPlanes(setup.cullingViewProjection, setup.planesToShadowDistance);
    const Vector3f& forward = setup.viewDirection;
    const float along = Dot(view.position, forward);
    // The near and far planes are rebuilt square to the view direction, replacing the extracted
    // ones, so that the far one sits at the shadow distance. With the camera at 10 along forward,
    // a near clip of 0.3 and a shadow distance of 50, they pass through 10.3 and 60.
    setup.planesToShadowDistance[kPlaneFrustumNear] = Plane(forward, -(along + view.nearClip));
    setup.planesToShadowDistance[kPlaneFrustumFar] = Plane(-forward, along + setup.shadowDistance);
    std::copy(setup.planesToShadowDistance, setup.planesToShadowDistance + 6, setup.planesToCameraFar);
    // The two plane sets differ only in the far plane.
    setup.planesToCameraFar[kPlaneFrustumFar] = Plane(-forward, along + view.farClip);
    setup.shadowFarPlane = setup.planesToShadowDistance[kPlaneFrustumFar];

    // Without a sphere these values stay as they are, since ComputeShadowSphere writes nothing
    // when it returns false. The radius is effectively unlimited, yet its square, 1e30, still fits
    // in a float.
    setup.shadowFadeRadius = 1e15f;
    setup.shadowFadeCenter = view.position;
    // Reads the position, view direction and shadow distance from setup, so it has to come after
    // they are stored.
    setup.hasShadowFadeSphere = ComputeShadowSphere(setup, view.orthographic, view.fieldOfView, quality,
                                                    setup.shadowFadeCenter, setup.shadowFadeRadius);
    setup.shadowFadeRadiusSquared = setup.shadowFadeRadius * setup.shadowFadeRadius;

    if (view.layerCullDistances != nullptr)
    {
        std::copy(view.layerCullDistances, view.layerCullDistances + kCullingLayerCount, setup.layerCullDistances);
    }
    else
    {
        std::fill(setup.layerCullDistances, setup.layerCullDistances + kCullingLayerCount, 0.0f);
    }
    setup.layerCullSpherical = view.layerCullSpherical ? 1 : 0;
    // Kept as a pointer, so the camera's parameters must stay alive as long as the setup is used
    // through it.
    setup.sceneCullParameters = sceneParameters;
    setup.occlusionData = sceneParameters != nullptr ? sceneParameters->occlusionData : nullptr;
    setup.replacementShader = replacementShader;
    setup.replacementTag = replacementTag;
}

// Works in two steps: classify each frustum plane by the light's side of it, then add a plane
// through each edge where a facing plane meets one that is not. The result is the view volume
// extended towards the light. skipPlane affects what is written, not the classification, so an
// unskipped near or far plane still forms edges with skipped sides.
int CalculateCasterCullingPlanes(bool orthographic, const Plane frustum[6], const Matrix4x4f& clipToWorld,
                                 const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector,
                                 Plane out[kMaxShadowCasterPlanes], const bool skipPlane[6], float nearFraction,
                                 float farFraction)
{
    CasterPlaneBuilder builder{
        orthographic, frustum,     clipToWorld, cameraPosition, lightType == kLightDirectional, lightVector,
        nearFraction, farFraction, out};
    bool facing[6] = {};
    bool usable[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustum[i];
        bool keep = false;
        if (builder.directional)
        {
            // A negative value means the light leaves the view through this plane, so casters
            // beyond it cannot shadow the view. With light shining down (0, -1, 0), the bottom
            // plane's normal (0, 1, 0) gives -1 and is kept; the top plane gives 1 and is dropped,
            // because casters above do matter.
            const float o = Dot(plane.normal, lightVector);
            // A plane parallel to the light's direction does not face it.
            facing[i] = o < 0.0f;
            usable[i] = true;
            keep = facing[i];
        }
        else
        {
            // Signed distance of the light from the plane. A light on the inner side throws the
            // shadows of casters beyond the plane further away from the view, so the plane can be
            // kept.
            const float o = Dot(plane.normal, lightVector) + plane.distance;
            usable[i] = true;
            if (o <= -0.01f)
            {
                facing[i] = false;
            }
            else
            {
                facing[i] = true;
                // Too close to the light to tell which side of its edges the light sees.
                usable[i] = o >= 0.01f;
                if (o < 0.0f)
                {
                    // The light is just outside: at o = -0.004 the plane moves out by 0.004 and
                    // passes through the light, so nothing between the light and the view is cut
                    // off.
                    plane.distance -= o;
                }
                keep = true;
            }
        }
        if (keep && !skipPlane[i])
        {
            out[builder.count++] = plane;
            if (builder.Full())
            {
                return builder.count;
            }
        }
    }

    const auto isSilhouette = [&](int a, int b)
    {
        return facing[a] != facing[b] && usable[a] && usable[b];
    };
    // Neighbouring sides only, since opposite ones share no edge. Each side comes first in exactly
    // one pair, and that first side's skip flag decides for the pair.
    const int sidePairs[4][2] = {{kPlaneFrustumLeft, kPlaneFrustumBottom},
                                 {kPlaneFrustumBottom, kPlaneFrustumRight},
                                 {kPlaneFrustumRight, kPlaneFrustumTop},
                                 {kPlaneFrustumTop, kPlaneFrustumLeft}};
    for (const auto& pair : sidePairs)
    {
        if (!skipPlane[pair[0]] && isSilhouette(pair[0], pair[1]))
        {
            builder.AddEdgePlane(pair[0], pair[1], kPlaneFrustumFar);
        }
    }
    // Listed in order around the frustum, so the next entry is always a neighbour and can serve as
    // the plane that ends the edge.
    const int sides[4] = {kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumRight, kPlaneFrustumTop};
    for (int cap : {int(kPlaneFrustumNear), int(kPlaneFrustumFar)})
    {
        if (skipPlane[cap])
        {
            continue;
        }
        for (int j = 0; j < 4; ++j)
        {
            if (isSilhouette(cap, sides[j]))
            {
                builder.AddEdgePlane(cap, sides[j], sides[(j + 1) % 4]);
            }
        }
    }
    return builder.count;
}

int CalculateLightCasterCullingPlanes(const ShadowCullingSetup& setup, bool orthographic, int32_t lightType,
                                      const Matrix4x4f& lightToWorld, Plane out[kMaxShadowCasterPlanes])
{
    // Normalised for directional lights because the edge test compares a cross product's length
    // with a fixed threshold; other lights pass their position.
    const Vector3f lightVector = lightType == kLightDirectional
                                     ? NormalizeOrZero(lightToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)), 1e-6f)
                                     : lightToWorld.GetPosition();
    const bool noSkip[6] = {};
    // clipToWorld reaches to the projection's far plane while the planes stop at the shadow
    // distance, so the far corners are scaled to match. The near corners stay put with a fraction
    // of 1.
    return CalculateCasterCullingPlanes(orthographic, setup.planesToShadowDistance, setup.clipToWorld,
                                        setup.cameraPosition, lightType, lightVector, out, noSkip, 1.0f,
                                        setup.shadowDistanceFraction);
}

void CalculateCascadeSplits(const QualitySetting& quality, int count, float distances[kMaxShadowCascades + 1],
                            float fractions[kMaxShadowCascades + 1], float nearDistance, float farDistance)
{
    // Entries past the clamped count are not written here; FillUnusedCascadeSplits fills them and
    // needs this function's results first.
    count = std::clamp(count, 1, kMaxShadowCascades);
    distances[0] = nearDistance;
    distances[count] = farDistance;
    fractions[0] = 0.0f;
    fractions[count] = 1.0f;
    if (count == 4)
    {
        fractions[1] = quality.shadowCascade4Split.x;
        fractions[2] = quality.shadowCascade4Split.y;
        fractions[3] = quality.shadowCascade4Split.z;
    }
    else if (count == 2)
    {
        fractions[1] = quality.shadowCascade2Split;
    }
    else if (count < 2)
    {
        return;
    }
    else
    {
        // Three cascades split evenly: the quality level has no ratios for them.
        for (int i = 1; i < count; ++i)
        {
            // With three cascades from 0 to 150 the fractions 1/3 and 2/3 put the splits at 50 and
            // 100.
            fractions[i] = float(i) / float(count);
        }
    }
    for (int i = 1; i < count; ++i)
    {
        distances[i] = nearDistance + (farDistance - nearDistance) * fractions[i];
    }
}

void FillUnusedCascadeSplits(int count, float distances[kMaxShadowCascades + 1],
                             float fractions[kMaxShadowCascades + 1])
{
    // Starts just after the last real entry and builds on it: with a count of 2 and distances[2]
    // at 100, the next two become 101 and 102.01. Positive distances thus keep increasing.
    for (int i = std::clamp(count, 1, kMaxShadowCascades) + 1; i <= kMaxShadowCascades; ++i)
    {
        distances[i] = distances[i - 1] * 1.01f;
        fractions[i] = fractions[i - 1] * 1.01f;
    }
}

// Applies up to two tests per cascade: distance from its sphere across the light's direction
// (stable fit), and its caster planes (more than one cascade). The cascades' validity, spheres and
// distances must be filled in beforehand; their caster planes are written here.
void CullCastersPerCascade(ShadowCasterCascadeEntry* casters, size_t casterCount, ShadowCascadeInfo* cascades,
                           int cascadeCount, const Matrix4x4f& lightRotation, const Vector3f& lightDirection,
                           const ShadowCullingSetup& setup, const QualitySetting& quality)
{
    cascadeCount = std::clamp(cascadeCount, 1, kMaxShadowCascades);
    const bool stableFit = quality.shadowProjection == 1;
    // Neither test applies to a single close-fit cascade, so the masks keep the values the caller
    // gave them.
    if (!stableFit && cascadeCount == 1)
    {
        return;
    }
    // Positions are compared along the light's x and y axes only. Depth along the light is left
    // out because a caster far up the light can still shadow the cascade.
    const Vector3f axisX = lightRotation.GetAxis(0);
    const Vector3f axisY = lightRotation.GetAxis(1);
    float sphereX[kMaxShadowCascades] = {};
    float sphereY[kMaxShadowCascades] = {};
    for (int i = 0; i < cascadeCount; ++i)
    {
        sphereX[i] = Dot(cascades[i].sphereCenter, axisX);
        sphereY[i] = Dot(cascades[i].sphereCenter, axisY);
    }
    if (cascadeCount > 1)
    {
        const float along = Dot(setup.cameraPosition, setup.viewDirection);
        for (int i = 0; i < cascadeCount; ++i)
        {
            ShadowCascadeInfo& cascade = cascades[i];
            // An invalid cascade gets no planes, and the loop below leaves its bit set in every
            // mask.
            if (!cascade.valid)
            {
                continue;
            }
            Plane planes[6];
            std::copy(setup.planesToShadowDistance, setup.planesToShadowDistance + 6, planes);
            planes[kPlaneFrustumNear] = Plane(setup.viewDirection, -(along + cascade.nearDistance));
            planes[kPlaneFrustumFar] = Plane(-setup.viewDirection, along + cascade.farDistance);
            // Only the boundaries between cascades are wanted here. The four sides, the first
            // cascade's near plane and the last one's far plane bound the whole view, not one
            // cascade against another.
            const bool skip[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
            // Moves the corners from the projection's near plane to the cascade's start: a start
            // of 30 over a projection near of 0.3 gives 100. The far side works the same way.
            const float nearFraction =
                setup.projectionNear != 0.0f ? cascade.nearDistance / setup.projectionNear : 1.0f;
            const float farFraction = setup.projectionFar != 0.0f ? cascade.farDistance / setup.projectionFar : 1.0f;
            cascade.casterPlaneCount =
                CalculateCasterCullingPlanes(false, planes, setup.clipToWorld, setup.cameraPosition, kLightDirectional,
                                             lightDirection, cascade.casterPlanes, skip, nearFraction, farFraction);
        }
    }
    // One bit per cascade: four cascades give 15. Bits are only cleared from here on, so a caster
    // no test rejects stays in all of them.
    const uint32_t allCascades = (1u << cascadeCount) - 1u;
    for (size_t c = 0; c < casterCount; ++c)
    {
        ShadowCasterCascadeEntry& caster = casters[c];
        caster.cascadeMask = allCascades;
        const float centerX = Dot(caster.bounds.m_Center, axisX);
        const float centerY = Dot(caster.bounds.m_Center, axisY);
        // Radius of a sphere around the box, which holds however the box is turned relative to the
        // light's axes.
        const float extent = Magnitude(caster.bounds.m_Extent);
        for (int i = 0; i < cascadeCount; ++i)
        {
            const ShadowCascadeInfo& cascade = cascades[i];
            if (!cascade.valid)
            {
                continue;
            }
            if (stableFit)
            {
                const float dx = centerX - sphereX[i];
                const float dy = centerY - sphereY[i];
                const float reach = extent + cascade.sphereRadius;
                // Compared squared to avoid a root. A caster radius of 5 and a sphere radius of 20
                // reach 25, so an offset of 30 clears the bit (900 > 625).
                if (dx * dx + dy * dy > reach * reach)
                {
                    caster.cascadeMask &= ~(1u << i);
                    continue;
                }
            }
            // The caster planes are computed only for more than one cascade, so a single cascade
            // must not be tested against them.
            if (cascadeCount > 1 && !IntersectAABBPlanes(caster.bounds, cascade.casterPlanes, cascade.casterPlaneCount))
            {
                caster.cascadeMask &= ~(1u << i);
            }
        }
    }
}

float ShadowSphereOffsetFraction(bool orthographic, float fieldOfView)
{
    if (orthographic)
    {
        return 0.4f;
    }
    // The wider the view, the closer the centre stays to the camera: 60 degrees gives 0.4 * 2/3,
    // about 0.27, and 180 gives 0. Angles outside 0 to 180 are held at the ends of the range.
    const float t = 1.0f - fieldOfView / 180.0f;
    if (t < 0.0f)
    {
        return 0.0f;
    }
    if (t > 1.0f)
    {
        return 0.4f;
    }
    return 0.4f * t;
}

bool ComputeShadowSphere(const ShadowCullingSetup& setup, bool orthographic, float fieldOfView,
                         const QualitySetting& quality, Vector3f& center, float& radius)
{
    // center and radius are left untouched here, so callers set their fallback values before the
    // call.
    if (quality.shadowProjection == 0)
    {
        return false;
    }
    const float fraction = ShadowSphereOffsetFraction(orthographic, fieldOfView);
    const float distance = setup.shadowDistance;
    // Offset and radius add up to the shadow distance, so the sphere touches it straight ahead. At
    // distance 150 and 60 degrees the centre lies 40 ahead and the radius is 110.
    center = setup.cameraPosition + setup.viewDirection * (fraction * distance);
    radius = (1.0f - fraction) * distance;
    return true;
}

void GetShadowFadeSphere(const ShadowCullingSetup& setup, bool orthographic, float fieldOfView,
                         const QualitySetting& quality, float outCenterAndFlag[4], float& distance, float& radius)
{
    distance = setup.shadowDistance;
    // Fallbacks for close fit: a radius equal to the distance, centred on the camera.
    radius = setup.shadowDistance;
    Vector3f center = setup.cameraPosition;
    const bool sphere = ComputeShadowSphere(setup, orthographic, fieldOfView, quality, center, radius);
    outCenterAndFlag[0] = center.x;
    outCenterAndFlag[1] = center.y;
    outCenterAndFlag[2] = center.z;
    outCenterAndFlag[3] = sphere ? 1.0f : 0.0f;
}

bool ShadowsEnabled(const QualitySetting& quality, bool requireDistance)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // Every one of these capabilities is required whatever the light's type, so a device without
    // cubemap targets gets no directional shadows either.
    if (caps.hasRenderToTexture == 0 || caps.hasRenderToCubemap == 0 || caps.hasShadowCompare == 0 ||
        caps.npotRenderTextureLevel == 0 || quality.shadows == 0)
    {
        return false;
    }
    return !requireDistance || quality.shadowDistance > 0.0f;
}

bool UseSoftShadowFiltering(const QualitySetting& quality)
{
    if (GetGraphicsCaps().disableSoftShadows != 0)
    {
        return false;
    }
    // A shadows level of 1 passes ShadowsEnabled but not this test. The render-target capabilities
    // are not checked here, so a true result does not by itself mean shadows can be rendered.
    return quality.shadows >= 2 && quality.shadowDistance > 0.0f;
}
