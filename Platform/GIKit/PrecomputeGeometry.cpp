/*
 * Turns a scene of quads into a flat list of occluders plus clusters with sample points, and
 * answers the light transport questions asked about them. BuildSceneLayout must succeed first,
 * because the other functions take its layout as it stands and check nothing again. TransferFactor
 * multiplies an analytic form factor, worked out in double precision, by a visibility share
 * sampled through SegmentBlocked. DirectLight sums the lights at one point and tests its shadows
 * against the same quads. Nothing here keeps state between calls, and occlusion tests are plain
 * loops over the scene's quads.
 */
#include "Platform/GIKit/PrecomputeGeometry.h"

#include "Platform/GIKit/GIGeometry.h"

#include <cmath>
#include <limits>
#include <set>

namespace VorlaGI
{
namespace
{
// Both limits are per side of one quad, so 256 allows up to 65536 clusters on a quad, each holding
// its own sample points and targets.
constexpr int32_t kMaxQuadTexels = 4096;
constexpr int32_t kMaxClustersPerSide = 256;
constexpr double kPiD = 3.14159265358979323846;

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct DoubleVector
{
    double x, y, z;
};

DoubleVector ToDouble(const Vector3f& v)
{
    return {double(v.x), double(v.y), double(v.z)};
}

DoubleVector Sub(const DoubleVector& a, const DoubleVector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double DotD(const DoubleVector& a, const DoubleVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

DoubleVector CrossD(const DoubleVector& a, const DoubleVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

DoubleVector Lerp(const DoubleVector& a, const DoubleVector& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The form factor from a differential area at `point` facing `normal` to a polygon, the polygon
// clipped to the point's hemisphere first (the contour integral over its edges).
double PointToPolygon(const DoubleVector& point, const DoubleVector& normal, const std::vector<DoubleVector>& polygon)
{
    std::vector<DoubleVector> clipped;
    const size_t count = polygon.size();
    // Walks the edges and keeps the part on the positive side of the plane through `point`. A
    // corner exactly on the plane counts as inside.
    for (size_t i = 0; i < count; ++i)
    {
        const DoubleVector& a = polygon[i];
        const DoubleVector& b = polygon[(i + 1) % count];
        const double da = DotD(Sub(a, point), normal);
        const double db = DotD(Sub(b, point), normal);
        if (da >= 0.0)
        {
            clipped.push_back(a);
        }
        if ((da >= 0.0) != (db >= 0.0))
        {
            // The signed distances differ in sign here, so da - db cannot be zero. With da = 1 and
            // db = -3 the cut lies at t = 1 / 4, a quarter of the way from a to b.
            clipped.push_back(Lerp(a, b, da / (da - db)));
        }
    }
    // Fewer than three corners enclose no area, as when the whole polygon lies behind the
    // receiver.
    if (clipped.size() < 3)
    {
        return 0.0;
    }
    // Each edge adds the angle it spans as seen from the point, weighted by how far the normal of
    // the plane through the point and that edge leans along `normal`.
    double sum = 0.0;
    for (size_t i = 0; i < clipped.size(); ++i)
    {
        DoubleVector ra = Sub(clipped[i], point);
        DoubleVector rb = Sub(clipped[(i + 1) % clipped.size()], point);
        const double la = std::sqrt(DotD(ra, ra));
        const double lb = std::sqrt(DotD(rb, rb));
        // A corner that coincides with the point has no direction to normalize, so its edges are
        // left out rather than divided by zero.
        if (la < 1e-12 || lb < 1e-12)
        {
            continue;
        }
        ra = {ra.x / la, ra.y / la, ra.z / la};
        rb = {rb.x / lb, rb.y / lb, rb.z / lb};
        const DoubleVector c = CrossD(ra, rb);
        const double length = std::sqrt(DotD(c, c));
        // The two directions are parallel or opposite, so they define no plane normal to divide
        // out below.
        if (length < 1e-15)
        {
            continue;
        }
        // atan2 of the sine and cosine stays accurate for very small and near-straight angles,
        // where acos of the dot product would lose digits.
        const double angle = std::atan2(length, DotD(ra, rb));
        sum += DotD(normal, c) / length * angle;
    }
    // The sign of the sum depends only on the winding of the polygon, so fabs accepts either
    // order. A polygon filling the hemisphere sums to 2 pi and gives 1.
    return std::fabs(sum) / (2.0 * kPiD);
}
} // namespace

bool BuildSceneLayout(const PrecomputeScene& scene, const PrecomputeSettings& settings, SceneLayout& layout)
{
    if (settings.pointsPerClusterSide < 1 || settings.pointsPerClusterSide > 16 || settings.visibilitySamplesSide < 1 ||
        settings.visibilitySamplesSide > 16 || settings.skyRays < 1 || settings.probeRays < 1 ||
        settings.maxTransfersPerCluster < 0 || settings.environmentResolution < 1 ||
        settings.environmentResolution > 64)
    {
        return false;
    }
    // Filled locally and moved out only at the end, so a rejected scene leaves the caller's
    // `layout` untouched.
    SceneLayout built;
    // Shared by systems and probe sets, so a probe set may not reuse the Guid of a system either.
    std::set<Guid> names;
    for (size_t s = 0; s < scene.systems.size(); ++s)
    {
        const PrecomputeSystem& system = scene.systems[s];
        if (system.guid.IsZero() || !names.insert(system.guid).second || system.quads.empty())
        {
            return false;
        }
        // Taken before this system's quads are appended: systems of 3 and 2 quads get 0 and 3.
        built.firstQuad.push_back(int32_t(built.quads.size()));
        std::vector<SceneCluster> clusters;
        for (size_t q = 0; q < system.quads.size(); ++q)
        {
            const PrecomputeQuad& quad = system.quads[q];
            const Vector3f cross = Cross(quad.edgeU, quad.edgeV);
            // The negated comparison also rejects a NaN magnitude, which a plain `<=` test would
            // let through. Parallel or zero edges fail here, before Normalize needs a usable cross
            // product.
            if (!Finite(quad.origin) || !Finite(quad.edgeU) || !Finite(quad.edgeV) || !Finite(quad.albedo) ||
                !Finite(quad.emission) || !(Magnitude(cross) > 1e-12f) || quad.outputWidth < 1 ||
                quad.outputHeight < 1 || quad.outputWidth > kMaxQuadTexels || quad.outputHeight > kMaxQuadTexels ||
                quad.clustersU < 1 || quad.clustersV < 1 || quad.clustersU > kMaxClustersPerSide ||
                quad.clustersV > kMaxClustersPerSide)
            {
                return false;
            }
            const Vector3f normal = Normalize(cross);
            built.quads.push_back({quad.origin, quad.edgeU, quad.edgeV, normal});
            const Vector3f stepU = quad.edgeU / float(quad.clustersU);
            const Vector3f stepV = quad.edgeV / float(quad.clustersV);
            for (int32_t j = 0; j < quad.clustersV; ++j)
            {
                for (int32_t i = 0; i < quad.clustersU; ++i)
                {
                    SceneCluster cluster;
                    cluster.system = int32_t(s);
                    // An index into the scene-wide quad list, not into the system's own quads;
                    // TransferFactor compares it across systems.
                    cluster.quad = int32_t(built.quads.size() - 1);
                    const Vector3f corner = quad.origin + stepU * float(i) + stepV * float(j);
                    cluster.halfU = stepU * 0.5f;
                    cluster.halfV = stepV * 0.5f;
                    cluster.centre = corner + cluster.halfU + cluster.halfV;
                    cluster.normal = normal;
                    cluster.area = Magnitude(Cross(stepU, stepV));
                    cluster.albedo = quad.albedo;
                    cluster.emission = quad.emission;
                    const int32_t n = settings.pointsPerClusterSide;
                    for (int32_t b = 0; b < n; ++b)
                    {
                        for (int32_t a = 0; a < n; ++a)
                        {
                            // Points sit at the middle of n x n cells, so none lies on the
                            // cluster's border. With n = 2 they fall at 0.25 and 0.75 of each
                            // step.
                            cluster.points.push_back(corner + stepU * ((float(a) + 0.5f) / float(n)) +
                                                     stepV * ((float(b) + 0.5f) / float(n)));
                        }
                    }
                    const int32_t m = settings.visibilitySamplesSide;
                    for (int32_t b = 0; b < m; ++b)
                    {
                        for (int32_t a = 0; a < m; ++a)
                        {
                            cluster.targets.push_back(corner + stepU * ((float(a) + 0.5f) / float(m)) +
                                                      stepV * ((float(b) + 0.5f) / float(m)));
                        }
                    }
                    clusters.push_back(std::move(cluster));
                }
            }
        }
        built.clusters.push_back(std::move(clusters));
    }
    for (const PrecomputeProbeSet& probeSet : scene.probeSets)
    {
        if (probeSet.guid.IsZero() || !names.insert(probeSet.guid).second)
        {
            return false;
        }
        for (const Vector3f& position : probeSet.positions)
        {
            if (!Finite(position))
            {
                return false;
            }
        }
    }
    layout = std::move(built);
    return true;
}

bool SegmentBlocked(const SceneLayout& layout, const Vector3f& from, const Vector3f& to)
{
    // Left unnormalized, so hit distances are fractions of the segment: 0 is `from` and 1 is `to`.
    // The small margins at both ends keep surfaces touching the end points from counting as
    // blockers.
    const Vector3f direction = to - from;
    for (const SceneQuad& quad : layout.quads)
    {
        if (RayHitsParallelogram(from, direction, quad.corner, quad.edgeU, quad.edgeV, 1e-5f, 1.0f - 1e-5f, nullptr,
                                 nullptr))
        {
            return true;
        }
    }
    return false;
}

bool RayEscapes(const SceneLayout& layout, const Vector3f& origin, const Vector3f& direction)
{
    // Quads block from either side here, and the range starts at 0 without the margin
    // SegmentBlocked has.
    for (const SceneQuad& quad : layout.quads)
    {
        if (RayHitsParallelogram(origin, direction, quad.corner, quad.edgeU, quad.edgeV, 0.0f,
                                 std::numeric_limits<float>::infinity(), nullptr, nullptr))
        {
            return false;
        }
    }
    return true;
}

float TransferFactor(const SceneLayout& layout, const SceneCluster& to, const SceneCluster& from)
{
    // Clusters of one quad share a plane and cannot light each other; this also covers a cluster
    // paired with itself.
    if (to.quad == from.quad)
    {
        return 0.0f;
    }
    // Only the lit side of `from` sends light.
    const DoubleVector fromNormal = ToDouble(from.normal);
    const DoubleVector fromCentre = ToDouble(from.centre);
    // Rebuilds the sending cluster's outline from its centre and half edges, going round the
    // border so that consecutive corners form its edges.
    const DoubleVector corner = ToDouble(from.centre - from.halfU - from.halfV);
    const DoubleVector u = ToDouble(from.halfU * 2.0f);
    const DoubleVector v = ToDouble(from.halfV * 2.0f);
    const std::vector<DoubleVector> polygon = {corner,
                                               {corner.x + u.x, corner.y + u.y, corner.z + u.z},
                                               {corner.x + u.x + v.x, corner.y + u.y + v.y, corner.z + u.z + v.z},
                                               {corner.x + v.x, corner.y + v.y, corner.z + v.z}};
    const DoubleVector normal = ToDouble(to.normal);
    double sum = 0.0;
    for (const Vector3f& point : to.points)
    {
        const DoubleVector p = ToDouble(point);
        // The point is on or behind the sender's plane and gets nothing from it. It still counts
        // in the divisor at the end, so a half-hidden receiver gets a proportionally smaller
        // factor.
        if (DotD(Sub(p, fromCentre), fromNormal) <= 0.0)
        {
            continue;
        }
        const double factor = PointToPolygon(p, normal, polygon);
        if (factor <= 0.0)
        {
            continue;
        }
        // Both ends are lifted off their surfaces along their normals, which keeps the two
        // clusters' own quads from blocking the segment.
        const Vector3f start = point + to.normal * kRayOffset;
        int32_t visible = 0;
        for (const Vector3f& target : from.targets)
        {
            if (!SegmentBlocked(layout, start, target + from.normal * kRayOffset))
            {
                ++visible;
            }
        }
        // The unoccluded factor is scaled by the share of targets seen: a factor of 0.2 with 3 of
        // 4 targets visible adds 0.15.
        sum += factor * double(visible) / double(from.targets.size());
    }
    // The mean over the receiver's points, skipped ones included. If two of four points add 0.15
    // and the others nothing, the result is 0.075.
    return float(sum / double(to.points.size()));
}

Vector3f DirectLight(const SceneLayout& layout, const std::vector<InputLight>& lights, const Vector3f& point,
                     const Vector3f& normal)
{
    Vector3f total(0.0f, 0.0f, 0.0f);
    for (const InputLight& light : lights)
    {
        // A light without a table of its own falls back to the shared default.
        const FalloffTable& falloff = light.falloff != nullptr ? *light.falloff : DefaultFalloffTable();
        Vector3f arriving;
        Vector3f toLight;
        float distance = 0.0f;
        // A false return means the light adds nothing at this point, so the shadow loop is
        // skipped.
        if (!LightArrival(light, falloff, point, normal, &arriving, &toLight, &distance))
        {
            continue;
        }
        const Vector3f start = point + normal * kRayOffset;
        bool blocked = false;
        // Lights with this flag skip the quad loop and are added unshadowed.
        if ((light.flags & kInputLightNoShadows) == 0)
        {
            for (const SceneQuad& quad : layout.quads)
            {
                // The search stops at the light's distance, so a quad beyond the light casts no
                // shadow on the point.
                if (RayHitsParallelogram(start, toLight, quad.corner, quad.edgeU, quad.edgeV, 0.0f, distance, nullptr,
                                         nullptr))
                {
                    blocked = true;
                    break;
                }
            }
        }
        if (!blocked)
        {
            total += arriving;
        }
    }
    return total;
}
} // namespace VorlaGI
