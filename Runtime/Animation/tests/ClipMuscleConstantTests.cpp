// The muscle clip constant: the defaults of a new one, the records created by the transfers, its
// stream layout, the version-1 loop conversion and fixed-capacity arrays stored with other counts.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using kinovo::memory::ChainedAllocator;

// Stream offsets of a written constant.
constexpr size_t kGoalArrayCount = 48 + 16 + 16;
// One goal is a 48-byte xform, two weights, a 16-byte hint position and a hint weight: 48 + 4 + 4
// + 16 + 4 = 76. No padding sits between goals, so whole goals can be cut out of a stream in steps
// of this size.
constexpr size_t kGoalSize = 76;
// The terms are the delta pose (896), three start xforms, the average speed, an empty clip and six
// four-byte scalars, which puts the count at byte 1116. The 36 holds only for an empty clip: nine
// words for its counts and scalars, binding included. A filled clip moves the index array further
// on.
constexpr size_t kIndexArrayCount = 896 + 3 * 48 + 16 + 36 + 6 * 4;
// After the index count at 1116 come 4 + 134 * 4 bytes of index array, 4 bytes for the empty value
// range count and 12 bytes for the flags at the end: 1116 + 540 + 4 + 12 = 1672.
constexpr size_t kDefaultStreamSize = 1672;

// The tree is built once, on the first call, and shared by the tests in this process. A test that
// needs a different tree must change a copy, as the version test does.
const TypeTree& ConstantTree()
{
    static TypeTree tree;
    // The initializer of a function-local static runs a single time, so the tree is filled before
    // the first caller sees it and later calls skip the work.
    static const bool made = []
    {
        ClipMuscleConstant described;
        GenerateTypeTree(described, "ClipMuscleConstant", tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

class ClipMuscleConstantTest : public ::testing::Test
{
protected:
    // The constant lives in the fixture's allocator, so the reference stays good until the test
    // ends and nothing is deleted by hand. One test may hold several constants at once, such as a
    // source and one target per read kind.
    ClipMuscleConstant& NewConstant()
    {
        ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
        EXPECT_NE(constant, nullptr);
        return *constant;
    }

    // Takes the constant by non-const reference because writing can change it: a null clip or
    // binding is created on the way. That is why the transfer runs inside an allocator scope, and
    // why checks for a null clip must come before the first write.
    std::vector<uint8_t> Write(ClipMuscleConstant& constant)
    {
        return TransferTest::Write(0,
                                   [&](BinaryWriteTransfer& t)
                                   {
                                       TransferAllocatorScope scope(t, &allocator);
                                       constant.Transfer(t);
                                   });
    }

    // The three ways to read one stream: bytes in native order, bytes in the opposite order, and
    // the read that follows a type tree.
    enum Kind
    {
        kBinary,
        kSwapped,
        kChecked,
    };

    // Reads native-order `bytes` with the kind (the swapped read gets them byte-swapped).
    bool Read(Kind kind, const std::vector<uint8_t>& bytes, ClipMuscleConstant& constant,
              const TypeTree& tree = ConstantTree())
    {
        // Stays false unless a callback reaches ReadClipMuscleConstant and that reports success,
        // so leaving the checked read early counts as a failed read.
        bool complete = false;
        if (kind == kBinary)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                                   [&](BinaryReadTransfer& t)
                                                   {
                                                       TransferAllocatorScope scope(t, &allocator);
                                                       complete = ReadClipMuscleConstant(t, constant);
                                                   });
        }
        else if (kind == kSwapped)
        {
            // Works on a copy, since the callers pass the same native-order bytes to the other
            // kinds afterwards.
            std::vector<uint8_t> swapped = bytes;
            // The swap needs the tree to know the width of each value, so the tree must describe
            // exactly these bytes, including any array counts a test has edited.
            EXPECT_TRUE(SwapSerializedObjectBytes(tree, swapped));
            TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                    [&](SwappedReadTransfer& t)
                                                    {
                                                        TransferAllocatorScope scope(t, &allocator);
                                                        complete = ReadClipMuscleConstant(t, constant);
                                                    });
        }
        else
        {
            TransferTest::SafeRead(tree, bytes, 0,
                                   [&](SafeReadTransfer& t)
                                   {
                                       TransferAllocatorScope scope(t, &allocator);
                                       // The checked read has to enter the root field before it
                                       // can look up members by name. A root that is not found
                                       // returns without EndField, which pairs only with a field
                                       // that was entered.
                                       if (t.BeginField(CommonName::Base(), "ClipMuscleConstant", nullptr, true) ==
                                           SafeReadTransfer::kNotFound)
                                       {
                                           return;
                                       }
                                       complete = ReadClipMuscleConstant(t, constant);
                                       t.EndField();
                                   });
        }
        return complete;
    }

    static const char* KindName(Kind kind)
    {
        return kind == kBinary ? "binary" : kind == kSwapped ? "swapped" : "checked";
    }

    // Owns the constants and the records and arrays that the transfers create. GoogleTest builds a
    // new fixture for each test, so nothing carries over from one to the next.
    ChainedAllocator allocator{4096};
};

// Copies the bytes because a byte vector may not be read through a uint32_t pointer. The word is
// in native order and the caller must keep at + 4 within the vector.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

// Leaves m_Clip out on purpose: it is null in a new constant but an empty record in one that was
// read back, so the callers check it themselves.
void ExpectDefaults(const ClipMuscleConstant& c)
{
    EXPECT_EQ(c.m_DeltaPose.m_RootX, xform());
    EXPECT_EQ(c.m_DeltaPose.m_GoalArray[3].m_X, xform());
    EXPECT_EQ(c.m_DeltaPose.m_GoalArray[3].m_HintT, float4());
    EXPECT_EQ(c.m_DeltaPose.m_LeftHandPose.m_GrabX, xform());
    EXPECT_EQ(c.m_DeltaPose.m_DoFArray[51], 0.0f);
    EXPECT_EQ(c.m_StartX, xform());
    // Spells out the identity rotation. Comparing with xform() alone would still pass if the
    // default xform itself changed; the unit scale below pins the other half.
    EXPECT_EQ(c.m_StartX.q, float4(0, 0, 0, 1));
    EXPECT_EQ(c.m_RightFootStartX.s, float4(1, 1, 1, 1));
    EXPECT_EQ(c.m_AverageSpeed, float4());
    EXPECT_EQ(c.m_StartTime, 0.0f);
    EXPECT_EQ(c.m_StopTime, 1.0f);
    for (int32_t index : c.m_IndexArray)
    {
        EXPECT_EQ(index, -1);
    }
    EXPECT_TRUE(c.m_ValueArrayDelta.empty());
    EXPECT_FALSE(c.m_LoopTime);
    EXPECT_FALSE(c.m_HeightFromFeet);
    // Unlike the two flags above, this one defaults to true, so it exposes a read that zeroes the
    // flags instead of leaving them alone.
    EXPECT_TRUE(c.m_KeepOriginalPositionY);
}

// A constant with a value in every field and every array filled.
void Fill(ClipMuscleConstant& c, kinovo::memory::Allocator& allocator)
{
    c.m_DeltaPose.m_RootX.t = float4(1, 2, 3, 0);
    c.m_DeltaPose.m_LookAtWeight = float4(0.5f, 0, 0, 0);
    c.m_DeltaPose.m_GoalArray[2].m_WeightR = 0.75f;
    c.m_DeltaPose.m_GoalArray[3].m_HintT = float4(4, 5, 6, 0);
    c.m_DeltaPose.m_RightHandPose.m_DoFArray[19] = -0.25f;
    c.m_DeltaPose.m_RightHandPose.m_Grab = 0.125f;
    c.m_DeltaPose.m_DoFArray[51] = 9.0f;
    c.m_LeftFootStartX.q = float4(0, 1, 0, 0);
    c.m_AverageSpeed = float4(0, 0, 2.5f, 0);
    // The ASSERT checks in this function return from Fill alone, not from the calling test. They
    // also require Fill to return void.
    Clip* clip = CreateBlobRecord<Clip>(allocator);
    ASSERT_NE(clip, nullptr);
    c.m_Clip.Set(clip);
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, clip->m_StreamedClip.data, 3));
    // The four bytes all differ, so a missed or repeated byte swap changes the word.
    clip->m_StreamedClip.data[0] = 0xDEADBEEF;
    clip->m_StreamedClip.data[2] = 7;
    clip->m_StreamedClip.curveCount = 2;
    // Two frames of one curve need 2 * 1 = 2 samples, the size given to the sample array below.
    clip->m_DenseClip.m_FrameCount = 2;
    clip->m_DenseClip.m_CurveCount = 1;
    clip->m_DenseClip.m_SampleRate = 30.0f;
    clip->m_DenseClip.m_BeginTime = 0.5f;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, clip->m_DenseClip.m_SampleArray, 2));
    clip->m_DenseClip.m_SampleArray[1] = -1.5f;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, clip->m_ConstantClip.data, 1));
    clip->m_ConstantClip.data[0] = 3.25f;
    ValueArrayConstant* binding = CreateBlobRecord<ValueArrayConstant>(allocator);
    ASSERT_NE(binding, nullptr);
    clip->m_Binding.Set(binding);
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, binding->m_ValueArray, 2));
    // Resize gives new entries the defaults of their type rather than zeros, which is checked here
    // before the entry is overwritten.
    EXPECT_EQ(binding->m_ValueArray[1].m_Type, 10u) << "a new entry";
    binding->m_ValueArray[1] = ValueConstant{0x1234, 92, 6, 1};
    c.m_StartTime = 0.25f;
    c.m_StopTime = 2.0f;
    c.m_CycleOffset = 0.5f;
    c.m_AverageAngularSpeed = -1.0f;
    // Sets the first and last of the 134 entries; those between keep -1. An array read one entry
    // short or shifted by one then shows up at an end.
    c.m_IndexArray[0] = 4;
    c.m_IndexArray[133] = 0;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, c.m_ValueArrayDelta, 2));
    c.m_ValueArrayDelta[1] = ValueDelta{-1.0f, 1.0f};
    c.m_Mirror = true;
    c.m_LoopTime = true;
    // Set against its default of true, so a read that skips the flag would leave the wrong value.
    c.m_KeepOriginalPositionY = false;
    c.m_HeightFromFeet = true;
}
} // namespace

// Follows a new constant through a write and the three reads. The null check on the clip precedes
// the write because the write fills that pointer in.
TEST_F(ClipMuscleConstantTest, ADefaultConstantWritesItsClipAndBindingAndReadsBackItsDefaults)
{
    ClipMuscleConstant& constant = NewConstant();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&constant) % 16, 0u);
    ExpectDefaults(constant);
    EXPECT_TRUE(constant.m_Clip.IsNull());

    // Pins the 896 that kIndexArrayCount starts from, so a change in the pose layout fails here
    // first and not as a puzzling offset further down.
    HumanPose pose;
    EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { pose.Transfer(t); }).size(), 896u);
    const std::vector<uint8_t> bytes = Write(constant);
    EXPECT_EQ(bytes.size(), kDefaultStreamSize);
    ASSERT_FALSE(constant.m_Clip.IsNull()) << "the write created an empty clip";
    EXPECT_FALSE(constant.m_Clip->m_Binding.IsNull());
    // Walking the bytes by the tree must consume the same 1672 bytes the writer produced, which
    // ties the described layout to the written one.
    EXPECT_EQ(TransferTest::TreeDataSize(ConstantTree(), bytes, 0), kDefaultStreamSize);
    EXPECT_EQ(WordAt(bytes, kGoalArrayCount), 4u) << "fixed-capacity arrays store the capacity";
    EXPECT_EQ(WordAt(bytes, kIndexArrayCount), 134u);
    // The first entry follows its count directly, and -1 stored as a 32-bit integer is 0xFFFFFFFF.
    EXPECT_EQ(WordAt(bytes, kIndexArrayCount + 4), 0xFFFFFFFFu);

    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        ClipMuscleConstant& read = NewConstant();
        EXPECT_TRUE(Read(kind, bytes, read));
        ExpectDefaults(read);
        ASSERT_FALSE(read.m_Clip.IsNull());
        const Clip& clip = *read.m_Clip.Get();
        EXPECT_TRUE(clip.m_StreamedClip.data.empty());
        // A stored count of zero leaves the array pointer null, so reading an empty array takes no
        // storage for elements.
        EXPECT_TRUE(clip.m_StreamedClip.data.data.IsNull());
        EXPECT_TRUE(clip.m_DenseClip.m_SampleArray.empty());
        EXPECT_TRUE(clip.m_ConstantClip.data.empty());
        ASSERT_FALSE(clip.m_Binding.IsNull());
        EXPECT_TRUE(clip.m_Binding->m_ValueArray.empty());
    }
}

TEST_F(ClipMuscleConstantTest, EveryKindReadsAFullConstantAsItWasWritten)
{
    ClipMuscleConstant& constant = NewConstant();
    Fill(constant, allocator);
    const std::vector<uint8_t> bytes = Write(constant);
    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        ClipMuscleConstant& read = NewConstant();
        EXPECT_TRUE(Read(kind, bytes, read));
        // Comparing whole streams covers the fields that have no check of their own. The single
        // values below are still needed, because a field missing from both the write and the read
        // would go unnoticed here.
        EXPECT_EQ(Write(read), bytes) << "read back, it writes the same stream";
        ASSERT_FALSE(read.m_Clip.IsNull());
        EXPECT_EQ(read.m_Clip->m_StreamedClip.data[0], 0xDEADBEEFu);
        EXPECT_EQ(read.m_Clip->m_Binding->m_ValueArray[1].m_TypeID, 92u);
        EXPECT_EQ(read.m_DeltaPose.m_GoalArray[3].m_HintT, float4(4, 5, 6, 0));
        EXPECT_TRUE(read.m_HeightFromFeet);
        // The two samples take 8 bytes and must lie in the allocator named by the scope, which
        // shows that the array owns a copy and does not point into the input stream.
        EXPECT_TRUE(allocator.Contains(read.m_Clip->m_DenseClip.m_SampleArray.begin(), 8));
    }
}

TEST_F(ClipMuscleConstantTest, TypeTreeCarriesTheStoredNamesAndTypes)
{
    const std::string dump = TransferTest::DumpTree(ConstantTree());
    EXPECT_EQ(ConstantTree().GetNode(0).version, 2);
    // A line gives depth by its leading spaces, then name, type, byte size and flags. The size is
    // -1 where the type holds an array, since its count is stored in the stream; HumanGoal has
    // none and shows its fixed 76.
    const char* const lines[] = {
        "Base ClipMuscleConstant -1 0x8000\n",
        " m_DeltaPose HumanPose -1 0x0\n",
        "  m_RootX xform 48 0x0\n",
        "   t float4 16 0x0\n",
        "    x float 4 0x0\n",
        "  m_LookAtWeight float4 16 0x0\n",
        "  m_GoalArray staticvector -1 0x0\n",
        "   Array Array -1 0x0 array\n",
        "    data HumanGoal 76 0x0\n",
        "     m_X xform 48 0x0\n",
        "     m_WeightT float 4 0x0\n",
        "     m_HintT float4 16 0x0\n",
        "     m_HintWeightT float 4 0x0\n",
        "  m_LeftHandPose HandPose -1 0x0\n",
        "   m_GrabX xform 48 0x0\n",
        "   m_DoFArray staticvector -1 0x0\n",
        "   m_Grab float 4 0x0\n",
        " m_StartX xform 48 0x0\n",
        " m_AverageSpeed float4 16 0x0\n",
        " m_Clip OffsetPtr -1 0x0\n",
        "  data Clip -1 0x0\n",
        "   m_StreamedClip StreamedClip -1 0x0\n",
        "    data vector -1 0x0\n",
        "      data unsigned int 4 0x0\n",
        "    curveCount unsigned int 4 0x0\n",
        "   m_DenseClip DenseClip -1 0x0\n",
        "    m_FrameCount int 4 0x0\n",
        "    m_SampleArray vector -1 0x0\n",
        "      data float 4 0x0\n",
        "   m_ConstantClip ConstantClip -1 0x0\n",
        "   m_Binding OffsetPtr -1 0x0\n",
        "    data ValueArrayConstant -1 0x0\n",
        "     m_ValueArray vector -1 0x0\n",
        "       data ValueConstant 16 0x0\n",
        "        m_TypeID unsigned int 4 0x0\n",
        " m_StopTime float 4 0x0\n",
        " m_AverageAngularSpeed float 4 0x0\n",
        " m_IndexArray staticvector -1 0x0\n",
        "   data int 4 0x0\n",
        " m_ValueArrayDelta vector -1 0x0\n",
        "   data ValueDelta 8 0x0\n",
        "    m_Stop float 4 0x0\n",
        " m_Mirror bool 1 0x0\n",
        " m_LoopBlendPositionXZ bool 1 0x0\n",
        " m_KeepOriginalPositionY bool 1 0x0\n",
        " m_HeightFromFeet bool 1 0x4000\n",
    };
    for (const char* line : lines)
    {
        // Looks for the line anywhere in the dump, so the list may leave nodes out. The printed
        // line names the entry that did not match.
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    }
}

// The same bytes are read twice and only the version in the tree differs. Version 1 with loop
// blend on turns loop time on, while version 2 keeps the stored false.
TEST_F(ClipMuscleConstantTest, AVersionOneConstantLoopsWhenItBlends)
{
    struct Case
    {
        int32_t version;
        bool loopTime;
    };

    const Case cases[] = {{1, true}, {2, false}};
    ClipMuscleConstant& stored = NewConstant();
    stored.m_LoopBlend = true;
    stored.m_LoopTime = false;
    const std::vector<uint8_t> bytes = Write(stored);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // A copy, because the version is edited and ConstantTree is shared. The version is carried
        // by the tree and not by the bytes, which is why this test uses the checked read alone.
        TypeTree tree = ConstantTree();
        tree.GetNode(0).version = c.version;
        ClipMuscleConstant& read = NewConstant();
        EXPECT_TRUE(Read(kChecked, bytes, read, tree));
        EXPECT_TRUE(read.m_LoopBlend);
        EXPECT_EQ(read.m_LoopTime, c.loopTime);
        EXPECT_TRUE(read.m_KeepOriginalPositionY);
    }
}

TEST_F(ClipMuscleConstantTest, StoredFixedCapacityCountsOtherThanTheCapacity)
{
    // An empty clip, so the arrays sit where they do in a default constant.
    ClipMuscleConstant& source = NewConstant();
    // The right hand's grab is stored after the goals, so it tells whether the read is still in
    // step once fewer goals have been consumed.
    source.m_DeltaPose.m_RightHandPose.m_Grab = 0.125f;
    ASSERT_TRUE(OffsetPtrArray::Resize(allocator, source.m_ValueArrayDelta, 2));
    source.m_ValueArrayDelta[1] = ValueDelta{-1.0f, 1.0f};
    source.m_Mirror = true;
    source.m_HeightFromFeet = true;
    for (uint32_t i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
    {
        // Each entry holds its own position, so a shifted read gives a value that names the shift.
        source.m_IndexArray[i] = int32_t(i);
    }
    const std::vector<uint8_t> written = Write(source);

    // 140 index entries: the first 134 are kept and the fields after them read right.
    std::vector<uint8_t> longIndex = written;
    // Only the count word changes here. The six extra entries must be inserted as well, or the
    // reader would take the following fields for index entries.
    SetWord(longIndex, kIndexArrayCount, 140);
    const size_t indexEnd = kIndexArrayCount + 4 + 134 * 4;
    // Six more entries of four bytes make 24. An entry reads as 0x09090909 in either byte order,
    // far from any of the values 0 to 133 stored before it.
    const std::vector<uint8_t> extra = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    longIndex.insert(longIndex.begin() + ptrdiff_t(indexEnd), extra.begin(), extra.end());

    // Two goals: goals 3 and 4 keep what they held.
    std::vector<uint8_t> twoGoals = written;
    SetWord(twoGoals, kGoalArrayCount, 2);
    // The third goal starts at 80 + 4 + 2 * 76 = 236, and removing two goals cuts bytes 236 to
    // 387, so the left hand pose follows the second goal directly.
    const size_t goalsAt = kGoalArrayCount + 4 + 2 * kGoalSize;
    twoGoals.erase(twoGoals.begin() + ptrdiff_t(goalsAt), twoGoals.begin() + ptrdiff_t(goalsAt + 2 * kGoalSize));

    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        {
            SCOPED_TRACE("140 index entries");
            ClipMuscleConstant& read = NewConstant();
            EXPECT_TRUE(Read(kind, longIndex, read));
            EXPECT_EQ(read.m_IndexArray[0], 0);
            EXPECT_EQ(read.m_IndexArray[133], 133);
            ASSERT_EQ(read.m_ValueArrayDelta.size, 2u) << "the array after it reads right";
            EXPECT_EQ(read.m_ValueArrayDelta[1].m_Start, -1.0f);
            EXPECT_TRUE(read.m_Mirror);
            EXPECT_TRUE(read.m_HeightFromFeet);
        }
        {
            SCOPED_TRACE("two goals");
            ClipMuscleConstant& read = NewConstant();
            // The source holds other values in these two fields, so 8 and 6 survive only if the
            // read leaves the goals beyond the stored count untouched.
            read.m_DeltaPose.m_GoalArray[2].m_WeightT = 8.0f;
            read.m_DeltaPose.m_GoalArray[3].m_HintWeightT = 6.0f;
            EXPECT_TRUE(Read(kind, twoGoals, read));
            EXPECT_EQ(read.m_DeltaPose.m_GoalArray[2].m_WeightT, 8.0f);
            EXPECT_EQ(read.m_DeltaPose.m_GoalArray[2].m_WeightR, 0.0f) << "not the stored third goal";
            EXPECT_EQ(read.m_DeltaPose.m_GoalArray[3].m_HintWeightT, 6.0f);
            EXPECT_EQ(read.m_DeltaPose.m_RightHandPose.m_Grab, 0.125f) << "the hand poses after the goals";
            EXPECT_EQ(read.m_IndexArray[133], 133);
        }
    }
}

namespace
{
// The leading fields of a constant without "m_Clip", as data that lack the field store them.
struct ConstantWithoutClip
{
    // Borrowed, not owned: the constant must outlive the record.
    ClipMuscleConstant* c;

    // Gives the type name of the real constant, because the checked read enters the root by that
    // name.
    static const char* GetTypeString() { return "ClipMuscleConstant"; }

    template <class TransferT>
    void Transfer(TransferT& t)
    {
        // Declares the current version, so the conversion of version 1 data plays no part in this
        // test.
        t.DeclareVersion(2);
        t.Transfer(c->m_DeltaPose, "m_DeltaPose");
        t.Transfer(c->m_StartX, "m_StartX");
        t.Transfer(c->m_AverageSpeed, "m_AverageSpeed");
        t.Transfer(c->m_StopTime, "m_StopTime");
    }
};
} // namespace

TEST_F(ClipMuscleConstantTest, TheCheckedReadCreatesTheClipOnlyWhenTheDataHoldIt)
{
    // A plain local constant is enough here: the record never transfers the clip, so nothing has
    // to be allocated for it.
    ClipMuscleConstant source;
    source.m_StopTime = 3.0f;
    ConstantWithoutClip record{&source};
    TypeTree tree;
    GenerateTypeTree(record, "ClipMuscleConstant", tree, 0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    ClipMuscleConstant& read = NewConstant();
    EXPECT_TRUE(Read(kChecked, bytes, read, tree));
    // The counterpart of the default constant, whose stored empty clip does create a record. The
    // stop time after the gap shows that the read carries on past the absent field.
    EXPECT_TRUE(read.m_Clip.IsNull());
    EXPECT_EQ(read.m_StopTime, 3.0f);
    EXPECT_TRUE(read.m_KeepOriginalPositionY) << "a missing field keeps its default";
}
