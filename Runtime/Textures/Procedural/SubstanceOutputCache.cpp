#include "Runtime/Textures/Procedural/SubstanceOutputCache.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileFlags.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Web/DownloadCache.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace
{
constexpr size_t kRecordBytes = sizeof(SubstanceOutputRecord);
constexpr size_t kHeaderBytes = kRecordBytes + 4;
constexpr int kMaxSide = 2048;

bool UsesCache(const ProceduralMaterial& material)
{
    const int32_t behavior = material.GetLoadingBehavior();
    return (behavior == ProceduralMaterial::kCacheGenerate || behavior == ProceduralMaterial::kCacheDoNothing) &&
           !material.HasFlag(ProceduralMaterial::kChangedAfterLoad);
}

std::string FileNameOf(const ProceduralTexture& texture)
{
    return FormatString("%u.cache", unsigned(texture.GetSubstanceTextureUID() >> 32)).c_str();
}

// Only names this cache writes are used: the folder is writable by anyone who can write the
// user's files, so a listed name must not lead anywhere else.
bool IsCacheFileName(const EngineString& name)
{
    const std::string text(name.c_str());
    const size_t dot = text.find('.');
    if (dot == 0 || dot == std::string::npos || text.compare(dot, std::string::npos, ".cache") != 0)
        return false;
    return std::all_of(text.begin(), text.begin() + std::ptrdiff_t(dot),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::vector<EngineString> ReadNames(const std::string& folder)
{
    uint64_t time = 0;
    std::vector<EngineString> names;
    if (!ReadEntryInfo(folder.c_str(), time, &names))
        return {};
    names.erase(std::remove_if(names.begin(), names.end(), [](const EngineString& n) { return !IsCacheFileName(n); }),
                names.end());
    return names;
}

void RemoveName(std::vector<EngineString>& names, const std::string& name)
{
    names.erase(std::remove_if(names.begin(), names.end(), [&](const EngineString& n) { return name == n.c_str(); }),
                names.end());
}

void AddName(std::vector<EngineString>& names, const std::string& name)
{
    if (std::none_of(names.begin(), names.end(), [&](const EngineString& n) { return name == n.c_str(); }))
        names.emplace_back(name.c_str());
}

uint64_t Now()
{
    return uint64_t(std::time(nullptr));
}

// The pixel bytes a record of this texture holds, or 0 when the record is not one of its outputs.
uint32_t ExpectedBytes(const SubstanceOutputRecord& record, const ProceduralTexture& texture)
{
    if (record.width < 1 || record.width > kMaxSide || record.height < 1 || record.height > kMaxSide ||
        !IsSameOutputLayout(record.format, texture.GetTextureFormat()))
        return 0;
    const int chain = GetMipCount(record.width, record.height, 1);
    if (record.mipCount > chain)
        return 0;
    const int levels = record.mipCount == 0 ? chain : record.mipCount;
    return GetMipLevelsSize(record.width, record.height, TextureFormat(texture.GetTextureFormat()), levels);
}

// One texture's file into `record`, its pixels allocated for the job; false on any disagreement.
bool ReadCacheFile(const std::string& path, const ProceduralTexture& texture, SubstanceOutputRecord& record)
{
    const uint64_t length = GetFileLength(path.c_str());
    File file;
    if (length < kHeaderBytes || !file.Open(path.c_str(), kFileReadMode))
        return false;
    uint8_t header[kHeaderBytes];
    uint32_t count = 0;
    bool read = file.Read(header, kHeaderBytes) == kHeaderBytes;
    std::memcpy(&record, header, kRecordBytes);
    std::memcpy(&count, header + kRecordBytes, 4);
    record.pixels = nullptr;
    if (!read || count == 0 || count != ExpectedBytes(record, texture) || length - kHeaderBytes < count)
    {
        file.Close();
        return false;
    }
    record.pixels = MemAllocLabelled(count, kMemSubstance, 16, __FILE__, __LINE__);
    read = record.pixels != nullptr && file.Read(record.pixels, count) == count;
    file.Close();
    if (!read)
    {
        MemFreeLabelled(record.pixels, kMemSubstance);
        record.pixels = nullptr;
    }
    return read;
}

bool WriteCacheFile(const std::string& path, const SubstanceOutputRecord& record, const uint8_t* pixels, uint32_t size)
{
    // The pixel pointer means nothing on disk, and an address is not written out.
    SubstanceOutputRecord stored = record;
    stored.pixels = nullptr;
    uint8_t header[kHeaderBytes];
    std::memcpy(header, &stored, kRecordBytes);
    std::memcpy(header + kRecordBytes, &size, 4);
    File file;
    if (!file.Open(path.c_str(), kFileWriteMode))
        return false;
    const bool written = file.Write(header, kHeaderBytes) && file.Write(pixels, size);
    return file.Close() && written && VorlaSetNoBackupFlag(path.c_str(), true);
}
} // namespace

std::string GetOutputCacheFolderName(const ProceduralMaterial& material)
{
    std::string name;
    for (uint8_t byte : material.GetHash().hashData.bytes)
        name += std::to_string(int(byte));
    return name;
}

bool ReadOutputCache(ProceduralMaterial& material, std::set<uint32_t>& cached)
{
    if (!UsesCache(material))
        return false;
    Cache& cache = GetCurrentCache();
    const std::string folder(cache.GetPath(GetOutputCacheFolderName(material).c_str(), false).c_str());
    if (folder.empty())
        return false;
    std::vector<EngineString> names = ReadNames(folder);
    if (names.empty())
        return false;
    std::map<ProceduralTexture*, SubstanceOutputRecord> read;
    bool all = true;
    for (ProceduralTexture* texture : material.GetTextures())
    {
        if (texture == nullptr)
            continue;
        const std::string name = FileNameOf(*texture);
        const std::string path = folder + "/" + name;
        SubstanceOutputRecord record{};
        if (ReadCacheFile(path, *texture, record))
        {
            read[texture] = record;
            cached.insert(uint32_t(texture->GetSubstanceTextureUID() >> 32));
            continue;
        }
        DeleteFileOrDirectory(path.c_str());
        RemoveName(names, name);
        all = false;
    }
    if (SubstanceSystem* system = GetSubstanceSystemInstance())
    {
        system->MergeCachedOutputs(read);
    }
    else
    {
        for (auto& entry : read)
            MemFreeLabelled(entry.second.pixels, kMemSubstance);
    }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return false;
    }
    WriteEntryInfo(folder.c_str(), names, Now());
    cache.Touch(folder.c_str(), Now());
    return all;
}

void WriteOutputCache(ProceduralMaterial& material, SubstanceJob& job, const std::set<uint32_t>& cached)
{
    if (!UsesCache(material) || material.HasFlag(ProceduralMaterial::kDiskCacheWritten))
        return;
    Cache& cache = GetCurrentCache();
    const std::string folder(cache.GetPath(GetOutputCacheFolderName(material).c_str(), true).c_str());
    if (folder.empty())
        return;
    std::vector<EngineString> names = ReadNames(folder);
    for (auto& [texture, record] : job.outputs)
    {
        const uint32_t identifier = uint32_t(texture->GetSubstanceTextureUID() >> 32);
        if (cached.count(identifier) != 0)
            continue;
        const std::string name = FileNameOf(*texture);
        const std::string path = folder + "/" + name;
        const int32_t state = texture->GetDataState();
        bool written = IsFileCreated(path.c_str()) && (state == 3 || state == 4);
        if (!written && record.pixels != nullptr && IsSameOutputLayout(record.format, texture->GetTextureFormat()))
        {
            const int levels = record.mipCount == 0 ? GetMipCount(record.width, record.height, 1) : record.mipCount;
            const uint32_t size =
                GetMipLevelsSize(record.width, record.height, TextureFormat(texture->GetTextureFormat()), levels);
            written = size != kImageSizeOverflow && cache.EnsureSpace(uint64_t(size) + kHeaderBytes) &&
                      WriteCacheFile(path, record, static_cast<const uint8_t*>(record.pixels), size);
        }
        if (written)
        {
            AddName(names, name);
        }
        else
        {
            DeleteFileOrDirectory(path.c_str());
            RemoveName(names, name);
        }
    }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return;
    }
    WriteEntryInfo(folder.c_str(), names, Now());
    material.SetFlag(ProceduralMaterial::kDiskCacheWritten);
}
