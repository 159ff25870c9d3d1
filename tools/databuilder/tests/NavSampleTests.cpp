// The navigation sample played by the real player: a tap where the camera shows the sample's target
// sends the four agents from the first platform over the off-mesh link and past the sliding obstacle
// to the target, where the last capture finds them.
#include "tools/databuilder/NavSampleScene.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Named rather than file-local: the test sources compile in batches, beside the lit sample's.
namespace NavFrame
{
constexpr int kSize = 128;
constexpr float kHalfFieldTangent = 0.57735027f; // tan 30 degrees: the camera's 60-degree field

// How many texels one world unit covers at `height` under the camera straight above.
float TexelsPerUnit(float height)
{
    return 0.5f * kSize / ((NavSampleContent::kCameraPosition.y - height) * kHalfFieldTangent);
}

// Where a world point lands in the frame, in texels from the bottom left: +x to the right, +z up.
void Project(const Vector3f& point, float& x, float& y)
{
    const Vector3f& eye = NavSampleContent::kCameraPosition;
    const float scale = TexelsPerUnit(point.y);
    x = 0.5f * kSize + (point.x - eye.x) * scale;
    y = 0.5f * kSize + (point.z - eye.z) * scale;
}

// The point at `height` that texel (column, row from the top) shows, as x and z.
void Unproject(int column, int row, float height, float& x, float& z)
{
    const Vector3f& eye = NavSampleContent::kCameraPosition;
    const float scale = TexelsPerUnit(height);
    x = eye.x + (float(column) + 0.5f - 0.5f * kSize) / scale;
    z = eye.z + (float(kSize - row) - 0.5f - 0.5f * kSize) / scale;
}

// The agents' red: the other colours of the sample are grey, blue and the black background.
bool IsRed(uint32_t rgb)
{
    const uint32_t r = rgb >> 16;
    const uint32_t g = (rgb >> 8) & 0xFF;
    const uint32_t b = rgb & 0xFF;
    return r > 100 && r > 2 * g && r > 2 * b;
}

struct RedTexels
{
    int count = 0;
    // The texels failing the caller's test, as "(column, row)" for the failure message.
    std::string outside;
};

// The red texels of a capture; `inside` is asked of each one with the x and z it shows at the
// agents' top.
template <class Inside>
RedTexels FindRed(const std::vector<uint32_t>& pixels, Inside inside)
{
    RedTexels red;
    for (int row = 0; row < kSize; ++row)
    {
        for (int column = 0; column < kSize; ++column)
        {
            if (!IsRed(pixels[size_t(row) * kSize + column]))
            {
                continue;
            }
            ++red.count;
            float x = 0.0f;
            float z = 0.0f;
            Unproject(column, row, NavSampleContent::kAgentHeight, x, z);
            if (!inside(x, z))
            {
                red.outside += " (" + std::to_string(column) + ", " + std::to_string(row) + ")";
            }
        }
    }
    return red;
}
} // namespace NavFrame

TEST(NavSamplePlayer, ATapOnTheSecondPlatformSendsTheAgentsOverTheLinkToIt)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("nav-sample-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--nav-sample '" + (root / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(NoisyLines(built.output), "");

    // The script's pointer positions are design pixels of 1280 x 720 from the top left, stretched to
    // the frame.
    float targetX = 0.0f;
    float targetY = 0.0f;
    NavFrame::Project(NavSampleContent::kTarget, targetX, targetY);
    const float designX = targetX * 1280.0f / NavFrame::kSize;
    const float designY = (NavFrame::kSize - targetY) * 720.0f / NavFrame::kSize;
    const std::filesystem::path first = root / "first.png";
    const std::filesystem::path last = root / "last.png";
    {
        std::ofstream script(root / "tap.txt");
        script << "1 down " << designX << " " << designY << "\n2 up " << designX << " " << designY << "\n3 capture "
               << first.string() << "\n900 capture " << last.string() << "\n900 quit\n";
    }
    const CommandResult run = RunTool("VORLA_PLAYER", "--headless --size 128x128 --input-script '" +
                                                          (root / "tap.txt").string() + "' '" + root.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(NoisyLines(run.output), "");
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;

    // The tap met the ground at the target and reached every agent.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int agents = 0;
    const size_t logged = run.output.find("nav-sample: destination (");
    ASSERT_NE(logged, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + logged, "nav-sample: destination (%f, %f, %f) for %d agents", &x, &y, &z,
                          &agents),
              4);
    EXPECT_NEAR(x, NavSampleContent::kTarget.x, 0.3f);
    EXPECT_NEAR(y, NavSampleContent::kTarget.y, 1e-3f);
    EXPECT_NEAR(z, NavSampleContent::kTarget.z, 0.3f);
    EXPECT_EQ(agents, NavSampleContent::kAgentCount);

    // An agent's top covers this many texels; its sides add a few more.
    const float side = NavSampleContent::kAgentSide * NavFrame::TexelsPerUnit(NavSampleContent::kAgentHeight);
    const int threeTops = int(3.0f * side * side);

    const std::vector<uint32_t> start = ReadCapture(first);
    ASSERT_EQ(start.size(), size_t(NavFrame::kSize) * NavFrame::kSize);
    const NavFrame::RedTexels waiting =
        NavFrame::FindRed(start,
                          [](float px, float pz)
                          {
                              const NavSampleRect& on = NavSampleContent::kFirstPlatform;
                              return px > on.minX && px < on.maxX && pz > on.minZ && pz < on.maxZ;
                          });
    EXPECT_EQ(waiting.outside, "") << "red off the first platform at the start";
    EXPECT_GE(waiting.count, threeTops);

    const std::vector<uint32_t> end = ReadCapture(last);
    ASSERT_EQ(end.size(), size_t(NavFrame::kSize) * NavFrame::kSize);
    const NavFrame::RedTexels arrived = NavFrame::FindRed(end,
                                                          [](float px, float pz)
                                                          {
                                                              const float dx = px - NavSampleContent::kTarget.x;
                                                              const float dz = pz - NavSampleContent::kTarget.z;
                                                              return dx * dx + dz * dz <= 2.5f * 2.5f;
                                                          });
    EXPECT_EQ(arrived.outside, "") << "red farther than 2.5 units from the target at the end";
    EXPECT_GE(arrived.count, threeTops);
    std::filesystem::remove_all(root);
}
