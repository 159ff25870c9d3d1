/*
 * Turns a mesh into cooked collision geometry, either a convex hull or a triangle mesh, written to
 * a stream. Cooking needs the physics cooking library first; extraction then checks the mesh,
 * joins its submeshes into one triangle list with 16-bit indices and welds the vertices, and only
 * after that are the vertices transformed and handed to the library. A failure at any stage
 * returns false, and extraction logs the reason against the mesh unless the mesh has no vertices.
 * The extracted arrays are complete only when extraction returns true.
 */
#include "Runtime/Physics3D/CollisionMeshCooking.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Modules/PhysicsHelpers.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"

namespace
{
const char* TopologyName(int32_t topology)
{
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    // The table is indexed by the topology's value, so its order and length must follow the
    // constants up to kMeshTopologyPoints; anything outside gives the fallback text.
    return topology >= 0 && topology <= kMeshTopologyPoints ? kNames[topology] : "Unknown type";
}

void ReportExtractionError(const Mesh& mesh, const EngineString& text)
{
    const EngineString message = text + " " + DescribeMeshForMessage(mesh);
    ErrorStringObject(message.c_str(), mesh.GetInstanceID());
}

// The submesh's indices as stored, or false when its range leaves the index buffer.
bool ReadSubMeshIndices(const Mesh& mesh, uint32_t submesh, dynamic_array<uint16_t>& out)
{
    const SubMesh& sub = mesh.GetSubMesh(submesh);
    // Summed in 64 bits so that a large offset can't wrap: 0xFFFFFFF0 plus 16 indices of 2 bytes
    // would come to 16 in 32 bits and pass the test.
    const uint64_t end = uint64_t(sub.firstByte) + uint64_t(sub.indexCount) * 2;
    if (mesh.GetIndexData() == nullptr || end > uint64_t(mesh.GetIndexCount()) * 2)
    {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(mesh.GetIndexData()) + sub.firstByte;
    out.resize_uninitialized(sub.indexCount);
    for (uint32_t i = 0; i < sub.indexCount; ++i)
    {
        out[i] = ReadMeshIndex(bytes, i);
    }
    return true;
}
} // namespace

EngineString DescribeMeshForMessage(const Mesh& mesh)
{
    // A mesh is an asset: it has no place in a scene hierarchy, and no asset path in a player.
    const EngineString asset = "Mesh asset path \"\"";
    return asset + " " + "Mesh name \"" + mesh.GetName() + "\"";
}

bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
    {
        return false;
    }
    if (!mesh.IsReadable())
    {
        ReportExtractionError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as "
                                    "non-accessible.");
        return false;
    }
    vertices.resize_uninitialized(vertexCount);
    mesh.ExtractPositions(vertices.data());
    indices.clear_dont_free();
    dynamic_array<uint16_t> submeshIndices(kMemTempAlloc);
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const int32_t topology = mesh.GetSubMesh(s).topology;
        if (mesh.GetSubMeshIndexData(s) == nullptr || !ReadSubMeshIndices(mesh, s, submeshIndices))
        {
            ReportExtractionError(mesh, FormatString("Failed getting triangles. Submesh %u has no indices.", s));
            return false;
        }
        if (topology != kMeshTopologyTriangles && topology != kMeshTopologyTriangleStrip)
        {
            EngineString text = FormatString(
                "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use "
                "either \"%s\" or \"%s\".",
                s, TopologyName(topology), "TriangleStrip", "Triangles");
            if (topology == kMeshTopologyQuads)
            {
                text += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            }
            ReportExtractionError(mesh, text);
            return false;
        }
        for (uint16_t index : submeshIndices)
        {
            // With 100 vertices the indices 0 to 99 are accepted. One bad index fails the whole
            // mesh, since the later steps use the indices to look up vertices.
            if (index >= vertexCount)
            {
                ReportExtractionError(
                    mesh,
                    FormatString(
                        "Failed to extract collision data: Submesh %u has an index at or beyond the vertex count.", s));
                return false;
            }
        }
        if (topology == kMeshTopologyTriangles)
        {
            // Integer division drops an incomplete last triangle: 8 indices give 8 / 3 * 3 = 6.
            // The submesh thus adds a multiple of three.
            indices.insert(indices.end(), submeshIndices.begin(),
                           submeshIndices.begin() + submeshIndices.size() / 3 * 3);
        }
        else
        {
            AppendStripAsTriangles(submeshIndices.data(), uint32_t(submeshIndices.size()), indices);
        }
    }
    // Runs after the last submesh, on the joined list, and may shorten the vertex array, so later
    // code takes its counts from the arrays and not from the mesh.
    WeldVertices(vertices, indices, remap);
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags,
                       VorlaPhys::OutputStream& stream)
{
    VorlaPhys::Cooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
    {
        return false;
    }
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, indices, remap))
    {
        return false;
    }
    // Any nonzero flags apply the matrix, and bit 4 also flips the normals further down for a
    // triangle mesh: flags 1 transforms, 5 does both, 0 ignores the matrix.
    if (flags != 0)
    {
        for (Vector3f& vertex : vertices)
        {
            vertex = matrix.MultiplyVector3(vertex);
        }
    }
    if (convex)
    {
        VorlaPhys::ConvexMeshDesc desc;
        // Points at the local array without copying, so `vertices` has to live until cooking
        // returns. The indices are not used here, as the hull is computed from the points alone.
        desc.points = vertices.data();
        desc.pointCount = uint32_t(vertices.size());
        desc.flags = VorlaPhys::ConvexFlag::eCOMPUTE_CONVEX;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, stream);
    }
    VorlaPhys::TriangleMeshDesc desc;
    desc.points = vertices.data();
    desc.pointCount = uint32_t(vertices.size());
    desc.triangles16 = indices.data();
    desc.triangleCount = uint32_t(indices.size() / 3);
    // e16_BIT_INDICES has to agree with the 16-bit element type of `indices`.
    desc.flags = VorlaPhys::MeshFlags(VorlaPhys::MeshFlag::e16_BIT_INDICES |
                                      ((flags & 4u) != 0 ? VorlaPhys::MeshFlag::eFLIPNORMALS : 0));
    desc.convexEdgeThreshold = 0.001f;
    return cooking->cookTriangleMesh(desc, stream);
}
