// The controller constant's records through every transfer: stream layout, defaults of the records
// a write or read makes, old stored forms, the byte-swapped read and the type trees.
#include "Runtime/Animation/ControllerConstantValidation.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ControllerTest
{
using kinovo::memory::ChainedAllocator;

// Reads in the machine's own byte order. The copy avoids an unaligned access, and `at` must leave
// four bytes before the end.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

class ControllerConstantTest : public ::testing::Test
{
protected:
    // Builds a new constant on each call, so a test may change the one it gets. The builder stays
    // a member because its clip count is needed later for validation.
    ControllerConstant& Sample()
    {
        ControllerConstant* constant = BuildConstant(builder, allocator);
        EXPECT_NE(constant, nullptr);
        return *constant;
    }

    ChainedAllocator allocator{4096};
    ControllerConstantBuilder builder{SampleDescription()};
};

// Nine zero words, 36 bytes in all, are the whole stream of an empty controller. Null value
// records cannot be told from empty ones in it, so each read is expected to come back with both
// records present.
TEST_F(ControllerConstantTest, EmptyControllerWritesCountsAndTwoDefaultValueRecords)
{
    ControllerConstant* empty = CreateControllerConstant(allocator);
    ASSERT_NE(empty, nullptr);
    const std::vector<uint8_t> bytes = WriteRecord(*empty, allocator);
    // Layers, machines, the parameter table's count, then the six value counts.
    ASSERT_EQ(bytes.size(), 4u + 4u + 4u + 6u * 4u);
    for (size_t at = 0; at < bytes.size(); at += 4)
    {
        EXPECT_EQ(WordAt(bytes, at), 0u) << at;
    }
    EXPECT_FALSE(empty->m_Values.IsNull()) << "the write materialises the value records";
    EXPECT_FALSE(empty->m_DefaultValues.IsNull());
    for (ReadKind kind : {kBinaryRead, kSwappedRead, kCheckedRead})
    {
        SCOPED_TRACE(ReadKindName(kind));
        ControllerConstant* read = ReadRecord<ControllerConstant>(kind, bytes, allocator);
        // A stored count of 0 leaves the array's pointer null, while the value records above it
        // exist with empty arrays.
        EXPECT_TRUE(read->m_LayerArray.data.IsNull());
        EXPECT_TRUE(read->m_StateMachineArray.data.IsNull());
        ASSERT_FALSE(read->m_Values.IsNull());
        EXPECT_EQ(read->m_Values->m_ValueArray.size, 0u);
        ASSERT_FALSE(read->m_DefaultValues.IsNull());
        EXPECT_EQ(read->m_DefaultValues->m_BoolCount + read->m_DefaultValues->m_FloatCount, 0u);
        // The clip count is 0, which an empty controller must satisfy as well.
        EXPECT_EQ(ValidateControllerConstant(*read, 0), ControllerConstantRule::kValid);
    }
}

// Resizing an array of references leaves each one null. The write puts a default record in its
// place, so these checks also pin down the default values of each record type.
TEST_F(ControllerConstantTest, WriteMaterialisesNullReferencesAsDefaultRecords)
{
    StateMachineConstant* machine = CreateBlobRecord<StateMachineConstant>(allocator);
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, machine->m_StateConstantArray, 1));
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, machine->m_AnyStateTransitionConstantArray, 1));
    LayerConstant* layer = CreateBlobRecord<LayerConstant>(allocator);
    const std::vector<uint8_t> layerBytes = WriteRecord(*layer, allocator);
    ASSERT_FALSE(layer->m_SkeletonMask.IsNull());
    EXPECT_EQ(layer->m_SkeletonMask->m_Data.size, 0u);
    // The empty mask takes only its count word at 16. Three more words follow, which puts the flag
    // at byte 32.
    EXPECT_EQ(WordAt(layerBytes, 16), 0u) << "an empty m_Data";
    EXPECT_EQ(layerBytes[32], 1u) << "m_IKPass";

    WriteRecord(*machine, allocator);
    // Fetched after the write, because this reference was still null before it.
    const StateConstant* state = machine->m_StateConstantArray[0].Get();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->m_Speed, 1.0f);
    EXPECT_TRUE(state->m_IKOnFeet);
    EXPECT_TRUE(state->m_WriteDefaultValues);
    EXPECT_FALSE(state->m_Loop);
    const TransitionConstant* transition = machine->m_AnyStateTransitionConstantArray[0].Get();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->m_ExitTime, 0.9f);
    EXPECT_TRUE(transition->m_OrderedInterruption);
    EXPECT_FALSE(transition->m_HasExitTime);

    // The record itself is a local, but its array and the condition made by the write live in the
    // fixture's allocator.
    TransitionConstant withCondition;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, withCondition.m_ConditionConstantArray, 1));
    WriteRecord(withCondition, allocator);
    EXPECT_EQ(withCondition.m_ConditionConstantArray[0]->m_ConditionMode, uint32_t(kConditionModeIf));

    BlendTreeConstant tree;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, tree.m_NodeArray, 1));
    WriteRecord(tree, allocator);
    const BlendTreeNodeConstant* node = tree.m_NodeArray[0].Get();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_BlendEventID, kBlendTreeNoID);
    EXPECT_EQ(node->m_BlendEventYID, kBlendTreeNoID);
    EXPECT_EQ(node->m_ClipID, kBlendTreeNoID);
    // The node's own references are filled too, so the write works down through records it has
    // just made.
    EXPECT_FALSE(node->m_Blend1dData.IsNull());
    EXPECT_FALSE(node->m_BlendDirectData.IsNull());
}

// Sizes are spelled out as sums of their parts, so a field that is added, dropped or padded
// differently shows up even when write and read still agree with each other.
TEST_F(ControllerConstantTest, StreamLayoutOfRecords)
{
    // A transition without exit time and conditions: count 0, then 7 words, the flag and padding.
    TransitionConstant transition;
    std::vector<uint8_t> bytes = WriteRecord(transition, allocator);
    ASSERT_EQ(bytes.size(), 4u + 7u * 4u + 4u + 4u + 4u);
    EXPECT_EQ(WordAt(bytes, 0), 0u);
    // The empty condition count and seven words fill bytes 0-31, which puts the exit-time flag at
    // 32. A whole word is compared, so its padding must be zero too.
    EXPECT_EQ(WordAt(bytes, 32), 0u) << "a zero flag byte and three of padding";
    EXPECT_EQ(bytes[40], 1u) << "m_OrderedInterruption";

    // Four fields of four bytes with no padding.
    ConditionConstant condition{kConditionModeGreater, 7, 0.5f, 0.25f};
    EXPECT_EQ(WriteRecord(condition, allocator).size(), 16u);

    SkeletonMask mask;
    // A count word and two elements of 8 bytes, 20 bytes together.
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, mask.m_Data, 2));
    EXPECT_EQ(WriteRecord(mask, allocator).size(), 4u + 2u * 8u);

    // Bool default values: 3 bools take one byte of padding, 4 none.
    for (uint32_t bools : {3u, 4u})
    {
        ValueArray values;
        // The count lives outside the array, and Resize sets both.
        ASSERT_TRUE(OffsetPtrArray::Resize(allocator, values.m_BoolCount, values.m_BoolValues, bools));
        values.m_BoolValues[0] = true;
        bytes = WriteRecord(values, allocator);
        // The bool count, four bytes of bools and padding, and five more zero counts make 28 bytes
        // for 3 bools as well as for 4.
        EXPECT_EQ(bytes.size(), 4u + 4u + 5u * 4u) << bools;
        EXPECT_EQ(bytes[4], 1u);
        // With 4 bools byte 7 is the last bool itself, so it is checked as padding only for 3.
        if (bools == 3)
        {
            EXPECT_EQ(bytes[7], 0u) << "padding";
        }
    }
}

// Checks the stored shape of the sample's records: one node for a single clip, a motion set
// without motion, two-dimensional blend data for three children, and transitions that lead to
// selectors.
TEST_F(ControllerConstantTest, OneClipStateAndTwoDimensionalNodesAsStored)
{
    ControllerConstant& constant = Sample();
    const StateMachineConstant& machine = *constant.m_StateMachineArray[0];
    const StateConstant& idle = *machine.m_StateConstantArray[0];
    ASSERT_EQ(idle.m_BlendTreeConstantArray.size, 1u);
    BlendTreeConstant& tree = *idle.m_BlendTreeConstantArray[0];
    ASSERT_EQ(tree.m_NodeArray.size, 1u);
    const std::vector<uint8_t> bytes = WriteRecord(tree, allocator);
    // Node count, type, two ids, no children, three empty data records (1D count; five 2D counts;
    // direct count, a zero flag and padding), clip id, duration, cycle offset, mirror and padding.
    ASSERT_EQ(bytes.size(), 4u + 3u * 4u + 4u + 4u + 5u * 4u + 4u + 4u + 3u * 4u + 4u);
    // The sum comes to 48. The flag of the empty direct data takes that whole word, so the clip id
    // follows at 52 and the node list ends at 68.
    EXPECT_EQ(WordAt(bytes, 4 + 12 + 4 + 4 + 20 + 4), 0u) << "the direct data's flag and padding";
    EXPECT_EQ(WordAt(bytes, 4 + 12 + 4 + 4 + 20 + 8), 101u) << "the clip id";

    // A no-motion motion set keeps -1 and a leaf entry without ids.
    ASSERT_EQ(idle.m_MotionSetCount, 2u);
    EXPECT_EQ(idle.m_BlendTreeConstantIndexArray[1], kStateWithoutMotion);
    EXPECT_EQ(idle.m_LeafInfoArray[1].m_IDArray.size, 0u);

    const StateConstant& strafe = *machine.m_StateConstantArray[2];
    const BlendTreeNodeConstant& root = *strafe.m_BlendTreeConstantArray[0]->m_NodeArray[0];
    ASSERT_EQ(root.m_ChildIndices.size, 3u);
    Blend2dDataConstant& data = *root.m_Blend2dData;
    // Pair data is kept for each ordered pair of children, so 3 children give 3 * 3 = 9 entries.
    EXPECT_EQ(data.m_ChildPairVectorArray.size, 9u);
    EXPECT_EQ(data.m_ChildPairAvgMagInvArray.size, 9u);
    const std::vector<uint8_t> data2d = WriteRecord(data, allocator);
    // Positions (3 x 8), magnitudes (3 x 4), pair vectors (9 x 8), pair factors (9 x 4), then three
    // neighbour lists of two.
    EXPECT_EQ(data2d.size(), 4u + 24u + 4u + 12u + 4u + 72u + 4u + 36u + 4u + 3u * (4u + 8u));

    // The any-state transition names selector 0 as 30000.
    EXPECT_EQ(machine.m_AnyStateTransitionConstantArray[0]->m_DestinationState, 30000u);
    // Selectors share the number range of the states and are told apart by value, so a destination
    // has to be tested with this before it is used as a state index.
    EXPECT_TRUE(IsSelectorDestination(30000));
    EXPECT_EQ(machine.m_SelectorStateConstantArray[1]->m_TransitionConstantArray[1]->m_Destination, kNoDestination);
}

// Writing the read record again and comparing the bytes covers every stored field at once. It
// would miss a field that write and read both skip, so some values are also compared with what the
// description asked for.
TEST_F(ControllerConstantTest, EveryReadGivesBackWhatWasWritten)
{
    ControllerConstant& constant = Sample();
    const std::vector<uint8_t> bytes = WriteRecord(constant, allocator);
    for (ReadKind kind : {kBinaryRead, kSwappedRead, kCheckedRead})
    {
        SCOPED_TRACE(ReadKindName(kind));
        // A separate allocator for each read keeps the new record's storage apart from the source
        // constant.
        ChainedAllocator readInto(4096);
        ControllerConstant* read = ReadRecord<ControllerConstant>(kind, bytes, readInto);
        EXPECT_EQ(WriteRecord(*read, readInto), bytes);
        // Clip ids in the constant are checked against the builder's clip count, where the empty
        // controller used 0.
        EXPECT_EQ(ValidateControllerConstant(*read, builder.GetClipCount()), ControllerConstantRule::kValid);
        ASSERT_EQ(read->m_LayerArray.size, 3u);
        EXPECT_EQ(read->m_LayerArray[2]->m_StateMachineIndex, kLayerWithoutStateMachine);
        EXPECT_FALSE(read->m_LayerArray[2]->m_IKPass);
        EXPECT_EQ(read->m_LayerArray[1]->m_BodyMask, (HumanPoseMask{0x0000FFFF, 0x80000001}));
        EXPECT_EQ(read->m_LayerArray[1]->m_SkeletonMask->m_Data[0].m_Weight, 0.5f);
        EXPECT_EQ(read->m_DefaultValues->m_IntValues[0], 2);
        const StateConstant& move = *read->m_StateMachineArray[0]->m_StateConstantArray[1];
        EXPECT_EQ(move.m_Speed, 1.5f);
        EXPECT_EQ(move.m_NameID, ControllerConstantBuilder::HashName("Move"));
        EXPECT_EQ(move.m_TransitionConstantArray[0]->m_InterruptionSource,
                  int32_t(kInterruptionSourceSourceThenDestination));
        EXPECT_EQ(move.m_LeafInfoArray[1].m_IndexOffset, 7u) << "after Idle's one clip and Move's six";
    }
}

// Each dumped line holds the name, type, size and flags, with the leading spaces giving the depth.
// Size -1 marks a node of variable size. Flag 0x4000 sits on the field that is padded after it: of
// the layer's two bools at the end only the second has it, so they share one word.
TEST_F(ControllerConstantTest, TypeTreesCarryNamesTypesSizesAndAlignFlags)
{
    const std::string layer = TransferTest::DumpTree(RecordTree<LayerConstant>());
    for (const char* line : {" m_BodyMask HumanPoseMask 8 0x0\n", "  word1 unsigned int 4 0x0\n",
                             " m_SkeletonMask OffsetPtr -1 0x0\n", "  data SkeletonMask -1 0x0\n",
                             "     data SkeletonMaskElement 8 0x0\n", " (int&)m_LayerBlendingMode int 4 0x0\n",
                             " m_IKPass bool 1 0x0\n", " m_SyncedLayerAffectsTiming bool 1 0x4000\n"})
    {
        EXPECT_NE(layer.find(line), std::string::npos) << line << layer;
    }
    const std::string state = TransferTest::DumpTree(RecordTree<StateConstant>());
    for (const char* line : {"   data OffsetPtr -1 0x8000\n", "    data TransitionConstant -1 0x8000\n",
                             "        data ConditionConstant 16 0x0\n", "     m_HasExitTime bool 1 0x4000\n",
                             " m_BlendTreeConstantIndexArray vector -1 0x0\n", "   data LeafInfoConstant -1 0x0\n",
                             " m_Mirror bool 1 0x4000\n"})
    {
        EXPECT_NE(state.find(line), std::string::npos) << line << state;
    }
    // Version 2 is what separates the current state record from the old form; the test of old
    // versions sets this number back to 1.
    EXPECT_EQ(RecordTree<StateConstant>().GetNode(0).version, 2);
    const std::string node = TransferTest::DumpTree(RecordTree<BlendTreeNodeConstant>());
    for (const char* line : {"     data Vector2f 8 0x0\n", "      x float 4 0x0\n",
                             "   m_NormalizedBlendValues bool 1 0x4000\n", " m_Mirror bool 1 0x4000\n"})
    {
        EXPECT_NE(node.find(line), std::string::npos) << line << node;
    }
    // Version 1 of this record kept the thresholds directly in the node, as OldBlendTreeNode does.
    EXPECT_EQ(RecordTree<BlendTreeNodeConstant>().GetNode(0).version, 2);
}

// The bytes are written in the current form and only the tree is edited. Renames and versions do
// not change the stored data, so the same bytes pass for an older stored form.
TEST_F(ControllerConstantTest, CheckedReadTakesOldNamesAndVersions)
{
    ControllerConstant& constant = Sample();
    StateConstant& idle = *constant.m_StateMachineArray[0]->m_StateConstantArray[0];
    // Must not be 0: a version 1 state is expected to come back with a cycle offset of 0, and only
    // another stored value shows that the read changed it.
    idle.m_CycleOffset = 0.75f;
    const std::vector<uint8_t> bytes = WriteRecord(constant, allocator);

    // A copy, because the shared tree is used by other tests too.
    TypeTree old = RecordTree<ControllerConstant>();
    old.SetFieldName(FindTypeNodeByPath(old.Root(), "m_LayerArray"), "m_HumanLayerArray");
    // The first `data` after an Array is the element's reference and the second the record it
    // points to. One node describes every element, so the edits below apply to all states and not
    // just to the first.
    TypeNodeCursor state =
        FindTypeNodeByPath(old.Root(), "m_StateMachineArray.Array.data.data.m_StateConstantArray.Array.data.data");
    // A path that matches nothing gives an end cursor, and the index taken from it next would be
    // useless.
    ASSERT_FALSE(state.IsEnd());
    old.GetNode(state.GetIndex()).version = 1;
    old.SetFieldName(FindTypeNodeByPath(state, "m_PathID"), "m_ID");
    // A field the file lacks keeps its value.
    old.SetFieldName(FindTypeNodeByPath(state, "m_TagID"), "m_SomethingElse");

    ChainedAllocator readInto(4096);
    // Made and read here instead of through ReadRecord, with a root record that already exists
    // when the edited tree is matched against it.
    ControllerConstant* read = CreateControllerConstant(readInto);
    TransferTest::SafeRead(old, bytes, 0,
                           [&](SafeReadTransfer& t)
                           {
                               TransferAllocatorScope scope(t, &readInto);
                               t.TransferRoot(*read, "ControllerConstant");
                           });
    ASSERT_EQ(read->m_LayerArray.size, 3u) << "m_HumanLayerArray fills m_LayerArray";
    const StateConstant& readIdle = *read->m_StateMachineArray[0]->m_StateConstantArray[0];
    EXPECT_EQ(readIdle.m_CycleOffset, 0.0f) << "version 1";
    EXPECT_EQ(readIdle.m_PathID, idle.m_PathID) << "m_ID fills m_PathID";
    EXPECT_EQ(readIdle.m_TagID, 0u) << "missing: the default record's value";
    EXPECT_EQ(readIdle.m_NameID, idle.m_NameID);
}

// A version 1 node kept its thresholds in the node itself.
struct OldBlendTreeNode
{
    uint32_t m_BlendType = 0;
    // Not the value that stands for no id, so the test can tell an id that was read from one left
    // at its default.
    uint32_t m_BlendEventID = 7;
    BlobArray<uint32_t> m_ChildIndices;
    BlobArray<float> m_ChildThresholdArray;
    uint32_t m_ClipID = kBlendTreeNoID;

    // Carries the current record's name, so a tree made from this struct matches
    // BlendTreeNodeConstant at its root.
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // Puts version 1 into the generated tree, and that number tells the checked read to look
        // for the old thresholds.
        transfer.DeclareVersion(1);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        OffsetPtrArray::Transfer(transfer, m_ChildIndices, "m_ChildIndices");
        OffsetPtrArray::Transfer(transfer, m_ChildThresholdArray, "m_ChildThresholdArray");
        transfer.Transfer(m_ClipID, "m_ClipID");
    }
};

// Writes the old struct and reads it back as the current node through the old struct's tree.
// Fields are matched by name, except the thresholds, which have to move from the node into its
// one-dimensional data record.
TEST_F(ControllerConstantTest, VersionOneNodeThresholdsLandInTheOneDimensionalData)
{
    OldBlendTreeNode old;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, old.m_ChildIndices, 2));
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, old.m_ChildThresholdArray, 2));
    old.m_ChildThresholdArray[0] = -1.0f;
    old.m_ChildThresholdArray[1] = 2.0f;
    const std::vector<uint8_t> bytes = WriteRecord(old, allocator);
    // The tree is passed explicitly, since the default argument would describe the current layout
    // and not the one these bytes have.
    BlendTreeNodeConstant* node =
        ReadRecord<BlendTreeNodeConstant>(kCheckedRead, bytes, allocator, RecordTree<OldBlendTreeNode>());
    ASSERT_FALSE(node->m_Blend1dData.IsNull());
    ASSERT_EQ(node->m_Blend1dData->m_ChildThresholdArray.size, 2u);
    EXPECT_EQ(node->m_Blend1dData->m_ChildThresholdArray[1], 2.0f);
    EXPECT_EQ(node->m_BlendEventID, 7u);
    EXPECT_EQ(node->m_BlendEventYID, kBlendTreeNoID) << "missing from the file";
}

// The same constant is written in both byte orders and the swapped image is read in two ways.
// Writing each result in native order has to give the native image byte for byte.
TEST_F(ControllerConstantTest, BigEndianImageReadsAsTheNativeOne)
{
    ControllerConstant& constant = Sample();
    // The third argument chooses the swapped byte order and the fourth asks for the type tree, so
    // only the native image has one.
    const ControllerConstantImage native = WriteControllerConstant(constant, allocator, false, true);
    const ControllerConstantImage swapped = WriteControllerConstant(constant, allocator, true, false);
    ASSERT_NE(native.typeTree, nullptr);
    EXPECT_EQ(swapped.typeTree, nullptr);
    ASSERT_EQ(native.bytes.size(), swapped.bytes.size());
    // Equal sizes alone would also hold if nothing had been swapped.
    EXPECT_NE(native.bytes, swapped.bytes);
    ChainedAllocator readInto(4096);
    ControllerConstant* read = CreateControllerConstant(readInto);
    TransferTest::Read<SwappedReadTransfer>(swapped.bytes, kSwapEndianess,
                                            [&](SwappedReadTransfer& t)
                                            {
                                                TransferAllocatorScope scope(t, &readInto);
                                                read->Transfer(t);
                                            });
    EXPECT_EQ(WriteRecord(*read, readInto), native.bytes);
    // The checked read of the swapped bytes through the tree, in the other byte order.
    ControllerConstant* checked = CreateControllerConstant(readInto);
    // The native image's tree serves here as well, because a tree describes fields and sizes and
    // not the byte order.
    TransferTest::SafeRead(*native.typeTree, swapped.bytes, kSwapEndianess,
                           [&](SafeReadTransfer& t)
                           {
                               TransferAllocatorScope scope(t, &readInto);
                               t.TransferRoot(*checked, "ControllerConstant");
                           });
    EXPECT_EQ(WriteRecord(*checked, readInto), native.bytes);
}

// The index array and the leaf array of a state share one count, m_MotionSetCount, but each is
// stored with its own. A stream in which the two differ has to leave both arrays empty, since one
// count cannot fit both.
TEST_F(ControllerConstantTest, UnequalMotionSetCountsAreRefused)
{
    StateConstant state;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, state.m_MotionSetCount, state.m_BlendTreeConstantIndexArray, 2));
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, state.m_MotionSetCount, state.m_LeafInfoArray, 2));
    std::vector<uint8_t> bytes = WriteRecord(state, allocator);
    // The index array holds 2; the leaf array after it is stored with 2 as well: make it 1.
    const size_t leafCount = 4 + 4 + 2 * 4;
    ASSERT_EQ(WordAt(bytes, leafCount), 2u);
    // Changes the lowest byte of the count, which comes first on a little-endian machine.
    bytes[leafCount] = 1;
    // An empty leaf entry takes 8 bytes. Cutting out the second one, bytes 28-35, keeps the fields
    // after it in step, so the unequal counts are the only thing wrong with the stream.
    bytes.erase(bytes.begin() + leafCount + 4 + 8, bytes.begin() + leafCount + 4 + 16);
    for (ReadKind kind : {kBinaryRead, kCheckedRead})
    {
        SCOPED_TRACE(ReadKindName(kind));
        ReportCapture reports;
        const StateConstant* read = ReadRecord<StateConstant>(kind, bytes, allocator);
        EXPECT_EQ(read->m_MotionSetCount, 0u);
        EXPECT_TRUE(read->m_BlendTreeConstantIndexArray.IsNull());
        EXPECT_TRUE(read->m_LeafInfoArray.IsNull());
        EXPECT_GE(reports.Count(), 1u);
    }
}

// A count far beyond the bytes that are left has to be refused before storage for it is requested.
TEST_F(ControllerConstantTest, HugeCountFailsTheReadWithoutTakingStorage)
{
    ControllerConstant* empty = CreateControllerConstant(allocator);
    std::vector<uint8_t> bytes = WriteRecord(*empty, allocator);
    // The second word is the state machine count. Three bytes of 0xFF make it 16777215 on a
    // little-endian machine, while only 28 bytes follow.
    bytes[4] = 0xFF;
    bytes[5] = 0xFF;
    bytes[6] = 0xFF;
    for (ReadKind kind : {kBinaryRead, kCheckedRead})
    {
        SCOPED_TRACE(ReadKindName(kind));
        ReportCapture reports;
        // Blocks are small, so storage taken for the false count would need more than the one
        // block allowed below.
        ChainedAllocator readInto(256);
        ControllerConstant* read = ReadRecord<ControllerConstant>(kind, bytes, readInto);
        EXPECT_EQ(read->m_StateMachineArray.size, 0u);
        EXPECT_LE(readInto.GetBlockCount(), 1u);
        EXPECT_GE(reports.Count(), 1u);
    }
}
} // namespace ControllerTest
