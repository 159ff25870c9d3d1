// The data builder's terrain sample as the player draws it at 128 x 128: frame 2, with the spheres
// still high above the hills, and frame 300, with them at rest in their hollows. Each texel's ray
// from the sample's camera is marched over the recipe's heights: a ray that meets the ground
// inside the terrain's square never shows the camera's background, and one that passes well above
// the terrain, the trees and the spheres always does; near trees in view show their lit leaves at
// their crowns and far ones a texel of their billboards. In frame 300 each sphere covers the texel
// of its rest point over its hollow, where frame 2 showed ground. The captures come from the player
// session that runs before this (VORLA_TERRAIN_PLAYER_FOLDER); without it the tests are skipped.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureImageDecoding.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named, as the test sources compile in batches: these names would meet other files' own.
namespace TerrainSamplePlayerFrames
{
constexpr int kFrameSize = 128;
constexpr float kPi = 3.14159265f;
constexpr float kSide = 128.0f;
// The sample's spheres, as its scene makes them.
constexpr float kSphereRadius = 1.0f;
constexpr float kDropHeight = 12.0f;
// Trees reach 5 m times their height scale; the crown is 1.5 m wide at 3 m.
constexpr float kTreeTop = 5.0f;
constexpr float kCrownCentre = 3.0f;
constexpr float kCrownRadius = 1.5f;

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
};

int Difference(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The camera's clear colour: its default background, written as bytes.
const Rgb kBackground{49, 77, 121};

// A capture, texel (x, y) counted from the bottom left.
struct Frame
{
    std::vector<Rgb> texels;

    const Rgb& At(int x, int y) const { return texels[size_t(y) * kFrameSize + size_t(x)]; }
};

bool ReadFrame(const std::string& path, Frame& frame)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        return false;
    }
    auto* image = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    uint8_t* unused = nullptr;
    bool read = image != nullptr && DecodePNG(*image, bytes.data(), bytes.size(), false, unused) &&
                image->GetDataWidth() == kFrameSize && image->GetDataHeight() == kFrameSize;
    if (read)
    {
        for (int y = 0; y < kFrameSize; ++y)
        {
            for (int x = 0; x < kFrameSize; ++x)
            {
                const ColorRGBAf c = image->GetPixel(0, x, y);
                frame.texels.push_back(Rgb{int(std::lround(c.r * 255.0f)), int(std::lround(c.g * 255.0f)),
                                           int(std::lround(c.b * 255.0f))});
            }
        }
    }
    if (image != nullptr)
    {
        DeleteObjectNow(image);
    }
    return read;
}

// The sample's camera: a 60-degree field of view, square, pitched down about x, looking along +z.
struct View
{
    Vector3f forward;
    Vector3f up;

    View()
    {
        const float pitch = TerrainSampleLayout::kCameraPitch * kPi / 180.0f;
        forward = Vector3f(0.0f, -std::sin(pitch), std::cos(pitch));
        up = Vector3f(0.0f, std::cos(pitch), std::sin(pitch));
    }

    // The ray's direction through (x, y) in texels from the bottom left (centres at + 0.5).
    Vector3f Direction(float x, float y) const
    {
        const float slope = std::tan(30.0f * kPi / 180.0f);
        const float u = (x / (0.5f * kFrameSize) - 1.0f) * slope;
        const float v = (y / (0.5f * kFrameSize) - 1.0f) * slope;
        const Vector3f d = forward + Vector3f(u, 0.0f, 0.0f) + up * v;
        return d / Magnitude(d);
    }

    // Where a world point lands, in texels from the bottom left; false behind the camera.
    bool Project(const Vector3f& point, float& x, float& y) const
    {
        const Vector3f offset = point - TerrainSampleLayout::kCameraPosition;
        const float depth = Dot(offset, forward);
        if (depth <= 0.0f)
        {
            return false;
        }
        const float focal = 1.0f / std::tan(30.0f * kPi / 180.0f);
        x = (offset.x / depth * focal + 1.0f) * 0.5f * kFrameSize;
        y = (Dot(offset, up) / depth * focal + 1.0f) * 0.5f * kFrameSize;
        return true;
    }
};

struct Tree
{
    Vector3f base;
    float width = 1.0f;
    float height = 1.0f;
};

// The recipe's ground and trees, and the spheres as the frames see them.
class Scene
{
public:
    Scene()
        : m_Data(MakeTerrainData(TerrainSampleRecipe()))
    {
        const Vector3f size = m_Data->GetHeightmap().GetSize();
        for (const TreeInstance& tree : m_Data->GetTreeDatabase().m_Instances)
        {
            m_Trees.push_back(
                Tree{Vector3f(tree.position.x * size.x, tree.position.y * size.y, tree.position.z * size.z),
                     tree.widthScale, tree.heightScale});
        }
    }

    ~Scene() { DeleteObjectNow(m_Data); }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool Inside(const Vector3f& p, float margin) const
    {
        return p.x >= margin && p.x <= kSide - margin && p.z >= margin && p.z <= kSide - margin;
    }

    float Ground(float x, float z) const
    {
        return m_Data->GetHeightmap().GetInterpolatedHeight(std::clamp(x / kSide, 0.0f, 1.0f),
                                                            std::clamp(z / kSide, 0.0f, 1.0f));
    }

    // The distance along the ray to the ground inside the square, or a negative value; `clearance`
    // receives the ray's least height above the ground over the square before that.
    float MarchGround(const Vector3f& origin, const Vector3f& direction, float& clearance) const
    {
        clearance = 1e9f;
        // The hills rise at most 0.4 m a metre, so half the height above them is a safe step.
        float t = 0.0f;
        while (t < 400.0f)
        {
            const Vector3f p = origin + direction * t;
            if (!Inside(p, 0.0f))
            {
                if (p.z > kSide || p.x < -1.0f || p.x > kSide + 1.0f)
                {
                    return -1.0f;
                }
                t += 0.25f;
                continue;
            }
            const float above = p.y - Ground(p.x, p.z);
            if (above <= 0.0f)
            {
                return t;
            }
            clearance = std::min(clearance, above);
            t += std::max(0.02f, 0.5f * above);
        }
        return -1.0f;
    }

    // Whether the ray comes within `margin` of a tree or a sphere dropped from its hollow.
    bool NearObject(const Vector3f& origin, const Vector3f& direction, float margin) const
    {
        for (const Tree& tree : m_Trees)
        {
            const float reach = kCrownRadius * tree.width + margin;
            const Vector3f middle = tree.base + Vector3f(0.0f, 0.5f * kTreeTop * tree.height, 0.0f);
            const Vector3f offset = middle - origin;
            if (Magnitude(offset - direction * std::max(0.0f, Dot(offset, direction))) >
                reach + 0.5f * kTreeTop * tree.height)
            {
                continue;
            }
            if (SegmentDistance(origin, direction, tree.base, tree.base + Vector3f(0, kTreeTop * tree.height, 0)) <
                reach)
            {
                return true;
            }
        }
        for (const Vector3f& hollow : TerrainSampleHollows())
        {
            const Vector3f centre = hollow + Vector3f(0.0f, kDropHeight, 0.0f);
            if (SegmentDistance(origin, direction, hollow, centre) < kSphereRadius + margin)
            {
                return true;
            }
        }
        return false;
    }

    const std::vector<Tree>& Trees() const { return m_Trees; }

private:
    // The least distance between the ray and the segment from a to b, sampled along the segment.
    static float SegmentDistance(const Vector3f& origin, const Vector3f& direction, const Vector3f& a,
                                 const Vector3f& b)
    {
        float best = 1e9f;
        for (int i = 0; i <= 16; ++i)
        {
            const Vector3f p = a + (b - a) * (float(i) / 16.0f);
            const Vector3f offset = p - origin;
            const float along = std::max(0.0f, Dot(offset, direction));
            best = std::min(best, Magnitude(offset - direction * along));
        }
        return best;
    }

    TerrainData* m_Data;
    std::vector<Tree> m_Trees;
};

enum class Texel
{
    kGround,
    kOpen,
    kUnsure,
};

// What one ray through (x, y), in texels from the bottom left, meets.
Texel RayKind(const Scene& scene, const View& view, float x, float y)
{
    const Vector3f direction = view.Direction(x, y);
    float clearance = 0.0f;
    const float t = scene.MarchGround(TerrainSampleLayout::kCameraPosition, direction, clearance);
    if (t >= 0.0f)
    {
        return scene.Inside(TerrainSampleLayout::kCameraPosition + direction * t, 1.0f) ? Texel::kGround
                                                                                        : Texel::kUnsure;
    }
    return clearance > 3.0f && !scene.NearObject(TerrainSampleLayout::kCameraPosition, direction, 1.0f)
               ? Texel::kOpen
               : Texel::kUnsure;
}

// The rays through every texel corner, (kFrameSize + 1) a row.
std::vector<Texel> CornerKinds(const Scene& scene, const View& view)
{
    std::vector<Texel> corners;
    for (int y = 0; y <= kFrameSize; ++y)
    {
        for (int x = 0; x <= kFrameSize; ++x)
        {
            corners.push_back(RayKind(scene, view, float(x), float(y)));
        }
    }
    return corners;
}

// The texel's centre ray and its four corners' rays must agree; a texel on a silhouette is unsure.
Texel Classify(const Scene& scene, const View& view, const std::vector<Texel>& corners, int x, int y)
{
    const Texel centre = RayKind(scene, view, float(x) + 0.5f, float(y) + 0.5f);
    const size_t row = kFrameSize + 1;
    const size_t at = size_t(y) * row + size_t(x);
    for (size_t corner : {at, at + 1, at + row, at + row + 1})
    {
        if (corners[corner] != centre)
        {
            return Texel::kUnsure;
        }
    }
    return centre;
}

class TerrainSamplePlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("VORLA_TERRAIN_PLAYER_FOLDER");
        if (folder == nullptr)
        {
            GTEST_SKIP() << "VORLA_TERRAIN_PLAYER_FOLDER is not set";
        }
        ASSERT_TRUE(ReadFrame(std::string(folder) + "/frame2.png", m_First));
        ASSERT_TRUE(ReadFrame(std::string(folder) + "/frame300.png", m_Rested));
    }

    Frame m_First;
    Frame m_Rested;
    Scene m_Scene;
    View m_View;
};

TEST_F(TerrainSamplePlayer, GroundInsideTheSquareHidesTheBackgroundAndOpenSkyShowsIt)
{
    int ground = 0;
    int open = 0;
    const std::vector<Texel> corners = CornerKinds(m_Scene, m_View);
    for (int y = 0; y < kFrameSize; ++y)
    {
        for (int x = 0; x < kFrameSize; ++x)
        {
            const Texel kind = Classify(m_Scene, m_View, corners, x, y);
            const int fromBackground = Difference(m_First.At(x, y), kBackground);
            if (kind == Texel::kGround)
            {
                ++ground;
                EXPECT_GT(fromBackground, 6) << "ground at " << x << ", " << y;
            }
            else if (kind == Texel::kOpen)
            {
                ++open;
                EXPECT_LE(fromBackground, 6) << "open sky at " << x << ", " << y;
            }
        }
    }
    // Most of the frame is judged either way: the hills fill the lower part, the sky the upper.
    EXPECT_GT(ground, kFrameSize * kFrameSize / 4);
    EXPECT_GT(open, kFrameSize * kFrameSize / 10);
}

TEST_F(TerrainSamplePlayer, EachSphereRestsOverItsHollowWhereTheFirstFrameShowedGround)
{
    for (const Vector3f& hollow : TerrainSampleHollows())
    {
        SCOPED_TRACE(testing::Message() << hollow.x << ", " << hollow.z);
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(m_View.Project(hollow + Vector3f(0.0f, kSphereRadius, 0.0f), x, y));
        const int tx = int(x);
        const int ty = int(y);
        ASSERT_TRUE(tx >= 0 && tx < kFrameSize && ty >= 0 && ty < kFrameSize);
        for (float dx : {0.0f, 1.0f})
        {
            for (float dy : {0.0f, 0.5f, 1.0f})
            {
                EXPECT_EQ(RayKind(m_Scene, m_View, float(tx) + dx, float(ty) + dy), Texel::kGround);
            }
        }
        EXPECT_GT(Difference(m_First.At(tx, ty), kBackground), 6);
        // The sphere's white under the white sun is grey, unlike the green of the grass in the hollow.
        const Rgb& sphere = m_Rested.At(tx, ty);
        const Rgb& grass = m_First.At(tx, ty);
        EXPECT_GT(Difference(sphere, grass), 24) << "no sphere over the hollow";
        EXPECT_LT(std::max({sphere.r, sphere.g, sphere.b}) - std::min({sphere.r, sphere.g, sphere.b}), 40);
        EXPECT_GT(Difference(sphere, kBackground), 6);
    }
}

// A near tree the hills leave in view shows its lit leaves at the crown's centre; a far tree has a
// texel of its own, unlike the ground beside it and the background, inside its billboard's quad.
TEST_F(TerrainSamplePlayer, TreesInViewShowTheirCrownsAndBillboards)
{
    const Vector3f camera = TerrainSampleLayout::kCameraPosition;
    int checked = 0;
    int farWithPicture = 0;
    int farWithLeaves = 0;
    for (const Tree& tree : m_Scene.Trees())
    {
        const Vector3f crown = tree.base + Vector3f(0.0f, kCrownCentre * tree.height, 0.0f);
        const Vector3f offset = crown - camera;
        const float distance = Magnitude(offset);
        float clearance = 0.0f;
        const float t = m_Scene.MarchGround(camera, offset / distance, clearance);
        float x = 0.0f;
        float y = 0.0f;
        if ((t >= 0.0f && t < distance - 0.5f) || !m_View.Project(crown, x, y) || x < 2.0f || y < 2.0f ||
            x > kFrameSize - 3.0f || y > kFrameSize - 3.0f)
        {
            continue;
        }
        const bool near = std::hypot(offset.x, offset.z) < TerrainSampleLayout::kNearTreeDistance + 1.0f;
        float sideX = 0.0f;
        float sideY = 0.0f;
        m_View.Project(crown + Vector3f(3.0f * kCrownRadius * tree.width, 0.0f, 0.0f), sideX, sideY);
        if (sideX >= kFrameSize)
        {
            m_View.Project(crown - Vector3f(3.0f * kCrownRadius * tree.width, 0.0f, 0.0f), sideX, sideY);
        }
        const Rgb beside =
            m_First.At(std::clamp(int(sideX), 0, kFrameSize - 1), std::clamp(int(sideY), 0, kFrameSize - 1));
        ++checked;
        if (near)
        {
            const Rgb& centre = m_First.At(int(x), int(y));
            // The leaves are green under the white sun and the grey ambient: green leads red and blue.
            EXPECT_TRUE(centre.g >= 40 && centre.g - std::max(centre.r, centre.b) >= 20)
                << "near tree at " << tree.base.x << ", " << tree.base.z << ": " << centre.r << " " << centre.g << " "
                << centre.b;
            continue;
        }
        // The quad spans the crown's width and the tree's height around the crown's centre.
        float left = 0.0f;
        float bottom = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        m_View.Project(tree.base - Vector3f(kCrownRadius * tree.width, 0.0f, 0.0f), left, bottom);
        m_View.Project(tree.base + Vector3f(kCrownRadius * tree.width, kTreeTop * tree.height, 0.0f), right, top);
        // Its picture holds the crown: a texel led by the leaves' green, unlike the ground beside.
        bool found = false;
        bool leaves = false;
        for (int qy = std::max(0, int(bottom)); qy <= std::min(kFrameSize - 1, int(top)); ++qy)
        {
            for (int qx = std::max(0, int(left)); qx <= std::min(kFrameSize - 1, int(right)); ++qx)
            {
                const Rgb& texel = m_First.At(qx, qy);
                const bool own = Difference(texel, beside) > 24 && Difference(texel, kBackground) > 6;
                found = found || own;
                leaves = leaves || (own && texel.g - std::max(texel.r, texel.b) >= 12);
            }
        }
        EXPECT_TRUE(found) << "far tree at " << tree.base.x << ", " << tree.base.z;
        if (found)
        {
            ++farWithPicture;
            farWithLeaves += leaves ? 1 : 0;
        }
    }
    EXPECT_GT(checked, 10);
    // A few far trees may show only their trunk where the crown falls on grass of a like green.
    EXPECT_GT(farWithPicture, 0);
    EXPECT_GE(farWithLeaves * 4, farWithPicture * 3) << farWithLeaves << " of " << farWithPicture;
}
} // namespace TerrainSamplePlayerFrames
