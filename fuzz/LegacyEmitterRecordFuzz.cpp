// The legacy emitters' records read from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then their after-load step and three updates on an active game object;
// and the mesh emitter over meshes made from arbitrary bytes.
//
// Input: one mode byte. With bit 3 clear the rest is a record: bits 0-1 choose the read (0 binary,
// 1 swapped, 2 and 3 the checked read, 3 of bytes in the other byte order), bit 2 the class (clear
// the ellipsoid, set the mesh emitter), bits 4-5 the frame time of the updates (0.02, 0.5, 0.00005
// or 4 s), bit 6 points a mesh emitter at the target's own small mesh after the read. With bit 3
// set the rest describes a mesh and a batch (ReadFuzzMesh). No read may leave the mesh's data, every
// batch must end, no emitter may hold more than 16250 particles, and a record the checked read
// refuses leaves the emitter as it was.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
#define Require(holds) RequireAt((holds), __LINE__)

void RequireAt(bool holds, int line)
{
    if (!holds)
    {
        std::fprintf(stderr, "legacy emitter check at line %d failed\n", line);
        std::abort();
    }
}

float g_DeltaTime = 0.02f;

float FuzzDeltaTime()
{
    return g_DeltaTime;
}

TypeTree g_Trees[2];
InstanceID g_SmallMeshID = 0;

std::vector<uint8_t> WrittenEmitter(ParticleEmitter& emitter)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    emitter.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

Vorla::GameObject& NewEmitterObject(int32_t classID)
{
    return NewGameObjectWithComponents("Fuzz", true, HideFlags(0), "Transform", ClassIDToName(classID), nullptr);
}

ParticleEmitter& EmitterOf(Vorla::GameObject& gameObject, int32_t classID)
{
    return *static_cast<ParticleEmitter*>(gameObject.FindComponentOfExactClass(classID));
}

void UpdateThreeTimes(ParticleEmitter& emitter)
{
    for (int i = 0; i < 3; ++i)
    {
        ParticleEmitter::UpdateAllEmitters();
        Require(emitter.GetParticles().size() <= ParticleEmitter::kMaxParticles);
    }
}

void FuzzRecord(uint8_t mode, const uint8_t* data, size_t size)
{
    const int32_t classID = (mode & 4) != 0 ? MeshParticleEmitter::kClassID : EllipsoidParticleEmitter::kClassID;
    const TypeTree& tree = g_Trees[(mode & 4) != 0 ? 1 : 0];
    static const float kFrameTimes[4] = {0.02f, 0.5f, 0.00005f, 4.0f};
    g_DeltaTime = kFrameTimes[(mode >> 4) & 3];

    Vorla::GameObject& gameObject = NewEmitterObject(classID);
    ParticleEmitter& emitter = EmitterOf(gameObject, classID);
    FuzzRecordStream stream(data, size);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(emitter, stream);
            break;
        case 1:
            ReadFuzzSwapped(emitter, 0, stream);
            break;
        default:
        {
            const std::vector<uint8_t> before = WrittenEmitter(emitter);
            bool corrupt = false;
            {
                FuzzCheckedRead checked(tree, FuzzCheckedReadFlags(mode), stream);
                emitter.Transfer_SafeRead(checked.Transfer());
                corrupt = checked.Transfer().IsCorrupt();
            }
            if (corrupt)
            {
                Require(WrittenEmitter(emitter) == before);
            }
            break;
        }
    }
    // The stored game-object reference names whatever the bytes say; the emitter stays on its own.
    emitter.SetGameObjectInternal(&gameObject);
    if (classID == MeshParticleEmitter::kClassID && (mode & 0x40) != 0)
    {
        static_cast<MeshParticleEmitter&>(emitter).m_Mesh = PPtr<Mesh>(g_SmallMeshID);
    }
    emitter.AfterLoad(kAfterLoadFromFile);
    Require(emitter.IsInUpdateList());
    UpdateThreeTimes(emitter);
    DestroyGameObject(gameObject);
}

// Mesh input: vertex count (1 byte, up to 63), index count (1 byte), topology (1 byte, mod 6), flags
// (1 byte: bit 0 normals, bit 1 a NaN position, bit 2 interpolation, bit 3 systematic, bit 4 world
// space, bit 5 a scaled game object), particles to emit (2 bytes: below 0xFF00 up to 256, else 16000
// to 20080, past the emitter's limit), then the positions
// and normals as floats and the indices as raw 16-bit values, zeros past the input.
void FuzzMesh(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint32_t vertexCount = in.Read(1) & 63;
    const uint32_t indexCount = in.Read(1);
    const int32_t topology = int32_t(in.Read(1) % 6);
    const uint32_t flags = in.Read(1);
    // Emitting walks the mesh once per particle, and counts spread evenly up to 20000 had most
    // inputs emit thousands; a few inputs still go past the emitter's limit, which is checked.
    const uint32_t countBytes = in.Read(2);
    const uint32_t count = countBytes < 0xFF00 ? countBytes % 257 : 16000 + (countBytes & 0xFF) * 16;

    auto& mesh = *static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    uint32_t channels = ChannelBit(kShaderChannelVertex);
    if ((flags & 1) != 0)
    {
        channels |= ChannelBit(kShaderChannelNormal);
    }
    mesh.SetVertexCountAndChannels(vertexCount, channels);
    for (int channel : {int(kShaderChannelVertex), int(kShaderChannelNormal)})
    {
        if ((channels & ChannelBit(channel)) == 0)
        {
            continue;
        }
        const MeshChannelPointer to = mesh.GetChannelPointer(channel, kChannelFormatFloat, 3);
        for (uint32_t v = 0; v < vertexCount && to.pointer != nullptr; ++v)
        {
            float values[3];
            for (float& value : values)
            {
                const uint32_t bits = in.Read(4);
                std::memcpy(&value, &bits, sizeof(value));
            }
            if ((flags & 2) != 0 && v == 0)
            {
                values[0] = std::nanf("");
            }
            std::memcpy(to.pointer + size_t(v) * to.stride, values, sizeof(values));
        }
    }
    std::vector<uint16_t> indices(indexCount);
    for (uint16_t& index : indices)
    {
        index = uint16_t(in.Read(2));
    }
    mesh.SetSubMeshCount(1, false);
    mesh.WriteSubMeshIndices(0, indices.data(), indexCount, topology, kSetIndices16Bit);

    Vorla::GameObject& gameObject = NewEmitterObject(MeshParticleEmitter::kClassID);
    auto& emitter = static_cast<MeshParticleEmitter&>(EmitterOf(gameObject, MeshParticleEmitter::kClassID));
    emitter.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
    emitter.m_InterpolateTriangles = (flags & 4) != 0;
    emitter.m_Systematic = (flags & 8) != 0;
    emitter.m_MinNormalVelocity = 1.0f;
    emitter.m_MaxNormalVelocity = 2.0f;
    emitter.GetSettings().m_SimulateInWorldspace = (flags & 16) != 0;
    if ((flags & 32) != 0)
    {
        static_cast<Transform*>(gameObject.GetTransform())->SetLocalScale(Vector3f(2.0f, 0.0f, -1.0f));
    }
    g_DeltaTime = 0.02f;
    emitter.EmitParticles(count, 50.0f);
    Require(emitter.GetParticles().size() == std::min<size_t>(count, ParticleEmitter::kMaxParticles));
    Require(emitter.GetVertexCursor() >= 0 && (vertexCount == 0 || uint32_t(emitter.GetVertexCursor()) < vertexCount));
    DestroyGameObject(gameObject);
    DeleteObjectNow(&mesh);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    ParticleEmitter::SetDeltaTimeSource(&FuzzDeltaTime);
    const int32_t classes[2] = {EllipsoidParticleEmitter::kClassID, MeshParticleEmitter::kClassID};
    for (int i = 0; i < 2; ++i)
    {
        auto* sample = static_cast<ParticleEmitter*>(CreateObjectByClassID(classes[i], 0, kMemBaseObject));
        GenerateTypeTree(g_Trees[i], 0, sample, size_t(FindClassRecord(classes[i])->instanceSize),
                         [](void* object, TypeTreeTransfer& t) { static_cast<Object*>(object)->Transfer_TypeTree(t); });
        DeleteObjectNow(sample);
    }
    auto& mesh = *static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 4);
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh.SetTriangles(indices, 6, 0, kMeshTopologyTriangleStrip);
    g_SmallMeshID = mesh.GetInstanceID();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    if ((data[0] & 8) != 0)
    {
        FuzzMesh(data + 1, size - 1);
    }
    else
    {
        FuzzRecord(data[0], data + 1, size - 1);
    }
    return 0;
}
