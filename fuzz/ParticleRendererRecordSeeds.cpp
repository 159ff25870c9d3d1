// Writes a starting corpus for ParticleRendererRecordFuzz: a renderer record in every render mode
// with each sort mode, behind the modes of the binary and the checked read and a header that gives
// a strip mesh and a two-submesh mesh.
//
// Usage: ParticleRendererRecordSeeds DIRECTORY
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> WriteSeedRecord(ParticleSystemRenderer& renderer)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    renderer.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

bool WriteSeed(const std::string& path, const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& record)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(prefix.data(), 1, prefix.size(), file) == prefix.size() &&
                         std::fwrite(record.data(), 1, record.size(), file) == record.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    RunInitCallbacks();
    StartEngineClasses();
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        CreateObjectByClassID(ParticleSystemRenderer::kClassID, 0, kMemBaseObject));
    renderer->Reset();
    const std::string directory = argv[1];
    bool ok = true;
    for (int32_t renderMode = 0; renderMode <= 4; ++renderMode)
    {
        for (int32_t sortMode : {0, 1, 3})
        {
            renderer->SetRenderMode(renderMode);
            renderer->SetSortMode(sortMode);
            renderer->SetNormalDirection(sortMode == 0 ? 1.0f : 0.0f);
            for (uint8_t mode : {uint8_t(0x04), uint8_t(0x1A)})
            {
                // Meshes: 24 vertices as a strip in one submesh, 9 in two triangle submeshes; the
                // fields take the first, second, first and none.
                const std::vector<uint8_t> prefix = {mode, 24, 1, 1, 9, 2, 0, 0x19, 100};
                const std::string name = directory + "/mode" + std::to_string(renderMode) + "-sort" +
                                         std::to_string(sortMode) + "-" + std::to_string(mode);
                ok = WriteSeed(name, prefix, WriteSeedRecord(*renderer)) && ok;
            }
        }
    }
    DeleteObjectNow(renderer);
    return ok ? 0 : 1;
}
