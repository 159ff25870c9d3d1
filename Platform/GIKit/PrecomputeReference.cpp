/*
 * Solves the scene's light exchange by brute force: it flattens the clusters into one list, fills
 * a full matrix of transfer factors, then repeats a gather step once per bounce. Geometry,
 * visibility and direct light come from the shared layout functions, and the results are split
 * back per system at the end.
 */
#include "Platform/GIKit/Precompute.h"
#include "Platform/GIKit/PrecomputeGeometry.h"

namespace VorlaGI
{
bool SolveReference(const PrecomputeScene& scene, const PrecomputeSettings& settings,
                    const std::vector<InputLight>& lights, int32_t bounces, ReferenceSolution& solution)
{
    SceneLayout layout;
    if (bounces < 0 || !BuildSceneLayout(scene, settings, layout))
    {
        return false;
    }
    // Every cluster of the scene in one list, system by system.
    std::vector<const SceneCluster*> clusters;
    // Maps a system and its local cluster index back to the flat list. The pointers in that list
    // refer into `layout`, which must stay unchanged while they are used.
    std::vector<size_t> firstOfSystem;
    for (const std::vector<SceneCluster>& system : layout.clusters)
    {
        firstOfSystem.push_back(clusters.size());
        for (const SceneCluster& cluster : system)
        {
            clusters.push_back(&cluster);
        }
    }
    const size_t count = clusters.size();
    // Row i is the receiver and column j the sender. Storage grows with the square of the cluster
    // count: 1000 clusters need a million doubles.
    std::vector<double> factors(count * count, 0.0);
    std::vector<double> direct(count * 3, 0.0);
    for (size_t i = 0; i < count; ++i)
    {
        for (size_t j = 0; j < count; ++j)
        {
            factors[i * count + j] = double(TransferFactor(layout, *clusters[i], *clusters[j]));
        }
        for (const Vector3f& point : clusters[i]->points)
        {
            const Vector3f light = DirectLight(layout, lights, point, clusters[i]->normal);
            // Adds up to the mean of the direct light over the cluster's sample points.
            direct[i * 3 + 0] += double(light.x) / double(clusters[i]->points.size());
            direct[i * 3 + 1] += double(light.y) / double(clusters[i]->points.size());
            direct[i * 3 + 2] += double(light.z) / double(clusters[i]->points.size());
        }
    }
    std::vector<double> radiosity(count * 3, 0.0);
    std::vector<double> arriving(count * 3, 0.0);
    for (int32_t bounce = 0; bounce < bounces; ++bounce)
    {
        // Written apart from `radiosity`, so every cluster gathers from the previous bounce and
        // the result does not depend on cluster order.
        std::vector<double> next(count * 3, 0.0);
        for (size_t i = 0; i < count; ++i)
        {
            const double albedo[3] = {clusters[i]->albedo.x, clusters[i]->albedo.y, clusters[i]->albedo.z};
            const double emission[3] = {clusters[i]->emission.x, clusters[i]->emission.y, clusters[i]->emission.z};
            for (int channel = 0; channel < 3; ++channel)
            {
                double gathered = 0.0;
                for (size_t j = 0; j < count; ++j)
                {
                    gathered += factors[i * count + j] * radiosity[j * 3 + size_t(channel)];
                }
                // The first pass gathers zero, leaving direct light alone: with albedo 0.5, direct
                // 1 and no emission, radiosity becomes 0.5. The last pass leaves the arriving
                // light that produced the returned radiosity. With no bounces both stay zero.
                arriving[i * 3 + size_t(channel)] = direct[i * 3 + size_t(channel)] + gathered;
                next[i * 3 + size_t(channel)] = emission[channel] + albedo[channel] * arriving[i * 3 + size_t(channel)];
            }
        }
        radiosity.swap(next);
    }
    ReferenceSolution solved;
    for (size_t s = 0; s < layout.clusters.size(); ++s)
    {
        std::vector<Vector3f> systemRadiosity;
        std::vector<Vector3f> systemArriving;
        for (size_t c = 0; c < layout.clusters[s].size(); ++c)
        {
            // Works because the flat list was filled in this same system and cluster order.
            const size_t i = firstOfSystem[s] + c;
            systemRadiosity.emplace_back(float(radiosity[i * 3]), float(radiosity[i * 3 + 1]),
                                         float(radiosity[i * 3 + 2]));
            systemArriving.emplace_back(float(arriving[i * 3]), float(arriving[i * 3 + 1]), float(arriving[i * 3 + 2]));
        }
        solved.radiosity.push_back(std::move(systemRadiosity));
        solved.irradiance.push_back(std::move(systemArriving));
    }
    solution = std::move(solved);
    return true;
}
} // namespace VorlaGI
