// The shared patch triangulations, checked as the renderer uploads them: each mask's strip expanded
// to a triangle list over the 17 x 17 grid, vertex 17 a + b at (a, b).
#include "Runtime/Renderers/Mesh/TriangleStrips.h"
#include "Runtime/Terrain/PatchIndexCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace
{
using Triangle = std::array<uint16_t, 3>;

// Rotated so the lowest index comes first; the winding stays.
Triangle Canonical(Triangle t)
{
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

std::vector<Triangle> TrianglesOf(uint32_t mask)
{
    uint32_t count = 0;
    const uint16_t* strip = GetPatchIndexStrip(mask, count);
    dynamic_array<uint16_t> list(kMemTempAlloc);
    if (strip != nullptr)
    {
        AppendStripAsTriangles(strip, count, list);
    }
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        triangles.push_back(Canonical({list[i], list[i + 1], list[i + 2]}));
    }
    return triangles;
}

struct Point
{
    double a;
    double b;
};

Point At(uint16_t v)
{
    return {double(v / 17), double(v % 17)};
}

double Cross(const Point& p, const Point& q, const Point& r)
{
    return (q.a - p.a) * (r.b - p.b) - (q.b - p.b) * (r.a - p.a);
}

// The plain grid's two triangles of cell (a, b).
std::set<Triangle> CellTriangles(uint16_t a, uint16_t b)
{
    const uint16_t v = uint16_t(17 * a + b);
    return {Canonical({v, uint16_t(v + 1), uint16_t(v + 18)}), Canonical({v, uint16_t(v + 18), uint16_t(v + 17)})};
}

TEST(PatchIndexCache, EveryMaskCoversThePatchSquareOnceWithOneWinding)
{
    // Points on a 64 x 64 grid over the square, offset so that none lies on a triangle's edge (the
    // edges run along the axes, the diagonals and slopes 2 and 1/2 through grid vertices).
    constexpr int kPoints = 64;
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<Triangle> triangles = TrianglesOf(mask);
        ASSERT_FALSE(triangles.empty());
        std::vector<int> cover(kPoints * kPoints, 0);
        for (const Triangle& t : triangles)
        {
            const Point p0 = At(t[0]);
            const Point p1 = At(t[1]);
            const Point p2 = At(t[2]);
            // Every triangle turns as the grid's do: clockwise with a across and b up.
            ASSERT_LT(Cross(p0, p1, p2), 0.0) << t[0] << " " << t[1] << " " << t[2];
            const double lowA = std::min({p0.a, p1.a, p2.a});
            const double highA = std::max({p0.a, p1.a, p2.a});
            const double lowB = std::min({p0.b, p1.b, p2.b});
            const double highB = std::max({p0.b, p1.b, p2.b});
            for (int i = int(lowA * 4); i < int(highA * 4) && i < kPoints; ++i)
            {
                for (int j = int(lowB * 4); j < int(highB * 4) && j < kPoints; ++j)
                {
                    const Point q{(i + 0.37) / 4.0, (j + 0.61) / 4.0};
                    if (Cross(p0, p1, q) < 0.0 && Cross(p1, p2, q) < 0.0 && Cross(p2, p0, q) < 0.0)
                    {
                        ++cover[size_t(i * kPoints + j)];
                    }
                }
            }
        }
        const auto wrong = std::find_if(cover.begin(), cover.end(), [](int c) { return c != 1; });
        EXPECT_EQ(wrong, cover.end()) << "point " << (wrong - cover.begin()) / kPoints << ", "
                                      << (wrong - cover.begin()) % kPoints << " covered "
                                      << (wrong != cover.end() ? *wrong : 0) << " times";
    }
}

TEST(PatchIndexCache, FullSidesKeepTheGridAndStitchedSidesUseEveryOtherVertex)
{
    std::set<Triangle> grid;
    for (uint16_t a = 0; a < 16; ++a)
    {
        for (uint16_t b = 0; b < 16; ++b)
        {
            grid.merge(CellTriangles(a, b));
        }
    }
    const std::vector<Triangle> full = TrianglesOf(15);
    EXPECT_EQ(full.size(), 512u);
    EXPECT_EQ(std::set<Triangle>(full.begin(), full.end()), grid);

    // All four sides stitched: a border vertex sits at an even step along its side, which the
    // coarser neighbour's edge also has.
    for (const Triangle& t : TrianglesOf(0))
    {
        for (uint16_t v : t)
        {
            const int a = v / 17;
            const int b = v % 17;
            if (a == 0 || a == 16)
            {
                EXPECT_EQ(b % 2, 0) << "vertex " << a << ", " << b;
            }
            if (b == 0 || b == 16)
            {
                EXPECT_EQ(a % 2, 0) << "vertex " << a << ", " << b;
            }
        }
    }

    // Where two full sides meet, the corner cell is the plain grid's; with either side stitched it
    // is not.
    struct Case
    {
        uint32_t mask;
        uint16_t a;
        uint16_t b;
    };

    for (const Case& c : {Case{5, 0, 15}, Case{6, 15, 15}, Case{9, 0, 0}, Case{10, 15, 0}})
    {
        SCOPED_TRACE(c.mask);
        const std::vector<Triangle> triangles = TrianglesOf(c.mask);
        const std::set<Triangle> present(triangles.begin(), triangles.end());
        for (const Triangle& t : CellTriangles(c.a, c.b))
        {
            EXPECT_EQ(present.count(t), 1u);
        }
        const std::vector<Triangle> stitched = TrianglesOf(0);
        EXPECT_EQ(std::set<Triangle>(stitched.begin(), stitched.end()).count(*CellTriangles(c.a, c.b).begin()), 0u);
    }
}

TEST(PatchIndexCache, AnyMaskUsesItsLowBitsAndIsBuiltOnce)
{
    uint32_t count = 0;
    const uint16_t* full = GetPatchIndexStrip(15, count);
    ASSERT_NE(full, nullptr);
    uint32_t again = 0;
    EXPECT_EQ(GetPatchIndexStrip(0x2F, again), full);
    EXPECT_EQ(again, count);
    EXPECT_EQ(GetPatchIndexStrip(15, again), full) << "a second request answers the same strip";
    EXPECT_EQ(CountStripTriangles(full, count), 512u);
}
} // namespace
