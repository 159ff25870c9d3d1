#pragma once

// The per-node light records of one forward or vertex-lit run, each kind in one buffer reserved
// up front so that filling them allocates nothing per node.

#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

struct ActiveLight;

// Forward blocks: one per node, with every block's lights in one shared list.
class ForwardLightBlocks
{
public:
    // Room for one block per node and `lightsPerNode` lights each.
    void Reserve(size_t nodeCount, size_t lightsPerNode);
    void Clear();

    // A new block whose lights start at the end of the list; the caller then appends them.
    uint32_t AddBlock();

    ForwardLightBlock& GetBlock(uint32_t offset) { return m_Blocks[offset]; }

    const ForwardLightBlock& GetBlock(uint32_t offset) const { return m_Blocks[offset]; }

    dynamic_array<const ActiveLight*>& GetLightList() { return m_Lights; }

    // The block's additive lights, then its vertex lights.
    const ActiveLight* const* GetLights(const ForwardLightBlock& block) const
    {
        return m_Lights.data() + block.firstLight;
    }

private:
    dynamic_array<ForwardLightBlock> m_Blocks;
    dynamic_array<const ActiveLight*> m_Lights;
};

// Same main light, light counts and lights, and both fades within 1e-6: the pass state that the
// lights set up can be kept.
bool ForwardLightBlocksMatch(const ForwardLightBlock& a, const ActiveLight* const* lightsA, const ForwardLightBlock& b,
                             const ActiveLight* const* lightsB);

// Vertex-light blocks: a count followed by that many light pointers, one block per node, in one
// buffer that starts with room for three lights per node and grows for larger blocks.
class VertexLightBlocks
{
public:
    void Reserve(size_t nodeCount);

    void Clear() { m_Words.clear(); }

    // Appends a block of up to `count` lights and answers its offset.
    uint32_t AddBlock(const ActiveLight* const* lights, int32_t count);

    int32_t GetCount(uint32_t offset) const { return int32_t(m_Words[offset]); }

    const ActiveLight* const* GetLights(uint32_t offset) const
    {
        return reinterpret_cast<const ActiveLight* const*>(m_Words.data() + offset + 1);
    }

    size_t GetCapacity() const { return m_Words.capacity(); }

private:
    // Word 0 of a block is its count, the others its lights.
    dynamic_array<uintptr_t> m_Words;
};

// Same count and the same lights in the same order.
bool VertexLightBlocksMatch(const VertexLightBlocks& blocks, uint32_t a, uint32_t b);
