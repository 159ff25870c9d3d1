/*
 * Bakes what each texel of a cube map sees: one ray per texel leaves the cube map's position, and
 * the nearest cluster it meets in the given systems becomes the texel's record. Arguments and
 * system cores are checked first, texels are then traced into kit vectors, and last the header and
 * two blocks go into a new core. The public entry point wraps this work so that a refused vector
 * allocation comes back as null instead of an exception.
 */
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GIGeometry.h"
#include "Platform/GIKit/PayloadLayout.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace VorlaGI
{
namespace
{
RadCubeMapCore* MakeCubeMapCore(const Guid& guid, int32_t resolution, const Vector3f& position,
                                const RadSystemCore* const* systems, int32_t systemCount, int32_t environmentResolution)
{
    // A null `systems` passes only with a count of 0. A NaN position has to stop here, because it
    // would fail each hit test below and leave a cube map that sees nothing but environment.
    if (GetAllocator() == nullptr || guid.IsZero() || resolution < 1 || resolution > kMaxCubeMapResolution ||
        systemCount < 0 || (systemCount > 0 && systems == nullptr) || environmentResolution < 1 ||
        environmentResolution > kMaxEnvironmentResolution || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z))
    {
        return nullptr;
    }
    KitVector<SystemCoreView> views(static_cast<size_t>(systemCount));
    for (int32_t s = 0; s < systemCount; ++s)
    {
        if (!ValidateRadSystemCore(systems[s], views[size_t(s)]))
        {
            return nullptr;
        }
    }
    const size_t texelCount = size_t(6) * size_t(resolution) * size_t(resolution);
    // Texels start as environment, so a ray that meets no cluster needs no write.
    KitVector<CubeTexelRecord> texels(texelCount, CubeTexelRecord{kEnvironmentSource, 0});
    for (int32_t face = 0; face < 6; ++face)
    {
        for (int32_t row = 0; row < resolution; ++row)
        {
            for (int32_t column = 0; column < resolution; ++column)
            {
                const Vector3f direction = CubeTexelDirection(face, row, column, resolution, nullptr);
                float nearest = std::numeric_limits<float>::infinity();
                // Faces, then rows, then columns: at resolution 4, face 1, row 2, column 3 is (1 *
                // 4 + 2) * 4 + 3 = 27.
                CubeTexelRecord& texel =
                    texels[(size_t(face) * size_t(resolution) + size_t(row)) * size_t(resolution) + size_t(column)];
                for (int32_t s = 0; s < systemCount; ++s)
                {
                    const SystemCoreView& view = views[size_t(s)];
                    for (int32_t c = 0; c < view.header.clusterCount; ++c)
                    {
                        const ClusterRecord& cluster = view.clusters[c];
                        const Vector3f halfU = ToVector(cluster.halfU);
                        const Vector3f halfV = ToVector(cluster.halfV);
                        // A cluster is stored as centre and half edges, while the ray test wants a
                        // corner and full edges, hence the doubling in the call.
                        const Vector3f corner = ToVector(cluster.centre) - halfU - halfV;
                        float t = 0.0f;
                        bool facing = false;
                        // `nearest` is the exclusive upper limit, so only a closer hit gets
                        // through: with hits at 5, 3 and 4 in that order, 5 is stored, 3 replaces
                        // it and 4 is refused. On a tie the first cluster stays.
                        if (RayHitsParallelogram(position, direction, corner, halfU * 2.0f, halfV * 2.0f, 0.0f, nearest,
                                                 &t, &facing))
                        {
                            nearest = t;
                            // A cluster met from behind still hides what lies beyond it, so it
                            // moves `nearest` and marks the texel blocked.
                            texel =
                                facing ? CubeTexelRecord{uint32_t(s), uint32_t(c)} : CubeTexelRecord{kBlockedSource, 0};
                        }
                    }
                }
            }
        }
    }
    // Texel records hold a system's index, so this list must keep the order of `systems`.
    KitVector<Guid> guids(static_cast<size_t>(systemCount));
    for (int32_t s = 0; s < systemCount; ++s)
    {
        guids[size_t(s)] = views[size_t(s)].header.system;
    }
    // Created after the last vector, since nothing would free this raw pointer if a vector
    // allocation threw.
    RadCubeMapCore* core = KitNew<RadCubeMapCore>();
    if (core == nullptr)
    {
        return nullptr;
    }
    CubeMapHeader header{};
    header.cubeMap = guid;
    header.resolution = resolution;
    header.environmentResolution = environmentResolution;
    header.systemCount = systemCount;
    header.position[0] = position.x;
    header.position[1] = position.y;
    header.position[2] = position.z;
    std::memcpy(core->header, &header, sizeof(header));
    if (!SetBlock(core->blocks[kCubeSystemsBlock], 0, guids.data(), guids.size() * sizeof(Guid)) ||
        !SetBlock(core->blocks[kCubeTexelsBlock], 1, texels.data(), texels.size() * sizeof(CubeTexelRecord)))
    {
        ReleaseRadCubeMapCore(core);
        return nullptr;
    }
    return core;
}
} // namespace

RadCubeMapCore* CreateRadCubeMapCore(const Guid& guid, int32_t resolution, const Vector3f& position,
                                     const RadSystemCore* const* systems, int32_t systemCount,
                                     int32_t environmentResolution)
{
    try
    {
        return MakeCubeMapCore(guid, resolution, position, systems, systemCount, environmentResolution);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace VorlaGI
