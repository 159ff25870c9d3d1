#pragma once

#include <cstdint>

struct ControllerConstant;

// The invariants the state-machine step and the blend-tree weights rely on: every index they
// follow lies inside the array it indexes. A constant from outside data is checked once after
// its read; evaluation then never checks again.
enum class ControllerConstantRule
{
    kValid,
    // A layer's state machine is below the state-machine count, or the layer has none.
    kLayerStateMachineIndex,
    // A layer's motion set is below its state machine's motion-set count.
    kLayerMotionSetIndex,
    // A state machine has no more motion sets than the controller has layers (one for its owner and
    // one per synchronised layer), so the records sized by it stay within the data's bounds.
    kMotionSetCount,
    // A state machine with states starts in one of them.
    kDefaultState,
    // Both per-motion-set arrays of every state are as long as its machine's motion-set count.
    kStateMotionSetArrays,
    // A state's blend-tree index names one of its trees, or is -1.
    kBlendTreeIndex,
    // A transition's or selector transition's destination is a state, a selector or none.
    kDestination,
    // Every parameter's kind has a default-values array, and its index lies inside it.
    kParameterIndex,
    // A tree has a root, every child comes after its parent inside the node array, and no node has
    // as many children as the tree has nodes.
    kBlendTreeNodes,
    // An inner node of a known blend type has its data record, with one entry per child in each
    // per-child array.
    kBlendTreeChildArrays,
    // A 2D node's pair arrays hold the child count squared.
    kBlendTreePairArrays,
    // A 2D node's neighbour entries are below its child count.
    kBlendTreeNeighbors,
    // Every leaf's clip is in its state's clip ids for that motion set, and a tree has no more
    // leaves than those ids.
    kLeafClipID,
    // A motion's clip ids start at m_IndexOffset and all lie within the controller's clips.
    kLeafIndexOffset,
    // Every number the step and the weights compute with (speeds, offsets, exit times, durations,
    // thresholds, positions and pair values) is finite, so no time or weight becomes NaN.
    kFiniteNumbers,
};

// The first broken rule, or kValid. `clipCount` is the length of the controller's clip list.
ControllerConstantRule ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount);

// A short text naming the rule, for reports.
const char* GetControllerConstantRuleName(ControllerConstantRule rule);
