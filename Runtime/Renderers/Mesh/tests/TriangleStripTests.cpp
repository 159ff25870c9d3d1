/*
 * Tests triangle strips in both directions, expanding strips into triangle lists and joining
 * triangles into one strip, along with the sorter, growing array and adjacency table. Strips are
 * compared by the triangles they stand for where their exact form is open, and index by index in
 * the small cases. Winding matters throughout: each odd triangle of a strip has its first two
 * vertices swapped.
 */
#include "Runtime/Renderers/Mesh/Stripifier.h"
#include "Runtime/Renderers/Mesh/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace
{
// The leading -1 is left out of the result. If the append overwrote or cleared existing content,
// the returned list would no longer match.
std::vector<int32_t> StripTriangles(const std::vector<uint16_t>& strip)
{
    dynamic_array<int32_t> out(kMemTempAlloc);
    out.push_back(-1); // appending keeps what was there
    AppendStripAsTriangles32(strip.data(), uint32_t(strip.size()), out);
    return std::vector<int32_t>(out.begin() + 1, out.end());
}

// A triangle with its winding, rotated so that its smallest vertex comes first.
std::array<uint32_t, 3> Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
    {
        return {b, c, a};
    }
    if (c < a && c < b)
    {
        return {c, a, b};
    }
    return {a, b, c};
}

// The non-degenerate triangles a strip stands for, each with the winding it is drawn with.
std::multiset<std::array<uint32_t, 3>> TrianglesOfStrip(const dynamic_array<uint32_t>& strip)
{
    std::multiset<std::array<uint32_t, 3>> triangles;
    // Written as k + 2 < size because size - 2 would wrap around for a strip of fewer than two
    // indices.
    for (size_t k = 0; k + 2 < strip.size(); ++k)
    {
        const uint32_t a = strip[k];
        const uint32_t b = strip[k + 1];
        const uint32_t c = strip[k + 2];
        if (a != b && b != c && a != c)
        {
            triangles.insert((k & 1) == 0 ? Canonical(a, b, c) : Canonical(b, a, c));
        }
    }
    return triangles;
}

// In 0, 1, 2, 2, 3, 4 the windows (1, 2, 2) and (2, 2, 3) are degenerate and yield nothing, but
// they still count for parity: (2, 3, 4) starts at position 3, which is odd, and comes out as (3,
// 2, 4).
TEST(TriangleStrips, ConversionsSkipDegenerateTrianglesAndKeepTheWinding)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<int32_t> triangles;
    };

    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{0, 1}, {}},
        {{}, {}},
        {{5, 5, 5, 5}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.strip));
        const uint32_t count = uint32_t(c.strip.size());
        EXPECT_EQ(CountStripTriangles(c.strip.data(), count), c.triangles.size() / 3);
        EXPECT_EQ(StripTriangles(c.strip), c.triangles);

        // Sized for exactly the expected triangles, since StripToTriangleList receives only a bare
        // pointer to write through.
        std::vector<uint16_t> list(c.triangles.size());
        StripToTriangleList(c.strip.data(), count, list.data());
        EXPECT_TRUE(std::equal(list.begin(), list.end(), c.triangles.begin(), c.triangles.end()));
        dynamic_array<uint16_t> appended(kMemTempAlloc);
        AppendStripAsTriangles(c.strip.data(), count, appended);
        EXPECT_TRUE(std::equal(appended.begin(), appended.end(), c.triangles.begin(), c.triangles.end()));
    }
}

// For two separate triangles the strip repeats 1 and 5 to join them. The third 5 puts (5, 3, 4) at
// position 6, an even one; with one 5 fewer it would start at 5 and be drawn with the opposite
// winding. Three triangles on the edge 0-1 can't be joined, so that case fails.
TEST(TriangleStrips, StripifyJoinsTheTrianglesIntoOneStrip)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> indices;
        bool result;
        std::vector<uint32_t> strip;
    };

    const Case cases[] = {
        {"one triangle", {0, 1, 2}, true, {2, 0, 1}},
        {"two sharing an edge", {0, 1, 2, 2, 1, 3}, true, {3, 2, 1, 0}},
        {"two apart", {0, 1, 2, 3, 4, 5}, true, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
        {"surplus indices are ignored", {0, 1, 2, 7}, true, {2, 0, 1}},
        {"three on one edge", {0, 1, 2, 1, 0, 3, 0, 1, 4}, false, {}},
        {"no indices", {}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<uint32_t> out(kMemTempAlloc);
        // The 99 must be gone afterwards, on failure too: Stripify replaces the content, unlike
        // the append functions.
        out.push_back(99);
        EXPECT_EQ(Stripify(c.indices.data(), uint32_t(c.indices.size()), out), c.result);
        EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), c.strip);
        EXPECT_EQ(out.capacity(), out.size());
    }
}

TEST(TriangleStrips, StripifiedGridKeepsEveryTriangleWithItsWinding)
{
    // A 6 x 5 grid of quads, each split in two, in shuffled order.
    std::vector<std::array<uint32_t, 3>> triangles;
    const uint32_t columns = 7;
    for (uint32_t y = 0; y < 5; ++y)
    {
        for (uint32_t x = 0; x < 6; ++x)
        {
            // Seven vertices per row bound six quads, so v + columns is the vertex in the next
            // row. Both halves of a quad wind the same way.
            const uint32_t v = y * columns + x;
            triangles.push_back({v, v + 1, v + columns});
            triangles.push_back({v + 1, v + columns + 1, v + columns});
        }
    }
    // The seed is fixed, but std::shuffle may order things differently in another standard
    // library, so the checks below hold for no particular order. The multiset also catches a
    // triangle that is drawn twice.
    std::shuffle(triangles.begin(), triangles.end(), std::mt19937(7));
    std::vector<uint32_t> indices;
    std::multiset<std::array<uint32_t, 3>> expected;
    for (const auto& t : triangles)
    {
        indices.insert(indices.end(), t.begin(), t.end());
        expected.insert(Canonical(t[0], t[1], t[2]));
    }
    dynamic_array<uint32_t> out(kMemTempAlloc);
    ASSERT_TRUE(Stripify(indices.data(), uint32_t(indices.size()), out));
    EXPECT_EQ(TrianglesOfStrip(out), expected);
    // Joined strips cost a few degenerate triangles, not one separate strip per triangle.
    EXPECT_LT(out.size(), indices.size());
}

// A rank is the position of a key in the input, listed from smallest to largest key: for 3, -1, 0,
// -7 the signed order is 3, 1, 2, 0. The unsigned check uses a new sorter, because sorting the
// same count again would build on the earlier order.
TEST(TriangleStrips, RadixSorterRanksSignedAndUnsignedKeysStably)
{
    const std::vector<int32_t> signedKeys = {3, -1, 0, -7};
    RadixSorter sorter;
    const uint32_t* ranks = sorter.Sort(reinterpret_cast<const uint32_t*>(signedKeys.data()), 4, true).GetRanks();
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 4), (std::vector<uint32_t>{3, 1, 2, 0}));

    // Unsigned, the negative keys are the largest.
    RadixSorter plain;
    ranks = plain.Sort(reinterpret_cast<const uint32_t*>(signedKeys.data()), 4, false).GetRanks();
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 4), (std::vector<uint32_t>{2, 0, 3, 1}));

    // A second sort of the same count refines the first: equal keys keep the first sort's order.
    const std::vector<uint32_t> minor = {4, 3, 2, 1, 0};
    const std::vector<uint32_t> major = {1, 0, 1, 0, 1};
    RadixSorter chained;
    // Sorting by the minor key gives 4, 3, 2, 1, 0. The major key then puts 3 and 1, whose key is
    // 0, ahead of 4, 2 and 0, each group in the order it already had.
    ranks = chained.Sort(minor.data(), 5, false).Sort(major.data(), 5, false).GetRanks();
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 5), (std::vector<uint32_t>{3, 1, 4, 2, 0}));

    // Fewer keys than the sort before start from a fresh order.
    ranks = chained.Sort(minor.data(), 2, false).GetRanks();
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 2), (std::vector<uint32_t>{1, 0}));
}

// An empty array collapses to null. Storing i * 3 ties each value to its position, so a chunk
// copied out of order or to the wrong place is noticed at the first wrong entry.
TEST(TriangleStrips, ChunkArrayGrowsInDoublingChunksAndCollapsesInOrder)
{
    ChunkArray words;
    EXPECT_EQ(words.Collapse(), nullptr);
    const uint32_t count = 1024 + 2048 + 5; // fills the first two chunks and starts a third
    for (uint32_t i = 0; i < count; ++i)
    {
        words.Append(i * 3);
    }
    ASSERT_EQ(words.GetCount(), count);
    const uint32_t* block = words.Collapse();
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < count; ++i)
    {
        ASSERT_EQ(block[i], i * 3) << i;
    }
}

// A link holds the neighbouring triangle in its low 30 bits and that triangle's edge number in the
// top two. Edge 0 joins a triangle's first two vertices and edge 2 its last two; an edge without a
// neighbour holds kNoLink.
TEST(TriangleStrips, AdjacencyLinksNeighboursWithTheirEdgeNumbers)
{
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    TriangleAdjacency adjacency;
    // The second argument counts triangles, not indices: six indices make 2.
    ASSERT_TRUE(adjacency.Build(indices, 2));
    const auto& triangles = adjacency.GetTriangles();
    // Edge (1, 2) is edge 2 of the first triangle and edge 0 of the second.
    EXPECT_EQ(triangles[0].links[2], 1u | (0u << 30));
    EXPECT_EQ(triangles[1].links[0], 0u | (2u << 30));
    EXPECT_EQ(triangles[0].links[0], TriangleAdjacency::kNoLink);
    // The triangle 2, 1, 3 runs 2 to 1, 1 to 3 and 3 to 2, so the edge exists in that direction
    // only.
    EXPECT_TRUE(triangles[1].HasDirectedEdge(3, 2));
    EXPECT_FALSE(triangles[1].HasDirectedEdge(2, 3));
}
} // namespace
