/*
 * Finds the ground height under a position from registered height meshes and terrain heightmaps,
 * taking the highest surface that lies below the position raised by a set range. Registration
 * checks each height mesh once, so the sampling walk can index its arrays without further tests.
 * Meshes are searched through their bounding volume nodes and each candidate triangle is clipped
 * to a square cell around the probe, while terrains are sampled through the terrain manager. Data
 * sets hold pointers into the caller's lists, so those lists must stay alive and unmoved until the
 * set is unregistered or replaced.
 */
#include "Runtime/Navigation/HeightMeshQuery.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kMinimumCellSize = 0.001f;
// Marks that nothing has been found yet, and as a lower bound it rules out no box.
constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();

// The cell reaches cellSize to each side of the probe, and touching counts as overlap. The caller
// passes the best height so far as bottom, so a box lying wholly below it is skipped: nothing
// inside could raise the result.
bool BoxOverlaps(const Vector3f& min, const Vector3f& max, const Vector3f& probe, float cellSize, float bottom)
{
    return min.x <= probe.x + cellSize && max.x >= probe.x - cellSize && min.z <= probe.z + cellSize &&
           max.z >= probe.z - cellSize && min.y <= probe.y && max.y >= bottom;
}

// Every index names a vertex, and every node keeps the walk and its leaves inside their arrays.
bool HeightMeshIsSound(const HeightMeshData& mesh)
{
    const size_t vertexCount = mesh.m_Vertices.size();
    if (mesh.m_Indices.size() % 3 != 0)
    {
        return false;
    }
    for (int32_t index : mesh.m_Indices)
    {
        if (index < 0 || size_t(index) >= vertexCount)
        {
            return false;
        }
    }
    const int64_t triangleCount = int64_t(mesh.m_Indices.size() / 3);
    const int64_t nodeCount = int64_t(mesh.m_Nodes.size());
    for (int64_t k = 0; k < nodeCount; ++k)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[size_t(k)];
        // A node with i >= 0 is a leaf holding n triangles from i on. The sum is made in 64 bits
        // so that large values cannot wrap past the check.
        if (node.i >= 0)
        {
            if (node.n < 0 || int64_t(node.i) + node.n > triangleCount)
            {
                return false;
            }
        }
        else if (k - int64_t(node.i) > nodeCount)
        {
            // For an inner node, -i is the distance to jump when its box is missed. With 10 nodes,
            // node 4 may hold -6, which lands on 10 and ends the walk, but -7 is rejected. A jump
            // is at least 1, so the walk always moves forward.
            return false;
        }
    }
    return true;
}

void TestTriangle(const HeightMeshData& mesh, int64_t triangle, const Vector3f& probe, float cellSize, float& best)
{
    const int32_t* corners = &mesh.m_Indices[size_t(triangle * 3)];
    float height = 0.0f;
    // The clip comes first because it sets height only on a hit. Both comparisons are strict, so a
    // surface level with the probe is ignored.
    if (clipTriangleToCell(probe, mesh.m_Vertices[size_t(corners[0])], mesh.m_Vertices[size_t(corners[1])],
                           mesh.m_Vertices[size_t(corners[2])], cellSize, height) &&
        height > best && height < probe.y)
    {
        best = height;
    }
}
} // namespace

void HeightMeshQuery::setup(float range, float cellSize)
{
    m_Range = range;
    // Zero, negative and NaN sizes all fail the comparison and fall back to the minimum, so the
    // cell keeps some width.
    m_CellSize = cellSize > kMinimumCellSize ? cellSize : kMinimumCellSize;
}

void HeightMeshQuery::registerData(int32_t dataSetId, const HeightMeshList& heightMeshes,
                                   const HeightmapList& heightmaps, const char* assetName)
{
    if (heightMeshes.empty() && heightmaps.empty())
    {
        return;
    }
    DataSet dataSet;
    dataSet.heightmaps = &heightmaps;
    for (size_t i = 0; i < heightMeshes.size(); ++i)
    {
        if (HeightMeshIsSound(heightMeshes[i]))
        {
            dataSet.heightMeshes.push_back(&heightMeshes[i]);
        }
        else
        {
            ErrorString(FormatString("NavMesh data '%s': height mesh %zu is damaged and is left out.",
                                     assetName != nullptr ? assetName : "", i)
                            .c_str());
        }
    }
    // Replaces a set already held under this id. Damaged meshes do not stop the sound ones or the
    // heightmaps from being registered.
    m_DataSets[dataSetId] = std::move(dataSet);
}

void HeightMeshQuery::unregisterData(int32_t dataSetId)
{
    m_DataSets.erase(dataSetId);
}

bool HeightMeshQuery::sampleHeight(Vector3f& position) const
{
    if (m_DataSets.empty())
    {
        return false;
    }
    // The search starts above the position, so ground slightly higher than it is still found.
    // There is no limit downwards.
    const float top = position.y + m_Range;
    const Vector3f probe(position.x, top, position.z);
    float meshHeight = 0.0f;
    float terrainHeight = 0.0f;
    const bool fromMesh = heightFromMeshes(probe, meshHeight);
    const bool fromTerrain = heightFromTerrains(probe, terrainHeight);
    if (fromMesh && fromTerrain)
    {
        // Both heights lie below top, so the nearer one is the higher. With top at 3, a mesh at
        // 1.5 and a terrain at 2.5, the distances are 1.5 and 0.5 and the terrain wins.
        position.y = std::fabs(top - meshHeight) < std::fabs(top - terrainHeight) ? meshHeight : terrainHeight;
    }
    else if (fromMesh)
    {
        position.y = meshHeight;
    }
    else if (fromTerrain)
    {
        position.y = terrainHeight;
    }
    else
    {
        return false;
    }
    return true;
}

bool HeightMeshQuery::heightFromMeshes(const Vector3f& probe, float& height) const
{
    // Shared by all sets and meshes, so a hit in one narrows the search in those that follow.
    float best = kNegativeInfinity;
    for (const auto& [id, dataSet] : m_DataSets)
    {
        for (const HeightMeshData* mesh : dataSet.heightMeshes)
        {
            const Vector3f boundsMin = mesh->m_Bounds.m_Center - mesh->m_Bounds.m_Extent;
            const Vector3f boundsMax = mesh->m_Bounds.m_Center + mesh->m_Bounds.m_Extent;
            if (!BoxOverlaps(boundsMin, boundsMax, probe, m_CellSize, best))
            {
                continue;
            }
            const int64_t nodeCount = int64_t(mesh->m_Nodes.size());
            // A mesh without nodes has no tree to walk, so each of its triangles is tested.
            if (nodeCount == 0)
            {
                const int64_t triangleCount = int64_t(mesh->m_Indices.size() / 3);
                for (int64_t t = 0; t < triangleCount; ++t)
                {
                    TestTriangle(*mesh, t, probe, m_CellSize, best);
                }
                continue;
            }
            int64_t k = 0;
            while (k < nodeCount)
            {
                const HeightMeshBVNode& node = mesh->m_Nodes[size_t(k)];
                const bool overlaps = BoxOverlaps(node.min, node.max, probe, m_CellSize, best);
                const bool leaf = node.i >= 0;
                if (leaf && overlaps)
                {
                    for (int64_t t = node.i; t < int64_t(node.i) + node.n; ++t)
                    {
                        TestTriangle(*mesh, t, probe, m_CellSize, best);
                    }
                }
                // Nodes are stored with children after their parent, so no stack is needed: a hit
                // or a leaf goes on to the next node, and a missed inner node skips its subtree. A
                // miss at node 2 with i = -5 continues at node 7.
                k += (overlaps || leaf) ? 1 : -int64_t(node.i);
            }
        }
    }
    if (best == kNegativeInfinity)
    {
        return false;
    }
    height = best;
    return true;
}

bool HeightMeshQuery::heightFromTerrains(const Vector3f& probe, float& height) const
{
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains == nullptr)
    {
        return false;
    }
    float best = kNegativeInfinity;
    for (const auto& [id, dataSet] : m_DataSets)
    {
        for (const HeightmapData& record : *dataSet.heightmaps)
        {
            // Looked up by id on each sample, so no pointer to the terrain object is kept between
            // calls.
            const Object* terrainData = FindLoadedObject(record.terrainData.GetInstanceID());
            float sampled = 0.0f;
            if (terrains->SampleTerrainHeight(terrainData, record.position, probe, sampled) && sampled > best &&
                sampled < probe.y)
            {
                best = sampled;
            }
        }
    }
    if (best == kNegativeInfinity)
    {
        return false;
    }
    height = best;
    return true;
}

// Keeps the part of the polygon where the distance is zero or more. The output must be a separate
// array with room for twice the input count, as an edge can write both a crossing and a corner.
int clipToPlane(const Vector3f* polygon, int count, Vector3f* out, const Vector3f& normal, float offset)
{
    auto distance = [&](const Vector3f& v)
    {
        return normal.x * v.x + normal.y * v.y + normal.z * v.z + offset;
    };
    int written = 0;
    for (int i = 0, j = count - 1; i < count; j = i, ++i)
    {
        const float di = distance(polygon[i]);
        const float dj = distance(polygon[j]);
        if ((dj >= 0.0f) != (di >= 0.0f))
        {
            // One distance is negative and the other is not, so the divisor is not zero. With dj =
            // -1 and di = 3, s is 0.25, a quarter of the way from j to i.
            const float s = dj / (dj - di);
            out[written++] = polygon[j] + (polygon[i] - polygon[j]) * s;
        }
        if (di >= 0.0f)
        {
            out[written++] = polygon[i];
        }
    }
    return written;
}

// Gives the highest point of the triangle inside the cell, not the height at its centre. On a
// slope rising 1 per unit of x, a probe at x = 2 with a cell size of 0.5 can yield the height at
// 2.5. On a miss, height is left untouched.
bool clipTriangleToCell(const Vector3f& probe, const Vector3f& a, const Vector3f& b, const Vector3f& c, float cellSize,
                        float& height)
{
    // A convex polygon gains at most one vertex a plane (7 after four), but rounding can make the
    // clipped outline cross a plane more often; each plane at most doubles the count.
    constexpr int kCapacity = 3 << 4;
    Vector3f first[kCapacity] = {a, b, c};
    Vector3f second[kCapacity];

    // The normals point into the cell. For a probe at x = 2 and a cell size of 0.5, the first two
    // planes keep x >= 1.5 and x <= 2.5.
    const struct
    {
        Vector3f normal;
        float offset;
    } planes[] = {
        {Vector3f(1, 0, 0), -(probe.x - cellSize)},
        {Vector3f(-1, 0, 0), probe.x + cellSize},
        {Vector3f(0, 0, 1), -(probe.z - cellSize)},
        {Vector3f(0, 0, -1), probe.z + cellSize},
    };

    Vector3f* in = first;
    Vector3f* out = second;
    int count = 3;
    for (const auto& plane : planes)
    {
        count = clipToPlane(in, count, out, plane.normal, plane.offset);
        if (count < 3)
        {
            return false;
        }
        // The output of one plane is the input of the next, so after the loop the final outline is
        // in the array that in points to.
        std::swap(in, out);
    }
    // The outline is flat and straight-edged, so its highest point is one of its corners.
    float highest = in[0].y;
    for (int i = 1; i < count; ++i)
    {
        highest = std::max(highest, in[i].y);
    }
    height = highest;
    return true;
}
