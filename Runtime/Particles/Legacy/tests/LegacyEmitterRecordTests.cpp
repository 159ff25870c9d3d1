/*
 * Checks that the records of the two legacy emitter classes, ellipsoid and mesh, survive plain,
 * byte-swapped and tree-guided reads, ID remapping, truncated input and a whole sample file.
 * WriteRecord turns an emitter into bytes and TreeOf into a type tree, and SafeReadInto feeds such
 * a pair into another emitter. Equality is mostly judged by writing that second emitter again and
 * comparing bytes, so a field lost by a read shows up without being named. Emitters created with
 * CreateObjectByClassID stand alone, without a game object, and are deleted by the test itself.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "tools/databuilder/LegacyParticleSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using LegacyEmitterRecordTest = LegacyEmitterTest;

// The component's game-object reference leads every record.
constexpr size_t kGameObjectBytes = 12;

Bytes WriteRecord(ParticleEmitter& emitter)
{
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { emitter.Transfer_BinaryWrite(t); });
}

// Through the virtual entry: the tree of the emitter's own class.
TypeTree TreeOf(ParticleEmitter& emitter)
{
    TypeTree tree;
    // The size comes from the class record of the instance's own class, so the fields a derived
    // emitter adds lie inside it. The callback captures nothing and gets the emitter back through
    // its void pointer argument.
    GenerateTypeTree(tree, 0, &emitter, size_t(FindClassRecord(emitter.ClassIDOfInstance())->instanceSize),
                     [](void* object, TypeTreeTransfer& t) { static_cast<Object*>(object)->Transfer_TypeTree(t); });
    return tree;
}

void SafeReadInto(ParticleEmitter& emitter, const TypeTree& tree, const Bytes& bytes)
{
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { emitter.Transfer_SafeRead(t); });
}

// The size test comes first because this form of std::equal reads as many bytes from b as a has.
// The leading 12 bytes are left out since an emitter created alone has no game object to refer to.
// Both records must hold at least those 12 bytes.
bool SameAfterGameObject(const Bytes& a, const Bytes& b)
{
    return a.size() == b.size() && std::equal(a.begin() + kGameObjectBytes, a.end(), b.begin() + kGameObjectBytes);
}

SerializedFilePtr OpenFile(Bytes bytes)
{
    SerializedFilePtr file(new SerializedFile());
    // The bytes are taken by value and moved into the reader, so a caller passing a variable keeps
    // its own copy. A failed open is recorded as a test failure, but the file is still returned
    // and the test goes on.
    EXPECT_TRUE(file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 256, "legacy particles"),
                                     nullptr, 0));
    return file;
}

// Logs the IDs in the order the transfer presents them and changes just one: 77 becomes 1077, the
// others come back as they were. The change lets a test tell a stored result from an untouched
// field.
struct CountingIDs final : GenerateIDFunctor
{
    int32_t MapInstanceID(int32_t instanceID, int32_t) override
    {
        seen.push_back(instanceID);
        return instanceID == 77 ? 1077 : instanceID;
    }

    std::vector<int32_t> seen;
};
} // namespace

TEST_F(LegacyEmitterRecordTest, EveryFieldReadsBackThroughEveryKind)
{
    auto& ellipsoid = Make<EllipsoidParticleEmitter>(false);
    FillSampleEllipsoidEmitter(ellipsoid);
    auto& mesh = Make<MeshParticleEmitter>(false);
    FillSampleMeshEmitter(mesh, 77);
    for (ParticleEmitter* source : {static_cast<ParticleEmitter*>(&ellipsoid), static_cast<ParticleEmitter*>(&mesh)})
    {
        SCOPED_TRACE(source->GetClassName());
        const Bytes bytes = WriteRecord(*source);
        const TypeTree tree = TreeOf(*source);
        // The size found by walking the tree over the bytes must equal the record's length, which
        // ties the tree to the writer. The byte swap and the checked read below both rely on that
        // match.
        EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
        Bytes swappedBytes = bytes;
        // The swap works in place, so it gets a copy: the native bytes are still needed as the
        // reference for the comparisons.
        ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));
        const int32_t classID = source->ClassIDOfInstance();
        // Every field differs from its default, so a fresh emitter's record differs in each.
        ParticleEmitter& fresh = classID == EllipsoidParticleEmitter::kClassID
                                     ? static_cast<ParticleEmitter&>(Make<EllipsoidParticleEmitter>(false))
                                     : static_cast<ParticleEmitter&>(Make<MeshParticleEmitter>(false));
        // Without this check a reader that skipped a field could pass, because the field would
        // keep its default and still match the source.
        const Bytes freshBytes = WriteRecord(fresh);
        ASSERT_EQ(freshBytes.size(), bytes.size());
        // Each 4-byte group (booleans with their padding) differs, up to the unused upper words of the
        // mesh reference.
        const size_t end = bytes.size() - (classID == MeshParticleEmitter::kClassID ? 8 : 0);
        for (size_t i = kGameObjectBytes; i + 4 <= end; i += 4)
        {
            EXPECT_NE(std::memcmp(&bytes[i], &freshBytes[i], 4), 0) << "bytes " << i << " keep their default";
        }

        for (int kind = 0; kind < 3; ++kind)
        {
            // A new object for each reader, so values left by the previous kind can't hide a
            // missing field. Kind 0 reads native bytes, kind 1 the swapped bytes with the swap
            // flag, and kind 2 goes through the type tree.
            auto* read = static_cast<ParticleEmitter*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
            if (kind == 0)
            {
                TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read->Transfer_BinaryRead(t); });
            }
            else if (kind == 1)
            {
                TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                                        [&](auto& t) { read->Transfer_SwappedRead(t); });
            }
            else
            {
                SafeReadInto(*read, tree, bytes);
            }
            EXPECT_TRUE(SameAfterGameObject(WriteRecord(*read), bytes)) << "kind " << kind;
            DeleteObjectNow(read);
        }
    }

    // The remap passes the game object, then the mesh emitter's mesh, and stores what it is given.
    CountingIDs ids;
    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&ids);
    const InstanceID gameObjectID = mesh.GetGameObjectPtr()->GetInstanceID();
    mesh.Transfer_Remap(remap);
    EXPECT_EQ(ids.seen, (std::vector<int32_t>{gameObjectID, 77}));
    // 77 went in and 1077 came back, so the emitter must have written the functor's answer into
    // its reference.
    EXPECT_EQ(mesh.m_Mesh.GetInstanceID(), 1077);
    // Cleared so that the count covers the ellipsoid emitter alone, which holds no reference
    // besides its game object.
    ids.seen.clear();
    ellipsoid.Transfer_Remap(remap);
    EXPECT_EQ(ids.seen.size(), 1u);
}

TEST_F(LegacyEmitterRecordTest, TreesListTheFieldsInOrderWithTheirFlags)
{
    // A line gives field name, type, size in bytes and flags in hexadecimal, and its leading space
    // is the depth below the root. The root is matched just by its name.
    const std::vector<const char*> common = {
        "Base ",
        " m_GameObject PPtr<GameObject> 12 0x10041\n",
        " m_Enabled bool 1 0x1\n",
        " m_Emit bool 1 0x4800\n",
        " minSize float 4 0x800\n",
        " maxSize float 4 0x800\n",
        " minEnergy float 4 0x800\n",
        " maxEnergy float 4 0x800\n",
        " minEmission float 4 0x800\n",
        " maxEmission float 4 0x800\n",
        " worldVelocity Vector3f 12 0x200800\n",
        " localVelocity Vector3f 12 0x200800\n",
        " rndVelocity Vector3f 12 0x200800\n",
        " emitterVelocityScale float 4 0x0\n",
        " tangentVelocity Vector3f 12 0x200000\n",
        " angularVelocity float 4 0x800\n",
        " rndAngularVelocity float 4 0x800\n",
        " rndRotation bool 1 0x800\n",
        " Simulate in Worldspace? bool 1 0x0\n",
    };

    struct Case
    {
        int32_t classID;
        std::vector<const char*> tail;
    };

    // m_OneShot is in both tails rather than in the common list because its flags differ: 0x4000
    // for the ellipsoid class, 0x0 for the mesh class, where 0x4000 sits on m_Systematic, the last
    // of three booleans.
    const Case cases[] = {
        {EllipsoidParticleEmitter::kClassID,
         {" m_OneShot bool 1 0x4000\n", " m_Ellipsoid Vector3f 12 0x200800\n", " m_MinEmitterRange float 4 0x0\n"}},
        {MeshParticleEmitter::kClassID,
         {" m_OneShot bool 1 0x0\n", " m_InterpolateTriangles bool 1 0x0\n", " m_Systematic bool 1 0x4000\n",
          " m_MinNormalVelocity float 4 0x0\n", " m_MaxNormalVelocity float 4 0x0\n", " m_Mesh PPtr<Mesh> 12 0x0\n"}},
    };
    for (const Case& c : cases)
    {
        auto* emitter = static_cast<ParticleEmitter*>(CreateObjectByClassID(c.classID, 0, kMemBaseObject));
        const TypeTree tree = TreeOf(*emitter);
        const std::string dump = TransferTest::DumpTree(tree);
        SCOPED_TRACE(dump);
        // Version 2 on the root separates this layout from the first one, whose velocity scale is
        // converted on reading.
        EXPECT_EQ(tree.GetNode(0).version, 2);
        size_t at = 0;
        std::vector<const char*> lines = common;
        lines.insert(lines.end(), c.tail.begin(), c.tail.end());
        for (const char* line : lines)
        {
            // The search resumes at the previous match, so a line found only earlier in the dump
            // fails. That tests order as well as presence, while other lines may stand between two
            // matches.
            const size_t found = dump.find(line, at);
            ASSERT_NE(found, std::string::npos) << line;
            at = found;
        }
        DeleteObjectNow(emitter);
    }
}

// The builder's record holds 2.0 for the scale. Read under the first version it becomes 2.0 / 40 =
// 0.05; read under version 2 it stays 2.0.
TEST_F(LegacyEmitterRecordTest, TheFirstVersionStoredTheVelocityScaleFortyTimesLarger)
{
    for (int32_t classID : {EllipsoidParticleEmitter::kClassID, MeshParticleEmitter::kClassID})
    {
        SCOPED_TRACE(classID);
        TypeTree tree;
        Bytes bytes;
        ASSERT_TRUE(BuildFirstVersionEmitterRecord(classID, tree, bytes));
        auto* old = static_cast<ParticleEmitter*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
        SafeReadInto(*old, tree, bytes);
        // Compared with a tolerance because the conversion may round, while the unconverted value
        // below has to match exactly.
        EXPECT_FLOAT_EQ(old->GetSettings().emitterVelocityScale, 0.05f);
        // The same bytes under the current version keep their value.
        tree.GetNode(0).version = 2;
        auto* current = static_cast<ParticleEmitter*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
        SafeReadInto(*current, tree, bytes);
        EXPECT_EQ(current->GetSettings().emitterVelocityScale, 2.0f);
        DeleteObjectNow(old);
        DeleteObjectNow(current);
    }
    TypeTree tree;
    Bytes bytes;
    // The builder has to report failure for the base class, whose ID is neither of the two
    // concrete ones.
    EXPECT_FALSE(BuildFirstVersionEmitterRecord(ParticleEmitter::kClassID, tree, bytes));
}

TEST_F(LegacyEmitterRecordTest, ACorruptCheckedReadLeavesTheEmitterAsItWas)
{
    auto& sample = Make<MeshParticleEmitter>(false);
    FillSampleMeshEmitter(sample, 5);
    const TypeTree tree = TreeOf(sample);
    Bytes bytes = WriteRecord(sample);
    // Half a record ends in the middle of the fields, so the read starts on good values and runs
    // out later. This is the case in which some fields could already have been overwritten.
    bytes.resize(bytes.size() / 2);
    for (int32_t classID : {EllipsoidParticleEmitter::kClassID, MeshParticleEmitter::kClassID})
    {
        SCOPED_TRACE(classID);
        auto* target = static_cast<ParticleEmitter*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
        const Bytes before = WriteRecord(*target);
        // The ellipsoid target uses its own tree over the same cut mesh bytes, which are too short
        // for that layout as well. The temporary tree lives until the whole call returns.
        TransferTest::SafeRead(classID == MeshParticleEmitter::kClassID ? tree : TreeOf(*target), bytes, 0,
                               [&](SafeReadTransfer& t)
                               {
                                   target->Transfer_SafeRead(t);
                                   EXPECT_TRUE(t.IsCorrupt());
                               });
        // The full records are compared here, game object bytes included, since both come from the
        // same emitter.
        EXPECT_EQ(WriteRecord(*target), before);
        DeleteObjectNow(target);
    }
}

TEST_F(LegacyEmitterRecordTest, TheBuildersSampleFileReadsBackAndDumpsAsWritten)
{
    Bytes bytes;
    ASSERT_TRUE(BuildLegacyParticleSampleFile(bytes));
    SerializedFilePtr file = OpenFile(bytes);
    std::vector<int64_t> ids;
    file->ListObjectIDs(ids);
    ASSERT_EQ(ids.size(), 13u);

    // Each emitter read back with its stored tree writes the bytes it was stored with.
    int emitterCount = 0;
    for (int64_t id : ids)
    {
        const int32_t classID = file->GetClassID(id);
        if (classID != EllipsoidParticleEmitter::kClassID && classID != MeshParticleEmitter::kClassID)
        {
            continue;
        }
        ++emitterCount;
        Bytes stored;
        ASSERT_TRUE(file->ReadObjectBytes(id, stored));
        const TypeTree* storedTree = file->GetTypeTreeOfObject(id);
        ASSERT_NE(storedTree, nullptr);
        auto* read = static_cast<ParticleEmitter*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
        SafeReadInto(*read, *storedTree, stored);
        // References are stored as file references: only the settings are compared.
        const Bytes again = WriteRecord(*read);
        // The sizes must match first, as the comparison takes its length from the new record. It
        // skips 12 bytes at the front for the game object and, for a mesh emitter, 12 at the back
        // for the mesh.
        ASSERT_EQ(again.size(), stored.size());
        EXPECT_TRUE(std::equal(again.begin() + kGameObjectBytes,
                               again.end() - (classID == MeshParticleEmitter::kClassID ? 12 : 0),
                               stored.begin() + kGameObjectBytes));
        // Equal dumps show that the stored layout is the one the classes describe now, so the byte
        // comparison does not rest on a conversion between layouts.
        EXPECT_EQ(TransferTest::DumpTree(*storedTree), TransferTest::DumpTree(TreeOf(*read)));
        if (classID == MeshParticleEmitter::kClassID)
        {
            EXPECT_TRUE(static_cast<MeshParticleEmitter*>(read)->m_Systematic);
            EXPECT_EQ(read->GetSettings().emitterVelocityScale, 0.2f);
        }
        DeleteObjectNow(read);
    }
    // Guards the loop: had the class filter let nothing through, none of the checks inside would
    // have run.
    EXPECT_EQ(emitterCount, 3);

    // The dumper decodes every record through its stored tree.
    std::string text;
    DumpSerializedFile(*file, text);
    // The fragments are looked up anywhere in the text, so neither their order nor the object they
    // belong to is tested.
    for (const char* expected :
         {"EllipsoidParticleEmitter Base", "MeshParticleEmitter Base", "float emitterVelocityScale = 0.2",
          "bool m_Systematic = true", "Simulate in Worldspace? = false", "float maxEmission = 20"})
    {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}
