// Writes a starting corpus for ParticleSystemRecordFuzz and ParticleSystemPlayFuzz: the data
// builder's particle system with every module set, and a fresh system, each behind mode 0 (the
// binary read; for the play target, of the frames) and mode 2 (the checked read; for the play
// target, the binary read of the fast-forward).
//
// Usage: ParticleSystemRecordSeeds DIRECTORY
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "tools/databuilder/ParticleSystemSamples.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> WriteSeedRecord(ParticleSystem& system)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    system.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

bool WriteSeed(const std::string& path, uint8_t mode, const std::vector<uint8_t>& record)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written =
        std::fwrite(&mode, 1, 1, file) == 1 && std::fwrite(record.data(), 1, record.size(), file) == record.size();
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
    auto* sample = static_cast<ParticleSystem*>(CreateObjectByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
    FillSampleParticleSystem(*sample);
    auto* fresh = static_cast<ParticleSystem*>(CreateObjectByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
    const std::string directory = argv[1];
    bool ok = true;
    for (uint8_t mode : {uint8_t(0), uint8_t(2)})
    {
        ok = WriteSeed(directory + "/every-module-" + std::to_string(mode), mode, WriteSeedRecord(*sample)) && ok;
        ok = WriteSeed(directory + "/defaults-" + std::to_string(mode), mode, WriteSeedRecord(*fresh)) && ok;
    }
    DeleteObjectNow(sample);
    DeleteObjectNow(fresh);
    return ok ? 0 : 1;
}
