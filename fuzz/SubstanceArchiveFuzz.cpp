// The procedural package record, and the disk cache of procedural outputs, from arbitrary bytes.
//
// Input: one mode byte. With bit 2 clear, the rest is a package record read through the binary,
// byte-swapped or type-tree-checked read (bits 0-1: 0, 1, 2 or 3 as in the other record targets);
// its package bytes then go to our linker. With bit 2 set, the rest up to the first zero byte is the
// cache folder's "__info" text and what follows is the one cache file of a material's texture; the
// cache reader then reads the folder. A file outside the folder must survive every input.
#include "FuzzRecordStream.h"
#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceOutputCache.h"
#include "Runtime/Web/DownloadCache.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
class ScratchFolders final : public PlatformFolders
{
public:
    FileString GetApplicationBundlePath() const override { return FileString(); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(); }

    FileString GetHomePath() const override { return FileString(); }

    FileString GetUserLibraryPath() const override { return FileString(library.c_str()); }

    std::string library;
};

ScratchFolders g_Folders;
ProceduralMaterial* g_Material = nullptr;
fs::path g_Folder;
fs::path g_Sentinel;

void PushToLinker(const std::vector<uint8_t>& package)
{
    const SubstanceKit& kit = GetProceduralKit();
    SubstanceLinkerContext* linker = nullptr;
    SubstanceLinkerHandle* link = nullptr;
    kit.linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget);
    kit.linkerHandleInit(&link, linker);
    kit.linkerPushPackage(link, package.data(), package.size());
    kit.linkerHandleRelease(link);
    kit.linkerContextRelease(linker);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    FileSystem::Create();
    GenerateFuzzRecordTree<SubstanceArchive>("SubstanceArchive", kMemBaseObject);
    g_Folders.library = (fs::temp_directory_path() / ("vorla-substance-fuzz-" + std::to_string(getpid()))).string();
    fs::create_directories(g_Folders.library);
    std::atexit([] { fs::remove_all(g_Folders.library); });
    SetPlatformFolders(&g_Folders);

    g_Material = NewFuzzRecordObject<ProceduralMaterial>(kMemBaseObject);
    g_Material->SetLoadingBehavior(ProceduralMaterial::kCacheGenerate);
    auto* texture = NewFuzzRecordObject<ProceduralTexture>(kMemTexture);
    texture->SetSubstanceTextureUID(uint64_t(100) << 32);
    g_Material->GetTextureRefs().push_back(PPtr<ProceduralTexture>(texture->GetInstanceID()));
    g_Material->ResolveReferences();
    g_Folder = fs::path(GetCurrentCache().GetPath(GetOutputCacheFolderName(*g_Material).c_str(), true).c_str());
    g_Sentinel = g_Folder.parent_path() / "x.cache";
    std::ofstream(g_Sentinel) << "keep";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 4) == 0)
    {
        FuzzRecordStream stream(data + 1, size - 1);
        SubstanceArchive* archive = NewFuzzRecordObject<SubstanceArchive>(kMemBaseObject);
        ReadFuzzRecord(*archive, data[0] & 3, FuzzRecordTree<SubstanceArchive>(), "SubstanceArchive", stream);
        PushToLinker(archive->GetPackageData());
        DeleteObjectNow(archive);
        return 0;
    }
    const uint8_t* end = data + size;
    const uint8_t* split = std::find(data + 1, end, uint8_t(0));
    fs::create_directories(g_Folder);
    std::ofstream(g_Folder / "__info", std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(split - (data + 1)));
    if (split != end)
    {
        std::ofstream(g_Folder / "100.cache", std::ios::binary)
            .write(reinterpret_cast<const char*>(split + 1), std::streamsize(end - (split + 1)));
    }
    std::set<uint32_t> cached;
    g_Material->ClearFlag(ProceduralMaterial::kDiskCacheWritten | ProceduralMaterial::kChangedAfterLoad);
    ReadOutputCache(*g_Material, cached);
    if (!fs::exists(g_Sentinel))
        std::abort();
    fs::remove_all(g_Folder);
    return 0;
}
