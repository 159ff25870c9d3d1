/*
 * Checks that a particle system's record survives being written and read back, and that reading
 * repairs or rejects bad data. Helpers write a system to bytes and build the type tree describing
 * them; the binary, byte-swapped and checked reads then load those bytes into new systems. The
 * checked read follows the tree, so a test can make a record look older by editing the tree alone.
 * Results are compared mostly by writing the loaded system again, and otherwise by field values or
 * the text of a file dump.
 */
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "tools/databuilder/ParticleSystemSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes WriteRecord(ParticleSystem& system)
{
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { system.Transfer_BinaryWrite(t); });
}

TypeTree TreeOf(ParticleSystem& system)
{
    TypeTree tree;
    GenerateTypeTree(system, "ParticleSystem", tree, 0);
    return tree;
}

void SafeReadInto(ParticleSystem& system, const TypeTree& tree, const Bytes& bytes)
{
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { system.Transfer_SafeRead(t); });
}

// The dump of a file holding the system's game object and the system, from the system's first
// setting on (the game object's list names components that the file does not hold).
std::string DumpOfFileWith(ParticleSystem& system)
{
    SerializedFileWriter writer(true);
    // The identifiers are fixed, so the dumps of two systems do not differ by their numbering.
    EXPECT_TRUE(writer.AddObject(1, *system.GetGameObjectPtr()));
    EXPECT_TRUE(writer.AddObject(2, system));
    Bytes bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    SerializedFilePtr file(new SerializedFile());
    EXPECT_TRUE(
        file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 256, "particles"), nullptr, 0));
    std::string text;
    DumpSerializedFile(*file, text);
    const size_t settings = text.find("float lengthInSec = ");
    EXPECT_NE(settings, std::string::npos);
    // If the first setting is missing, the test has already failed, and the whole dump is returned
    // to help find out why.
    return settings == std::string::npos ? text : text.substr(settings);
}

// Returns the first node with that field name in node order. When there is none, the test fails
// but gets index 0, the root, so the caller still has a valid node to use.
uint32_t NodeIndexOf(const TypeTree& tree, const char* fieldName)
{
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::string(TypeNodeCursor(&tree, i).FieldName()) == fieldName)
        {
            return i;
        }
    }
    ADD_FAILURE() << "no node " << fieldName;
    return 0;
}
} // namespace

TEST(ParticleSystemRecord, EveryModuleSetReadsBackThroughEveryKindAndTheDumper)
{
    ParticleTestObjects objects;
    ParticleSystem& source = objects.Make(false);
    FillSampleParticleSystem(source);
    const Bytes bytes = WriteRecord(source);
    const TypeTree tree = TreeOf(source);
    // Walking the bytes by the tree must end exactly at their end; a field missing from the tree
    // or added to it would change the size.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    Bytes swappedBytes = bytes;
    // The swap finds the width of each value through the tree, so the swapped read below also
    // tests that the tree matches the record.
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));
    // Every module differs from its default, so a fresh system's record differs in each.
    ParticleSystem& fresh = objects.Make(false);
    // Without this difference a read that skipped a module could still pass, because the target
    // would hold the same defaults.
    EXPECT_NE(WriteRecord(fresh), bytes);

    ParticleSystem& binary = objects.Make(false);
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    ParticleSystem& swapped = objects.Make(false);
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    ParticleSystem& checked = objects.Make(false);
    SafeReadInto(checked, tree, bytes);
    const char* names[] = {"binary", "swapped", "checked"};
    ParticleSystem* reads[] = {&binary, &swapped, &checked};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        ParticleSystem& read = *reads[i];
        // The game object differs; the rest must be byte for byte the source's.
        Bytes again = WriteRecord(read);
        ASSERT_EQ(again.size(), bytes.size());
        // The first 12 bytes are the reference to the game object, which is another one for each
        // system.
        EXPECT_TRUE(std::equal(again.begin() + 12, again.end(), bytes.begin() + 12));
        EXPECT_EQ(read.GetSimulationSpace(), 1);
        EXPECT_TRUE(read.GetInitialModule().GetEnabled());
        // The curve has to be ready for fast evaluation after the read alone, with no further call
        // by the test.
        EXPECT_TRUE(read.GetInitialModule().startSpeed.IsOptimized());
        EXPECT_FLOAT_EQ(read.GetInitialModule().startSpeed.Evaluate(0.4f, 1.0f), 9.0f);
        EXPECT_FALSE(read.GetPlayback().supportsProcedural);
        EXPECT_TRUE(read.GetPlayback().invalidateProcedural);
    }

    // Compares the source with the system loaded by the checked read once more, this time through
    // a whole file and its text form.
    std::string sourceDump = DumpOfFileWith(source);
    std::string checkedDump = DumpOfFileWith(checked);
    EXPECT_EQ(sourceDump, checkedDump);
    for (const char* text : {"InitialModule", "SubModule", "m_BurstCount", "minMaxState", "collidesWith", "randomRow",
                             "moveWithTransform", "subEmitterDeath1"})
    {
        EXPECT_NE(sourceDump.find(text), std::string::npos) << text;
    }
}

TEST(ParticleSystemRecord, TreeListsSettingsThenTheSixteenModulesInOrder)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    const TypeTree tree = TreeOf(system);
    const std::string dump = TransferTest::DumpTree(tree);
    // A backward search limited to position 0 matches only at the very start of the dump.
    EXPECT_EQ(dump.rfind("Base ParticleSystem", 0), 0u) << dump;
    // The leading space makes a name match from its first letter, and the type after it keeps a
    // field from matching one with the same name but another type.
    const char* order[] = {"m_GameObject",
                           " lengthInSec float",
                           " randomSeed unsigned int",
                           " moveWithTransform bool",
                           " InitialModule InitialModule",
                           " ShapeModule ShapeModule",
                           " EmissionModule EmissionModule",
                           " SizeModule SizeModule",
                           " RotationModule RotationModule",
                           " ColorModule ColorModule",
                           " UVModule UVModule",
                           " VelocityModule VelocityModule",
                           " ForceModule ForceModule",
                           " ExternalForcesModule ExternalForcesModule",
                           " ClampVelocityModule ClampVelocityModule",
                           " SizeBySpeedModule SizeBySpeedModule",
                           " RotationBySpeedModule RotationBySpeedModule",
                           " ColorBySpeedModule ColorBySpeedModule",
                           " CollisionModule CollisionModule",
                           " SubModule SubModule"};
    size_t at = 0;
    for (const char* entry : order)
    {
        // Each search starts where the last entry was found, so an entry that stands earlier than
        // its place in the list is not found and fails.
        const size_t found = dump.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry << "\n" << dump;
        at = found;
    }
    EXPECT_NE(dump.find(" startLifetime MinMaxCurve"), std::string::npos);
    EXPECT_NE(dump.find(" maxCurve AnimationCurve"), std::string::npos);
    EXPECT_NE(dump.find(" startColor MinMaxGradient"), std::string::npos);
    EXPECT_NE(dump.find(" maxGradient GradientNEW"), std::string::npos);
    EXPECT_NE(dump.find(" m_Mesh PPtr<Mesh>"), std::string::npos);
    EXPECT_NE(dump.find(" plane0 PPtr<Transform>"), std::string::npos);
    EXPECT_NE(dump.find(" subEmitterBirth PPtr<ParticleSystem>"), std::string::npos);
    EXPECT_EQ(tree.GetNode(NodeIndexOf(tree, "ShapeModule")).version, 2);
}

TEST(ParticleSystemRecord, ReadsRepairEveryOutOfRangeValue)
{
    ParticleTestObjects objects;
    ParticleSystem& source = objects.Make(false);
    source.GetSettings().lengthInSec = 0.0f;
    source.GetSettings().startDelay = -1.0f;
    // NaN compares false with every bound, so a plain pair of comparisons would let it through;
    // the read has to turn it into 0.
    source.GetSettings().speed = NAN;
    source.GetInitialModule().startLifetime.SetScalar(0.0f);
    source.GetInitialModule().startSize.SetScalar(-2.0f);
    source.GetInitialModule().maxNumParticles = -5;
    ShapeModule& shape = source.GetShapeModule();
    shape.type = 40;
    shape.radius = 0.0f;
    shape.angle = 100.0f;
    shape.length = -1.0f;
    shape.boxY = -3.0f;
    shape.arc = 400.0f;
    shape.placementMode = -2;
    EmissionModule& emission = source.GetEmissionModule();
    emission.rate.SetScalar(-3.0f);
    emission.burstTimes[0] = -1.0f;
    emission.burstTimes[1] = -2.0f; // past the one burst in use: kept
    emission.burstCount = 1;
    UVModule& uv = source.GetUVModule();
    uv.animationType = 5;
    uv.tilesX = 0;
    uv.tilesY = 4;
    // Rows count from 0, so with four rows the index 9 is brought down to 3.
    uv.rowIndex = 9;
    uv.cycles = 2.7f;
    uv.frameOverTime.SetScalar(3.0f);
    ClampVelocityModule& clamp = source.GetClampVelocityModule();
    clamp.dampen = 2.0f;
    clamp.magnitude.SetScalar(-1.0f);
    // A range whose ends are equal has no width. The read moves the ends apart by 0.001 each, so 1
    // to 1 becomes 0.999 to 1.001; the checks below look at one end per module.
    source.GetSizeBySpeedModule().range = Vector2f(1.0f, 1.0f);
    source.GetRotationBySpeedModule().range = Vector2f(1.0f, 1.0f);
    source.GetColorBySpeedModule().range = Vector2f(2.0f, 2.0f);
    CollisionModule& collision = source.GetCollisionModule();
    collision.dampen = -1.0f;
    collision.bounce = 5.0f;
    collision.energyLossOnCollision = 1.5f;
    collision.particleRadius = 0.0f;
    const Bytes bytes = WriteRecord(source);
    const TypeTree tree = TreeOf(source);

    // Both ways of reading have to make the same repairs, so the same expectations run for each.
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "binary" : "checked");
        ParticleSystem& read = objects.Make(false);
        if (kind == 0)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer_BinaryRead(t); });
        }
        else
        {
            SafeReadInto(read, tree, bytes);
        }
        EXPECT_FLOAT_EQ(read.GetSettings().lengthInSec, 0.1f);
        EXPECT_EQ(read.GetSettings().startDelay, 0.0f);
        EXPECT_EQ(read.GetSettings().speed, 0.0f);
        EXPECT_FLOAT_EQ(read.GetInitialModule().startLifetime.GetScalar(), 0.05f);
        // The evaluated value is checked beside the stored scalar, since a curve prepared before
        // the repair would still return the old one.
        EXPECT_FLOAT_EQ(read.GetInitialModule().startLifetime.Evaluate(0.5f, 0.5f), 0.05f);
        EXPECT_EQ(read.GetInitialModule().startSize.GetScalar(), 0.0f);
        EXPECT_EQ(read.GetInitialModule().maxNumParticles, 0);
        const ShapeModule& s = read.GetShapeModule();
        EXPECT_EQ(s.type, 12);
        EXPECT_FLOAT_EQ(s.radius, 0.01f);
        EXPECT_EQ(s.angle, 90.0f);
        EXPECT_EQ(s.length, 0.0f);
        EXPECT_EQ(s.boxY, 0.0f);
        EXPECT_EQ(s.arc, 360.0f);
        EXPECT_EQ(s.placementMode, 0);
        const EmissionModule& e = read.GetEmissionModule();
        EXPECT_EQ(e.rate.GetScalar(), 0.0f);
        EXPECT_EQ(e.rate.Evaluate(0.5f, 1.0f), 0.0f);
        EXPECT_EQ(e.burstTimes[0], 0.0f);
        // Only bursts below burstCount are repaired, so the second time keeps its negative value
        // with a count of 1.
        EXPECT_EQ(e.burstTimes[1], -2.0f);
        const UVModule& u = read.GetUVModule();
        EXPECT_EQ(u.animationType, 1);
        EXPECT_EQ(u.tilesX, 1);
        EXPECT_EQ(u.rowIndex, 3);
        EXPECT_EQ(u.cycles, 2.0f);
        EXPECT_EQ(u.frameOverTime.GetScalar(), 1.0f);
        EXPECT_EQ(read.GetClampVelocityModule().dampen, 1.0f);
        EXPECT_EQ(read.GetClampVelocityModule().magnitude.GetScalar(), 0.0f);
        EXPECT_FLOAT_EQ(read.GetSizeBySpeedModule().range.x, 0.999f);
        EXPECT_FLOAT_EQ(read.GetRotationBySpeedModule().range.y, 1.001f);
        EXPECT_FLOAT_EQ(read.GetColorBySpeedModule().range.x, 1.999f);
        const CollisionModule& c = read.GetCollisionModule();
        EXPECT_EQ(c.dampen, 0.0f);
        EXPECT_EQ(c.bounce, 2.0f);
        EXPECT_EQ(c.energyLossOnCollision, 1.0f);
        EXPECT_FLOAT_EQ(c.particleRadius, 0.01f);
    }

    // Row index against one row, and the cycles below 2.
    UVModule uv1;
    uv1.tilesY = 1;
    uv1.rowIndex = 9;
    uv1.cycles = 0.5f;
    uv1.CheckConsistency();
    EXPECT_EQ(uv1.rowIndex, 0);
    EXPECT_EQ(uv1.cycles, 1.0f);
}

TEST(ParticleSystemRecord, ACorruptCheckedReadLeavesTheSystemAsItWas)
{
    ParticleTestObjects objects;
    ParticleSystem& sample = objects.Make(false);
    FillSampleParticleSystem(sample);
    const TypeTree tree = TreeOf(sample);
    Bytes bytes = WriteRecord(sample);
    // The key count of the first curve (after the game object, the settings and the initial
    // module's flag and first scalar) cannot fit: the read stops there, after the settings.
    const int32_t hugeCount = 0x7FFFFFFF;
    // Byte 40 follows the 12 bytes of the game object and 28 for the settings, flag and scalar.
    // Only the count is overwritten; the bytes before it stay readable.
    std::memcpy(bytes.data() + 40, &hugeCount, 4);

    ParticleSystem& target = objects.Make(false);
    const Bytes before = WriteRecord(target);
    SafeReadInto(target, tree, bytes);
    // The sample's settings differ from the target's and come before the bad count. Equal bytes
    // therefore show that what was already read did not stay in the system.
    EXPECT_EQ(WriteRecord(target), before);
}

TEST(ParticleSystemRecord, OldShapeDataOfAConeEmitsInRandomDirections)
{
    ParticleTestObjects objects;
    ParticleSystem& source = objects.Make(false);
    // The test relies on a new system having a cone shape, so a change of that default stops it
    // here.
    ASSERT_EQ(source.GetShapeModule().type, kShapeCone);
    const Bytes bytes = WriteRecord(source);
    TypeTree tree = TreeOf(source);
    // Only the version in the tree is lowered; the bytes stay as written. The checked read
    // compares versions through the tree and treats the shape data as old.
    tree.GetNode(NodeIndexOf(tree, "ShapeModule")).version = 1;
    ParticleSystem& read = objects.Make(false);
    SafeReadInto(read, tree, bytes);
    EXPECT_TRUE(read.GetShapeModule().randomDirection);

    // Another shape of the old version keeps its stored value.
    source.GetShapeModule().type = kShapeBox;
    const Bytes boxBytes = WriteRecord(source);
    ParticleSystem& box = objects.Make(false);
    // The tree with the lowered version is used again, which works because changing the shape's
    // type alters a value and not the layout. The stored false must come through unchanged.
    SafeReadInto(box, tree, boxBytes);
    EXPECT_FALSE(box.GetShapeModule().randomDirection);
}
