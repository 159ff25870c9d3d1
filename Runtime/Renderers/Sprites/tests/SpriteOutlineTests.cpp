/*
 * Checks the generation of sprite outlines and meshes on small images built in memory. Most tests
 * paint alpha into an OutlineTestImage, pass it through RunOutline and examine the outlines,
 * bounds and mesh that come back; ExpectSoundMesh holds the conditions shared by the mesh tests.
 * Two tests go below the generator, to the corner tracing and to the removal of near-collinear
 * points. The result starts with marker values, so a test can also tell when the generator wrote
 * nothing. Signed areas tell outer paths (positive) from holes (negative).
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Renderers/Sprites/SpriteOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// An RGBA image whose alpha is set texel by texel; rows bottom first.
struct OutlineTestImage
{
    int32_t width;
    int32_t height;
    std::vector<ColorRGBA32> texels;

    // Starts white and fully transparent, so a test paints only the texels it wants opaque.
    OutlineTestImage(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , texels(size_t(w) * size_t(h), ColorRGBA32(255, 255, 255, 0))
    {
    }

    // Row y starts at y * width: in a 5 wide image, texel (2, 2) is element 12. Coordinates are
    // not checked, so callers must stay inside the image.
    void SetAlpha(int32_t x, int32_t y, uint8_t a) { texels[size_t(y) * size_t(width) + size_t(x)].a = a; }

    // The upper ends are exclusive: (2, 2, 38, 38) fills 36 by 36 texels. Later calls overwrite
    // earlier ones, which is how a test cuts a hole with alpha 0.
    void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t a)
    {
        for (int32_t y = y0; y < y1; ++y)
        {
            for (int32_t x = x0; x < x1; ++x)
            {
                SetAlpha(x, y, a);
            }
        }
    }

    uint8_t Alpha(int32_t x, int32_t y) const { return texels[size_t(y) * size_t(width) + size_t(x)].a; }

    // One byte per texel in the same row order, the form the corner tracing takes.
    std::vector<uint8_t> AlphaPlane() const
    {
        std::vector<uint8_t> alpha;
        for (const ColorRGBA32& c : texels)
        {
            alpha.push_back(c.a);
        }
        return alpha;
    }
};

struct OutlineTestResult
{
    SpriteOutlineList outlines;
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    // A width of -1 cannot come from a real rectangle, so finding it after a run shows that the
    // bounds were not written. The transform below serves the same way with its starting 1, 0, 1,
    // 0.
    Rectf bounds{-1.0f, -1.0f, -1.0f, -1.0f};
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
};

// Runs the generator over the whole image with the pivot at the bottom-left corner and one texel per
// unit, so output positions are texel coordinates.
OutlineTestResult RunOutline(const OutlineTestImage& image, Rectf rect, float detail, bool holes = true,
                             uint8_t tolerance = 0, uint32_t extrude = 0)
{
    OutlineTestResult result;
    SpriteOutlineSettings settings;
    settings.rect = rect;
    // Minus half the size moves the origin from the centre to the bottom-left corner: a 32 by 32
    // rectangle gives (-16, -16).
    settings.pivotOffset = Vector2f(-rect.width * 0.5f, -rect.height * 0.5f);
    settings.alphaTolerance = tolerance;
    settings.holeDetection = holes;
    settings.extrude = extrude;
    settings.pixelsPerUnit = 1.0f;
    settings.detail = detail;
    GenerateSpriteOutlineFromPixels(
        {image.texels.data(), image.width, image.height}, settings,
        {&result.outlines, &result.vertices, &result.indices, &result.bounds, &result.uvTransform});
    return result;
}

// Shoelace sum, positive for a counter-clockwise path and negative for a clockwise one. The modulo
// joins the last point to the first; a 32 by 32 square gives 1024 and an empty path 0.
float SignedArea(const dynamic_array<Vector2f>& p)
{
    float area = 0.0f;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const Vector2f& a = p[i];
        const Vector2f& b = p[(i + 1) % p.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area * 0.5f;
}

// Twice the signed area of the triangle in the xy plane: positive when counter-clockwise, zero
// when its corners lie on one line.
float TriangleCross(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c)
{
    return (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (b.pos.y - a.pos.y) * (c.pos.x - a.pos.x);
}

// Compares the side of each edge the point falls on. Mixed signs mean outside, so the test works
// for either winding, and a zero, meaning on an edge, counts as inside.
bool InsideTriangle(float px, float py, const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c)
{
    auto side = [&](const SpriteVertex& u, const SpriteVertex& v)
    {
        return (v.pos.x - u.pos.x) * (py - u.pos.y) - (v.pos.y - u.pos.y) * (px - u.pos.x);
    };
    const float d1 = side(a, b);
    const float d2 = side(b, c);
    const float d3 = side(c, a);
    const bool hasNeg = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool hasPos = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(hasNeg && hasPos);
}

// Every index addresses a vertex, every point is finite, all triangles share one winding, and the
// centre of every opaque texel of the rectangle (origin x0, y0) lies inside or on a triangle.
void ExpectSoundMesh(const OutlineTestImage& image, const OutlineTestResult& r, int32_t x0, int32_t y0, int32_t w,
                     int32_t h, uint8_t tolerance = 0)
{
    // A fatal assertion returns from this helper only, so the calling test carries on after it.
    // These first checks guard the unchecked indexing further down.
    ASSERT_EQ(r.indices.size() % 3, 0u);
    for (uint16_t index : r.indices)
    {
        ASSERT_LT(index, r.vertices.size());
    }
    for (const SpriteVertex& v : r.vertices)
    {
        ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
        EXPECT_EQ(v.pos.z, 0.0f);
    }
    // The first triangle with an area sets the sign that the rest must match; triangles without
    // area are passed over. The sign stays 0 for an empty mesh, which the later check therefore
    // accepts.
    int windingSign = 0;
    for (size_t t = 0; t < r.indices.size(); t += 3)
    {
        const float cross =
            TriangleCross(r.vertices[r.indices[t]], r.vertices[r.indices[t + 1]], r.vertices[r.indices[t + 2]]);
        const int sign = cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
        if (sign != 0)
        {
            if (windingSign == 0)
            {
                windingSign = sign;
            }
            EXPECT_EQ(sign, windingSign) << "triangle " << t / 3;
        }
    }
    // The tessellator emits counter-clockwise triangles for counter-clockwise outer boundaries;
    // reversing the index list turns them clockwise.
    EXPECT_LE(windingSign, 0);
    for (int32_t y = 0; y < h; ++y)
    {
        for (int32_t x = 0; x < w; ++x)
        {
            // Same rule as the generator's: alpha equal to the tolerance is not opaque. The image
            // is read at the rectangle's origin plus x and y, while mesh positions are relative to
            // that origin.
            if (image.Alpha(x0 + x, y0 + y) <= tolerance)
            {
                continue;
            }
            bool covered = false;
            for (size_t t = 0; t < r.indices.size() && !covered; t += 3)
            {
                // Half a texel is added to test the centre, so an outline may run along a texel's
                // border without counting as a cut.
                covered = InsideTriangle(float(x) + 0.5f, float(y) + 0.5f, r.vertices[r.indices[t]],
                                         r.vertices[r.indices[t + 1]], r.vertices[r.indices[t + 2]]);
            }
            ASSERT_TRUE(covered) << "opaque texel " << x << ", " << y << " is cut";
        }
    }
}
} // namespace

// The simplest case with exact answers: four corners give two triangles, which share two of them,
// hence 4 vertices and 6 indices. A detail of -1 asks for automatic detail.
TEST(SpriteOutline, OpaqueRectangleGivesOneFourPointPathAndTwoTriangles)
{
    OutlineTestImage image(32, 32);
    image.FillRect(0, 0, 32, 32, 255);
    const OutlineTestResult r = RunOutline(image, Rectf(0, 0, 32, 32), -1.0f);
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_EQ(r.outlines[0].size(), 4u);
    EXPECT_GT(SignedArea(r.outlines[0]), 0.0f);
    EXPECT_FLOAT_EQ(SignedArea(r.outlines[0]), 32.0f * 32.0f);
    EXPECT_EQ(r.indices.size(), 6u);
    EXPECT_EQ(r.vertices.size(), 4u);
    EXPECT_EQ(r.bounds.x, 0.0f);
    EXPECT_EQ(r.bounds.y, 0.0f);
    EXPECT_EQ(r.bounds.width, 32.0f);
    EXPECT_EQ(r.bounds.height, 32.0f);
    ExpectSoundMesh(image, r, 0, 0, 32, 32);
}

// The ring is a 36 by 36 block with its middle 20 by 20 cleared, leaving walls 8 texels thick. The
// same image is run with holes, without them, and with automatic detail.
TEST(SpriteOutline, RingGivesOuterAndHolePathsUnlessHolesAreOff)
{
    OutlineTestImage image(40, 40);
    image.FillRect(2, 2, 38, 38, 255);
    image.FillRect(10, 10, 30, 30, 0);
    const OutlineTestResult withHoles = RunOutline(image, Rectf(0, 0, 40, 40), 0.5f);
    ASSERT_EQ(withHoles.outlines.size(), 2u);
    int outer = 0;
    int hole = 0;
    for (const dynamic_array<Vector2f>& outline : withHoles.outlines)
    {
        (SignedArea(outline) > 0.0f ? outer : hole) += 1;
    }
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(hole, 1);
    ExpectSoundMesh(image, withHoles, 0, 0, 40, 40);
    // The hole stays empty in the mesh.
    for (size_t t = 0; t < withHoles.indices.size(); t += 3)
    {
        // (20, 20) is the centre of both the image and the hole, well away from the hole's edges
        // at 10 and 30.
        EXPECT_FALSE(InsideTriangle(20.0f, 20.0f, withHoles.vertices[withHoles.indices[t]],
                                    withHoles.vertices[withHoles.indices[t + 1]],
                                    withHoles.vertices[withHoles.indices[t + 2]]));
    }

    const OutlineTestResult noHoles = RunOutline(image, Rectf(0, 0, 40, 40), 0.5f, false);
    ASSERT_EQ(noHoles.outlines.size(), 1u);
    EXPECT_GT(SignedArea(noHoles.outlines[0]), 0.0f);

    // Automatic detail drops a hole smaller than a quarter of the area.
    const OutlineTestResult automatic = RunOutline(image, Rectf(0, 0, 40, 40), -1.0f);
    EXPECT_EQ(automatic.outlines.size(), 1u);
}

TEST(SpriteOutline, SingleTexelGrowsIntoAPlusCutDiagonallyAtItsConcaveCorners)
{
    OutlineTestImage image(5, 5);
    image.SetAlpha(2, 2, 255);
    const std::vector<uint8_t> alpha = image.AlphaPlane();
    const std::vector<TracedSpriteOutline> traced = TraceSpriteOutlineCorners(alpha.data(), 5, 5, 0, 0);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].sign, '+');
    // The five-texel plus plus four half texels across its concave corners.
    EXPECT_FLOAT_EQ(traced[0].area, 7.0f);
    // The area can be checked from these points: they span a 3 by 3 square, 9 texels, less four
    // corner triangles of half a texel, which leaves 7.
    const std::vector<Vector2f> expected = {{2, 1}, {3, 1}, {4, 2}, {4, 3}, {3, 4}, {2, 4}, {1, 3}, {1, 2}};
    ASSERT_EQ(traced[0].points.size(), expected.size());
    // Compared position by position, so the starting point and the counter-clockwise direction are
    // pinned along with the shape.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(traced[0].points[i].x, expected[i].x) << i;
        EXPECT_EQ(traced[0].points[i].y, expected[i].y) << i;
    }
}

TEST(SpriteOutline, NothingOpaqueLeavesTheMeshAndGivesTheWholeBounds)
{
    // Alpha equal to the tolerance is not opaque.
    OutlineTestImage image(16, 8);
    image.FillRect(0, 0, 16, 8, 200);
    OutlineTestResult r;
    // One vertex and one index are put in beforehand; finding both still there shows that the
    // generator neither cleared nor replaced the mesh. The outlines and bounds, by contrast, are
    // expected to be given.
    r.vertices.push_back(SpriteVertex());
    r.indices.push_back(0);
    SpriteOutlineSettings settings;
    settings.rect = Rectf(0, 0, 16, 8);
    settings.alphaTolerance = 200;
    // The last output is null here: this caller does not ask for a texture coordinate transform.
    GenerateSpriteOutlineFromPixels({image.texels.data(), 16, 8}, settings,
                                    {&r.outlines, &r.vertices, &r.indices, &r.bounds, nullptr});
    EXPECT_TRUE(r.outlines.empty());
    EXPECT_EQ(r.vertices.size(), 1u);
    EXPECT_EQ(r.indices.size(), 1u);
    EXPECT_EQ(r.bounds.width, 16.0f);
    EXPECT_EQ(r.bounds.height, 8.0f);
}

TEST(SpriteOutline, RectangleOverhangingTheImageIsClippedOrRefused)
{
    OutlineTestImage image(32, 32);
    image.FillRect(0, 0, 32, 32, 255);
    // Spans 0.5 to 32.5, half a texel past the right edge: expected to be clipped and still give a
    // mesh.
    const OutlineTestResult halfPast = RunOutline(image, Rectf(0.5f, 0, 32, 32), -1.0f);
    ASSERT_EQ(halfPast.outlines.size(), 1u);
    EXPECT_LE(halfPast.bounds.x + halfPast.bounds.width, 32.0f);
    EXPECT_FALSE(halfPast.indices.empty());

    // Spans 2 to 34, two texels past the edge: expected to be refused. The markers left in the
    // bounds and the transform show that no output was written.
    const OutlineTestResult twoPast = RunOutline(image, Rectf(2, 0, 32, 32), -1.0f);
    EXPECT_TRUE(twoPast.outlines.empty());
    EXPECT_TRUE(twoPast.indices.empty());
    EXPECT_EQ(twoPast.bounds.width, -1.0f);
    EXPECT_EQ(twoPast.uvTransform.x, 1.0f);
}

TEST(SpriteOutline, MoreDetailKeepsMorePointsAndNoMeshCutsOpaqueTexels)
{
    // A disc with a notch and a few islands: curved edges give long paths to simplify.
    OutlineTestImage image(64, 64);
    for (int32_t y = 0; y < 64; ++y)
    {
        for (int32_t x = 0; x < 64; ++x)
        {
            const float dx = float(x) - 31.5f;
            const float dy = float(y) - 31.5f;
            // The disc has radius 26 about the image's centre, and the notch removes columns 29 to
            // 35 from row 41 upwards, adding concave corners to the curve.
            if (dx * dx + dy * dy < 26.0f * 26.0f && !(x > 28 && x < 36 && y > 40))
            {
                image.SetAlpha(x, y, 255);
            }
        }
    }
    image.FillRect(2, 2, 6, 5, 255);
    // Alpha 128 still counts as opaque with the default tolerance of 0, so this island must be
    // covered as well.
    image.FillRect(56, 57, 62, 62, 128);
    size_t previous = 0;
    for (float detail : {0.0f, 0.5f, 1.0f})
    {
        const OutlineTestResult r = RunOutline(image, Rectf(0, 0, 64, 64), detail);
        size_t points = 0;
        for (const dynamic_array<Vector2f>& outline : r.outlines)
        {
            points += outline.size();
            for (const Vector2f& p : outline)
            {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            }
        }
        // Equal counts are allowed, since a higher detail need not add points. The detail values
        // must stay in rising order for the comparison to hold.
        EXPECT_GE(points, previous) << "detail " << detail;
        previous = points;
        ExpectSoundMesh(image, r, 0, 0, 64, 64);
    }
}

TEST(SpriteOutline, NoisyImagesNeverGiveBadMeshes)
{
    // A fixed seed gives the same images on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed]()
    {
        // Unsigned arithmetic wraps by definition, which the generator relies on. The shift drops
        // the low bits, which repeat after short periods in a generator of this kind.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 6; ++round)
    {
        OutlineTestImage image(48, 40);
        for (int blob = 0; blob < 12; ++blob)
        {
            // The limits keep each block inside the image: x is at most 43 and a block at most 4
            // wide, so it ends at 47 of 48; likewise y ends at 39 of 40.
            const int32_t x = int32_t(next() % 44);
            const int32_t y = int32_t(next() % 36);
            image.FillRect(x, y, x + 1 + int32_t(next() % 4), y + 1 + int32_t(next() % 4), uint8_t(next() % 256));
        }
        const OutlineTestResult r =
            RunOutline(image, Rectf(0, 0, 48, 40), round % 2 == 0 ? -1.0f : 0.25f, true, 0, uint32_t(round % 3));
        ExpectSoundMesh(image, r, 0, 0, 48, 40);
    }
}

TEST(SpriteOutline, NearCollinearPointsAreRemoved)
{
    // The third point is off the bottom edge by only 0.00005 and must go with the exactly
    // collinear second. The last point, (0, 2), lies between (0, 4) and the first point, so it
    // goes only if the path is treated as closed.
    std::vector<Vector2f> points = {{0, 0}, {1, 0}, {2, 0.00005f}, {4, 0}, {4, 4}, {0, 4}, {0, 2}};
    RemoveNearCollinearOutlinePoints(points);
    const std::vector<Vector2f> expected = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Fatal, because the loop below indexes four points without checking.
    ASSERT_EQ(points.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
    }
}
