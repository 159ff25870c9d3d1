// RecordSeeds DIR: writes the starting corpora of the record fuzz targets, one folder per target
// under DIR. Each seed is the target's mode byte followed by the record a fresh object of the class
// that mode reads writes of itself, in the binary read's mode and in the checked read's, so that a
// run starts from records the reads take whole instead of from nothing.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct RecordSeed
{
    const char* target;
    int32_t classID;
    // The mode byte's bits above the read kind that pick this class.
    uint8_t classBits;
    // The read kinds to write seeds for: binary (0) and checked (2), or binary and checked as one bit.
    uint8_t binaryMode;
    uint8_t checkedMode;
};

const RecordSeed kRecordSeeds[] = {
    {"CameraRecordFuzz", 20, 0, 0, 2},
    {"MaterialRecordFuzz", 21, 0, 0, 2},
    {"Texture2DRecordFuzz", 28, 0, 0, 2},
    {"RenderTextureRecordFuzz", 84, 0, 0, 2},
    {"TextureKindsRecordFuzz", 89, 0 << 2, 0, 2},
    {"TextureKindsRecordFuzz", 117, 1 << 2, 0, 2},
    {"TextureKindsRecordFuzz", 171, 2 << 2, 0, 2},
    {"RendererRecordFuzz", 23, 0, 0, 2},
    {"RendererRecordFuzz", 33, 1 << 2, 0, 2},
    {"SkinnedMeshRendererRecordFuzz", 137, 0, 0, 2},
    {"SpriteLineTrailRecordFuzz", 212, 0 << 2, 0, 2},
    {"SpriteLineTrailRecordFuzz", 120, 1 << 2, 0, 2},
    {"SpriteLineTrailRecordFuzz", 96, 2 << 2, 0, 2},
    {"SpriteRecordFuzz", 213, 0, 0, 1},
    {"ShaderAssetRecordFuzz", 48, 0 << 2, 0, 2},
    {"ShaderAssetRecordFuzz", 94, 1 << 2, 0, 2},
    {"ShaderAssetRecordFuzz", 72, 2 << 2, 0, 2},
    {"ShaderAssetRecordFuzz", 200, 3 << 2, 0, 2},
    {"SceneSettingsRecordFuzz", 29, 0 << 2, 0, 2},
    {"SceneSettingsRecordFuzz", 192, 1 << 2, 0, 2},
    {"SceneSettingsRecordFuzz", 41, 2 << 2, 0, 2},
    {"QualitySettingsFuzz", 47, 0, 0, 1},
    {"AssetBundleRecordFuzz", 142, 0, 0, 2},
    {"AssetBundleRecordFuzz", 290, 1 << 2, 0, 2},
    {"FontRecordFuzz", 128, 0, 0, 2},
    {"LightingSettingsRecordFuzz", 104, 0 << 2, 0, 2},
    {"LightingSettingsRecordFuzz", 45, 1 << 2, 0, 2},
    {"LightingSettingsRecordFuzz", 157, 2 << 2, 0, 2},
};

std::vector<uint8_t> WrittenRecord(Object& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

bool WriteSeed(const std::filesystem::path& path, uint8_t mode, const std::vector<uint8_t>& record)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(mode));
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: RecordSeeds DIR\n");
        return 2;
    }
    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    RunInitCallbacks();
    StartEngineClasses();
    const std::filesystem::path root(argv[1]);
    int written = 0;
    for (const RecordSeed& seed : kRecordSeeds)
    {
        Object* object = CreateObjectByClassID(seed.classID, 0, kMemBaseObject);
        if (object == nullptr)
        {
            std::fprintf(stderr, "RecordSeeds: class %d is not in this program\n", seed.classID);
            continue;
        }
        object->Reset();
        object->ResetWithContext();
        const std::vector<uint8_t> record = WrittenRecord(*object);
        DeleteObjectNow(object);
        const std::filesystem::path folder = root / seed.target;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string stem = std::string(ClassIDToName(seed.classID));
        bool ok = WriteSeed(folder / (stem + "-binary"), uint8_t(seed.classBits | seed.binaryMode), record);
        ok = ok && WriteSeed(folder / (stem + "-checked"), uint8_t(seed.classBits | seed.checkedMode), record);
        if (!ok)
        {
            std::fprintf(stderr, "RecordSeeds: could not write the seeds into %s\n", folder.c_str());
            return 1;
        }
        written += 2;
    }
    std::printf("%d record seeds written\n", written);
    return 0;
}
