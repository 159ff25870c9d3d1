#pragma once

#include "Runtime/Animation/BlendTreeConstant.h"
#include "Runtime/Animation/kinovo/Allocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ClipMuscleConstant;
struct ValueArray;
struct ValueArrayConstant;

// Blend-tree weights: a tree's parameters turned into the weighted list of its leaf clips and the
// tree's duration. The records are made once and sized for the trees they serve; evaluation
// allocates nothing and reads only inside the arrays of a validated constant.
namespace kinovo
{
// The parameter layout and the current values; the owner sets both before each evaluation.
struct BlendTreeInput
{
    const ValueArrayConstant* m_Values = nullptr;
    const ValueArray* m_ValueArray = nullptr;
};

struct BlendTreeLeafOutput
{
    float m_Weight = 0.0f;
    // The leaf's clip id; -1 marks the end of the used entries.
    int32_t m_ClipID = 0;
    float m_Speed = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct BlendTreeOutput
{
    BlendTreeLeafOutput* m_Entries = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0.0f;
};

// Arrays of one length, chosen by the owner: at least the node count of the largest tree served
// (and so its largest child count). Null arrays when the length is 0.
struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    // Handed to the freeform kernels, which do not write it.
    uint32_t* m_NeighborScratch = nullptr;
    // Two floats per child.
    float (*m_PairScratch)[2] = nullptr;
    uint32_t m_Count = 0;
};

// The animator's table of bound clips as the weights read it: entry i's first member is its
// ClipMuscleConstant pointer (null for a clip without one), entries `stride` bytes apart. An index
// past the table reads as a clip without constant.
struct BlendTreeClipTable
{
    const void* entries = nullptr;
    size_t stride = sizeof(void*);
    uint32_t count = 0;

    // Inline: every state of every step reads its clips through it.
    const ClipMuscleConstant* Get(uint32_t index) const
    {
        if (entries == nullptr || index >= count)
        {
            return nullptr;
        }
        const ClipMuscleConstant* clip = nullptr;
        std::memcpy(&clip, static_cast<const uint8_t*>(entries) + size_t(index) * stride, sizeof(clip));
        return clip;
    }
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
// `capacity` entries, each weight 0, clip 0, speed 1, no mirror, offset 0; null when the
// allocator has no room.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// The most leaves that can carry weight at once (two neighbours of a 1D node, all children of the
// other kinds), never more than the tree's leaf nodes; 0 without nodes.
uint32_t GetMaxActiveLeafCount(const BlendTreeConstant& tree);

// Fills the output: the leaves of weight above 0 in node order, then entries of clip id -1, and the
// duration. Leaf j (counting every leaf, weightless ones too) reads clip table entry leafBase + j.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips, uint32_t leafBase);

// Whether the tree is a 1D root over clip leaves alone: nodes 1 to n the root's n children in order,
// one threshold each. EvaluateBlendTree then weighs leaf j by the root's child weight j.
bool IsClipLeaves1D(const BlendTreeConstant& tree);
// For such a tree, one weight per child as EvaluateBlendTree weighs its leaf: all 0 when the
// parameter is missing or not finite.
void ClipLeaves1DWeights(const BlendTreeConstant& tree, const BlendTreeInput& input, float* weights);

// One weight per child of a node of type 0 to 3 into `weights`; other types write nothing.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x,
                              float y);

void Blend1DWeights(const Blend1dDataConstant& data, float x, float* weights);
void Blend2DSimpleDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* weights);
void Blend2DFreeformDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* weights,
                                       const uint32_t* neighborScratch, float (*pairScratch)[2]);
// The weight child i keeps against neighbour j, from the pair scratch the directional kernel
// filled.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, uint32_t i, uint32_t j, float x, float y,
                                    const float (*pairScratch)[2]);
void Blend2DFreeformCartesianWeights(const Blend2dDataConstant& data, float x, float y, float* weights,
                                     const uint32_t* neighborScratch, float (*pairScratch)[2]);
} // namespace kinovo
