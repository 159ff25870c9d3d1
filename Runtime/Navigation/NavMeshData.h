#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

// One baked tile blob as the navigation mesh reads it in place; may be empty.
struct NavMeshTileData
{
    // Declared so that an element made with {} uses the array's explicit constructor.
    NavMeshTileData() {}

    dynamic_array<uint8_t> m_MeshData;

    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "NavMeshTileData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// A terrain the mesh was baked over, placed at `position`.
struct HeightmapData
{
    Vector3f position;
    PPtr<Object> terrainData;

    static constexpr size_t kMinimumSerializedSize = 24;

    static const char* GetTypeString() { return "HeightmapData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// A node of a height mesh's box tree, stored depth first: i >= 0 a leaf holding triangles i to
// i + n - 1; i < 0 an inner node whose subtree spans -i nodes, itself included.
struct HeightMeshBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t i = 0;
    int32_t n = 0;

    static constexpr size_t kMinimumSerializedSize = 32;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// Baked walkable ground: three indices per triangle.
struct HeightMeshData
{
    HeightMeshData() {}

    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_Indices;
    dynamic_array<HeightMeshBVNode> m_Nodes;
    AABB m_Bounds;

    static constexpr size_t kMinimumSerializedSize = 40;

    static const char* GetTypeString() { return "HeightMeshData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// An off-mesh link the bake made; becomes one off-mesh entry with flags 1 << area.
struct AutoOffMeshLinkData
{
    Vector3f m_Start;
    Vector3f m_End;
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0;
    uint8_t m_LinkDirection = 0; // bit 0 bidirectional

    static constexpr size_t kMinimumSerializedSize = 32;

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

template <class T>
using NavDataVector = std::vector<T, stl_allocator<T, kMemAI, 16>>;

using NavMeshTileList = NavDataVector<NavMeshTileData>;
using HeightmapList = dynamic_array<HeightmapData>;
using HeightMeshList = NavDataVector<HeightMeshData>;
using AutoOffMeshLinkList = NavDataVector<AutoOffMeshLinkData>;

// A scene's baked navigation asset. Passive: the scene's navigation settings hand it to the
// navigation manager, which reads its tiles and height data in place, so it withdraws itself from
// the manager before it is deleted.
class NavMeshData final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 238;

    explicit NavMeshData(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    VorlaNav::NavMeshParams m_NavMeshParams;
    NavMeshTileList m_NavMeshTiles;
    HeightmapList m_Heightmaps;
    HeightMeshList m_HeightMeshes;
    AutoOffMeshLinkList m_OffMeshLinks;

protected:
    ~NavMeshData() override = default;
};

VORLA_PPTR_TYPE_STRING(NavMeshData, "NavMeshData")

inline constexpr const char* kNavMeshHeaderSwapError = "!dtNavMeshHeaderSwapEndian (&data[0])";
inline constexpr const char* kNavMeshDataSwapError = "!dtNavMeshDataSwapEndian (&data[0], data.size ())";
