// The lit sample the data builder writes, played by the real player on Mesa through an input script
// that captures its second and third frames: the plane and box match a reference that evaluates the
// lighting shaders' formulas on the ray through each texel, and the sphere inside the realtime
// reflection probe's box shows the probe's cube, which sees nothing but its solid background.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureImageDecoding.h"
#include "tools/databuilder/LitSampleScene.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr int kFrameSize = 64;

int ToByte(float value)
{
    return int(std::lround(value * 255.0f));
}

// Where a world point lands in the frame (texels from the bottom left), for the sample's camera:
// a 60-degree field of view, square, pitched down about x.
void Project(const Vector3f& point, float& x, float& y)
{
    const float pitch = LitSampleContent::kCameraPitch * 3.14159265f / 180.0f;
    const Vector3f forward(0.0f, -std::sin(pitch), std::cos(pitch));
    const Vector3f up(0.0f, std::cos(pitch), std::sin(pitch));
    const Vector3f offset = point - LitSampleContent::kCameraPosition;
    const float depth = Dot(offset, forward);
    const float focal = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    x = (offset.x / depth * focal + 1.0f) * 0.5f * kFrameSize;
    y = (Dot(offset, up) / depth * focal + 1.0f) * 0.5f * kFrameSize;
}

// The camera's ray through the centre of texel (x, y), counted from the bottom left.
Ray TexelRay(int x, int y)
{
    const float pitch = LitSampleContent::kCameraPitch * 3.14159265f / 180.0f;
    const Vector3f forward(0.0f, -std::sin(pitch), std::cos(pitch));
    const Vector3f up(0.0f, std::cos(pitch), std::sin(pitch));
    const float slope = std::tan(30.0f * 3.14159265f / 180.0f);
    const float u = ((float(x) + 0.5f) / (0.5f * kFrameSize) - 1.0f) * slope;
    const float v = ((float(y) + 0.5f) / (0.5f * kFrameSize) - 1.0f) * slope;
    return Ray(LitSampleContent::kCameraPosition, Normalize(forward + Vector3f(u, 0.0f, 0.0f) + up * v));
}

enum class TexelSurface
{
    kNone,
    kPlane,
    kBox,
    kEdge,
};

// What the texel's ray meets first, with the point and the surface normal; texels near an edge or
// near the sphere (drawn by the probe's shader) are `kEdge` and are not compared.
TexelSurface TraceTexel(int x, int y, Vector3f& point, Vector3f& normal)
{
    const Ray ray = TexelRay(x, y);
    const float half = LitSampleContent::kBoxHalf;
    float sphereEntry = 0.0f;
    const Vector3f sphereExtent(0.65f, 0.65f, 0.65f);
    if (IntersectRayAABB(ray, AABB(LitSampleContent::kSphereCentre, sphereExtent), sphereEntry))
    {
        return TexelSurface::kEdge;
    }
    float entry = 0.0f;
    const bool nearBox =
        IntersectRayAABB(ray, AABB(LitSampleContent::kBoxCentre, Vector3f(half, half, half) * 1.04f), entry);
    const bool inBox =
        IntersectRayAABB(ray, AABB(LitSampleContent::kBoxCentre, Vector3f(half, half, half) * 0.96f), entry);
    if (nearBox != inBox)
    {
        return TexelSurface::kEdge;
    }
    if (inBox)
    {
        IntersectRayAABB(ray, AABB(LitSampleContent::kBoxCentre, Vector3f(half, half, half)), entry);
        point = ray.origin + ray.direction * entry;
        const Vector3f local = point - LitSampleContent::kBoxCentre;
        normal = Vector3f(0.0f, 0.0f, 0.0f);
        int axis = 0;
        for (int i = 1; i < 3; ++i)
        {
            if (std::fabs(local[i]) > std::fabs(local[axis]))
            {
                axis = i;
            }
        }
        normal[axis] = local[axis] > 0.0f ? 1.0f : -1.0f;
        return TexelSurface::kBox;
    }
    if (ray.direction.y >= 0.0f)
    {
        return TexelSurface::kNone;
    }
    point = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    normal = Vector3f(0.0f, 1.0f, 0.0f);
    const float edge = std::max(std::fabs(point.x), std::fabs(point.z));
    if (edge > 5.05f)
    {
        return TexelSurface::kNone;
    }
    return edge > 4.9f ? TexelSurface::kEdge : TexelSurface::kPlane;
}

// The point light's diffuse term faded by the attenuation texture at the squared range fraction,
// times the albedo, as a byte; no ambient.
float ReferenceByte(const Vector3f& point, const Vector3f& normal)
{
    const Vector3f offset = LitSampleContent::kLightPosition - point;
    const float range01 = SqrMagnitude(offset) / (LitSampleContent::kLightRange * LitSampleContent::kLightRange);
    const float attenuation = range01 < 1.0f ? BuiltinAttenuationForDistance(range01) : 0.0f;
    const float diffuse = std::max(0.0f, Dot(normal, Normalize(offset)));
    return LitSampleContent::kAlbedo * diffuse * attenuation * 255.0f;
}
} // namespace

TEST(LitSample, PlayedHeadlessThePlaneAndBoxAreLitAsTheReferenceAndTheSphereShowsTheProbesBackground)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-lit-sample-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--lit-sample '" + (bundle / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;

    const std::filesystem::path second = bundle / "frame-two.png";
    const std::filesystem::path shot = bundle / "frame-three.png";
    const std::filesystem::path script = bundle / "capture.txt";
    std::ofstream(script) << "2 capture " << second.string() << "\n3 capture " << shot.string() << "\n3 quit\n";
    const CommandResult run = RunTool("VORLA_PLAYER", "--headless --size 64x64 --input-script '" + script.string() +
                                                          "' '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(NoisyLines(run.output), "");
    auto* image = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_NE(image, nullptr);
    uint8_t* unused = nullptr;
    const std::vector<uint8_t> secondPng = ReadFileBytes(second);
    ASSERT_TRUE(DecodePNG(*image, secondPng.data(), secondPng.size(), false, unused)) << run.output;
    ASSERT_EQ(image->GetDataWidth(), kFrameSize);
    // Every plane and box texel, the lit ones and those beyond the light's range; the background
    // stays the camera's black. The final pass draws only where its depths equal the base pass's,
    // so a texel drawn differently in the two passes reads the background.
    int lit = 0;
    int beyondRange = 0;
    int boxTexels = 0;
    for (int y = 0; y < kFrameSize; ++y)
    {
        for (int x = 0; x < kFrameSize; ++x)
        {
            Vector3f point;
            Vector3f normal;
            const TexelSurface surface = TraceTexel(x, y, point, normal);
            if (surface == TexelSurface::kEdge)
            {
                continue;
            }
            const float expected = surface == TexelSurface::kNone ? 0.0f : ReferenceByte(point, normal);
            const ColorRGBAf color = image->GetPixel(0, x, y);
            SCOPED_TRACE(testing::Message() << "texel (" << x << ", " << y << ") on surface " << int(surface));
            EXPECT_NEAR(float(ToByte(color.r)), expected, 3.0f);
            EXPECT_NEAR(float(ToByte(color.g)), expected, 3.0f);
            lit += expected >= 10.0f ? 1 : 0;
            beyondRange += surface != TexelSurface::kNone && expected == 0.0f ? 1 : 0;
            boxTexels += surface == TexelSurface::kBox ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_GT(beyondRange, 20);
    EXPECT_GT(boxTexels, 20);

    const std::vector<uint8_t> png = ReadFileBytes(shot);
    ASSERT_TRUE(DecodePNG(*image, png.data(), png.size(), false, unused)) << run.output;
    ASSERT_EQ(image->GetDataWidth(), kFrameSize);

    // The texels around the sphere's centre; black would mean the built-in black cube, no probe.
    float x = 0.0f;
    float y = 0.0f;
    Project(LitSampleContent::kSphereCentre, x, y);
    const ColorRGBAf expected = LitSampleContent::kProbeBackground;
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int px = int(x) + dx;
            const int py = int(y) + dy;
            SCOPED_TRACE(testing::Message() << "(" << px << ", " << py << ")");
            // The decoder keeps the image's rows bottom first.
            const ColorRGBAf color = image->GetPixel(0, px, py);
            EXPECT_NEAR(ToByte(color.r), ToByte(expected.r), 2);
            EXPECT_NEAR(ToByte(color.g), ToByte(expected.g), 2);
            EXPECT_NEAR(ToByte(color.b), ToByte(expected.b), 2);
        }
    }
    DeleteObjectNow(image);
    std::filesystem::remove_all(bundle);
}
