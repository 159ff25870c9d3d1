#pragma once

// Small scenes the kit's tests and its fuzz seeds are made from.
#include "Platform/GIKit/Precompute.h"

namespace VorlaGI
{
inline Guid TestGuid(uint64_t value)
{
    return Guid::FromWords(value, 0x5a5a000000000000ull | value);
}

// A quad from its corner and edges, lit side along cross(edgeU, edgeV).
inline PrecomputeQuad MakeQuad(const Vector3f& origin, const Vector3f& edgeU, const Vector3f& edgeV, float albedo,
                               int32_t clustersPerSide = 1, int32_t texels = 2)
{
    PrecomputeQuad quad;
    quad.origin = origin;
    quad.edgeU = edgeU;
    quad.edgeV = edgeV;
    quad.albedo = Vector3f(albedo, albedo, albedo);
    quad.clustersU = clustersPerSide;
    quad.clustersV = clustersPerSide;
    quad.outputWidth = texels;
    quad.outputHeight = texels;
    return quad;
}

// A unit floor at y = 0, lit side up.
inline PrecomputeQuad FloorQuad(float albedo, int32_t clustersPerSide = 1, int32_t texels = 2)
{
    return MakeQuad(Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), albedo, clustersPerSide, texels);
}

// A closed unit box seen from inside: the floor and walls in one system, the ceiling in another.
// `emission` lights the floor.
inline PrecomputeScene BoxRoomScene(float albedo, float emission, int32_t clustersPerSide)
{
    const int32_t n = clustersPerSide;
    const int32_t texels = 2 * n;
    PrecomputeSystem walls;
    walls.guid = TestGuid(1);
    PrecomputeQuad floor = FloorQuad(albedo, n, texels);
    floor.emission = Vector3f(emission, emission, emission);
    floor.material = TestGuid(101);
    walls.quads.push_back(floor);
    // x = 0 facing +x, x = 1 facing -x, z = 0 facing +z, z = 1 facing -z.
    walls.quads.push_back(MakeQuad(Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), albedo, n, texels));
    walls.quads.push_back(MakeQuad(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0), albedo, n, texels));
    walls.quads.push_back(MakeQuad(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), albedo, n, texels));
    walls.quads.push_back(MakeQuad(Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), albedo, n, texels));
    for (size_t q = 1; q < walls.quads.size(); ++q)
    {
        walls.quads[q].material = TestGuid(102);
    }
    PrecomputeSystem ceiling;
    ceiling.guid = TestGuid(2);
    ceiling.quads.push_back(MakeQuad(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), albedo, n, texels));
    ceiling.quads[0].material = TestGuid(103);
    PrecomputeScene scene;
    scene.systems.push_back(walls);
    scene.systems.push_back(ceiling);
    PrecomputeProbeSet probes;
    probes.guid = TestGuid(50);
    probes.positions = {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.25f, 0.75f, 0.3f)};
    scene.probeSets.push_back(probes);
    return scene;
}
} // namespace VorlaGI
