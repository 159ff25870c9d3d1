#pragma once

#include "Runtime/Navigation/NavMeshData.h"

#include <cstdint>
#include <map>
#include <vector>

// Finds, for a position, the highest baked ground just below it: the height meshes and terrains of
// every registered data set. The lists belong to their data asset and must outlive their entry.
class HeightMeshQuery
{
public:
    HeightMeshQuery() = default;
    HeightMeshQuery(const HeightMeshQuery&) = delete;
    HeightMeshQuery& operator=(const HeightMeshQuery&) = delete;
    virtual ~HeightMeshQuery() = default;

    // The search starts `range` above the position; surfaces are sampled in the square of half
    // side `cellSize` (at least 0.001) around it.
    void setup(float range, float cellSize);

    // A data set with neither height meshes nor heightmaps is not recorded. Height meshes whose
    // indices or node tree would lead outside their arrays are reported once, naming `assetName`
    // and the mesh's index, and left out.
    void registerData(int32_t dataSetId, const HeightMeshList& heightMeshes, const HeightmapList& heightmaps,
                      const char* assetName = "");
    void unregisterData(int32_t dataSetId);

    // True when a surface was found; then only the position's y has changed.
    bool sampleHeight(Vector3f& position) const;

    float GetRange() const { return m_Range; }

    float GetCellSize() const { return m_CellSize; }

    size_t GetDataSetCount() const { return m_DataSets.size(); }

private:
    struct DataSet
    {
        std::vector<const HeightMeshData*> heightMeshes; // the checked ones, in list order
        const HeightmapList* heightmaps = nullptr;
    };

    bool heightFromMeshes(const Vector3f& probe, float& height) const;
    bool heightFromTerrains(const Vector3f& probe, float& height) const;

    std::map<int32_t, DataSet> m_DataSets;
    float m_Range = 0.0f;
    float m_CellSize = 0.001f;
};

// The highest point of triangle abc within the square of half side `cellSize` around the probe's
// x and z; false when the triangle misses the square.
bool clipTriangleToCell(const Vector3f& probe, const Vector3f& a, const Vector3f& b, const Vector3f& c, float cellSize,
                        float& height);

// Keeps the part of the polygon where dot(normal, v) + offset >= 0; answers the new vertex count.
int clipToPlane(const Vector3f* polygon, int count, Vector3f* out, const Vector3f& normal, float offset);
