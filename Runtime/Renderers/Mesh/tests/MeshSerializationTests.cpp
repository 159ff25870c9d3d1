/*
 * Writes meshes to serialized records, reads them back in four ways and checks that the result
 * matches or that a bad record is refused. WriteMesh yields the bytes with the type tree that
 * describes them, ReadMesh feeds them to the chosen reader, and ExpectSameMesh compares the
 * outcome, while CaptureReports collects the messages raised on the way. The byte order of a
 * record has to suit the read kind, and the plain-geometry flag has to agree between write and
 * read. Further tests build vertex data records and an older mesh record by hand, to check how
 * other channel counts and separate vertex arrays are converted.
 */
#include "Runtime/Renderers/Mesh/MeshCompression.h"
#include "Runtime/Renderers/Mesh/tests/MeshRecordTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/FieldStreamWriter.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using MeshBytes = std::vector<uint8_t>;

// Passed among the transfer flags, this makes a mesh with a compression level store its geometry
// in the plain fields. A reader without the flag would look for that geometry in the compressed
// fields.
constexpr uint32_t kMeshPlainGeometryFlag = 0x40;

// The first two kinds walk the mesh's current field list directly, and the checked ones are guided
// by the stored type tree. kSwapped and kCheckedBig need a record written with `bigEndian`.
enum class MeshReadKind
{
    kBinary,
    kSwapped,
    kCheckedLittle,
    kCheckedBig,
};

// The tree must come from the same flags as the bytes, since both the byte swap and the checked
// reads use it to find their way through them.
struct WrittenMesh
{
    MeshBytes bytes;
    TypeTree tree;
};

// With `bigEndian` the record a big-endian writer makes: the raw index and vertex bytes are
// written in that order too (the whole-record swap leaves byte arrays alone).
WrittenMesh WriteMesh(Mesh& mesh, uint32_t flags, bool bigEndian = false)
{
    // The request is saved here because `bigEndian` is narrowed below to mean only that raw
    // geometry needs swapping. For a level 1 mesh with no flags, `bigEndian` turns false and
    // swapRaw is skipped, yet the record as a whole is still swapped at the end.
    const bool swapWhole = bigEndian;
    WrittenMesh out;
    // Swaps the mesh's own buffers in place. A second call undoes the first.
    auto swapRaw = [&]
    {
        mesh.SwapIndexBytes();
        WritableMeshData(mesh).m_VertexData.SwapBytes();
    };
    // Index and vertex bytes are stored raw at level 0, or at any level when the flag asks for
    // plain geometry.
    const bool rawGeometry = mesh.GetMeshCompression() == 0 || (flags & kMeshPlainGeometryFlag) != 0;
    bigEndian = bigEndian && rawGeometry;
    if (bigEndian)
    {
        swapRaw();
    }
    out.bytes = TransferTest::Write(flags, [&](BinaryWriteTransfer& t) { mesh.Transfer(t); });
    // The caller's mesh gets its native order back, since tests go on to write it again and
    // compare against it.
    if (bigEndian)
    {
        swapRaw();
    }
    GenerateTypeTree(mesh, "Mesh", out.tree, flags);
    if (bigEndian || (!rawGeometry && swapWhole))
    {
        // The tree gives the type of each value, which the swap needs to know how many bytes to
        // reverse.
        EXPECT_TRUE(SwapSerializedObjectBytes(out.tree, out.bytes));
    }
    return out;
}

// `flags` should be those given to WriteMesh. The swap flag is added here for the big-endian
// kinds, so callers leave it out. Nothing checks that the bytes have the order the kind expects.
void ReadMesh(const WrittenMesh& written, MeshReadKind kind, uint32_t flags, Mesh& into)
{
    const MeshBytes& bytes = written.bytes;
    switch (kind)
    {
        case MeshReadKind::kBinary:
            TransferTest::Read<BinaryReadTransfer>(bytes, flags, [&](auto& t) { into.Transfer(t); });
            break;
        case MeshReadKind::kSwapped:
            TransferTest::Read<SwappedReadTransfer>(bytes, flags | kSwapEndianess, [&](auto& t) { into.Transfer(t); });
            break;
        // The root name "Mesh" is the one WriteMesh gave to GenerateTypeTree, so the root read
        // here matches the root of the stored tree.
        case MeshReadKind::kCheckedLittle:
            TransferTest::SafeRead(written.tree, bytes, flags,
                                   [&](SafeReadTransfer& t) { t.TransferRoot(into, "Mesh"); });
            break;
        case MeshReadKind::kCheckedBig:
            TransferTest::SafeRead(written.tree, bytes, flags | kSwapEndianess,
                                   [&](SafeReadTransfer& t) { t.TransferRoot(into, "Mesh"); });
            break;
    }
}

const char* MeshReadKindName(MeshReadKind kind)
{
    switch (kind)
    {
        case MeshReadKind::kBinary:
            return "binary";
        case MeshReadKind::kSwapped:
            return "swapped";
        case MeshReadKind::kCheckedLittle:
            return "checked little-endian";
        default:
            return "checked big-endian";
    }
}

// Sets the mesh's compression level through a read of its own record with the level patched in:
// the level has no setter, and the record is the only way it enters a mesh.
void SetMeshCompression(Mesh& mesh, uint8_t level)
{
    // The mesh has to be at level 0 on entry. Written without flags, it then has its geometry in
    // the plain fields, which is where the read below looks for it.
    WrittenMesh written = WriteMesh(mesh, 0);
    // The stored tree says where the level byte lies.
    uint64_t position = 0;
    TransferTest::SafeRead(written.tree, written.bytes, 0,
                           [&](SafeReadTransfer& t)
                           {
                               // The root must be entered before a field inside it can be looked
                               // up. The two EndField calls close the field first and the root
                               // second.
                               t.BeginField(CommonName::Base(), "Mesh", nullptr, true);
                               ASSERT_GT(t.BeginField("m_MeshCompression", "UInt8", nullptr, false), 0);
                               position = t.GetCurrentPosition();
                               t.EndField();
                               t.EndField();
                           });
    written.bytes[size_t(position)] = level;
    // The plain-geometry flag is needed because the patched level now claims compression while the
    // geometry still lies in the plain fields. It also keeps the mesh's geometry unrounded, so
    // later comparisons measure against exact values.
    ReadMesh(written, MeshReadKind::kBinary, kMeshPlainGeometryFlag, mesh);
    ASSERT_EQ(mesh.GetMeshCompression(), level);
}
} // namespace

// Three levels times four read kinds give twelve reads, each into a fresh mesh so that nothing
// carries over from the one before.
TEST(MeshSerialization, RoundTripsThroughEveryReadKindAndLevel)
{
    for (uint8_t level : {uint8_t(0), uint8_t(1), uint8_t(2)})
    {
        MeshObjectPtr<Mesh> source = MakeMesh();
        FillMeshWithEveryChannel(*source);
        // The level is set after filling, because it enters through a record of the filled mesh.
        SetMeshCompression(*source, level);
        const WrittenMesh little = WriteMesh(*source, 0);
        const WrittenMesh big = WriteMesh(*source, 0, true);
        for (MeshReadKind kind :
             {MeshReadKind::kBinary, MeshReadKind::kSwapped, MeshReadKind::kCheckedLittle, MeshReadKind::kCheckedBig})
        {
            const bool bigEndian = kind == MeshReadKind::kSwapped || kind == MeshReadKind::kCheckedBig;
            const WrittenMesh& written = bigEndian ? big : little;
            SCOPED_TRACE(std::string("level ") + std::to_string(level) + ", " + MeshReadKindName(kind));
            MeshObjectPtr<Mesh> read = MakeMesh();
            std::string reports = CaptureReports([&] { ReadMesh(written, kind, 0, *read); });
            // A good record must be read without any message, not merely with the right result.
            EXPECT_EQ(reports, "");
            EXPECT_EQ(read->GetMeshCompression(), level);
            // Level 0 stores raw geometry and must come back bit for bit. Higher levels round it,
            // so channels may be off by up to 0.02.
            ExpectSameMesh(*read, *source, level == 0 ? 0.0f : 0.02f);
        }
        if (level != 0)
        {
            // Read with the plain-geometry flag: the plain fields were written empty, so the
            // submeshes run past an empty index buffer.
            MeshObjectPtr<Mesh> plainRead = MakeMesh();
            std::string reports =
                CaptureReports([&] { ReadMesh(little, MeshReadKind::kBinary, kMeshPlainGeometryFlag, *plainRead); });
            EXPECT_NE(reports.find("a submesh runs past the index buffer"), std::string::npos);
            // The refused read leaves the new mesh without vertices.
            EXPECT_EQ(plainRead->GetVertexCount(), 0u);
        }
    }
}

TEST(MeshSerialization, PlainGeometryFlagKeepsACompressedMeshExact)
{
    MeshObjectPtr<Mesh> source = MakeMesh();
    FillMeshWithEveryChannel(*source);
    SetMeshCompression(*source, 2);
    // Both calls carry the flag, so even level 2 goes through the plain fields and the comparison
    // can use zero tolerance.
    WrittenMesh written = WriteMesh(*source, kMeshPlainGeometryFlag);
    MeshObjectPtr<Mesh> read = MakeMesh();
    ReadMesh(written, MeshReadKind::kBinary, kMeshPlainGeometryFlag, *read);
    ExpectSameMesh(*read, *source, 0.0f);
}

TEST(MeshSerialization, BindPosesAreStoredRowAfterRow)
{
    MeshObjectPtr<Mesh> source = MakeMesh();
    Matrix4x4f pose;
    pose.SetIdentity();
    pose.Get(0, 3) = 5.0f;
    WritableMeshData(*source).m_BindPose.push_back(pose);
    WrittenMesh written = WriteMesh(*source, 0);
    // Row 0 is (1, 0, 0, 5); memory order would give (1, 0, 0, 0).
    const float row0[4] = {1, 0, 0, 5};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(row0);
    // Looks for the 16 bytes of row 0 anywhere in the record, so the test does not depend on which
    // fields come before the bind poses.
    auto found = std::search(written.bytes.begin(), written.bytes.end(), bytes, bytes + sizeof(row0));
    EXPECT_NE(found, written.bytes.end());
    std::string dump = TransferTest::DumpTree(written.tree);
    // e03 is the last element of row 0 and e10 the first of row 1. Row order puts e03 first,
    // whereas column order would put e10 first.
    EXPECT_LT(dump.find(" e03 float"), dump.find(" e10 float"));

    MeshObjectPtr<Mesh> read = MakeMesh();
    ReadMesh(written, MeshReadKind::kCheckedLittle, 0, *read);
    ASSERT_EQ(read->GetSharedMeshData().m_BindPose.size(), 1u);
    // In memory the matrix runs column by column, so row 0, column 3 is element 3 * 4 + 0 = 12.
    // The read has to undo the reordering made by the write.
    EXPECT_EQ(read->GetSharedMeshData().m_BindPose[0].m_Data[12], 5.0f);
}

TEST(MeshSerialization, RefusedRecordsLeaveTheMeshAsItWas)
{
    // `plant` breaks one thing in a filled mesh, and `report` is the part of the message that the
    // refusal must contain.
    struct Case
    {
        const char* what;
        void (*plant)(Mesh&);
        const char* report;
    };

    // Each case breaks a limit of the filled mesh: index 4 with 4 vertices, 16 index bytes where
    // the strip ends at 20, a blend-shape vertex at 4, and a channel of two frames with only one
    // shape.
    const Case cases[] = {
        {"an index equal to the vertex count",
         [](Mesh& m)
         {
             // Byte 2 is the start of the second 16-bit index, so its value goes from 1 to 4, the
             // lowest value that is out of range.
             uint8_t* indices = WritableMeshData(m).m_IndexBuffer.data();
             const uint16_t four = 4;
             std::memcpy(indices + 2, &four, 2);
         },
         "an index is not below the vertex count"},
        {"a submesh past the index buffer", [](Mesh& m) { WritableMeshData(m).m_IndexBuffer.resize_uninitialized(16); },
         "a submesh runs past the index buffer"},
        {"a blend-shape vertex past the vertices", [](Mesh& m) { m.GetBlendShapeData().vertices[1].index = 4; },
         "a blend-shape vertex index is not below the vertex count"},
        {"a blend-shape channel past the shapes", [](Mesh& m) { m.GetBlendShapeData().channels[0].frameCount = 2; },
         "a blend-shape channel runs past the blend shapes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshObjectPtr<Mesh> bad = MakeMesh();
        FillMeshWithEveryChannel(*bad);
        // The fault goes in after filling and straight into the data, so that it reaches the
        // record.
        c.plant(*bad);
        for (MeshReadKind kind : {MeshReadKind::kBinary, MeshReadKind::kCheckedBig})
        {
            const WrittenMesh written = WriteMesh(*bad, 0, kind == MeshReadKind::kCheckedBig);
            MeshObjectPtr<Mesh> target = MakeMesh();
            // The target starts with full contents, so a read that changed part of it before
            // refusing would show up against the reference.
            FillMeshWithEveryChannel(*target);
            MeshObjectPtr<Mesh> reference = MakeMesh();
            FillMeshWithEveryChannel(*reference);
            std::string reports = CaptureReports([&] { ReadMesh(written, kind, 0, *target); });
            EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
            // The message must also carry the instance ID of the mesh being read, so that a reader
            // of the log can tell which object was refused.
            EXPECT_NE(reports.find(std::to_string(target->GetInstanceID())), std::string::npos) << reports;
            ExpectSameMesh(*target, *reference, 0.0f);
        }
    }

    // A record cut short anywhere is refused and changes nothing.
    MeshObjectPtr<Mesh> source = MakeMesh();
    FillMeshWithEveryChannel(*source);
    WrittenMesh written = WriteMesh(*source, 0);
    // The cuts fall near the start, in the middle and four bytes before the end, so the data runs
    // out at different stages of the read.
    for (size_t cut : {size_t(8), written.bytes.size() / 2, written.bytes.size() - 4})
    {
        WrittenMesh shortened = written;
        shortened.bytes.resize(cut);
        MeshObjectPtr<Mesh> target = MakeMesh();
        FillMeshWithEveryChannel(*target);
        // The messages are captured but not examined. What counts here is that the target stays
        // equal to a filled mesh.
        CaptureReports([&] { ReadMesh(shortened, MeshReadKind::kBinary, 0, *target); });
        ExpectSameMesh(*target, *source, 0.0f);
    }
}

namespace
{
// A stored "VertexData" record: mask, vertex count, the channel entries and the block.
MeshBytes VertexDataRecord(uint32_t mask, uint32_t vertexCount, const std::vector<ChannelInfo>& channels,
                           const std::vector<uint8_t>& block)
{
    // The order of the calls is the stored field order. Counts are cast to 32 bits because size_t
    // would be wider on 64-bit platforms.
    FieldStreamWriter writer;
    writer.Put(mask);
    writer.Put(vertexCount);
    writer.Put(uint32_t(channels.size()));
    for (const ChannelInfo& c : channels)
    {
        writer.Put(c.stream);
        writer.Put(c.offset);
        writer.Put(c.format);
        writer.Put(c.dimension);
    }
    writer.Put(uint32_t(block.size()));
    writer.bytes.insert(writer.bytes.end(), block.begin(), block.end());
    // The padding comes after the block and is not counted in the stored size.
    writer.Align();
    return writer.bytes;
}
} // namespace

TEST(VertexDataRecord, OlderChannelCountsAndRefusals)
{
    // Position (12 bytes) and colour bytes (4): 16 bytes a vertex.
    const std::vector<uint8_t> twoVertices(32, 0x11);
    const ChannelInfo position{0, 0, kChannelFormatFloat, 3};
    const ChannelInfo color{0, 12, kChannelFormatColor, 1}; // older files stored colour bytes as dimension 1
    // The tangent starts after the 16 bytes of position and colour and takes 16 more, which makes
    // 32 bytes a vertex and 64 for two.
    const ChannelInfo tangent{0, 16, kChannelFormatFloat, 4};
    const ChannelInfo none{};

    // An accepted record may still raise a message, as the one with five entries does. A null
    // `report` demands that there is none.
    struct Case
    {
        const char* what;
        MeshBytes record;
        uint32_t mask; // expected, when accepted
        bool refused;
        const char* report;
    };

    const std::vector<uint8_t> withTangent(64, 0);
    // Mask bits follow the channel numbers: 0x05 is position and colour, and 0x80 is the tangent.
    // Without entries, 0x21 becomes 0x81 as bit 5 moves to bit 7, and two vertices of 12 + 16
    // bytes need 56. The short block has 31 bytes where two vertices of 16 need 32.
    const Case cases[] = {
        {"eight entries",
         VertexDataRecord(0x05, 2, {position, none, {0, 12, kChannelFormatColor, 4}, none, none, none, none, none},
                          twoVertices),
         0x05, false, nullptr},
        {"six entries: the sixth is the tangent, colour bytes get dimension 4",
         VertexDataRecord(0x85, 2, {position, none, color, none, none, tangent}, withTangent), 0x85, false, nullptr},
        {"no entries: old bit 5 becomes the tangent", VertexDataRecord(0x21, 2, {}, std::vector<uint8_t>(56, 0)), 0x81,
         false, nullptr},
        {"five entries", VertexDataRecord(0x01, 2, {position, none, none, none, none}, {}), 0, false,
         "Unknown shader channel count"},
        {"a block shorter than the layout",
         VertexDataRecord(0x05, 2, {position, none, {0, 12, kChannelFormatColor, 4}, none, none, none, none, none},
                          std::vector<uint8_t>(31, 0)),
         0, true, "smaller than the stored layout needs"},
        {"a format past 4",
         VertexDataRecord(0x01, 2, {{0, 0, 7, 3}, none, none, none, none, none, none, none}, twoVertices), 0, true,
         "unknown format"},
        {"a block size past the record",
         [&]
         {
             // With an empty block, the size is the last four bytes of the record and can be
             // overwritten there. Zero vertices need no data, which leaves the size as the only
             // thing wrong.
             MeshBytes bytes = VertexDataRecord(0x01, 0, {position, none, none, none, none, none, none, none}, {});
             const uint32_t huge = 0x7FFFFFF0;
             std::memcpy(bytes.data() + bytes.size() - 4, &huge, 4);
             return bytes;
         }(),
         0, true, "runs past the end"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VertexData data;
        const uint32_t keepMask = ChannelBit(kShaderChannelNormal);
        // Three vertices with only a normal match none of the records, so the checks below can
        // tell data that was kept from data that was replaced.
        data.Resize(3, keepMask, 0, kDefaultStreamMasks, DefaultChannelFormats);
        bool refused = false;
        std::string reports = CaptureReports(
            [&] { TransferTest::Read<BinaryReadTransfer>(c.record, 0, [&](auto& t) { data.Transfer(t, &refused); }); });
        EXPECT_EQ(refused, c.refused);
        if (c.report != nullptr)
        {
            EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        }
        else
        {
            EXPECT_EQ(reports, "");
        }
        if (c.refused)
        {
            EXPECT_EQ(data.GetChannelMask(), keepMask);
            EXPECT_EQ(data.GetVertexCount(), 3u);
            // The remaining checks apply to accepted records, which all hold two vertices.
            continue;
        }
        EXPECT_EQ(data.GetChannelMask(), c.mask);
        EXPECT_EQ(data.GetVertexCount(), 2u);
        if ((c.mask & ChannelBit(kShaderChannelColor)) != 0)
        {
            // This also holds for the entry stored with dimension 1, which the read has to turn
            // into four colour bytes.
            EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4);
        }
    }
}

namespace
{
// The older submesh layout has a strip flag in place of a topology. It uses the type name
// "SubMesh", so in the tree it takes the place of the current type.
struct LegacySubMeshRecord
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;

    static const char* GetTypeString() { return "SubMesh"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

// The four colour bytes are stored as one 32-bit number under a named field, not as four separate
// fields.
struct LegacyColorRecord
{
    uint32_t rgba = 0;

    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(rgba, "rgba");
    }
};

// A version-5 mesh record: separate vertex arrays (positions and colours here), no vertex data.
struct LegacyMeshRecord
{
    EngineString name{"old"};
    // Starts at byte 0 with 4 indices and the strip flag set. The index buffer below holds them as
    // little-endian 16-bit pairs: 0, 1, 2, 3.
    std::vector<LegacySubMeshRecord> submeshes{{0, 4, 1}};
    dynamic_array<uint8_t> indexBuffer{0, 0, 1, 0, 2, 0, 3, 0};
    dynamic_array<Vector3f> positions{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    dynamic_array<LegacyColorRecord> colors{{0xFF0000FFu}, {0xFF00FF00u}, {0xFFFF0000u}, {0x80808080u}};

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The version and field names end up in the generated tree, where the checked read finds
        // them. With no vertex data field present, the mesh has to build its channels from the
        // separate arrays.
        transfer.DeclareVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(submeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(positions, "m_Vertices");
        transfer.Transfer(colors, "m_Colors");
    }
};
} // namespace

TEST(MeshSerialization, OlderRecordsThroughTheCheckedRead)
{
    LegacyMeshRecord record;
    TypeTree tree;
    // Tree and bytes come from the same Transfer function and the root is named "Mesh", so the
    // current mesh type can be read from them.
    GenerateTypeTree(record, "Mesh", tree, 0);
    MeshBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });

    MeshObjectPtr<Mesh> mesh = MakeMesh();
    std::string reports = CaptureReports(
        [&] { TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*mesh, "Mesh"); }); });
    EXPECT_EQ(reports, "");
    EXPECT_STREQ(mesh->GetName(), "old");
    // Only the two arrays present in the record may turn into channels. The mask must not gain
    // others.
    EXPECT_EQ(mesh->GetChannelMask(), ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor));
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatColor);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    std::vector<ColorRGBA32> colors(4);
    mesh->GetColors32(colors.data());
    EXPECT_EQ(colors[0].r, 0xFF);
    EXPECT_EQ(colors[0].g, 0x00);
    EXPECT_EQ(colors[3].a, 0x80);
    std::vector<Vector3f> positions(4);
    mesh->ExtractPositions(positions.data());
    EXPECT_EQ(positions[3].x, 1.0f);
    EXPECT_EQ(positions[3].y, 1.0f);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    // The stored flag of 1 has to arrive as the strip topology, with the index count unchanged.
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kMeshTopologyTriangleStrip);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 4u);
}
