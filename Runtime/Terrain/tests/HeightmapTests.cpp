// The heightmap's answers: heights, normals across neighbour links, the patch quadtree, patch
// vertices, and the physics height field through the 3D physics module and kit.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Turns a raw sample into a fraction of scale.y, so a raw 16383 under a height scale of 40 is
// expected at 20.
constexpr float kRawToFraction = 1.0f / float(Heightmap::kFullHeight);

// Terrain data objects made from recipes, deleted with the fixture.
class HeightmapTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (TerrainData* data : m_Made)
        {
            DeleteObjectNow(data);
        }
    }

    // The reference is to the made object and not to the vector's slot, so references from earlier
    // calls stay good when m_Made grows. They end with TearDown.
    TerrainData& Make(const TerrainRecipe& recipe)
    {
        m_Made.push_back(MakeTerrainData(recipe));
        return *m_Made.back();
    }

    // 17 x 17 samples (one patch) whose raw values come from `raw(i, j)`.
    Heightmap& MakeRaw(const std::function<int16_t(int32_t, int32_t)>& raw, const Vector3f& scale = Vector3f::one)
    {
        TerrainRecipe recipe;
        recipe.scale = scale;
        Heightmap& map = Make(recipe).GetHeightmap();
        for (int32_t i = 0; i < map.m_Width; ++i)
        {
            for (int32_t j = 0; j < map.m_Height; ++j)
            {
                // i runs along x and is the outer index, j runs along z. This replaces the samples
                // alone, without rebuilding anything derived from them, which is why the patch
                // tests set their heights through a recipe instead.
                map.m_Heights[size_t(i) * map.m_Height + j] = raw(i, j);
            }
        }
        return map;
    }

    std::vector<TerrainData*> m_Made;
};

// Compares by component with an absolute tolerance; passing 0 demands equal values.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The 8 matches the weight of the Sobel sums passed in. A ramp rising s per sample gives (1 + 2 +
// 1) * 2s = 8s, so after dividing by the sample spacing gx / 8 is the true slope. One unit per
// sample at spacing 2 gives gx = 4 and a normal along (-0.5, 1, 0).
Vector3f UnitNormal(float gx, float gz)
{
    return Normalize(Vector3f(-gx, 8.0f, -gz));
}

TEST_F(HeightmapTest, HeightsScaleClampAndInterpolateOverTheCellsDiagonal)
{
    // Since j stays below 100, a raw value names its sample: 507 can come from (5, 7) alone. The
    // far corner is set to 32766 so that it must read as the whole height scale.
    Heightmap& map = MakeRaw([](int32_t i, int32_t j) { return int16_t(i == 16 && j == 16 ? 32766 : 100 * i + j); },
                             Vector3f(2.0f, 40.0f, 3.0f));
    // A saddle cell at (2, 3): its diagonal corners low, the other two high.
    map.m_Heights[2 * 17 + 3] = 0;
    map.m_Heights[3 * 17 + 4] = 0;
    map.m_Heights[3 * 17 + 3] = 16383;
    map.m_Heights[2 * 17 + 4] = 16383;

    // The pair holds the scaled height first and the raw sample second.
    EXPECT_NEAR(map.GetHeight(16, 16).first, 40.0f, 1e-4f);
    EXPECT_FLOAT_EQ(map.GetHeight(16, 16).second, 32766.0f);
    EXPECT_NEAR(map.GetHeight(3, 3).first, 20.0f, 1e-4f);
    // Indices outside the map clamp on each axis by itself: -5 reads row 0 and 99 reads column 16.
    EXPECT_EQ(map.GetHeight(-5, 2).second, map.GetHeight(0, 2).second);
    EXPECT_EQ(map.GetHeight(7, 99).second, map.GetHeight(7, 16).second);
    // 17 samples span 16 cells, so x is 16 * 2 and z is 16 * 3, while y is the height scale
    // itself.
    ExpectVector(map.GetSize(), Vector3f(32.0f, 40.0f, 48.0f));

    struct Case
    {
        const char* what;
        float u, v;
        // Expected height in raw units; the loop below scales it.
        float raw;
    };

    // A power of two, so 5 * cell * 16 is exactly 5 and the sample cases land on a sample with no
    // rounding into the next cell.
    const float cell = 1.0f / 16.0f;
    // The saddle tells triangle interpolation from bilinear. In the middle of the cell bilinear
    // would give 0.5 * 16383, but the diagonal gives 0. At a = 0.75, b = 0.25 the triangle gives
    // 0.75 * 16383 - 0.25 * 16383, half the high value, where bilinear would give 0.625 of it.
    const Case cases[] = {
        {"a sample", 5 * cell, 7 * cell, 507.0f},
        {"u = 1 reads the last row", 1.0f, 7 * cell, 1607.0f},
        {"v = 1 reads the last column", 5 * cell, 1.0f, 516.0f},
        {"both 1 reads the corner", 1.0f, 1.0f, 32766.0f},
        // The saddle: across the low diagonal the surface stays at 0, off it the triangles rise.
        {"saddle diagonal", 2.5f * cell, 3.5f * cell, 0.0f},
        {"saddle, a above b", 2.75f * cell, 3.25f * cell, 0.5f * 16383.0f},
        {"saddle, b above a", 2.25f * cell, 3.75f * cell, 0.5f * 16383.0f},
        {"outside clamps to (0, 16)", -1.0f, 2.0f, 16.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(map.GetInterpolatedHeight(c.u, c.v), c.raw * kRawToFraction * 40.0f, 1e-3f);
    }
    // A sloped cell: each triangle is the plane through its three corners.
    const float a = 0.75f;
    const float b = 0.25f;
    const float h00 = 100 * 6 + 8;
    const float h10 = 100 * 7 + 8;
    const float h11 = 100 * 7 + 9;
    // With a above b the triangle is (0,0), (1,0), (1,1), so the fourth corner has no part in it:
    // 608 + 0.75 * 100 + 0.25 * 1 = 683.25 raw, about 0.834 units high.
    EXPECT_NEAR(map.GetInterpolatedHeight((6 + a) * cell, (8 + b) * cell),
                (h00 + a * (h10 - h00) + b * (h11 - h10)) * kRawToFraction * 40.0f, 1e-4f);
}

TEST_F(HeightmapTest, NormalsFollowTheSlopeAndReachAcrossNeighbourLinks)
{
    // Slope of 1 raw step per x sample and 3 per z sample.
    const Vector3f scale(2.0f, 32766.0f, 4.0f);
    Heightmap& centre = MakeRaw([](int32_t i, int32_t j) { return int16_t(1000 + i + 3 * j); }, scale);
    // The point falls in cell (6, 9), far enough from the edges that no clamped sample enters. All
    // four corner normals are then equal and interpolating cannot change them: gx = 8 * 1 / 2 = 4
    // and gz = 8 * 3 / 4 = 6.
    ExpectVector(centre.GetInterpolatedNormal(0.4f, 0.6f), UnitNormal(8.0f / 2.0f, 24.0f / 4.0f));

    Heightmap& flat = MakeRaw([](int32_t, int32_t) { return int16_t(500); });
    ExpectVector(flat.GetInterpolatedNormal(0.3f, 0.9f), Vector3f(0.0f, 1.0f, 0.0f));
    // Indices past two edges with no links at all must still give an answer.
    ExpectVector(flat.ComputeNormalWithNeighbours(-1, 17, nullptr), Vector3f(0.0f, 1.0f, 0.0f));

    // Without a left neighbour, i = -1 clamps: columns -2, -1 and 0 all read column 0, so only z
    // slopes (one raw step is one unit at this height scale).
    TerrainNeighbourLinks alone{centre.GetOwner()->GetInstanceID()};
    ExpectVector(centre.ComputeNormalWithNeighbours(-1, 5, &alone), UnitNormal(0.0f, 24.0f / scale.z));

    // Left neighbour: raw 100 i + j; its bottom: 20000 + 7 i + 11 j.
    Heightmap& left = MakeRaw([](int32_t i, int32_t j) { return int16_t(100 * i + j); }, scale);
    Heightmap& leftBottom = MakeRaw([](int32_t i, int32_t j) { return int16_t(20000 + 7 * i + 11 * j); }, scale);
    // Links name their terrain by instance ID and reach other links by pointer, so these locals
    // have to live as long as the lookups that use them. The centre gets no bottom link, which
    // leaves going left and then down as the one way to the diagonal terrain.
    TerrainNeighbourLinks leftBottomLinks{leftBottom.GetOwner()->GetInstanceID()};
    TerrainNeighbourLinks leftLinks{left.GetOwner()->GetInstanceID()};
    leftLinks.bottom = &leftBottomLinks;
    TerrainNeighbourLinks centreLinks{centre.GetOwner()->GetInstanceID()};
    centreLinks.left = &leftLinks;

    // The sample heights the lookup must find, by the links' rules.
    const auto expected = [&](int32_t i, int32_t j) -> float
    {
        if (i < 0)
        {
            // Neighbours share their edge samples, so the shift is 16 and not 17: i = -1 is column
            // 15 of the left terrain, whose column 16 lies on the centre's column 0. Sample (-1,
            // -1) becomes (15, 15) of the left's bottom, 20000 + 105 + 165 = 20270.
            i += 16;
            if (j < 0)
            {
                j += 16;
                return float(20000 + 7 * i + 11 * j);
            }
            return float(100 * i + std::clamp(j, 0, 16));
        }
        return float(1000 + i + 3 * std::clamp(j, 0, 16));
    };
    // Recomputes the normal from the expected samples with Sobel weights 1, 2, 1. No height factor
    // appears because scale.y makes a raw step one unit. At (0, 5) the right column sums to 4 *
    // 1016 and the left one, read from the neighbour, to 4 * 1505, so gx = (4064 - 6020) / 2 =
    // -978; gz = (2 + 12 + 6) / 4 = 5.
    const auto sobel = [&](int32_t i, int32_t j)
    {
        const auto H = [&](int32_t di, int32_t dj)
        {
            return expected(i + di, j + dj);
        };
        const float gx = (H(1, -1) + 2 * H(1, 0) + H(1, 1) - H(-1, -1) - 2 * H(-1, 0) - H(-1, 1)) / scale.x;
        const float gz = (H(-1, 1) + 2 * H(0, 1) + H(1, 1) - H(-1, -1) - 2 * H(0, -1) - H(1, -1)) / scale.z;
        return UnitNormal(gx, gz);
    };

    struct Case
    {
        const char* what;
        int32_t i, j;
    };

    const Case cases[] = {
        {"the left neighbour's column 15 (width - 2)", -1, 5},
        {"the edge column, left of it the neighbour", 0, 5},
        {"a corner outside both axes: left, then the left's bottom", -1, -1},
        {"below without a bottom neighbour clamps", 3, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectVector(centre.ComputeNormalWithNeighbours(c.i, c.j, &centreLinks), sobel(c.i, c.j));
    }
    // A link to data that is gone reads as no link.
    TerrainNeighbourLinks stale{centre.GetOwner()->GetInstanceID()};
    // The left link itself is not null here; it is the ID that leads to no terrain data. The
    // lookup must fall back to clamping after that ID fails, giving the same normal as with no
    // link.
    TerrainNeighbourLinks missing{987654};
    stale.left = &missing;
    ExpectVector(centre.ComputeNormalWithNeighbours(-1, 5, &stale), centre.ComputeNormalWithNeighbours(-1, 5, &alone));
}

TEST_F(HeightmapTest, PatchIndicesErrorsAndBounds)
{
    TerrainRecipe recipe;
    recipe.levels = 3;
    recipe.scale = Vector3f(2.0f, 50.0f, 3.0f);
    // Flat at 0.25 on the left half, then a jump to 0.5 at u = 0.5 and a rise to 0.75 at u = 1.
    // This gives patches with no height range as well as patches with one.
    recipe.height = [](float u, float)
    {
        return u < 0.5f ? 0.25f : 0.25f + u * 0.5f;
    };
    Heightmap& map = Make(recipe).GetHeightmap();

    struct Case
    {
        int32_t x, y, level;
        int32_t index;
    };

    // Level 0 has 8 x 8 patches, level 1 4 x 4, level 2 2 x 2, then the root.
    const Case cases[] = {
        {0, 0, 0, 0},  {1, 0, 0, 1},  {0, 1, 0, 8},  {7, 7, 0, 63},  {0, 0, 1, 64}, {3, 2, 1, 75},
        {1, 1, 2, 83}, {0, 0, 3, 84}, {8, 0, 0, -1}, {0, -1, 0, -1}, {0, 0, 4, -1}, {0, 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.level);
        // Levels are stored one after another, finest first, with x running fastest in a level.
        // They start at 0, 64, 80 and 84, so (3, 2) of level 1 is 64 + 2 * 4 + 3 = 75.
        EXPECT_EQ(map.GetPatchIndex(c.x, c.y, c.level), c.index);
        if (c.index >= 0)
        {
            // A different value in each slot shows that the error is read from the same index.
            // Index plus a half is exact in float, so plain equality works.
            map.m_PrecomputedError[size_t(c.index)] = float(c.index) + 0.5f;
            EXPECT_EQ(map.GetPatchError(c.x, c.y, c.level), float(c.index) + 0.5f);
        }
        else
        {
            EXPECT_EQ(map.GetPatchError(c.x, c.y, c.level), 0.0f);
            // Outside the tree the box has no width but keeps the thin height of 0.0001, checked
            // with no tolerance.
            ExpectVector(map.GetPatchBounds(c.x, c.y, c.level).m_Extent, Vector3f(0.0f, 0.0001f, 0.0f), 0.0f);
        }
    }

    // The flat half: a patch whose lowest and highest heights are equal keeps a thin box.
    const AABB flat = map.GetPatchBounds(1, 2, 0);
    // Going through TerrainRawSample applies the same rounding to a raw step as the stored heights
    // have. The tolerance below is a tenth of the 0.0001 margin, so a box without the margin would
    // fail.
    const float flatHeight = float(TerrainRawSample(0.25f)) * kRawToFraction * 50.0f;
    ExpectVector(flat.GetMin(), Vector3f(32.0f, flatHeight - 0.0001f, 96.0f), 1e-5f);
    ExpectVector(flat.GetMax(), Vector3f(64.0f, flatHeight + 0.0001f, 144.0f), 1e-5f);
    // Patch (1, 0) of level 2 starts at sample 64 of 128, where u is 0.5, so it has none of the
    // flat half. Its heights run from 0.5 to 0.75 of 50, about 25 to 37.5.
    const AABB sloped = map.GetPatchBounds(1, 0, 2);
    const float lowest = float(TerrainRawSample(0.25f + 0.5f * 0.5f)) * kRawToFraction * 50.0f;
    EXPECT_NEAR(sloped.GetMin().y, lowest, 1e-3f);
    EXPECT_NEAR(sloped.GetMax().y, float(TerrainRawSample(0.75f)) * kRawToFraction * 50.0f, 1e-3f);
    const AABB root = map.GetPatchBounds(0, 0, 3);
    const AABB bounds = map.GetBounds();
    ExpectVector(bounds.m_Center, root.m_Center, 0.0f);
    ExpectVector(bounds.m_Extent, root.m_Extent, 0.0f);
    // The root spans 128 cells on each axis: 128 * 2 = 256 and 128 * 3 = 384.
    ExpectVector(root.GetMax() - root.GetMin(), Vector3f(256.0f, bounds.m_Extent.y * 2, 384.0f), 1e-3f);
}

TEST_F(HeightmapTest, PatchVerticesAgreeAcrossLayoutsLevelsAndTheNormalLookup)
{
    TerrainRecipe recipe;
    recipe.levels = 2;
    recipe.scale = Vector3f(1.5f, 30.0f, 2.5f);
    recipe.height = [](float u, float v)
    {
        return 0.5f + 0.3f * std::sin(9.0f * u) * std::cos(7.0f * v);
    };
    Heightmap& map = Make(recipe).GetHeightmap();
    constexpr int kCount = 17 * 17;

    struct Interleaved
    {
        Vector3f position;
        Vector3f normal;
        float uv[2];
    };

    // The calls below pass 32 as the stride, so the struct must have no padding.
    static_assert(sizeof(Interleaved) == 32);
    // No neighbours are linked, so normals on the terrain's edges come from clamped samples.
    const TerrainNeighbourLinks links{map.GetOwner()->GetInstanceID()};

    // Interior and edge patches at every level; the interior ones take the direct path.
    for (const auto& [x, y, level] : {std::tuple{1, 1, 0}, {0, 2, 0}, {3, 3, 0}, {1, 0, 1}, {0, 0, 2}})
    {
        SCOPED_TRACE(testing::Message() << x << ", " << y << ", " << level);
        std::vector<Interleaved> one(kCount);
        std::vector<Vector3f> positions(kCount);
        std::vector<Vector3f> normals(kCount);
        std::vector<float> uvs(2 * kCount);
        // Each output is a start and a stride in bytes. The same patch is written twice, into one
        // interleaved buffer and into three packed arrays, to show that the layout has no effect
        // on the values.
        ASSERT_TRUE(
            map.FillPatchVertices({&one[0].position, 32}, {&one[0].normal, 32}, {&one[0].uv, 32}, x, y, level, &links));
        ASSERT_TRUE(
            map.FillPatchVertices({positions.data(), 12}, {normals.data(), 12}, {uvs.data(), 8}, x, y, level, &links));
        // A patch has 17 x 17 vertices at every level; a coarser one skips samples. On level 1
        // patch x = 1 ends at i = (16 + 16) * 2 = 64, the last of the 65 samples.
        const int32_t step = 1 << level;
        for (int a = 0; a < 17; ++a)
        {
            for (int b = 0; b < 17; ++b)
            {
                // The x index is the outer one, the same order as the samples.
                const int v = a * 17 + b;
                const int32_t i = (16 * x + a) * step;
                const int32_t j = (16 * y + b) * step;
                // Compared as bytes, so the two layouts must agree to the last bit and not just
                // within a tolerance.
                EXPECT_EQ(std::memcmp(&one[v].position, &positions[v], 12), 0);
                EXPECT_EQ(std::memcmp(&one[v].normal, &normals[v], 12), 0);
                EXPECT_EQ(std::memcmp(one[v].uv, &uvs[2 * v], 8), 0);
                ExpectVector(positions[v], Vector3f(1.5f * float(i), map.GetHeight(i, j).first, 2.5f * float(j)));
                // Ties the patch fill to the general lookup. Since interior patches take another
                // path, a change to the normal in one of the two shows up here.
                ExpectVector(normals[v], map.ComputeNormalWithNeighbours(i, j, &links), 1e-6f);
                EXPECT_NEAR(uvs[2 * v], float(i) / 64.0f, 1e-6f);
                EXPECT_NEAR(uvs[2 * v + 1], float(j) / 64.0f, 1e-6f);
            }
        }
        if (level == 2)
        {
            EXPECT_FLOAT_EQ(uvs[2 * (kCount - 1)], 1.0f);
            EXPECT_FLOAT_EQ(uvs[2 * (kCount - 1) + 1], 1.0f);
        }
    }

    // Outside the quadtree nothing is written.
    std::vector<uint8_t> untouched(32 * kCount, 0xAB);
    // The finest level has patches 0 to 3 on each axis, and the levels are 0 to 2, so 4 and 3 are
    // the first values out of range. The 0xAB fill makes a stray write visible.
    EXPECT_FALSE(map.FillPatchVertices({untouched.data(), 32}, {}, {}, 4, 0, 0, nullptr));
    EXPECT_FALSE(map.FillPatchVertices({untouched.data(), 32}, {}, {}, 0, 0, 3, nullptr));
    EXPECT_EQ(untouched, std::vector<uint8_t>(32 * kCount, 0xAB));
}

TEST_F(HeightmapTest, AnEmptyHeightmapAnswersFlatAndHasNoPatch)
{
    TerrainData& data = Make(TerrainRecipe());
    Heightmap& map = data.GetHeightmap();
    map.MakeEmpty();
    // Set after emptying, so that the answers below meet a scale that is neither zero nor one.
    map.m_Scale = Vector3f(3.0f, 7.0f, 5.0f);
    EXPECT_EQ(map.GetHeight(0, 0).first, 0.0f);
    EXPECT_EQ(map.GetHeight(-1, 4).second, 0.0f);
    EXPECT_EQ(map.GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
    ExpectVector(map.GetInterpolatedNormal(0.2f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f));
    ExpectVector(map.ComputeNormalWithNeighbours(-1, -1, nullptr), Vector3f(0.0f, 1.0f, 0.0f));
    // The height scale survives, but x and z must be 0. Taking samples minus one times the scale
    // would give -3 and -5 for an empty map.
    ExpectVector(map.GetSize(), Vector3f(0.0f, 7.0f, 0.0f), 0.0f);
    EXPECT_EQ(map.GetPatchIndex(0, 0, 0), -1);
    EXPECT_EQ(map.GetPatchError(0, 0, 0), 0.0f);
    ExpectVector(map.GetBounds().m_Center, Vector3f::zero, 0.0f);
    ExpectVector(map.GetBounds().m_Extent, Vector3f(0.0f, 0.0001f, 0.0f), 0.0f);
    Vector3f position(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(map.FillPatchVertices({&position, 12}, {}, {}, 0, 0, 0, nullptr));
    ExpectVector(position, Vector3f(9.0f, 9.0f, 9.0f), 0.0f);
}

// Records the shape rebuilds it is asked for.
class RecordingCollider final : public Collider
{
public:
    explicit RecordingCollider(MemLabelIdentifier label)
        : Collider(label)
    {
    }

    // Keeps the call order as well as the arguments, and builds no shape.
    void Create(const Rigidbody* ignore) override { s_Created.push_back({this, ignore}); }

    void ScaleChanged() override {}

    // Shared by all recording colliders, so that the order between them can be checked. It
    // outlives a single check and has to be cleared before each one.
    static inline std::vector<std::pair<const Collider*, const Rigidbody*>> s_Created;

protected:
    ~RecordingCollider() override = default;
};

// Forwards to the physics module and counts the height fields made and released.
class CountingPhysics final : public IPhysics
{
public:
    explicit CountingPhysics(IPhysics& real)
        : m_Real(real)
    {
    }

    void* CreateHeightField(const void* description) override
    {
        // Counted before forwarding, so an attempt that makes no field counts too.
        ++created;
        lastDescription = *static_cast<const VorlaPhys::HeightFieldDesc*>(description);
        // The copied description still points at the caller's samples. The first three words are
        // copied out here, during the call, so that the test can look at them later without
        // following that pointer. The description must hold at least three 4-byte samples.
        const auto* words = static_cast<const uint32_t*>(lastDescription.samples.data);
        firstWords.assign(words, words + 3);
        return m_Real.CreateHeightField(description);
    }

    void* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags) override
    {
        return m_Real.CreateCollisionMesh(mesh, kind, transform, flags);
    }

    void* CreateCollisionMeshFromBakedData(bool convex, const void* bytes, size_t byteCount) override
    {
        return m_Real.CreateCollisionMeshFromBakedData(convex, bytes, byteCount);
    }

    void ReleaseTriangleMesh(void* mesh) override { m_Real.ReleaseTriangleMesh(mesh); }

    void ReleaseConvexMesh(void* mesh) override { m_Real.ReleaseConvexMesh(mesh); }

    void ReleaseKitObject(void* object) override
    {
        // Counts whatever kit object is handed back; the tests here expect only height fields to
        // come this way.
        ++released;
        m_Real.ReleaseKitObject(object);
    }

    int created = 0;
    int released = 0;
    VorlaPhys::HeightFieldDesc lastDescription;
    std::vector<uint32_t> firstWords;

private:
    // Not owned. The fixture creates and destroys the module behind it.
    IPhysics& m_Real;
};

// Puts a counting wrapper between the heightmap and the real physics module, so tests see how
// often a field is asked for while the kit still builds real ones.
class HeightmapPhysicsTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
        // Needs the module to exist already, since the wrapper keeps a reference to what
        // GetIPhysics returns.
        m_Counting = std::make_unique<CountingPhysics>(*GetIPhysics());
        SetIPhysics(m_Counting.get());
    }

    void TearDown() override
    {
        // The terrain goes first, while the wrapper and the module are still in place, because a
        // heightmap releases its field through that interface when destroyed.
        for (TerrainData* data : m_Made)
        {
            DeleteObjectNow(data);
        }
        // Takes the wrapper out before the module it forwards to is destroyed.
        SetIPhysics(GetPhysicsModule());
        DestroyPhysicsModule();
        PhysicsSceneTest::TearDown();
    }

    TerrainData& Make(const TerrainRecipe& recipe)
    {
        m_Made.push_back(MakeTerrainData(recipe));
        return *m_Made.back();
    }

    std::unique_ptr<CountingPhysics> m_Counting;
    std::vector<TerrainData*> m_Made;
};

TEST_F(HeightmapPhysicsTest, TheFieldMatchesTheSamplesAndAKitRayHitsTheInterpolatedSurface)
{
    TerrainRecipe recipe;
    recipe.levels = 0;
    recipe.scale = Vector3f(2.0f, 20.0f, 3.0f);
    recipe.thickness = 2.5f;
    recipe.height = [](float u, float v)
    {
        return 0.1f + 0.6f * u + 0.2f * v * v;
    };
    Heightmap& map = Make(recipe).GetHeightmap();
    // A saddle cell at (4, 5): the diagonal corners low, the others high.
    map.m_Heights[4 * 17 + 5] = 1000;
    // These samples are written before the first request for the field, which is when the field is
    // built from them.
    map.m_Heights[5 * 17 + 6] = 1000;
    map.m_Heights[5 * 17 + 5] = 30000;
    map.m_Heights[4 * 17 + 6] = 30000;

    // Starts listening before the field is made, so a message from building it or from the rays
    // fails the last check.
    ReportRecorder reports;
    VorlaPhys::HeightField* field = map.GetPhysicsHeightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(map.GetPhysicsHeightField(), field) << "made once";
    EXPECT_EQ(m_Counting->created, 1);
    EXPECT_EQ(field->getNbRows(), 17u);
    EXPECT_EQ(field->getNbColumns(), 17u);
    // The recipe's thickness of 2.5 reaches the kit with its sign turned.
    EXPECT_EQ(field->getThickness(), -2.5f);
    EXPECT_EQ(field->getConvexEdgeThreshold(), 4.0f);
    EXPECT_EQ(m_Counting->lastDescription.samples.stride, 4u);
    EXPECT_EQ(m_Counting->lastDescription.flags, 0);
    // A sample is packed into one word: the height in the low 16 bits, then materialIndex0 and
    // materialIndex1. 0x800000 is therefore 0x80 in materialIndex0, as the loop below reads it.
    // The cast through uint16_t keeps a negative height from spreading into the material bits.
    EXPECT_EQ(m_Counting->firstWords[1], uint32_t(uint16_t(map.m_Heights[1])) | 0x800000u);
    for (const auto& [row, column] : {std::pair{0u, 0u}, {4u, 6u}, {16u, 3u}})
    {
        const VorlaPhys::HeightFieldSample sample = field->getSample(row, column);
        EXPECT_EQ(sample.height, map.m_Heights[row * 17 + column]);
        EXPECT_EQ(sample.materialIndex0, 0x80);
        EXPECT_EQ(sample.materialIndex1, 0);
    }

    // The geometry does the scaling, as the field holds raw samples: one raw step is 20 / 32766
    // high, rows lie 2 apart along x and columns 3 apart along z.
    const VorlaPhys::HeightFieldGeometry geometry(field, 20.0f / 32766.0f, 2.0f, 3.0f);
    const float cell = 1.0f / 16.0f;

    struct Case
    {
        const char* what;
        float u, v;
    };

    // The saddle shows whether the kit splits cells along the same diagonal as the heightmap. At a
    // = 0.8, b = 0.3 both should give 1000 + 0.8 * 29000 - 0.3 * 29000 = 15500 raw, about 9.46. On
    // the diagonal the surface is at raw 1000, about 0.61; the other split would put it at 30000,
    // about 18.3.
    const Case cases[] = {
        {"sloped cell, a above b", 9.7f * cell, 2.2f * cell},  {"sloped cell, b above a", 9.2f * cell, 2.7f * cell},
        {"saddle, a above b", 4.8f * cell, 5.3f * cell},       {"saddle, b above a", 4.3f * cell, 5.8f * cell},
        {"saddle, on the diagonal", 4.5f * cell, 5.5f * cell},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts at 50, above the highest possible 20, and the ray's length of 100 takes it well
        // below 0.
        const Vector3f above(c.u * 32.0f, 50.0f, c.v * 48.0f);
        VorlaPhys::RaycastHit hit;
        ASSERT_EQ(VorlaPhys::GetKit()->RaycastGeometry(above, Vector3f(0.0f, -1.0f, 0.0f), geometry,
                                                       VorlaPhys::Transform(), 100.0f, VorlaPhys::HitFlag::eDEFAULT, 1,
                                                       &hit),
                  1u);
        EXPECT_NEAR(hit.position.y, map.GetInterpolatedHeight(c.u, c.v), 1e-3f);
    }
    EXPECT_EQ(reports.Size(), 0u);
}

TEST_F(HeightmapPhysicsTest, ARebuildReleasesTheOldFieldAndTellsTheCollidersInOrder)
{
    Heightmap* map = &Make(TerrainRecipe()).GetHeightmap();
    auto* first = static_cast<RecordingCollider*>(ProduceObject<RecordingCollider>(kMemBaseObject, 0));
    auto* second = static_cast<RecordingCollider*>(ProduceObject<RecordingCollider>(kMemBaseObject, 0));
    PhysicsListNode<Collider> firstNode(first);
    PhysicsListNode<Collider> secondNode(second);
    secondNode.LinkBefore(map->GetColliders());
    // Linking before the list head appends and linking after it puts in front, so the list reads
    // first, second although second was linked earlier. The order checked below thus comes from
    // the list and not from the order of linking.
    firstNode.LinkAfter(map->GetColliders());
    RecordingCollider::s_Created.clear();

    // Taken once the terrain exists, so that the difference to the next count is the field alone.
    const int64_t before = NovodexAllocator::GetLiveAllocationCount();
    VorlaPhys::HeightField* old = map->GetPhysicsHeightField();
    ASSERT_NE(old, nullptr);
    const int64_t withField = NovodexAllocator::GetLiveAllocationCount();
    EXPECT_GT(withField, before);
    map->RecreatePhysicsHeightField();
    // Checked before GetPhysicsHeightField is called again, which shows that the rebuild made the
    // new field itself and did not leave it to the next request.
    EXPECT_EQ(m_Counting->created, 2);
    EXPECT_EQ(m_Counting->released, 1);
    EXPECT_EQ(NovodexAllocator::GetLiveAllocationCount(), withField) << "the old field's memory went back";
    EXPECT_NE(map->GetPhysicsHeightField(), nullptr);
    using Calls = std::vector<std::pair<const Collider*, const Rigidbody*>>;
    // One call for each collider, with no body to ignore. The list was cleared before the first
    // request, so this also shows that making the field for the first time tells no collider.
    EXPECT_EQ(RecordingCollider::s_Created, (Calls{{first, nullptr}, {second, nullptr}}));

    // Without the module: no field, no collider call, no message.
    ReportRecorder reports;
    SetIPhysics(nullptr);
    Heightmap& other = Make(TerrainRecipe()).GetHeightmap();
    EXPECT_EQ(other.GetPhysicsHeightField(), nullptr);
    RecordingCollider::s_Created.clear();
    // This map already has a field, and it must keep it: the release is counted at destruction
    // below, which brings the total to 2.
    map->RecreatePhysicsHeightField();
    EXPECT_TRUE(RecordingCollider::s_Created.empty());
    EXPECT_EQ(reports.Size(), 0u);
    // Put back so that the next check fails to get a field because the map is empty and not
    // because the module is absent, and so that the field can be released later.
    SetIPhysics(m_Counting.get());

    // An empty heightmap makes no field and never asks the kit, which would report it.
    other.MakeEmpty();
    EXPECT_EQ(other.GetPhysicsHeightField(), nullptr);
    EXPECT_EQ(m_Counting->created, 2);

    // Destruction unlinks the colliders still listed and releases the field.
    DeleteObjectNow(m_Made.front());
    // Removed so that TearDown does not delete it a second time. map points into this object and
    // must not be used from here on.
    m_Made.erase(m_Made.begin());
    EXPECT_FALSE(firstNode.IsLinked());
    EXPECT_FALSE(secondNode.IsLinked());
    EXPECT_EQ(m_Counting->released, 2);
    EXPECT_EQ(NovodexAllocator::GetLiveAllocationCount(), before);
    EXPECT_EQ(reports.Size(), 0u);
    // The colliders are not in m_Made, so the test deletes them itself, after the heightmap has
    // let go of their nodes.
    DeleteObjectNow(first);
    DeleteObjectNow(second);
}
} // namespace
