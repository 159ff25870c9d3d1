/*
 * Generates simple meshes from corner tables and arithmetic. The cube and quad go through
 * BuildBuiltinQuads, which gives each face its own four vertices, while the icosahedron, icosphere
 * and pyramid share vertices between faces and go through BuildVolumeMesh. Both helpers clear the
 * mesh, set positions, add a normal channel, fill it through a raw pointer, then set the triangles
 * and compute bounds. The closed shapes with shared vertices have their winding corrected before
 * they are handed over.
 */
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace
{
// Quads of four corners each, laid counter-clockwise seen from the side the normal faces.
// `uv` gives each face's four corners their texture coordinates.
void BuildBuiltinQuads(Mesh& mesh, const Vector3f* corners, const Vector3f* faceNormals, int faceCount,
                       const Vector2f (&uv)[4])
{
    const uint32_t n = uint32_t(faceCount) * 4;
    mesh.Clear(false);
    mesh.SetVertices(corners, n);
    // The same four coordinates are repeated for every face, so the list has exactly n entries: 24
    // for the cube's six faces.
    dynamic_array<Vector2f> uvs(kMemTempAlloc);
    for (int face = 0; face < faceCount; ++face)
    {
        for (const Vector2f& corner : uv)
        {
            uvs.push_back(corner);
        }
    }
    mesh.SetUv(0, uvs.data(), n);
    // The mask passed is the complete set wanted, and Mesh::ResizeVertices removes whatever is
    // missing from it. The current mask is therefore ORed in to keep positions and texture
    // coordinates.
    mesh.SetVertexCountAndChannels(n, mesh.GetChannelMask() | ChannelBit(kShaderChannelNormal));
    // Fetched only after the channel has been added, since changing the layout can move the data
    // and would leave an earlier pointer stale.
    MeshChannelPointer normals = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    for (uint32_t v = 0; v < n; ++v)
    {
        // Channels may be interleaved, so the step is the channel's stride, not the size of a
        // vector. v / 4 picks the face: vertices 4 to 7 take normal 1.
        std::memcpy(normals.pointer + size_t(v) * normals.stride, &faceNormals[v / 4], sizeof(Vector3f));
    }
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    for (int face = 0; face < faceCount; ++face)
    {
        // Each face becomes two triangles over its own corners: face 2 starts at 8 and gives 8, 9,
        // 10 and 8, 10, 11. With 16-bit indices, faceCount must not exceed 16384.
        const uint16_t base = uint16_t(face * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
        {
            triangles.push_back(uint16_t(base + i));
        }
    }
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles);
    mesh.RecalculateBounds();
}

// Positions, normals along the positions and the triangles, each wound like the cube's faces.
void BuildVolumeMesh(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<uint16_t>& triangles)
{
    // The triangles hold 16-bit indices, so at most 65536 positions can be addressed.
    const uint32_t n = uint32_t(positions.size());
    mesh.Clear(false);
    mesh.SetVertices(positions.data(), n);
    mesh.SetVertexCountAndChannels(n, mesh.GetChannelMask() | ChannelBit(kShaderChannelNormal));
    MeshChannelPointer normals = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    for (uint32_t v = 0; v < n; ++v)
    {
        // The direction from the origin serves as a smooth normal shared by all faces at the
        // vertex. It does not depend on any scaling applied to the positions beforehand.
        const Vector3f& p = positions[v];
        // The pyramid's apex sits at the origin and gets the axis backwards.
        const Vector3f normal = SqrMagnitude(p) > 0.0f ? Normalize(p) : Vector3f(0, 0, -1);
        std::memcpy(normals.pointer + size_t(v) * normals.stride, &normal, sizeof(Vector3f));
    }
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles);
    mesh.RecalculateBounds();
}

// Makes every face's winding point its normal away from the origin.
void OrientOutwards(const std::vector<Vector3f>& positions, std::vector<uint16_t>& triangles)
{
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = positions[triangles[t]];
        const Vector3f& b = positions[triangles[t + 1]];
        const Vector3f& c = positions[triangles[t + 2]];
        const Vector3f normal = Cross(b - a, c - a);
        // The sum of the corners is three times the face centre, and only the sign of the product
        // matters. This works for shapes around the origin; a face whose plane passes through the
        // origin gives 0, which is why the pyramid has its own loop.
        if (Dot(normal, a + b + c) < 0.0f)
        {
            std::swap(triangles[t + 1], triangles[t + 2]);
        }
    }
}

// A unit icosahedron subdivided `levels` times, its vertices on the unit sphere, then scaled so
// that the face nearest the origin lies at distance 1 (a little beyond, against rounding).
void BuildIcosphere(Mesh& mesh, int levels)
{
    // The golden ratio: the twelve corners of an icosahedron are the permutations of (0, ±1, ±t)
    // used below, which are then normalized onto the unit sphere.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3f> positions = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3f& p : positions)
    {
        p = Normalize(p);
    }
    std::vector<uint16_t> triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                       4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                       6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level)
    {
        // Remembers the midpoint of each edge for this level, so that two triangles sharing an
        // edge also share the new vertex. Two levels therefore take the vertex count from 12 to 42
        // to 162 instead of adding duplicates.
        std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;
        auto middle = [&](uint16_t a, uint16_t b)
        {
            // Neighbouring triangles walk a shared edge in opposite directions; ordering the pair
            // makes (5, 11) and (11, 5) the same key.
            const std::pair<uint16_t, uint16_t> key(std::min(a, b), std::max(a, b));
            const auto found = middles.find(key);
            if (found != middles.end())
            {
                return found->second;
            }
            // The midpoint of a chord lies inside the sphere, so it is pushed back out to length
            // 1.
            positions.push_back(Normalize((positions[a] + positions[b]) * 0.5f));
            const uint16_t index = uint16_t(positions.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint16_t> finer;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            const uint16_t a = triangles[i];
            const uint16_t b = triangles[i + 1];
            const uint16_t c = triangles[i + 2];
            const uint16_t ab = middle(a, b);
            const uint16_t bc = middle(b, c);
            const uint16_t ca = middle(c, a);
            // Three corner triangles and the middle one, all wound like the parent. Each level
            // multiplies the faces by four: 20, 80, 320.
            for (uint16_t index : {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca})
            {
                finer.push_back(index);
            }
        }
        triangles = std::move(finer);
    }
    // Must come before the distance search below, which relies on outward normals to get positive
    // distances.
    OrientOutwards(positions, triangles);
    float nearest = 1.0f;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector3f& a = positions[triangles[i]];
        const Vector3f normal = Normalize(Cross(positions[triangles[i + 1]] - a, positions[triangles[i + 2]] - a));
        // A unit normal dotted with any corner is the distance of the face's plane from the
        // origin. The smallest one decides the scale.
        nearest = std::min(nearest, Dot(normal, a));
    }
    // Flat faces cut inside the unit sphere: the plain icosahedron's lie about 0.795 from the
    // origin, so its corners are moved out by about 1.26.
    const float scale = 1.0001f / nearest;
    for (Vector3f& p : positions)
    {
        p = p * scale;
    }
    BuildVolumeMesh(mesh, positions, triangles);
}
} // namespace

void BuildBuiltinIcosahedronMesh(Mesh& mesh)
{
    BuildIcosphere(mesh, 0);
}

void BuildBuiltinIcosphereMesh(Mesh& mesh)
{
    BuildIcosphere(mesh, 2);
}

void BuildBuiltinPyramidMesh(Mesh& mesh)
{
    const std::vector<Vector3f> positions = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
    // The sides face away from the axis and the base along +z.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = positions[triangles[t]];
        const Vector3f& b = positions[triangles[t + 1]];
        const Vector3f& c = positions[triangles[t + 2]];
        // Subtracting the sides' centre height makes one test serve all faces. For 0, 1, 2 the
        // result is (0, -2/3, 0) and the cross product (0, 2, 2); their product is negative, so
        // the triangle is flipped. For a base triangle the z part is 1/3, which selects +z.
        const Vector3f centre = (a + b + c) * (1.0f / 3.0f) - Vector3f(0, 0, 2.0f / 3.0f);
        if (Dot(Cross(b - a, c - a), centre) < 0.0f)
        {
            std::swap(triangles[t + 1], triangles[t + 2]);
        }
    }
    BuildVolumeMesh(mesh, positions, triangles);
}

void BuildBuiltinCubeMesh(Mesh& mesh)
{
    const float h = 0.5f;
    const Vector3f faceNormals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    // Each row is ordered so that the cross product of its first two edges points along the
    // matching entry of faceNormals; rows and normals must stay in the same order.
    const Vector3f corners[24] = {
        {-h, -h, -h}, {-h, h, -h},  {h, h, -h},  {h, -h, -h},  // -Z
        {h, -h, h},   {h, h, h},    {-h, h, h},  {-h, -h, h},  // +Z
        {-h, -h, h},  {-h, h, h},   {-h, h, -h}, {-h, -h, -h}, // -X
        {h, -h, -h},  {h, h, -h},   {h, h, h},   {h, -h, h},   // +X
        {-h, -h, h},  {-h, -h, -h}, {h, -h, -h}, {h, -h, h},   // -Y
        {-h, h, -h},  {-h, h, h},   {h, h, h},   {h, h, -h},   // +Y
    };
    // u grows from a face's first corner to its second and v from the second to the third, so on
    // the -Z face u runs along y.
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    BuildBuiltinQuads(mesh, corners, faceNormals, 6, uv);
}

void BuildBuiltinQuadMesh(Mesh& mesh)
{
    const float h = 0.5f;
    const Vector3f normal[1] = {{0, 0, -1}};
    const Vector3f corners[4] = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    // u follows x and v follows y, so a texture shows upright and unmirrored on the quad.
    const Vector2f uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    BuildBuiltinQuads(mesh, corners, normal, 1, uv);
}
