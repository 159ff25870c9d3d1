/*
 * Checks how polygons of neighbouring tiles are joined across a cell border, and how the height
 * profile of an edge is cut down to a few points. The link tests build small tiles whose facing
 * edges carry border words, insert them into a mesh and read the result back from the polygons'
 * link chains. A link belongs to the polygon it leaves, so the two directions across a border are
 * looked at separately. The last test calls the edge sampling directly and hands its points on to
 * the projection.
 */
#include "Runtime/Navigation/Mesh/NavMeshBorderLinks.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"
#include "Runtime/Navigation/Mesh/tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace VorlaNav;
using namespace VorlaNav::Testing;

namespace
{
// The low bits of a border word give the side, 0 for +x and 4 for -x, and a link made through the
// edge reports the same number as its side.
constexpr uint16_t kPlusX = kBorderEdge | 0;
constexpr uint16_t kMinusX = kBorderEdge | 4;

// A square in cell 0 whose +x edge lies on the border x = 4.
Square LeftSquare(float z0, float z1, float y0 = 0, float y1 = 0)
{
    Square s{3, 4, z0, z1, y0, y1};
    // Edge 2 of a square is its +x edge and runs from high z to low z; edge 0 is its -x edge. The
    // word must sit in the slot of the edge that lies on the border.
    s.words[2] = kPlusX;
    return s;
}

// A square in cell 1 whose -x edge lies on x = 4 + offset.
Square RightSquare(float z0, float z1, float y0 = 0, float y1 = 0, float offset = 0)
{
    // The offset moves the -x edge alone: x 5 stays, so the square narrows instead of shifting.
    Square s{4 + offset, 5, z0, z1, y0, y1};
    s.words[0] = kMinusX;
    return s;
}

struct BorderLink
{
    NavRef from, to;
    int edge, side, portalMin, portalMax;
};

// Gathers the links that leave the tile, in polygon order. tileRef must name a tile that is in the
// mesh, since its header is read straight away.
std::vector<BorderLink> BorderLinksOf(const dtNavMesh& mesh, NavRef tileRef)
{
    std::vector<BorderLink> out;
    const dtMeshTile* tile = tileFromRef(mesh, tileRef);
    for (int32_t p = 0; p < tile->header->polyCount; ++p)
    {
        // A tile's reference has polygon index 0, so or-ing p into it gives the reference of
        // polygon p.
        for (const PolygonLink* link = firstLinkOf(mesh, tileRef | NavRef(p)); link != nullptr;
             link = linkAt(mesh, link->next))
        {
            if (link->side != kLinkInternal)
            {
                out.push_back(
                    {tileRef | NavRef(p), link->target, link->edge, link->side, link->portalMin, link->portalMax});
            }
        }
    }
    return out;
}
} // namespace

TEST(NavMeshBorderLinks, EdgesMeetOnTheLineWithinACellSizeOfHeight)
{
    // The cell size is 0.3: height agreement within it; overlaps are pulled in by 0.01 at each end.
    struct Case
    {
        const char* what;
        Square left, right;
        int setIdRight;
        bool links;
    };

    // With 0.01 taken off at each end, an overlap of 0.025 leaves 0.005 and links, while 0.015
    // leaves less than nothing. The height limit is 0.3, so 0.27 links and 0.6 does not. The
    // crossing profiles differ by 1 at both ends but meet at height 0.5 in the middle, which is
    // enough; comparing end points alone would miss them.
    const Case cases[] = {
        {"identical flat borders", LeftSquare(0, 1), RightSquare(0, 1), 0, true},
        {"overlap of 0.025", LeftSquare(0, 1), RightSquare(0.975f, 2), 0, true},
        {"overlap of 0.015", LeftSquare(0, 1), RightSquare(0.985f, 2), 0, false},
        {"0.9 cell sizes higher", LeftSquare(0, 1), RightSquare(0, 1, 0.27f, 0.27f), 0, true},
        {"2 cell sizes higher", LeftSquare(0, 1), RightSquare(0, 1, 0.6f, 0.6f), 0, false},
        {"crossing profiles", LeftSquare(0, 1, 0, 1), RightSquare(0, 1, 1, 0), 0, true},
        {"parallel slopes a metre apart", LeftSquare(0, 1, 0, 1), RightSquare(0, 1, 1, 2), 0, false},
        {"border line 0.02 off", LeftSquare(0, 1), RightSquare(0, 1, 0, 0, 0.02f), 0, false},
        {"another set id", LeftSquare(0, 1), RightSquare(0, 1), 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new mesh for every case keeps the tiles of the previous case from linking here.
        MeshHolder holder;
        const NavRef left = holder.Insert(SquaresTile(0, 0, {c.left}));
        const NavRef right = holder.Insert(SquaresTile(1, 0, {c.right}), c.setIdRight);
        ASSERT_NE(left, 0u);
        ASSERT_NE(right, 0u);
        const std::vector<BorderLink> fromLeft = BorderLinksOf(*holder.mesh, left);
        const std::vector<BorderLink> fromRight = BorderLinksOf(*holder.mesh, right);
        // The size is asserted before element 0 is read below.
        ASSERT_EQ(fromLeft.size(), c.links ? 1u : 0u);
        ASSERT_EQ(fromRight.size(), c.links ? 1u : 0u);
        if (c.links)
        {
            EXPECT_EQ(fromLeft[0].to, right);
            EXPECT_EQ(fromLeft[0].edge, 2);
            EXPECT_EQ(fromLeft[0].side, 0);
            EXPECT_EQ(fromRight[0].to, left);
            EXPECT_EQ(fromRight[0].edge, 0);
            EXPECT_EQ(fromRight[0].side, 4);
        }
    }
}

TEST(NavMeshBorderLinks, PortalsAndTheLimitOfFourMatches)
{
    MeshHolder holder;
    // The left edge spans z 0 to 4; one right square covers its middle half.
    const NavRef left = holder.Insert(SquaresTile(0, 0, {LeftSquare(0, 4)}));
    const NavRef right = holder.Insert(SquaresTile(1, 0, {RightSquare(1, 3)}));
    std::vector<BorderLink> links = BorderLinksOf(*holder.mesh, left);
    ASSERT_EQ(links.size(), 1u);
    // The covered part runs from a quarter to three quarters of the edge: 0.25 * 255 = 63.75 and
    // 0.75 * 255 = 191.25, both cut to whole numbers. The 0.01 pull-in decides only whether to
    // link; applied here it would give 64 and 190.
    EXPECT_EQ(links[0].portalMin, 63);
    EXPECT_EQ(links[0].portalMax, 191);
    links = BorderLinksOf(*holder.mesh, right);
    ASSERT_EQ(links.size(), 1u);
    // Portals are fractions of the link owner's own edge, so the same contact is the full range
    // when seen from the shorter edge.
    EXPECT_EQ(links[0].portalMin, 0);
    EXPECT_EQ(links[0].portalMax, 255);

    // Five squares face one edge: the first four by polygon index link to it, each back to it.
    MeshHolder many;
    const NavRef wide = many.Insert(SquaresTile(0, 0, {LeftSquare(0, 5)}));
    std::vector<Square> five;
    for (int i = 0; i < 5; ++i)
    {
        five.push_back(RightSquare(float(i), float(i + 1)));
    }
    const NavRef column = many.Insert(SquaresTile(1, 0, five));
    std::set<NavRef> targets;
    for (const BorderLink& link : BorderLinksOf(*many.mesh, wide))
    {
        targets.insert(link.to);
    }
    EXPECT_EQ(targets, (std::set<NavRef>{column | 0, column | 1, column | 2, column | 3}));
    // The fifth square links to the wide one although the wide one has no link to it, so links
    // across a border need not come in pairs.
    EXPECT_EQ(BorderLinksOf(*many.mesh, column).size(), 5u);

    // Erasing the wide tile drops all five links into it, the one without a link back included.
    ASSERT_EQ(eraseTile(*many.mesh, wide, nullptr, nullptr), StatusSucceeded);
    EXPECT_TRUE(BorderLinksOf(*many.mesh, column).empty());
}

TEST(NavMeshBorderLinks, EdgeProfilesKeepTheirMostTellingPoints)
{
    // 30 detail vertices on edge 2 (x = 4, z from 1 down to 0), all on a line but one bump, plus
    // one off the edge.
    NavTileDescription tile = SquaresTile(0, 0, {LeftSquare(0, 1)});
    NavTilePolygonDescription& poly = tile.polygons[0];
    for (int i = 1; i <= 30; ++i)
    {
        const float z = float(i) / 31.0f;
        // These vertices are stored with z rising, against the direction of the edge, so the
        // falling order checked below cannot come from storage order.
        poly.detailVerts.insert(poly.detailVerts.end(), {4.0f, i == 20 ? 0.5f : 0.0f, z});
    }
    poly.detailVerts.insert(poly.detailVerts.end(), {3.5f, 2.0f, 0.5f});
    MeshHolder holder;
    const NavRef ref = holder.Insert(tile);
    const dtMeshTile* meshTile = tileFromRef(*holder.mesh, ref);

    float points[kEdgeProfilePoints * 3];
    int count = 0;
    EXPECT_EQ(sampleEdgeProfile(*meshTile, 0, 2, points, count, kEdgeProfilePoints), StatusSucceeded);
    // The 30 detail vertices and the two corners make 32 candidates on the edge, and the result
    // stops at the capacity passed in.
    ASSERT_EQ(count, kEdgeProfilePoints);
    EXPECT_EQ(points[2], 1.0f) << "from the edge's first vertex";
    EXPECT_EQ(points[(count - 1) * 3 + 2], 0.0f);
    int bumps = 0;
    for (int k = 0; k < count; ++k)
    {
        EXPECT_EQ(points[k * 3], 4.0f) << "only points on the edge";
        bumps += points[k * 3 + 1] == 0.5f;
        if (k > 0)
        {
            // Strictly falling z also rules out a point that was taken twice.
            EXPECT_LT(points[k * 3 + 2], points[(k - 1) * 3 + 2]);
        }
    }
    EXPECT_EQ(bumps, 1);

    float pairs[kEdgeProfilePoints * 2];
    // Each pair starts with the position u along the border. The points run from z 1 to z 0, so
    // for side 0 the order has to be turned round to make u rise from 0 to 1.
    projectProfile(points, count, 0, pairs);
    EXPECT_EQ(pairs[0], 0.0f) << "u rises: the profile is reversed";
    EXPECT_EQ(pairs[(count - 1) * 2], 1.0f);
    projectProfile(points, count, 1, pairs);
    EXPECT_EQ(pairs[0], 0.0f);
    EXPECT_EQ(pairs[(count - 1) * 2], 0.0f) << "a diagonal side gives zeros";
}
