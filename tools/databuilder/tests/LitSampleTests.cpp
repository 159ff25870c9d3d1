// The lit sample the data builder writes, played by the real player on Mesa through an input script
// that captures its second, third and thirtieth frames: the plane and box match a reference that
// evaluates the lighting shaders' formulas for the point, shadowed spot and directional lights on the
// ray through each texel, the directional light's flare appears on its direction once faded in, and
// the sphere inside the realtime reflection probe's box shows the probe's cube, which sees nothing
// but its solid background. Drawn on the forward path, the point and spot lights light the plane and
// box through the additive passes as they do through the light pre-pass, and the point light past the
// pixel-light budget through the base pass's vertex lights; on the vertex-lit path each face lies
// between its corners' fixed-function light.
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

// A light's forward direction for Euler angles in degrees: yaw about y after pitch about x.
Vector3f ForwardOf(const Vector3f& euler)
{
    const float pitch = euler.x * 3.14159265f / 180.0f;
    const float yaw = euler.y * 3.14159265f / 180.0f;
    return Vector3f(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
}

float RangeAttenuation(const Vector3f& offset, float range)
{
    const float range01 = SqrMagnitude(offset) / (range * range);
    return range01 < 1.0f ? BuiltinAttenuationForDistance(range01) : 0.0f;
}

// Whether the segment from `point` to `light` meets the box grown by `scale`.
bool SegmentMeetsBox(const Vector3f& point, const Vector3f& light, float scale)
{
    const Vector3f offset = light - point;
    const float length = Magnitude(offset);
    const float half = LitSampleContent::kBoxHalf * scale;
    float entry = 0.0f;
    return IntersectRayAABB(Ray(point, offset / length), AABB(LitSampleContent::kBoxCentre, Vector3f(half, half, half)),
                            entry) &&
           entry < length;
}

// The lights' terms on a surface point, or false where the spot's cookie edge or its shadow's edge
// leaves the texel between lit and dark.
bool LightTerms(TexelSurface surface, const Vector3f& point, const Vector3f& normal, float terms[3])
{
    const Vector3f toPoint = LitSampleContent::kLightPosition - point;
    terms[0] =
        std::max(0.0f, Dot(normal, Normalize(toPoint))) * RangeAttenuation(toPoint, LitSampleContent::kLightRange);

    // The cookie's disc of radius r in its unit square covers the cone out to 2r of the spot's half
    // angle's tangent; the box is convex, so only the plane lies in its shadow.
    const Vector3f toSpot = LitSampleContent::kSpotPosition - point;
    const float along = Dot(-Normalize(toSpot), ForwardOf(LitSampleContent::kSpotEuler));
    const float lit = 2.0f * LitSampleContent::kSpotCookieRadius *
                      std::tan(0.5f * LitSampleContent::kSpotAngle * 3.14159265f / 180.0f);
    const float offAxis = along > 0.0f ? std::sqrt(std::max(0.0f, 1.0f - along * along)) / along : 1e9f;
    if (offAxis > lit * 0.9f && offAxis < lit * 1.1f)
    {
        return false;
    }
    bool shadowed = false;
    if (surface == TexelSurface::kPlane)
    {
        shadowed = SegmentMeetsBox(point, LitSampleContent::kSpotPosition, 0.94f);
        if (shadowed != SegmentMeetsBox(point, LitSampleContent::kSpotPosition, 1.06f))
        {
            return false;
        }
    }
    terms[1] = offAxis < lit && !shadowed
                   ? LitSampleContent::kSpotIntensity * std::max(0.0f, Dot(normal, Normalize(toSpot))) *
                         RangeAttenuation(toSpot, LitSampleContent::kSpotRange)
                   : 0.0f;

    terms[2] = LitSampleContent::kSunIntensity * std::max(0.0f, Dot(normal, -ForwardOf(LitSampleContent::kSunEuler)));
    return true;
}

// The albedo times the light the 8-bit light buffer kept, as a byte: the buffer starts white and
// each light multiplies in 2^-term, then the final pass reads -log2 of it. No ambient.
float ReferenceByte(const float terms[3])
{
    float stored = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        stored = std::round(stored * std::exp2(-terms[i]) * 255.0f) / 255.0f;
    }
    return std::min(1.0f, LitSampleContent::kAlbedo * -std::log2(std::max(stored, 1.0f / 255.0f))) * 255.0f;
}

// The forward path's byte: the base pass writes the albedo times the directional light, and each
// additive pass adds the albedo times its light, every pass rounded to the 8-bit target.
float ForwardReferenceByte(const float terms[3])
{
    float sum = std::round(LitSampleContent::kAlbedo * terms[2] * 255.0f);
    for (int i = 0; i < 2; ++i)
    {
        sum += std::round(LitSampleContent::kAlbedo * terms[i] * 255.0f);
    }
    return std::min(255.0f, sum);
}

// The point light's term as one of the forward base pass's four vertex lights: 1 / (1 + 25 d^2 /
// range^2), with no cut at the range.
float PointAsVertexLight(const Vector3f& point, const Vector3f& normal)
{
    const Vector3f toLight = LitSampleContent::kLightPosition - point;
    const float range = LitSampleContent::kLightRange;
    return std::max(0.0f, Dot(normal, Normalize(toLight))) / (1.0f + SqrMagnitude(toLight) * 25.0f / (range * range));
}

// Builds the lit sample drawn on `path` into `bundle` and plays three frames with the player's
// `playerOptions`; the third frame, or none (reported) when the player or the decoder fails.
std::vector<ColorRGBAf> PlayLitSampleThirdFrame(const std::filesystem::path& bundle, const char* path,
                                                const std::string& playerOptions = "")
{
    std::filesystem::remove_all(bundle);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", std::string("--lit-sample --path ") + path + " '" +
                                                                (bundle / "Data").string() + "'");
    EXPECT_EQ(built.status, 0) << built.output;
    const std::filesystem::path shot = bundle / "frame-three.png";
    const std::filesystem::path script = bundle / "capture.txt";
    std::ofstream(script) << "3 capture " << shot.string() << "\n3 quit\n";
    const CommandResult run = RunTool("VORLA_PLAYER", "--headless --size 64x64 " + playerOptions + " --input-script '" +
                                                          script.string() + "' '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(NoisyLines(run.output), "");
    std::vector<ColorRGBAf> frame;
    auto* image = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    uint8_t* unused = nullptr;
    const std::vector<uint8_t> png = ReadFileBytes(shot);
    if (image != nullptr && DecodePNG(*image, png.data(), png.size(), false, unused) &&
        image->GetDataWidth() == kFrameSize && image->GetDataHeight() == kFrameSize)
    {
        for (int y = 0; y < kFrameSize; ++y)
        {
            for (int x = 0; x < kFrameSize; ++x)
            {
                frame.push_back(image->GetPixel(0, x, y));
            }
        }
    }
    if (frame.empty())
    {
        ADD_FAILURE() << path << ": no 64 x 64 capture\n" << run.output;
    }
    if (image != nullptr)
    {
        DeleteObjectNow(image);
    }
    return frame;
}
} // namespace

TEST(LitSample, PlayedHeadlessItsThreeLightsTheSpotsShadowAndTheFlareMatchTheReferenceAndTheSphereShowsTheProbe)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-lit-sample-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--lit-sample '" + (bundle / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;

    // By frame 30 the flare has faded in whole; at frame 2 it is still faint.
    const std::filesystem::path second = bundle / "frame-two.png";
    const std::filesystem::path shot = bundle / "frame-three.png";
    const std::filesystem::path later = bundle / "frame-thirty.png";
    const std::filesystem::path script = bundle / "capture.txt";
    std::ofstream(script) << "2 capture " << second.string() << "\n3 capture " << shot.string() << "\n30 capture "
                          << later.string() << "\n30 quit\n";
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
    std::vector<int> secondRed(size_t(kFrameSize) * kFrameSize);

    // The flare's source: against the directional light's direction, seen from the camera.
    float flareX = 0.0f;
    float flareY = 0.0f;
    Project(LitSampleContent::kCameraPosition - ForwardOf(LitSampleContent::kSunEuler), flareX, flareY);
    ASSERT_GT(flareX, 32.0f);
    ASSERT_LT(flareX, 60.0f);
    ASSERT_GT(flareY, 32.0f);
    ASSERT_LT(flareY, 60.0f);

    // Every plane and box texel away from the flare, the edges, the spot's cookie edge and its
    // shadow's edge; the background stays the camera's black. The final pass draws only where its
    // depths equal the base pass's, so a texel drawn differently in the two passes reads the
    // background.
    int lit = 0;
    int dark = 0;
    int spotLit = 0;
    int inShadow = 0;
    int sunLit = 0;
    int boxTexels = 0;
    for (int y = 0; y < kFrameSize; ++y)
    {
        for (int x = 0; x < kFrameSize; ++x)
        {
            const ColorRGBAf color = image->GetPixel(0, x, y);
            secondRed[size_t(y) * kFrameSize + size_t(x)] = ToByte(color.r);
            Vector3f point;
            Vector3f normal;
            const TexelSurface surface = TraceTexel(x, y, point, normal);
            float terms[3] = {0.0f, 0.0f, 0.0f};
            if (surface == TexelSurface::kEdge ||
                std::hypot(float(x) + 0.5f - flareX, float(y) + 0.5f - flareY) < 8.0f ||
                (surface != TexelSurface::kNone && !LightTerms(surface, point, normal, terms)))
            {
                continue;
            }
            const float expected = ReferenceByte(terms);
            SCOPED_TRACE(testing::Message() << "texel (" << x << ", " << y << ") on surface " << int(surface));
            EXPECT_NEAR(float(ToByte(color.r)), expected, 3.0f);
            EXPECT_NEAR(float(ToByte(color.g)), expected, 3.0f);
            lit += expected >= 10.0f ? 1 : 0;
            dark += surface != TexelSurface::kNone && expected == 0.0f ? 1 : 0;
            spotLit += terms[1] > 0.1f ? 1 : 0;
            sunLit += terms[2] > 0.1f ? 1 : 0;
            boxTexels += surface == TexelSurface::kBox ? 1 : 0;
            // In the spot's cone on the plane, and not lit by it: behind the box.
            const Vector3f toSpot = Normalize(point - LitSampleContent::kSpotPosition);
            inShadow += surface == TexelSurface::kPlane && terms[1] == 0.0f &&
                                Dot(toSpot, ForwardOf(LitSampleContent::kSpotEuler)) > 0.95f
                            ? 1
                            : 0;
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_GT(dark, 5);
    EXPECT_GT(spotLit, 100);
    EXPECT_GT(inShadow, 20);
    // The box's +x face, the only one the sun reaches, is seen edge-on: a few texels.
    EXPECT_GE(sunLit, 3);
    EXPECT_GT(boxTexels, 20);

    // The flare's texels, where frame 30 is brighter than frame 2, centre on the source.
    const std::vector<uint8_t> laterPng = ReadFileBytes(later);
    ASSERT_TRUE(DecodePNG(*image, laterPng.data(), laterPng.size(), false, unused)) << run.output;
    ASSERT_EQ(image->GetDataWidth(), kFrameSize);
    int flareTexels = 0;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int y = 0; y < kFrameSize; ++y)
    {
        for (int x = 0; x < kFrameSize; ++x)
        {
            if (ToByte(image->GetPixel(0, x, y).r) - secondRed[size_t(y) * kFrameSize + size_t(x)] > 24)
            {
                ++flareTexels;
                sumX += float(x) + 0.5f;
                sumY += float(y) + 0.5f;
            }
        }
    }
    ASSERT_GE(flareTexels, 12);
    EXPECT_NEAR(sumX / float(flareTexels), flareX, 1.5f);
    EXPECT_NEAR(sumY / float(flareTexels), flareY, 1.5f);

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

// Calls `compare(x, y, surface, point, terms)` for each texel of the frame whose lights' terms are
// known: not near an edge, the sphere or the flare, nor on the spot's cookie or shadow edge. The
// stored Fantastic level multisamples the forward path, which blends the texels along a silhouette or
// a box's crease, so a texel beside one of another surface or face is left out too.
template <class Compare>
void ForEachComparedTexel(Compare compare)
{
    struct Hit
    {
        TexelSurface surface = TexelSurface::kNone;
        Vector3f point{0.0f, 0.0f, 0.0f};
        Vector3f normal{0.0f, 0.0f, 0.0f};
    };

    std::vector<Hit> hits(size_t(kFrameSize) * kFrameSize);
    for (int y = 0; y < kFrameSize; ++y)
    {
        for (int x = 0; x < kFrameSize; ++x)
        {
            Hit& hit = hits[size_t(y) * kFrameSize + size_t(x)];
            hit.surface = TraceTexel(x, y, hit.point, hit.normal);
        }
    }
    const auto besideAnotherFace = [&](int x, int y)
    {
        const Hit& own = hits[size_t(y) * kFrameSize + size_t(x)];
        for (int ny = std::max(0, y - 1); ny <= std::min(kFrameSize - 1, y + 1); ++ny)
        {
            for (int nx = std::max(0, x - 1); nx <= std::min(kFrameSize - 1, x + 1); ++nx)
            {
                const Hit& other = hits[size_t(ny) * kFrameSize + size_t(nx)];
                if (other.surface != own.surface || Dot(other.normal, own.normal) < 0.99f)
                {
                    return true;
                }
            }
        }
        return false;
    };
    float flareX = 0.0f;
    float flareY = 0.0f;
    Project(LitSampleContent::kCameraPosition - ForwardOf(LitSampleContent::kSunEuler), flareX, flareY);
    for (int y = 0; y < kFrameSize; ++y)
    {
        for (int x = 0; x < kFrameSize; ++x)
        {
            const Hit& hit = hits[size_t(y) * kFrameSize + size_t(x)];
            float terms[3] = {0.0f, 0.0f, 0.0f};
            if (hit.surface == TexelSurface::kEdge || besideAnotherFace(x, y) ||
                std::hypot(float(x) + 0.5f - flareX, float(y) + 0.5f - flareY) < 8.0f ||
                (hit.surface != TexelSurface::kNone && !LightTerms(hit.surface, hit.point, hit.normal, terms)))
            {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "texel (" << x << ", " << y << ") on surface " << int(hit.surface));
            compare(x, y, hit.surface, hit.point, hit.normal, terms);
        }
    }
}

TEST(LitSample, OnTheForwardPathThePointAndShadowedSpotLightLightThePlaneAndBoxAsThroughThePrePass)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vorla-lit-sample-paths-" + std::to_string(::getpid()));
    const std::vector<ColorRGBAf> forward = PlayLitSampleThirdFrame(root / "forward", "forward");
    const std::vector<ColorRGBAf> prePass = PlayLitSampleThirdFrame(root / "prepass", "prepass");
    ASSERT_FALSE(forward.empty());
    ASSERT_FALSE(prePass.empty());

    // The pre-pass keeps the light in an 8-bit buffer of 2^-light, whose steps grow with the light:
    // its texels stray from the forward path's by up to 2 levels in this sample.
    constexpr float kPathTolerance = 4.0f;
    int spotLit = 0;
    int pointLit = 0;
    int pointOnly = 0;
    int inShadow = 0;
    int boxLit = 0;
    ForEachComparedTexel(
        [&](int x, int y, TexelSurface surface, const Vector3f& point, const Vector3f&, const float terms[3])
        {
            const ColorRGBAf& drawn = forward[size_t(y) * kFrameSize + size_t(x)];
            const ColorRGBAf& reference = prePass[size_t(y) * kFrameSize + size_t(x)];
            const float expected = ForwardReferenceByte(terms);
            EXPECT_NEAR(float(ToByte(drawn.r)), expected, 3.0f);
            EXPECT_NEAR(float(ToByte(drawn.b)), expected, 3.0f);
            EXPECT_NEAR(float(ToByte(drawn.r)), float(ToByte(reference.r)), kPathTolerance);
            spotLit += terms[1] > 0.1f ? 1 : 0;
            pointLit += terms[0] > 0.1f ? 1 : 0;
            pointOnly += terms[0] > 0.1f && terms[1] == 0.0f ? 1 : 0;
            boxLit += surface == TexelSurface::kBox && expected >= 10.0f ? 1 : 0;
            const Vector3f toSpot = Normalize(point - LitSampleContent::kSpotPosition);
            inShadow += surface == TexelSurface::kPlane && terms[1] == 0.0f &&
                                Dot(toSpot, ForwardOf(LitSampleContent::kSpotEuler)) > 0.95f
                            ? 1
                            : 0;
        });
    // The spot's disc, the point light's falloff in and outside it, the shadow the box casts in the
    // disc and the box's lit faces all cover enough texels to be compared.
    EXPECT_GT(spotLit, 500);
    EXPECT_GT(pointLit, 150);
    EXPECT_GT(pointOnly, 30);
    EXPECT_GT(inShadow, 80);
    EXPECT_GT(boxLit, 8);
    std::filesystem::remove_all(root);
}

TEST(LitSample, PastTheLevelsOnePixelLightThePointLightLightsTheForwardPathAsAVertexLight)
{
    // At Simple the spot takes the one pixel light and the point light goes to the base pass's four
    // vertex lights, weighed down by the selection's cross-fade at the budget's boundary: each texel
    // lies between the frame without the point light and the frame with its whole vertex-light term.
    // Simple's smaller shadow map moves the shadow's edges, so the plane is compared outside the
    // spot's disc only.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vorla-lit-sample-simple-" + std::to_string(::getpid()));
    const std::vector<ColorRGBAf> forward = PlayLitSampleThirdFrame(root, "forward", "--quality 2");
    ASSERT_FALSE(forward.empty());
    int pointShown = 0;
    int boxTexels = 0;
    ForEachComparedTexel(
        [&](int x, int y, TexelSurface surface, const Vector3f& point, const Vector3f& normal, const float terms[3])
        {
            const Vector3f toSpot = Normalize(point - LitSampleContent::kSpotPosition);
            if (surface == TexelSurface::kPlane && Dot(toSpot, ForwardOf(LitSampleContent::kSpotEuler)) > 0.85f)
            {
                return;
            }
            const float drawn = float(ToByte(forward[size_t(y) * kFrameSize + size_t(x)].r));
            float lit[3] = {PointAsVertexLight(point, normal), terms[1], terms[2]};
            const float upper = ForwardReferenceByte(lit);
            lit[0] = 0.0f;
            const float lower = ForwardReferenceByte(lit);
            EXPECT_GE(drawn, lower - 3.0f);
            EXPECT_LE(drawn, upper + 3.0f);
            pointShown += drawn >= lower + 8.0f ? 1 : 0;
            boxTexels += surface == TexelSurface::kBox ? 1 : 0;
        });
    // The point light's glow beside the disc and on the box's faces turned to it.
    EXPECT_GT(pointShown, 25);
    EXPECT_GT(boxTexels, 10);
    std::filesystem::remove_all(root);
}

// The vertex pass's light at a vertex, as the albedo's byte: each light's diffuse term attenuated by
// 1 / (1 + 25 d^2 / range^2), the spot's faded in from the edge of its cone to a quarter of its
// angle, the directional light's by its direction alone. No ambient.
float VertexLitByte(const Vector3f& vertex, const Vector3f& normal)
{
    const Vector3f toPoint = LitSampleContent::kLightPosition - vertex;
    float light =
        std::max(0.0f, Dot(normal, Normalize(toPoint))) /
        (1.0f + SqrMagnitude(toPoint) * 25.0f / (LitSampleContent::kLightRange * LitSampleContent::kLightRange));
    const Vector3f toSpot = LitSampleContent::kSpotPosition - vertex;
    const float rho = std::max(0.0f, Dot(Normalize(toSpot), -ForwardOf(LitSampleContent::kSpotEuler)));
    const float angle = LitSampleContent::kSpotAngle * 3.14159265f / 180.0f;
    const float cone =
        std::clamp((rho - std::cos(angle / 2.0f)) / (std::cos(angle / 4.0f) - std::cos(angle / 2.0f)), 0.0f, 1.0f);
    light += LitSampleContent::kSpotIntensity * std::max(0.0f, Dot(normal, Normalize(toSpot))) * cone /
             (1.0f + SqrMagnitude(toSpot) * 25.0f / (LitSampleContent::kSpotRange * LitSampleContent::kSpotRange));
    light += LitSampleContent::kSunIntensity * std::max(0.0f, Dot(normal, -ForwardOf(LitSampleContent::kSunEuler)));
    return std::min(255.0f, LitSampleContent::kAlbedo * light * 255.0f);
}

TEST(LitSample, OnTheVertexLitPathEachFaceLiesBetweenItsCornersLitByTheFixedFunctionLights)
{
    // Each face's texels interpolate its corners' light, so they lie within the corners' range; the
    // box's top, turned to the spot inside its cone, is lit well above black.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vorla-lit-sample-vertex-" + std::to_string(::getpid()));
    const std::vector<ColorRGBAf> frame = PlayLitSampleThirdFrame(root, "vertex");
    ASSERT_FALSE(frame.empty());
    int boxTop = 0;
    int plane = 0;
    ForEachComparedTexel(
        [&](int x, int y, TexelSurface surface, const Vector3f&, const Vector3f& normal, const float*)
        {
            if (surface == TexelSurface::kNone)
            {
                return;
            }
            // The face's four corners: the box's, or the plane's at its half size of 5.
            const bool box = surface == TexelSurface::kBox;
            const float half = box ? LitSampleContent::kBoxHalf : 5.0f;
            const Vector3f centre = box ? LitSampleContent::kBoxCentre + normal * half : Vector3f(0.0f, 0.0f, 0.0f);
            const Vector3f u = std::fabs(normal.x) > 0.5f ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(1.0f, 0.0f, 0.0f);
            const Vector3f v = Cross(normal, u);
            float low = 255.0f;
            float high = 0.0f;
            for (const float su : {-1.0f, 1.0f})
            {
                for (const float sv : {-1.0f, 1.0f})
                {
                    const float corner = VertexLitByte(centre + (u * su + v * sv) * half, normal);
                    low = std::min(low, corner);
                    high = std::max(high, corner);
                }
            }
            const float drawn = float(ToByte(frame[size_t(y) * kFrameSize + size_t(x)].r));
            EXPECT_GE(drawn, low - 3.0f);
            EXPECT_LE(drawn, high + 3.0f);
            boxTop += box && normal.y > 0.5f && drawn >= 40.0f ? 1 : 0;
            plane += box ? 0 : 1;
        });
    EXPECT_GT(boxTop, 10);
    EXPECT_GT(plane, 500);
    std::filesystem::remove_all(root);
}

TEST(LitSample, ABadPathSwitchIsRefusedNamingWhatIsWrongAndWritesNothing)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorla-lit-sample-refused-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string quoted = "'" + folder.string() + "'";
    for (const std::string& arguments :
         {"--path deferred " + quoted, "--path " + quoted, std::string("--path forward"), "--paths forward " + quoted})
    {
        SCOPED_TRACE(arguments);
        const CommandResult refused = RunTool("VORLA_BUILD_DATA", "--lit-sample " + arguments);
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_NE(refused.output.find("(see --help)"), std::string::npos) << refused.output;
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}
