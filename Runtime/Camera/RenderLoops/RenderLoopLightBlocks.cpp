/*
 * Stores the lights of many render nodes in flat arrays and compares two nodes' lights, so that
 * equal sets can be recognised cheaply.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopLightBlocks.h"

#include <cmath>
#include <cstring>

void ForwardLightBlocks::Reserve(size_t nodeCount, size_t lightsPerNode)
{
    m_Blocks.clear();
    m_Lights.clear();
    m_Blocks.reserve(nodeCount);
    m_Lights.reserve(nodeCount * lightsPerNode);
}

void ForwardLightBlocks::Clear()
{
    m_Blocks.clear();
    m_Lights.clear();
}

// The block's lights start at the current end of m_Lights, so they must be appended before the
// next block is added. An index is returned because growth can move the blocks.
uint32_t ForwardLightBlocks::AddBlock()
{
    ForwardLightBlock& block = m_Blocks.emplace_back();
    block.firstLight = uint32_t(m_Lights.size());
    return uint32_t(m_Blocks.size() - 1);
}

bool ForwardLightBlocksMatch(const ForwardLightBlock& a, const ActiveLight* const* lightsA, const ForwardLightBlock& b,
                             const ActiveLight* const* lightsB)
{
    if (a.mainLight != b.mainLight || a.additiveLightCount != b.additiveLightCount ||
        a.vertexLightCount != b.vertexLightCount)
    {
        return false;
    }
    if (std::fabs(a.lastAdditiveLightFade - b.lastAdditiveLightFade) > 1e-6f ||
        std::fabs(a.secondFade - b.secondFade) > 1e-6f)
    {
        return false;
    }
    const size_t count = size_t(a.additiveLightCount + a.vertexLightCount);
    // Compares pointers in order, so the same lights in another order do not match.
    return count == 0 || std::memcmp(lightsA, lightsB, count * sizeof(const ActiveLight*)) == 0;
}

void VertexLightBlocks::Reserve(size_t nodeCount)
{
    m_Words.clear();
    m_Words.reserve(nodeCount * 4);
}

// Writes the count, then the light pointers. Blocks of 2 and 3 lights start at offsets 0 and 3. A
// negative count is stored as 0.
uint32_t VertexLightBlocks::AddBlock(const ActiveLight* const* lights, int32_t count)
{
    const uint32_t offset = uint32_t(m_Words.size());
    const int32_t kept = count > 0 ? count : 0;
    m_Words.push_back(uintptr_t(kept));
    for (int32_t i = 0; i < kept; ++i)
    {
        m_Words.push_back(reinterpret_cast<uintptr_t>(lights[i]));
    }
    return offset;
}

bool VertexLightBlocksMatch(const VertexLightBlocks& blocks, uint32_t a, uint32_t b)
{
    const int32_t count = blocks.GetCount(a);
    if (count != blocks.GetCount(b))
    {
        return false;
    }
    return a == b || std::memcmp(blocks.GetLights(a), blocks.GetLights(b), size_t(count) * sizeof(uintptr_t)) == 0;
}
