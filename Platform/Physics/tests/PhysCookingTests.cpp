/*
 * Cooks triangle and convex meshes into bytes, builds meshes from those bytes and compares them
 * with meshes made directly from the same points. It also checks the vertex limit, 16-bit and
 * flipped triangles, and input that must yield no mesh and exactly one error code. ByteStream
 * serves both ends: cooking appends to its data, and creation reads from its own position, which
 * starts at 0, so a stream can be filled and then read without a rewind.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"

#include <cmath>
#include <cstring>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
class ByteStream final : public OutputStream, public InputStream
{
public:
    uint32_t write(const void* src, uint32_t count) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(src);
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }

    uint32_t read(void* dest, uint32_t count) override
    {
        // Gives what is left if less than `count` remains, and 0 at the end. The position stops at
        // the size, so the subtraction cannot wrap.
        const uint32_t available = uint32_t(std::min<size_t>(count, data.size() - at));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (available > 0)
        {
            std::memcpy(dest, data.data() + at, available);
        }
        at += available;
        return available;
    }

    std::vector<uint8_t> data;
    size_t at = 0;
};

void ExpectSameBounds(const Bounds3& a, const Bounds3& b)
{
    // Compared without a tolerance, since storing the bounds as bytes must not change them.
    EXPECT_EQ(a.minimum, b.minimum);
    EXPECT_EQ(a.maximum, b.maximum);
}

class CookingTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        cooking = kit().CreateCooking(kPhysicsVersion, *foundation, CookingParams(physics->getTolerancesScale()));
        ASSERT_NE(cooking, nullptr);
        // A 3 x 3 grid of points in y = 0 with 8 triangles, one of them degenerate.
        for (int z = 0; z < 3; ++z)
        {
            for (int x = 0; x < 3; ++x)
            {
                gridPoints.push_back(Vector3f(float(x), 0.0f, float(z)));
            }
        }
        // Point indices are 3 * z + x. The seventh triple, 0, 1, 2, lies on one line and has no
        // area. The last cell has just one triangle, 4, 7, 8.
        gridTriangles = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 0, 1, 2, 4, 7, 8};
    }

    void TearDown() override
    {
        cooking->release();
        KitTest::TearDown();
    }

    // The description borrows the fixture's vectors, so they must stay unchanged while it is used.
    TriangleMeshDesc Grid() const
    {
        TriangleMeshDesc desc;
        desc.points = gridPoints.data();
        desc.pointCount = uint32_t(gridPoints.size());
        desc.triangles = gridTriangles.data();
        desc.triangleCount = uint32_t(gridTriangles.size() / 3);
        return desc;
    }

    std::vector<uint8_t> CookedGrid()
    {
        ByteStream out;
        // EXPECT is needed here, because a fatal ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(cooking->cookTriangleMesh(Grid(), out));
        return out.data;
    }

    std::vector<uint8_t> CookedCube()
    {
        // Eight corners and the centre; the centre is inside the hull and must not come out as a
        // vertex.
        const Vector3f cube[9] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1},
                                  {1, -1, 1},   {-1, 1, 1},  {1, 1, 1},   {0, 0, 0}};
        ConvexMeshDesc desc;
        desc.points = cube;
        desc.pointCount = 9;
        desc.flags = ConvexFlag::eCOMPUTE_CONVEX;
        ByteStream out;
        EXPECT_TRUE(cooking->cookConvexMesh(desc, out));
        return out.data;
    }

    Cooking* cooking = nullptr;
    std::vector<Vector3f> gridPoints;
    std::vector<uint32_t> gridTriangles;
};

TEST_F(CookingTest, CookedMeshesEqualTheOnesMadeDirectly)
{
    ByteStream triangles;
    triangles.data = CookedGrid();
    TriangleMesh* fromBytes = physics->createTriangleMesh(static_cast<InputStream&>(triangles));
    TriangleMesh* direct = physics->createTriangleMesh(Grid());
    ASSERT_NE(fromBytes, nullptr);
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(fromBytes->getNbVertices(), direct->getNbVertices());
    ASSERT_EQ(fromBytes->getNbTriangles(), 7u) << "the degenerate one is dropped";
    ASSERT_EQ(fromBytes->getNbTriangles(), direct->getNbTriangles());
    for (uint32_t i = 0; i < direct->getNbVertices(); ++i)
    {
        EXPECT_EQ(fromBytes->getVertices()[i], direct->getVertices()[i]);
    }
    // Equal order matters as well as equal content, since the remap table refers to triangles by
    // position.
    EXPECT_TRUE(std::equal(direct->getTriangles(), direct->getTriangles() + 3 * direct->getNbTriangles(),
                           fromBytes->getTriangles()));
    EXPECT_TRUE(std::equal(direct->getTrianglesRemap(), direct->getTrianglesRemap() + direct->getNbTriangles(),
                           fromBytes->getTrianglesRemap()));
    // Source triangle 6 was dropped, so the seventh triangle kept, at position 6, came from source
    // 7.
    EXPECT_EQ(fromBytes->getTrianglesRemap()[6], 7u);
    ExpectSameBounds(fromBytes->getLocalBounds(), direct->getLocalBounds());
    // The rebuilt tree collides.
    RigidStatic* floor = physics->createRigidStatic(Transform());
    floor->createShape(TriangleMeshGeometry(fromBytes), *material);
    scene->addActor(*floor);
    RaycastBuffer hit;
    // The ray comes down on the edge from point 4 to point 8, which belongs to the last triangle,
    // so a hit on an edge must count.
    EXPECT_TRUE(scene->raycast(Vector3f(1.5f, 1.0f, 1.5f), Vector3f(0, -1, 0), 5.0f, hit));
    EXPECT_NEAR(hit.block.distance, 1.0f, 1e-4f);
    fromBytes->release();
    direct->release();

    ByteStream convex;
    convex.data = CookedCube();
    ConvexMesh* hull = physics->createConvexMesh(static_cast<InputStream&>(convex));
    const Vector3f cube[9] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1},
                              {1, -1, 1},   {-1, 1, 1},  {1, 1, 1},   {0, 0, 0}};
    ConvexMeshDesc desc;
    desc.points = cube;
    desc.pointCount = 9;
    // No flag is set here, while CookedCube asks for eCOMPUTE_CONVEX; both must still give the
    // same corners in the same order.
    ConvexMesh* directHull = physics->createConvexMesh(desc);
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(directHull, nullptr);
    ASSERT_EQ(hull->getNbVertices(), 8u);
    ASSERT_EQ(hull->getNbVertices(), directHull->getNbVertices());
    for (uint32_t i = 0; i < hull->getNbVertices(); ++i)
    {
        EXPECT_EQ(hull->getVertices()[i], directHull->getVertices()[i]);
    }
    ExpectSameBounds(hull->getLocalBounds(), directHull->getLocalBounds());
    hull->release();
    directHull->release();
}

TEST_F(CookingTest, ConvexHullsAreCutToTheVertexLimit)
{
    std::vector<Vector3f> sphere;
    for (int i = 0; i < 1000; ++i)
    {
        // A spiral over the unit sphere: every point is a corner of the hull.
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / 1000.0f;
        // Keeps the point at distance 1 from the origin, as r * r + y * y = 1. y runs from 0.999
        // to -0.999, so no point falls on a pole.
        const float r = std::sqrt(1.0f - y * y);
        const float a = float(i) * 2.3999632f;
        sphere.push_back(Vector3f(r * std::cos(a), y, r * std::sin(a)));
    }
    ConvexMeshDesc desc;
    desc.points = sphere.data();
    desc.pointCount = 1000;
    desc.flags = ConvexFlag::eCOMPUTE_CONVEX;
    ByteStream out;
    ASSERT_TRUE(cooking->cookConvexMesh(desc, out));
    ConvexMesh* hull = physics->createConvexMesh(static_cast<InputStream&>(out));
    ASSERT_NE(hull, nullptr);
    EXPECT_LE(hull->getNbVertices(), 256u);
    // The lower bound catches a hull that was cut much further than the limit asks.
    EXPECT_GT(hull->getNbVertices(), 100u);
    // Still round: its box is close to the sphere's.
    EXPECT_LT(hull->getLocalBounds().maximum.x, 1.0f + 1e-3f);
    // With the bound above, this brackets the width: cutting must not push vertices outside the
    // sphere nor flatten its side.
    EXPECT_GT(hull->getLocalBounds().maximum.x, 0.95f);
    hull->release();
}

TEST_F(CookingTest, SixteenBitTrianglesFlippedAndOutOfRange)
{
    std::vector<uint16_t> small(gridTriangles.begin(), gridTriangles.end());
    TriangleMeshDesc desc = Grid();
    // The 32-bit pointer is cleared, so that the 16-bit indices are the one source of triangles.
    desc.triangles = nullptr;
    desc.triangles16 = small.data();
    desc.flags = MeshFlag::e16_BIT_INDICES | MeshFlag::eFLIPNORMALS;
    ByteStream out;
    ASSERT_TRUE(cooking->cookTriangleMesh(desc, out));
    TriangleMesh* flipped = physics->createTriangleMesh(static_cast<InputStream&>(out));
    ASSERT_NE(flipped, nullptr);
    for (uint32_t t = 0; t < flipped->getNbTriangles(); ++t)
    {
        const uint32_t* tri = flipped->getTriangles() + 3 * t;
        // Goes through the remap because a triangle is dropped: output 6 has to be compared with
        // source 7.
        const uint32_t* source = gridTriangles.data() + 3 * flipped->getTrianglesRemap()[t];
        EXPECT_EQ(tri[0], source[0]);
        // Flipping keeps the first index and swaps the other two, so 0, 3, 1 becomes 0, 1, 3.
        EXPECT_EQ(tri[1], source[2]);
        EXPECT_EQ(tri[2], source[1]);
    }
    flipped->release();

    // The description still points at this vector, so the change reaches it. Index 9 is one past
    // the last of the nine points.
    small[5] = 9;
    ByteStream refused;
    TakeCodes();
    EXPECT_FALSE(cooking->cookTriangleMesh(desc, refused));
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
}

TEST_F(CookingTest, BadCookedBytesMakeNoMesh)
{
    const std::vector<uint8_t> grid = CookedGrid();
    const std::vector<uint8_t> cube = CookedCube();
    // Takes the bytes by value, so each case damages its own copy and the cooked original stays
    // whole.
    auto patched = [](std::vector<uint8_t> bytes, size_t offset, uint32_t value)
    {
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    // The header: magic, version, kind, vertex count, triangle count, then the bounds (44 bytes).
    const size_t triangleStart = 44 + 9 * 12;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool convex;
    };

    // Offsets 0, 4, 12 and 16 are the magic, version, vertex count and triangle count. Twenty
    // bytes hold the five header words but no bounds. A count of 1 << 30 triangles at 12 bytes
    // each would wrap to 0 in 32-bit arithmetic, so it also tests the size check. The index case
    // puts 9 in the first triangle's second corner, one past the last vertex.
    const Case cases[] = {
        {"truncated header", std::vector<uint8_t>(grid.begin(), grid.begin() + 20), false},
        {"wrong magic", patched(grid, 0, 0x12345678), false},
        {"version 0", patched(grid, 4, 0), false},
        {"count past the end", patched(grid, 16, 1u << 30), false},
        {"vertices past the end", patched(cube, 12, 200), true},
        {"index past the vertex count", patched(grid, triangleStart + 4, 9), false},
        {"triangle kind read as convex", grid, true},
        {"convex kind read as triangles", cube, false},
        {"no bytes", {}, true},
    };
    TakeCodes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh stream for each case, so that reading starts at byte 0.
        ByteStream in;
        in.data = c.bytes;
        if (c.convex)
        {
            EXPECT_EQ(physics->createConvexMesh(static_cast<InputStream&>(in)), nullptr);
        }
        else
        {
            EXPECT_EQ(physics->createTriangleMesh(static_cast<InputStream&>(in)), nullptr);
        }
        // One code exactly: a reader that reported the same bad input twice would fail here.
        EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
    }
}
} // namespace
