// The controller evaluation of a generic animator stepped frame by frame: a base layer written in
// place with its defaults and last values, masks, layer weights and skipped layers, triggers
// consumed once, playback records, object-reference values, additive and loop-blended clips, root
// motion velocities, and no allocation while evaluating.
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/StateMotion.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"
#include "Runtime/Animation/tests/DenseTestClip.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"
#include "Runtime/Animation/tests/LiveAllocations.h"

#include <gtest/gtest.h>

#include <cmath>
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
    void* Allocate(size_t size, size_t alignment) override
    {
        ++requests;
        return chain.Allocate(size, alignment);
    }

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
constexpr float kDefaultFloat1 = 8.0f;
constexpr int32_t kDefaultInt = 5;

Description::State PlayState(const char* name, Motion motion)
{
    Description::State state;
    state.name = name;
    state.motions = {std::move(motion)};
    return state;
}

class ControllerEvaluationTest : public ::testing::Test
{
protected:
    ControllerEvaluationTest()
    {
        values = fixtures::MakeConstant(
            {{1, kValueTypeFloat, 0}, {2, kValueTypeFloat, 1}, {3, kValueTypeInt, 0}, {4, kValueTypePosition, 0}},
            blob);
        defaults = CreateValueArray(*values, blob);
        defaults->m_FloatValues[0] = kDefaultFloat0;
        defaults->m_FloatValues[1] = kDefaultFloat1;
        defaults->m_IntValues[0] = kDefaultInt;
        defaults->m_PositionValues[0] = float4(1, 2, 3, 0);
    }

    ~ControllerEvaluationTest() override { UnbindEvaluationRecords(records, allocator); }

    // A clip of id `id` animating float `value` with `frames` (a second apart).
    fixtures::DenseTestClip& FloatClip(uint32_t id, uint32_t value, std::vector<float> frames)
    {
        auto& clip =
            clips.emplace(id, std::make_unique<fixtures::DenseTestClip>(blob, uint32_t(frames.size()))).first->second;
        floatCurves[id][value] = uint16_t(clip->Add(std::move(frames)));
        return *clip;
    }

    // Builds the controller and its set over the clips made so far, and binds the records.
    void Bind(Description description)
    {
        builder = std::make_unique<ControllerConstantBuilder>(std::move(description));
        controller = builder->Build(blob);
        ASSERT_NE(controller, nullptr) << builder->GetError();
        const std::vector<uint32_t>& list = builder->GetClipList();
        set = CreateAnimationSet(*controller, uint32_t(list.size()), blob);
        ASSERT_NE(set, nullptr);
        set->m_ValueConstant = values;
        set->m_ObjectReferenceStride = 4;
        for (uint32_t i = 0; i < list.size(); ++i)
        {
            auto clip = clips.find(list[i]);
            if (clip == clips.end())
            {
                continue;
            }
            AnimationSetClip& entry = set->m_Clips[i];
            entry.m_Clip = &clip->second->Finish();
            entry.m_ClipIndex = int32_t(i);
            entry.m_FloatCurves = static_cast<uint16_t*>(blob.Allocate(2 * sizeof(uint16_t), 4));
            entry.m_FloatCurves[0] = entry.m_FloatCurves[1] = kNoClipCurve;
            for (const auto& [value, curve] : floatCurves[list[i]])
            {
                entry.m_FloatCurves[value] = curve;
            }
        }
        for (uint32_t i = 0; i < set->m_LayerCount; ++i)
        {
            set->m_LayerMasks[i] = CreateValueArrayMask(*values, blob);
            SetValueArrayMask(*set->m_LayerMasks[i], true);
        }
        avatar = CreateAvatarConstant(blob);
        rootMotionFlags.assign(controller->m_LayerArray.size, 1);
        binding = ControllerInputBindings{values, defaults, nullptr, rootMotionFlags.data(), avatar, controller, set};
        EvaluationBindingInput input;
        input.avatar = avatar;
        input.controller = controller;
        input.set = set;
        input.values = values;
        input.defaults = defaults;
        ASSERT_TRUE(BindEvaluationRecords(input, records, allocator));
    }

    ControllerMemory& Memory() { return *records.m_AvatarMemory->m_ControllerMemory; }

    ControllerWorkspace& Workspace() { return *records.m_AvatarWorkspace->m_ControllerWorkspace; }

    ValueArray& Output() { return *records.m_AvatarOutput->m_Values; }

    // One frame: the state machines, then the layers.
    void Step(float dt)
    {
        records.m_AvatarInput->m_DeltaTime = dt;
        Memory().m_FirstEval = frames++ == 0 ? 1 : 2;
        EXPECT_FALSE(EvaluateStateMachines(*avatar, *records.m_AvatarInput, *records.m_AvatarOutput,
                                           *records.m_AvatarMemory, *records.m_AvatarWorkspace, controller, *set));
        EvaluateController(binding, *records.m_AvatarInput, *records.m_AvatarOutput, *records.m_AvatarMemory,
                           *records.m_AvatarWorkspace, *records.m_ClipMemories);
    }

    memory::ChainedAllocator blob{1 << 18};
    CountingAllocator allocator;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    std::map<uint32_t, std::unique_ptr<fixtures::DenseTestClip>> clips;
    std::map<uint32_t, std::map<uint32_t, uint16_t>> floatCurves;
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
    Step(0.1f);
    EXPECT_EQ(Output().m_FloatValues[0], kDefaultFloat0);
    EXPECT_EQ(Output().m_FloatValues[1], 3.0f);
}
