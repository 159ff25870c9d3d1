// The lit sample the data builder writes, played by the real player on Mesa through an input script
// that captures its third frame: the sphere inside the realtime reflection probe's box shows the
// probe's cube, which sees nothing but its solid background.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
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
} // namespace

TEST(LitSample, PlayedHeadlessTheSphereShowsTheProbesBackground)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-lit-sample-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--lit-sample '" + (bundle / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;

    const std::filesystem::path shot = bundle / "frame-three.png";
    const std::filesystem::path script = bundle / "capture.txt";
    std::ofstream(script) << "3 capture " << shot.string() << "\n3 quit\n";
    const CommandResult run = RunTool("VORLA_PLAYER", "--headless --size 64x64 --input-script '" + script.string() +
                                                          "' '" + bundle.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(NoisyLines(run.output), "");
    const std::vector<uint8_t> png = ReadFileBytes(shot);
    auto* image = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_NE(image, nullptr);
    uint8_t* unused = nullptr;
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
