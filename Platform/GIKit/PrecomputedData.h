#pragma once

// The kit's precomputed objects. Each is a fixed header and a run of data blocks, as its file
// holds them: a 32-bit magic, a 32-bit version, the header, then the blocks in a fixed order,
// each two 16-bit values, a signed 32-bit length and that many bytes. What a block holds is the
// kit's (PayloadLayout.h). Objects read from outside are checked whole before the kit uses them.
#include "Platform/GIKit/GIGuid.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

namespace VorlaGI
{
class IStream;

constexpr uint32_t kPrecomputedMagic = 0xAD105174u;
// The platform index the kit's writers record in the second value of an object's first block.
constexpr uint16_t kPlatformIndex = 5;

struct DataBlock
{
    uint16_t kind = 0;
    uint16_t platform = 0;
    int32_t length = 0;
    // Null for an empty block and for an optional block that was skipped.
    void* data = nullptr;
};

// Sample points of one system: position, normal and cluster of each; optional block 2 holds the
// debug points.
struct InputWorkspace
{
    static constexpr uint32_t kVersion = 15;
    static constexpr int kHeaderSize = 16;
    static constexpr int kBlockCount = 6;
    uint8_t header[kHeaderSize];
    DataBlock blocks[kBlockCount];
};

// One system's solver data: output size, clusters, sparse transfers, output texel weights.
struct RadSystemCore
{
    static constexpr uint32_t kVersion = 32;
    static constexpr int kHeaderSize = 48;
    static constexpr int kBlockCount = 3;
    uint8_t header[kHeaderSize];
    DataBlock blocks[kBlockCount];
};

// The albedo texels of one system by material, for material updates.
struct TextureAlbedoWorkspaceMaterialData
{
    static constexpr uint32_t kVersion = 3;
    static constexpr int kHeaderSize = 16;
    static constexpr int kBlockCount = 2;
    uint8_t header[kHeaderSize];
    DataBlock blocks[kBlockCount];
};

// Probe positions and probe-to-cluster weights.
struct RadProbeSetCore
{
    static constexpr uint32_t kVersion = 27;
    static constexpr int kHeaderSize = 128;
    static constexpr int kBlockCount = 5;
    uint8_t header[kHeaderSize];
    DataBlock blocks[kBlockCount];
};

// Cube-map texels as cluster weights, made by the kit for a resolution and a position.
struct RadCubeMapCore
{
    static constexpr int kHeaderSize = 48;
    static constexpr int kBlockCount = 2;
    uint8_t header[kHeaderSize];
    DataBlock blocks[kBlockCount];
};

// Occluder quads for the shadow rays of direct light: one block, its length first.
struct VisibilityData
{
    int32_t length = 0;
    int32_t reserved[3] = {};

    // `length` bytes follow at the next 16-byte boundary.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};

static_assert(sizeof(VisibilityData) == 16);

// Readers: null on a wrong magic or version, a short stream or a refused block, with nothing left
// allocated. `mask` asks for optional blocks by bit; the others are skipped.
InputWorkspace* ReadInputWorkspace(IStream& stream, uint32_t mask);
RadSystemCore* ReadRadSystemCore(IStream& stream, uint32_t mask);
TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(IStream& stream, uint32_t mask);
RadProbeSetCore* ReadRadProbeSetCore(IStream& stream, uint32_t mask);
// A signed 32-bit length and that many bytes, no magic.
VisibilityData* ReadVisibilityData(IStream& stream);
// A visibility block over a copy of the given bytes.
VisibilityData* CreateVisibilityData(const void* bytes, int32_t length);

// Writers: false when the stream refused a transfer.
bool WriteInputWorkspace(IStream& stream, const InputWorkspace& object);
bool WriteRadSystemCore(IStream& stream, const RadSystemCore& object);
bool WriteTextureAlbedoWorkspaceMaterialData(IStream& stream, const TextureAlbedoWorkspaceMaterialData& object);
bool WriteRadProbeSetCore(IStream& stream, const RadProbeSetCore& object);
bool WriteVisibilityData(IStream& stream, const VisibilityData& object);

// Each frees the object's blocks, then the object, through the allocator; null does nothing.
void ReleaseInputWorkspace(InputWorkspace* object);
void ReleaseRadSystemCore(RadSystemCore* object);
void ReleaseTextureAlbedoWorkspaceMaterialData(TextureAlbedoWorkspaceMaterialData* object);
void ReleaseRadProbeSetCore(RadProbeSetCore* object);
void ReleaseRadCubeMapCore(RadCubeMapCore* object);
void ReleaseVisibilityData(VisibilityData* object);

// Whole-object checks: every count, index, offset and length, and every weight finite.
bool ValidateInputWorkspace(const InputWorkspace* object);
bool ValidateRadSystemCore(const RadSystemCore* object);
bool ValidateTextureAlbedoWorkspaceMaterialData(const TextureAlbedoWorkspaceMaterialData* object);
bool ValidateRadProbeSetCore(const RadProbeSetCore* object);
bool ValidateRadCubeMapCore(const RadCubeMapCore* object);
bool ValidateVisibilityData(const VisibilityData* object);

// The object's name (the first 16 bytes of its header); zero for null.
Guid GetSystemGuid(const RadSystemCore* core);
Guid GetProbeSetGuid(const RadProbeSetCore* core);
Guid GetCubeMapGuid(const RadCubeMapCore* core);
// The side of the environment cube the object was made for; -1 when the header is unusable.
int32_t GetEnvironmentResolution(const RadSystemCore* core);
int32_t GetEnvironmentResolution(const RadProbeSetCore* core);
int32_t GetEnvironmentResolution(const RadCubeMapCore* core);
// The output size recorded in the core; false when the header is unusable.
bool GetOutputSize(const RadSystemCore* core, int32_t* width, int32_t* height);
int32_t GetNumberOfProbes(const RadProbeSetCore* core);

// The albedo and emission textures' size: half the output width and height of the core.
bool GetTextureAlbedoSize(const RadSystemCore* core, int32_t* width, int32_t* height);
// -1 when the workspace is unusable.
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);

struct InputWorkspaceDebugPoint
{
    Vector3f position;
    Vector3f normal;
    int32_t cluster = -1;
};

struct InputWorkspaceLitDebugPoint
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAf lighting;
};

// The point from the debug block (optional block 2); false without it or past its points.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint* point);
// The point with its lighting from a buffer filled by the copy-input-lighting command (four
// floats per point, as many points as the workspace holds).
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const float* inputLighting, int32_t index,
                                    InputWorkspaceLitDebugPoint* point);

// A window into a material's texel list; {-1, -1} is all of it.
struct TexelWindow
{
    int32_t first = -1;
    int32_t count = -1;
};

// Bytes of the scratch memory UpdateMaterialInAlbedoTextures needs; 0 for unusable data.
int32_t CalcMaterialGuidsLookupWorkspaceSize(const TextureAlbedoWorkspaceMaterialData* data);

// Writes one material's colours into the RGBA8 albedo and RGBM emission textures of a system
// (width x height, either may be null). A scale vector (s0, s1, s2, range) multiplies red, green
// and blue by s / range; emission is RGBM encoded with that range. The transparency colour has no
// effect on opaque albedo but must be finite. False for unusable data, a size that differs from
// the data's, an unknown material or a window past the material's texels.
bool UpdateMaterialInAlbedoTextures(const TextureAlbedoWorkspaceMaterialData* data, uint32_t* albedo,
                                    uint32_t* emission, int32_t width, int32_t height, const Guid& material,
                                    TexelWindow albedoWindow, TexelWindow emissionWindow, const Vector4f& albedoScale,
                                    const ColorRGBAf& albedoColour, const ColorRGBAf& emissionColour,
                                    const ColorRGBAf& transparency, const Vector4f& emissionScale, void* workspace);
} // namespace VorlaGI

namespace VorlaGI
{
// A cube map's core for a resolution and a position among the given systems: each texel sees the
// nearest cluster facing it, the environment, or the back of a surface. Null for unusable cores,
// a resolution outside 1..256, or without an allocator.
RadCubeMapCore* CreateRadCubeMapCore(const Guid& guid, int32_t resolution, const Vector3f& position,
                                     const RadSystemCore* const* systems, int32_t systemCount,
                                     int32_t environmentResolution);
} // namespace VorlaGI
