// The controller binding set: which bindings are constant across clips, the order and value
// layout it gives them, each clip's curve maps and curve count, the layer masks, the parameter map,
// the gravity-weight value, and the clips it leaves out.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Animation/kinovo/StateMotion.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/kinovo/WellKnownIds.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The hips id is lower than the arm id, and the tests lean on that: transforms of one attribute
// are ordered by path, so the hips come before the arm in the expected masks and values.
constexpr uint32_t kHips = 0x1001;
constexpr uint32_t kArm = 0x1002;

// The second field is the attribute and the fourth the class. Attribute 1 of class 4 is a
// position, which the set reports as kind 1, and it covers three consecutive curves of its clip.
GenericBinding Position(uint32_t path)
{
    return GenericBinding{path, 1, 0, 4, 0, 0};
}

// Attribute 2 is a rotation, which covers four consecutive curves. A position listed after it in a
// clip therefore starts four curves later.
GenericBinding Rotation(uint32_t path)
{
    return GenericBinding{path, 2, 0, 4, 0, 0};
}

GenericBinding Float(uint32_t attribute, uint16_t classID = 114)
{
    return GenericBinding{0, attribute, 0, classID, 0, 0};
}

// Covers one curve of the clip, as a float does. The set keeps it in a list of its own, so a Float
// of the same attribute stays a separate binding.
GenericBinding Reference(uint32_t attribute)
{
    return GenericBinding{7, attribute, 0, 212, 23, 1};
}

// A transform binding of an attribute that is neither position, rotation nor scale.
GenericBinding OtherTransform(uint32_t path)
{
    // The set gives such a binding a float value, but no curve of the clip feeds it, as the
    // sampling test shows.
    return GenericBinding{path, 4, 0, 4, 0, 0};
}

// Counts what the set takes and gives back, so a leak shows as a difference.
class CountingAllocator final : public kinovo::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        // Counts calls and not bytes, so each Allocate needs its own Deallocate to bring the count
        // back to 0.
        ++live;
        return inner.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override
    {
        // A null pointer has no Allocate behind it; counting it would push live below the true
        // number and could hide a leak.
        if (pointer != nullptr)
        {
            --live;
        }
        inner.Deallocate(pointer);
    }

    int live = 0;
    kinovo::memory::KinovoAllocator inner{kMemAnimation};
};

// The controller's records live in `blob`, each clip's records in that clip's own allocator, and
// only the set and the sampling buffers come from the counting `allocator`. This split is what
// lets TearDown demand a count of exactly 0.
class ControllerBindingSetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The set goes before the clips, because its entries hold pointers to the clips' muscle
        // data. The count is checked right after, so anything else a test took from `allocator`
        // must be given back before the test ends.
        DestroyControllerBindingSet(set, allocator);
        EXPECT_EQ(allocator.live, 0) << "everything the set took went back";
        for (Object* object : objects)
        {
            DeleteObjectNow(object);
        }
    }

    // A clip whose muscle clip has `animated` streamed curves and then the constant values.
    PPtr<AnimationClip> MakeClip(const std::vector<GenericBinding>& bindings, uint32_t animated,
                                 const std::vector<float>& constants, const std::vector<int32_t>& indexArray = {})
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        // Recorded at once, so TearDown deletes the clip. The set finds clips through instance
        // ids, which means they have to stay loaded while it is built.
        objects.push_back(clip);
        // This local hides the fixture's `blob`: the muscle data goes into the clip's own
        // allocator and stays valid as long as the clip does.
        kinovo::memory::ChainedAllocator& blob = clip->GetBlobAllocator();
        ClipMuscleConstant* muscle = CreateClipMuscleConstant(blob);
        Clip* data = CreateBlobRecord<Clip>(blob);
        // One streamed frame at time 0 keying every animated curve.
        data->m_StreamedClip.curveCount = animated;
        // Two words for the frame, its time and its key count, then five for each key, the first
        // being the curve index. Three animated curves take 2 + 5 * 3 = 17 words; with none the
        // stream stays empty.
        EXPECT_TRUE(OffsetPtrArray::Resize(blob, data->m_StreamedClip.data, animated > 0 ? 2 + 5 * animated : 0));
        if (animated > 0)
        {
            // Zero bits are also 0.0f, so the frame time is 0 and the coefficients of each key are
            // 0. Every streamed curve thus samples to 0, which the sampling test uses to tell clip
            // values from the fallback.
            std::fill(data->m_StreamedClip.data.begin(), data->m_StreamedClip.data.end(), 0u);
            data->m_StreamedClip.data[1] = animated;
            for (uint32_t i = 0; i < animated; ++i)
            {
                // Keys are five words apart, so curves 0, 1 and 2 are named in words 2, 7 and 12.
                data->m_StreamedClip.data[2 + 5 * i] = i;
            }
        }
        // One delta for each curve of the clip, streamed and constant together: 7 animated curves
        // and 3 constants give 10.
        EXPECT_TRUE(OffsetPtrArray::Resize(blob, muscle->m_ValueArrayDelta, animated + uint32_t(constants.size())));
        EXPECT_TRUE(OffsetPtrArray::Resize(blob, data->m_ConstantClip.data, uint32_t(constants.size())));
        // Constant curves are numbered after the streamed ones. With 7 animated curves,
        // constants[0] is curve 7 and constants[2] is curve 9.
        std::copy(constants.begin(), constants.end(), data->m_ConstantClip.data.begin());
        muscle->m_Clip.Set(data);
        for (size_t i = 0; i < indexArray.size(); ++i)
        {
            // The index array is not resized here; slots past the given list keep what the new
            // muscle record holds.
            muscle->m_IndexArray[uint32_t(i)] = indexArray[i];
        }
        clip->SetMuscleClip(muscle, 1024);
        for (const GenericBinding& binding : bindings)
        {
            // The order of the list matters: bindings claim curves one after another, so a
            // rotation followed by a position takes curves 0-3 and 4-6. Nothing here checks that
            // the bindings and the curves add up, and several tests pass lists that do not.
            clip->GetBindingConstant().genericBindings.push_back(binding);
        }
        return PPtr<AnimationClip>(clip->GetInstanceID());
    }

    // One layer per mask (an empty list is a layer without a skeleton mask) and the parameters.
    ControllerConstant& MakeController(const std::vector<std::vector<SkeletonMaskElement>>& masks = {{}},
                                       const std::vector<uint32_t>& parameters = {})
    {
        // Each call makes a new constant in the fixture's blob, so the returned reference outlives
        // the call and a loop over cases can ask for a fresh controller each time.
        ControllerConstant* constant = CreateControllerConstant(blob);
        EXPECT_TRUE(OffsetPtrArray::Resize(blob, constant->m_LayerArray, uint32_t(masks.size())));
        for (size_t i = 0; i < masks.size(); ++i)
        {
            LayerConstant* layer = CreateBlobRecord<LayerConstant>(blob);
            // For an empty list m_SkeletonMask stays null. That is not the same as a mask that
            // names no path of the clips: without a mask every transform passes, while such a mask
            // stops all but the root.
            if (!masks[i].empty())
            {
                SkeletonMask* mask = CreateBlobRecord<SkeletonMask>(blob);
                EXPECT_TRUE(OffsetPtrArray::Resize(blob, mask->m_Data, uint32_t(masks[i].size())));
                std::copy(masks[i].begin(), masks[i].end(), mask->m_Data.begin());
                layer->m_SkeletonMask.Set(mask);
            }
            constant->m_LayerArray[uint32_t(i)].Set(layer);
        }
        ValueArrayConstant* values = CreateBlobRecord<ValueArrayConstant>(blob);
        EXPECT_TRUE(OffsetPtrArray::Resize(blob, values->m_ValueArray, uint32_t(parameters.size())));
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // Each parameter is a float whose index is its place in the list. The id is what the
            // set compares with the attributes of the float bindings.
            values->m_ValueArray[uint32_t(i)] = ValueConstant{parameters[i], 0, kValueTypeFloat, uint32_t(i)};
        }
        constant->m_Values.Set(values);
        return *constant;
    }

    // Replaces the fixture's set, so a reference from an earlier call dangles once this is called
    // again. On the first call the set handed to the destroy function is null.
    ControllerBindingSet& Build(const ControllerConstant& constant, const std::vector<PPtr<AnimationClip>>& clips)
    {
        DestroyControllerBindingSet(set, allocator);
        set = BuildControllerBindingSet(&constant, clips, allocator);
        EXPECT_NE(set, nullptr);
        return *set;
    }

    std::vector<Object*> objects;
    kinovo::memory::ChainedAllocator blob{4096};
    CountingAllocator allocator;
    ControllerBindingSet* set = nullptr;
};

// Copies the range into a vector so that EXPECT_EQ compares length and values together. A count of
// 0 gives an empty vector.
std::vector<float> Floats(const float* values, uint64_t count)
{
    return std::vector<float>(values, values + count);
}
} // namespace

// The first clip holds the hip position constant at 1, 2, 3, and the cases vary only the second.
// One clip that animates the transform, holds another value or lacks part of the data is enough to
// make it animated for the whole set.
TEST_F(ControllerBindingSetTest, TransformsConstantInEveryClipWithOneValueAreConstant)
{
    struct Case
    {
        const char* what;
        // With 3, the second clip's position lies on streamed curves 0-2 and the clip has no
        // constants at all.
        uint32_t animatedInSecond;
        std::vector<float> secondConstants;
        bool constant;
    };

    const Case cases[] = {
        {"the same constant in both", 0, {1, 2, 3}, true},
        {"another constant", 0, {1, 2, 4}, false},
        {"animated in the second clip", 3, {}, false},
        {"constant data past the clip's array", 0, {1, 2}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ControllerConstant& constant = MakeController();
        ControllerBindingSet& result =
            Build(constant, {MakeClip({Position(kHips)}, 0, {1, 2, 3}),
                             MakeClip({Position(kHips)}, c.animatedInSecond, c.secondConstants)});
        ASSERT_EQ(result.transformCount, 1u);
        EXPECT_EQ(result.transformBindings[0].path, kHips);
        EXPECT_EQ(result.transformBindings[0].kind, 1u);
        EXPECT_EQ(result.animatedTransformCount, c.constant ? 0u : 1u);
        // A constant position adds three floats to the set's constant values; an animated
        // transform adds none.
        const std::vector<float> expected = c.constant ? std::vector<float>{1, 2, 3} : std::vector<float>{};
        EXPECT_EQ(Floats(result.constantValues, result.constantValueCount), expected);
    }
}

// The two clips overlap only in the hip position, which the walk animates and the idle holds
// constant, so it counts as animated. The hip rotation appears in the idle alone and is constant
// there, so its four values are stored in the set.
TEST_F(ControllerBindingSetTest, ValuesAreLaidOutFloatsReferencesThenTransformsWithPerClipCurveMaps)
{
    // The speed id is greater than the blink id on purpose: speed still comes first among the
    // floats, because class 95 is compared before the attribute.
    const uint32_t speed = 0x77;
    const uint32_t blink = 0x33;
    // No binding has the id 0x999, so parameter 0 stays unmatched, while parameter 1 carries the
    // attribute of the speed float.
    const ControllerConstant& constant = MakeController({{}}, {0x999, speed});
    // The floats stored among the constant curves still count as animated.
    const PPtr<AnimationClip> walk = MakeClip(
        {Rotation(kArm), Position(kHips), Float(speed, 95), Reference(blink), Float(blink)}, 7, {0.5f, 0.25f, 1.0f});
    // Constants 0-2 are the hip position and 3-6 the hip rotation 0, 0, 0, 1, which is the only
    // group expected among the set's constant values.
    const PPtr<AnimationClip> idle = MakeClip({Position(kHips), Rotation(kHips)}, 0, {0, 0, 0, 0, 0, 0, 1});
    ControllerBindingSet& result = Build(constant, {walk, idle});

    EXPECT_EQ(result.floatCount, 2u);
    EXPECT_EQ(result.floatBindings[0].classID, 95) << "binding order: class 95 before 114";
    EXPECT_EQ(result.floatBindings[1].attribute, blink);
    ASSERT_EQ(result.objectReferenceCount, 1u);
    EXPECT_EQ(result.objectReferenceBindings[0].attribute, blink);
    ASSERT_EQ(result.transformCount, 3u);
    // Animated first (the walk's position and arm rotation, by attribute then path), then the
    // idle's constant hip rotation.
    EXPECT_EQ(result.transformBindings[0].kind, 1u);
    EXPECT_EQ(result.transformBindings[1].path, kArm);
    EXPECT_EQ(result.transformBindings[2].path, kHips);
    EXPECT_EQ(result.transformBindings[2].kind, 2u);
    EXPECT_EQ(result.animatedTransformCount, 2u);
    EXPECT_EQ(Floats(result.constantValues, result.constantValueCount), (std::vector<float>{0, 0, 0, 1}));

    const kinovo::AnimationSet& animationSet = *result.animationSet;
    EXPECT_EQ(animationSet.m_ObjectReferenceStride, 4);
    const ValueArrayConstant& values = *animationSet.m_ValueConstant;
    // Two floats, one object reference and three transforms.
    ASSERT_EQ(values.m_ValueArray.size, 6u);
    // The index restarts for each value type, so the arm and hip rotations are quaternions 0 and 1
    // while the hip position is position 0. An object reference is stored as an int value.
    const ValueConstant expected[] = {
        {speed, 0, kValueTypeFloat, 0},    {blink, 0, kValueTypeFloat, 1},     {blink, 0, kValueTypeInt, 0},
        {kHips, 0, kValueTypePosition, 0}, {kArm, 0, kValueTypeQuaternion, 0}, {kHips, 0, kValueTypeQuaternion, 1},
    };
    for (uint32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(values.m_ValueArray[i].m_ID, expected[i].m_ID);
        EXPECT_EQ(values.m_ValueArray[i].m_Type, expected[i].m_Type);
        EXPECT_EQ(values.m_ValueArray[i].m_Index, expected[i].m_Index);
    }

    // The curve maps are indexed by a value's index within its type and hold the first curve that
    // the clip has for it. Walk and idle thus name different curves for the same value.
    const kinovo::AnimationSetClip& walkEntry = animationSet.m_Clips[0];
    EXPECT_EQ(walkEntry.m_ClipIndex, 0);
    // The walk's curves: arm rotation 0-3, hip position 4-6, speed 7, blink reference 8, blink 9.
    EXPECT_EQ(walkEntry.m_RotationCurves[0], 0);
    // Quaternion 1 is the hip rotation, which the walk does not bind.
    EXPECT_EQ(walkEntry.m_RotationCurves[1], kinovo::kNoClipCurve);
    EXPECT_EQ(walkEntry.m_PositionCurves[0], 4);
    EXPECT_EQ(walkEntry.m_FloatCurves[0], 7);
    EXPECT_EQ(walkEntry.m_ObjectReferenceCurves[0], 8);
    EXPECT_EQ(walkEntry.m_FloatCurves[1], 9);
    // The blink float on curve 9 is the walk's last binding that the set treats as animated, so 9
    // + 1 curves are needed.
    EXPECT_EQ(walkEntry.m_CurveCount, 10);
    const kinovo::AnimationSetClip& idleEntry = animationSet.m_Clips[1];
    EXPECT_EQ(idleEntry.m_PositionCurves[0], 0);
    // The idle still maps its constant hip rotation to curve 3, although its curve count of 3
    // covers only curves 0-2.
    EXPECT_EQ(idleEntry.m_RotationCurves[1], 3);
    EXPECT_EQ(idleEntry.m_FloatCurves[0], kinovo::kNoClipCurve);
    EXPECT_EQ(idleEntry.m_CurveCount, 3) << "the last animated binding is the hip position";

    EXPECT_EQ(animationSet.m_ParameterCount, 2u);
    // The map goes from a controller parameter to a float value of the set, and -1 marks a
    // parameter that no float binding matches.
    EXPECT_EQ(animationSet.m_ParameterToFloat[0], -1);
    EXPECT_EQ(animationSet.m_ParameterToFloat[1], 0) << "the class-95 curve drives parameter 1";
    EXPECT_EQ(animationSet.m_GravityWeightIndex, -1);
}

// Neither bound clip animates anything the set needs, so only their index arrays can raise the
// curve count. The clips that cannot be used come between usable ones, which shows that they keep
// their places.
TEST_F(ControllerBindingSetTest, CurveCountsIndexArraysAndClipsThatTakeNoPart)
{
    const ControllerConstant& constant = MakeController();
    // All constant: the count comes from the index array alone.
    const PPtr<AnimationClip> constantClip = MakeClip({Position(kHips)}, 0, {1, 2, 3, 0, 0}, {-1, -1, 4});
    const PPtr<AnimationClip> noIndex = MakeClip({Position(kHips)}, 0, {1, 2, 3});
    // Has no bindings at all, only constants and an index array entry that names curve 2.
    const PPtr<AnimationClip> rooted = MakeClip({}, 0, {0, 0, 0}, {2});
    // A loaded clip that never got a muscle clip. It is made by hand and not through MakeClip, so
    // it has to be added to `objects` here.
    auto* bare = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    objects.push_back(bare);
    // An instance id that belongs to no loaded clip.
    const PPtr<AnimationClip> missing(987654);
    ControllerBindingSet& result =
        Build(constant, {constantClip, noIndex, PPtr<AnimationClip>(bare->GetInstanceID()), missing, rooted});
    const kinovo::AnimationSet& animationSet = *result.animationSet;
    // Left-out clips still take an entry, so clip i of the list stays entry i of the set. Entries
    // 2 and 3 are cleared to null and -1.
    ASSERT_EQ(animationSet.m_ClipCount, 5u);
    // The highest curve in the index array is 4, so curves 0-4 are needed although the bound
    // position is constant. The next clip has no such entry and needs none.
    EXPECT_EQ(animationSet.m_Clips[0].m_CurveCount, 5);
    EXPECT_EQ(animationSet.m_Clips[1].m_CurveCount, 0);
    for (uint32_t i : {2u, 3u})
    {
        EXPECT_EQ(animationSet.m_Clips[i].m_Clip, nullptr);
        EXPECT_EQ(animationSet.m_Clips[i].m_ClipIndex, -1);
        EXPECT_EQ(animationSet.m_Clips[i].m_PositionCurves, nullptr);
    }
    EXPECT_TRUE(animationSet.m_HasRootMotion) << "a motion curve in the index array";
    // Without a controller there is no set. The result is not kept, so anything taken from the
    // allocator on this path would show in TearDown's count.
    EXPECT_EQ(BuildControllerBindingSet(nullptr, {}, allocator), nullptr);
}

// 70000 curves go past 65535, the largest number 16 bits can hold. The clip has to be left out as
// a whole, with its bindings, and not cut down to the curves that fit.
TEST_F(ControllerBindingSetTest, AClipWithMoreCurvesThanSixteenBitMapsTakesNoPartWithOneReport)
{
    std::vector<GenericBinding> many;
    for (uint32_t i = 0; i < 70000; ++i)
    {
        // The attributes run from 1 to 70000 and include the small clip's 5, but the other 69999
        // would raise the float count if they reached the set.
        many.push_back(Float(i + 1));
    }
    const ControllerConstant& constant = MakeController();
    const PPtr<AnimationClip> huge = MakeClip(many, 70000, {});
    // The name lets the test count the reports about this clip in the captured text.
    static_cast<AnimationClip*>(FindLoadedObject(huge.GetInstanceID()))->SetName("huge");
    const PPtr<AnimationClip> small = MakeClip({Float(5)}, 1, {});
    std::string text;
    // The lambda drops the reference that Build returns, so the checks below go through the
    // fixture's `set`.
    text = CaptureReports([&] { Build(constant, {huge, small}); });
    EXPECT_EQ(CountOccurrences(text, "\"huge\""), 1u) << text;
    EXPECT_EQ(set->animationSet->m_Clips[0].m_Clip, nullptr);
    EXPECT_EQ(set->floatCount, 1u) << "only the small clip's binding";
    EXPECT_EQ(set->animationSet->m_Clips[1].m_FloatCurves[0], 0);
}

// The binding and the curve count of the broken clip agree, and only its streamed data is wrong.
// This shows that the curve data itself is checked before a clip's bindings are taken in.
TEST_F(ControllerBindingSetTest, AClipWithBrokenCurveDataTakesNoPartWithOneReport)
{
    const ControllerConstant& constant = MakeController();
    const PPtr<AnimationClip> broken = MakeClip({Float(5)}, 1, {});
    auto* brokenClip = static_cast<AnimationClip*>(FindLoadedObject(broken.GetInstanceID()));
    brokenClip->SetName("broken");
    // The streamed key names a curve the clip does not have.
    brokenClip->GetMuscleClipConstant()->m_Clip->m_StreamedClip.data[2] = 9;
    // Uses attribute 6 where the broken clip has 5. Were the broken clip's binding kept, the set
    // would have two floats instead of one.
    const PPtr<AnimationClip> good = MakeClip({Float(6)}, 1, {});
    const std::string text = CaptureReports([&] { Build(constant, {broken, good}); });
    EXPECT_EQ(CountOccurrences(text, "\"broken\""), 1u) << text;
    EXPECT_NE(text.find("broken curve data"), std::string::npos) << text;
    EXPECT_EQ(set->animationSet->m_Clips[0].m_Clip, nullptr);
    EXPECT_EQ(set->animationSet->m_Clips[0].m_ClipIndex, -1);
    EXPECT_NE(set->animationSet->m_Clips[1].m_Clip, nullptr);
    EXPECT_EQ(set->floatCount, 1u) << "only the good clip's binding";
}

// Each case builds a set from one clip, samples the clip at time 0 and turns the output into
// values. The fallback of 7 differs from the sampled 0 and from the constants used, so a value
// shows where it came from, and the mask must agree with it.
TEST_F(ControllerBindingSetTest, ClipsWhoseBindingsAndCurvesDisagreeReadOnlyTheirOwnCurves)
{
    constexpr float kFallback = 7.0f;

    struct Case
    {
        const char* what;
        std::vector<GenericBinding> bindings;
        uint32_t animated;
        std::vector<float> constants;
        // True sizes the sampling by the set's curve count. With a float on curve 0 and a constant
        // position on curves 1-3 that count is 1, whereas the clip itself has 4 curves.
        bool curveCountFromSet;
        // Per float value of the set: whether the clip's curve (which samples to 0) feeds it.
        std::vector<bool> fromClip;
        // The same for the position values. A position counts as fed only when all three of its
        // curves exist: one streamed curve and two constants leave it one short.
        std::vector<bool> positionsFromClip;
    };

    // The streamed curves sample to 0; a value no curve feeds keeps the fallback and a clear flag.
    const Case cases[] = {
        {"a transform of another attribute is a float value without a curve",
         {Float(5), OtherTransform(kHips)},
         2,
         {},
         false,
         {true, false},
         {}},
        {"bindings past the clip's curves are not read", {Float(5), Float(6)}, 1, {}, false, {true, false}, {}},
        {"a position cut short by the clip's end is not read",
         {Float(5), Position(kHips)},
         1,
         {0, 0},
         false,
         {true},
         {false}},
        // Under the set's count the constant curves are not sampled, yet the value is the clip's.
        {"a constant transform past the set's curve count takes the clip's constants",
         {Float(5), Position(kHips)},
         1,
         {1, 2, 3},
         true,
         {true},
         {true}},
        {"a constant transform counted from the clip takes its constants",
         {Float(5), Position(kHips)},
         1,
         {1, 2, 3},
         false,
         {true},
         {true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ControllerConstant& constant = MakeController();
        const PPtr<AnimationClip> clip = MakeClip(c.bindings, c.animated, c.constants);
        const kinovo::AnimationSet& animationSet = *Build(constant, {clip}).animationSet;
        const kinovo::AnimationSetClip& entry = animationSet.m_Clips[0];
        ASSERT_NE(entry.m_Clip, nullptr);
        const ValueArrayConstant& layout = *animationSet.m_ValueConstant;
        kinovo::ClipMemories* clips = kinovo::CreateClipMemories(animationSet, c.curveCountFromSet, allocator);
        // Fallback, target and mask are made from the same layout, so index i means the same value
        // in all three.
        ValueArray* fallback = kinovo::CreateValueArray(layout, allocator);
        ValueArray* target = kinovo::CreateValueArray(layout, allocator);
        ValueArrayMask* mask = kinovo::CreateValueArrayMask(layout, allocator);
        ASSERT_NE(clips, nullptr);
        // The loops below index the case's lists by these counts, so a case has to name each value
        // of the layout exactly once.
        ASSERT_EQ(target->m_FloatCount, c.fromClip.size());
        ASSERT_EQ(target->m_PositionCount, c.positionsFromClip.size());
        std::fill_n(fallback->m_FloatValues.Get(), fallback->m_FloatCount, kFallback);
        std::fill_n(fallback->m_PositionValues.Get(), fallback->m_PositionCount,
                    float4(kFallback, kFallback, kFallback, 0.0f));

        // The sampled curves land in the shared output, which the next call reads through the
        // entry's curve maps. Sampling therefore has to come first.
        kinovo::SampleAllClipCurves(*entry.m_Clip->m_Clip, 0.0f, *clips->m_Memories[0], *clips->m_Output);
        kinovo::ValuesFromClipOutput(*fallback, *clips->m_Output, entry, 4, *target, *mask, false);
        for (uint32_t i = 0; i < target->m_FloatCount; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(mask->m_FloatValues[i], c.fromClip[i]);
            EXPECT_EQ(target->m_FloatValues[i], c.fromClip[i] ? 0.0f : kFallback);
        }
        for (uint32_t i = 0; i < target->m_PositionCount; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(mask->m_PositionValues[i], c.positionsFromClip[i]);
            // A position the clip feeds here is its first constant group.
            EXPECT_EQ(target->m_PositionValues[i], c.positionsFromClip[i]
                                                       ? float4(c.constants[0], c.constants[1], c.constants[2], 0.0f)
                                                       : float4(kFallback, kFallback, kFallback, 0.0f));
        }
        // These buffers come from the counting allocator, so they must go back here, or TearDown
        // reports them as leaked.
        kinovo::DestroyValueArrayMask(mask, allocator);
        kinovo::DestroyValueArray(target, allocator);
        kinovo::DestroyValueArray(fallback, allocator);
        kinovo::DestroyClipMemories(clips, allocator);
    }
}

// The three layers have no mask, a mask that passes the hips and stops the arm, and a mask that
// names only a path no clip binds. Floats pass in all of them.
TEST_F(ControllerBindingSetTest, LayerMasksPassFloatsAndMaskedTransformsAndGravityComesFromItsId)
{
    const uint32_t gravity = kinovo::GetWellKnownId(kinovo::kGravityWeightId);
    const ControllerConstant& constant = MakeController({{}, {{kHips, 1.0f}, {kArm, 0.0f}}, {{0x5555, 0.5f}}});
    // Path 0 is the root. No mask lists it, yet its position is expected to pass in every layer.
    const GenericBinding root = Position(0);
    // Two floats and three positions of three curves each make the 11 animated curves.
    ControllerBindingSet& result =
        Build(constant, {MakeClip({Float(0x10), Float(gravity, 95), Position(kHips), Position(kArm), root}, 11, {})});
    const kinovo::AnimationSet& animationSet = *result.animationSet;
    ASSERT_EQ(animationSet.m_LayerCount, 3u);
    // Floats: gravity (class 95) then 0x10; positions by path: root 0, hips, arm.
    EXPECT_EQ(animationSet.m_GravityWeightIndex, 0);

    struct Case
    {
        uint32_t layer;
        std::vector<bool> floats;
        std::vector<bool> positions;
    };

    // In layer 1 the arm is stopped by its weight of 0. In layer 2 the hips and the arm are both
    // stopped because the mask does not list them.
    const Case cases[] = {
        {0, {true, true}, {true, true, true}},
        {1, {true, true}, {true, true, false}},
        {2, {true, true}, {true, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        const ValueArrayMask& mask = *animationSet.m_LayerMasks[c.layer];
        ASSERT_EQ(mask.m_FloatCount, 2u);
        ASSERT_EQ(mask.m_PositionCount, 3u);
        for (uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(mask.m_FloatValues.Get()[i], c.floats[i]) << "float " << i;
        }
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(mask.m_PositionValues.Get()[i], c.positions[i]) << "position " << i;
        }
    }
}
