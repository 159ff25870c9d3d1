// The mixer constant: its stored form through every transfer kind, the refusal of broken streams
// with nothing left half-filled, the look-ups, the transition types and the runtime's invariants.
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/tests/MixerConstantBuilder.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Counts live blocks, so a test sees every array come back.
class CountingAllocator final : public TransferAllocator
{
public:
    // The count goes up before the inner allocator runs, so it counts calls rather than bytes or
    // successful results.
    void* Allocate(size_t size, size_t alignment) override
    {
        ++live;
        return inner.Allocate(size, alignment);
    }

    // The count drops by one per call whatever pointer is passed, so the balance returns to 0 only
    // when the releases match the allocations one for one.
    void Deallocate(void* pointer) override
    {
        --live;
        inner.Deallocate(pointer);
    }

    // The real memory comes from this allocator. The wrapper adds nothing to a block, so size and
    // alignment pass through unchanged.
    kinovo::memory::KinovoAllocator inner{kMemAudio};
    int live = 0;
};

// Owns the constants that the tests make or read, together with the allocator they use. A test
// holds plain references and frees nothing itself; TearDown destroys the constants and then checks
// the balance.
class MixerConstantFixture : public ::testing::Test
{
protected:
    // GoogleTest also runs this after a failed ASSERT has left the test body early, so constants
    // made up to that point are still destroyed. The balance is checked after the loop because
    // live constants hold blocks until then.
    void TearDown() override
    {
        for (AudioMixerConstant* c : made)
        {
            DestroyAudioMixerConstant(c, allocator);
        }
        EXPECT_EQ(allocator.live, 0) << "every array went back to the allocator";
    }

    // The list stores pointers, so a returned reference stays valid when later calls make the
    // vector grow. Tests rely on this when they keep a source constant while reading further ones.
    AudioMixerConstant& Make(const MixerTest::MixerRecipe& recipe)
    {
        made.push_back(MixerTest::Build(recipe, allocator));
        return *made.back();
    }

    // Gives a constant with no groups, effects or snapshots, as the target of a read. The constant
    // itself takes a block from the counting allocator, which the leak check for broken streams
    // has to include.
    AudioMixerConstant& Empty()
    {
        made.push_back(CreateAudioMixerConstant(allocator));
        return *made.back();
    }

    // Serializes with flags 0, in the machine's own byte order. Comparing two such buffers
    // compares two constants in their whole stored form, without a comparison for each field.
    std::vector<uint8_t> Write(AudioMixerConstant& c)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { c.Transfer_BinaryWrite(t); });
    }

    // Reads `bytes` by one kind (0 binary, 1 swapped, 2 checked) into a new constant.
    AudioMixerConstant& Read(int kind, const std::vector<uint8_t>& bytes, bool* result = nullptr)
    {
        // The target is registered in the fixture before the read starts, so a constant whose read
        // is refused is destroyed in TearDown like the others.
        AudioMixerConstant& c = Empty();
        bool ok = false;
        if (kind == 0)
        {
            // The scope lends the counting allocator to the transfer while the read runs. Without
            // it the read has nowhere to take its arrays from and is refused, as
            // AReadWithoutAllocatorIsRefused shows.
            TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                                   [&](BinaryReadTransfer& t)
                                                   {
                                                       TransferAllocatorScope scope(t, &allocator);
                                                       ok = c.Transfer_BinaryRead(t);
                                                   });
        }
        else if (kind == 1)
        {
            // This kind expects bytes in the opposite order, so the caller must swap the buffer
            // first. An all-zero buffer is the same either way and needs no swap.
            TransferTest::Read<SwappedReadTransfer>(bytes, kSwapEndianess,
                                                    [&](SwappedReadTransfer& t)
                                                    {
                                                        TransferAllocatorScope scope(t, &allocator);
                                                        ok = c.Transfer_SwappedRead(t);
                                                    });
        }
        else
        {
            // The checked read follows a type tree describing the stored bytes, here the current
            // layout. Success is taken from the transfer's corrupt state, since the root transfer
            // is called without using a result.
            TransferTest::SafeRead(Tree(), bytes, 0,
                                   [&](SafeReadTransfer& t)
                                   {
                                       TransferAllocatorScope scope(t, &allocator);
                                       t.TransferRoot(c, "AudioMixerConstant");
                                       ok = !t.IsCorrupt();
                                   });
        }
        if (result != nullptr)
        {
            *result = ok;
        }
        return c;
    }

    // Builds the tree on the first call and keeps it for the rest of the test. A test that wants
    // to alter a tree must generate its own, or later checked reads would use the altered one.
    const TypeTree& Tree()
    {
        if (!treeMade)
        {
            // A default constant on the stack is enough here: the tree describes types and fields,
            // so no array contents and no allocator are needed.
            AudioMixerConstant described;
            GenerateTypeTree(described, "AudioMixerConstant", tree, 0);
            treeMade = true;
        }
        return tree;
    }

    // Checks the counts and also the array pointers, so a count reset to 0 with its array still
    // attached fails too.
    static void ExpectEmpty(const AudioMixerConstant& c)
    {
        EXPECT_EQ(c.numGroups, 0u);
        EXPECT_EQ(c.numEffects, 0u);
        EXPECT_EQ(c.numSnapshots, 0u);
        EXPECT_EQ(c.numExposedParameters, 0u);
        EXPECT_EQ(c.numSideChainBuffers, 0u);
        // Adding the three sizes lets one check cover them: a single non-empty buffer makes the
        // sum non-zero.
        EXPECT_EQ(c.groupNameBuffer.size + c.snapshotNameBuffer.size + c.pluginEffectNameBuffer.size, 0u);
        EXPECT_TRUE(c.groups.IsNull() && c.effects.IsNull() && c.snapshots.IsNull() && c.groupGUIDs.IsNull());
    }

    CountingAllocator allocator;
    std::vector<AudioMixerConstant*> made;
    TypeTree tree;
    bool treeMade = false;
};

// Reads a 32-bit word in the machine's byte order. The copy avoids an unaligned access; the caller
// must leave at least four bytes after the offset.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}
} // namespace

TEST_F(MixerConstantFixture, TheTypeTreeNamesEveryNodeWithItsTypeSizeAndAlignment)
{
    // The added newline lets the first line of the dump be matched in the same way as the later
    // ones, by a newline followed by its text.
    const std::string dump = "\n" + TransferTest::DumpTree(Tree());
    // Entries are the beginnings of dump lines, in order. Lines between them may be left out, and
    // an entry may stop before the size or flags. GroupConstant shows 15 because three 4-byte
    // fields and three bools give 12 + 3; the sixteenth byte of a stored record is padding and is
    // not counted in the node's size.
    const char* expected[] = {
        "Base AudioMixerConstant",
        " groups vector -1 0x8000",
        "  Array Array -1 0x8000 array",
        "   size int 4 0x0",
        "   data GroupConstant 15 0x8000",
        "    parentConstantIndex int 4 0x0",
        "    volumeIndex unsigned int 4 0x0",
        "    pitchIndex unsigned int 4 0x0",
        "    mute bool 1 0x0",
        "    solo bool 1 0x0",
        "    bypassEffects bool 1 0x4000",
        " groupGUIDs vector -1 0x0",
        "   data GUID 16 0x0",
        "    data[0] unsigned int 4",
        "    data[3] unsigned int 4",
        " effects vector -1",
        "   data EffectConstant",
        "    type int 4",
        "    groupConstantIndex unsigned int 4",
        "    sendTargetEffectIndex unsigned int 4",
        "    wetMixLevelIndex unsigned int 4",
        "    prevEffectIndex unsigned int 4",
        "    bypass bool 1 0x4000",
        "    parameterIndices vector -1",
        "      data unsigned int 4",
        " effectGUIDs vector -1",
        " numSideChainBuffers unsigned int 4 0x0",
        " snapshots vector -1",
        "   data SnapshotConstant",
        "    nameHash unsigned int 4",
        "    values vector -1",
        "      data float 4",
        "    transitionTypes vector -1",
        "    transitionIndices vector -1",
        " snapshotGUIDs vector -1",
        " groupNameBuffer vector -1 0x4000",
        "   data char 1",
        " snapshotNameBuffer vector -1 0x4000",
        " pluginEffectNameBuffer vector -1 0x4000",
        " exposedParameterNames vector -1",
        " exposedParameterIndices vector -1",
    };
    size_t at = 0;
    for (const char* line : expected)
    {
        SCOPED_TRACE(line);
        const size_t found = dump.find(std::string("\n") + line, at);
        ASSERT_NE(found, std::string::npos) << dump;
        // Moving one past the matched newline stops the same line from matching again, so the next
        // entry must be found on a later line. A field that moves ahead of its predecessor
        // therefore fails.
        at = found + 1;
    }
}

TEST_F(MixerConstantFixture, AnEmptyConstantRoundTripsThroughEveryRead)
{
    AudioMixerConstant& empty = Empty();
    const std::vector<uint8_t> bytes = Write(empty);
    // Eleven arrays store a 4-byte count each and the side-chain buffer count is one more word, so
    // 12 * 4 = 48 bytes. A new serialized field changes this number.
    EXPECT_EQ(bytes, std::vector<uint8_t>(48, 0)) << "twelve zero counts";
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        bool ok = false;
        AudioMixerConstant& read = Read(kind, bytes, &ok);
        EXPECT_TRUE(ok);
        ExpectEmpty(read);
    }
}

TEST_F(MixerConstantFixture, EveryFieldSurvivesTheBinarySwappedAndCheckedReads)
{
    AudioMixerConstant& source = Make(MixerTest::ValidRecipe());
    const std::vector<uint8_t> bytes = Write(source);
    // Walking the tree over the bytes must end exactly at their end. This ties the tree to the
    // writer before the tree is used to swap the buffer and to drive the checked read.
    EXPECT_EQ(TransferTest::TreeDataSize(Tree(), bytes, 0), bytes.size());
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(Tree(), swapped));

    // Layout: a group record is 16 bytes, and the pair's counts are written twice.
    EXPECT_EQ(WordAt(bytes, 0), 2u);
    // Two group records of 16 bytes follow the first count, so the second count stands at 4 + 32 =
    // 36.
    EXPECT_EQ(WordAt(bytes, 4 + 2 * 16), 2u) << "groupGUIDs repeats the shared count";

    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        bool ok = false;
        AudioMixerConstant& read = Read(kind, kind == 1 ? swapped : bytes, &ok);
        ASSERT_TRUE(ok);
        // The swapped read is compared with the unswapped bytes as well, because writing uses the
        // machine's own order again. The field checks below guard against a fault that reading and
        // writing share, which this comparison would not show.
        EXPECT_EQ(Write(read), bytes) << "written again it gives the same bytes";
        ASSERT_EQ(read.numGroups, 2u);
        EXPECT_EQ(read.groups[1].parentConstantIndex, 0);
        EXPECT_TRUE(read.groups[1].solo);
        EXPECT_EQ(read.effects[0].parameterIndices.size, 2u);
        EXPECT_EQ(read.effects[0].parameterIndices[1], 6u);
        EXPECT_EQ(read.snapshots[0].numTransitions, 2u);
        EXPECT_EQ(read.snapshots[1].values[3], 0.5f);
        EXPECT_EQ(read.numSideChainBuffers, 1u);
        EXPECT_EQ(FindExposedParameterIndex(read, "MusicVolume"), 0);
        EXPECT_EQ(ValidateAudioMixerConstant(read), nullptr);
    }
}

TEST_F(MixerConstantFixture, TheCheckedReadConvertsOtherTypesAndKeepsDefaultsOfMissingFields)
{
    // The engine registers them with its persistent manager, which this executable does not make.
    RegisterAllConversions();
    AudioMixerConstant& source = Make(MixerTest::ValidRecipe());
    const std::vector<uint8_t> bytes = Write(source);
    // As an older writer stored it: the buffer count as "int", and the effect records under
    // another name, so only their GUIDs are found.
    TypeTree stored;
    // A separate tree is generated because the loop below renames nodes in it, and the fixture's
    // cached tree must keep the current layout.
    AudioMixerConstant described;
    GenerateTypeTree(described, "AudioMixerConstant", stored, 0);
    for (uint32_t i = 0; i < stored.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&stored, i);
        if (std::strcmp(node.FieldName(), "numSideChainBuffers") == 0)
        {
            // Only the description changes. The stored word is still 1, which has the same bytes
            // as int and as unsigned int, so the reader sees a type mismatch with a known right
            // answer.
            stored.SetTypeName(node, "int");
        }
        else if (std::strcmp(node.FieldName(), "effects") == 0)
        {
            // The reader looks for "effects" and finds no such field, although the records still
            // take up their place in the bytes and must be skipped.
            stored.SetFieldName(node, "oldEffects");
        }
    }
    AudioMixerConstant& read = Empty();
    TransferTest::SafeRead(stored, bytes, 0,
                           [&](SafeReadTransfer& t)
                           {
                               TransferAllocatorScope scope(t, &allocator);
                               t.TransferRoot(read, "AudioMixerConstant");
                               EXPECT_FALSE(t.IsCorrupt());
                           });
    EXPECT_EQ(read.numSideChainBuffers, 1u) << "converted from int";
    EXPECT_EQ(read.numGroups, 2u);
    ASSERT_EQ(read.numEffects, 3u) << "the count of the GUIDs found";
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The three records exist because the GUID array set the shared count to 3, but nothing
        // was read into them.
        EXPECT_EQ(read.effects[i].type, -1) << "a missing record keeps its defaults";
        EXPECT_EQ(read.effects[i].groupConstantIndex, kMixerNoIndex);
        EXPECT_EQ(read.effectGUIDs[i], source.effectGUIDs[i]);
    }
    // Snapshots are stored after the effects, so a right value here shows that the unmatched
    // records were skipped by their full size, inner arrays included.
    EXPECT_EQ(read.snapshots[1].values[3], 0.5f) << "the fields after it are read";
}

TEST_F(MixerConstantFixture, NameBuffersAreAlignedAfterTheirBytes)
{
    MixerTest::MixerRecipe recipe;
    // The explicit length keeps the trailing NUL, making five bytes. As five is no multiple of 4,
    // the padding shows up in the stream.
    recipe.groupNames = std::string("Mast\0", 5);
    AudioMixerConstant& c = Make(recipe);
    const std::vector<uint8_t> bytes = Write(c);
    // Seven zero counts of the pairs and the side-chain word, then the name buffer.
    const size_t names = 7 * 4;
    EXPECT_EQ(WordAt(bytes, names), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + names + 4, 4), "Mast");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + names + 8, bytes.begin() + names + 12),
              (std::vector<uint8_t>{0, 0, 0, 0}))
        << "the NUL and three bytes of alignment";
    // The name buffer takes 4 bytes of count, 5 of text and 3 of padding, so the next count is 12
    // bytes on.
    EXPECT_EQ(WordAt(bytes, names + 12), 0u) << "the snapshot name buffer's count";
    EXPECT_EQ(bytes.size(), 48u + 8u);
}

TEST_F(MixerConstantFixture, BrokenStreamsAreRefusedAndLeaveTheConstantEmpty)
{
    AudioMixerConstant& valid = Make(MixerTest::ValidRecipe());
    const std::vector<uint8_t> good = Write(valid);
    // groups: 4 + 32, groupGUIDs: 4 + 32; then the effect array's count.
    const size_t effectCount = 72;
    // Guards the computed offset: 4 + 32 for the groups and 4 + 32 for their GUIDs give 72. If the
    // layout changes, the test stops here instead of damaging some other field and passing for the
    // wrong reason.
    ASSERT_EQ(WordAt(good, effectCount), 3u);
    // Each effect: 24 bytes of fields, then its parameter indices with their count.
    size_t effectGUIDCount = effectCount + 4;
    // The effects differ in size, so their lengths are added up. The fixed 24 bytes are five
    // 4-byte fields, the bypass byte and three bytes of padding.
    for (uint32_t e = 0; e < valid.numEffects; ++e)
    {
        effectGUIDCount += 24 + 4 + 4 * size_t(valid.effects[e].parameterIndices.size);
    }
    ASSERT_EQ(WordAt(good, effectGUIDCount), 3u);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };

    // Forty bytes from the count on hold the count and the first effect complete, since 4 + 24 + 4
    // + 2 * 4 = 40. The stream ends where the second effect should begin.
    std::vector<uint8_t> truncatedEffects(good.begin(), good.begin() + effectCount + 40);
    std::vector<uint8_t> hugeCount = good;
    // Sets the highest byte of a little-endian count, turning 3 into 0x40000003, far more records
    // than the buffer holds.
    hugeCount[effectCount + 3] = 0x40;
    std::vector<uint8_t> pairMismatch = good;
    pairMismatch[4 + 32] = 1; // groupGUIDs says one group
    // The effects, parameter arrays and all, read whole before their GUIDs are refused.
    std::vector<uint8_t> effectPairMismatch = good;
    effectPairMismatch[effectGUIDCount] = 2;
    // No snapshots stored, but one snapshot GUID: a stored empty array is no missing one, so the
    // checked read may not fill it with defaults.
    std::vector<uint8_t> oneEmptyOfPair(48, 0);
    const size_t snapshotGUIDCount = 6 * 4;
    // Six words come before this count: four for the group and effect pairs, the side-chain word
    // and the snapshot count. The 16 bytes inserted after it are the one GUID, so the stream is
    // complete and only the pair disagrees.
    oneEmptyOfPair[snapshotGUIDCount] = 1;
    oneEmptyOfPair.insert(oneEmptyOfPair.begin() + snapshotGUIDCount + 4, 16, uint8_t(7));
    const Case cases[] = {
        {"a truncated effect array", truncatedEffects},
        {"an effect count past the end", hugeCount},
        {"a pair whose counts differ", pairMismatch},
        {"a pair of records owning arrays whose counts differ", effectPairMismatch},
        {"a pair of which one array is stored empty", oneEmptyOfPair},
    };
    // Taken after the valid constant was made, so that its blocks do not count as growth.
    const int liveBefore = allocator.live;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The binary and the checked reads are covered; the swapped kind would need these buffers
        // swapped first.
        for (int kind : {0, 2})
        {
            SCOPED_TRACE(kind);
            ReportCapture reports;
            bool ok = true;
            AudioMixerConstant& read = Read(kind, c.bytes, &ok);
            EXPECT_FALSE(ok);
            ExpectEmpty(read);
            EXPECT_GE(reports.Count(), 1u);
        }
    }
    // Five cases by two kinds leave ten empty constants of one block each. Checking before
    // TearDown shows that the refused read itself gave its arrays back, rather than the later
    // destruction of the constant.
    EXPECT_EQ(allocator.live, liveBefore + 2 * int(std::size(cases))) << "only the empty constants were added";
}

TEST_F(MixerConstantFixture, AReadWithoutAllocatorIsRefused)
{
    const std::vector<uint8_t> bytes = Write(Make(MixerTest::ValidRecipe()));
    AudioMixerConstant& c = Empty();
    ReportCapture reports;
    bool ok = true;
    // Calls the transfer directly, without the scope that the fixture's Read sets up.
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](BinaryReadTransfer& t) { ok = c.Transfer_BinaryRead(t); });
    EXPECT_FALSE(ok);
    ExpectEmpty(c);
    ASSERT_GE(reports.Count(), 1u);
    // "groups" is the first array in the stream, so the first report names it: the read is refused
    // at the first array that needs memory. The ASSERT above keeps the index valid.
    EXPECT_NE(reports.Entries()[0].message.find("\"groups\""), std::string::npos);
}

TEST_F(MixerConstantFixture, LookUpsCompareHashesAndNamesCountFromZero)
{
    MixerTest::MixerRecipe recipe = MixerTest::ValidRecipe();
    // The third snapshot has an empty name and seven values, as many as the other snapshots hold.
    recipe.snapshots.push_back({"", std::vector<float>(7, 0.0f), {}, {}});
    AudioMixerConstant& c = Make(recipe);
    EXPECT_EQ(FindSnapshotIndexByName(c, "Quiet"), 1);
    EXPECT_EQ(FindSnapshotIndexByName(c, "Loud"), -1);
    EXPECT_EQ(ComputeCRC32("", 0), 0u);
    // Names are compared by hash, so an empty name is looked up like any other and finds the
    // snapshot whose stored hash is 0.
    EXPECT_EQ(FindSnapshotIndexByName(c, ""), 2) << "the empty name hashes to 0";
    EXPECT_EQ(FindExposedParameterIndex(c, "Nothing"), -1);
    EXPECT_EQ(FindGroupIndexByGUID(c, GUID{{2, 2, 3, 4}}), 1);
    // Differs from the GUID above in the last word alone, so a comparison that stops early would
    // wrongly find group 1.
    EXPECT_EQ(FindGroupIndexByGUID(c, GUID{{2, 2, 3, 5}}), -1);
    EXPECT_EQ(FindGroupIndexByGUID(Empty(), GUID{{1, 2, 3, 4}}), -1);
    // Plug-in types count from 1000 into the name buffer: 1000 is the first name and 1002 the
    // third. With three names stored, 1003 is past the end and gives null.
    EXPECT_STREQ(GetPluginEffectName(c, 1000), "Lowpass");
    EXPECT_STREQ(GetPluginEffectName(c, 1002), "Flange");
    EXPECT_EQ(GetPluginEffectName(c, 1003), nullptr);
    EXPECT_STREQ(GetMixerName(c.groupNameBuffer, 1), "Music");
}

TEST(MixerTransition, EveryTypeAtTheStartMiddleAndEnd)
{
    struct Case
    {
        uint32_t type;
        float atStart, atHalf, atEnd;
    };

    // From 2 to 10.
    const Case cases[] = {
        {0, 2.0f, 6.0f, 10.0f},  {1, 2.0f, 6.0f, 10.0f},
        {2, 2.0f, 4.0f, 10.0f},  {3, 2.0f, 2.0f + 8.0f * std::sqrt(0.5f), 10.0f},
        {4, 2.0f, 10.0f, 10.0f}, {5, 2.0f, 2.0f, 10.0f},
        {7, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_FLOAT_EQ(InterpolateMixerValue(c.type, 0.0f, 2.0f, 10.0f), c.atStart);
        EXPECT_FLOAT_EQ(InterpolateMixerValue(c.type, 0.5f, 2.0f, 10.0f), c.atHalf);
        EXPECT_FLOAT_EQ(InterpolateMixerValue(c.type, 1.0f, 2.0f, 10.0f), c.atEnd);
        // Holds for type 7 as well, which gives 0 between different values, so equal ends must be
        // handled before the type is looked at.
        EXPECT_EQ(InterpolateMixerValue(c.type, 0.5f, 3.0f, 3.0f), 3.0f) << "a value at its target stays";
    }
    // Types 0 and 1 agree at the start, middle and end, so the table cannot tell them apart. At a
    // quarter the curve gives 0.1875 - 0.03125 = 0.15625, where a straight line would give 0.25.
    EXPECT_FLOAT_EQ(InterpolateMixerValue(1, 0.25f, 0.0f, 1.0f), 0.15625f) << "3u^2 - 2u^3";
}

TEST_F(MixerConstantFixture, ValidationNamesTheFirstBrokenRule)
{
    using MixerTest::MixerRecipe;

    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*breakIt)(MixerRecipe&);
        const char* rule;
    };

    // Each entry changes a valid recipe so that one rule breaks, and gives a fragment of the
    // expected message. Several use the first value out of range: the snapshots hold seven values,
    // so index 7 is refused while 6 is in use, and send target 3 is one past the three effects.
    const Case cases[] = {
        {"no snapshot", [](MixerRecipe& s) { s.snapshots.clear(); }, "no snapshot"},
        {"no group", [](MixerRecipe& s) { s.groups.clear(); }, "no group"},
        {"a parent past the groups", [](MixerRecipe& s) { s.groups[1].parentConstantIndex = 2; }, "parent"},
        {"a root with a parent", [](MixerRecipe& s) { s.groups[0].parentConstantIndex = 1; }, "group 0"},
        {"a parent cycle",
         [](MixerRecipe& s)
         {
             // Group 2 hangs under group 1 and group 1 under group 2. Both indices are in range,
             // so only following the parents finds the loop.
             s.groups.push_back(MixerTest::Group(1, 0, 1));
             s.groups[1].parentConstantIndex = 2;
             // The added group needs a name of its own; otherwise the recipe would also break the
             // rule on missing names.
             s.groupNames += std::string("Loop\0", 5);
         },
         "cycle"},
        {"a volume index past the values", [](MixerRecipe& s) { s.groups[1].volumeIndex = 7; }, "past the snapshot"},
        {"a parameter index past the values", [](MixerRecipe& s) { s.effects[0].parameters[1] = 70; }, "parameter"},
        {"a transition index past the values", [](MixerRecipe& s) { s.snapshots[0].transitionIndices[0] = 9; },
         "transition"},
        {"an exposed index past the values", [](MixerRecipe& s) { s.exposedIndices[0] = 7; }, "exposed"},
        {"snapshots of different value counts", [](MixerRecipe& s) { s.snapshots[1].values.pop_back(); },
         "different value counts"},
        {"a NaN snapshot value",
         [](MixerRecipe& s) { s.snapshots[1].values[2] = std::numeric_limits<float>::quiet_NaN(); }, "not finite"},
        {"a group without a name", [](MixerRecipe& s) { s.groupNames = std::string("Master\0Music", 12); }, "name"},
        {"a plug-in type with no name", [](MixerRecipe& s) { s.effects[2].type = 1003; }, "plug-in"},
        {"type 0", [](MixerRecipe& s) { s.effects[2].type = 0; }, "type 0"},
        {"a send target past the effects", [](MixerRecipe& s) { s.effects[1].sendTarget = 3; }, "send target"},
        {"a previous effect of another group", [](MixerRecipe& s) { s.effects[2].previous = 0; }, "previous"},
        {"more side-chain owners than buffers", [](MixerRecipe& s) { s.numSideChainBuffers = 0; }, "side-chain"},
        {"an effect's group past the groups", [](MixerRecipe& s) { s.effects[1].group = 2; }, "group"},
    };
    EXPECT_EQ(ValidateAudioMixerConstant(Make(MixerTest::ValidRecipe())), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new recipe for each case keeps one case's damage out of the next.
        MixerRecipe recipe = MixerTest::ValidRecipe();
        c.breakIt(recipe);
        const char* broken = ValidateAudioMixerConstant(Make(recipe));
        // Must stop the test on null, because the next line builds a string from the pointer.
        ASSERT_NE(broken, nullptr);
        EXPECT_NE(std::string(broken).find(c.rule), std::string::npos) << broken;
    }
}

TEST_F(MixerConstantFixture, RegisteredSideChainPlugInsCountAsOwners)
{
    // The Duck Volume owns the one buffer; the plug-in "Chorus" (type 1001) owns one when it reads a
    // side chain.
    AudioMixerConstant& c = Make(MixerTest::ValidRecipe());
    // Answers for a plug-in, by name, whether it reads a side chain. The pointer handed through
    // validation is unused here and passed as null.
    auto noneReads = [](const char*, void*)
    {
        return false;
    };
    auto chorusReads = [](const char* name, void*)
    {
        return std::string(name) == "Chorus";
    };
    EXPECT_EQ(ValidateAudioMixerConstant(c, noneReads, nullptr), nullptr);
    const char* broken = ValidateAudioMixerConstant(c, chorusReads, nullptr);
    ASSERT_NE(broken, nullptr);
    EXPECT_NE(std::string(broken).find("side-chain"), std::string::npos);
    // The same constant is changed in place. With Chorus counted there are two owners, so one
    // buffer was too few and two are just enough.
    c.numSideChainBuffers = 2;
    EXPECT_EQ(ValidateAudioMixerConstant(c, chorusReads, nullptr), nullptr);
}
