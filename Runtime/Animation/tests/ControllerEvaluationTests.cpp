// The controller evaluation of a generic animator stepped frame by frame: a base layer written in
// place with its defaults and last values, masks, layer weights and skipped layers, triggers
// consumed once, playback records, object-reference values, additive and loop-blended clips, root
// motion velocities, and no allocation while evaluating.
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/StateMachineBehaviourSender.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/StateMotion.h"
#include "Runtime/Animation/kinovo/ValueArrayBlend.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"
#include "Runtime/Animation/tests/DenseTestClip.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"
#include "Runtime/Animation/tests/LiveAllocations.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace
{
using namespace kinovo;
using namespace ControllerTest;

// Counts the requests it passes on to a chain.
class CountingAllocator final : public memory::Allocator
{
public:
    // Allocations and releases raise the same counter, so an unchanged count over some frames
    // proves that neither happened. Comparing live memory alone would miss a block taken and given
    // back within a frame.
    void* Allocate(size_t size, size_t alignment) override
    {
        ++requests;
        return chain.Allocate(size, alignment);
    }

    // Releasing null is passed on but not counted, since it gives nothing back.
    void Deallocate(void* pointer) override
    {
        if (pointer != nullptr)
        {
            ++requests;
        }
        chain.Deallocate(pointer);
    }

    memory::ChainedAllocator chain{1 << 16};
    size_t requests = 0;
};

// The animated values: floats 0 and 1, an int and a position, with their defaults.
constexpr float kDefaultFloat0 = 7.0f;
// The defaults are nonzero and differ from one another, so a value that was left at zero or read
// from the wrong slot shows up in the comparisons.
constexpr float kDefaultFloat1 = 8.0f;
constexpr int32_t kDefaultInt = 5;

// A sender that reports the animator unbound.
class UnboundSender final : public IStateMachineBehaviourSender
{
public:
    // With this answer the state machine pass stops early and returns true, which the trigger test
    // relies on.
    bool IsBound() const override { return false; }

    const dynamic_array<InstanceID>& GetBehaviourInstances() const override { return instances; }

    const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const override { return nullptr; }

    Object* GetAnimatorObject() const override { return nullptr; }

    dynamic_array<InstanceID> instances;
};

// The state gets exactly one motion, enough for a machine with one motion set. Tests with synced
// layers push a second one. Whatever else a test needs, such as writeDefaultValues, loop or speed,
// it sets on the returned copy.
Description::State PlayState(const char* name, Motion motion)
{
    Description::State state;
    state.name = name;
    state.motions = {std::move(motion)};
    return state;
}

// A test adds clips and curves first, then calls Bind, then Step for each frame. Bind copies the
// pointers to values, defaults, avatar and nodeValueIndices into the binding, so a test that
// replaces one of them has to do so before Bind. The contents of the set, such as its masks, can
// still be changed afterwards, because the binding only points to them.
class ControllerEvaluationTest : public ::testing::Test
{
protected:
    ControllerEvaluationTest()
    {
        // The last number of each entry counts within its own type: the floats are 0 and 1, while
        // the int and the position each start again at 0. They index the typed arrays of a
        // ValueArray.
        values = fixtures::MakeConstant(
            {{1, kValueTypeFloat, 0}, {2, kValueTypeFloat, 1}, {3, kValueTypeInt, 0}, {4, kValueTypePosition, 0}},
            blob);
        defaults = CreateValueArray(*values, blob);
        defaults->m_FloatValues[0] = kDefaultFloat0;
        defaults->m_FloatValues[1] = kDefaultFloat1;
        defaults->m_IntValues[0] = kDefaultInt;
        defaults->m_PositionValues[0] = float4(1, 2, 3, 0);
    }

    // The body runs before the members are destroyed, so the allocator is still alive when the
    // records give their memory back. A test that never calls Bind also ends here, so unbinding
    // has to accept records that were never bound.
    ~ControllerEvaluationTest() override { UnbindEvaluationRecords(records, allocator); }

    // A clip of id `id` animating float `value` with `frames` (a second apart).
    fixtures::DenseTestClip& FloatClip(uint32_t id, uint32_t value, std::vector<float> frames)
    {
        // If the id already has a clip, emplace keeps it and the new curve joins that clip. The
        // frame count is therefore the one of the first call, and later calls for the same id
        // should pass as many frames.
        auto& clip =
            clips.emplace(id, std::make_unique<fixtures::DenseTestClip>(blob, uint32_t(frames.size()))).first->second;
        floatCurves[id][value] = uint16_t(clip->Add(std::move(frames)));
        return *clip;
    }

    // Position `value` of clip `id` from three curves starting at `first`.
    void BindPosition(uint32_t id, uint32_t value, int32_t first) { positionCurves[id][value] = uint16_t(first); }

    // Builds the controller and its set over the clips made so far, and binds the records.
    void Bind(Description description)
    {
        builder = std::make_unique<ControllerConstantBuilder>(std::move(description));
        controller = builder->Build(blob);
        ASSERT_NE(controller, nullptr) << builder->GetError();
        // The list has one entry for each leaf, so a clip used by two leaves appears twice and
        // gets two set entries that share one clip. Playback records refer to these positions, not
        // to clip ids.
        const std::vector<uint32_t>& list = builder->GetClipList();
        set = CreateAnimationSet(*controller, uint32_t(list.size()), blob);
        ASSERT_NE(set, nullptr);
        set->m_ValueConstant = values;
        // The tests that compute expected values pass the same 4 to ValuesFromClipOutput, so the
        // two have to be changed together.
        set->m_ObjectReferenceStride = 4;
        for (uint32_t i = 0; i < list.size(); ++i)
        {
            auto clip = clips.find(list[i]);
            // An id for which the test made no clip keeps its set entry as CreateAnimationSet left
            // it.
            if (clip == clips.end())
            {
                continue;
            }
            AnimationSetClip& entry = set->m_Clips[i];
            // Finish is called for each entry and again at each Bind, so it runs more than once
            // for a clip that has two leaves or is bound repeatedly.
            entry.m_Clip = &clip->second->Finish();
            entry.m_ClipIndex = int32_t(i);
            entry.m_FloatCurves = static_cast<uint16_t*>(blob.Allocate(defaults->m_FloatCount * sizeof(uint16_t), 4));
            // Each value starts without a curve, and only those recorded through FloatClip get
            // one. The rest fall back to the default or to the layer's last value.
            std::fill_n(entry.m_FloatCurves, defaults->m_FloatCount, kNoClipCurve);
            for (const auto& [value, curve] : floatCurves[list[i]])
            {
                entry.m_FloatCurves[value] = curve;
            }
            entry.m_PositionCurves =
                static_cast<uint16_t*>(blob.Allocate(defaults->m_PositionCount * sizeof(uint16_t), 4));
            std::fill_n(entry.m_PositionCurves, defaults->m_PositionCount, kNoClipCurve);
            for (const auto& [value, curve] : positionCurves[list[i]])
            {
                entry.m_PositionCurves[value] = curve;
            }
        }
        for (uint32_t i = 0; i < set->m_LayerCount; ++i)
        {
            // The masks start by letting all values through; a test then clears single flags after
            // Bind.
            set->m_LayerMasks[i] = CreateValueArrayMask(*values, blob);
            SetValueArrayMask(*set->m_LayerMasks[i], true);
        }
        // A test that needs a skeleton or a human sets the avatar before Bind, and this plain one
        // is only the fallback.
        if (avatar == nullptr)
        {
            avatar = CreateAvatarConstant(blob);
        }
        rootMotionFlags.assign(controller->m_LayerArray.size, 1);
        binding = ControllerInputBindings{values,     defaults, nodeValueIndices, rootMotionFlags.data(), avatar,
                                          controller, set};
        EvaluationBindingInput input;
        input.avatar = avatar;
        input.bindings = &binding;
        // The records are sized from the input at this point. A later change to something that
        // decides which records exist, such as m_HasRootMotion, needs an unbind and a new bind.
        ASSERT_TRUE(BindEvaluationRecords(input, records, allocator));
    }

    ControllerMemory& Memory() { return *records.m_AvatarMemory->m_ControllerMemory; }

    ControllerWorkspace& Workspace() { return *records.m_AvatarWorkspace->m_ControllerWorkspace; }

    ValueArray& Output() { return *records.m_AvatarOutput->m_Values; }

    // One frame: the state machines, then the layers.
    void Step(float dt)
    {
        // The order matters: the layers read the outputs that the state machines have just written
        // to the workspace. A true result would mean that a behaviour stopped the pass, which no
        // test calling Step expects.
        EXPECT_FALSE(StepMachines(dt));
        EvaluateController(binding, *records.m_AvatarInput, *records.m_AvatarOutput, *records.m_AvatarMemory,
                           *records.m_AvatarWorkspace, *records.m_ClipMemories);
    }

    bool StepMachines(float dt)
    {
        records.m_AvatarInput->m_DeltaTime = dt;
        // The first step after binding is marked 1 and later ones 2. The counter belongs to the
        // fixture and not to the records, so a test that binds again after stepping has to set
        // frames back to 0.
        Memory().m_FirstEval = frames++ == 0 ? 1 : 2;
        return EvaluateStateMachines(*avatar, *records.m_AvatarInput, *records.m_AvatarOutput, *records.m_AvatarMemory,
                                     *records.m_AvatarWorkspace, controller, *set);
    }

    StateMachineMemory& MachineMemory(uint32_t machine) { return *Memory().m_StateMachineMemory.Get()[machine]; }

    // Takes the full path, such as "Base.Idle", and addresses machine 0 only. Time and transition
    // duration in the request are left as they are, so a test that wants a crossfade writes
    // m_TransitionDuration after this call and before the next Step.
    void Request(const char* fullPath)
    {
        records.m_AvatarInput->m_PlayRequests[0].m_StateID = ControllerConstantBuilder::HashName(fullPath);
        MachineMemory(0).m_ActiveGotoState = 1;
    }

    // Declared first and so destroyed last: the clips, the controller, the set and the value
    // arrays all take their memory from it.
    memory::ChainedAllocator blob{1 << 18};
    CountingAllocator allocator;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    std::map<uint32_t, std::unique_ptr<fixtures::DenseTestClip>> clips;
    // Maps clip id to value index to curve index. Bind copies the inner maps into the curve arrays
    // of each set entry, so curves recorded after Bind have no effect until the next one.
    std::map<uint32_t, std::map<uint32_t, uint16_t>> floatCurves;
    std::map<uint32_t, std::map<uint32_t, uint16_t>> positionCurves;
    NodeValueIndices* nodeValueIndices = nullptr;
    std::unique_ptr<ControllerConstantBuilder> builder;
    ControllerConstant* controller = nullptr;
    AnimationSet* set = nullptr;
    AvatarConstant* avatar = nullptr;
    std::vector<uint8_t> rootMotionFlags;
    ControllerInputBindings binding{};
    EvaluationRecords records;
    uint32_t frames = 0;
};
} // namespace

TEST_F(ControllerEvaluationTest, ABaseLayerWritesItsClipWithDefaultsOrLastValuesAndMasksTakeDefaults)
{
    FloatClip(101, 0, {0.5f, 0.5f});
    Description d;
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "Base";
    // Both states play the same clip, so float 0 can't tell them apart. The difference shows in
    // float 1, which the clip does not animate.
    Description::State holding = PlayState("Hold", Motion::Clip(101));
    holding.writeDefaultValues = false;
    machine.states = {PlayState("Play", Motion::Clip(101)), holding};
    d.stateMachines = {machine};
    Bind(d);

    Step(0.1f);
    EXPECT_EQ(Output().m_FloatValues[0], 0.5f);
    EXPECT_EQ(Output().m_FloatValues[1], kDefaultFloat1) << "not animated, and the state writes defaults";
    EXPECT_EQ(Output().m_IntValues[0], kDefaultInt);
    EXPECT_EQ(Workspace().m_ClipPlaybackCount, 1u);

    // A state that does not write defaults keeps the layer's last values.
    Memory().m_BlendingStateArray.Get()[0].m_DynamicValuesBlending->m_FloatValues[1] = 3.0f;
    // The request is written out here with its start time. The 3 planted in the layer's memory
    // just before stands for a value from an earlier frame, and differs from both the default 8
    // and the clip's 0.5.
    records.m_AvatarInput->m_PlayRequests[0].m_StateID = ControllerConstantBuilder::HashName("Base.Hold");
    records.m_AvatarInput->m_PlayRequests[0].m_NormalizedTime = 0.0f;
    Memory().m_StateMachineMemory.Get()[0]->m_ActiveGotoState = 1;
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(Memory().m_StateMachineMemory.Get()[0]->m_CurrentStateIndex, 1u);
    EXPECT_EQ(Output().m_FloatValues[0], 0.5f);
    EXPECT_EQ(Output().m_FloatValues[1], 3.0f);

    // Outside the layer's mask a value takes its default.
    set->m_LayerMasks[0]->m_FloatValues[0] = false;
    // The mask is changed on the bound set and takes effect on the next frame without a new bind.
    // Float 1 is still in the mask, so it keeps its 3 while float 0 drops to the default 7.
    Step(0.1f);
    EXPECT_EQ(Output().m_FloatValues[0], kDefaultFloat0);
    EXPECT_EQ(Output().m_FloatValues[1], 3.0f);
}

TEST_F(ControllerEvaluationTest, TriggersAreConsumedOnceForEveryMachineUnlessABehaviourUnbinds)
{
    Description d;
    d.parameters = {{"Go", kValueTypeTrigger}, {"Held", kValueTypeBool, 0, 0, true}};
    d.layers.resize(2);
    // Each layer runs its own machine, and both wait for the same trigger. If the first machine
    // cleared it on use, the second would never leave its first state, so the reset has to wait
    // until all machines have run.
    d.layers[1].stateMachine = 1;
    for (const char* name : {"First", "Second"})
    {
        Description::StateMachine machine;
        machine.name = name;
        Description::State from = PlayState("From", Motion::None());
        from.transitions = {To(Destination::State("To"), {When(kConditionModeIf, "Go")})};
        machine.states = {from, PlayState("To", Motion::None())};
        d.stateMachines.push_back(machine);
    }
    Bind(d);
    ValueArray& parameters = *Memory().m_Values;
    // Triggers and bools share the bool values: index 0 is the trigger "Go", index 1 the bool
    // "Held", which starts as true and must survive the reset.
    parameters.m_BoolValues[0] = true;
    EXPECT_FALSE(StepMachines(0.1f));
    EXPECT_FALSE(parameters.m_BoolValues[0]) << "consumed";
    EXPECT_TRUE(parameters.m_BoolValues[1]) << "a bool no transition consumed";
    for (uint32_t machine : {0u, 1u})
    {
        // Either a transition under way or one already finished proves that the machine saw the
        // trigger, so the check does not depend on the transition's length.
        EXPECT_TRUE(MachineMemory(machine).m_InTransition != 0 || MachineMemory(machine).m_CurrentStateIndex == 1)
            << machine;
    }

    // The trigger is set again and the pass is cut short by the sender. Resetting it now would
    // lose it for machines that have not run, so it must still be set when the call returns true.
    UnboundSender sender;
    BehaviourMessageContext context;
    context.m_Sender = &sender;
    records.m_AvatarInput->m_BehaviourContext = &context;
    parameters.m_BoolValues[0] = true;
    EXPECT_TRUE(StepMachines(0.1f));
    EXPECT_TRUE(parameters.m_BoolValues[0]) << "the pass stopped before the reset";
}

TEST_F(ControllerEvaluationTest, SyncedLayersTimeByTheirFlagAndWeighByTheirWeightTimesTheAutoWeight)
{
    FloatClip(101, 0, {1.0f, 1.0f});
    FloatClip(102, 0, {3.0f, 3.0f});
    Description d;
    d.layers.resize(2);
    d.layers[1].motionSet = 1;
    d.layers[1].defaultWeight = 0.25f;
    Description::StateMachine machine;
    machine.name = "Base";
    // One machine with two motion sets serves both layers: layer 0 plays set 0 with clip 101,
    // layer 1 plays set 1 with clip 102. The states advance once and the layers differ only in
    // what they play.
    machine.motionSetCount = 2;
    Description::State state = PlayState("Play", Motion::Clip(101));
    state.motions.push_back(Motion::Clip(102));
    machine.states = {state};
    d.stateMachines = {machine};
    Bind(d);

    Step(0.1f);
    EXPECT_EQ(Workspace().m_MotionSetWeights[0], 1.0f);
    EXPECT_EQ(Workspace().m_MotionSetWeights[1], 0.0f) << "the synced layer does not affect timing";
    // The upper layer moves the value a quarter of the way from 1 to 3, which gives 1.5. The
    // weight only affects the blend here, as its timing weight is 0.
    EXPECT_NEAR(Output().m_FloatValues[0], 1.0f + 0.25f * (3.0f - 1.0f), 1e-6f);
    EXPECT_EQ(Workspace().m_ClipPlaybackCount, 2u);

    // The base layer's stored weight is never read.
    Memory().m_LayerWeights.Get()[0] = 0.0f;
    Step(0.1f);
    EXPECT_NEAR(Output().m_FloatValues[0], 1.5f, 1e-6f);

    // A layer of weight 0 still runs and fills its blending state, and its values lose their
    // untouched flags.
    Memory().m_LayerWeights.Get()[1] = 0.0f;
    // The stored value is overwritten with 0 first, so the 3 found after the step must have been
    // written by this frame and not left from the one before.
    Memory().m_BlendingStateArray.Get()[1].m_DynamicValuesBlending->m_FloatValues[0] = 0.0f;
    Step(0.1f);
    EXPECT_EQ(Output().m_FloatValues[0], 1.0f);
    EXPECT_EQ(Memory().m_BlendingStateArray.Get()[1].m_DynamicValuesBlending->m_FloatValues[0], 3.0f);
    EXPECT_FALSE(Workspace().m_UntouchedMask->m_FloatValues[0]);
}

// Each clip source of a blend or a transition, sampled at its playback record's time into a source of
// its own and blended by ValueArrayBlend, must give the evaluated output bit for bit, with defaults
// and with the layer's last values as the fallback for values a clip does not animate.
TEST_F(ControllerEvaluationTest, BlendedClipSourcesMatchTheGatheredBlendBitForBit)
{
    // Enough floats and positions for the four-at-a-time paths, and the int; the last float no clip
    // animates.
    constexpr uint32_t kFloats = 14;
    // Fourteen floats make three groups of four and two left over, so both the grouped path and
    // its remainder are covered.
    constexpr uint32_t kPositions = 3;
    values = CreateValueArrayConstant(kValueTypeFloat, kFloats + 1 + kPositions, blob);
    for (uint32_t i = 0; i < values->m_ValueArray.size; ++i)
    {
        ValueConstant& value = values->m_ValueArray[i];
        value.m_ID = 1 + i;
        value.m_Type = i < kFloats ? kValueTypeFloat : (i == kFloats ? kValueTypeInt : kValueTypePosition);
        // Turns the running number into an index within its type. Numbers 0 to 13 are the floats,
        // 14 is int 0, and 15 to 17 are positions 0 to 2, as in 17 - 14 - 1 = 2.
        value.m_Index = i < kFloats ? i : (i == kFloats ? 0 : i - kFloats - 1);
    }
    // The fixture's own defaults were made for the smaller set of values, so they have to be
    // replaced along with the constant, before Bind sizes the curve arrays by them.
    defaults = CreateValueArray(*values, blob);
    for (uint32_t f = 0; f < kFloats; ++f)
    {
        defaults->m_FloatValues[f] = 7.0f + float(f);
    }
    defaults->m_IntValues[0] = kDefaultInt;
    for (uint32_t p = 0; p < kPositions; ++p)
    {
        defaults->m_PositionValues[p] = float4(1.0f + float(p), 2.0f, 3.0f, 0.0f);
    }
    const auto samples = [](uint32_t seed)
    {
        return std::vector<float>{std::sin(0.7f * float(seed)), std::cos(1.3f * float(seed)), 0.25f * float(seed)};
    };
    // Clip 101 leaves float 5 to the fallback, clip 102 floats 9 and 10, clip 103 all but 0 to 3.
    for (uint32_t f = 0; f + 1 < kFloats; ++f)
    {
        if (f != 5)
        {
            FloatClip(101, f, samples(f + 1));
        }
        if (f != 9 && f != 10)
        {
            FloatClip(102, f, samples(f + 40));
        }
        if (f < 4)
        {
            FloatClip(103, f, samples(f + 80));
        }
    }
    for (const auto& [id, position] : std::map<uint32_t, uint32_t>{{101, 0}, {101, 1}, {102, 2}})
    {
        // BindPosition keeps only the first curve's index and takes the next two for granted. The
        // two Add calls must therefore follow directly, with no other curve added to this clip in
        // between.
        BindPosition(id, position, clips[id]->Add(samples(id + position)));
        clips[id]->Add(samples(id + position + 5));
        clips[id]->Add(samples(id + position + 9));
    }
    // Object-reference curves for the int: entries of the table, and one past it (the fallback).
    const std::map<uint32_t, uint16_t> referenceCurves = {
        {101, uint16_t(clips[101]->Add({0.0f, 1.0f, 2.0f}))},
        {102, uint16_t(clips[102]->Add({2.0f, 7.0f, 1.0f}))},
    };
    // A reference curve holds positions in this table: 1.0 reads 41 and 2.0 reads 42. The 7 in
    // clip 102's curve lies past the three entries, so around that frame the int takes its
    // fallback.
    const int32_t table[] = {40, 41, 42};

    struct Case
    {
        const char* what;
        uint32_t blendType;
        bool writeDefaults;
        // The layer's mask leaves out floats 1 and 6 and position 0, which then take their defaults.
        bool masked;
        // Clip 101 reads floats 0 to 3 from its curves out of order, and clip 102 floats 4 to 7.
        bool shuffled = false;
    };

    const Case cases[] = {
        {"a 1D blend, defaults for unanimated values", kBlendTreeSimple1D, true, false},
        {"a 1D blend, last values for unanimated values", kBlendTreeSimple1D, false, false},
        {"a direct blend of weights below 1, the defaults taking the rest", kBlendTreeDirect, true, false},
        {"a 1D blend under a layer mask", kBlendTreeSimple1D, false, true},
        {"a 1D blend of curves out of order", kBlendTreeSimple1D, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool writeDefaults = c.writeDefaults;
        // Each case binds the same fixture again. The old records have to be released first, and
        // the frame counter restarts so that the new memory sees a first evaluation.
        UnbindEvaluationRecords(records, allocator);
        frames = 0;
        Description d;
        // In the 1D cases 0.3 lies between thresholds 0 and 1 and weighs the clips 0.7 and 0.3. In
        // the direct case A and B give 0.5 and 0.25, a sum of 0.75, so the defaults supply the
        // missing quarter.
        d.parameters = {{"Blend", kValueTypeFloat, 0.3f}, {"A", kValueTypeFloat, 0.5f}, {"B", kValueTypeFloat, 0.25f}};
        d.layers.resize(1);
        Description::StateMachine machine;
        machine.name = "Base";
        Description::State mix = PlayState(
            "Mix", Motion::Blend(c.blendType, "Blend", "",
                                 {Child(Motion::Clip(101), 0.0f, {}, "A"), Child(Motion::Clip(102), 1.0f, {}, "B")}));
        Description::State other = PlayState("Other", Motion::Clip(103));
        mix.writeDefaultValues = other.writeDefaultValues = writeDefaults;
        machine.states = {mix, other};
        d.stateMachines = {machine};
        Bind(d);
        for (uint32_t i = 0; i < set->m_ClipCount; ++i)
        {
            AnimationSetClip& entry = set->m_Clips[i];
            for (const auto& [id, curve] : referenceCurves)
            {
                // Entries are recognised by the address of their clip, because their order follows
                // the controller's leaves and not the clip ids. Bind sets up no object references,
                // so this is repeated for each case.
                if (entry.m_Clip == &clips[id]->Constant())
                {
                    entry.m_ObjectReferenceCurves = static_cast<uint16_t*>(blob.Allocate(sizeof(uint16_t), 4));
                    entry.m_ObjectReferenceCurves[0] = curve;
                    entry.m_ObjectReferences = table;
                    entry.m_ObjectReferenceCount = 3;
                }
            }
        }
        // The case flag is part of the loop condition, so the loop does nothing in the other
        // cases. The two swaps reverse four neighbouring curves, a b c d becoming d c b a, so that
        // these floats no longer read consecutive curves. This happens before the first step of
        // the new binding.
        for (uint32_t i = 0; c.shuffled && i < set->m_ClipCount; ++i)
        {
            AnimationSetClip& entry = set->m_Clips[i];
            const uint32_t first = entry.m_Clip == &clips[101]->Constant() ? 0 : 4;
            if (entry.m_Clip == &clips[101]->Constant() || entry.m_Clip == &clips[102]->Constant())
            {
                std::swap(entry.m_FloatCurves[first], entry.m_FloatCurves[first + 3]);
                std::swap(entry.m_FloatCurves[first + 1], entry.m_FloatCurves[first + 2]);
            }
        }
        if (c.masked)
        {
            set->m_LayerMasks[0]->m_FloatValues[1] = false;
            set->m_LayerMasks[0]->m_FloatValues[6] = false;
            set->m_LayerMasks[0]->m_PositionValues[0] = false;
        }

        // Holds everything the expected result needs, apart from the evaluator's own memory. The
        // clip memories made in each frame pile up here and go away together at the end of the
        // case.
        memory::ChainedAllocator scratch(1 << 16);
        ClipOutput* sampled = CreateClipOutput(64, scratch);
        std::vector<ValueArray*> sources;
        // One source for each playback record of a frame. During the transition the two clips of
        // "Mix" and the one of "Other" play together, which makes three, and the assertion below
        // keeps the count within these four.
        for (uint32_t k = 0; k < 4; ++k)
        {
            sources.push_back(CreateValueArray(*values, scratch));
        }
        ValueArray* last = CreateValueArray(*values, scratch);
        ValueArray* expected = CreateValueArray(*values, scratch);
        ValueArray* blended = CreateValueArray(*values, scratch);
        ValueArrayMask* clipMask = CreateValueArrayMask(*values, scratch);
        ValueArrayMask* layerMask = CreateValueArrayMask(*values, scratch);

        for (uint32_t frame = 0; frame < 6; ++frame)
        {
            SCOPED_TRACE(frame);
            // Frames 0 to 2 show the blend alone. From frame 3 on, the request with its
            // half-second duration brings in the crossfade to "Other".
            if (frame == 3)
            {
                Request("Base.Other");
                records.m_AvatarInput->m_PlayRequests[0].m_TransitionDuration = 0.5f;
            }
            // The copy must be taken before Step, which overwrites these values in place. It is
            // the fallback that the evaluation itself starts from when the states write no
            // defaults.
            ValueArrayCopy(*Memory().m_BlendingStateArray.Get()[0].m_DynamicValuesBlending, *last);
            Step(0.35f);

            const ControllerWorkspace& workspace = Workspace();
            const uint32_t count = workspace.m_ClipPlaybackCount;
            ASSERT_GE(count, 1u);
            ASSERT_LE(count, sources.size());
            // Starts empty in each frame and collects the masks of the clips through the OR below,
            // so that a value counts as written if at least one playing clip writes it.
            SetValueArrayMask(*layerMask, false);
            std::vector<float> weights;
            for (uint32_t k = 0; k < count; ++k)
            {
                const ClipPlaybackRecord& record = workspace.m_ClipPlaybacks[k];
                const AnimationSetClip& entry = set->m_Clips[record.m_ClipIndex];
                ClipMemory* memory = CreateClipMemory(*entry.m_Clip->m_Clip, 64, scratch);
                // The record carries the time at which the evaluator sampled the clip. Using it
                // keeps this check independent of how state time, speed and looping lead to that
                // time.
                SampleAllClipCurves(*entry.m_Clip->m_Clip, record.m_ToTime, *memory, *sampled);
                ValuesFromClipOutput(writeDefaults ? *defaults : *last, *sampled, entry, 4, *sources[k], *clipMask,
                                     !writeDefaults);
                ValueArrayMaskOr(*layerMask, *clipMask);
                weights.push_back(record.m_Weight);
            }
            ValueArrayCopy(*defaults, *expected);
            ValueArrayBlend(defaults, *expected, sources.data(), weights.data(), count, *layerMask);
            // The layer's last values keep what its mask leaves out of the output; the float no
            // clip animates has its default, or with last values the blend of them.
            ValueArrayCopy(*expected, *blended);
            if (c.masked)
            {
                expected->m_FloatValues[1] = defaults->m_FloatValues[1];
                expected->m_FloatValues[6] = defaults->m_FloatValues[6];
                expected->m_PositionValues[0] = defaults->m_PositionValues[0];
            }

            const ValueArray& output = Output();
            const ValueArray& stored = *Memory().m_BlendingStateArray.Get()[0].m_DynamicValuesBlending;
            // No clip animates the last float. With defaults it stays untouched, while with last
            // values the layer writes it back as its own, which clears the flag.
            EXPECT_EQ(workspace.m_UntouchedMask->m_FloatValues[kFloats - 1], writeDefaults);
            EXPECT_EQ(output.m_IntValues[0], expected->m_IntValues[0]);
            EXPECT_EQ(stored.m_IntValues[0], blended->m_IntValues[0]);
            for (uint32_t f = 0; f < kFloats; ++f)
            {
                // Comparing the bits is stricter than comparing the floats, which would accept 0
                // and -0 as equal. A sum formed in another order can also differ in the last bit,
                // and that is to be caught.
                EXPECT_EQ(std::bit_cast<uint32_t>(output.m_FloatValues[f]),
                          std::bit_cast<uint32_t>(expected->m_FloatValues[f]))
                    << "float " << f << ": " << output.m_FloatValues[f] << " against " << expected->m_FloatValues[f];
                EXPECT_EQ(std::bit_cast<uint32_t>(stored.m_FloatValues[f]),
                          std::bit_cast<uint32_t>(blended->m_FloatValues[f]))
                    << "stored float " << f;
            }
            for (uint32_t p = 0; p < kPositions; ++p)
            {
                EXPECT_EQ(std::memcmp(&output.m_PositionValues[p], &expected->m_PositionValues[p], sizeof(float4)), 0)
                    << "position " << p;
                EXPECT_EQ(std::memcmp(&stored.m_PositionValues[p], &blended->m_PositionValues[p], sizeof(float4)), 0)
                    << "stored position " << p;
            }
        }
        // Makes sure the request was followed. Without it the later frames could pass while
        // showing the same blend as the first ones.
        EXPECT_TRUE(MachineMemory(0).m_InTransition != 0 || MachineMemory(0).m_CurrentStateIndex == 1);
    }
}

// Clips whose values read their curves in runs sum as clips read curve by curve would, bit for bit;
// after a change to a clip's curve maps is noted the next frame reads the new maps, whether they
// still form runs or not.
TEST_F(ControllerEvaluationTest, CurveRunsSumAsSingleCurvesAndFollowANotedChange)
{
    for (uint32_t id : {101u, 102u})
    {
        const float seed = float(id - 100);
        FloatClip(id, 0, {0.5f * seed, 1.5f * seed, -seed});
        FloatClip(id, 1, {2.0f + seed, 0.25f * seed, 3.0f});
        // Adds the position's three curves in a row after the two floats, so floats and position
        // each read consecutive curves at first. Only that lets the frame before the changes cover
        // the case of runs.
        BindPosition(id, 0, clips[id]->Add({seed, 2.0f * seed, 0.5f}));
        clips[id]->Add({-seed, 0.0f, 1.0f});
        clips[id]->Add({0.125f * seed, 4.0f, -2.0f});
    }
    Description d;
    d.parameters = {{"Blend", kValueTypeFloat, 0.3f}};
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states = {
        PlayState("Mix", Motion::Blend(kBlendTreeSimple1D, "Blend", "",
                                       {Child(Motion::Clip(101), 0.0f), Child(Motion::Clip(102), 1.0f)}))};
    d.stateMachines = {machine};
    Bind(d);

    memory::ChainedAllocator scratch(1 << 16);
    ClipOutput* sampled = CreateClipOutput(64, scratch);
    ValueArray* sources[2] = {CreateValueArray(*values, scratch), CreateValueArray(*values, scratch)};
    ValueArray* expected = CreateValueArray(*values, scratch);
    ValueArrayMask* clipMask = CreateValueArrayMask(*values, scratch);
    ValueArrayMask* layerMask = CreateValueArrayMask(*values, scratch);
    // The frame's values from its playback records, each clip read curve by curve.
    const auto expectFrame = [&]()
    {
        const ControllerWorkspace& workspace = Workspace();
        // A failed ASSERT returns from the lambda only, and the test goes on with the next change.
        // It still protects the two-element arrays below from a longer list of records.
        ASSERT_EQ(workspace.m_ClipPlaybackCount, 2u);
        SetValueArrayMask(*layerMask, false);
        float weights[2] = {};
        for (uint32_t k = 0; k < 2; ++k)
        {
            const ClipPlaybackRecord& record = workspace.m_ClipPlaybacks[k];
            const AnimationSetClip& entry = set->m_Clips[record.m_ClipIndex];
            ClipMemory* memory = CreateClipMemory(*entry.m_Clip->m_Clip, 64, scratch);
            SampleAllClipCurves(*entry.m_Clip->m_Clip, record.m_ToTime, *memory, *sampled);
            ValuesFromClipOutput(*defaults, *sampled, entry, 4, *sources[k], *clipMask, false);
            ValueArrayMaskOr(*layerMask, *clipMask);
            weights[k] = record.m_Weight;
        }
        ValueArrayCopy(*defaults, *expected);
        ValueArrayBlend(defaults, *expected, sources, weights, 2, *layerMask);
        for (uint32_t f = 0; f < 2; ++f)
        {
            EXPECT_EQ(std::bit_cast<uint32_t>(Output().m_FloatValues[f]),
                      std::bit_cast<uint32_t>(expected->m_FloatValues[f]))
                << "float " << f;
        }
        EXPECT_EQ(std::memcmp(&Output().m_PositionValues[0], &expected->m_PositionValues[0], sizeof(float4)), 0);
    };

    // Only clip 101's maps are changed. Clip 102 keeps its runs, so the frames after the swap
    // blend a clip read in runs with one that is not.
    AnimationSetClip* first = nullptr;
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        if (set->m_Clips[i].m_Clip == &clips[101]->Constant())
        {
            first = &set->m_Clips[i];
        }
    }
    ASSERT_NE(first, nullptr);

    struct Change
    {
        const char* what;
        uint16_t float0;
        uint16_t float1;
    };

    // The numbers are curve indices. The clip's floats were added first, so 0 and 1 in order form
    // a run, 1 and 0 do not, and the last change leaves a single curve.
    const Change changes[] = {
        {"the two floats swapped, no longer a run", 1, 0},
        {"the floats in order again", 0, 1},
        {"float 1 left to its default", 0, kNoClipCurve},
    };
    Step(0.1f);
    expectFrame();
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        first->m_FloatCurves[0] = change.float0;
        first->m_FloatCurves[1] = change.float1;
        // The call comes after both map entries are written and before the next Step. The clip
        // memories have already been used with the old maps, and this is what tells them to follow
        // the new ones.
        NoteClipCurvesChanged(*records.m_ClipMemories);
        Step(0.1f);
        expectFrame();
    }
}

// Frame by frame the untouched flags start again: once the base layer plays nothing, the half-weight
// layer above blends against the defaults, and the value it leaves takes its default, whatever the
// frame before touched.
TEST_F(ControllerEvaluationTest, AfterTheBaseFallsEmptyTheNextLayerBlendsAgainstTheDefaults)
{
    FloatClip(101, 0, {1.0f, 1.0f});
    FloatClip(102, 1, {3.0f, 3.0f});
    Description d;
    d.layers.resize(2);
    d.layers[1].stateMachine = 1;
    d.layers[1].defaultWeight = 0.5f;
    Description::StateMachine base;
    base.name = "Base";
    Description::State idle;
    // The state gets no motion at all, so the base layer has nothing to write once it is entered.
    idle.name = "Idle";
    base.states = {PlayState("Play", Motion::Clip(101)), idle};
    Description::StateMachine upper;
    upper.states = {PlayState("Half", Motion::Clip(102))};
    d.stateMachines = {base, upper};
    Bind(d);

    Step(0.1f);
    EXPECT_EQ(Output().m_FloatValues[0], 1.0f);
    // Half the way from the default 8 to the clip's 3 gives 5.5. The base layer does not animate
    // float 1, so the upper layer blends against the default.
    EXPECT_NEAR(Output().m_FloatValues[1], kDefaultFloat1 + 0.5f * (3.0f - kDefaultFloat1), 1e-6f);

    Request("Base.Idle");
    Step(0.1f);
    // Two steps follow the request, so the last one is evaluated with "Idle" as the current state,
    // which the assertion below confirms before the values are judged.
    Step(0.1f);
    ASSERT_EQ(MachineMemory(0).m_CurrentStateIndex, 1u);
    EXPECT_EQ(Output().m_FloatValues[0], kDefaultFloat0);
    EXPECT_NEAR(Output().m_FloatValues[1], kDefaultFloat1 + 0.5f * (3.0f - kDefaultFloat1), 1e-6f);
    // Float 0 was touched in the first frame and must be untouched again now. A flag carried over
    // would let the old 1.0 take part in this frame's blend.
    EXPECT_TRUE(Workspace().m_UntouchedMask->m_FloatValues[0]);
    EXPECT_FALSE(Workspace().m_UntouchedMask->m_FloatValues[1]);
}

TEST_F(ControllerEvaluationTest, ALayerWithoutStateMachineIsSkippedWhole)
{
    FloatClip(101, 1, {2.0f, 2.0f});
    Description d;
    d.layers.resize(2);
    d.layers[1].stateMachine = kLayerWithoutStateMachine;
    Description::StateMachine machine;
    machine.states = {PlayState("Play", Motion::Clip(101))};
    d.stateMachines = {machine};
    Bind(d);
    // The -1 is a marker: a layer that is skipped whole neither writes its values nor stores
    // defaults. A layer that runs but plays nothing would have replaced it.
    Memory().m_BlendingStateArray.Get()[1].m_DynamicValuesBlending->m_FloatValues[1] = -1.0f;
    Step(0.1f);
    EXPECT_EQ(Output().m_FloatValues[1], 2.0f);
    EXPECT_EQ(Memory().m_BlendingStateArray.Get()[1].m_DynamicValuesBlending->m_FloatValues[1], -1.0f);
}

TEST_F(ControllerEvaluationTest, PlaybackRecordsOfEnteredClipsAndOfTwoLeavesOfOneClip)
{
    fixtures::DenseTestClip& instant = FloatClip(101, 0, {1.0f, 1.0f});
    // The stop time is changed before Bind, and gives a clip with no length, where dividing a time
    // by the length is not possible.
    instant.Constant().m_StopTime = 0.0f;
    FloatClip(102, 1, {0.0f, 1.0f});
    Description d;
    d.parameters = {{"Blend", kValueTypeFloat, 0.5f}};
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states = {
        PlayState("Instant", Motion::Clip(101)),
        PlayState("Twice", Motion::Blend(kBlendTreeSimple1D, "Blend", "",
                                         {Child(Motion::Clip(102), 0.0f), Child(Motion::Clip(102), 1.0f)})),
    };
    d.stateMachines = {machine};
    Bind(d);

    // A step of zero seconds enters the state without moving its time, so the record's end stays
    // at 0. Its start lies slightly before 0, so the range it spans is not empty.
    Step(0.0f);
    ASSERT_EQ(Workspace().m_ClipPlaybackCount, 1u);
    const ClipPlaybackRecord& entered = Workspace().m_ClipPlaybacks[0];
    EXPECT_EQ(entered.m_FromTime, -0.02f) << "the events at time 0 still fire";
    EXPECT_EQ(entered.m_ToTime, 0.0f);
    EXPECT_EQ(entered.m_LayerIndex, 0);
    EXPECT_EQ(entered.m_FirstEvaluation, 1);
    EXPECT_EQ(entered.m_StateID, int32_t(ControllerConstantBuilder::HashName("Base.Instant")));

    Request("Base.Twice");
    // The first step makes the switch and the second continues in the new state, which is why the
    // records no longer report a first evaluation.
    Step(0.1f);
    Step(0.1f);
    ASSERT_EQ(Workspace().m_ClipPlaybackCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // Each leaf has its own place in the clip list, both for the one clip.
        EXPECT_EQ(set->m_Clips[Workspace().m_ClipPlaybacks[i].m_ClipIndex].m_Clip, &clips[102]->Constant());
        // The parameter 0.5 lies midway between thresholds 0 and 1, so each leaf weighs a half.
        // The two must stay separate records and not merge into one of weight 1.
        EXPECT_NEAR(Workspace().m_ClipPlaybacks[i].m_Weight, 0.5f, 1e-6f);
        EXPECT_EQ(Workspace().m_ClipPlaybacks[i].m_FirstEvaluation, 0);
    }
}

TEST_F(ControllerEvaluationTest, AnAdditiveLayerOfItsOwnReferenceAddsNothingAndLoopBlendMeetsTheFirstFrame)
{
    FloatClip(101, 0, {0.5f, 0.5f});
    FloatClip(102, 0, {2.0f, 2.0f});
    fixtures::DenseTestClip& looping = FloatClip(103, 1, {0.0f, 2.0f, 1.0f});
    // The clip starts at 0 and ends at 1, so a plain loop would jump. Loop blending spreads that
    // difference over the clip, so that its end meets its start.
    looping.Constant().m_LoopTime = true;
    looping.Constant().m_LoopBlend = true;
    Description d;
    d.layers.resize(2);
    d.layers[1].stateMachine = 1;
    d.layers[1].blendingMode = kLayerBlendingModeAdditive;
    Description::StateMachine base;
    Description::State loop = PlayState("Loop", Motion::Clip(103));
    base.states = {PlayState("Play", Motion::Clip(101)), loop};
    base.name = "Base";
    Description::StateMachine additive;
    additive.states = {PlayState("Add", Motion::Clip(102))};
    d.stateMachines = {base, additive};
    Bind(d);

    Step(0.1f);
    // The additive clip is constant, so it equals its own reference: 0.5 + (2 - 2) = 0.5. An
    // overriding layer would have given 2 instead.
    EXPECT_NEAR(Output().m_FloatValues[0], 0.5f, 1e-6f) << "2 minus its reference 2 adds nothing";

    Request("Base.Loop");
    // Two steps of no length carry out the switch while the state's time stays at 0. The next step
    // then lands at exactly 1.998 s.
    Step(0.0f);
    Step(0.0f);
    // Almost a whole loop of 2 s: the last frame pulled onto the first.
    Step(1.998f);
    // Without loop blending the clip would be near 1 at this point, halfway down from its peak of
    // 2, so the small tolerance tells the two apart.
    EXPECT_NEAR(Output().m_FloatValues[1], 0.0f, 5e-3f);
}

TEST_F(ControllerEvaluationTest, ObjectReferenceValuesReadTheClipsTableOrTakeTheFallback)
{
    const int32_t table[] = {40, 41, 42};
    AnimationSetClip bindings;
    // Stands for a map with one entry: the only int reads curve 0. The float curves stay unset,
    // which is why float 0 is expected to take its default.
    uint16_t intCurve = 0;
    bindings.m_ObjectReferenceCurves = &intCurve;
    bindings.m_ObjectReferences = table;
    bindings.m_ObjectReferenceCount = 3;
    ValueArray* target = CreateValueArray(*values, blob);
    ValueArrayMask* mask = CreateValueArrayMask(*values, blob);

    struct Case
    {
        const char* what;
        float curve;
        int32_t expected;
        bool animated;
    };

    // 2.7 is cut to 2 and reads 42; it is not rounded to 3. NaN and 1e20 have to be refused while
    // still floats, because converting them to an integer is undefined behaviour in C++.
    const Case cases[] = {
        {"2.7 reads entry 2", 2.7f, 42, true},
        {"entry 0", 0.0f, 40, true},
        {"past the table", 9.0f, kDefaultInt, false},
        {"negative", -1.0f, kDefaultInt, false},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), kDefaultInt, false},
        {"beyond any index", 1e20f, kDefaultInt, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float sampled = c.curve;
        ClipOutput output{&sampled};
        // Target and mask are reused from case to case, so each call has to write both. A mask
        // flag left true by the valid entries would show up in the cases that fall back.
        ValuesFromClipOutput(*defaults, output, bindings, 4, *target, *mask, false);
        EXPECT_EQ(target->m_IntValues[0], c.expected);
        EXPECT_EQ(mask->m_IntValues[0], c.animated);
        EXPECT_EQ(target->m_FloatValues[0], kDefaultFloat0) << "unbound";
        EXPECT_FALSE(mask->m_FloatValues[0]);
    }
}

TEST_F(ControllerEvaluationTest, CurveDrivenParametersFollowTheirCurveAndNothingAllocatesWhileEvaluating)
{
    FloatClip(101, 1, {0.0f, 1.0f});
    Description d;
    d.parameters = {{"Driven", kValueTypeFloat, 9.0f}};
    d.layers.resize(1);
    Description::StateMachine machine;
    Description::State state = PlayState("Play", Motion::Clip(101));
    state.loop = true;
    machine.states = {state};
    d.stateMachines = {machine};
    Bind(d);
    // Ties parameter 0 to float value 1, so the parameter takes the value the clip gives that
    // float. Its own default of 9 is far from the result and shows whether the curve really
    // replaced it.
    set->m_ParameterToFloat[0] = 1;

    // Both counts are taken after Bind, so only evaluation is measured. The first covers requests
    // to the records' allocator, the second allocations that go elsewhere. The first frame is
    // included, so nothing may be set up lazily.
    const size_t requests = allocator.requests;
    const auto live = LiveAllocations();
    for (int frame = 0; frame < 5; ++frame)
    {
        Step(0.1f);
    }
    EXPECT_EQ(allocator.requests, requests);
    EXPECT_EQ(LiveAllocations(), live);
    // Five frames of 0.1 s reach 0.5 s on a curve that rises from 0 to 1 in one second. The driven
    // parameter has to follow in the same frame.
    EXPECT_NEAR(Output().m_FloatValues[1], 0.5f, 1e-5f);
    EXPECT_NEAR(Memory().m_Values->m_FloatValues[0], 0.5f, 1e-5f);
}

TEST_F(ControllerEvaluationTest, GenericRootMotionBecomesVelocitiesOnlyWithTime)
{
    fixtures::DenseTestClip& walking = FloatClip(101, 0, {0.0f, 0.0f});
    walking.Add({0.0f, 1.0f}, 2); // MotionT.z
    walking.Add({1.0f, 1.0f}, 6); // MotionQ.w
    Description d;
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.states = {PlayState("Walk", Motion::Clip(101))};
    d.stateMachines = {machine};
    clips[101]->Finish();
    Bind(d);
    // Bind creates the set, so the flag can only be set after it. The motion output is made when
    // the records are bound, so they are bound a second time. No frame has run yet, so the frame
    // counter needs no reset.
    set->m_HasRootMotion = true;
    UnbindEvaluationRecords(records, allocator);
    EvaluationBindingInput input;
    input.avatar = avatar;
    input.bindings = &binding;
    ASSERT_TRUE(BindEvaluationRecords(input, records, allocator));
    ASSERT_NE(records.m_AvatarOutput->m_MotionOutput, nullptr);
    // The reference is taken after the second bind, since unbinding releases the output of the
    // first.
    const MotionOutput& motion = *records.m_AvatarOutput->m_MotionOutput;

    // A velocity is movement divided by time, so a frame of no length must give exact zeros and
    // not the result of a division by zero.
    Step(0.0f);
    EXPECT_EQ(motion.m_Velocity, float4(0, 0, 0, 0));
    EXPECT_EQ(motion.m_DeltaTime, 0.0f);
    Step(0.1f);
    // The clip moves 1 unit in 1 s: 0.1 units in this frame divided by 0.1 s is a velocity of 1,
    // whatever the frame's length.
    EXPECT_NEAR(motion.m_Velocity.z, 1.0f, 1e-4f);
    EXPECT_NEAR(motion.m_DeltaTime, 0.1f, 1e-7f);
    records.m_AvatarInput->m_LinearVelocityBlending = 1;
    Step(0.1f);
    EXPECT_NEAR(motion.m_Velocity.z, 1.0f, 1e-4f) << "blended as velocities";
}

TEST_F(ControllerEvaluationTest, AnInterruptedTransitionBlendsTheFrozenPoseWithTheNewNextState)
{
    FloatClip(101, 0, {1.0f, 1.0f});
    FloatClip(102, 0, {2.0f, 2.0f});
    FloatClip(103, 0, {4.0f, 4.0f});
    Description d;
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states = {PlayState("A", Motion::Clip(101)), PlayState("B", Motion::Clip(102)),
                      PlayState("C", Motion::Clip(103))};
    d.stateMachines = {machine};
    Bind(d);
    Step(0.1f);
    Request("Base.B");
    records.m_AvatarInput->m_PlayRequests[0].m_TransitionDuration = 0.5f;
    Step(0.1f);
    Step(0.1f);
    // Kept as a copy, because the next Step writes the same output array. This mixture of 1 and 2
    // is the pose that the interruption has to freeze.
    const float frozen = Output().m_FloatValues[0];
    ASSERT_GT(frozen, 1.0f);
    ASSERT_LT(frozen, 2.0f);

    // The request arrives while the change from "A" to "B" is still under way. The checks above
    // made sure of that by requiring a value strictly between the two clips.
    Request("Base.C");
    Step(0.1f);
    ASSERT_NE(MachineMemory(0).m_InInterruptedTransition, 0);
    // The expected value uses the factor the machine reports. With a frozen value of 1.4 and a
    // factor of 0.5 it would be 0.7 + 2 = 2.7. The factor must be above 0, or the new state would
    // add nothing and the check would prove little.
    const float w = Workspace().m_StateMachineOutputs[0]->m_BlendFactor;
    EXPECT_GT(w, 0.0f);
    EXPECT_NEAR(Output().m_FloatValues[0], (1.0f - w) * frozen + w * 4.0f, 1e-5f);
    EXPECT_EQ(Workspace().m_ClipPlaybackCount, 1u) << "only the new next state plays a clip";
}

namespace
{
// A chain of `count` nodes, each the child of the one before, ids 100 + i.
Skeleton* Chain(uint32_t count, memory::Allocator& allocator)
{
    Skeleton* skeleton = CreateSkeleton(count, 0, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Node 0 gets parent -1, which makes it the root; node 2 gets parent 1 and id 102. Parents
        // always come before their children.
        skeleton->m_Node.Get()[i].m_ParentId = int32_t(i) - 1;
        skeleton->m_ID.Get()[i] = 100 + i;
    }
    return skeleton;
}
} // namespace

TEST_F(ControllerEvaluationTest, ARootMotionBoneGivesItsMotionToTheOutputAndAnAdditiveLayerGivesNone)
{
    // The clip moves the bone, two levels down, forward with its motion.
    fixtures::DenseTestClip& walking = FloatClip(101, 0, {0.0f, 0.0f});
    // The bone's three position curves are added in a row, and only the third one moves. The
    // motion curve added after them makes the same movement, so the clip holds it twice: in the
    // bone and as motion.
    const int32_t first = walking.Add({0.0f, 0.0f});
    walking.Add({0.0f, 0.0f});
    walking.Add({0.0f, 1.0f});
    BindPosition(101, 0, first);
    walking.Add({0.0f, 1.0f}, 2); // MotionT.z
    walking.Add({1.0f, 1.0f}, 6); // MotionQ.w
    FloatClip(102, 1, {1.0f, 1.0f});

    Skeleton* skeleton = Chain(3, blob);
    AvatarConstantParts parts;
    parts.skeleton = skeleton;
    parts.skeletonPose = CreateSkeletonPose(*skeleton, blob);
    parts.rootMotionSkeleton = skeleton;
    parts.rootMotionBoneIndex = 2;
    avatar = CreateAvatarConstant(parts, blob);
    // One entry for each node of the chain. Only node 2, the root motion bone, is tied to a value,
    // position 0; the rest have none.
    NodeValueIndices indices[3] = {{-1, -1, -1}, {-1, -1, -1}, {0, -1, -1}};
    nodeValueIndices = indices;

    Description d;
    d.layers.resize(2);
    d.layers[1].stateMachine = 1;
    d.layers[1].blendingMode = kLayerBlendingModeAdditive;
    Description::StateMachine base;
    base.name = "Base";
    base.states = {PlayState("Walk", Motion::Clip(101)), PlayState("Stand", Motion::Clip(102))};
    Description::StateMachine additive;
    additive.states = {PlayState("Walk", Motion::Clip(101))};
    d.stateMachines = {base, additive};
    Bind(d);
    // The root motion comes from the avatar's bone here. The set's m_HasRootMotion is not set by
    // this test, so one bind is enough.
    ASSERT_TRUE(records.m_RootMotion);
    const MotionOutput& motion = *records.m_AvatarOutput->m_MotionOutput;

    // The additive layer waits; it would add its own, untransferred bone movement.
    Memory().m_LayerWeights.Get()[1] = 0.0f;
    Step(0.25f);
    Step(0.25f);
    EXPECT_NEAR(motion.m_Velocity.z, 1.0f, 1e-4f) << "the output carries the motion";
    // The movement must not be applied twice: once it is handed to the motion output, the bone's
    // own value stays where it started.
    EXPECT_NEAR(Output().m_PositionValues[0].z, 0.0f, 1e-5f) << "the bone's values carry none";

    // With a base layer that does not move, the additive layer's moving clip adds no root motion.
    Memory().m_LayerWeights.Get()[1] = 1.0f;
    // "Stand" plays a clip that animates only float 1, so any velocity could come only from the
    // additive layer, which now plays the walking clip at full weight.
    Request("Base.Stand");
    Step(0.25f);
    Step(0.25f);
    EXPECT_EQ(motion.m_Velocity, float4(0, 0, 0, 0));
}

TEST_F(ControllerEvaluationTest, AHumanoidClipGivesThePoseAndTheRootMotionWithoutAllocating)
{
    fixtures::DenseTestClip& clip = FloatClip(101, 0, {0.0f, 0.0f});
    // The second argument is the curve's fixed slot. Slot 42 + 5 shows up below as entry 5 of the
    // pose's m_DoFArray.
    clip.Add({0.2f, 0.2f}, 42 + 5); // a body muscle
    clip.Add({0.0f, 1.0f}, 9);      // RootT.z
    clip.Add({1.0f, 1.0f}, 13);     // RootQ.w
    fixtures::HumanRig rig;
    AvatarConstantParts parts;
    parts.skeleton = &rig.GetSkeleton();
    parts.skeletonPose = &rig.GetDefaultPose();
    parts.defaultPose = &rig.GetDefaultPose();
    parts.human = &rig.GetHuman();
    // The avatar must carry the skeleton, the poses and the human before Bind, as the human pose
    // records asserted below depend on it.
    avatar = CreateAvatarConstant(parts, blob);
    Description d;
    d.layers.resize(1);
    d.layers[0].bodyMask = HumanPoseMask{0xFFFFFFFFu, 0x07FFFFFFu};
    Description::StateMachine machine;
    machine.states = {PlayState("Walk", Motion::Clip(101))};
    d.stateMachines = {machine};
    Bind(d);
    ASSERT_NE(records.m_AvatarOutput->m_HumanPose, nullptr);

    Step(0.1f);
    // Counted from the second frame on, so this check says nothing about the first one.
    const size_t requests = allocator.requests;
    Step(0.1f);
    EXPECT_EQ(allocator.requests, requests);
    const HumanPose& pose = *records.m_AvatarOutput->m_HumanPose;
    EXPECT_NEAR(pose.m_DoFArray[5], 0.2f, 1e-6f);
    EXPECT_NEAR(records.m_AvatarOutput->m_BaseHumanPose->m_DoFArray[5], 0.2f, 1e-6f);
    const MotionOutput& motion = *records.m_AvatarOutput->m_MotionOutput;
    EXPECT_NEAR(motion.m_Velocity.z, 1.0f, 1e-3f) << "the root's movement becomes the motion";
    // The root curve moves 1 unit a second. That movement is taken out of the pose and given to
    // the motion output; if it stayed in both, the body would move twice as far.
    EXPECT_NEAR(pose.m_RootX.t.z, 0.0f, 1e-5f) << "and the pose's root stays under it";
    EXPECT_NEAR(Workspace().m_ClipPlaybacks[0].m_ToTime, 0.2f, 1e-6f);
}

TEST_F(ControllerEvaluationTest, AStateWhoseTimeOverflowsPlaysItsClipFromTheStart)
{
    fixtures::DenseTestClip& moving = FloatClip(101, 0, {0.25f, 0.75f});
    moving.Add({0.0f, 1.0f}, 2); // MotionT.z
    moving.Add({1.0f, 1.0f}, 6); // MotionQ.w
    Description d;
    d.layers.resize(1);
    Description::StateMachine machine;
    Description::State fast = PlayState("Fast", Motion::Clip(101));
    // At half a second a frame, the time grows by about 1.5e38 each step on this one-second clip.
    // The largest float is about 3.4e38, so the sum overflows after a few frames, and twenty leave
    // plenty of room.
    fast.speed = 3e38f;
    machine.states = {fast};
    d.stateMachines = {machine};
    Bind(d);
    set->m_HasRootMotion = true;
    UnbindEvaluationRecords(records, allocator);
    EvaluationBindingInput input;
    input.avatar = avatar;
    input.bindings = &binding;
    ASSERT_TRUE(BindEvaluationRecords(input, records, allocator));
    for (int frame = 0; frame < 20; ++frame)
    {
        Step(0.5f);
    }
    // Checks the premise first. If the time were still finite, the values below would not show how
    // an overflow is handled.
    ASSERT_FALSE(std::isfinite(Workspace().m_StateMachineOutputs[0]->m_CurrentState.m_NormalizedTime));
    // 0.25 is the clip's first frame, so the infinite time is replaced by the start instead of
    // spreading into the curves. The velocities are zero too, where a difference of infinite times
    // would give NaN.
    EXPECT_EQ(Output().m_FloatValues[0], 0.25f);
    const MotionOutput& motion = *records.m_AvatarOutput->m_MotionOutput;
    EXPECT_EQ(motion.m_Velocity, float4(0, 0, 0, 0));
    EXPECT_EQ(motion.m_AngularVelocity, float4(0, 0, 0, 0));
}

TEST_F(ControllerEvaluationTest, AStateWithoutMotionHoldsTheLayersValuesOnlyWhenItWritesNoDefaults)
{
    Description d;
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "Base";
    Description::State holding = PlayState("Hold", Motion::None());
    holding.writeDefaultValues = false;
    machine.states = {holding, PlayState("Empty", Motion::None())};
    d.stateMachines = {machine};
    Bind(d);
    // As a frame that animated float 1 would have left the layer.
    BlendingState& last = Memory().m_BlendingStateArray.Get()[0];
    last.m_DynamicValuesBlending->m_FloatValues[1] = 3.0f;
    // The mask flag is planted together with the value, because a frame that animated float 1
    // would have left both.
    last.m_DynamicValuesBlendingMask->m_FloatValues[1] = true;
    Step(0.1f);
    EXPECT_EQ(Workspace().m_ClipPlaybackCount, 0u);
    EXPECT_EQ(Output().m_FloatValues[1], 3.0f) << "one source: the layer's last values";
    EXPECT_EQ(Output().m_FloatValues[0], kDefaultFloat0) << "which hold the defaults where nothing played";

    // Planted again so that the default found later must come from "Empty", which writes defaults,
    // and not from a value that was already there.
    last.m_DynamicValuesBlending->m_FloatValues[1] = 3.0f;
    Request("Base.Empty");
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(Output().m_FloatValues[1], kDefaultFloat1) << "no source: the defaults";
}

// A layer above that plays nothing, at full weight or none: the values below stay, untouched values
// keep their untouched flags, and the layer stores the defaults with its mask set.
TEST_F(ControllerEvaluationTest, ALayerPlayingNothingLeavesTheValuesBelowAndStoresTheDefaults)
{
    FloatClip(101, 1, {2.0f, 2.0f});
    Description d;
    d.layers.resize(2);
    d.layers[1].stateMachine = 1;
    Description::StateMachine base;
    base.name = "Base";
    base.states = {PlayState("Play", Motion::Clip(101))};
    Description::StateMachine upper;
    upper.name = "Upper";
    upper.states = {PlayState("Idle", Motion::None())};
    d.stateMachines = {base, upper};
    Bind(d);
    // Both weights must give the same result. At full weight the layer could wrongly cover the
    // values below with its defaults, and at weight 0 it could wrongly skip storing them.
    for (const float weight : {1.0f, 0.0f})
    {
        SCOPED_TRACE(weight);
        Memory().m_LayerWeights.Get()[1] = weight;
        BlendingState& stored = Memory().m_BlendingStateArray.Get()[1];
        ValueArray& storedValues = *stored.m_DynamicValuesBlending;
        // All stored values get markers that differ from the defaults, and the mask is cleared, so
        // values and flags found afterwards were written by this step. This is done anew for each
        // weight.
        storedValues.m_FloatValues[0] = storedValues.m_FloatValues[1] = -1.0f;
        storedValues.m_IntValues[0] = -1;
        storedValues.m_PositionValues[0] = float4(9, 9, 9, 0);
        SetValueArrayMask(*stored.m_DynamicValuesBlendingMask, false);
        Step(0.1f);
        EXPECT_EQ(Output().m_FloatValues[1], 2.0f);
        EXPECT_EQ(Output().m_FloatValues[0], kDefaultFloat0);
        EXPECT_EQ(Output().m_IntValues[0], kDefaultInt);
        EXPECT_EQ(Output().m_PositionValues[0].y, 2.0f);
        // Float 0 is animated by neither layer. The upper layer stores its default but must not
        // claim to have written it, or layers above would blend against it as a real value.
        EXPECT_TRUE(Workspace().m_UntouchedMask->m_FloatValues[0]);
        EXPECT_FALSE(Workspace().m_UntouchedMask->m_FloatValues[1]);
        EXPECT_EQ(storedValues.m_FloatValues[0], kDefaultFloat0);
        EXPECT_EQ(storedValues.m_FloatValues[1], kDefaultFloat1);
        EXPECT_EQ(storedValues.m_IntValues[0], kDefaultInt);
        EXPECT_EQ(storedValues.m_PositionValues[0].z, 3.0f);
        EXPECT_TRUE(stored.m_DynamicValuesBlendingMask->m_FloatValues[0]);
        EXPECT_TRUE(stored.m_DynamicValuesBlendingMask->m_PositionValues[0]);
    }
}

TEST_F(ControllerEvaluationTest, AnExitingLoopingClipStopsFiringWhereTheTransitionEnds)
{
    fixtures::DenseTestClip& looping = FloatClip(101, 0, {0.0f, 1.0f});
    looping.Constant().m_LoopTime = true;
    FloatClip(102, 1, {0.0f, 1.0f});
    Description d;
    d.parameters = {{"Go", kValueTypeTrigger}};
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "Base";
    Description::State from = PlayState("From", Motion::Clip(101));
    Description::Transition go = To(Destination::State("To"), {When(kConditionModeIf, "Go")});
    // The transition is short, so it ends within a few steps and, as asserted below, before the
    // one-second clip reaches its loop point.
    go.duration = 0.25f;
    from.transitions = {go};
    machine.states = {from, PlayState("To", Motion::Clip(102))};
    d.stateMachines = {machine};
    Bind(d);
    Step(0.1f);
    Step(0.1f);
    Memory().m_Values->m_BoolValues[0] = true;
    bool exited = false;
    for (int frame = 0; frame < 10 && !exited; ++frame)
    {
        Step(0.1f);
        const StateOutput& current = Workspace().m_StateMachineOutputs[0]->m_CurrentState;
        // The test takes bit 2 of the current state's message mask as the sign that the state is
        // being left in this frame, and passes over frames without it.
        if ((current.m_MessageMask & 2) == 0)
        {
            continue;
        }
        exited = true;
        const StateMachineMemory& memory = MachineMemory(0);
        // The clip lasts one second, so normalized time and seconds agree. A transition that
        // starts at 1.2 and lasts 0.25 ends at 0.2 + 0.25 = 0.45 within the loop, even if the
        // frame itself runs on to 0.5.
        const float end = std::fmod(memory.m_TransitionStartTime, 1.0f) + memory.m_TransitionDuration;
        // An end past 1 would wrap around to the clip's start, and the plain comparisons below
        // would no longer hold.
        ASSERT_LE(end, 1.0f);
        const ClipPlaybackRecord& record = Workspace().m_ClipPlaybacks[0];
        EXPECT_EQ(set->m_Clips[record.m_ClipIndex].m_Clip, &clips[101]->Constant());
        EXPECT_NEAR(record.m_ToTime, end, 1e-6f);
        // The range must not run backwards, which for a looping clip would read as having passed
        // the loop point.
        EXPECT_LE(record.m_FromTime, record.m_ToTime);
    }
    // Without this, a state that is never left within the ten frames would let the test pass with
    // nothing checked.
    EXPECT_TRUE(exited);
}
