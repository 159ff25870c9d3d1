#pragma once

// The navigation mesh's shared words and records: status, references, the tile blob's layout and
// the mesh's own records. The blob records are read in place from a tile's bytes, so their sizes
// and offsets are pinned.
#include <cstddef>
#include <cstdint>

namespace VorlaNav
{
// Every mesh operation that can fail answers a status; bit 31 set is a failure, so a caller may
// test it as a signed value below zero.
using NavStatus = uint32_t;

constexpr NavStatus StatusFailed = 0x80000000u;
constexpr NavStatus StatusSucceeded = 0x40000000u;
constexpr NavStatus StatusRunning = 0x20000000u;

constexpr NavStatus DetailBadMagic = 0x1u;
constexpr NavStatus DetailBadVersion = 0x2u;
constexpr NavStatus DetailNoMemory = 0x4u;
constexpr NavStatus DetailBadArgument = 0x8u;
constexpr NavStatus DetailOutputFull = 0x10u;
constexpr NavStatus DetailNodesExhausted = 0x20u;
constexpr NavStatus DetailGoalNotReached = 0x40u;

inline bool statusFailed(NavStatus status)
{
    return (status & StatusFailed) != 0;
}

inline bool statusSucceeded(NavStatus status)
{
    return (status & StatusSucceeded) != 0;
}

// A polygon or off-mesh entry: bits 0-15 index, 16-19 kind (1 off-mesh entry), 20-47 tile index,
// 48-63 salt of the record when the reference was made. 0 is none.
using NavRef = uint64_t;

constexpr int kRefTileBits = 28;
constexpr uint32_t kRefMaxTiles = 1u << kRefTileBits;
constexpr uint32_t kRefMaxEntries = 1u << 16;
constexpr uint32_t kRefMaxPolygons = 1u << 16;

inline NavRef makeTileRef(uint32_t salt, uint32_t tileIndex)
{
    return (NavRef(tileIndex) << 20) | (NavRef(salt & 0xFFFF) << 48);
}

inline NavRef makePolyRef(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex)
{
    return makeTileRef(salt, tileIndex) | NavRef(polyIndex & 0xFFFF);
}

inline NavRef makeConnectionRef(uint32_t salt, uint32_t entryIndex)
{
    return NavRef(entryIndex & 0xFFFF) | 0x10000u | (NavRef(salt & 0xFFFF) << 48);
}

inline uint32_t refIndex(NavRef ref)
{
    return uint32_t(ref & 0xFFFF);
}

inline uint32_t refKind(NavRef ref)
{
    return uint32_t((ref >> 16) & 0xF);
}

inline bool refIsConnection(NavRef ref)
{
    return refKind(ref) == 1;
}

inline uint32_t refTileIndex(NavRef ref)
{
    return uint32_t((ref >> 20) & (kRefMaxTiles - 1));
}

inline uint32_t refSalt(NavRef ref)
{
    return uint32_t(ref >> 48);
}

// The floats a mesh was baked with.
struct NavMeshParams
{
    float tileSize = 0.0f; // world units per side of a square cell
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;
};

constexpr uint32_t kTileMagic = 0x444E4156u;
constexpr int32_t kTileVersion = 16;
constexpr uint32_t kTileMagicSwapped = 0x56414E44u;
constexpr int32_t kTileVersionSwapped = 0x10000000;

// The first 72 bytes of a tile blob. Six arrays follow it directly, in this order: vertices
// (3 floats), polygons, detail meshes, detail vertices (3 floats), detail triangles, bounds nodes.
struct TileBlobHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;        // the cell's world z direction
    int32_t reserved; // not read; carried by rebuilds and swaps
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t boundsNodeCount; // 0: no bounds tree
    float boundsMin[3];
    float boundsMax[3];
    float boundsQuantFactor; // bounds units per world unit
};

constexpr int kMaxPolyVerts = 6;

// A polygon's neighbour word: 0 wall, 1 to 0x7FFF the polygon (word - 1) of the tile,
// kBorderEdge | side an edge on the tile's border side 0, 2, 4 or 6.
constexpr uint16_t kBorderEdge = 0x8000;

struct TilePolygon
{
    uint16_t verts[kMaxPolyVerts];
    uint16_t neighbours[kMaxPolyVerts];
    uint32_t flags; // 1 << area
    uint8_t vertCount;
    uint8_t area;
    uint8_t unused[2];
};

// Record i belongs to polygon i.
struct TileDetailMesh
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

// An index below the polygon's vertex count names a polygon vertex, the others the polygon's
// detail vertices. Two bits an edge mark edges on the polygon's outline (not read here).
struct TileDetailTriangle
{
    uint16_t verts[3];
    uint16_t edgeFlags;
};

// Quantised box; index >= 0 a leaf holding that polygon, < 0 an inner node whose subtree spans
// -index nodes (itself included). Stored depth first.
struct TileBoundsNode
{
    uint16_t qmin[3];
    uint16_t qmax[3];
    int32_t index;
};

static_assert(sizeof(TileBlobHeader) == 72);
static_assert(offsetof(TileBlobHeader, reserved) == 16 && offsetof(TileBlobHeader, polyCount) == 20);
static_assert(offsetof(TileBlobHeader, boundsNodeCount) == 40 && offsetof(TileBlobHeader, boundsMin) == 44);
static_assert(offsetof(TileBlobHeader, boundsMax) == 56 && offsetof(TileBlobHeader, boundsQuantFactor) == 68);
static_assert(sizeof(TilePolygon) == 32);
static_assert(offsetof(TilePolygon, neighbours) == 12 && offsetof(TilePolygon, flags) == 24);
static_assert(offsetof(TilePolygon, vertCount) == 28 && offsetof(TilePolygon, area) == 29);
static_assert(sizeof(TileDetailMesh) == 12 && offsetof(TileDetailMesh, vertCount) == 8);
static_assert(sizeof(TileDetailTriangle) == 8 && offsetof(TileDetailTriangle, edgeFlags) == 6);
static_assert(sizeof(TileBoundsNode) == 16 && offsetof(TileBoundsNode, qmax) == 6);
static_assert(offsetof(TileBoundsNode, index) == 12);

// Links: inside a tile, across tile borders and to off-mesh entries, 16 bytes each.
constexpr uint8_t kLinkInternal = 0xFF;

struct PolygonLink
{
    NavRef target;
    int32_t next;      // next link of the same owner, -1 ends
    uint8_t edge;      // owner's edge, or the off-mesh endpoint 0 or 1
    uint8_t side;      // kLinkInternal, or the border side 0-7
    uint8_t portalMin; // linked part of the edge in 255ths from its first vertex
    uint8_t portalMax;
};

static_assert(sizeof(PolygonLink) == 16);

constexpr int32_t kTileOwnsData = 1;

struct dtMeshTile
{
    int32_t setId;
    uint32_t salt;          // 1 to 65535
    TileBlobHeader* header; // null marks a free record
    int32_t* linkHeads;     // first link per polygon, -1 none
    TilePolygon* polygons;
    float* vertices;
    TileDetailMesh* detailMeshes;
    float* detailVertices;
    TileDetailTriangle* detailTriangles;
    TileBoundsNode* boundsNodes; // null without a tree
    uint8_t* data;
    int32_t dataSize;
    int32_t flags; // kTileOwnsData
    int32_t next;  // lookup chain while live, free list while free
};

// What a caller gives to add an off-mesh entry; 48 bytes.
struct OffMeshEntryParams
{
    float start[3];
    float end[3];
    float radius;
    float costOverride; // -1 none
    uint8_t direction;  // bit 0 bidirectional
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userId;
};

static_assert(sizeof(OffMeshEntryParams) == 48);
static_assert(offsetof(OffMeshEntryParams, direction) == 32 && offsetof(OffMeshEntryParams, flags) == 36);
static_assert(offsetof(OffMeshEntryParams, area) == 40 && offsetof(OffMeshEntryParams, linkType) == 42);
static_assert(offsetof(OffMeshEntryParams, userId) == 44);

constexpr uint8_t kConnectionBidirectional = 1;

struct OffMeshEndpoint
{
    float position[3]; // as given
    float snapped[3];  // nearest point on the attached polygon
    int32_t cellX;
    int32_t cellY;
    uint8_t connected;
};

struct OffMeshEntry
{
    OffMeshEndpoint endpoints[2];
    float radius;
    float costOverride;
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userId;
    int32_t firstLink; // -1 none
    uint32_t salt;     // 1 to 65535
    int32_t next;      // next active entry, or next free record
};

// Records addressed by index, grown through navRealloc. A pointer to a record stays valid only
// until the next take; indices stay valid.
template <typename T>
struct SlotPool
{
    int32_t freeHead = -1;
    int32_t capacity = 0;
    T* records = nullptr;
};

} // namespace VorlaNav
