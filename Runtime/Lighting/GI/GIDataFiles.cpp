/*
 * Names GI data files from a hash and a kind, finds them in the base folder or its fall-back, and
 * moves their contents between file and memory. The loaders run through LoadKind, which builds the
 * name, opens the file with OpenGIFile, wraps the accessor in a VorlaGeoStream and passes that to
 * the reader of the kind. SaveGIFile uses the same naming and stream type but writes to the base
 * folder alone. Loading and saving both refuse a base folder with a ".." component.
 */
#include "Runtime/Lighting/GI/GIDataFiles.h"

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileFlags.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/VorlaGeoStream.h"

#include <cstring>
#include <new>
#include <string_view>

namespace
{
constexpr std::string_view kArchivePrefix = "archive:/";
constexpr uint32_t kGIFileOpenFlags = kFileFlagNoBackup | kFileFlagRetryOpen;
// Optional blocks each kind's reader is asked for.
constexpr uint32_t kProbeSetCoreMask = 0xFFFFFFFFu;
constexpr uint32_t kSystemCoreMask = 0;
constexpr uint32_t kInputWorkspaceMask = 4;
constexpr uint32_t kAlbedoMaterialMask = 1;
// The head of a normal texture, rounded up to the texels' 16-byte boundary.
constexpr size_t kNormalTextureHead = (sizeof(RadiosityNormalTexture) + 15) & ~size_t(15);

// Compares whole components between slashes, so "a/../b" is caught while "a..b/c" passes. The loop
// condition admits start == size, which is the empty tail after a trailing slash; the last
// component then moves start to size + 1 and ends the loop.
bool HasParentComponent(std::string_view path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
        {
            end = path.size();
        }
        if (path.substr(start, end - start) == "..")
        {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The absolute test looks at the folder alone: a relative folder is joined first and the whole
// path is then made absolute.
EngineString MakePath(const char* folder, const char* relativeName)
{
    const EngineString joined = JoinPaths(folder, relativeName);
    return IsAbsoluteFilePath(folder) ? joined : EngineString(PathToAbsolutePath(joined.c_str()).c_str());
}

void ReportOpenFailure(const char* relativeName)
{
    ErrorString(FormatString("Failed opening GI file: '%s'.\n", relativeName).c_str());
}

void ReportReadFailure(const char* relativeName)
{
    ErrorString(FormatString("Failed reading from: '%s'.\n", relativeName).c_str());
}

// A null result is the one way a reader signals failure, so it must release whatever it has built
// before returning null. The out-pointer is written only after a complete read.
template <class T, class Reader>
bool LoadKind(const char* baseFolder, const Hash128& hash, const char* kind, int32_t platformIndex, T** out,
              Reader read)
{
    *out = nullptr;
    const EngineString relativeName = GetGIFileName(hash, GetGIFileKind(kind, platformIndex).c_str());
    FileAccessor accessor;
    if (!OpenGIFile(accessor, baseFolder, relativeName.c_str()))
    {
        accessor.Close();
        return false;
    }
    T* object = nullptr;
    {
        // The inner block ends the stream's life before the accessor it was built on is closed.
        VorlaGeoStream stream(accessor);
        object = read(stream);
    }
    accessor.Close();
    if (object == nullptr)
    {
        ReportReadFailure(relativeName.c_str());
        return false;
    }
    *out = object;
    return true;
}

template <class T>
const char* SuffixOfFirstBlock(const T* object)
{
    return object != nullptr ? GetGIPlatformSuffix(int32_t(object->blocks[0].platform)) : "ref";
}
} // namespace

const char* GetGIPlatformSuffix(int32_t platformIndex)
{
    static const char* const kSuffixes[] = {"ref", "sse", "nil", "ps3", "wiu", "neo"};
    // Tested before the range check below, which would turn -1 into "nil". Index 5 also gives
    // "neo", while 6 is past the table and gives "nil".
    if (platformIndex == kGIRunningPlatform)
    {
        return "neo";
    }
    return platformIndex >= 0 && platformIndex < int32_t(std::size(kSuffixes)) ? kSuffixes[platformIndex] : "nil";
}

const char* GetGIPlatformSuffix(const VorlaGI::InputWorkspace* workspace)
{
    return SuffixOfFirstBlock(workspace);
}

const char* GetGIPlatformSuffix(const VorlaGI::RadSystemCore* core)
{
    return SuffixOfFirstBlock(core);
}

const char* GetGIPlatformSuffix(const VorlaGI::RadProbeSetCore* core)
{
    return SuffixOfFirstBlock(core);
}

EngineString GetGIFileKind(const char* kind, int32_t platformIndex)
{
    const std::string_view text(kind);
    // Compared by text, not by pointer, so a caller may pass its own string. "rsc" for index 1
    // becomes "rsc.sse"; "vis" stays "vis" for every index.
    if (text == kGIProbeSetCoreKind || text == kGISystemCoreKind || text == kGIInputWorkspaceKind)
    {
        return AppendPathNameExtension(text, GetGIPlatformSuffix(platformIndex));
    }
    return EngineString(kind);
}

// The folder repeats the first two digits of the full name: a hash starting with 3f lands in
// "3f/3f...", which spreads the files over at most 256 folders.
EngineString GetGIFileName(const Hash128& hash, const char* fileKind)
{
    const EngineString digits = Hash128ToString(hash);
    const std::string_view folder = std::string_view(digits.c_str(), digits.size()).substr(0, 2);
    return AppendPathNameExtension(JoinPaths(folder, digits.c_str()), fileKind);
}

int GetGIFileFolders(const char* baseFolder, EngineString folders[2])
{
    // A null base folder is searched as an empty one here, whereas SaveGIFile refuses it.
    const std::string_view base(baseFolder != nullptr ? baseFolder : "");
    if (HasParentComponent(base))
    {
        return 0;
    }
    folders[0] = EngineString(base.data(), base.size());
    if (base.substr(0, kArchivePrefix.size()) != kArchivePrefix)
    {
        return 1;
    }
    // "archive:/a/b/c" loses "c" and then "b", giving "archive:/a/Lightmaps". For other base
    // folders folders[1] is left untouched, so callers must go by the returned count.
    const EngineString parent = DeleteLastPathNameComponent(DeleteLastPathNameComponent(base));
    folders[1] = JoinPaths(parent.c_str(), "Lightmaps");
    return 2;
}

bool OpenGIFile(FileAccessor& accessor, const char* baseFolder, const char* relativeName)
{
    EngineString folders[2];
    // A refused base folder gives a count of 0: the loop is skipped and the failure is reported
    // without touching the file system.
    const int count = GetGIFileFolders(baseFolder, folders);
    for (int i = 0; i < count; ++i)
    {
        FileSystemEntry entry(MakePath(folders[i].c_str(), relativeName).c_str());
        if (accessor.Open(entry, kFileReadMode, kGIFileOpenFlags))
        {
            return true;
        }
        // Closed after a failed attempt so the same accessor can be used for the next folder.
        accessor.Close();
    }
    ReportOpenFailure(relativeName);
    return false;
}

RadiosityNormalTexture* ReadRadiosityNormalTexture(VorlaGI::IStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1 || width < 0 || height < 0)
    {
        return nullptr;
    }
    // Multiplied in 64 bits, since 65536 x 65536 would already overflow 32.
    const int64_t count = int64_t(width) * int64_t(height);
    const int64_t left = stream.GetBytesLeft();
    // Dividing the remaining bytes by 4 avoids overflowing count * 4: a 64 x 64 texture has 4096
    // texels and needs at least 16384 bytes left. A negative answer from GetBytesLeft skips that
    // comparison, and the fixed limit then bounds the allocation by itself.
    if ((left >= 0 && count > left / 4) || count > (int64_t(1) << 36))
    {
        return nullptr;
    }
    void* memory = VorlaGI::KitAlloc(kNormalTextureHead + size_t(count) * 4);
    if (memory == nullptr)
    {
        return nullptr;
    }
    // The texel pointer leads into the same allocation, so it must never be freed separately or
    // outlive the head.
    auto* texture = ::new (memory) RadiosityNormalTexture{
        width, height, reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + kNormalTextureHead)};
    // With either side 0 no read is made, and the result is a valid texture without texels rather
    // than null.
    if (count > 0 && stream.Read(texture->texels, 4, size_t(count)) != size_t(count))
    {
        VorlaGI::KitFree(memory);
        return nullptr;
    }
    return texture;
}

void ReleaseRadiosityNormalTexture(RadiosityNormalTexture* texture)
{
    VorlaGI::KitFree(texture);
}

bool WriteGITexels(VorlaGI::IStream& stream, int32_t width, int32_t height, const uint32_t* texels)
{
    if (width < 0 || height < 0)
    {
        return false;
    }
    // The sides are known to be non-negative here, so widening them to size_t keeps their values.
    const size_t count = size_t(width) * size_t(height);
    // Stops at the first refused transfer. With a count of 0 the texel pointer is not used and may
    // be null.
    return stream.Write(&width, 4, 1) == 1 && stream.Write(&height, 4, 1) == 1 &&
           (count == 0 || stream.Write(texels, 4, count) == count) && stream.IsGood();
}

bool SaveGIFile(const char* baseFolder, const Hash128& hash, const char* fileKind,
                const std::function<bool(VorlaGI::IStream&)>& write)
{
    if (baseFolder == nullptr || HasParentComponent(baseFolder))
    {
        return false;
    }
    // The kind goes into the name as given. For "rpc", "rsc" and "iws" the caller must already
    // have added the suffix with GetGIFileKind, or the loaders will look for a different name.
    const EngineString path = MakePath(baseFolder, GetGIFileName(hash, fileKind).c_str());
    if (!CreateDirectoryRecursive(DeleteLastPathNameComponent(path).c_str()))
    {
        return false;
    }
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kFileWriteMode))
    {
        accessor.Close();
        return false;
    }
    bool ok = false;
    {
        VorlaGeoStream stream(accessor);
        // The flush has to succeed while the file is still open; a refused write skips it.
        ok = write(stream) && stream.Flush() && stream.IsGood();
    }
    // Close stands first so that it runs even when writing failed, and its own failure also fails
    // the save.
    return accessor.Close() && ok;
}

bool LoadGIInputWorkspace(const char* baseFolder, const Hash128& hash, VorlaGI::InputWorkspace** out,
                          int32_t platformIndex)
{
    // The platform index only selects the file name; the reader is not told about it.
    return LoadKind(baseFolder, hash, kGIInputWorkspaceKind, platformIndex, out,
                    [](VorlaGI::IStream& stream) { return VorlaGI::ReadInputWorkspace(stream, kInputWorkspaceMask); });
}

bool LoadGISystemCore(const char* baseFolder, const Hash128& hash, VorlaGI::RadSystemCore** out, int32_t platformIndex)
{
    return LoadKind(baseFolder, hash, kGISystemCoreKind, platformIndex, out,
                    [](VorlaGI::IStream& stream) { return VorlaGI::ReadRadSystemCore(stream, kSystemCoreMask); });
}

bool LoadGIProbeSetCore(const char* baseFolder, const Hash128& hash, VorlaGI::RadProbeSetCore** out,
                        int32_t platformIndex)
{
    return LoadKind(baseFolder, hash, kGIProbeSetCoreKind, platformIndex, out,
                    [](VorlaGI::IStream& stream) { return VorlaGI::ReadRadProbeSetCore(stream, kProbeSetCoreMask); });
}

bool LoadGIAlbedoMaterialData(const char* baseFolder, const Hash128& hash,
                              VorlaGI::TextureAlbedoWorkspaceMaterialData** out)
{
    // The platform index has no effect for this kind, because GetGIFileKind gives it no suffix.
    // The same holds for the three loaders below.
    return LoadKind(baseFolder, hash, kGIAlbedoMaterialKind, kGIRunningPlatform, out,
                    [](VorlaGI::IStream& stream)
                    { return VorlaGI::ReadTextureAlbedoWorkspaceMaterialData(stream, kAlbedoMaterialMask); });
}

bool LoadGIVisibilityData(const char* baseFolder, const Hash128& hash, VorlaGI::VisibilityData** out)
{
    return LoadKind(baseFolder, hash, kGIVisibilityKind, kGIRunningPlatform, out,
                    [](VorlaGI::IStream& stream) { return VorlaGI::ReadVisibilityData(stream); });
}

bool LoadGINormalTexture(const char* baseFolder, const Hash128& hash, RadiosityNormalTexture** out)
{
    return LoadKind(baseFolder, hash, kGINormalTextureKind, kGIRunningPlatform, out,
                    [](VorlaGI::IStream& stream) { return ReadRadiosityNormalTexture(stream); });
}

bool LoadGIChartMap(const char* baseFolder, const Hash128& hash, GIImage** out)
{
    return LoadKind(baseFolder, hash, kGIChartMapKind, kGIRunningPlatform, out,
                    [](VorlaGI::IStream& stream)
                    {
                        // Starts from an empty image that Read fills in. A failed read destroys it
                        // here, since LoadKind sees only the null and could not release it.
                        GIImage* image = GIImage::Create(0, 0);
                        if (image != nullptr && !GIImage::Read(image, stream))
                        {
                            GIImage::Destroy(image);
                            image = nullptr;
                        }
                        return image;
                    });
}
