// StateMachineStep of 1,000 state machines of 8 one-clip states with 3 transitions each (a float
// and a trigger condition apiece), one frame each per iteration over moving parameter values,
// against a flat loop that evaluates the same conditions of the same current states over the same
// values from a table of (value slot, mode, threshold). Neither allocates.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace kinovo;
using Description = ControllerDescription;

constexpr int kMachines = 1000;
constexpr int kStates = 8;

Description EightStates()
{
    Description d;
    for (int i = 0; i < kStates; ++i)
    {
        d.parameters.push_back({"F" + std::to_string(i), kValueTypeFloat});
        d.parameters.push_back({"T" + std::to_string(i), kValueTypeTrigger});
    }
    d.layers.resize(1);
    Description::StateMachine machine;
    machine.name = "M";
    for (int i = 0; i < kStates; ++i)
    {
        Description::State state;
        state.name = "S" + std::to_string(i);
        state.motions = {Description::Motion::Clip(uint32_t(i + 1))};
        for (int t = 1; t <= 3; ++t)
        {
            Description::Transition transition;
            transition.destination = Description::Destination::State("S" + std::to_string((i + t) % kStates));
            transition.duration = 0.2f;
            const int p = (i + t) % kStates;
            transition.conditions = {{kConditionModeGreater, "F" + std::to_string(p), 0.9f},
                                     {kConditionModeIf, "T" + std::to_string(p), 0.0f}};
            state.transitions.push_back(transition);
        }
        machine.states.push_back(state);
    }
    d.stateMachines = {machine};
    return d;
}

struct Condition
{
    uint32_t mode;
    uint32_t slot;
    float threshold;
    bool isFloat;
};

struct Setup
{
    Setup()
        : builder(EightStates())
    {
        constant = builder.Build(allocator);
        if (constant == nullptr)
        {
            std::abort();
        }
        machine = constant->m_StateMachineArray[0].Get();
        values = CreateValueArray(*constant->m_Values, allocator);
        triggers.assign(constant->m_Values->GetCount(), 0);
        for (uint32_t i = 0; i < builder.GetClipCount(); ++i)
        {
            ClipMuscleConstant* clip = CreateClipMuscleConstant(allocator);
            clip->m_StopTime = 1.0f + 0.1f * float(i);
            clips.push_back(clip);
        }
        table = BlendTreeClipTable{clips.data(), sizeof(const ClipMuscleConstant*), uint32_t(clips.size())};
        for (int m = 0; m < kMachines; ++m)
        {
            memories.push_back(CreateStateMachineMemory(*machine, allocator));
            outputs.push_back(CreateStateMachineOutput(*machine, builder.GetClipCount(), allocator));
            StateMachineWorkspace* workspace = CreateStateMachineWorkspace(*machine, builder.GetClipCount(), allocator);
            workspace->m_Values = constant->m_Values.Get();
            workspace->m_TriggerFlags = triggers.data();
            workspaces.push_back(workspace);
        }
        // The flat table: per state, its 3 transitions' 2 conditions.
        for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
        {
            for (const OffsetPtr<TransitionConstant>& transition : state->m_TransitionConstantArray)
            {
                for (const OffsetPtr<ConditionConstant>& c : transition->m_ConditionConstantArray)
                {
                    const int32_t at = FindValueIndex(constant->m_Values.Get(), c->m_EventID);
                    const ValueConstant& entry = constant->m_Values->m_ValueArray[uint32_t(at)];
                    flat.push_back(
                        {c->m_ConditionMode, entry.m_Index, c->m_EventThreshold, entry.m_Type == kValueTypeFloat});
                }
            }
        }
        input.m_Values = values;
        input.m_MotionSetWeights = &weight;
        input.m_DeltaTime = 1.0f / 60.0f;
    }

    void Move(int64_t frame)
    {
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        {
            values->m_FloatValues[i] = std::sin(float(frame) * 0.05f + float(i));
        }
        for (uint32_t i = 0; i < values->m_BoolCount; ++i)
        {
            values->m_BoolValues[i] = ((frame + i) % 7) == 0;
        }
    }

    memory::ChainedAllocator allocator{1 << 16};
    ControllerConstantBuilder builder;
    ControllerConstant* constant = nullptr;
    const StateMachineConstant* machine = nullptr;
    ValueArray* values = nullptr;
    std::vector<uint8_t> triggers;
    std::vector<const ClipMuscleConstant*> clips;
    BlendTreeClipTable table;
    std::vector<StateMachineMemory*> memories;
    std::vector<StateMachineOutput*> outputs;
    std::vector<StateMachineWorkspace*> workspaces;
    std::vector<Condition> flat;
    std::vector<PlayRequest> requests = std::vector<PlayRequest>(kMachines);
    StateMachineInput input;
    float weight = 1.0f;
};

void BM_StateMachineStep(benchmark::State& state)
{
    Setup setup;
    int64_t frame = 0;
    for (auto _ : state)
    {
        setup.Move(frame++);
        for (int m = 0; m < kMachines; ++m)
        {
            setup.input.m_PlayRequest = &setup.requests[size_t(m)];
            StateMachineStep(*setup.machine, setup.input, *setup.outputs[size_t(m)], *setup.memories[size_t(m)],
                             *setup.workspaces[size_t(m)], setup.table);
        }
        benchmark::DoNotOptimize(setup.memories[0]->m_CurrentStateIndex);
    }
    state.SetItemsProcessed(state.iterations() * kMachines);
}

void BM_FlatConditionLoop(benchmark::State& state)
{
    Setup setup;
    std::vector<uint32_t> current(kMachines, 0);
    int64_t frame = 0;
    for (auto _ : state)
    {
        setup.Move(frame++);
        const ValueArray& values = *setup.values;
        for (int m = 0; m < kMachines; ++m)
        {
            const Condition* conditions = setup.flat.data() + current[size_t(m)] * 6;
            for (int t = 0; t < 3; ++t)
            {
                bool passed = true;
                for (int k = 0; k < 2 && passed; ++k)
                {
                    const Condition& c = conditions[t * 2 + k];
                    passed = c.isFloat ? values.m_FloatValues[c.slot] > c.threshold : values.m_BoolValues[c.slot];
                }
                if (passed)
                {
                    current[size_t(m)] = (current[size_t(m)] + uint32_t(t) + 1) % kStates;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(current.data());
    }
    state.SetItemsProcessed(state.iterations() * kMachines);
}

BENCHMARK(BM_StateMachineStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatConditionLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
