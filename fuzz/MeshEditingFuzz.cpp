// Sequences of mesh editing operations with arbitrary arguments: vertex counts, texture
// coordinates, index lists of every topology and flag on any submesh, submesh counts, re-lays
// with arbitrary formats, device conversions, blend-shape entries, bone weights, clears and copies
// onto itself. After every operation the submesh ranges must tile the index buffer and the bone
// weights must be empty or one per vertex.
//
// Input: a run of operations, each an operation byte followed by its arguments (see Apply).
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// An exclusive bound: counts are taken modulo it and run from 0 to 299, so two input bytes worth
// 700 give 100. Zero is included, which makes empty meshes an ordinary case.
constexpr uint32_t kMaxFuzzVertices = 300;

bool QuietMeshFuzzConsole(int, const char*, va_list)
{
    return false;
}

void StartMeshEditingClasses()
{
    // The initialiser of a local static runs once per process, so the engine classes are started
    // by the first input and found ready by the later ones.
    static const bool started = []
    {
        StartEngineClasses();
        return true;
    }();
    (void)started;
}

void CheckInvariants(const Mesh& mesh)
{
    const size_t bytes = mesh.GetSharedMeshData().m_IndexBuffer.size();
    uint32_t expected = 0;
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& submesh = mesh.GetSubMesh(i);
        // Submeshes must follow one another from byte 0 without gap or overlap. Index counts of 6
        // and 3 need starts of 0 and 12 and a buffer of 18 bytes.
        if (submesh.firstByte != expected)
        {
            std::abort();
        }
        // The buffer holds two bytes per index, even when SetIndices was handed 32-bit ones.
        expected += submesh.indexCount * 2;
    }
    // This catches bytes left over behind the last submesh. With no submesh at all, expected is
    // still 0 and the buffer has to be empty.
    if (expected != bytes)
    {
        std::abort();
    }
    const size_t skin = mesh.GetSharedMeshData().m_Skin.size();
    if (skin != 0 && skin != mesh.GetVertexCount())
    {
        std::abort();
    }
}

void Apply(Mesh& mesh, FuzzInput& in)
{
    // Values 0 to 12 have a case of their own and 13 goes to the default.
    const uint32_t operation = in.Read(1) % 14;
    switch (operation)
    {
        case 0:
        {
            const uint32_t count = in.Read(2) % kMaxFuzzVertices;
            std::vector<Vector3f> positions(count);
            for (Vector3f& p : positions)
            {
                p = Vector3f(float(int8_t(in.Read(1))), float(int8_t(in.Read(1))), float(int8_t(in.Read(1))));
            }
            mesh.SetVertices(positions.data(), count);
            break;
        }
        case 1:
        {
            // The set runs from -1 to 4 and the dimension from 0 to 5, so both ends can be out of
            // range.
            const int texCoord = int(in.Read(1) % 6) - 1;
            const int dimension = int(in.Read(1) % 6);
            const uint32_t count = in.Read(1) % 2 == 0 ? mesh.GetVertexCount() : in.Read(2) % kMaxFuzzVertices;
            // The buffer has room for four floats per vertex. From two vertices on, dimension 5
            // would need more, so SetTexCoords has to turn it away before reading. The extra
            // element keeps data() from being null at a count of 0, leaving null to the deliberate
            // choice below.
            std::vector<float> values(size_t(count) * 4 + 1, 0.5f);
            mesh.SetTexCoords(texCoord, in.Read(1) % 4 == 0 ? nullptr : values.data(), dimension, count);
            break;
        }
        case 2:
        {
            const uint32_t count = in.Read(1);
            const uint32_t submesh = in.Read(1) % 5;
            const int32_t topology = int32_t(in.Read(1) % 7);
            // The mask drops bit 1 and the top two bits: 0xFF becomes 0x3D and 0x02 becomes 0.
            const uint32_t flags = in.Read(1) & 0x3D;
            std::vector<uint32_t> wide(count);
            std::vector<uint16_t> narrow(count);
            // Indices can be up to two past what is valid: with 4 vertices they run from 0 to 5.
            // The 2 also keeps the modulo below from dividing by zero on an empty mesh.
            const uint32_t limit = mesh.GetVertexCount() + 2;
            for (uint32_t i = 0; i < count; ++i)
            {
                wide[i] = in.Read(2) % limit;
                narrow[i] = uint16_t(wide[i]);
            }
            // The flag tells the callee how wide each index is, so the array must match it. The
            // narrow array without the flag would be read past its end.
            const void* indices = (flags & kSetIndices16Bit) != 0 ? static_cast<const void*>(narrow.data())
                                                                  : static_cast<const void*>(wide.data());
            mesh.SetIndices(in.Read(1) % 8 == 0 ? nullptr : indices, count, submesh, topology, flags);
            break;
        }
        case 3:
            mesh.SetSubMeshCount(in.Read(1) % 5, in.Read(1) % 2 == 0);
            break;
        case 4:
        {
            dynamic_array<int32_t> triangles(kMemTempAlloc);
            mesh.GetTriangles(triangles);
            // The array still holds the first call's result, and the submesh number may be past
            // the last one.
            mesh.GetTriangles(triangles, in.Read(1) % 5);
            (void)mesh.GetPrimitiveCount();
            break;
        }
        case 5:
        {
            VertexChannelFormats formats;
            for (ChannelFormat& entry : formats.entries)
            {
                entry.format = uint8_t(in.Read(1) % 6);
                entry.dimension = uint8_t(in.Read(1) % 6);
            }
            const uint32_t mask = in.Read(1);
            mesh.SetVertexCountAndChannelsWithFormats(in.Read(2) % kMaxFuzzVertices, mask, in.Read(1), formats);
            break;
        }
        case 6:
        {
            // This is a reference, and the caps are not put back afterwards, so the choice also
            // governs the operations that follow.
            GfxDeviceCaps& caps = GetGraphicsCaps();
            // Bits 0 to 2 set the three caps and bit 3 asks for the restore. A byte of 11 turns on
            // the first two, leaves the colour order at 0 and restores.
            const uint32_t choice = in.Read(1);
            caps.hasVertexHalfFloat = choice & 1;
            caps.hasVertexSignedByte = (choice >> 1) & 1;
            caps.vertexColorByteOrder = (choice >> 2) & 1;
            mesh.ConvertVertexFormatsForDevice();
            if ((choice & 8) != 0)
            {
                mesh.RestoreColorOrder(true);
            }
            break;
        }
        case 7:
            mesh.RemoveChannel(int(in.Read(1) % kShaderChannelCount));
            break;
        case 8:
        {
            BlendShapeVertex moved;
            moved.vertex = Vector3f(1.0f, float(in.Read(1)), 0.0f);
            // The index goes up to 309, so an entry can name a vertex the mesh does not have. The
            // bounds pass below then has to cope with it.
            moved.index = in.Read(2) % (kMaxFuzzVertices + 10);
            mesh.GetBlendShapeData().vertices.push_back(moved);
            mesh.RecalculateBoundsAndNotify();
            break;
        }
        case 9:
        {
            std::vector<BoneInfluence> weights(in.Read(2) % kMaxFuzzVertices);
            mesh.SetBoneWeights(weights.data(), uint32_t(weights.size()));
            break;
        }
        case 10:
            mesh.Clear(in.Read(1) % 2 == 0);
            break;
        case 11:
        {
            Matrix4x4f matrix;
            // The x scale runs from -128 to 127, mirroring and zero included. The z scale is 0, so
            // the matrix never has an inverse.
            matrix.SetScale(Vector3f(float(in.Read(1)) - 128.0f, 1.0f, 0.0f));
            mesh.CopyTransformed(mesh, matrix);
            break;
        }
        case 12:
        {
            std::vector<Vector3f> positions(mesh.GetVertexCount());
            // ExtractTexCoords is told no buffer size. Four floats per vertex cover the largest
            // dimension asked for, 4.
            std::vector<float> uvs(size_t(mesh.GetVertexCount()) * 4);
            std::vector<ColorRGBA32> colors(mesh.GetVertexCount());
            std::vector<ColorRGBAf> colorsFloat(mesh.GetVertexCount());
            mesh.ExtractPositions(positions.data());
            mesh.ExtractTexCoords(int(in.Read(1) % 4), uvs.data(), int(in.Read(1) % 4) + 1);
            mesh.GetColors32(colors.data());
            mesh.GetColorsFloat(colorsFloat.data());
            break;
        }
        default:
            mesh.UpdateSubMeshVertexRange(in.Read(1) % 5);
            mesh.RecalculateSubMeshBounds(in.Read(1) % 5);
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartMeshEditingClasses();
    SetConsoleHook(QuietMeshFuzzConsole);
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    FuzzInput in(data, size);
    size_t left = 0;
    // Rest puts the number of unread bytes in left, so the loop ends with the input, or after 64
    // steps to bound the time. An operation may still start on the last byte and run out among its
    // arguments.
    for (int step = 0; step < 64 && (in.Rest(left), left != 0); ++step)
    {
        Apply(*mesh, in);
        CheckInvariants(*mesh);
    }
    // The mesh goes before the hook does, so anything logged during deletion still reaches the
    // quiet hook.
    DeleteObjectNow(mesh);
    SetConsoleHook(nullptr);
    return 0;
}
