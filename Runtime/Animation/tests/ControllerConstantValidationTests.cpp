// The validation of controller constants: each rule broken once in an otherwise valid constant,
// and what the builder makes always passes.
#include "Runtime/Animation/ControllerConstantValidation.h"
#include "Runtime/Animation/tests/ControllerConstantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ControllerTest
{
using kinovo::memory::ChainedAllocator;
using Rule = ControllerConstantRule;

// The edits reach into the constant through references, so a break made with these helpers changes
// the very constant that is validated next. Only machine 0 is reached this way; a case about
// machine 1 goes through m_StateMachineArray itself.
StateMachineConstant& Machine(ControllerConstant& c)
{
    return *c.m_StateMachineArray[0];
}

StateConstant& State(ControllerConstant& c, uint32_t index)
{
    return *Machine(c).m_StateConstantArray[index];
}

// The tree argument is a position in the state's own m_BlendTreeConstantArray, not a motion set.
// Motion sets reach a tree through m_BlendTreeConstantIndexArray, where -1 is still accepted and
// -2 is not.
BlendTreeNodeConstant& Node(ControllerConstant& c, uint32_t state, uint32_t tree, uint32_t node)
{
    return *State(c, state).m_BlendTreeConstantArray[tree]->m_NodeArray[node];
}

TEST(ControllerConstantValidation, EachBrokenRuleIsNamed)
{
    struct Case
    {
        const char* what;
        std::function<void(ControllerConstant&)> breakIt;
        Rule rule;
    };

    // The literals lean on the shape of SampleDescription. It has two machines, so layer index 2
    // is the first one refused. Changing the sample can turn a break into a valid value or make a
    // lambda index an element that is not there. Cases that shorten an array lower only its size
    // field and leave the elements in place.
    const Case cases[] = {
        {"layer state machine past the machines",
         [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 2; }, Rule::kLayerStateMachineIndex},
        {"layer motion set past the machine's",
         [](ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; },
         Rule::kLayerMotionSetIndex},
        {"more motion sets than layers", [](ControllerConstant& c) { c.m_StateMachineArray[1]->m_MotionSetCount = 4; },
         Rule::kMotionSetCount},
        {"default state past the states", [](ControllerConstant& c) { Machine(c).m_DefaultState = 4; },
         Rule::kDefaultState},
        {"a state of fewer motion sets than its machine",
         [](ControllerConstant& c) { State(c, 0).m_MotionSetCount = 1; }, Rule::kStateMotionSetArrays},
        {"a state whose unequal stored counts were refused",
         [](ControllerConstant& c)
         {
             // Count and arrays are emptied together, so the state agrees with itself. What is
             // left to refuse is a state without motion sets in a machine that has some.
             State(c, 3).m_MotionSetCount = 0;
             State(c, 3).m_BlendTreeConstantIndexArray.Set(nullptr);
             State(c, 3).m_LeafInfoArray.Set(nullptr);
         },
         Rule::kStateMotionSetArrays},
        {"blend tree index past the trees",
         [](ControllerConstant& c) { State(c, 0).m_BlendTreeConstantIndexArray[0] = 1; }, Rule::kBlendTreeIndex},
        {"blend tree index below -1", [](ControllerConstant& c) { State(c, 3).m_BlendTreeConstantIndexArray[1] = -2; },
         Rule::kBlendTreeIndex},
        {"transition to a state past the states",
         [](ControllerConstant& c) { State(c, 0).m_TransitionConstantArray[0]->m_DestinationState = 4; },
         Rule::kDestination},
        {"any-state transition to a selector past the selectors",
         [](ControllerConstant& c) { Machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30002; },
         Rule::kDestination},
        {"selector transition to a state past the states",
         [](ControllerConstant& c)
         { Machine(c).m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 29999; },
         Rule::kDestination},
        {"parameter index past its kind's values",
         [](ControllerConstant& c) { c.m_Values->m_ValueArray[0].m_Index = 5; }, Rule::kParameterIndex},
        {"parameter of no kind", [](ControllerConstant& c) { c.m_Values->m_ValueArray[6].m_Type = 2; },
         Rule::kParameterIndex},
        {"a child before its parent", [](ControllerConstant& c) { Node(c, 1, 0, 3).m_ChildIndices[0] = 2; },
         Rule::kBlendTreeNodes},
        {"a child past the nodes", [](ControllerConstant& c) { Node(c, 1, 0, 0).m_ChildIndices[2] = 8; },
         Rule::kBlendTreeNodes},
        {"a tree without nodes",
         [](ControllerConstant& c) { State(c, 0).m_BlendTreeConstantArray[0]->m_NodeArray.size = 0; },
         Rule::kBlendTreeNodes},
        {"thresholds fewer than the children",
         [](ControllerConstant& c) { Node(c, 1, 0, 0).m_Blend1dData->m_ChildThresholdArray.size = 2; },
         Rule::kBlendTreeChildArrays},
        {"direct ids fewer than the children",
         [](ControllerConstant& c) { Node(c, 3, 0, 0).m_BlendDirectData->m_ChildBlendEventIDArray.size = 1; },
         Rule::kBlendTreeChildArrays},
        {"pair vectors fewer than the children squared",
         [](ControllerConstant& c) { Node(c, 2, 0, 0).m_Blend2dData->m_ChildPairVectorArray.size = 8; },
         Rule::kBlendTreePairArrays},
        {"a neighbour past the children",
         [](ControllerConstant& c)
         { Node(c, 2, 1, 0).m_Blend2dData->m_ChildNeighborListArray[0].m_NeighborArray[0] = 3; },
         Rule::kBlendTreeNeighbors},
        {"a leaf whose clip is not among the state's", [](ControllerConstant& c) { Node(c, 1, 0, 5).m_ClipID = 999; },
         Rule::kLeafClipID},
        {"clip ids past the controller's clips",
         [](ControllerConstant& c) { State(c, 3).m_LeafInfoArray[0].m_IndexOffset = 15; }, Rule::kLeafIndexOffset},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case builds its own constant in its own allocator, so one case's damage can't reach
        // the next.
        ChainedAllocator allocator(4096);
        ControllerConstantBuilder builder(SampleDescription());
        ControllerConstant* constant = BuildConstant(builder, allocator);
        ASSERT_NE(constant, nullptr);
        // The leaf offset case depends on this number: offset 15 leaves room for one id out of 16,
        // so a leaf set of two clips would end at 17.
        ASSERT_EQ(builder.GetClipCount(), 16u);
        // The constant has to pass before it is broken. Otherwise a rule that failed from the
        // start would be credited to the break.
        ASSERT_EQ(ValidateControllerConstant(*constant, builder.GetClipCount()), Rule::kValid);
        c.breakIt(*constant);
        // Validation returns a single rule, so a break must not also trip a different rule that is
        // found first.
        const Rule rule = ValidateControllerConstant(*constant, builder.GetClipCount());
        EXPECT_EQ(rule, c.rule) << GetControllerConstantRuleName(rule);
        EXPECT_STRNE(GetControllerConstantRuleName(rule), "valid");
    }
}

TEST(ControllerConstantValidation, BuiltConstantsPass)
{
    Description oneClip;
    oneClip.layers.resize(1);
    Description::StateMachine machine;
    Description::State state;
    state.name = "Only";
    state.motions = {Motion::Clip(5)};
    machine.states = {state};
    oneClip.stateMachines = {machine};

    // With no states, no default state index can be in range, yet such a machine has to pass.
    Description noStates;
    noStates.layers.resize(1);
    noStates.stateMachines.resize(1);

    const std::pair<const char*, Description> descriptions[] = {
        {"sample", SampleDescription()},
        {"empty", Description()},
        {"a machine of no states", noStates},
        {"one clip", oneClip},
    };
    for (const auto& [what, description] : descriptions)
    {
        SCOPED_TRACE(what);
        ChainedAllocator allocator(4096);
        ControllerConstantBuilder builder(description);
        ControllerConstant* constant = BuildConstant(builder, allocator);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(ValidateControllerConstant(*constant, builder.GetClipCount()), Rule::kValid);
        // The clip count is an upper bound, not an exact match: room for one clip more is still
        // valid, while one fewer cuts off the last clip a leaf refers to. For the one-clip
        // constant, offset 0 plus one clip exceeds a count of 0.
        EXPECT_EQ(ValidateControllerConstant(*constant, builder.GetClipCount() + 1), Rule::kValid);
        // The empty description and the machine without states have no clips, and an unsigned
        // count of 0 can't be lowered by one.
        if (builder.GetClipCount() != 0)
        {
            EXPECT_EQ(ValidateControllerConstant(*constant, builder.GetClipCount() - 1), Rule::kLeafIndexOffset);
        }
    }
}

TEST(ControllerConstantValidation, BuilderRefusesUnknownNames)
{
    Description description = SampleDescription();
    // Only the destination's name changes, so the refusal comes from looking that name up. The
    // builder must return null and name the culprit in its error, not leave a bad index for
    // validation to find.
    description.stateMachines[0].states[0].transitions[0].destination = Destination::State("Nowhere");
    ChainedAllocator allocator(4096);
    ControllerConstantBuilder builder(description);
    EXPECT_EQ(builder.Build(allocator), nullptr);
    EXPECT_NE(builder.GetError().find("Nowhere"), std::string::npos);
}
} // namespace ControllerTest
