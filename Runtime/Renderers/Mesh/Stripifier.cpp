/*
 * Sorts 32-bit keys, collects words in growing chunks and links triangles across shared edges. The
 * adjacency build writes three edges per triangle into parallel arrays and chains three sorts over
 * them, so equal edges end up next to each other and one walk can pair them. That chaining works
 * only because each sort is stable and starts from the ranks the previous one left. The chunk
 * array stands apart from the other two.
 */
#include "Runtime/Renderers/Mesh/Stripifier.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kFirstChunkWords = 4096 / sizeof(uint32_t);

// Reads the keys through the ranks. Equal neighbours count as ordered, so Sort can stop early and
// still keep the earlier tie-break.
bool KeysInOrder(const uint32_t* keys, const uint32_t* ranks, size_t count, bool isSigned)
{
    for (size_t i = 1; i < count; ++i)
    {
        const uint32_t previous = keys[ranks[i - 1]];
        const uint32_t current = keys[ranks[i]];
        if (isSigned ? int32_t(previous) > int32_t(current) : previous > current)
        {
            return false;
        }
    }
    return true;
}
} // namespace

RadixSorter& RadixSorter::Sort(const uint32_t* keys, size_t count, bool isSigned)
{
    if (count > m_Capacity)
    {
        m_Ranks.resize(count);
        m_Swap.resize(count);
        m_Capacity = count;
    }
    // A different number of keys cannot refine the previous order: its ranks may lie past the keys.
    if (count != m_PreviousCount || m_Ranks.size() < count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            m_Ranks[i] = uint32_t(i);
        }
    }
    m_PreviousCount = count;
    if (count == 0)
    {
        return *this;
    }

    std::memset(m_Counters, 0, sizeof(m_Counters));
    // One read of the keys fills the histograms of all four bytes. They stay valid through the
    // passes because reordering ranks does not change how often a byte occurs.
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[i];
        for (int pass = 0; pass < 4; ++pass)
        {
            ++m_Counters[pass][(key >> (8 * pass)) & 0xFF];
        }
    }
    if (KeysInOrder(keys, m_Ranks.data(), count, isSigned))
    {
        return *this;
    }

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* histogram = m_Counters[pass];
        // Count is above 0 here, so some bucket is used and the pointer dereferenced below is
        // never the end of the histogram.
        const uint32_t* firstUsed = std::find_if(histogram, histogram + 256, [](uint32_t n) { return n != 0; });
        if (*firstUsed == count)
        {
            continue; // every key has the same byte here
        }
        if (isSigned && pass == 3)
        {
            // Top bytes 128..255 are the negative keys: they come first.
            uint32_t negatives = 0;
            for (int b = 128; b < 256; ++b)
            {
                negatives += histogram[b];
            }
            // Lays out buckets 128 to 255 first, then 0 to 127. For keys -1, 5 and -3 the top
            // bytes are 255, 0 and 255, so bucket 255 starts at 0 and bucket 0 at 2, after both
            // negatives.
            m_Offsets[128] = 0;
            for (int b = 129; b < 256; ++b)
            {
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
            }
            m_Offsets[0] = negatives;
            for (int b = 1; b < 128; ++b)
            {
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
            }
        }
        else
        {
            m_Offsets[0] = 0;
            for (int b = 1; b < 256; ++b)
            {
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
            }
        }
        for (size_t i = 0; i < count; ++i)
        {
            // Walking the ranks in their current order and advancing the bucket's offset keeps
            // equal bytes in that order. Without this stability the lower-byte passes and earlier
            // sorts would be lost.
            const uint32_t id = m_Ranks[i];
            m_Swap[m_Offsets[(keys[id] >> (8 * pass)) & 0xFF]++] = id;
        }
        std::swap(m_Ranks, m_Swap);
    }
    return *this;
}

void ChunkArray::Append(uint32_t word)
{
    if (m_Chunks.empty() || m_Chunks.back().used == m_Chunks.back().capacity)
    {
        // With 4-byte words the capacities run 1024, 2048, 4096 and so on. A full chunk is left in
        // place, so no word is copied while appending.
        const size_t capacity = m_Chunks.empty() ? kFirstChunkWords : m_Chunks.back().capacity * 2;
        m_Chunks.push_back(Chunk{std::make_unique<uint32_t[]>(capacity), capacity, 0});
    }
    Chunk& chunk = m_Chunks.back();
    chunk.words[chunk.used++] = word;
    ++m_Count;
}

const uint32_t* ChunkArray::Collapse()
{
    // Frees the block from an earlier call, so a pointer obtained then must no longer be used.
    // Words appended after a call appear only in the next one.
    m_Collapsed.reset();
    if (m_Count == 0)
    {
        return nullptr;
    }
    m_Collapsed = std::make_unique<uint32_t[]>(m_Count);
    size_t position = 0;
    for (const Chunk& chunk : m_Chunks)
    {
        std::copy(chunk.words.get(), chunk.words.get() + chunk.used, m_Collapsed.get() + position);
        position += chunk.used;
    }
    return m_Collapsed.get();
}

int TriangleAdjacency::Triangle::FindEdge(uint32_t a, uint32_t b) const
{
    const uint32_t A = vertices[0];
    const uint32_t B = vertices[1];
    const uint32_t C = vertices[2];
    if ((a == A && b == B) || (a == B && b == A))
    {
        return 0;
    }
    if ((a == A && b == C) || (a == C && b == A))
    {
        return 1;
    }
    if ((a == B && b == C) || (a == C && b == B))
    {
        return 2;
    }
    return kNotFound;
}

bool TriangleAdjacency::Triangle::OppositeVertex(uint32_t a, uint32_t b, uint32_t& opposite) const
{
    // Indexed by edge number: edge 0 is (A, B) and leaves C at index 2, edge 1 leaves B, edge 2
    // leaves A.
    static constexpr int kOpposite[3] = {2, 1, 0};
    const int edge = FindEdge(a, b);
    if (edge == kNotFound)
    {
        return false;
    }
    opposite = vertices[kOpposite[edge]];
    return true;
}

bool TriangleAdjacency::Triangle::HasDirectedEdge(uint32_t a, uint32_t b) const
{
    const uint32_t A = vertices[0];
    const uint32_t B = vertices[1];
    const uint32_t C = vertices[2];
    // Follows the winding A, B, C, A. Edge 1 is therefore directed as (C, A), although FindEdge
    // numbers it as the pair (A, C).
    return (a == A && b == B) || (a == B && b == C) || (a == C && b == A);
}

bool TriangleAdjacency::Build(const uint32_t* indices, size_t triangleCount)
{
    // Cleared up front, and the result is built in a local vector, so each failing return leaves
    // no triangles.
    m_Triangles.clear();
    // A link keeps the neighbour in 30 bits.
    if (triangleCount > kTriangleMask)
    {
        return false;
    }
    std::vector<Triangle> triangles(triangleCount);
    const size_t edgeCount = triangleCount * 3;
    std::vector<uint32_t> smaller(edgeCount);
    std::vector<uint32_t> larger(edgeCount);
    std::vector<uint32_t> owner(edgeCount);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        Triangle& triangle = triangles[t];
        const uint32_t* v = indices + t * 3;
        std::copy(v, v + 3, triangle.vertices);
        std::fill(triangle.links, triangle.links + 3, kNoLink);
        // The pair order must match the edge numbers FindEdge returns. Storing the smaller index
        // first makes (7, 3) and (3, 7) the same edge.
        const uint32_t pairs[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
        for (int e = 0; e < 3; ++e)
        {
            smaller[t * 3 + e] = std::min(pairs[e][0], pairs[e][1]);
            larger[t * 3 + e] = std::max(pairs[e][0], pairs[e][1]);
            owner[t * 3 + e] = uint32_t(t);
        }
    }

    RadixSorter sorter;
    // The last key sorted is the primary one: edges are ordered by larger index, then smaller,
    // then owner.
    const uint32_t* ranks = sorter.Sort(owner.data(), edgeCount, true)
                                .Sort(smaller.data(), edgeCount, true)
                                .Sort(larger.data(), edgeCount, true)
                                .GetRanks();
    for (size_t i = 0; i < edgeCount;)
    {
        size_t end = i + 1;
        while (end < edgeCount && smaller[ranks[end]] == smaller[ranks[i]] && larger[ranks[end]] == larger[ranks[i]])
        {
            ++end;
        }
        if (end - i > 2)
        {
            return false;
        }
        if (end - i == 2)
        {
            const uint32_t first = owner[ranks[i]];
            const uint32_t second = owner[ranks[i + 1]];
            const uint32_t a = smaller[ranks[i]];
            const uint32_t b = larger[ranks[i]];
            const int firstEdge = triangles[first].FindEdge(a, b);
            const int secondEdge = triangles[second].FindEdge(a, b);
            if (firstEdge == kNotFound || secondEdge == kNotFound)
            {
                return false;
            }
            // The low 30 bits hold the neighbour and the top two its edge number: neighbour 5
            // across its edge 2 is 0x80000005. Edge numbers stop at 2, so a real link never equals
            // kNoLink, whose top bits are both set.
            triangles[first].links[firstEdge] = second | (uint32_t(secondEdge) << 30);
            triangles[second].links[secondEdge] = first | (uint32_t(firstEdge) << 30);
        }
        i = end;
    }
    m_Triangles = std::move(triangles);
    return true;
}
