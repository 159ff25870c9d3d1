// Writes a starting corpus for MeshRecordFuzz: the record of a small mesh with every channel, bone
// weights and a blend shape, written plain and compressed at level 2, behind the modes of the
// binary and the checked read.
//
// Usage: MeshRecordSeeds DIRECTORY
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
void FillSeedMesh(Mesh& mesh)
{
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0.5f}, {1, 1, 0}, {-1, 1, -2}};
    // Positions come first because they give the mesh its 4 vertices, which the later calls rely
    // on.
    mesh.SetVertices(positions, 4);
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.SetUv(0, uv, 4);
    // The current mask is merged in, so the positions and texture coordinates set above stay while
    // three channels are added.
    mesh.SetVertexCountAndChannels(4, mesh.GetChannelMask() | ChannelBit(kShaderChannelNormal) |
                                          ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTangent));
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetTriangles(triangles, 6, 0, kMeshTopologyTriangles);
    BoneInfluence weights[4];
    for (BoneInfluence& weight : weights)
    {
        // The two weights add up to 1.
        weight.weight[0] = 0.6f;
        weight.weight[1] = 0.4f;
        weight.boneIndex[1] = 1;
    }
    mesh.SetBoneWeights(weights, 4);
    mesh.GetBlendShapeData().vertices.push_back({Vector3f(0, 1, 0), Vector3f(), Vector3f(), 2});
    mesh.GetBlendShapeData().shapes.push_back({0, 1, false, false});
}

std::vector<uint8_t> WriteSeedRecord(Mesh& mesh)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    mesh.Transfer(transfer);
    // Writing has to be completed before the stream length is asked for and the blocks are read
    // back.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    // The reader joins the writer's blocks into one flat array. The 256 is the block size and must
    // agree with the writer's.
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MeshRecordSeeds DIRECTORY\n");
        return 2;
    }
    StartEngineClasses();
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    FillSeedMesh(*mesh);
    bool ok = true;
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
    {
        mesh->SetMeshCompression(level);
        const std::vector<uint8_t> record = WriteSeedRecord(*mesh);
        // The mode becomes the file's first byte, which MeshRecordFuzz takes modulo 7: 0 picks the
        // binary read and 2 the checked read without byte swapping.
        for (uint8_t mode : {uint8_t(0), uint8_t(2)})
        {
            // to_string takes the small integers as numbers, giving names such as
            // mesh-level2-mode0.
            const std::string path =
                std::string(argv[1]) + "/mesh-level" + std::to_string(level) + "-mode" + std::to_string(mode);
            FILE* file = std::fopen(path.c_str(), "wb");
            // The old value of ok stands last, so each file is still tried after a failure, yet
            // one failure keeps ok false.
            ok = file != nullptr && std::fwrite(&mode, 1, 1, file) == 1 &&
                 std::fwrite(record.data(), 1, record.size(), file) == record.size() && ok;
            if (file != nullptr)
            {
                // fclose writes out what is still buffered, so a full disk may show only here. It
                // stands first so that the file is closed even when ok is already false.
                ok = std::fclose(file) == 0 && ok;
            }
        }
    }
    DeleteObjectNow(mesh);
    return ok ? 0 : 1;
}
