/*
 * Checks two physics helpers: the bounds of ray segments with their box prefilter, and the welding
 * of equal vertices. The weld cases run from a table that gives the expected vertices left, remap
 * list and rewritten indices for each input. The refusal test feeds input that cannot be remapped
 * and checks both the reported message and that the lists are unchanged.
 */
#include "Runtime/Modules/PhysicsHelpers.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Copies the list into a std::vector, which gtest can compare and print element by element.
std::vector<uint16_t> WeldList(const dynamic_array<uint16_t>& list)
{
    return std::vector<uint16_t>(list.data(), list.data() + list.size());
}
} // namespace

TEST(PhysicsHelpers, SegmentBoundsAndPrefilter)
{
    dynamic_array<RaycastSegment> segments;
    const MinMaxAABB none = GetSegmentListBounds(segments);
    // With no segments the minimum is plus infinity and the maximum minus infinity, so the first
    // point to be added replaces both.
    EXPECT_EQ(none.m_Min.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.m_Max.z, -std::numeric_limits<float>::infinity());

    segments.push_back({7u, Vector3f(1, 5, -2), Vector3f(3, 0, 4)});
    const MinMaxAABB one = GetSegmentListBounds(segments);
    // The end points are not ordered per axis: y runs from 5 down to 0, yet the box must have 0 as
    // its minimum and 5 as its maximum.
    EXPECT_EQ(one.m_Min, Vector3f(1, 0, -2));
    EXPECT_EQ(one.m_Max, Vector3f(3, 5, 4));

    // The segment's box spans x 1 to 3; a box from 3 to 5 only touches it, one from 3.5 misses.
    const AABB boxes[] = {AABB(Vector3f(4.5f, 2, 1), Vector3f(1, 1, 1)), AABB(Vector3f(4, 2, 1), Vector3f(1, 1, 1))};
    // The last argument is the number of boxes to look at: none here, then only the one that
    // misses, then also the one that touches at x 3.
    EXPECT_FALSE(SegmentBoundsIntersectAnyAABB(segments[0], boxes, 0));
    EXPECT_FALSE(SegmentBoundsIntersectAnyAABB(segments[0], boxes, 1));
    EXPECT_TRUE(SegmentBoundsIntersectAnyAABB(segments[0], boxes, 2));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AABB nanBox(Vector3f(nan, 2, 1), Vector3f(100, 100, 100));
    // Comparisons with NaN are false, so even a box this large must count as a miss.
    EXPECT_FALSE(SegmentBoundsIntersectAnyAABB(segments[0], &nanBox, 1));
}

TEST(PhysicsHelpers, WeldTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f a(1, 2, 3);
    const Vector3f b(4, 5, 6);

    struct Case
    {
        const char* name;
        std::vector<Vector3f> vertices;
        std::vector<uint16_t> indices;
        bool merged;
        size_t weldedCount;
        std::vector<uint16_t> remap;
        std::vector<uint16_t> weldedIndices;
    };

    // In the first case vertex 2 equals vertex 0, so the remap is 0, 1, 0 and the indices 0 1 2 2
    // 1 0 become 0 1 0 0 1 0. A vertex that merges with nothing keeps its own entry.
    const Case cases[] = {
        {"a b a", {a, b, a}, {0, 1, 2, 2, 1, 0}, true, 2, {0, 1, 0}, {0, 1, 0, 0, 1, 0}},
        {"signed zeros", {Vector3f(0, -0.0f, 0), Vector3f(-0.0f, 0, -0.0f)}, {1, 0}, true, 1, {0, 0}, {0, 0}},
        {"NaN never matches", {Vector3f(nan, 0, 0), Vector3f(nan, 0, 0)}, {0, 1}, false, 2, {0, 1}, {0, 1}},
        {"empty", {}, {}, false, 0, {}, {}},
        {"all distinct", {a, b}, {1, 0}, false, 2, {0, 1}, {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> vertices;
        vertices.assign(c.vertices.data(), c.vertices.data() + c.vertices.size());
        dynamic_array<uint16_t> indices;
        indices.assign(c.indices.data(), c.indices.data() + c.indices.size());
        dynamic_array<uint16_t> remap;
        EXPECT_EQ(WeldVertices(vertices, indices, remap), c.merged);
        EXPECT_EQ(vertices.size(), c.weldedCount);
        EXPECT_EQ(WeldList(remap), c.remap);
        EXPECT_EQ(WeldList(indices), c.weldedIndices);
    }
}

TEST(PhysicsHelpers, WeldRefusesWhatItCannotRemapAndLeavesTheListsAlone)
{
    dynamic_array<Vector3f> many;
    // A 16-bit index reaches 0 to 65535, which is 65536 vertices; this is one more.
    many.resize_initialized(65537, Vector3f(1, 1, 1));
    dynamic_array<uint16_t> indices;
    indices.push_back(0);
    dynamic_array<uint16_t> remap;
    // A marker value: finding it afterwards shows that the refused call did not touch the remap
    // list.
    remap.push_back(9);
    bool result = true;
    const std::string tooMany = CaptureReports([&] { result = WeldVertices(many, indices, remap); });
    EXPECT_FALSE(result);
    EXPECT_NE(tooMany.find("more than 65536 vertices"), std::string::npos);
    EXPECT_EQ(many.size(), 65537u);
    EXPECT_EQ(WeldList(remap), std::vector<uint16_t>{9});

    // An index at the vertex count would read past the remap list.
    dynamic_array<Vector3f> two;
    two.push_back(Vector3f(1, 1, 1));
    // Equal to the first vertex, so a weld that started before checking the indices would leave
    // one vertex and not two.
    two.push_back(Vector3f(1, 1, 1));
    indices.clear();
    indices.push_back(1);
    indices.push_back(2);
    const std::string pastEnd = CaptureReports([&] { result = WeldVertices(two, indices, remap); });
    EXPECT_FALSE(result);
    EXPECT_NE(pastEnd.find("index is past the vertex list"), std::string::npos);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(WeldList(indices), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(WeldList(remap), std::vector<uint16_t>{9});
}
