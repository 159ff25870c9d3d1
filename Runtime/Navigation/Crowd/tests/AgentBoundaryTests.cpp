/*
 * Checks which wall segments an AgentBoundary keeps. One test adds bare distances by hand, so only
 * the ordering and the limit count; the other lets Update collect walls from a one-tile mesh
 * around a centre, through a filter and within a range. Both look at the empty state too, where
 * the centre reads FLT_MAX until an Update with a real polygon sets it.
 */
#include "Runtime/Navigation/Crowd/AgentBoundary.h"
#include "Runtime/Navigation/Mesh/tests/NavQueryTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
std::vector<float> Distances(const AgentBoundary& boundary)
{
    std::vector<float> out;
    for (int i = 0; i < boundary.SegmentCount(); ++i)
    {
        out.push_back(boundary.Segment(i).distanceSq);
    }
    return out;
}
} // namespace

TEST(AgentBoundary, KeepsTheEightNearestInAscendingOrder)
{
    AgentBoundary boundary;
    EXPECT_EQ(boundary.Centre().x, FLT_MAX);
    const float segment[6] = {0, 0, 0, 1, 0, 0};
    // Nine distances for eight places: after the first eight the list ends 7, 8, 9, and the last
    // value, 6, goes in before 7 and pushes 9 out.
    for (float d : {5.0f, 1.0f, 9.0f, 3.0f, 7.0f, 2.0f, 8.0f, 4.0f, 6.0f})
    {
        boundary.AddSegment(segment, d);
    }
    EXPECT_EQ(Distances(boundary), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    boundary.AddSegment(segment, 8.0f);
    // A NaN compares false with every number, so it must not count as nearer than the last entry.
    boundary.AddSegment(segment, std::nanf(""));
    EXPECT_EQ(Distances(boundary), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8})) << "not nearer than the last";
    boundary.AddSegment(segment, 0.5f);
    EXPECT_EQ(Distances(boundary), (std::vector<float>{0.5f, 1, 2, 3, 4, 5, 6, 7})) << "the farthest falls off";
    boundary.Reset();
    EXPECT_EQ(boundary.SegmentCount(), 0);
}

TEST(AgentBoundary, WallsAreEdgesWithNothingOrARefusedPolygonBehind)
{
    QueryHolder q;
    NavTileDescription tile = describeWalkableLayout(SquareLayout()).tiles[0];
    SetAreaWhere(tile, 1, [](float x, float z) { return x > 4 && x < 5 && z > 3 && z < 4; });
    q.holder.Insert(tile);
    dtQueryFilter all, noArea1;
    noArea1.setIncludeMask(~2u);

    struct Case
    {
        const char* what;
        Vector3f centre;
        const dtQueryFilter* filter;
        float range;
        int count;
        NavLayoutBox on; // every wall found lies in this box
    };

    // The counts follow from distances. From (3.5, 3.5) the refused square's near edge is 0.5 away
    // and its two side edges begin at corners 0.71 away, so range 1 finds three, while the far
    // edge at 1.5 stays out. At the border the neighbours' edges also begin 0.71 away, outside
    // range 0.6 but inside 1.
    const Case cases[] = {
        {"open floor, portals only", {3.5f, 0, 3.5f}, &all, 1.0f, 0, {}},
        {"a refused square beside", {3.5f, 0, 3.5f}, &noArea1, 1.0f, 3, {4, 3, 5, 4}},
        {"the refused square out of range", {2.5f, 0, 3.5f}, &noArea1, 1.0f, 0, {}},
        {"the tile's border, its neighbours' part beyond the range", {0.5f, 0, 3.5f}, &all, 0.6f, 1, {0, 3, 0, 4}},
        {"the tile's border in range", {0.5f, 0, 3.5f}, &all, 1.0f, 3, {0, 2, 0, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AgentBoundary boundary;
        boundary.Update(PolygonAt(q.mesh(), c.centre.x, c.centre.z), c.centre, *q.query, *c.filter, c.range);
        EXPECT_EQ(boundary.Centre().x, c.centre.x);
        ASSERT_EQ(boundary.SegmentCount(), c.count);
        for (int i = 0; i < c.count; ++i)
        {
            const BoundarySegment& s = boundary.Segment(i);
            for (const Vector3f& p : {s.p, s.q})
            {
                EXPECT_TRUE(p.x >= c.on.minX && p.x <= c.on.maxX && p.z >= c.on.minZ && p.z <= c.on.maxZ)
                    << p.x << ", " << p.z;
            }
            EXPECT_LE(s.distanceSq, c.range * c.range);
        }
    }

    AgentBoundary boundary;
    boundary.Update(0, {1, 0, 1}, *q.query, all, 1.0f);
    EXPECT_EQ(boundary.Centre().x, FLT_MAX) << "no polygon, no walls";
    EXPECT_EQ(boundary.SegmentCount(), 0);
}
