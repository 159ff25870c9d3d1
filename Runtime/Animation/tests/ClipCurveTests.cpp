// The clip curve records through every transfer kind, their key arrays kept in a resource image,
// and the coding of compressed rotation curves.
#include "Runtime/Animation/ClipCurves.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The key type differs per curve, so tests name it through the curve type instead of spelling out
// the key template.
template <class T>
using KeyOf = typename T::Keyframe;

// Builds a curve whose keys differ in time alone, in the order given and without sorting. In-slope
// and out-slope are equal on purpose: the slope tests count on 4 stored slopes per key until one
// of them is changed.
QuaternionCurve RotationCurve(const std::vector<float>& times)
{
    QuaternionCurve curve;
    curve.path = "Hips/Spine";
    for (size_t i = 0; i < times.size(); ++i)
    {
        KeyOf<AnimationCurveQuaternion> key;
        key.time = times[i];
        key.value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        key.inSlope = Quaternionf(0.25f, 0.25f, 0.25f, 0.25f);
        key.outSlope = key.inSlope;
        curve.curve.GetKeys().push_back(key);
    }
    return curve;
}

// UnpackInts gets a bare pointer, so the buffer must be sized from m_NumItems first. The check is
// an EXPECT because a fatal gtest assertion can't be used in a function that returns a value.
std::vector<uint32_t> Unpacked(const PackedIntVector& vector)
{
    std::vector<uint32_t> values(vector.m_NumItems);
    EXPECT_TRUE(vector.UnpackInts(values.data()));
    return values;
}

std::vector<float> Times(const AnimationCurveQuaternion& curve)
{
    std::vector<float> times;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        times.push_back(curve.GetKey(i).time);
    }
    return times;
}

// Writes `record`, then reads the bytes back with the binary, swapped and checked reads.
template <class Record, class Check>
void ExpectEveryKindAgrees(Record& record, const char* typeName, Check&& check)
{
    // The tree describes the layout of the written bytes. It serves twice: to find which bytes to
    // swap, and as the stored layout that the checked read works from.
    TypeTree tree;
    GenerateTypeTree(record, typeName, tree, 0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    std::vector<uint8_t> swappedBytes = bytes;
    // A failure here leaves this helper alone; the calling test goes on with its next record.
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));
    {
        SCOPED_TRACE("binary");
        Record read;
        const uint64_t end = TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer(t); });
        // Reading must stop exactly at the end of the stream. A field read too short or too long
        // would show here even if the values in check happened to agree.
        EXPECT_EQ(end, bytes.size());
        check(read);
    }
    {
        SCOPED_TRACE("swapped");
        Record read;
        // The swapped bytes must come with the swap flag and the swapped transfer together; the
        // values that result have to equal those of the plain read.
        TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess, [&](auto& t) { read.Transfer(t); });
        check(read);
    }
    {
        SCOPED_TRACE("checked");
        Record read;
        // This read starts at the root with the type name, since it matches the record against the
        // tree instead of trusting that both have the same layout.
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, typeName); });
        check(read);
    }
}
} // namespace

// A quaternion packs into 32 bits: 3 header bits, then 9 + 10 + 10 bits for three components. The
// largest component is left out and rebuilt from unit length, so the header keeps its index in the
// low two bits and its sign in the third.
TEST(ClipCurves, QuaternionCodesAndRebuildsExactly)
{
    struct Case
    {
        Quaternionf value;
        uint32_t header;
        uint32_t codes[3]; // the three stored components in ascending index order
        float rebuilt[4];
    };

    // A component in [-1, 1] codes as (v + 1) / 2 times the field's highest code, truncated. For
    // 0.5 that is 0.75 * 511 = 383 in 9 bits and 0.75 * 1023 = 767 in 10. Zero has no exact code:
    // 255 of 511 comes back as -0.0019569. With four equal components the first is the one left
    // out. Header 7 is index 3 plus 4 for the negative sign.
    const Case cases[] = {
        {Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), 0, {383, 767, 767}, {0.50195f, 0.49902f, 0.49951f, 0.49951f}},
        {Quaternionf(0.0f, 0.0f, 0.0f, -1.0f),
         7,
         {255, 511, 511},
         {-0.0019569f, -0.00097752f, -0.00097752f, -0.9999971f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.header);
        PackedQuatVector packed;
        packed.PackQuats(&c.value, 1);
        ASSERT_EQ(packed.m_Data.size(), 4u);
        uint32_t word;
        std::memcpy(&word, packed.m_Data.data(), 4);
        const uint32_t largest = c.header & 3;
        // The component after the left-out one, wrapping from 3 to 0, is the one that gets 9 bits.
        const uint32_t first = (largest + 1) % 4;
        EXPECT_EQ(word & 7, c.header);
        uint32_t shift = 3;
        int stored = 0;
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == largest)
            {
                continue;
            }
            // The narrow field isn't always the lowest in the word. With component 1 left out, the
            // order is 0, 2, 3 and the widths are 10, 9, 10, so the shift has to grow by the width
            // of each field.
            const uint32_t bits = k == first ? 9 : 10;
            EXPECT_EQ((word >> shift) & ((1u << bits) - 1), c.codes[stored]) << "component " << k;
            shift += bits;
            ++stored;
        }
        Quaternionf back;
        ASSERT_TRUE(packed.UnpackQuats(&back));
        EXPECT_NEAR(back.x, c.rebuilt[0], 5e-6);
        EXPECT_NEAR(back.y, c.rebuilt[1], 5e-6);
        EXPECT_NEAR(back.z, c.rebuilt[2], 5e-6);
        EXPECT_NEAR(back.w, c.rebuilt[3], 2e-6);
    }
}

// Times are stored as steps from the time before, in whole hundredths, with just enough bits for
// the largest step. The origin itself is not stored, so a curve that starts below zero comes back
// shifted to start at 0.
TEST(ClipCurves, CompressedTimesAreHundredthsFromTheEarlierOfZeroAndTheFirstKey)
{
    struct Case
    {
        const char* what;
        std::vector<float> times;
        std::vector<uint32_t> codes;
        uint8_t bitSize;
        std::vector<float> rebuilt;
    };

    // Steps of 50 need 6 bits, as 50 is below 64, and steps of 75 need 7. For the negative start,
    // 0.25 lies 0.75 after -0.5 and so codes as 75; the rebuilt times are the running sums 0, 0.75
    // and 1.5.
    const Case cases[] = {
        {"whole and half seconds", {0.0f, 0.5f, 1.0f}, {0, 50, 50}, 6, {0.0f, 0.5f, 1.0f}},
        {"below a hundredth truncates", {0.004f, 0.016f}, {0, 1}, 1, {0.0f, 0.01f}},
        {"a negative start comes back at 0", {-0.5f, 0.25f, 1.0f}, {0, 75, 75}, 7, {0.0f, 0.75f, 1.5f}},
        {"one key at 0 stores no bits", {0.0f}, {0}, 0, {0.0f}},
        {"no keys", {}, {}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QuaternionCurve curve = RotationCurve(c.times);
        CompressedAnimationCurve compressed;
        CompressQuaternionCurve(curve, compressed);
        EXPECT_EQ(compressed.m_Path, "Hips/Spine");
        EXPECT_EQ(Unpacked(compressed.m_Times), c.codes);
        EXPECT_EQ(compressed.m_Times.m_BitSize, c.bitSize);
        // Codes are packed without padding between them, and only the total is rounded up to
        // bytes: three 6-bit codes take 18 bits, hence 3 bytes. Zero items or zero bits give no
        // data at all.
        EXPECT_EQ(compressed.m_Times.m_Data.size(), (c.codes.size() * c.bitSize + 7) / 8);
        EXPECT_EQ(compressed.m_Values.m_NumItems, c.times.size());

        QuaternionCurve back;
        ASSERT_TRUE(DecompressQuaternionCurve(compressed, back));
        EXPECT_EQ(back.path, "Hips/Spine");
        const std::vector<float> times = Times(back.curve);
        // Fatal, because the loop below indexes the expected times by the size of the rebuilt
        // ones.
        ASSERT_EQ(times.size(), c.rebuilt.size());
        for (size_t i = 0; i < times.size(); ++i)
        {
            EXPECT_FLOAT_EQ(times[i], c.rebuilt[i]) << i;
        }
    }
}

TEST(ClipCurves, CompressedSlopesStoreOutSlopesOnlyWhenSomeDiffer)
{
    // Equal slopes of one value: range 0, no bits, no data.
    QuaternionCurve flat = RotationCurve({0.0f, 1.0f});
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(flat, compressed);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 8u) << "in-slopes only, 4 per key";
    EXPECT_EQ(compressed.m_Slopes.m_Range, 0.0f);
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 0);
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());
    QuaternionCurve back;
    ASSERT_TRUE(DecompressQuaternionCurve(compressed, back));
    for (int i = 0; i < 2; ++i)
    {
        // The out-slope was not stored, so decoding must copy the in-slope into it.
        EXPECT_EQ(back.curve.GetKey(i).inSlope.z, 0.25f);
        EXPECT_EQ(back.curve.GetKey(i).outSlope.w, 0.25f);
    }

    // One key's out-slope differs: every key stores both, 6 bits each over [start, start + range].
    QuaternionCurve steep = flat;
    steep.curve.GetKeys()[1].outSlope.y = 1.25f;
    // The same target is filled again, so compressing has to replace what it held: 2 keys * 2
    // slopes * 4 components give 16 items, not 8 more on top of the old 8.
    CompressQuaternionCurve(steep, compressed);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u);
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Slopes.m_Start, 0.25f);
    EXPECT_EQ(compressed.m_Slopes.m_Range, 1.0f);
    // The target still holds the two flat keys. Were the new keys appended instead of replacing
    // them, key 1 would be an old one with an out-slope of 0.25.
    ASSERT_TRUE(DecompressQuaternionCurve(compressed, back));
    EXPECT_EQ(back.curve.GetKey(1).outSlope.y, 1.25f) << "start + range codes as 63 and comes back exactly";
    EXPECT_EQ(back.curve.GetKey(1).inSlope.y, 0.25f) << "the start codes as 0";
    EXPECT_EQ(back.curve.GetKey(0).outSlope.y, 0.25f);

    // No keys: the slope range keeps its infinite bounds at 6 bits.
    CompressQuaternionCurve(RotationCurve({}), compressed);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 0u);
    // With no slope to narrow them, the lowest value stays +infinity and the highest -infinity,
    // and their difference is -infinity. That is not 0, so the zero-bit form of flat slopes
    // doesn't apply.
    EXPECT_EQ(compressed.m_Slopes.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());
    EXPECT_TRUE(compressed.m_Times.m_Data.empty());
    EXPECT_TRUE(compressed.m_Values.m_Data.empty());
}

// Decompression has to reject counts that disagree and data too short for them, and must do so
// before it touches the target curve.
TEST(ClipCurves, InconsistentCompressedCurvesRebuildNoKeys)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*damage)(CompressedAnimationCurve&);
    };

    // The undamaged curve has 3 keys: 3 times in 18 bits (3 bytes), 3 values in 12 bytes and 12
    // slopes. Slopes must number 4 or 8 per key, so 15 is wrong; as flat slopes need no data, the
    // count alone can reveal that. A 33-bit code would not fit the 32-bit integers it is unpacked
    // into.
    const Case cases[] = {
        {"one value too many",
         [](CompressedAnimationCurve& c)
         {
             c.m_Values.m_NumItems += 1;
         }},
        {"five slopes per key",
         [](CompressedAnimationCurve& c)
         {
             c.m_Slopes.m_NumItems = 5 * c.m_Times.m_NumItems;
         }},
        {"a 33-bit time",
         [](CompressedAnimationCurve& c)
         {
             c.m_Times.m_BitSize = 33;
         }},
        {"short time data",
         [](CompressedAnimationCurve& c)
         {
             c.m_Times.m_Data.resize_uninitialized(1);
         }},
        {"short value data",
         [](CompressedAnimationCurve& c)
         {
             c.m_Values.m_Data.resize_uninitialized(4);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CompressedAnimationCurve compressed;
        CompressQuaternionCurve(RotationCurve({0.0f, 0.5f, 1.0f}), compressed);
        c.damage(compressed);
        // Two targets are tried: an empty one, which must not gain keys, and a filled one, which
        // must keep its key and its path.
        QuaternionCurve fresh;
        EXPECT_FALSE(DecompressQuaternionCurve(compressed, fresh));
        EXPECT_EQ(fresh.curve.GetKeyCount(), 0);
        QuaternionCurve kept = RotationCurve({2.0f});
        kept.path = "kept";
        EXPECT_FALSE(DecompressQuaternionCurve(compressed, kept));
        EXPECT_EQ(Times(kept.curve), std::vector<float>{2.0f}) << "the curve is left as it was";
        EXPECT_EQ(kept.path, "kept");
    }
}

TEST(ClipCurves, ANewThreeComponentCurveHasNoKeysAndClampsBothWays)
{
    Vector3Curve curve;
    EXPECT_EQ(curve.curve.GetKeyCount(), 0);
    // 2 is the value of kCurveWrapClamp, the default for both ends.
    EXPECT_EQ(curve.curve.GetPreInfinity(), 2);
    EXPECT_EQ(curve.curve.GetPostInfinity(), 2);
    const std::pair<float, float> range = curve.curve.GetTimeRange();
    // An empty curve has an inverted range, first above second, so no time lies inside it and its
    // bounds must not be used as real times.
    EXPECT_EQ(range.first, std::numeric_limits<float>::infinity());
    EXPECT_EQ(range.second, -std::numeric_limits<float>::infinity());
}

// Stored files are matched by these names, sizes and flags, so a renamed or reordered field shows
// up here as a changed layout.
TEST(ClipCurves, TypeTreesCarryTheStoredNamesTypesAndFlags)
{
    struct Case
    {
        const char* typeName;
        int32_t firstChildVersion; // the curve's, or 1 for the compressed record's path
        TypeTree tree;
        // Excerpts to look for in the dump, not the whole of it. One string may span several lines
        // to prove that they are adjacent: for m_Values, m_Data must follow m_NumItems directly,
        // with no range or start between them.
        std::vector<std::string> lines;
    };

    Vector3Curve vector3;
    QuaternionCurve quaternion;
    FloatCurve floats;
    PPtrCurve pptr;
    CompressedAnimationCurve compressed;
    // Each dumped line gives name, type, byte size and flags, indented by depth, with -1 for a
    // size that varies. Key sizes are the time plus three values: 4 + 3 * 12 = 40, 4 + 3 * 16 = 52
    // and 4 + 3 * 4 = 16. An object reference is stored as 4 + 8 = 12 bytes, which makes its key
    // 16. The array is not const because the trees are filled in below.
    Case cases[] = {
        {"Vector3Curve",
         2,
         {},
         {"Base Vector3Curve -1 0x8000\n", " curve AnimationCurve -1 0x0\n", "  m_Curve vector -1 0x1\n",
          "    data Keyframe 40 0x1\n", "     time float 4 0x1\n", "     value Vector3f 12 0x200001\n",
          "     inSlope Vector3f 12 0x200001\n", "     outSlope Vector3f 12 0x200001\n", "  m_PreInfinity int 4 0x1\n",
          "  m_PostInfinity int 4 0x1\n", " path string -1 0x8000\n"}},
        {"QuaternionCurve",
         2,
         {},
         {"    data Keyframe 52 0x1\n", "     value Quaternionf 16 0x200001\n", "      w float 4 0x200001\n"}},
        {"FloatCurve",
         2,
         {},
         {"    data Keyframe 16 0x1\n", "     value float 4 0x1\n", " attribute string -1 0x8000\n",
          " path string -1 0x8000\n", " classID int 4 0x0\n", " script PPtr<MonoScript> 12 0x0\n",
          "  m_FileID int 4 0x1\n", "  m_PathID SInt64 8 0x1\n"}},
        {"PPtrCurve",
         1,
         {},
         {" curve vector -1 0x0\n", "   data PPtrKeyframe 16 0x0\n", "    time float 4 0x0\n",
          "    value PPtr<Object> 12 0x0\n", " classID int 4 0x0\n"}},
        {"CompressedAnimationCurve",
         1,
         {},
         {" m_Path string -1 0x8000\n", " m_Times PackedBitVector -1 0x8000\n", "  m_NumItems unsigned int 4 0x0\n",
          "  m_Data vector -1 0x8000\n", "   Array Array -1 0x4000 array\n", "  m_BitSize UInt8 1 0x4000\n",
          " m_Values PackedBitVector -1 0x8000\n  m_NumItems unsigned int 4 0x0\n  m_Data vector -1 0xc000\n",
          " m_Slopes PackedBitVector -1 0x8000\n", "  m_Range float 4 0x0\n", "  m_Start float 4 0x0\n",
          " m_PreInfinity int 4 0x0\n", " m_PostInfinity int 4 0x0\n"}},
    };
    GenerateTypeTree(vector3, "Vector3Curve", cases[0].tree, 0);
    GenerateTypeTree(quaternion, "QuaternionCurve", cases[1].tree, 0);
    GenerateTypeTree(floats, "FloatCurve", cases[2].tree, 0);
    GenerateTypeTree(pptr, "PPtrCurve", cases[3].tree, 0);
    GenerateTypeTree(compressed, "CompressedAnimationCurve", cases[4].tree, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typeName);
        const std::string dump = TransferTest::DumpTree(c.tree);
        for (const std::string& line : c.lines)
        {
            // The newline at the end of each excerpt makes the flags match in full, so 0x1 can't
            // pass for the start of a longer number.
            EXPECT_NE(dump.find(line), std::string::npos) << line << "in\n" << dump;
        }
        // Node 0 is the root, so node 1 is the record's first field.
        EXPECT_EQ(c.tree.GetNode(1).version, c.firstChildVersion);
    }
}

TEST(ClipCurves, EveryRecordReadsBackTheSameThroughEveryKind)
{
    Vector3Curve position;
    position.path = "Root";
    KeyOf<AnimationCurveVector3> key;
    key.time = 0.5f;
    key.value = Vector3f(1, 2, 3);
    key.inSlope = Vector3f(-1, 0, 0.5f);
    key.outSlope = Vector3f(4, 5, 6);
    position.curve.GetKeys().push_back(key);
    key.time = 0.25f; // out of order: every read sorts the keys
    // The same key object is pushed again with just its time changed, so both keys share their
    // values and the order can be told from the times alone.
    position.curve.GetKeys().push_back(key);
    // Only one end is changed from the default, so a read that mixed up the two wrap modes would
    // be noticed.
    position.curve.SetPreInfinity(kCurveWrapPingPong);
    ExpectEveryKindAgrees(position, "Vector3Curve",
                          [](const Vector3Curve& read)
                          {
                              ASSERT_EQ(read.curve.GetKeyCount(), 2);
                              EXPECT_EQ(read.curve.GetKey(0).time, 0.25f);
                              EXPECT_EQ(read.curve.GetKey(1).value.z, 3.0f);
                              EXPECT_EQ(read.curve.GetKey(1).inSlope.z, 0.5f);
                              EXPECT_EQ(read.curve.GetKey(1).outSlope.y, 5.0f);
                              EXPECT_EQ(read.curve.GetPreInfinity(), kCurveWrapPingPong);
                              EXPECT_EQ(read.curve.GetPostInfinity(), kCurveWrapClamp);
                              EXPECT_EQ(read.path, "Root");
                          });

    QuaternionCurve rotation = RotationCurve({0.0f, 1.0f});
    rotation.curve.GetKeys()[1].value = Quaternionf(0.5f, -0.5f, 0.5f, 0.5f);
    ExpectEveryKindAgrees(rotation, "QuaternionCurve",
                          [](const QuaternionCurve& read)
                          {
                              ASSERT_EQ(read.curve.GetKeyCount(), 2);
                              EXPECT_EQ(read.curve.GetKey(1).value.y, -0.5f);
                              EXPECT_EQ(read.curve.GetKey(1).outSlope.w, 0.25f);
                              // Time 1 is the last key, so evaluation must give that key's own
                              // value; it already has unit length.
                              EXPECT_NEAR(read.curve.EvaluateClamped(1.0f).y, -0.5f, 1e-6);
                              EXPECT_EQ(read.path, "Hips/Spine");
                          });

    FloatCurve muscle;
    muscle.curve.InsertKey(Keyframe(0.0f, 1.0f));
    muscle.attribute = "MotionT.x";
    muscle.classID = 95;
    ExpectEveryKindAgrees(muscle, "FloatCurve",
                          [](const FloatCurve& read)
                          {
                              ASSERT_EQ(read.curve.GetKeyCount(), 1);
                              EXPECT_EQ(read.curve.GetKey(0).value, 1.0f);
                              EXPECT_EQ(read.attribute, "MotionT.x");
                              EXPECT_EQ(read.classID, 95);
                              // The script was never set, so a null reference must survive the
                              // trip as instance ID 0.
                              EXPECT_EQ(read.script.GetInstanceID(), 0);
                          });

    PPtrCurve sprites;
    sprites.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>(12)});
    // A negative ID checks that the sign survives, as the reference is stored wider than it is
    // held in memory.
    sprites.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>(-4)});
    sprites.attribute = "m_Sprite";
    sprites.path = "Body";
    sprites.classID = 212;
    sprites.script = PPtr<MonoScript>(33);
    ExpectEveryKindAgrees(sprites, "PPtrCurve",
                          [](const PPtrCurve& read)
                          {
                              ASSERT_EQ(read.curve.size(), 2u);
                              EXPECT_EQ(read.curve[1].time, 0.5f);
                              EXPECT_EQ(read.curve[1].value.GetInstanceID(), -4);
                              EXPECT_EQ(read.attribute, "m_Sprite");
                              EXPECT_EQ(read.path, "Body");
                              EXPECT_EQ(read.classID, 212);
                              EXPECT_EQ(read.script.GetInstanceID(), 33);
                          });

    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(rotation, compressed);
    compressed.m_PostInfinity = kCurveWrapRepeat;
    ExpectEveryKindAgrees(compressed, "CompressedAnimationCurve",
                          [&](const CompressedAnimationCurve& read)
                          {
                              EXPECT_EQ(read.m_Path, "Hips/Spine");
                              EXPECT_EQ(read.m_Times.m_NumItems, 2u);
                              // 4 bytes for each of the two packed quaternions.
                              EXPECT_EQ(read.m_Values.m_Data.size(), 8u);
                              EXPECT_EQ(read.m_Slopes.m_Start, 0.25f);
                              EXPECT_EQ(read.m_PostInfinity, kCurveWrapRepeat);
                              QuaternionCurve rebuilt;
                              ASSERT_TRUE(DecompressQuaternionCurve(read, rebuilt));
                              // The four components are equal in size, so x is left out and y gets
                              // the 9-bit field, with steps of 2 / 511, about 0.0039. Here -0.5
                              // codes as 127 and comes back as about -0.5029.
                              EXPECT_NEAR(rebuilt.curve.GetKey(1).value.y, -0.5f, 0.004f) << "one 9-bit step";
                          });
}

// With a resource image active, the stream holds a count and an offset where the key array would
// be, and the keys are taken from the image. The result must equal an inline read, and the fields
// after the array must still be found.
TEST(ClipCurves, KeyArraysInAPendingResourceImageReadAsInlineOnes)
{
    // Each curve's keys as the image holds them (in-memory form), then the stream with
    // (count, offset) in place of the key array.
    constexpr uint32_t kOffset = 16;

    struct Case
    {
        const char* what;
        // Also selects the record under test: 40 for the three-component curve, 52 for the
        // quaternion curve, and otherwise the object-reference curve.
        size_t keySize;       // in memory and in the image
        size_t storedKeySize; // in the stream
        bool outside;
    };

    // Object-reference keys show why two sizes are needed: 8 bytes in memory (time and instance
    // ID), but 16 in the stream, where the reference takes 12.
    const Case cases[] = {
        {"three-component keys", 40, 40, false},
        {"quaternion keys", 52, 52, false},
        {"object-reference keys", 8, 16, false},
        {"three-component keys past the image", 40, 40, true},
    };
    Vector3Curve vector3;
    KeyOf<AnimationCurveVector3> vkey;
    vkey.time = 0.5f;
    vkey.value = Vector3f(1, 2, 3);
    vector3.curve.GetKeys().push_back(vkey);
    vkey.time = 1.0f;
    vector3.curve.GetKeys().push_back(vkey);
    QuaternionCurve quaternion = RotationCurve({0.0f, 2.0f});
    PPtrCurve pptr;
    pptr.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>(5)});
    pptr.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>(6)});
    for (const Case& c : cases)
    {
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(swapped ? "swapped" : "binary");
            const void* keys = c.keySize == 40   ? static_cast<const void*>(vector3.curve.GetKeys().data())
                               : c.keySize == 52 ? static_cast<const void*>(quaternion.curve.GetKeys().data())
                                                 : static_cast<const void*>(pptr.curve.data());
            // The image ends exactly behind the second key, so an offset just 4 bytes further, as
            // in the last case, passes its end: 20 + 80 = 100 against a size of 96.
            ResourceImage image("clip.resS", kOffset + 2 * c.keySize);
            std::memcpy(image.GetData() + kOffset, keys, 2 * c.keySize);
            std::vector<uint32_t> words = {2, c.outside ? kOffset + 4 : kOffset};
            if (swapped)
            {
                // All fields of these keys are 4 bytes wide, so reversing each word turns the
                // whole key array into the other byte order.
                for (size_t i = kOffset; i < kOffset + 2 * c.keySize; i += 4)
                {
                    std::reverse(image.GetData() + i, image.GetData() + i + 4);
                }
            }
            // Set up before the reads, so that it catches the report expected when the keys lie
            // outside the image.
            ReportCapture reports;
            // Generic, because each record type gives its own result type. It returns a value, so
            // the checks inside are EXPECTs; fatal ones would not compile here.
            const auto read = [&](auto& record)
            {
                // The curve's key array placeholder, then the rest of the record as written.
                std::vector<uint8_t> rest = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
                using Record = std::decay_t<decltype(record)>;
                Record described;
                TypeTree tree;
                GenerateTypeTree(described, Record::GetTypeString(), tree, 0);
                if (swapped)
                {
                    // The swap runs on the complete inline form, since the tree describes that
                    // layout and not the one with the count and offset. The key array is cut out
                    // afterwards.
                    EXPECT_TRUE(SwapSerializedObjectBytes(tree, rest));
                }
                std::vector<uint8_t> stream(8);
                for (int i = 0; i < 2; ++i)
                {
                    const uint32_t word = swapped ? __builtin_bswap32(words[size_t(i)]) : words[size_t(i)];
                    std::memcpy(stream.data() + 4 * i, &word, 4);
                }
                // The key array comes first in the record, so its 4-byte count and two stored keys
                // are dropped from the front: 4 + 80 = 84 bytes for three-component keys, and 4 +
                // 32 = 36 for object references. Using the in-memory size there would cut too
                // little.
                stream.insert(stream.end(), rest.begin() + 4 + 2 * ptrdiff_t(c.storedKeySize), rest.end());
                Record result;
                // A path that none of the records has, so the check after the read can't pass on a
                // value left untouched.
                result.path = "before";
                const auto fill = [&](auto& t)
                {
                    // The image has to be registered and made active before Transfer runs; the
                    // stream's first 8 bytes make sense only as a count and an offset into it.
                    t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &image);
                    t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
                    result.Transfer(t);
                };
                if (swapped)
                {
                    TransferTest::Read<SwappedReadTransfer>(stream, kSwapEndianess, fill);
                }
                else
                {
                    TransferTest::Read<BinaryReadTransfer>(stream, 0, fill);
                }
                EXPECT_EQ(result.path, record.path) << "the fields after the keys read right";
                return result;
            };
            if (c.keySize == 40)
            {
                const Vector3Curve result = read(vector3);
                // Keys outside the image leave the curve empty. The path check in the lambda
                // covers this case too, so the stream position must stay right even when the keys
                // are refused.
                ASSERT_EQ(result.curve.GetKeyCount(), c.outside ? 0 : 2);
                if (!c.outside)
                {
                    EXPECT_EQ(result.curve.GetKey(1).time, 1.0f);
                    EXPECT_EQ(result.curve.GetKey(1).value.y, 2.0f);
                }
                else
                {
                    EXPECT_GE(reports.Count(), 1u);
                }
            }
            else if (c.keySize == 52)
            {
                const QuaternionCurve result = read(quaternion);
                ASSERT_EQ(result.curve.GetKeyCount(), 2);
                EXPECT_EQ(result.curve.GetKey(1).time, 2.0f);
                EXPECT_EQ(result.curve.GetKey(1).inSlope.w, 0.25f);
            }
            else
            {
                const PPtrCurve result = read(pptr);
                ASSERT_EQ(result.curve.size(), 2u);
                EXPECT_EQ(result.curve[1].time, 1.0f);
                EXPECT_EQ(result.curve[1].value.GetInstanceID(), 6);
            }
        }
    }
}
