// Clips from authored curve files: the curve lists, events and bindings they make, the muscle clip's
// streamed frames and constants, and the texts the builder refuses.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Animation/kinovo/WellKnownIds.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestSetup.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace
{
using Bytes = std::vector<uint8_t>;

// Hashes the characters without the terminating zero. The expected bindings below hold paths and
// float attributes in this hashed form, so a test can compare them without keeping the names.
uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Reads the whole authored curve file from the source tree, whose folder comes in as a macro. A
// file that can't be opened gives an empty string and no error here, so the failure shows in what
// the caller then expects of the built clip.
std::string SampleText()
{
    std::string path = VORLA_ANIMATION_SOURCES_DIR;
    path.append("/Bob.clip");
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Takes the word's bits as a float, since the streamed data keeps times and coefficients in a
// plain array of 32-bit words. The word 0x3F800000 gives 1.0f, where a numeric cast would give
// 1065353216. Copying the bytes also avoids reading an integer through a float pointer, which the
// language leaves undefined.
float FloatOf(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// One cubic piece of a curve, in force from its time until the curve's next segment. The
// coefficients run from the highest power down: at d seconds after the start the value is ((c[0] *
// d + c[1]) * d + c[2]) * d + c[3]. So c[3] is the value at the key and c[2] the slope leaving it.
struct Segment
{
    float time;
    float c[4];
};

// The streamed frames decoded: per curve index, its segments in time order. The walk stops at the
// data's end as well as at the closing frame.
std::map<uint32_t, std::vector<Segment>> DecodeFrames(const StreamedClip& streamed, float& closingTime)
{
    std::map<uint32_t, std::vector<Segment>> segments;
    const uint32_t* words = streamed.data.begin();
    const uint32_t count = streamed.data.size;
    uint32_t at = 0;
    closingTime = 0.0f;
    // A frame is a time word, a key count word and then five words for each key: the curve index
    // and four coefficients. A frame with two keys thus takes 2 + 2 * 5 = 12 words. Both header
    // words must be there before either is read.
    while (at + 2 <= count)
    {
        const float time = FloatOf(words[at]);
        const uint32_t keys = words[at + 1];
        at += 2;
        // Overwritten by each frame, so the caller ends up with the time of the last one, or 0
        // when the data holds no frame at all.
        closingTime = time;
        // The stated key count is not enough to go by: a key is decoded only if all five of its
        // words lie within the data.
        for (uint32_t k = 0; k < keys && at + 5 <= count; ++k, at += 5)
        {
            segments[words[at]].push_back(Segment{
                time,
                {FloatOf(words[at + 1]), FloatOf(words[at + 2]), FloatOf(words[at + 3]), FloatOf(words[at + 4])}});
        }
    }
    return segments;
}

// Owns the clips a test makes. They are engine objects held by raw pointer, so they are collected
// here and deleted in TearDown, which also runs when an ASSERT has ended the test early.
class AnimationClipBuilderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : objects)
        {
            DeleteObjectNow(object);
        }
    }

    // Creates an empty clip and records it for deletion. The reference stays good until TearDown,
    // even when more clips are made, because the list stores pointers and not the objects.
    AnimationClip& NewClip()
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        objects.push_back(clip);
        return *clip;
    }

    // Builds a fresh clip from the sample file on each call. The check is an EXPECT because an
    // ASSERT returns without a value and can't stand in a function that returns one; after a
    // failed build the caller still gets a clip.
    AnimationClip& BuiltSample()
    {
        AnimationClip& clip = NewClip();
        std::string error;
        EXPECT_TRUE(BuildAnimationClip(SampleText(), clip, &error)) << error;
        clip.SetName("Bob");
        return clip;
    }

    std::vector<Object*> objects;
};
} // namespace

// Writes the sample once and reads it back three ways into a new clip each time: the plain binary
// read, the read of byte-swapped data, and the read guided by a type tree. All three must give the
// same curves, events, bindings and muscle clip.
TEST_F(AnimationClipBuilderTest, ABuiltClipReadsBackThroughEveryReadWithItsCurvesEventsAndBindings)
{
    AnimationClip& built = BuiltSample();
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { built.Transfer_BinaryWrite(t); });
    TypeTree tree;
    // The tree is generated from a separate clip that was never built, and it serves both the byte
    // swap and the safe read below.
    GenerateTypeTree(NewClip(), "AnimationClip", tree, 0);
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        AnimationClip& clip = NewClip();
        if (kind == 0)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                                   [&](BinaryReadTransfer& t) { clip.Transfer_BinaryRead(t); });
        }
        else if (kind == 1)
        {
            // The swap works in place, so it gets a copy. The safe read in the next round still
            // needs the bytes in their written order.
            Bytes swapped = bytes;
            ASSERT_TRUE(SwapSerializedObjectBytes(tree, swapped));
            TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                    [&](SwappedReadTransfer& t) { clip.Transfer_SwappedRead(t); });
        }
        else
        {
            TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { clip.Transfer_SafeRead(t); });
        }
        EXPECT_STREQ(clip.GetName(), "Bob");
        EXPECT_EQ(clip.GetSampleRate(), 30.0f);
        EXPECT_EQ(clip.GetWrapMode(), 2);
        EXPECT_FALSE(clip.IsLegacy());
        ASSERT_EQ(clip.GetPositionCurves().size(), 1u);
        const auto& position = clip.GetPositionCurves()[0].curve;
        ASSERT_EQ(position.GetKeyCount(), 3);
        EXPECT_EQ(position.GetKey(1).value, Vector3f(0, 0.25f, 0));
        EXPECT_EQ(position.GetKey(0).outSlope, Vector3f(0, 1, 0));
        EXPECT_EQ(clip.GetRotationCurves().size(), 1u);
        ASSERT_EQ(clip.GetScaleCurves().size(), 1u);
        EXPECT_STREQ(clip.GetScaleCurves()[0].path.c_str(), "");
        ASSERT_EQ(clip.GetFloatCurves().size(), 1u);
        EXPECT_STREQ(clip.GetFloatCurves()[0].attribute.c_str(), "m_Color.a");
        EXPECT_EQ(clip.GetFloatCurves()[0].classID, 212);
        ASSERT_EQ(clip.GetEvents().size(), 2u);
        EXPECT_STREQ(clip.GetEvents()[0].functionName.c_str(), "Land");
        EXPECT_STREQ(clip.GetEvents()[0].data.c_str(), "thud");
        EXPECT_EQ(clip.GetEvents()[1].time, 0.9f);

        // Streamed curves first in authored order, then the constant scale of the root.
        const auto& bindings = clip.GetBindingConstant().genericBindings;
        ASSERT_EQ(bindings.size(), 4u);
        // The second field names what is animated: 1, 2 and 3 for the position, rotation and scale
        // of a transform, and the attribute's hash for a float curve. The fourth is the class id,
        // 212 for the float curve as checked above. The root's path stands as 0.
        EXPECT_EQ(bindings[0], (GenericBinding{Crc("Body"), 1, 0, 4, 0, 0}));
        EXPECT_EQ(bindings[1], (GenericBinding{Crc("Body"), 2, 0, 4, 0, 0}));
        EXPECT_EQ(bindings[2], (GenericBinding{Crc("Body/Eyes"), Crc("m_Color.a"), 0, 212, 0, 0}));
        EXPECT_EQ(bindings[3], (GenericBinding{0, 3, 0, 4, 0, 0}));

        const ClipMuscleConstant* muscle = clip.GetMuscleClip();
        ASSERT_NE(muscle, nullptr);
        // The stated size is capped at the bytes the stored object has left.
        EXPECT_GT(clip.GetMuscleClipSize(), 0u);
        EXPECT_LE(clip.GetMuscleClipSize(), built.GetMuscleClipSize());
        EXPECT_EQ(muscle->m_StartTime, 0.0f);
        EXPECT_EQ(muscle->m_StopTime, 1.0f);
        EXPECT_TRUE(muscle->m_LoopTime);
        const Clip& data = *muscle->m_Clip;
        // Only the curves that change are streamed: three position components, four of the
        // rotation and one float, which makes 8. The root's scale adds the 3 constant values
        // checked next.
        EXPECT_EQ(data.m_StreamedClip.curveCount, 3u + 4u + 1u);
        ASSERT_EQ(data.m_ConstantClip.data.size, 3u);
        EXPECT_EQ(data.m_ConstantClip.data[1], 1.0f);
        const ValueArrayConstant& values = *data.m_Binding;
        // One entry for each single value, 8 streamed and 3 constant, in the order of the
        // bindings: position at 0 to 2, rotation at 3 to 6, the float at 7 and the scale at 8 to
        // 10. The indices below rest on this order.
        ASSERT_EQ(values.m_ValueArray.size, 11u);
        EXPECT_EQ(values.m_ValueArray[0].m_TypeID, kinovo::GetValueTypeId(kinovo::kPositionXId));
        EXPECT_EQ(values.m_ValueArray[2].m_TypeID, kinovo::GetValueTypeId(kinovo::kPositionZId));
        EXPECT_EQ(values.m_ValueArray[3].m_Type, uint32_t(kValueTypeQuaternion));
        EXPECT_EQ(values.m_ValueArray[7].m_ID, Crc("m_Color.a"));
        EXPECT_EQ(values.m_ValueArray[7].m_Type, uint32_t(kValueTypeFloat));
        EXPECT_EQ(values.m_ValueArray[8].m_TypeID, kinovo::GetValueTypeId(kinovo::kScaleXId));
        EXPECT_EQ(values.m_ValueArray[8].m_ID, 0u);
        for (int32_t index : muscle->m_IndexArray)
        {
            EXPECT_EQ(index, -1) << "no motion or root curves";
        }
        ASSERT_EQ(muscle->m_ValueArrayDelta.size, 11u);
        // Value 7 is the eye's alpha, whose first key is 1.
        EXPECT_EQ(muscle->m_ValueArrayDelta[7].m_Start, 1.0f);
    }
}

// Decodes the sample's streamed words and compares them with the authored keys. A segment stores
// only the value and slope at its start, so a key's in slope can't be read from it; it is checked
// by evaluating the preceding segment at its far end.
TEST_F(AnimationClipBuilderTest, TheStreamedFramesGiveBackEveryKeysValueAndSlopes)
{
    AnimationClip& clip = BuiltSample();
    const Clip& data = *clip.GetMuscleClip()->m_Clip;
    float closing = 0.0f;
    const auto segments = DecodeFrames(data.m_StreamedClip, closing);
    EXPECT_EQ(closing, INFINITY) << "a closing frame past every time";
    ASSERT_EQ(segments.size(), 8u) << "every streamed curve has segments";

    struct Check
    {
        const char* what;
        uint32_t curve;
        std::vector<std::vector<float>> keys; // time, value, in, out
    };

    // The indices count single components across the streamed curves: position x, y and z are 0 to
    // 2, so position y is 1; the rotation starts at 3, so its y is 4; the float curve follows at
    // 7.
    const Check checks[] = {
        {"position y", 1, {{0, 0, 0, 1}, {0.5f, 0.25f, 0, 0}, {1, 0, -1, 0}}},
        {"rotation y", 4, {{0, 0, 0, 0.2f}, {1, 0.0998f, 0, 0}}},
        {"eye alpha", 7, {{0, 1, 0, 0}, {0.8f, 1, 0, 0}, {0.9f, 0, 0, 0}, {1, 1, 0, 0}}},
    };
    for (const Check& check : checks)
    {
        SCOPED_TRACE(check.what);
        const std::vector<Segment>& curve = segments.at(check.curve);
        ASSERT_EQ(curve.size(), check.keys.size());
        for (size_t k = 0; k < curve.size(); ++k)
        {
            EXPECT_EQ(curve[k].time, check.keys[k][0]);
            EXPECT_NEAR(curve[k].c[3], check.keys[k][1], 1e-6f) << "value at key " << k;
            if (k + 1 < curve.size())
            {
                EXPECT_NEAR(curve[k].c[2], check.keys[k][3], 1e-5f) << "out slope at key " << k;
                // The cubic reaches the next key with its value and in slope.
                const float d = curve[k + 1].time - curve[k].time;
                const float* c = curve[k].c;
                // For the first segment of position y the value goes from 0 to 0.25 in half a
                // second, leaving with slope 1 and arriving with slope 0. The coefficients 0, -1,
                // 1, 0 meet this: -0.25 + 0.5 = 0.25 for the value, and -1 + 1 = 0 for the slope.
                EXPECT_NEAR(((c[0] * d + c[1]) * d + c[2]) * d + c[3], check.keys[k + 1][1], 1e-4f);
                // The derivative of the same cubic. Short gaps make large coefficients: the
                // alpha's fall from 1 to 0 within 0.1 seconds needs about 2000 for c[0] and -300
                // for c[1], so rounding weighs more here and the tolerance is wider than for the
                // value.
                EXPECT_NEAR((3 * c[0] * d + 2 * c[1]) * d + c[2], check.keys[k + 1][2], 1e-3f);
            }
            else
            {
                EXPECT_EQ(curve[k].c[0], 0.0f) << "the last key holds its value";
                EXPECT_EQ(curve[k].c[2], 0.0f);
            }
        }
    }
}

TEST_F(AnimationClipBuilderTest, AnimatorRootCurvesAreIndexedAndALaterStartHoldsItsFirstValue)
{
    AnimationClip& clip = NewClip();
    std::string error;
    ASSERT_TRUE(BuildAnimationClip("float . RootT.y 95\nkey 0 0 0 1\nkey 1 1 1 0\n"
                                   "float . Speed 95\nkey 0.5 2 0 0\nkey 1 3 0 0\n",
                                   clip, &error))
        << error;
    const ClipMuscleConstant& muscle = *clip.GetMuscleClip();
    // A slot holds the index of the curve that drives it, and -1 when there is none. Index 0 is
    // therefore a real curve and must not be taken for an empty slot.
    EXPECT_EQ(muscle.m_IndexArray[8], 0) << "RootT.y is the first curve";
    EXPECT_EQ(muscle.m_IndexArray[0], -1);
    float closing = 0.0f;
    const auto segments = DecodeFrames(muscle.m_Clip->m_StreamedClip, closing);
    const std::vector<Segment>& speed = segments.at(1);
    // Two authored keys give three segments. The added one starts at 0 with the first key's value
    // of 2 and slope 0, so the curve stays flat until its own first key at 0.5.
    ASSERT_EQ(speed.size(), 3u);
    EXPECT_EQ(speed[0].time, 0.0f) << "every curve is keyed in the first frame";
    EXPECT_EQ(speed[0].c[3], 2.0f);
    EXPECT_EQ(speed[0].c[2], 0.0f);
    EXPECT_EQ(speed[1].time, 0.5f);
}

TEST_F(AnimationClipBuilderTest, BuiltClipsPassTheClipCheckAndSampleToTheAuthoredKeys)
{
    AnimationClip& clip = NewClip();
    std::string error;
    // Speed and Lean change and are streamed as curves 0 and 1. Still has a single key, so it is a
    // constant, and its value comes after the streamed ones at index 2.
    ASSERT_TRUE(BuildAnimationClip("float . Speed 95\nkey 0 1 0 0\nkey 0.5 4 2 2\nkey 1 -2 0 0\n"
                                   "float . Lean 95\nkey 0 3 1 1\nkey 0.5 0.5 0 0\nkey 1 8 0 0\n"
                                   "float . Still 95\nkey 0 6 0 0\n",
                                   clip, &error))
        << error;
    std::string reason;
    EXPECT_TRUE(kinovo::CheckClipData(*clip.GetMuscleClip(), &reason)) << reason;
    EXPECT_TRUE(kinovo::CheckClipData(*BuiltSample().GetMuscleClip(), &reason)) << reason;

    const ClipMuscleConstant& muscle = *clip.GetMuscleClip();
    const Clip& data = *muscle.m_Clip;
    const uint32_t count = kinovo::GetClipCurveCount(muscle);
    ASSERT_EQ(count, 3u);
    // The sampling memory and the output both come from this allocator and must go back to it at
    // the end of the test.
    kinovo::memory::KinovoAllocator allocator(kMemAnimation);
    kinovo::ClipMemory* memory = kinovo::CreateClipMemory(data, count, allocator);
    kinovo::ClipOutput* output = kinovo::CreateClipOutput(count, allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(output, nullptr);

    struct Case
    {
        float t;
        float speed;
        float lean;
    };

    // Forward, then back to earlier keys, which restarts the cache.
    const Case cases[] = {{0, 1, 3}, {0.5f, 4, 0.5f}, {1, -2, 8}, {0.5f, 4, 0.5f}, {0, 1, 3}};
    // The same memory serves all the cases, so each sample starts from the state the one before it
    // left. All times fall on authored keys, which makes the expected values the keys themselves.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        kinovo::SampleAllClipCurves(data, c.t, *memory, *output);
        EXPECT_NEAR(output->m_Values[0], c.speed, 1e-5f);
        EXPECT_NEAR(output->m_Values[1], c.lean, 1e-5f);
        EXPECT_EQ(output->m_Values[2], 6.0f) << "the constant curve";
        // Sampling one curve by its index must agree exactly with sampling them all, hence no
        // tolerance.
        EXPECT_EQ(kinovo::SampleClipCurve(data, c.t, *memory, 1), output->m_Values[1]);
    }
    kinovo::DestroyClipOutput(output, allocator);
    kinovo::DestroyClipMemory(memory, allocator);
}

TEST_F(AnimationClipBuilderTest, RefusedTextsNameTheirLineAndLeaveTheClipAlone)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };

    // Lines are counted from 1. A position key takes 9 numbers after its time, three components
    // each for the value and two slopes, and a float key takes 3. A key time that is not a number
    // is refused like a malformed key. A curve without keys is reported by its path and not by a
    // line.
    const Case cases[] = {
        {"rate 30\nkey 0 1 0 0\n", "line 2: a key before any curve"},
        {"position a\nkey 0 1 2 3\n", "line 2: a key of this curve is a time and 9 numbers"},
        {"float a b 0\n", "line 1: expects a path, an attribute and a class id"},
        {"float a b 1\nkey 1 0 0 0\nkey 0.5 0 0 0\n", "line 3: key times must increase"},
        {"float a b 1\nkey nan 0 0 0\n", "line 2: a key of this curve is a time and 3 numbers"},
        {"rate -1\n", "line 1: expects one number"},
        {"bounce 1\n", "line 1: unknown line"},
        {"# empty\nscale x\n", "the curve of path \"x\" has no keys"},
        {"event 0.5\n", "line 1: expects a time, a function and an optional text"},
        {"rate 30\nfloat a m_LocalScale.y 4\nkey 0 1 0 0\n", "line 2: a transform is animated by position"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        AnimationClip& clip = NewClip();
        // A rate that none of the texts sets. Two of them give a valid rate of 30 before the bad
        // line, so a builder that wrote settings into the clip as it read them would be caught by
        // the check below.
        clip.SetSampleRate(12.0f);
        std::string error;
        EXPECT_FALSE(BuildAnimationClip(c.text, clip, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(clip.GetSampleRate(), 12.0f);
        EXPECT_EQ(clip.GetMuscleClipConstant(), nullptr);
    }
    // The legacy component binds one axis of a transform as a field, so its clips may hold one.
    std::string error;
    // The legacy line comes after the curve it permits, so a single transform axis can't be
    // refused while its own line is being read; the decision has to wait until the rest of the
    // text is known.
    EXPECT_TRUE(BuildAnimationClip("float a m_LocalScale.y 4\nkey 0 1 0 0\nlegacy 1\n", NewClip(), &error)) << error;
}
