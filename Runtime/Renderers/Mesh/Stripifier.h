#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The parts of the stripifier behind Stripify: a triangle adjacency, a radix sorter and a growable
// array of 32-bit words in chunks.

// Ranks keys by a byte-wise radix sort, least significant byte first. Successive sorts of the same
// number of keys start from the previous order, so sorting by one key and then another keeps the
// first as the tie-break.
class RadixSorter
{
public:
    // Answers itself for chaining.
    RadixSorter& Sort(const uint32_t* keys, size_t count, bool isSigned);

    // Key indices in ascending key order after a sort.
    const uint32_t* GetRanks() const { return m_Ranks.data(); }

private:
    uint32_t m_Counters[4][256] = {};
    uint32_t m_Offsets[256] = {};
    std::vector<uint32_t> m_Ranks;
    std::vector<uint32_t> m_Swap;
    size_t m_Capacity = 0;
    size_t m_PreviousCount = 0;
};

// 32-bit words appended into chunks that never move: the first holds 4096 bytes, every further one
// twice the one before. Collapse copies them once into one block.
class ChunkArray
{
public:
    void Append(uint32_t word);

    size_t GetCount() const { return m_Count; }

    // The words in order in one block owned by the array; none when empty.
    const uint32_t* Collapse();

private:
    struct Chunk
    {
        std::unique_ptr<uint32_t[]> words;
        size_t capacity;
        size_t used;
    };

    std::vector<Chunk> m_Chunks;
    std::unique_ptr<uint32_t[]> m_Collapsed;
    size_t m_Count = 0;
};

// Per triangle its three vertices and, across each edge, the neighbour and the neighbour's own edge
// number. Edge 0 is (A, B), edge 1 (A, C), edge 2 (B, C).
class TriangleAdjacency
{
public:
    static constexpr uint32_t kNoLink = 0xFFFFFFFFu;
    static constexpr uint32_t kTriangleMask = 0x3FFFFFFFu;
    static constexpr int kNotFound = -1;

    struct Triangle
    {
        uint32_t vertices[3];
        uint32_t links[3];

        // 0, 1 or 2 for the edge {a, b} in either order, else kNotFound.
        int FindEdge(uint32_t a, uint32_t b) const;
        // The third vertex of the edge {a, b}; false when it is not the triangle's edge.
        bool OppositeVertex(uint32_t a, uint32_t b, uint32_t& opposite) const;
        // Whether (a, b) is (A, B), (B, C) or (C, A).
        bool HasDirectedEdge(uint32_t a, uint32_t b) const;
    };

    // False, with no triangles kept, when an edge is shared by three or more triangles or cannot be
    // matched.
    bool Build(const uint32_t* indices, size_t triangleCount);

    const std::vector<Triangle>& GetTriangles() const { return m_Triangles; }

private:
    std::vector<Triangle> m_Triangles;
};
