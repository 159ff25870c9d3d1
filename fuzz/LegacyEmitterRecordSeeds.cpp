// Writes a starting corpus for LegacyEmitterRecordFuzz: the data builder's sample emitters (every
// field set) and fresh ones, each behind the binary and the checked read, the mesh emitter also on
// the target's own mesh, and meshes of each topology with and without normals.
//
// Usage: LegacyEmitterRecordSeeds DIRECTORY
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "tools/databuilder/LegacyParticleSamples.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Turns the emitter's current field values into the bytes of a binary record, without the mode
// byte, which WriteSeed adds. The blocks live only as long as this call, so the record is copied
// into one contiguous vector before returning.
std::vector<uint8_t> WriteSeedRecord(ParticleEmitter& emitter)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    emitter.Transfer_BinaryWrite(transfer);
    // Completing the write comes before the length is taken, because the vector below is sized
    // from it and compared with nothing afterwards.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

// Writes one seed as the fuzz target reads it: the mode byte, then the body. An existing file is
// replaced, the directory must already exist, and an empty body still counts as written.
bool WriteSeed(const std::string& path, uint8_t mode, const std::vector<uint8_t>& body)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written =
        std::fwrite(&mode, 1, 1, file) == 1 && std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // Closing comes first in the expression so that the file is closed even after a short write,
    // and a failure while closing also fails the seed.
    return std::fclose(file) == 0 && written;
}

// Four vertices of a unit square with normals, six indices and the given topology and flags.
std::vector<uint8_t> MeshSeed(uint8_t topology, uint8_t flags)
{
    // The header follows the order FuzzMesh reads: vertex count, index count, topology, flags and
    // two bytes of particle count. The counts must match the data below: 4 vertices take 24 floats
    // and 6 indices take 12 bytes, 114 bytes in all.
    std::vector<uint8_t> bytes = {4, 6, topology, flags, 100, 0};
    // Four positions come first, then four normals along z, since the target reads one whole
    // channel before the next.
    const float values[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(values);
    bytes.insert(bytes.end(), raw, raw + sizeof(values));
    for (uint16_t index : {0, 1, 2, 2, 3, 0})
    {
        bytes.push_back(uint8_t(index));
        bytes.push_back(uint8_t(index >> 8));
    }
    return bytes;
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
    auto* ellipsoid = static_cast<EllipsoidParticleEmitter*>(
        CreateObjectByClassID(EllipsoidParticleEmitter::kClassID, 0, kMemBaseObject));
    auto* mesh =
        static_cast<MeshParticleEmitter*>(CreateObjectByClassID(MeshParticleEmitter::kClassID, 0, kMemBaseObject));
    auto* freshEllipsoid = static_cast<EllipsoidParticleEmitter*>(
        CreateObjectByClassID(EllipsoidParticleEmitter::kClassID, 0, kMemBaseObject));
    auto* freshMesh =
        static_cast<MeshParticleEmitter*>(CreateObjectByClassID(MeshParticleEmitter::kClassID, 0, kMemBaseObject));
    // The two switches are set after the fill, so they are on in the record whatever the fill
    // chose.
    FillSampleEllipsoidEmitter(*ellipsoid);
    ellipsoid->GetSettings().m_Enabled = true;
    ellipsoid->GetSettings().m_Emit = true;
    FillSampleMeshEmitter(*mesh, 0);
    mesh->GetSettings().m_Enabled = true;
    mesh->GetSettings().m_Emit = true;
    const std::string directory = argv[1];
    bool ok = true;
    // The value doubles as the mode byte's read bits, 0 for the binary and 2 for the checked read.
    // The other bits stay clear for the ellipsoid, which gives the 0.02 s frame time.
    for (uint8_t read : {uint8_t(0), uint8_t(2)})
    {
        const std::string suffix = std::to_string(read);
        // WriteSeed stands before "&& ok" so that one failed file does not keep the later ones
        // from being written.
        ok = WriteSeed(directory + "/ellipsoid-" + suffix, read, WriteSeedRecord(*ellipsoid)) && ok;
        ok = WriteSeed(directory + "/fresh-ellipsoid-" + suffix, read, WriteSeedRecord(*freshEllipsoid)) && ok;
        // 0x44 sets bit 2, the mesh emitter, and bit 6, which replaces the mesh reference after
        // the read; with read 2 the mode is 0x46.
        ok = WriteSeed(directory + "/mesh-" + suffix, uint8_t(read | 0x44), WriteSeedRecord(*mesh)) && ok;
        ok = WriteSeed(directory + "/fresh-mesh-" + suffix, uint8_t(read | 4), WriteSeedRecord(*freshMesh)) && ok;
    }
    for (uint8_t topology = 0; topology < 4; ++topology)
    {
        // 0x05 is normals with interpolation, 0x24 interpolation on a scaled object, and 0x1B
        // normals, a NaN position, systematic emission and world space. File names carry the flags
        // in decimal, so 0x24 ends in "-36".
        for (uint8_t flags : {uint8_t(0x05), uint8_t(0x24), uint8_t(0x1B)})
        {
            ok = WriteSeed(directory + "/mesh-input-" + std::to_string(topology) + "-" + std::to_string(flags), 8,
                           MeshSeed(topology, flags)) &&
                 ok;
        }
    }
    DeleteObjectNow(ellipsoid);
    DeleteObjectNow(mesh);
    DeleteObjectNow(freshEllipsoid);
    DeleteObjectNow(freshMesh);
    return ok ? 0 : 1;
}
