// Blend-tree weights: the node kernels on their own, the walk with its leaf list and duration, the
// size query, and the cases the kernels leave open, which give weights in [0, 1] summing to 1.
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/BlendTree.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace ControllerTest
{
namespace
{
using namespace kinovo;
using kinovo::memory::ChainedAllocator;

// The clip table is given a start address, a stride and a count, so `clip` has to stay the first
// member. `other` makes the stride larger than a pointer, so a lookup that ignored it would go
// wrong from the second entry on.
struct ClipEntry
{
    const ClipMuscleConstant* clip;
    int32_t other;
};

// One state playing `motion`, built, with the records to evaluate its tree.
class BlendTreeFixture
{
public:
    // Wraps the motion in one state of one machine on one layer, because the tree is taken out of
    // a built controller constant. The records and clips come from `allocator` and are not
    // destroyed one by one.
    BlendTreeFixture(Motion motion, std::vector<Description::Parameter> parameters)
    {
        Description d;
        d.parameters = std::move(parameters);
        d.layers.resize(1);
        Description::StateMachine machine;
        Description::State state;
        state.name = "S";
        state.motions = {std::move(motion)};
        machine.states = {state};
        d.stateMachines = {machine};
        builder = std::make_unique<ControllerConstantBuilder>(d);
        constant = builder->Build(allocator);
        EXPECT_NE(constant, nullptr) << builder->GetError();
        tree = constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0].Get();
        values = CreateValueArray(*constant->m_Values, allocator);
        input = CreateBlendTreeInput(allocator);
        input->m_Values = constant->m_Values.Get();
        input->m_ValueArray = values;
        // One entry more than the tree can use at once leaves room for the end mark: a 1D node of
        // five children needs 2 + 1 = 3.
        output = CreateBlendTreeOutput(GetMaxActiveLeafCount(*tree) + 1, allocator);
        workspace = CreateBlendTreeWorkspace(tree->m_NodeArray.size, allocator);
        // One table entry per clip, in the builder's order. Each lasts 2 seconds, so leaves whose
        // weights sum to 1 give a duration of 2.
        for (uint32_t i = 0; i < builder->GetClipCount(); ++i)
        {
            ClipMuscleConstant* clip = CreateClipMuscleConstant(allocator);
            clip->m_StopTime = 2.0f;
            clips.push_back({clip, 0});
        }
    }

    // A name the built value table lacks fails the assertion and returns with nothing written,
    // while the calling test goes on.
    void Set(const char* name, float value)
    {
        const int32_t at = FindValueIndex(constant->m_Values.Get(), ControllerConstantBuilder::HashName(name));
        ASSERT_GE(at, 0);
        // `at` is the parameter's place among all values; m_Index is its place in the float array,
        // so both steps are needed.
        values->m_FloatValues[constant->m_Values->m_ValueArray[uint32_t(at)].m_Index] = value;
    }

    // The weights of the leaves in entry order, up to the end mark.
    std::vector<float> Evaluate(uint32_t leafBase = 0)
    {
        EvaluateBlendTree(*tree, *input, *output, *workspace, Table(), leafBase);
        std::vector<float> weights;
        // The capacity is tested first, so a list filled to its end without a mark is not read
        // past its last entry.
        for (uint32_t k = 0; k < output->m_Capacity && output->m_Entries[k].m_ClipID != -1; ++k)
        {
            weights.push_back(output->m_Entries[k].m_Weight);
        }
        return weights;
    }

    BlendTreeClipTable Table() const
    {
        // Points into `clips` as it stands, so a table must not be kept while the vector grows.
        // Evaluate() makes a new one for each call.
        return BlendTreeClipTable{clips.data(), sizeof(ClipEntry), uint32_t(clips.size())};
    }

    BlendTreeNodeConstant& Node(uint32_t index) { return *tree->m_NodeArray[index]; }

    // Declared first so that it is destroyed last: the raw pointers below refer to storage taken
    // from it.
    ChainedAllocator allocator{4096};
    std::unique_ptr<ControllerConstantBuilder> builder;
    ControllerConstant* constant = nullptr;
    BlendTreeConstant* tree = nullptr;
    ValueArray* values = nullptr;
    BlendTreeInput* input = nullptr;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;
    std::vector<ClipEntry> clips;
};

Description::Parameter Float(const char* name)
{
    return Description::Parameter{name, kValueTypeFloat};
}

Motion Blend1D(std::vector<float> thresholds)
{
    std::vector<Description::BlendChild> children;
    for (size_t i = 0; i < thresholds.size(); ++i)
    {
        // IDs start at 1, so child i plays clip i + 1, and no ID in the output can be mistaken for
        // the 0 of an unwritten entry.
        children.push_back(Child(Motion::Clip(uint32_t(i + 1)), thresholds[i]));
    }
    return Motion::Blend(kBlendTreeSimple1D, "X", "", children);
}

Motion Blend2D(uint32_t type, std::vector<Vector2f> positions)
{
    std::vector<Description::BlendChild> children;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        children.push_back(Child(Motion::Clip(uint32_t(i + 1)), 0.0f, positions[i]));
    }
    return Motion::Blend(type, "X", "Y", children);
}

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "child " << i;
    }
}

// Runs the root node's kernel alone on the point given, so Set() plays no part. Zero weights stay
// in the result, unlike in Evaluate().
std::vector<float> ChildWeights(BlendTreeFixture& f, float x, float y = 0.0f)
{
    const BlendTreeNodeConstant& root = f.Node(0);
    // No weight can be -7, so a child the kernel leaves unwritten shows up in the comparison
    // instead of passing as 0.
    std::vector<float> weights(root.m_ChildIndices.size, -7.0f);
    ComputeBlendChildWeights(root, *f.workspace, weights.data(), x, y);
    return weights;
}

TEST(BlendTreeWeights, OneDimensionalThresholds)
{
    struct Case
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> weights;
    };

    // Between two thresholds the weight is shared by distance: 0.25 is halfway from 0 to 0.5 and
    // gives 0.5 each. Outside the range the end child takes all. Coming from below, the first of
    // two equal thresholds is the neighbour, so 0.25 weighs child 1 and not child 2.
    const Case cases[] = {
        {{0, 0.5f, 1}, 0.25f, {0.5f, 0.5f, 0}},
        {{0, 0.5f, 1}, -3.0f, {1, 0, 0}},
        {{0, 0.5f, 1}, 0.5f, {0, 1, 0}},
        {{0, 0.5f, 1}, 7.0f, {0, 0, 1}},
        // Equal thresholds: the last of them takes the weight.
        {{0, 0.5f, 0.5f, 1}, 0.5f, {0, 0, 1, 0}},
        {{0, 0.5f, 0.5f, 1}, 0.25f, {0.5f, 0.5f, 0, 0}},
        {{2, 2}, 2.0f, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        BlendTreeFixture f(Blend1D(c.thresholds), {Float("X")});
        ExpectWeights(ChildWeights(f, c.x), c.weights);
    }
}

TEST(BlendTreeWeights, SimpleDirectional)
{
    struct Case
    {
        std::vector<Vector2f> positions;
        Vector2f input;
        std::vector<float> weights;
    };

    const std::vector<Vector2f> star = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // In the star, (0.25, 0.25) gives each neighbouring direction 0.25 and the centre the
    // remaining 0.5. (2, 2) goes beyond the children, so the two directions are scaled down to 0.5
    // each and the centre gets nothing. At (0, 0) the first of two centre children takes all, and
    // with no centre child the weight is shared evenly.
    const Case cases[] = {
        {star, {0.25f, 0.25f}, {0.5f, 0.25f, 0.25f, 0, 0}},
        {star, {2, 2}, {0, 0.5f, 0.5f, 0, 0}},
        {star, {1, 0}, {0, 1, 0, 0, 0}},
        {star, {0, 0}, {1, 0, 0, 0, 0}},
        {{{1, 0}, {0, 0}, {0, 0}}, {0.5f, 0.5f}, {0, 0, 0}},
        {{{1, 0}, {0, 0}, {0, 0}}, {0, 0}, {0, 1, 0}},
        {{{1, 0}, {0, 1}}, {0, 0}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.input.x << ", " << c.input.y);
        BlendTreeFixture f(Blend2D(kBlendTreeSimpleDirectional2D, c.positions), {Float("X"), Float("Y")});
        ExpectWeights(ChildWeights(f, c.input.x, c.input.y), c.weights);
    }
}

TEST(BlendTreeWeights, DirectDividesOnlyAboveOne)
{
    struct Case
    {
        std::vector<float> values;
        std::vector<float> weights;
    };

    // The negative value counts in the sum: 0.6 + 0.9 - 0.5 is 1, not above 1, so nothing is
    // divided. Without it the sum of 1.5 would give 0.4 and 0.6. The third leaf has no positive
    // weight and so no output entry.
    const Case cases[] = {
        {{0.6f, 0.9f, -0.5f}, {0.6f, 0.9f}},
        {{1, 1, 0}, {0.5f, 0.5f}},
        {{0.5f, 0.25f, 0}, {0.5f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        Motion direct = Motion::Blend(kBlendTreeDirect, "", "",
                                      {Child(Motion::Clip(1), 0, {}, "A"), Child(Motion::Clip(2), 0, {}, "B"),
                                       Child(Motion::Clip(3), 0, {}, "C")});
        direct.normalizedBlendValues = true;
        BlendTreeFixture f(direct, {Float("A"), Float("B"), Float("C")});
        f.Set("A", c.values[0]);
        f.Set("B", c.values[1]);
        f.Set("C", c.values[2]);
        ExpectWeights(f.Evaluate(), c.weights);
    }
}

TEST(BlendTreeWeights, WalkNumbersEveryLeafAndWeighsTheDuration)
{
    // Children 1 and 3 of a 1D node are nested 1D nodes; leaf numbers count weightless leaves.
    Motion inner = Blend1D({0, 1});
    Motion root = Motion::Blend(kBlendTreeSimple1D, "X", "",
                                {Child(Motion::Clip(10), 0), Child(inner, 1), Child(Motion::Clip(20, 0.0f), 2)});
    BlendTreeFixture f(root, {Float("X")});
    ASSERT_EQ(f.builder->GetClipCount(), 4u);
    // Leaves in node order: 10, 20, then inner's 1 and 2. Clip 2 is leaf 3 and reads entry 3.
    ClipMuscleConstant* longer = CreateClipMuscleConstant(f.allocator);
    longer->m_StopTime = 4.0f;
    f.clips[3].clip = longer;
    f.Set("X", 1.5f); // half on leaf 20, half on inner, which clamps X to 1: all on its clip 2
    ExpectWeights(f.Evaluate(), {0.5f, 0.5f});
    EXPECT_EQ(f.output->m_Entries[0].m_ClipID, 20);
    EXPECT_EQ(f.output->m_Entries[0].m_Speed, 1.0f) << "factor 0";
    EXPECT_EQ(f.output->m_Entries[1].m_ClipID, 2);
    EXPECT_EQ(f.output->m_Entries[2].m_ClipID, -1);
    // Leaf 20 adds nothing (factor 0); clip 2 adds its 4 seconds times 0.5.
    EXPECT_FLOAT_EQ(f.output->m_Duration, 2.0f);
    // From a later leaf base every leaf reads one entry on: clip 2 then has no entry.
    f.Evaluate(1);
    // Clip 2 now asks for entry 3 + 1 = 4 of a table with entries 0 to 3. There are still weighted
    // leaves, so the result is 0 and not the 1 that a tree without weight gives.
    EXPECT_FLOAT_EQ(f.output->m_Duration, 0.0f);

    struct Case
    {
        const char* what;
        float a;
        float b;
        float duration;
    };

    // With clips of 2 seconds, 0.25 and 0.25 add up to 1 second, and dividing by the total weight
    // of 0.5 gives 2. With no weight there is nothing to divide by, and the duration is 1.
    const Case cases[] = {
        {"no weight", 0.0f, 0.0f, 1.0f},
        {"weights summing to 0.5 double the duration", 0.25f, 0.25f, 2.0f},
        {"weights of 1", 0.5f, 0.5f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlendTreeFixture direct(Motion::Blend(kBlendTreeDirect, "", "",
                                              {Child(Motion::Clip(1), 0, {}, "A"), Child(Motion::Clip(2), 0, {}, "B")}),
                                {Float("A"), Float("B")});
        direct.Set("A", c.a);
        direct.Set("B", c.b);
        direct.Evaluate();
        EXPECT_FLOAT_EQ(direct.output->m_Duration, c.duration);
    }
}

TEST(BlendTreeWeights, MaxActiveLeafCount)
{
    // A 1D node weighs at most two neighbouring children however many it has, while a 2D node can
    // weigh all of them. A tree without nodes gives 0.
    BlendTreeFixture oneD(Blend1D({0, 1, 2, 3, 4}), {Float("X")});
    EXPECT_EQ(GetMaxActiveLeafCount(*oneD.tree), 2u);
    BlendTreeFixture twoD(Blend2D(kBlendTreeFreeformCartesian2D, {{0, 0}, {1, 0}, {0, 1}}), {Float("X"), Float("Y")});
    EXPECT_EQ(GetMaxActiveLeafCount(*twoD.tree), 3u);
    BlendTreeFixture clip(Motion::Clip(4), {});
    EXPECT_EQ(GetMaxActiveLeafCount(*clip.tree), 1u);
    BlendTreeConstant empty;
    EXPECT_EQ(GetMaxActiveLeafCount(empty), 0u);
}

TEST(BlendTreeWeights, OpenCasesGiveDefinedWeights)
{
    // A missing parameter gives the children 0, not what an earlier node left.
    BlendTreeFixture missing(Blend1D({0, 1}), {Float("X")});
    missing.input->m_Values = nullptr;
    // Stale values are planted where the children's weights go: if the node were passed over
    // without writing them, both leaves would come out at 0.7.
    std::fill(missing.workspace->m_ChildWeights, missing.workspace->m_ChildWeights + 2, 0.7f);
    EXPECT_TRUE(missing.Evaluate().empty());
    EXPECT_EQ(missing.output->m_Duration, 1.0f);

    BlendTreeFixture unknown(Blend1D({0, 1}), {Float("X")});
    unknown.Node(0).m_BlendType = 9;
    EXPECT_TRUE(unknown.Evaluate().empty());

    // A cartesian node whose weights are all 0 shares them out evenly. Two children at one place
    // cut each other to 0.
    BlendTreeFixture cartesian(Blend2D(kBlendTreeFreeformCartesian2D, {{0, 0}, {0, 0}}), {Float("X"), Float("Y")});
    // The pair arrays hold 2 x 2 values for two children, so 1 and 2 pair one child with the
    // other, while 0 and 3 pair a child with itself.
    cartesian.Node(0).m_Blend2dData->m_ChildPairAvgMagInvArray[1] = 10.0f;
    cartesian.Node(0).m_Blend2dData->m_ChildPairAvgMagInvArray[2] = 10.0f;
    cartesian.Node(0).m_Blend2dData->m_ChildPairVectorArray[1] = Vector2f(1, 0);
    cartesian.Node(0).m_Blend2dData->m_ChildPairVectorArray[2] = Vector2f(1, 0);
    cartesian.Set("X", 5.0f);
    ExpectWeights(ChildWeights(cartesian, 5.0f, 5.0f), {0.5f, 0.5f});
}

TEST(BlendTreeWeights, FreeformWeightsInsideTheHullSumToOne)
{
    const std::vector<Vector2f> positions = {{0, 0}, {1, 0}, {0.7f, 0.7f}, {0, 1}, {-1, 0}, {0, -1}, {0.5f, -0.5f}};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-0.7f, 0.7f);
    for (uint32_t type : {uint32_t(kBlendTreeFreeformDirectional2D), uint32_t(kBlendTreeFreeformCartesian2D)})
    {
        SCOPED_TRACE(type);
        BlendTreeFixture f(Blend2D(type, positions), {Float("X"), Float("Y")});
        for (int i = 0; i < 1000; ++i)
        {
            // Both coordinates end up within 0.49 of 0, so |x| + |y| is at most 0.98 and the point
            // lies inside the diamond of the four children on the axes. A point outside the hull
            // would not be covered by this test.
            const float x = coordinate(random) * 0.7f;
            const float y = coordinate(random) * 0.7f;
            const std::vector<float> weights = ChildWeights(f, x, y);
            float sum = 0.0f;
            for (float w : weights)
            {
                ASSERT_TRUE(w >= 0.0f && w <= 1.0f) << x << ", " << y << ": " << w;
                sum += w;
            }
            ASSERT_NEAR(sum, 1.0f, 1e-5f) << x << ", " << y;
        }
    }
}

TEST(BlendTreeWeights, RecordsHoldTheirDefaults)
{
    ChainedAllocator allocator(4096);
    BlendTreeOutput* output = CreateBlendTreeOutput(3, allocator);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->m_Capacity, 3u);
    EXPECT_EQ(output->m_Entries[2].m_Speed, 1.0f);
    // A new entry holds clip ID 0 and not the end mark -1, so the list means nothing until an
    // evaluation has filled it.
    EXPECT_EQ(output->m_Entries[2].m_ClipID, 0);
    BlendTreeOutput* none = CreateBlendTreeOutput(0, allocator);
    EXPECT_EQ(none->m_Entries, nullptr);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(4, allocator);
    EXPECT_EQ(workspace->m_PairScratch[3][1], 0.0f);
    BlendTreeWorkspace* empty = CreateBlendTreeWorkspace(0, allocator);
    EXPECT_EQ(empty->m_NodeWeights, nullptr);
    // Nothing is checked afterwards: the calls just have to return when given null.
    DestroyBlendTreeOutput(nullptr, allocator);
    DestroyBlendTreeWorkspace(nullptr, allocator);
    DestroyBlendTreeInput(nullptr, allocator);
}
} // namespace
} // namespace ControllerTest
