/*
 * Tests the screen capture against a fake graphics device and hooks that stand in for the player's
 * screen and cameras. The fixture installs a 100 x 50 screen and a pass hook that changes the
 * device's readback colour, so a written PNG shows which pass each pixel came from. A test
 * requests a capture, runs CaptureScreenNow, waits for the writer and then looks at the file, the
 * device's call log or the reported errors. The wait matters because the request ends before the
 * file is sure to be stored.
 */
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Player/ScreenCapture.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The pass hook is a free function that gets no fixture, so it reaches the device through this
// pointer, which is valid from SetUp to TearDown.
TestGfxDevice* g_CaptureTestDevice = nullptr;

bool CaptureTestScreenRect(float& x, float& y, float& width, float& height)
{
    // The expected sizes below follow from this rectangle: factor 1 gives a 100 x 50 image, factor
    // 2 gives 200 x 100.
    x = 0;
    y = 0;
    width = 100;
    height = 50;
    return true;
}

// Each pass reads back its own colour: red from its column, green from its row.
void CaptureTestRenderPass(int32_t column, int32_t row, int32_t)
{
    // With factor 2 the channels take the values 10 and 110, so a swapped row and column or a
    // misplaced pass shows up in the pixels.
    g_CaptureTestDevice->SetReadbackColor(uint8_t(10 + 100 * column), uint8_t(10 + 100 * row), 7, 255);
}

// The fixture does not reset these counters; a test that reads them sets them to 0 first.
int g_CaptureTestBegun = 0;
int g_CaptureTestEnded = 0;

class ScreenCaptureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_CaptureTestDevice = &m_Device.Get();
        ScreenCaptureHooks& hooks = GetScreenCaptureHooks();
        hooks.getScreenRect = &CaptureTestScreenRect;
        hooks.renderPass = &CaptureTestRenderPass;
        hooks.beginSuperSampling = [](int32_t)
        {
            ++g_CaptureTestBegun;
        };
        hooks.endSuperSampling = []
        {
            ++g_CaptureTestEnded;
        };
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_Folder = std::filesystem::temp_directory_path() / ("vorla-capture-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
    }

    void TearDown() override
    {
        // The writer may still be storing into the folder, so it has to finish before the folder
        // is removed.
        WaitForScreenCaptureWriter();
        GetScreenCaptureHooks() = ScreenCaptureHooks();
        std::filesystem::remove_all(m_Folder);
        g_CaptureTestDevice = nullptr;
    }

    // The file's RGB pixels, top row first.
    static std::vector<uint8_t> ReadPNG(const std::string& path, int& width, int& height)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        std::vector<uint8_t> pixels;
        // On an unreadable file the result is empty and width and height stay as the caller set
        // them, hence the zeros the callers start from.
        if (!png_image_begin_read_from_file(&image, path.c_str()))
        {
            return pixels;
        }
        // PNG_IMAGE_SIZE depends on the format, so this is set first: RGB at 100 x 50 makes 15000
        // bytes.
        image.format = PNG_FORMAT_RGB;
        pixels.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        width = int(image.width);
        height = int(image.height);
        return pixels;
    }

    // The writer stores through the engine's file systems.
    TestSetup::FileSystem m_FileSystem;
    ScopedCurrentTestDevice m_Device;
    std::filesystem::path m_Folder;
};
} // namespace

TEST_F(ScreenCaptureTest, NothingPendingTouchesNothing)
{
    m_Device->ClearCallLog();
    EXPECT_FALSE(IsScreenCapturePending());
    CaptureScreenNow();
    EXPECT_EQ(m_Device->CountCalls("ReadbackImage"), 0);
}

TEST_F(ScreenCaptureTest, FactorsBelowTwoReadBackOnceAtScreenResolution)
{
    for (int32_t factor : {0, 1, -3})
    {
        SCOPED_TRACE(factor);
        // Adding 3 gives the names single3, single4 and single0, so no factor can pass on a file
        // left by another.
        const std::string path = (m_Folder / ("single" + std::to_string(factor + 3) + ".png")).string();
        m_Device->ClearCallLog();
        RequestScreenCapture(path.c_str(), factor);
        EXPECT_TRUE(IsScreenCapturePending());
        CaptureScreenNow();
        EXPECT_FALSE(IsScreenCapturePending());
        EXPECT_EQ(m_Device->CountCalls("ReadbackImage"), 1);
        WaitForScreenCaptureWriter();
        int width = 0, height = 0;
        ReadPNG(path, width, height);
        EXPECT_EQ(width, 100);
        EXPECT_EQ(height, 50);
    }
}

// The device reads back one colour all over: each such frame is written, the request waits for a
// frame that shows something for as many more frames as it was given, and then ends.
TEST_F(ScreenCaptureTest, AShownFrameRequestWritesFlatFramesAndWaitsItsFramesForOneThatShows)
{
    const std::string path = (m_Folder / "shown.png").string();
    m_Device->SetReadbackColor(0, 0, 0, 255);
    RequestScreenCaptureOfShownFrame(path.c_str(), 2);
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        CaptureScreenNow();
        EXPECT_TRUE(IsScreenCapturePending()) << "a flat frame keeps the request";
        WaitForScreenCaptureWriter();
        EXPECT_TRUE(std::filesystem::exists(path)) << "a run that ends here still leaves a picture";
    }
    // With 2 frames to wait, the first two flat captures keep the request and this third one ends
    // it.
    CaptureScreenNow();
    EXPECT_FALSE(IsScreenCapturePending()) << "its frames to wait are spent";
    // A null path makes no request, whatever number of frames is given.
    RequestScreenCaptureOfShownFrame(nullptr, 5);
    EXPECT_FALSE(IsScreenCapturePending());
}

TEST_F(ScreenCaptureTest, SuperSampledPassesInterleave)
{
    const std::string path = (m_Folder / "double.png").string();
    g_CaptureTestBegun = g_CaptureTestEnded = 0;
    m_Device->ClearCallLog();
    RequestScreenCapture(path.c_str(), 2);
    CaptureScreenNow();
    // Factor 2 takes 2 x 2 passes with one readback each, while the begin and end hooks run once
    // around them all.
    EXPECT_EQ(m_Device->CountCalls("ReadbackImage"), 4);
    EXPECT_EQ(g_CaptureTestBegun, 1);
    EXPECT_EQ(g_CaptureTestEnded, 1); // the cameras and textures get their settings back
    WaitForScreenCaptureWriter();
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = ReadPNG(path, width, height);
    ASSERT_EQ(width, 200);
    // The odd steps 7 and 3 make x and y alternate between even and odd, so all four passes are
    // sampled without checking each pixel.
    ASSERT_EQ(height, 100);
    // Image pixel (2c + i, 2r + m), rows counted from the bottom, comes from pass (row m, column i).
    for (int y = 0; y < height; y += 7)
    {
        for (int x = 0; x < width; x += 3)
        {
            // The PNG holds its top row first and y counts from the bottom: y = 0 is row 99 of the
            // 100.
            const uint8_t* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3];
            ASSERT_EQ(p[0], 10 + 100 * (x % 2)) << x << "," << y;
            ASSERT_EQ(p[1], 10 + 100 * (y % 2)) << x << "," << y;
        }
    }
}

TEST_F(ScreenCaptureTest, FailuresAreReportedAndDropTheRequest)
{
    m_Device->SetReadbackAnswer(false);
    RequestScreenCapture((m_Folder / "none.png").c_str(), 1);
    EXPECT_NE(CaptureReports([] { CaptureScreenNow(); }).find("Failed to capture screen shot"), std::string::npos);
    EXPECT_FALSE(IsScreenCapturePending());
    // Readbacks succeed again, so the next failure comes from the size alone.
    m_Device->SetReadbackAnswer(true);

    // (100 x 50000) x (50 x 50000) pixels pass the pixel buffer's 32-bit size: refused, not wrapped.
    RequestScreenCapture((m_Folder / "huge.png").c_str(), 50000);
    EXPECT_NE(CaptureReports([] { CaptureScreenNow(); }).find("Failed to capture screen shot"), std::string::npos);
    EXPECT_FALSE(IsScreenCapturePending());

    RequestScreenCapture((m_Folder / "missing-folder" / "shot.png").c_str(), 1);
    // The store error arises while the writer works, so the wait belongs inside the captured call;
    // outside it the report could come too late to be seen.
    const std::string stored = CaptureReports(
        []
        {
            CaptureScreenNow();
            WaitForScreenCaptureWriter();
        });
    EXPECT_NE(stored.find("Failed to store screen shot"), std::string::npos);
    EXPECT_FALSE(IsScreenCapturePending());
}

TEST(ScreenCapture, PassOffsetsInFloatingPoint)
{
    float ox = 0, oy = 0;
    // Each offset is (index / factor - 0.5) over half the screen size: x is (1/2 - 0.5) / 50 = 0
    // and y is (0 - 0.5) / 25 = -0.02.
    ScreenCapturePassOffset(1, 0, 2, 100, 50, ox, oy);
    EXPECT_FLOAT_EQ(ox, 0.0f);
    EXPECT_FLOAT_EQ(oy, -0.5f / 25.0f);
    // Integer division would turn 1/3 into 0 and y into -0.02 instead of about -0.0067.
    ScreenCapturePassOffset(0, 1, 3, 100, 50, ox, oy);
    EXPECT_FLOAT_EQ(ox, -0.5f / 50.0f);
    EXPECT_FLOAT_EQ(oy, (1.0f / 3.0f - 0.5f) / 25.0f);
}
