/*
 * Turns the current parameter values into a weight for each leaf clip of a blend tree, plus the
 * blended duration. EvaluateBlendTree walks the node array once from the root, reads each inner
 * node's parameters, lets the weight function of its blend type fill the workspace, and multiplies
 * the results down to the children. This needs parents to stand before their children in the
 * array, and a workspace with at least as many entries as the tree has nodes. A tree that is one
 * 1D node over clips can be weighted without the walk.
 */
#include "Runtime/Animation/kinovo/BlendTree.h"

#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace kinovo
{
namespace
{
// The storage is left uninitialised, so the caller has to construct or zero it before reading. A
// count of 0 gives null, the same as a failed allocation.
template <class T>
T* AllocateArray(memory::Allocator& allocator, uint32_t count)
{
    return count == 0 ? nullptr : static_cast<T*>(allocator.Allocate(sizeof(T) * count, 4));
}

bool IsOrigin(const Vector2f& p)
{
    return p.x == 0.0f && p.y == 0.0f;
}

// The float value of a parameter, false when the id is not in the layout, its index lies outside
// the float values (which the layout of these values never gives) or it is not finite.
bool FindParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    const int32_t position = FindValueIndex(input.m_Values, id);
    if (position < 0 || input.m_ValueArray == nullptr)
    {
        return false;
    }
    // The position found is that of the layout entry; the entry's m_Index then gives the slot
    // among the floats.
    const uint32_t index = input.m_Values->m_ValueArray[uint32_t(position)].m_Index;
    if (index >= input.m_ValueArray->m_FloatCount)
    {
        return false;
    }
    value = input.m_ValueArray->m_FloatValues[index];
    // A value that is not a number weighs like a missing one, so no weight becomes one either.
    return std::isfinite(value);
}

float Blend1DChildWeight(const float* t, uint32_t n, uint32_t i, float x)
{
    float b = 0.0f;
    if (x >= t[i])
    {
        if (i == n - 1)
        {
            return 1.0f;
        }
        b = t[i + 1];
        if (b < x)
        {
            return 0.0f;
        }
    }
    else
    {
        if (i == 0)
        {
            return 1.0f;
        }
        b = t[i - 1];
        if (b > x)
        {
            return 0.0f;
        }
    }
    const float span = t[i] - b;
    // Equal thresholds: this child gives way, so the last of them takes the weight.
    return span != 0.0f ? (x - b) / span : 0.0f;
}

// Every weight times 1 / sum; each 1 / n when they sum to 0.
void Normalise(float* weights, uint32_t n)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        sum += weights[i];
    }
    // Written as a negation so that a sum that is not a number also takes the even split.
    const bool fallback = !(sum > 0.0f);
    const float scale = fallback ? 1.0f / float(n) : 1.0f / sum;
    for (uint32_t i = 0; i < n; ++i)
    {
        weights[i] = fallback ? scale : weights[i] * scale;
    }
}

// Marks every entry from `used` on as unused. Entries past the last evaluation's leaves are marked
// already (a leaf's clip id is never -1), so the marking stops at the first marked entry; a new
// output's entries are all walked once.
void EndLeafList(BlendTreeOutput& output, uint32_t used)
{
    for (uint32_t k = used; k < output.m_Capacity && output.m_Entries[k].m_ClipID != -1; ++k)
    {
        output.m_Entries[k].m_ClipID = -1;
    }
}

// Each child reads its own parameter, and the weights need not sum to 1: values 0.25 and 0.5 stay
// as they are, while 3 and 1 become 0.75 and 0.25 if the node normalises.
void DirectWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, float* weights)
{
    const BlendDirectDataConstant& data = *node.m_BlendDirectData;
    const uint32_t n = node.m_ChildIndices.size;
    float sum = 0.0f;
    for (uint32_t c = 0; c < n; ++c)
    {
        const uint32_t id = data.m_ChildBlendEventIDArray[c];
        float value = 0.0f;
        if (id == kBlendTreeNoID || !FindParameter(input, id, value))
        {
            // FindParameter writes the value before testing it, so after a failure it may hold an
            // infinity or NaN and has to be reset.
            value = 0.0f;
        }
        weights[c] = value < 0.0f ? 0.0f : value;
        sum += value;
    }
    if (data.m_NormalizedBlendValues && sum > 1.0f)
    {
        for (uint32_t c = 0; c < n; ++c)
        {
            weights[c] /= sum;
        }
    }
}
} // namespace

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeInput), 8);
    return storage != nullptr ? new (storage) BlendTreeInput() : nullptr;
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
    {
        allocator.Deallocate(input);
    }
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeOutput), 8);
    if (storage == nullptr)
    {
        return nullptr;
    }
    BlendTreeOutput* output = new (storage) BlendTreeOutput();
    if (capacity != 0)
    {
        output->m_Entries = AllocateArray<BlendTreeLeafOutput>(allocator, capacity);
        if (output->m_Entries == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
        for (uint32_t i = 0; i < capacity; ++i)
        {
            // The entries must be constructed because EndLeafList reads m_ClipID from them before
            // any evaluation has written one.
            new (output->m_Entries + i) BlendTreeLeafOutput();
        }
        output->m_Capacity = capacity;
    }
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
    {
        return;
    }
    if (output->m_Entries != nullptr)
    {
        allocator.Deallocate(output->m_Entries);
    }
    allocator.Deallocate(output);
}

// All four arrays share one count, the largest number of nodes a tree may have. That covers the
// per-child arrays too, as long as no node has more children than the tree has nodes.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(BlendTreeWorkspace), 8);
    if (storage == nullptr)
    {
        return nullptr;
    }
    BlendTreeWorkspace* workspace = new (storage) BlendTreeWorkspace();
    if (count == 0)
    {
        return workspace;
    }
    workspace->m_NodeWeights = AllocateArray<float>(allocator, count);
    workspace->m_ChildWeights = AllocateArray<float>(allocator, count);
    workspace->m_NeighborScratch = AllocateArray<uint32_t>(allocator, count);
    workspace->m_PairScratch = static_cast<float(*)[2]>(allocator.Allocate(sizeof(float[2]) * count, 4));
    if (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr ||
        workspace->m_NeighborScratch == nullptr || workspace->m_PairScratch == nullptr)
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    std::memset(workspace->m_NodeWeights, 0, sizeof(float) * count);
    std::memset(workspace->m_ChildWeights, 0, sizeof(float) * count);
    std::memset(workspace->m_NeighborScratch, 0, sizeof(uint32_t) * count);
    std::memset(workspace->m_PairScratch, 0, sizeof(float[2]) * count);
    workspace->m_Count = count;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
    {
        return;
    }
    for (void* array : {static_cast<void*>(workspace->m_NodeWeights), static_cast<void*>(workspace->m_ChildWeights),
                        static_cast<void*>(workspace->m_NeighborScratch), static_cast<void*>(workspace->m_PairScratch)})
    {
        if (array != nullptr)
        {
            allocator.Deallocate(array);
        }
    }
    allocator.Deallocate(workspace);
}

// Leaf counts are added up from the children to the root. A 1D node weights at most two adjacent
// children at once, so it takes the largest sum of neighbours; other types can weight all their
// children and take the full sum. Children with counts 1, 2 and 1 give 3 under a 1D node and 4
// under another type.
uint32_t GetMaxActiveLeafCount(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.size;
    if (nodeCount == 0)
    {
        return 0;
    }
    // Children come after their parents, so counting from the last node up visits each once.
    std::vector<uint64_t> counts(nodeCount, 0);
    uint32_t leaves = 0;
    for (uint32_t m = nodeCount; m-- > 0;)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[m];
        uint64_t count = node.IsLeaf() ? 1 : 0;
        leaves += node.IsLeaf() ? 1 : 0;
        uint64_t previous = 0;
        for (uint32_t c = 0; c < node.m_ChildIndices.size; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            // A child index at or before the parent has no count yet, and one past the end has
            // none at all; both add 0.
            const uint64_t current = child > m && child < nodeCount ? counts[child] : 0;
            if (node.m_BlendType == kBlendTreeSimple1D)
            {
                count = std::max(count, current + previous);
                previous = current;
            }
            else
            {
                count += current;
            }
        }
        // Nodes shared by several parents are counted once per path, so the cap keeps the counts
        // from growing without bound.
        counts[m] = std::min<uint64_t>(count, nodeCount);
    }
    // Each leaf node gives at most one entry.
    return uint32_t(std::min<uint64_t>(counts[0], leaves));
}

void Blend1DWeights(const Blend1dDataConstant& data, float x, float* weights)
{
    const uint32_t n = data.m_ChildThresholdArray.size;
    if (n == 0)
    {
        return;
    }
    const float* t = data.m_ChildThresholdArray.begin();
    // With x held inside the thresholds, an end child gets the whole weight beyond its end: x = 5
    // over 0, 1 and 3 becomes 3, and child 2 gets 1.
    x = std::max(x, t[0]);
    x = std::min(x, t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
    {
        weights[i] = Blend1DChildWeight(t, n, i, x);
    }
}

// True when the tree is a 1D root followed directly by its children, all leaves and in order.
// Child c is then node c + 1, so child weights are leaf weights and no walk over the nodes is
// needed.
bool IsClipLeaves1D(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.size;
    if (nodeCount < 2)
    {
        return false;
    }
    const BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    const uint32_t children = root.m_ChildIndices.size;
    if (root.IsLeaf() || root.m_BlendType != kBlendTreeSimple1D || children + 1 != nodeCount ||
        root.m_Blend1dData.IsNull() || root.m_Blend1dData->m_ChildThresholdArray.size != children)
    {
        return false;
    }
    for (uint32_t c = 0; c < children; ++c)
    {
        if (root.m_ChildIndices[c] != c + 1 || !tree.m_NodeArray[c + 1]->IsLeaf())
        {
            return false;
        }
    }
    return true;
}

// Call only for a tree IsClipLeaves1D accepts, since the 1D data is read without a check here;
// weights needs room for one float per child. A missing parameter gives all 0, as in
// EvaluateBlendTree.
void ClipLeaves1DWeights(const BlendTreeConstant& tree, const BlendTreeInput& input, float* weights)
{
    const BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    float x = 0.0f;
    if (FindParameter(input, root.m_BlendEventID, x))
    {
        Blend1DWeights(*root.m_Blend1dData, x, weights);
        return;
    }
    std::fill_n(weights, root.m_ChildIndices.size, 0.0f);
}

void Blend2DSimpleDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* weights)
{
    const uint32_t n = data.m_ChildPositionArray.size;
    const Vector2f* p = data.m_ChildPositionArray.begin();
    for (uint32_t i = 0; i < n; ++i)
    {
        weights[i] = 0.0f;
    }
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    // The origin has no direction to compare, so it is settled here: the first child at the origin
    // takes all, otherwise every child gets an equal share.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (IsOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            weights[i] = 1.0f / float(n);
        }
        return;
    }
    int64_t centre = -1;
    int64_t sideA = -1;
    int64_t sideB = -1;
    float bestA = -100000.0f;
    float bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (IsOrigin(p[i]))
        {
            if (centre >= 0)
            {
                return;
            }
            centre = i;
            continue;
        }
        const float length = std::sqrt(Dot(p[i], p[i]));
        const Vector2f d(p[i].x / length, p[i].y / length);
        const float dot = d.x * x + d.y * y;
        const float cross = d.x * y - d.y * x;
        // A positive cross product puts the child clockwise of the point; a child exactly in line
        // counts for side B. The dot product with the unit direction grows as the angle shrinks,
        // so its maximum is the nearest child.
        if (cross > 0.0f)
        {
            if (dot > bestA)
            {
                bestA = dot;
                sideA = i;
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            sideB = i;
        }
    }
    float c = 1.0f;
    if (sideA >= 0 && sideB >= 0)
    {
        const Vector2f a = p[sideA];
        const Vector2f b = p[sideB];
        const float det = a.x * b.y - a.y * b.x;
        float wa = (b.y * x - b.x * y) / det;
        float wb = (a.x * y - a.y * x) / det;
        c = 1.0f - wa - wb;
        // The point lies beyond the line through a and b, so the pair is scaled to sum to 1: for
        // (1, 1) between (1, 0) and (0, 1) both go from 1 to 0.5.
        if (c < 0.0f)
        {
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
            c = 0.0f;
        }
        else if (c > 1.0f)
        {
            wa = 0.0f;
            wb = 0.0f;
            c = 1.0f;
        }
        // Opposite children (a zero determinant) carry no pair weight.
        weights[sideA] = std::isfinite(wa) ? wa : 0.0f;
        weights[sideB] = std::isfinite(wb) ? wb : 0.0f;
        if (!std::isfinite(c))
        {
            c = 1.0f;
        }
    }
    if (centre >= 0)
    {
        weights[centre] = c;
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            weights[i] += c / float(n);
        }
    }
}

// Tells how far the point has moved from child i towards child j, in angle and magnitude: 1 at i,
// falling to 0 as the offset along the pair vector reaches the vector's length. With vx = 0, vy =
// 1, s = 0.5 and m = 1 the result is 1 - 0.5 / 1 = 0.5. pairScratch must already hold the entries
// of both children.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, uint32_t i, uint32_t j, float x, float y,
                                    const float (*pairScratch)[2])
{
    const uint32_t n = data.m_ChildPositionArray.size;
    const size_t e = size_t(n) * j + i;
    float vx = data.m_ChildPairVectorArray[e].x;
    const float vy = data.m_ChildPairVectorArray[e].y;
    const float s = data.m_ChildPairAvgMagInvArray[e];
    float a = pairScratch[i][0];
    const float m = pairScratch[i][1];
    // The origin has no angle, so when either child lies there the pair's angle is taken from the
    // other child's angle to the point.
    if (IsOrigin(data.m_ChildPositionArray[i]))
    {
        vx = pairScratch[j][0];
    }
    else if (IsOrigin(data.m_ChildPositionArray[j]))
    {
        vx = a;
    }
    else if (vx == 0.0f || (x == 0.0f && y == 0.0f))
    {
        // For two children in one direction this makes the angle part 0, so the magnitude alone
        // decides.
        a = vx;
    }
    const float lengthSquared = vx * vx + vy * vy;
    // Children at one place bound nothing.
    return lengthSquared > 0.0f ? 1.0f - (vx * a + vy * s * m) / lengthSquared : 1.0f;
}

// The first loop stores each child's signed angle to the point and its magnitude difference; it
// has to finish first, since the pair weight reads the entries of both i and j. Each child then
// keeps the lowest limit its listed neighbours set, and the results are scaled to sum to 1.
void Blend2DFreeformDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* weights,
                                       const uint32_t*, float (*pairScratch)[2])
{
    const uint32_t n = data.m_ChildPositionArray.size;
    if (n == 0)
    {
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.begin();
    const float r = std::sqrt(x * x + y * y);
    const bool atOrigin = x == 0.0f && y == 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        float angle = 0.0f;
        if (!atOrigin && !IsOrigin(p[i]))
        {
            const float cosine = (p[i].x * x + p[i].y * y) / (r * std::sqrt(Dot(p[i], p[i])));
            // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN.
            angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
            if (p[i].x * y - p[i].y * x < 0.0f)
            {
                angle = -angle;
            }
        }
        pairScratch[i][0] = angle;
        pairScratch[i][1] = r - data.m_ChildMagnitudeArray[i];
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // The start value takes the whole part of the angle only.
        float weight = 1.0f - std::trunc(std::fabs(pairScratch[i][0])) / std::numbers::pi_v<float>;
        const MotionNeighborList& neighbors = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbors.m_NeighborArray.size; ++k)
        {
            const float h = FreeformDirectionalPairWeight(data, i, neighbors.m_NeighborArray[k], x, y, pairScratch);
            // Written so that NaN also counts as 0. No later neighbour could raise the weight
            // again, so the loop ends.
            if (!(h > 0.0f))
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
    }
    Normalise(weights, n);
}

// Works like the directional version but on plain offsets from each child. With a pair vector (2,
// 0), a factor of 0.25 and the point 0.5 along x from child i, the limit is 1 - 0.25 * (0.5 * 2) =
// 0.75.
void Blend2DFreeformCartesianWeights(const Blend2dDataConstant& data, float x, float y, float* weights, const uint32_t*,
                                     float (*pairScratch)[2])
{
    const uint32_t n = data.m_ChildPositionArray.size;
    if (n == 0)
    {
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.begin();
    for (uint32_t i = 0; i < n; ++i)
    {
        pairScratch[i][0] = x - p[i].x;
        pairScratch[i][1] = y - p[i].y;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        float weight = 1.0f;
        const MotionNeighborList& neighbors = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbors.m_NeighborArray.size; ++k)
        {
            const uint32_t j = neighbors.m_NeighborArray[k];
            if (j == i)
            {
                continue;
            }
            const size_t e = size_t(n) * j + i;
            const Vector2f v = data.m_ChildPairVectorArray[e];
            const float h =
                1.0f - data.m_ChildPairAvgMagInvArray[e] * (pairScratch[i][0] * v.x + pairScratch[i][1] * v.y);
            if (!(h >= 0.0f))
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
    }
    Normalise(weights, n);
}

// The caller must have cleared weights: types with no case here, among them kBlendTreeDirect,
// which needs a parameter per child, leave them untouched.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x,
                              float y)
{
    switch (node.m_BlendType)
    {
        case kBlendTreeSimple1D:
            Blend1DWeights(*node.m_Blend1dData, x, weights);
            break;
        case kBlendTreeSimpleDirectional2D:
            Blend2DSimpleDirectionalWeights(*node.m_Blend2dData, x, y, weights);
            break;
        case kBlendTreeFreeformDirectional2D:
            Blend2DFreeformDirectionalWeights(*node.m_Blend2dData, x, y, weights, workspace.m_NeighborScratch,
                                              workspace.m_PairScratch);
            break;
        case kBlendTreeFreeformCartesian2D:
            Blend2DFreeformCartesianWeights(*node.m_Blend2dData, x, y, weights, workspace.m_NeighborScratch,
                                            workspace.m_PairScratch);
            break;
        default:
            break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips, uint32_t leafBase)
{
    output.m_Duration = 0.0f;
    const uint32_t nodeCount = tree.m_NodeArray.size;
    // A tree the workspace can't hold is treated as an empty one, with no leaves and a duration of
    // 1.
    if (nodeCount == 0 || nodeCount > workspace.m_Count)
    {
        EndLeafList(output, 0);
        output.m_Duration = 1.0f;
        return;
    }
    float* nodeWeights = workspace.m_NodeWeights;
    float* childWeights = workspace.m_ChildWeights;
    // A node no parent reaches stays weightless.
    std::fill(nodeWeights, nodeWeights + nodeCount, 0.0f);
    nodeWeights[0] = 1.0f;
    uint32_t leaf = 0;
    uint32_t used = 0;
    float weightSum = 0.0f;
    for (uint32_t m = 0; m < nodeCount; ++m)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[m];
        if (node.IsLeaf())
        {
            const float w = nodeWeights[m];
            if (w > 0.0f)
            {
                const ClipMuscleConstant* clip = clips.Get(leafBase + leaf);
                const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
                // Leaves beyond the capacity aren't listed but still count towards the duration
                // and used.
                if (used < output.m_Capacity)
                {
                    BlendTreeLeafOutput& entry = output.m_Entries[used];
                    entry.m_Weight = w;
                    entry.m_ClipID = int32_t(node.m_ClipID);
                    // m_Duration scales the clip's length and the speed is its inverse: 0.5 plays
                    // a 4 second clip at speed 2, so it counts as 2 seconds.
                    entry.m_Speed = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                    entry.m_Mirror = node.m_Mirror;
                    entry.m_CycleOffset = node.m_CycleOffset;
                }
                output.m_Duration += std::fabs(length * node.m_Duration) * w;
                weightSum += w;
                ++used;
            }
            // Weightless leaves are counted too, so that leafBase + leaf names the same clip
            // whatever the weights are.
            ++leaf;
            continue;
        }
        const uint32_t children = node.m_ChildIndices.size;
        if (children == 0)
        {
            continue;
        }
        // Children of a node whose parameter is missing, or of an unknown type, get 0.
        std::fill(childWeights, childWeights + children, 0.0f);
        float x = 0.0f;
        float y = 0.0f;
        switch (node.m_BlendType)
        {
            case kBlendTreeSimple1D:
                if (FindParameter(input, node.m_BlendEventID, x))
                {
                    ComputeBlendChildWeights(node, workspace, childWeights, x, 0.0f);
                }
                break;
            case kBlendTreeSimpleDirectional2D:
            case kBlendTreeFreeformDirectional2D:
            case kBlendTreeFreeformCartesian2D:
                if (FindParameter(input, node.m_BlendEventID, x) && FindParameter(input, node.m_BlendEventYID, y))
                {
                    ComputeBlendChildWeights(node, workspace, childWeights, x, y);
                }
                break;
            case kBlendTreeDirect:
                DirectWeights(node, input, childWeights);
                break;
            default:
                break;
        }
        for (uint32_t c = 0; c < children; ++c)
        {
            // The child's weight must be set before the loop reaches it, which is why children
            // stand after parents. A node at 0.75 whose child gets 0.5 passes on 0.375.
            nodeWeights[node.m_ChildIndices[c]] = childWeights[c] * nodeWeights[m];
        }
    }
    EndLeafList(output, used);
    if (weightSum == 0.0f)
    {
        output.m_Duration = 1.0f;
    }
    else if (weightSum < 1.0f)
    {
        // A partial sum would shorten the average: lengths 2 and 4 at a weight of 0.25 each add up
        // to 1.5, and dividing by 0.5 gives 3. A sum above 1 isn't divided out.
        output.m_Duration /= weightSum;
    }
}
} // namespace kinovo
