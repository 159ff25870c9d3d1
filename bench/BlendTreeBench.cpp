// EvaluateBlendTree of a 1D root over 3 children, each a 2D freeform directional node of 8 leaves,
// 1,000 evaluations with the parameters moving along a spiral, against a plain loop that calls the
// same node kernels directly and multiplies the weights down by hand into a fixed leaf array. What
// the walk adds is its leaf list, clip-table look-ups and duration. Neither allocates.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/BlendTree.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace kinovo;
using Description = ControllerDescription;
using Motion = ControllerDescription::Motion;

// Both benchmarks run this many evaluations per iteration and report it through SetItemsProcessed,
// so their items-per-second figures compare directly.
constexpr int kEvaluations = 1000;

// Uses the eight consecutive clips from firstClip on. Child 0 takes the centre in place of its own
// angle 0, so no child lies at (1, 0); the other seven sit on the unit circle in steps of about 45
// degrees, child 2 at roughly (0, 1).
Motion Directional(uint32_t firstClip)
{
    std::vector<Description::BlendChild> children;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 0.785398f;
        Description::BlendChild child;
        child.motion = Motion::Clip(firstClip + i);
        child.position = i == 0 ? Vector2f(0, 0) : Vector2f(std::cos(angle), std::sin(angle));
        children.push_back(child);
    }
    return Motion::Blend(kBlendTreeFreeformDirectional2D, "X", "Y", children);
}

struct Setup
{
    // The order matters: the tree is found inside the built constant, and the output and workspace
    // are sized from that tree.
    Setup()
    {
        Description d;
        d.parameters = {{"Speed", kValueTypeFloat}, {"X", kValueTypeFloat}, {"Y", kValueTypeFloat}};
        d.layers.resize(1);
        Description::StateMachine machine;
        Description::State state;
        state.name = "Move";
        std::vector<Description::BlendChild> children(3);
        for (uint32_t c = 0; c < 3; ++c)
        {
            // Each child gets its own block of clips: 1 to 8, 9 to 16 and 17 to 24.
            children[c].motion = Directional(1 + c * 8);
            // Thresholds 0, 1 and 2 span exactly the range that Move gives Speed.
            children[c].threshold = float(c);
        }
        state.motions = {Motion::Blend(kBlendTreeSimple1D, "Speed", "", children)};
        machine.states = {state};
        d.stateMachines = {machine};
        builder = std::make_unique<ControllerConstantBuilder>(d);
        constant = builder->Build(allocator);
        // Everything below dereferences the constant, so a failed build ends the process here.
        if (constant == nullptr)
        {
            std::abort();
        }
        tree = constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0].Get();
        values = CreateValueArray(*constant->m_Values, allocator);
        input = CreateBlendTreeInput(allocator);
        input->m_Values = constant->m_Values.Get();
        // The input points at the same array that Move writes, so new parameters need no further
        // binding before the next evaluation.
        input->m_ValueArray = values;
        output = CreateBlendTreeOutput(GetMaxActiveLeafCount(*tree), allocator);
        workspace = CreateBlendTreeWorkspace(tree->m_NodeArray.size, allocator);
        for (uint32_t i = 0; i < builder->GetClipCount(); ++i)
        {
            clips.push_back(CreateClipMuscleConstant(allocator));
        }
        // The table borrows the vector's storage, so it is filled only after the last push_back; a
        // later growth of clips would leave its pointer dangling.
        table = BlendTreeClipTable{clips.data(), sizeof(ClipMuscleConstant*), uint32_t(clips.size())};
    }

    // Indices 0, 1 and 2 follow the order of d.parameters: Speed, X, Y. Speed swings between 0 and
    // 2 while (X, Y) circles at radius 0.8; step 0 gives 1, 0.8 and 0.
    void Move(int step)
    {
        const float t = float(step) * 0.01f;
        values->m_FloatValues[0] = 1.0f + std::sin(t);
        values->m_FloatValues[1] = 0.8f * std::cos(t * 3.0f);
        values->m_FloatValues[2] = 0.8f * std::sin(t * 3.0f);
    }

    // Declared first, so it is destroyed after the builder and the other members.
    memory::ChainedAllocator allocator{4096};
    std::unique_ptr<ControllerConstantBuilder> builder;
    ControllerConstant* constant = nullptr;
    BlendTreeConstant* tree = nullptr;
    ValueArray* values = nullptr;
    BlendTreeInput* input = nullptr;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;
    std::vector<const ClipMuscleConstant*> clips;
    BlendTreeClipTable table;
};

void BM_EvaluateBlendTree(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state)
    {
        for (int i = 0; i < kEvaluations; ++i)
        {
            setup.Move(i);
            EvaluateBlendTree(*setup.tree, *setup.input, *setup.output, *setup.workspace, setup.table, 0);
            benchmark::DoNotOptimize(setup.output->m_Duration);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

void BM_PlainKernelLoop(benchmark::State& state)
{
    Setup setup;
    const BlendTreeNodeConstant& root = *setup.tree->m_NodeArray[0];
    float rootWeights[3];
    float childWeights[8];
    float leafWeights[24];
    for (auto _ : state)
    {
        for (int i = 0; i < kEvaluations; ++i)
        {
            setup.Move(i);
            // Speed alone decides how the three children share the root's weight.
            Blend1DWeights(*root.m_Blend1dData, setup.values->m_FloatValues[0], rootWeights);
            for (uint32_t c = 0; c < 3; ++c)
            {
                const BlendTreeNodeConstant& node = *setup.tree->m_NodeArray[root.m_ChildIndices[c]];
                // The kernel borrows the scratch buffers of the setup's workspace, so this loop
                // allocates nothing either.
                Blend2DFreeformDirectionalWeights(*node.m_Blend2dData, setup.values->m_FloatValues[1],
                                                  setup.values->m_FloatValues[2], childWeights,
                                                  setup.workspace->m_NeighborScratch, setup.workspace->m_PairScratch);
                for (uint32_t l = 0; l < 8; ++l)
                {
                    // Leaves are stored child by child, so leaf 3 of child 2 lands at 2 * 8 + 3 =
                    // 19. A child with zero root weight is still computed in full.
                    leafWeights[c * 8 + l] = childWeights[l] * rootWeights[c];
                }
            }
            benchmark::DoNotOptimize(leafWeights);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

// With 1,000 evaluations per iteration, the microseconds shown per iteration read as nanoseconds
// per evaluation.
BENCHMARK(BM_EvaluateBlendTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainKernelLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
