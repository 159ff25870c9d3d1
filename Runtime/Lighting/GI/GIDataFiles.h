#pragma once

// The GI data files of a scene: one set per GI system and per light-probe set, named after the
// Hash128 of what they belong to and a three-letter kind, and the loaders that read each kind.
// Every loader reports what stops it and leaves its out-pointer null; on success the caller owns
// the object (kit objects are released through the kit, chart maps with GIImage::Destroy).
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Utilities/Hash128.h"

#include <cstdint>
#include <functional>

class FileAccessor;
struct GIImage;

namespace VorlaGI
{
class IStream;
struct InputWorkspace;
struct RadSystemCore;
struct RadProbeSetCore;
struct TextureAlbedoWorkspaceMaterialData;
struct VisibilityData;
} // namespace VorlaGI

// The kinds of file.
constexpr const char* kGIProbeSetCoreKind = "rpc";
constexpr const char* kGISystemCoreKind = "rsc";
constexpr const char* kGIInputWorkspaceKind = "iws";
constexpr const char* kGIAlbedoMaterialKind = "taw";
constexpr const char* kGIVisibilityKind = "vis";
constexpr const char* kGINormalTextureKind = "rnt";
constexpr const char* kGIChartMapKind = "ecm";

// The platform index of the running platform.
constexpr int32_t kGIRunningPlatform = -1;

// The suffix of a platform index: -1 is this platform ("neo"); unknown indices give "nil".
const char* GetGIPlatformSuffix(int32_t platformIndex);
// The platform an object was made for, from the second value of its first block; "ref" for null.
const char* GetGIPlatformSuffix(const VorlaGI::InputWorkspace* workspace);
const char* GetGIPlatformSuffix(const VorlaGI::RadSystemCore* core);
const char* GetGIPlatformSuffix(const VorlaGI::RadProbeSetCore* core);

// The kind as it appears in the file name: "rpc", "rsc" and "iws" depend on the processor and
// receive "." and the platform suffix; the others are unchanged.
EngineString GetGIFileKind(const char* kind, int32_t platformIndex);
// "<first two digits>/<32 digits>.<kind>", the digits lowercase hex of the hash's bytes in order.
EngineString GetGIFileName(const Hash128& hash, const char* fileKind);
// The two folders a base folder is searched in: the base folder itself and, for one under
// "archive:/", the "Lightmaps" folder two levels up. Answers the number of folders (0 for a base
// folder that climbs out with ".."), written to `folders`.
int GetGIFileFolders(const char* baseFolder, EngineString folders[2]);
// Opens the file for reading in the base folder, else in its "Lightmaps" fall-back. Reports
// "Failed opening GI file: '<name>'." when neither opens.
bool OpenGIFile(FileAccessor& accessor, const char* baseFolder, const char* relativeName);

// A system's normal texture: one kit block, 16-byte aligned, holding this head and, at the next
// 16-byte boundary, width x height 32-bit texels. Freed whole through the kit.
struct RadiosityNormalTexture
{
    int32_t width;
    int32_t height;
    uint32_t* texels;
};

// Width, height, then width x height 4-byte texels. Null on a short stream, a negative side, a size
// beyond what is left of the stream or a refused allocation.
RadiosityNormalTexture* ReadRadiosityNormalTexture(VorlaGI::IStream& stream);
void ReleaseRadiosityNormalTexture(RadiosityNormalTexture* texture);
// The normal-texture and chart-map form: width, height, then the texels. False when the stream
// refuses a transfer.
bool WriteGITexels(VorlaGI::IStream& stream, int32_t width, int32_t height, const uint32_t* texels);

// Writes one file of the hash under the base folder (the folders are made), through a GI data
// stream handed to `write`. False when a folder, the file or a transfer is refused.
bool SaveGIFile(const char* baseFolder, const Hash128& hash, const char* fileKind,
                const std::function<bool(VorlaGI::IStream&)>& write);

// One loader per kind: the file of the hash in the base folder (or its fall-back), read whole.
bool LoadGIInputWorkspace(const char* baseFolder, const Hash128& hash, VorlaGI::InputWorkspace** out,
                          int32_t platformIndex = kGIRunningPlatform);
bool LoadGISystemCore(const char* baseFolder, const Hash128& hash, VorlaGI::RadSystemCore** out,
                      int32_t platformIndex = kGIRunningPlatform);
bool LoadGIProbeSetCore(const char* baseFolder, const Hash128& hash, VorlaGI::RadProbeSetCore** out,
                        int32_t platformIndex = kGIRunningPlatform);
bool LoadGIAlbedoMaterialData(const char* baseFolder, const Hash128& hash,
                              VorlaGI::TextureAlbedoWorkspaceMaterialData** out);
bool LoadGIVisibilityData(const char* baseFolder, const Hash128& hash, VorlaGI::VisibilityData** out);
bool LoadGINormalTexture(const char* baseFolder, const Hash128& hash, RadiosityNormalTexture** out);
bool LoadGIChartMap(const char* baseFolder, const Hash128& hash, GIImage** out);
