#pragma once

// What the blocks of the precomputed objects hold, and checked views over them. Every record is
// made of 4-byte fields (Guids of 8-byte words), so records that start a block are aligned. The
// views are made only by the Validate functions, which check every count, index and offset.
#include "Platform/GIKit/PrecomputedData.h"

#include <cstdint>

namespace VorlaGI
{
// The cluster of an albedo texel that belongs to no cluster, and the source of a cube-map texel
// that sees the environment or is blocked.
constexpr uint32_t kNoCluster = 0xFFFFFFFFu;
constexpr uint32_t kEnvironmentSource = 0xFFFFFFFFu;
constexpr uint32_t kBlockedSource = 0xFFFFFFFEu;
// Limits that keep every product of counts far inside 64 bits.
constexpr int32_t kMaxOutputSide = 1 << 14;
constexpr int32_t kMaxEnvironmentResolution = 64;
constexpr int32_t kMaxCubeMapResolution = 256;

struct SystemCoreHeader
{
    Guid system;
    int32_t outputWidth;
    int32_t outputHeight;
    int32_t environmentResolution;
    int32_t clusterCount;
    int32_t transferCount;
    int32_t weightCount;
    // Systems the transfers name; slot 0 is the system itself.
    int32_t systemCount;
    int32_t reserved;
};

struct WorkspaceHeader
{
    Guid system;
};

struct AlbedoHeader
{
    Guid system;
};

struct ProbeSetHeader
{
    Guid probeSet;
    int32_t probeCount;
    int32_t environmentResolution;
    int32_t systemCount;
    int32_t entryCount;
    uint8_t reserved[96];
};

struct CubeMapHeader
{
    Guid cubeMap;
    int32_t resolution;
    int32_t environmentResolution;
    int32_t systemCount;
    float position[3];
    int32_t reserved[2];
};

static_assert(sizeof(SystemCoreHeader) == RadSystemCore::kHeaderSize);
static_assert(sizeof(WorkspaceHeader) == InputWorkspace::kHeaderSize);
static_assert(sizeof(AlbedoHeader) == TextureAlbedoWorkspaceMaterialData::kHeaderSize);
static_assert(sizeof(ProbeSetHeader) == RadProbeSetCore::kHeaderSize);
static_assert(sizeof(CubeMapHeader) == RadCubeMapCore::kHeaderSize);

struct SamplePointRecord
{
    float position[3];
    float normal[3];
    uint32_t cluster;
    // The cosine-weighted share of the hemisphere that sees the environment.
    float skyVisibility;
};

struct DebugPointRecord
{
    float position[3];
    float normal[3];
};

// A cluster is a rectangle: centre +- halfU +- halfV.
struct ClusterRecord
{
    float centre[3];
    float halfU[3];
    float halfV[3];
    float normal[3];
    float area;
    float albedo[3];
    float emission[3];
};

// Light arriving at a cluster from `cluster` of system slot `system`, per unit of its radiosity.
struct TransferRecord
{
    uint32_t system;
    uint32_t cluster;
    float factor;
};

struct TexelRange
{
    uint32_t first;
    uint32_t count;
};

struct TexelWeight
{
    uint32_t cluster;
    float weight;
};

// A probe's evaluation-ready irradiance terms (constant, x, y, z) per unit of a cluster's radiosity.
struct ProbeEntry
{
    uint32_t system;
    uint32_t cluster;
    float weights[4];
};

struct CubeTexelRecord
{
    uint32_t system;
    uint32_t cluster;
};

struct MaterialRecord
{
    Guid key;
    uint32_t first;
    uint32_t count;
};

struct OccluderQuad
{
    float origin[3];
    float edgeU[3];
    float edgeV[3];
};

// The leading counts of blocks that carry their own.
struct CountPrefix
{
    int32_t count;
    int32_t reserved;
};

struct AlbedoDataPrefix
{
    int32_t width;
    int32_t height;
    int32_t materialCount;
    int32_t indexCount;
};

// Block slots of each kind, in file order.
constexpr int kWorkspacePointsBlock = 0;
constexpr int kWorkspaceDebugBlock = 3; // optional bit 2
constexpr int kCorePayloadBlock = 0;
constexpr int kAlbedoPrefixBlock = 0;
constexpr int kAlbedoMaterialBlock = 1;   // optional bit 0
constexpr int kProbeSystemsBlock = 0;     // optional bit 0
constexpr int kProbePositionsBlock = 1;   // optional bit 3
constexpr int kProbeOffsetsBlock = 2;     // optional bit 1
constexpr int kProbeEntriesBlock = 3;     // optional bit 2
constexpr int kProbeEnvironmentBlock = 4; // optional bit 4
constexpr int kCubeSystemsBlock = 0;
constexpr int kCubeTexelsBlock = 1;
// Environment weights per probe: six faces, four terms each.
constexpr int kProbeEnvironmentWeights = 24;

struct InputWorkspaceView
{
    WorkspaceHeader header;
    int32_t pointCount = 0;
    const SamplePointRecord* points = nullptr;
    // Null when the debug block was not read.
    const DebugPointRecord* debugPoints = nullptr;
};

struct SystemCoreView
{
    SystemCoreHeader header;
    const Guid* systems = nullptr;
    const ClusterRecord* clusters = nullptr;
    const uint32_t* transferOffsets = nullptr;
    const TransferRecord* transfers = nullptr;
    const TexelRange* texels = nullptr;
    const TexelWeight* weights = nullptr;
    const uint32_t* albedoClusters = nullptr;
    int32_t albedoWidth = 0;
    int32_t albedoHeight = 0;
};

struct AlbedoDataView
{
    AlbedoHeader header;
    AlbedoDataPrefix prefix;
    const MaterialRecord* materials = nullptr;
    const uint32_t* indices = nullptr;
};

struct ProbeSetView
{
    ProbeSetHeader header;
    const Guid* systems = nullptr;
    const float* positions = nullptr;
    const uint32_t* offsets = nullptr;
    const ProbeEntry* entries = nullptr;
    const float* environment = nullptr;
};

struct CubeMapView
{
    CubeMapHeader header;
    const Guid* systems = nullptr;
    const CubeTexelRecord* texels = nullptr;
};

struct VisibilityView
{
    int32_t quadCount = 0;
    const OccluderQuad* quads = nullptr;
};

// Each answers false, leaving the view unusable, when anything in the object is out of bounds,
// negative, not finite or out of range.
bool ValidateInputWorkspace(const InputWorkspace* object, InputWorkspaceView& view);
bool ValidateRadSystemCore(const RadSystemCore* object, SystemCoreView& view);
bool ValidateTextureAlbedoWorkspaceMaterialData(const TextureAlbedoWorkspaceMaterialData* object, AlbedoDataView& view);
bool ValidateRadProbeSetCore(const RadProbeSetCore* object, ProbeSetView& view);
bool ValidateRadCubeMapCore(const RadCubeMapCore* object, CubeMapView& view);
bool ValidateVisibilityData(const VisibilityData* object, VisibilityView& view);

// Byte sizes of the blocks for given counts (for writers of the layouts).
uint64_t SystemCorePayloadSize(const SystemCoreHeader& header);

// A kit block holding a copy of the bytes; false when refused. Used by the kit and the precompute.
bool SetBlock(DataBlock& block, uint16_t kind, const void* bytes, size_t length);
} // namespace VorlaGI
