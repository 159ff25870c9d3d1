#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <cstring>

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
    dynamic_array<Vector2f> uvs(kMemTempAlloc);
    for (int face = 0; face < faceCount; ++face)
    {
        for (const Vector2f& corner : uv)
        {
            uvs.push_back(corner);
        }
    }
    mesh.SetUv(0, uvs.data(), n);
    mesh.SetVertexCountAndChannels(n, mesh.GetChannelMask() | ChannelBit(kShaderChannelNormal));
    MeshChannelPointer normals = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    for (uint32_t v = 0; v < n; ++v)
    {
        std::memcpy(normals.pointer + size_t(v) * normals.stride, &faceNormals[v / 4], sizeof(Vector3f));
    }
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    for (int face = 0; face < faceCount; ++face)
    {
        const uint16_t base = uint16_t(face * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
        {
            triangles.push_back(uint16_t(base + i));
        }
    }
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles);
    mesh.RecalculateBounds();
}
} // namespace

void BuildBuiltinCubeMesh(Mesh& mesh)
{
    const float h = 0.5f;
    const Vector3f faceNormals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    const Vector3f corners[24] = {
        {-h, -h, -h}, {-h, h, -h},  {h, h, -h},  {h, -h, -h},  // -Z
        {h, -h, h},   {h, h, h},    {-h, h, h},  {-h, -h, h},  // +Z
        {-h, -h, h},  {-h, h, h},   {-h, h, -h}, {-h, -h, -h}, // -X
        {h, -h, -h},  {h, h, -h},   {h, h, h},   {h, -h, h},   // +X
        {-h, -h, h},  {-h, -h, -h}, {h, -h, -h}, {h, -h, h},   // -Y
        {-h, h, -h},  {-h, h, h},   {h, h, h},   {h, h, -h},   // +Y
    };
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
