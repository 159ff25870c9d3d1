/*
 * Bakes a scene into kit objects. Precompute needs an allocator in place, builds one SceneLayout
 * and passes it to MakeSystem for each system and to MakeProbeSet for each probe set. Both gather
 * records in vectors, turn them into bytes with Append and copy those into kit blocks, laid out as
 * the Validate functions of PayloadLayout.cpp read them. Cluster numbers tie the outputs together,
 * so the layout and the loops here must number clusters alike. The kit objects belong to the
 * output structs, whose destructors release them on failure too.
 */
#include "Platform/GIKit/Precompute.h"

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GIGeometry.h"
#include "Platform/GIKit/PayloadLayout.h"
#include "Platform/GIKit/PrecomputeGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

namespace VorlaGI
{
namespace
{
constexpr float kPi = 3.14159265358979f;

void CopyVector(float* out, const Vector3f& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Writes the items' raw memory, so T has to be a plain record without pointers. The items must not
// lie inside bytes, because the resize may move that buffer.
template <class T>
void Append(std::vector<uint8_t>& bytes, const T* items, size_t count)
{
    const size_t start = bytes.size();
    bytes.resize(start + count * sizeof(T));
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (count > 0)
    {
        std::memcpy(bytes.data() + start, items, count * sizeof(T));
    }
}

template <class T>
void Append(std::vector<uint8_t>& bytes, const std::vector<T>& items)
{
    Append(bytes, items.data(), items.size());
}

// Passes four arguments on to the kit's SetBlock, which copies the bytes, so the vector may be
// destroyed afterwards. The kind is narrowed to 16 bits.
bool SetBlock(DataBlock& block, int kind, const std::vector<uint8_t>& bytes)
{
    return SetBlock(block, uint16_t(kind), bytes.data(), bytes.size());
}

// A unit vector of a tangent frame around `normal`.
void TangentFrame(const Vector3f& normal, Vector3f& tangent, Vector3f& bitangent)
{
    // Crossing the normal with an axis nearly parallel to it would give a vector too short to
    // normalize well. A normal of about (0.95, 0.31, 0) therefore uses the y axis instead of x.
    // The normal must be a unit vector for the bitangent to be one.
    const Vector3f helper = std::fabs(normal.x) < 0.9f ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 1.0f, 0.0f);
    tangent = Normalize(Cross(helper, normal));
    bitangent = Cross(normal, tangent);
}

// Mirrors the 32 bits around the binary point, giving evenly spread values for consecutive inputs:
// 0, 1, 2, 3 become 0, 0.5, 0.25, 0.75. The swaps of halves, bits, pairs, nibbles and bytes
// together reverse the word, and the last factor is 2 to the power -32.
float RadicalInverse(uint32_t bits)
{
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10f;
}

// Returns the share of rays that escape the scene. The ray count must be above zero, as it
// divides; zero would give a NaN, which ValidateInputWorkspace refuses.
float SkyVisibility(const SceneLayout& layout, const Vector3f& point, const Vector3f& normal, int32_t rays)
{
    Vector3f tangent;
    Vector3f bitangent;
    TangentFrame(normal, tangent, bitangent);
    // Lifted off the surface so that the rays don't hit the quad the point lies on.
    const Vector3f start = point + normal * kRayOffset;
    int32_t open = 0;
    for (int32_t k = 0; k < rays; ++k)
    {
        // Cosine-weighted directions over the hemisphere.
        const float u1 = (float(k) + 0.5f) / float(rays);
        const float phi = 2.0f * kPi * RadicalInverse(uint32_t(k));
        // Points spread evenly over the unit disc are raised onto the hemisphere, which makes
        // directions near the normal more frequent in proportion to their cosine. The rays can
        // then be counted with equal weight. The squared lengths u1 and 1 - u1 add up to 1, so the
        // direction needs no normalizing.
        const float r = std::sqrt(u1);
        const Vector3f direction =
            tangent * (r * std::cos(phi)) + bitangent * (r * std::sin(phi)) + normal * std::sqrt(1.0f - u1);
        if (RayEscapes(layout, start, direction))
        {
            ++open;
        }
    }
    return float(open) / float(rays);
}

// Steps z evenly from top to bottom, since bands of equal height on a sphere have equal area, and
// turns by a fixed angle of about 137.5 degrees each time. For a count of 4, z is 0.75, 0.25,
// -0.25 and -0.75.
Vector3f SphereDirection(int32_t k, int32_t count)
{
    const float z = 1.0f - 2.0f * (float(k) + 0.5f) / float(count);
    // Rounding could push 1 - z * z just below zero, where the square root would give a NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float phi = float(k) * 2.39996323f;
    return Vector3f(r * std::cos(phi), r * std::sin(phi), z);
}

// Numbers the faces +x, -x, +y, -y, +z, -z as 0 to 5 by the largest component. (0.2, -0.9, 0.3)
// gives 3. On a tie x wins over y and y over z.
int32_t MajorFace(const Vector3f& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
    {
        return d.x >= 0.0f ? 0 : 1;
    }
    if (ay >= az)
    {
        return d.y >= 0.0f ? 2 : 3;
    }
    return d.z >= 0.0f ? 4 : 5;
}

// Fills made with the four kit objects of one system. On false, made may hold some of them, and
// its destructor releases those.
bool MakeSystem(const PrecomputeScene& scene, const PrecomputeSettings& settings, const SceneLayout& layout,
                size_t systemIndex, PrecomputedSystem& made)
{
    const PrecomputeSystem& system = scene.systems[systemIndex];
    const std::vector<SceneCluster>& clusters = layout.clusters[systemIndex];
    // Slot 0 is the system itself, then every other system in scene order.
    std::vector<Guid> slots = {system.guid};
    // Maps a slot back to its scene index. For system 1 of three, the slots stand for scene
    // systems 1, 0, 2.
    std::vector<size_t> slotSystem = {systemIndex};
    for (size_t s = 0; s < scene.systems.size(); ++s)
    {
        if (s != systemIndex)
        {
            slots.push_back(scene.systems[s].guid);
            slotSystem.push_back(s);
        }
    }

    // The quads lie side by side, so widths add up and the height is the largest: 8 x 4 and 4 x 6
    // give 12 x 6. The 64-bit sum can't wrap before it is compared with the limit.
    int64_t width = 0;
    int32_t height = 0;
    for (const PrecomputeQuad& quad : system.quads)
    {
        width += quad.outputWidth;
        height = std::max(height, quad.outputHeight);
    }
    if (width > kMaxOutputSide)
    {
        return false;
    }
    const int32_t outputWidth = int32_t(width);

    std::vector<ClusterRecord> clusterRecords(clusters.size());
    for (size_t c = 0; c < clusters.size(); ++c)
    {
        ClusterRecord& record = clusterRecords[c];
        CopyVector(record.centre, clusters[c].centre);
        CopyVector(record.halfU, clusters[c].halfU);
        CopyVector(record.halfV, clusters[c].halfV);
        CopyVector(record.normal, clusters[c].normal);
        record.area = clusters[c].area;
        CopyVector(record.albedo, clusters[c].albedo);
        CopyVector(record.emission, clusters[c].emission);
    }

    // Starts with 0 and gains the running total after each cluster, which gives the one extra
    // offset the validator expects.
    std::vector<uint32_t> offsets = {0};
    std::vector<TransferRecord> transfers;
    for (size_t c = 0; c < clusters.size(); ++c)
    {
        std::vector<TransferRecord> row;
        for (size_t slot = 0; slot < slots.size(); ++slot)
        {
            const std::vector<SceneCluster>& sources = layout.clusters[slotSystem[slot]];
            for (size_t j = 0; j < sources.size(); ++j)
            {
                // Each cluster is tested against the clusters of all systems, its own included, so
                // the work grows with the square of the scene's cluster count. Zero factors are
                // left out to keep the rows short.
                const float factor = TransferFactor(layout, clusters[c], sources[j]);
                if (factor > 0.0f)
                {
                    row.push_back({uint32_t(slot), uint32_t(j), factor});
                }
            }
        }
        // A limit of zero or less keeps the whole row. Otherwise the weakest transfers are dropped
        // and the rest are not rescaled, so some light is lost.
        if (settings.maxTransfersPerCluster > 0 && row.size() > size_t(settings.maxTransfersPerCluster))
        {
            // Being stable, the sort keeps scan order among equal factors, so the choice at the
            // cut is repeatable.
            std::stable_sort(row.begin(), row.end(),
                             [](const TransferRecord& a, const TransferRecord& b) { return a.factor > b.factor; });
            row.resize(size_t(settings.maxTransfersPerCluster));
            // Restores slot and cluster order, as in rows that were not cut. With a limit of 2,
            // factors 0.1, 0.3, 0.4 end as 0.3, 0.4.
            std::sort(row.begin(), row.end(),
                      [](const TransferRecord& a, const TransferRecord& b)
                      { return a.system != b.system ? a.system < b.system : a.cluster < b.cluster; });
        }
        transfers.insert(transfers.end(), row.begin(), row.end());
        offsets.push_back(uint32_t(transfers.size()));
    }

    // Texels: the quads side by side, each texel a bilinear blend of the nearest cluster centres.
    std::vector<TexelRange> texels(size_t(outputWidth) * size_t(height), TexelRange{0, 0});
    std::vector<TexelWeight> weights;
    const int32_t albedoWidth = outputWidth / 2;
    const int32_t albedoHeight = height / 2;
    // Cells that no quad covers, such as those beyond the end of a shorter quad, keep kNoCluster.
    // Texels there likewise keep an empty range.
    std::vector<uint32_t> albedoClusters(size_t(albedoWidth) * size_t(albedoHeight), kNoCluster);
    // A vector rather than a map keeps the materials in the order the quads first name them. Quads
    // that share a material share one list.
    std::vector<std::pair<Guid, std::vector<uint32_t>>> materials;
    int32_t x0 = 0;
    uint32_t firstCluster = 0;
    for (const PrecomputeQuad& quad : system.quads)
    {
        // Reads firstCluster by reference, so it numbers the current quad's clusters row by row.
        // The layout's cluster list must follow the same order.
        const auto clusterAt = [&](int32_t i, int32_t j)
        {
            return firstCluster + uint32_t(j * quad.clustersU + i);
        };
        for (int32_t y = 0; y < quad.outputHeight; ++y)
        {
            for (int32_t x = 0; x < quad.outputWidth; ++x)
            {
                // Moves the texel centre into a space where cluster centres sit at whole numbers.
                // With 4 texels over 2 clusters, fu is -0.25, 0.25, 0.75 and 1.25.
                const float fu = (float(x) + 0.5f) / float(quad.outputWidth) * float(quad.clustersU) - 0.5f;
                const float fv = (float(y) + 0.5f) / float(quad.outputHeight) * float(quad.clustersV) - 0.5f;
                const int32_t i0 = std::clamp(int32_t(std::floor(fu)), 0, quad.clustersU - 1);
                const int32_t j0 = std::clamp(int32_t(std::floor(fv)), 0, quad.clustersV - 1);
                const int32_t i1 = std::min(i0 + 1, quad.clustersU - 1);
                const int32_t j1 = std::min(j0 + 1, quad.clustersV - 1);
                // Clamping holds edge texels at the nearest centre instead of extrapolating. In
                // the 4-texel example, fu -0.25 gives i0 0 and a 0, so cluster 0 gets all the
                // weight in that direction.
                const float a = std::clamp(fu - float(i0), 0.0f, 1.0f);
                const float b = std::clamp(fv - float(j0), 0.0f, 1.0f);
                // At the far edge i1 equals i0 and the same cluster comes up twice. The map adds
                // those shares together, so a texel lists a cluster once, in rising order, with
                // weights that total 1.
                std::map<uint32_t, float> blend;
                blend[clusterAt(i0, j0)] += (1.0f - a) * (1.0f - b);
                blend[clusterAt(i1, j0)] += a * (1.0f - b);
                blend[clusterAt(i0, j1)] += (1.0f - a) * b;
                blend[clusterAt(i1, j1)] += a * b;
                TexelRange& range = texels[size_t(y) * size_t(outputWidth) + size_t(x0 + x)];
                range.first = uint32_t(weights.size());
                for (const auto& [cluster, weight] : blend)
                {
                    if (weight > 0.0f)
                    {
                        weights.push_back({cluster, weight});
                    }
                }
                range.count = uint32_t(weights.size()) - range.first;
            }
        }
        auto material = std::find_if(materials.begin(), materials.end(),
                                     [&](const auto& entry) { return entry.first == quad.material; });
        if (material == materials.end())
        {
            materials.push_back({quad.material, {}});
            material = materials.end() - 1;
        }
        for (int32_t ay = 0; ay < albedoHeight; ++ay)
        {
            for (int32_t ax = 0; ax < albedoWidth; ++ax)
            {
                // An albedo cell takes the output texel at twice its coordinates, measured from
                // the quad's left edge. For a quad 4 wide that starts at x0 = 8, cells 4 and 5
                // give x 0 and 2, while cell 3 gives -2 and is skipped.
                const int32_t x = 2 * ax - x0;
                const int32_t y = 2 * ay;
                if (x < 0 || x >= quad.outputWidth || y >= quad.outputHeight)
                {
                    continue;
                }
                const int32_t i = std::min(x * quad.clustersU / quad.outputWidth, quad.clustersU - 1);
                const int32_t j = std::min(y * quad.clustersV / quad.outputHeight, quad.clustersV - 1);
                // Counts in the half-size albedo grid, not in the output grid.
                // ValidateTextureAlbedoWorkspaceMaterialData checks it against that grid's width
                // and height.
                const uint32_t texel = uint32_t(ay * albedoWidth + ax);
                albedoClusters[texel] = clusterAt(i, j);
                material->second.push_back(texel);
            }
        }
        // Both starting points move on only after the quad's texels and albedo cells are done, as
        // clusterAt and the column sums depend on them.
        x0 += quad.outputWidth;
        firstCluster += uint32_t(quad.clustersU * quad.clustersV);
    }

    SystemCoreHeader header{};
    header.system = system.guid;
    header.outputWidth = outputWidth;
    header.outputHeight = height;
    header.environmentResolution = settings.environmentResolution;
    header.clusterCount = int32_t(clusters.size());
    header.transferCount = int32_t(transfers.size());
    header.weightCount = int32_t(weights.size());
    header.systemCount = int32_t(slots.size());
    // The order of these appends is the payload's layout. A change here needs the same change in
    // ValidateRadSystemCore.
    std::vector<uint8_t> payload;
    Append(payload, slots);
    Append(payload, clusterRecords);
    Append(payload, offsets);
    Append(payload, transfers);
    Append(payload, texels);
    Append(payload, weights);
    Append(payload, albedoClusters);

    std::vector<SamplePointRecord> points;
    std::vector<DebugPointRecord> debugPoints;
    // Points and debug points are filled in step, so one prefix serves both blocks and the
    // validator finds equal counts.
    for (size_t c = 0; c < clusters.size(); ++c)
    {
        for (const Vector3f& position : clusters[c].points)
        {
            SamplePointRecord point{};
            CopyVector(point.position, position);
            CopyVector(point.normal, clusters[c].normal);
            point.cluster = uint32_t(c);
            point.skyVisibility = SkyVisibility(layout, position, clusters[c].normal, settings.skyRays);
            points.push_back(point);
            DebugPointRecord debug{};
            CopyVector(debug.position, position);
            CopyVector(debug.normal, clusters[c].normal);
            debugPoints.push_back(debug);
        }
    }
    const CountPrefix pointPrefix{int32_t(points.size()), 0};
    std::vector<uint8_t> pointBytes;
    Append(pointBytes, &pointPrefix, 1);
    Append(pointBytes, points);
    std::vector<uint8_t> debugBytes;
    Append(debugBytes, &pointPrefix, 1);
    Append(debugBytes, debugPoints);

    std::vector<MaterialRecord> materialRecords;
    std::vector<uint32_t> materialIndices;
    for (const auto& [key, list] : materials)
    {
        // The lists are joined end to end, and first is the length so far. Lists of 3 and 2
        // indices give the ranges (0, 3) and (3, 2).
        materialRecords.push_back({key, uint32_t(materialIndices.size()), uint32_t(list.size())});
        materialIndices.insert(materialIndices.end(), list.begin(), list.end());
    }
    const AlbedoDataPrefix albedoPrefix{albedoWidth, albedoHeight, int32_t(materialRecords.size()),
                                        int32_t(materialIndices.size())};
    std::vector<uint8_t> prefixBytes;
    Append(prefixBytes, &albedoPrefix, 1);
    std::vector<uint8_t> materialBytes;
    Append(materialBytes, materialRecords);
    Append(materialBytes, materialIndices);

    std::vector<OccluderQuad> occluders;
    // Takes all quads of the layout, not just this system's, so each system carries the same
    // occluders.
    for (const SceneQuad& quad : layout.quads)
    {
        OccluderQuad occluder{};
        CopyVector(occluder.origin, quad.corner);
        CopyVector(occluder.edgeU, quad.edgeU);
        CopyVector(occluder.edgeV, quad.edgeV);
        occluders.push_back(occluder);
    }
    const CountPrefix occluderPrefix{int32_t(occluders.size()), 0};
    std::vector<uint8_t> visibilityBytes;
    Append(visibilityBytes, &occluderPrefix, 1);
    Append(visibilityBytes, occluders);

    made.guid = system.guid;
    // Made only after the records are ready. Storing them in made at once gives each an owner, so
    // the return below leaks none.
    made.core = KitNew<RadSystemCore>();
    made.workspace = KitNew<InputWorkspace>();
    made.albedo = KitNew<TextureAlbedoWorkspaceMaterialData>();
    made.visibility = CreateVisibilityData(visibilityBytes.data(), int32_t(visibilityBytes.size()));
    if (made.core == nullptr || made.workspace == nullptr || made.albedo == nullptr || made.visibility == nullptr)
    {
        return false;
    }
    std::memcpy(made.core->header, &header, sizeof(header));
    const WorkspaceHeader workspaceHeader{system.guid};
    std::memcpy(made.workspace->header, &workspaceHeader, sizeof(workspaceHeader));
    const AlbedoHeader albedoHeader{system.guid};
    std::memcpy(made.albedo->header, &albedoHeader, sizeof(albedoHeader));
    bool ok = SetBlock(made.core->blocks[kCorePayloadBlock], 0, payload);
    // The remaining blocks are set up with their own kind and no bytes. After the first refusal ok
    // stays false and no more blocks are made.
    for (int b = 1; b < RadSystemCore::kBlockCount; ++b)
    {
        ok = ok && SetBlock(made.core->blocks[b], b, std::vector<uint8_t>());
    }
    for (int b = 0; b < InputWorkspace::kBlockCount; ++b)
    {
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& bytes = b == kWorkspacePointsBlock  ? pointBytes
                                            : b == kWorkspaceDebugBlock ? debugBytes
                                                                        : none;
        ok = ok && SetBlock(made.workspace->blocks[b], b, bytes);
    }
    ok = ok && SetBlock(made.albedo->blocks[kAlbedoPrefixBlock], 0, prefixBytes) &&
         SetBlock(made.albedo->blocks[kAlbedoMaterialBlock], 1, materialBytes);
    return ok;
}

// Traces the same rays from each probe and sorts their light into two sums: by cluster for
// surfaces that were hit, and by cube face for rays that left the scene.
bool MakeProbeSet(const PrecomputeScene& scene, const PrecomputeSettings& settings, const SceneLayout& layout,
                  const PrecomputeProbeSet& probeSet, PrecomputedProbeSet& made)
{
    const int32_t rays = settings.probeRays;
    // In plain scene order, without a slot for an owner as in MakeSystem, so an index into
    // layout.clusters is also the system slot of an entry.
    std::vector<Guid> systems;
    for (const PrecomputeSystem& system : scene.systems)
    {
        systems.push_back(system.guid);
    }
    std::vector<float> positions;
    std::vector<uint32_t> offsets = {0};
    std::vector<ProbeEntry> entries;
    std::vector<float> environment;
    for (const Vector3f& position : probeSet.positions)
    {
        positions.insert(positions.end(), {position.x, position.y, position.z});
        // Many rays can hit one cluster, so their terms are summed under its system and cluster.
        // The map also puts the probe's entries in that order.
        std::map<std::pair<uint32_t, uint32_t>, std::array<float, 4>> gathered;
        float faces[kProbeEnvironmentWeights] = {};
        for (int32_t k = 0; k < rays; ++k)
        {
            const Vector3f d = SphereDirection(k, rays);
            // Per unit of radiosity B, arriving radiance is B / pi over a solid angle 4 pi / rays,
            // which gives these irradiance terms.
            const float terms[4] = {1.0f / float(rays), 2.0f * d.x / float(rays), 2.0f * d.y / float(rays),
                                    2.0f * d.z / float(rays)};
            float nearest = std::numeric_limits<float>::infinity();
            bool hit = false;
            bool facing = false;
            uint32_t hitSystem = 0;
            uint32_t hitCluster = 0;
            for (size_t s = 0; s < layout.clusters.size(); ++s)
            {
                for (size_t c = 0; c < layout.clusters[s].size(); ++c)
                {
                    const SceneCluster& cluster = layout.clusters[s][c];
                    // The hit test takes a corner and two full edges, while the cluster stores its
                    // centre and half edges.
                    const Vector3f corner = cluster.centre - cluster.halfU - cluster.halfV;
                    float t = 0.0f;
                    bool front = false;
                    // Passing nearest as the far limit leaves only closer hits, which is why t is
                    // stored without a comparison.
                    if (RayHitsParallelogram(position, d, corner, cluster.halfU * 2.0f, cluster.halfV * 2.0f, 0.0f,
                                             nearest, &t, &front))
                    {
                        nearest = t;
                        hit = true;
                        facing = front;
                        hitSystem = uint32_t(s);
                        hitCluster = uint32_t(c);
                    }
                }
            }
            if (!hit)
            {
                // The environment is reduced to six faces with four terms each, so term 2 of face
                // 3 lands at index 3 * 4 + 2 = 14.
                const int32_t face = MajorFace(d);
                for (int i = 0; i < 4; ++i)
                {
                    faces[face * 4 + i] += terms[i];
                }
            }
            else if (facing)
            {
                std::array<float, 4>& sum = gathered[{hitSystem, hitCluster}];
                for (int i = 0; i < 4; ++i)
                {
                    sum[size_t(i)] += terms[i];
                }
            }
        }
        for (const auto& [key, sum] : gathered)
        {
            entries.push_back({key.first, key.second, {sum[0], sum[1], sum[2], sum[3]}});
        }
        // Stored even when the probe gathered nothing, so that there is one offset more than there
        // are probes.
        offsets.push_back(uint32_t(entries.size()));
        environment.insert(environment.end(), faces, faces + kProbeEnvironmentWeights);
    }
    ProbeSetHeader header{};
    header.probeSet = probeSet.guid;
    header.probeCount = int32_t(probeSet.positions.size());
    header.environmentResolution = settings.environmentResolution;
    header.systemCount = int32_t(systems.size());
    header.entryCount = int32_t(entries.size());
    made.guid = probeSet.guid;
    made.core = KitNew<RadProbeSetCore>();
    if (made.core == nullptr)
    {
        return false;
    }
    std::memcpy(made.core->header, &header, sizeof(header));
    std::vector<uint8_t> systemBytes;
    Append(systemBytes, systems);
    std::vector<uint8_t> positionBytes;
    Append(positionBytes, positions);
    std::vector<uint8_t> offsetBytes;
    Append(offsetBytes, offsets);
    std::vector<uint8_t> entryBytes;
    Append(entryBytes, entries);
    std::vector<uint8_t> environmentBytes;
    Append(environmentBytes, environment);
    // Here the kinds differ from the slots: slots 1, 2 and 3 get kinds 3, 1 and 2. They follow the
    // optional bits noted beside the slot constants, so the two numbers must not be swapped.
    return SetBlock(made.core->blocks[kProbeSystemsBlock], 0, systemBytes) &&
           SetBlock(made.core->blocks[kProbePositionsBlock], 3, positionBytes) &&
           SetBlock(made.core->blocks[kProbeOffsetsBlock], 1, offsetBytes) &&
           SetBlock(made.core->blocks[kProbeEntriesBlock], 2, entryBytes) &&
           SetBlock(made.core->blocks[kProbeEnvironmentBlock], 4, environmentBytes);
}
} // namespace

PrecomputedSystem::PrecomputedSystem(PrecomputedSystem&& other) noexcept
{
    *this = std::move(other);
}

// Swaps ownership, so no object ends up with two owners. What this one held before passes to other
// and is released when other is destroyed, not at once.
PrecomputedSystem& PrecomputedSystem::operator=(PrecomputedSystem&& other) noexcept
{
    if (this != &other)
    {
        std::swap(guid, other.guid);
        std::swap(workspace, other.workspace);
        std::swap(core, other.core);
        std::swap(albedo, other.albedo);
        std::swap(visibility, other.visibility);
    }
    return *this;
}

// The struct is the sole owner of its four objects, so a pointer kept elsewhere dangles after
// this.
PrecomputedSystem::~PrecomputedSystem()
{
    ReleaseInputWorkspace(workspace);
    ReleaseRadSystemCore(core);
    ReleaseTextureAlbedoWorkspaceMaterialData(albedo);
    ReleaseVisibilityData(visibility);
}

PrecomputedProbeSet::PrecomputedProbeSet(PrecomputedProbeSet&& other) noexcept
{
    *this = std::move(other);
}

// Works as for PrecomputedSystem: the old core goes to other and is released with it.
PrecomputedProbeSet& PrecomputedProbeSet::operator=(PrecomputedProbeSet&& other) noexcept
{
    if (this != &other)
    {
        std::swap(guid, other.guid);
        std::swap(core, other.core);
    }
    return *this;
}

PrecomputedProbeSet::~PrecomputedProbeSet()
{
    ReleaseRadProbeSetCore(core);
}

// On false, output is left as it was.
bool Precompute(const PrecomputeScene& scene, const PrecomputeSettings& settings, PrecomputeOutput& output)
{
    SceneLayout layout;
    // The allocator is checked before the costly layout, as the kit objects can't be made without
    // one.
    if (GetAllocator() == nullptr || !BuildSceneLayout(scene, settings, layout))
    {
        return false;
    }
    // Built in a local, so an early return destroys whatever was finished and releases its kit
    // objects.
    PrecomputeOutput made;
    // Sized up front so that results sit at the same index as their systems in the scene.
    made.systems.resize(scene.systems.size());
    for (size_t s = 0; s < scene.systems.size(); ++s)
    {
        if (!MakeSystem(scene, settings, layout, s, made.systems[s]))
        {
            return false;
        }
    }
    made.probeSets.resize(scene.probeSets.size());
    for (size_t p = 0; p < scene.probeSets.size(); ++p)
    {
        if (!MakeProbeSet(scene, settings, layout, scene.probeSets[p], made.probeSets[p]))
        {
            return false;
        }
    }
    output = std::move(made);
    return true;
}
} // namespace VorlaGI
