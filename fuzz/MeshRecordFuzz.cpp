// Mesh records over arbitrary bytes, in the binary, byte-swapped and type-tree-checked reads (the
// checked read against the mesh's own stored tree, in both byte orders), and the three bit-packed
// array decoders on their own. A read either takes a consistent record or leaves the mesh as it
// was, so after every read the submeshes lie inside the index buffer, every index is below the
// vertex count and the bone weights are empty or one per vertex.
//
// Input: a mode byte, then the record bytes (modes 0 to 3) or the packed array's fields (4 to 6).
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/PackedBitVector.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
bool QuietMeshRecordConsole(int, const char*, va_list)
{
    return false;
}

void StartMeshRecordClasses()
{
    static const bool started = []
    {
        StartEngineClasses();
        return true;
    }();
    (void)started;
}

void CheckMeshRecordInvariants(const Mesh& mesh)
{
    const dynamic_array<uint8_t>& indices = mesh.GetSharedMeshData().m_IndexBuffer;
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& submesh = mesh.GetSubMesh(i);
        if (uint64_t(submesh.firstByte) + uint64_t(submesh.indexCount) * 2 > indices.size())
        {
            std::abort();
        }
    }
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
    {
        if (ReadMeshIndex(indices.data(), i / 2) >= mesh.GetVertexCount())
        {
            std::abort();
        }
    }
    const size_t skin = mesh.GetSharedMeshData().m_Skin.size();
    if (skin != 0 && skin != mesh.GetVertexCount())
    {
        std::abort();
    }
}

// A small mesh to read into; its record also gives the checked read its stored tree.
void FillMeshRecordSource(Mesh& mesh)
{
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    const uint16_t triangle[3] = {0, 1, 2};
    mesh.SetTriangles(triangle, 3, 0, kMeshTopologyTriangles);
}

template <class TransferT>
void ReadMeshRecordStream(const uint8_t* data, size_t size, Mesh& mesh)
{
    std::vector<uint8_t> padded(data, data + size);
    padded.resize((size + 15) / 16 * 16 + 16);
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < padded.size(); start += 16)
    {
        blocks.push_back(padded.data() + start);
    }
    MemoryCacherReadBlocks cacher(blocks.data(), int32_t(size), 16);
    TransferT transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, size);
    mesh.Transfer(transfer);
    transfer.GetCachedReader().End();
}

void ReadMeshRecordChecked(const uint8_t* data, size_t size, Mesh& mesh, const TypeTree& tree, uint32_t flags)
{
    std::vector<uint8_t> padded(data, data + size);
    padded.resize((size + 15) / 16 * 16 + 16);
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < padded.size(); start += 16)
    {
        blocks.push_back(padded.data() + start);
    }
    MemoryCacherReadBlocks cacher(blocks.data(), int32_t(size), 16);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, size, flags, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, size);
    transfer.TransferRoot(mesh, "Mesh");
    transfer.GetCachedReader().End();
}

// A packed array's fields from the input; the item count is bounded so the destination stays small.
template <class Packed>
void ReadPackedFields(FuzzInput& in, Packed& packed)
{
    packed.m_NumItems = in.Read(2);
    if constexpr (requires { packed.m_BitSize; })
    {
        packed.m_BitSize = uint8_t(in.Read(1));
    }
    if constexpr (requires { packed.m_Range; })
    {
        const uint32_t range = in.Read(4);
        const uint32_t start = in.Read(4);
        std::memcpy(&packed.m_Range, &range, 4);
        std::memcpy(&packed.m_Start, &start, 4);
    }
    size_t left = 0;
    const uint8_t* rest = in.Rest(left);
    packed.m_Data.resize_uninitialized(left);
    if (left != 0)
    {
        std::memcpy(packed.m_Data.data(), rest, left);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartMeshRecordClasses();
    SetConsoleHook(QuietMeshRecordConsole);
    FuzzInput in(data, size);
    const uint32_t mode = in.Read(1) % 7;
    size_t left = 0;
    const uint8_t* rest = in.Rest(left);
    if (mode < 4)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject, kCreateAndRegister));
        FillMeshRecordSource(*mesh);
        if (mode == 0)
        {
            ReadMeshRecordStream<BinaryReadTransfer>(rest, left, *mesh);
        }
        else if (mode == 1)
        {
            ReadMeshRecordStream<SwappedReadTransfer>(rest, left, *mesh);
        }
        else
        {
            // The tree is the same for every mesh of this program; made once, it costs nothing per input.
            static const TypeTree* const tree = []
            {
                Mesh* source =
                    static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject, kCreateAndRegister));
                FillMeshRecordSource(*source);
                TypeTree* made = new TypeTree;
                GenerateTypeTree(*source, "Mesh", *made, 0);
                DeleteObjectNow(source);
                return made;
            }();
            ReadMeshRecordChecked(rest, left, *mesh, *tree, mode == 3 ? kSwapEndianess : 0);
        }
        CheckMeshRecordInvariants(*mesh);
        DeleteObjectNow(mesh);
    }
    else if (mode == 4)
    {
        PackedFloatVector packed;
        ReadPackedFields(in, packed);
        std::vector<float> out(packed.m_NumItems + 1);
        packed.UnpackFloats(out.data(), 1, sizeof(float), 0, -1);
    }
    else if (mode == 5)
    {
        PackedIntVector packed;
        ReadPackedFields(in, packed);
        std::vector<uint32_t> out(packed.m_NumItems + 1);
        packed.UnpackInts(out.data());
    }
    else
    {
        PackedQuatVector packed;
        ReadPackedFields(in, packed);
        std::vector<Quaternionf> out(packed.m_NumItems + 1);
        packed.UnpackQuats(out.data());
    }
    SetConsoleHook(nullptr);
    return 0;
}
