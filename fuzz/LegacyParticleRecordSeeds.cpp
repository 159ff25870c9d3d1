// Writes a starting corpus for LegacyParticleRecordFuzz: the data builder's sample animator,
// renderer and collider (every field set) and fresh ones, each behind the binary and the checked
// read, and the renderer's first-version record behind the checked read of that version.
//
// Usage: LegacyParticleRecordSeeds DIRECTORY
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/databuilder/LegacyParticleSamples.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Takes any Object, so the same path through Transfer_BinaryWrite serves the animator, renderer
// and collider. The result is only the record; the class and read choice go into the mode byte.
std::vector<uint8_t> WriteSeedRecord(Object& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

// Returns true only when the mode byte, the whole body and the close all succeed. A failed write
// can leave a partial file behind.
bool WriteSeed(const std::string& path, uint8_t mode, const std::vector<uint8_t>& body)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written =
        std::fwrite(&mode, 1, 1, file) == 1 && std::fwrite(body.data(), 1, body.size(), file) == body.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count returns 2, while a seed that could not be built or written returns 1
    // at the end.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    RunInitCallbacks();
    StartEngineClasses();
    // The order is part of the input format: the index becomes bits 2-3 of the mode byte and must
    // agree with the target's kClasses. It also picks the name and the unchecked cast in the loop,
    // so all of them change together.
    const int32_t classes[3] = {ParticleAnimator::kClassID, ParticleRenderer::kClassID,
                                WorldParticleCollider::kClassID};
    const char* const names[3] = {"animator", "renderer", "collider"};
    const std::string folder = argv[1];
    bool ok = true;
    for (int i = 0; i < 3; ++i)
    {
        Object* sample = CreateObjectByClassID(classes[i], 0, kMemBaseObject);
        Object* fresh = CreateObjectByClassID(classes[i], 0, kMemBaseObject);
        if (i == 0)
        {
            FillSampleParticleAnimator(*static_cast<ParticleAnimator*>(sample));
        }
        else if (i == 1)
        {
            FillSampleParticleRenderer(*static_cast<ParticleRenderer*>(sample));
        }
        else
        {
            FillSampleWorldParticleCollider(*static_cast<WorldParticleCollider*>(sample));
            // Runs before the records are written, so the fresh collider's seeds hold its reset
            // values; the fresh animator and renderer are written as created.
            fresh->Reset();
        }
        // Gives 0 for the animator, 4 for the renderer and 8 for the collider, leaving bits 0-1
        // free for the read.
        const uint8_t classBits = uint8_t(i << 2);
        for (uint8_t read : {uint8_t(0), uint8_t(2)})
        {
            const std::string kind = read == 0 ? "binary" : "checked";
            ok = WriteSeed(folder + "/" + names[i] + "-sample-" + kind, uint8_t(classBits | read),
                           WriteSeedRecord(*sample)) &&
                 ok;
            // Bit 6 makes the target simulate in local space, so fresh records cover that and the
            // samples cover world space. The fresh renderer behind the checked read gets 4 | 2 |
            // 0x40 = 0x46.
            ok = WriteSeed(folder + "/" + names[i] + "-fresh-" + kind, uint8_t(classBits | read | 0x40),
                           WriteSeedRecord(*fresh)) &&
                 ok;
        }
        DeleteObjectNow(sample);
        DeleteObjectNow(fresh);
    }
    // The tree is needed only to call the builder; the target builds its own with the same
    // function.
    TypeTree tree;
    std::vector<uint8_t> firstVersion;
    // The build runs first, and if it fails no file is written. Mode 14 is class value 3 with read
    // 2: the target consults the first version's tree only in a checked read, so this record has
    // no binary seed.
    ok = BuildFirstVersionRendererRecord(tree, firstVersion) &&
         WriteSeed(folder + "/renderer-first-version", uint8_t((3 << 2) | 2), firstVersion) && ok;
    return ok ? 0 : 1;
}
