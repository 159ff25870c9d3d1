/*
 * Checks camera capture from device choice to pixels in memory. The plain test covers how a width
 * picks a preset and a rate picks a range; the fixture tests run the C-style calls against a
 * generated pattern source. A frame travels from the source thread to the main queue and from
 * there to one frame callback, which writes into the record given at init. A test therefore starts
 * the controller, waits for a frame and drains the main queue before it looks at results. The
 * fixture changes process-wide settings and puts them back afterwards.
 */
#include "Classes/Vorla/CameraCaptureController.h"
#include "Classes/Vorla/CameraCaptureLayer.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitRunLoop.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Textures/CameraCapture.h"
#include "Runtime/Textures/VideoTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace VorlaKit;

namespace
{
// Handed to the init call as its user pointer and given back with each frame, so it must outlive
// the controller that reports to it.
struct FrameRecord
{
    int frames = 0;
    uint64_t lastTexture = 0;
};

// The cast has no null check, so a controller that delivers frames needs a record. The tests pass
// nullptr only where init is expected to return no controller.
void RecordFrame(uint64_t texture, void* userData)
{
    FrameRecord* record = static_cast<FrameRecord*>(userData);
    ++record->frames;
    record->lastTexture = texture;
}

class CameraCaptureTest : public GlesTest
{
protected:
    void SetUp() override
    {
        GlesTest::SetUp();
        // Read before the override below, because TearDown puts this value back.
        m_SavedAPI = VorlaSelectedRenderingAPI();
        SetSelectedRenderingAPI(apiOpenGLES3);
        GetMainInfoDictionary().cameraSource = "pattern";
        InstallShellCameraCaptureLayer();
        CameraCaptureController::SetFrameCallback(&RecordFrame);
        // Runs what is already queued, so that it cannot run in the middle of the test's own
        // drains.
        MainQueue::Main().Drain();
    }

    void TearDown() override
    {
        CameraCaptureController::SetFrameCallback(nullptr);
        SetCameraCaptureLayer(nullptr);
        ResetMainInfoDictionary();
        SetSelectedRenderingAPI(m_SavedAPI);
    }

    // Waits for the source thread's next frame and lets the main queue hand it over.
    static bool DeliverOneFrame(CameraCaptureController* controller)
    {
        // The bounded wait turns a silent source into a failed assertion instead of a hang. The
        // wait alone delivers nothing; the callback runs in the drain that follows.
        if (!controller->captureSession()->WaitForFrame(5.0))
        {
            return false;
        }
        MainQueue::Main().Drain();
        return true;
    }

private:
    int m_SavedAPI = 0;
};

// Needs no graphics context, so it does not use the fixture: only init and the pick methods are
// called, and no capture is started.
TEST(CameraCapturePicks, PresetByWidthAndRangeByRate)
{
    struct PresetCase
    {
        int32_t width;
        std::vector<CapturePreset> accepted;
        CapturePreset expected;
    };

    const std::vector<CapturePreset> all = {CapturePreset::Preset352x288, CapturePreset::Preset640x480,
                                            CapturePreset::Preset1280x720, CapturePreset::Preset1920x1080};
    // The nearest width wins among the presets the device accepts. For 1000, 1280 is 280 away and
    // 640 is 360 away; 496 is 144 away from both 352 and 640. With no accepted preset the answer
    // is High.
    const PresetCase presetCases[] = {
        {600, all, CapturePreset::Preset640x480},
        {1000, all, CapturePreset::Preset1280x720},
        {800, all, CapturePreset::Preset640x480},
        {496, all, CapturePreset::Preset352x288}, // a tie goes to the earlier preset
        {1920, {CapturePreset::Preset352x288, CapturePreset::Preset640x480}, CapturePreset::Preset640x480},
        {640, {}, CapturePreset::High},
    };
    for (const PresetCase& c : presetCases)
    {
        SCOPED_TRACE(c.width);
        auto device = std::make_shared<CaptureDevice>("Back Camera", false);
        device->SetAcceptedPresets(c.accepted);
        CameraCaptureController controller;
        ASSERT_TRUE(controller.initCapture(device, c.width, 1, 30.0f));
        // Init got a height of 1 and this call gets 99999, yet both lead to the same preset, which
        // shows that the height takes no part in the choice.
        EXPECT_EQ(controller.pickPresetFromWidth(c.width, 99999), c.expected);
        EXPECT_EQ(controller.captureSession()->GetSessionPreset(), c.expected);
    }

    // The shortest frame duration belongs to the highest rate: 30 frames a second is 1/30, while
    // the lowest rate of 2 gives the longest duration, 1/2.
    const FrameRateRange r2to30{2, 30, MakeMediaTime(1, 30), MakeMediaTime(1, 2)};
    const FrameRateRange r2to60{2, 60, MakeMediaTime(1, 60), MakeMediaTime(1, 2)};
    const FrameRateRange r2to24{2, 24, MakeMediaTime(1, 24), MakeMediaTime(1, 2)};

    struct RangeCase
    {
        float fps;
        std::vector<FrameRateRange> ranges;
        double expectedMax;
    };

    // 45 is 15 away from both 30 and 60, and the range that reaches it must win. When no range
    // reaches the asked rate, as with 30 against 2 to 24, the range is still used and its maximum
    // applies.
    const RangeCase rangeCases[] = {
        {30, {r2to30, r2to60}, 30},
        {45, {r2to30, r2to60}, 60},
        {30, {r2to24}, 24},
    };
    for (const RangeCase& c : rangeCases)
    {
        SCOPED_TRACE(c.fps);
        auto device = std::make_shared<CaptureDevice>("Back Camera", false);
        device->SetActiveFormat(CaptureFormat{c.ranges});
        CameraCaptureController controller;
        ASSERT_TRUE(controller.initCapture(device, 640, 480, c.fps));
        ASSERT_TRUE(controller.pickFrameRateRange(c.fps).has_value());
        EXPECT_EQ(controller.pickFrameRateRange(c.fps)->maxFrameRate, c.expectedMax);
        // The device runs at the range's maximum and not at the asked rate: asking for 45 sets a
        // shortest duration of 1/60.
        EXPECT_EQ(CompareMediaTime(device->GetActiveVideoMinFrameDuration(), MakeMediaTime(1, int32_t(c.expectedMax))),
                  0);
    }

    // Without an active format there are no ranges to pick from. The asked rate then goes to the
    // capture output as 1/25, and the device's own duration stays unset.
    auto formatless = std::make_shared<CaptureDevice>("Back Camera", false);
    formatless->SetActiveFormat(std::nullopt);
    CameraCaptureController controller;
    ASSERT_TRUE(controller.initCapture(formatless, 640, 480, 25.0f));
    EXPECT_FALSE(controller.pickFrameRateRange(25.0f).has_value());
    EXPECT_EQ(CompareMediaTime(controller.captureOutput()->GetMinFrameDuration(), MakeMediaTime(1, 25)), 0);
    EXPECT_FALSE(IsValid(formatless->GetActiveVideoMinFrameDuration()));
}

TEST_F(CameraCaptureTest, PatternSourceListsTwoCamerasAndDeliversFrames)
{
    std::vector<std::pair<std::string, int>> devices;
    VorlaCameraCaptureEnumDevices(
        &devices, [](void* user, const char* name, int front)
        { static_cast<std::vector<std::pair<std::string, int>>*>(user)->emplace_back(name, front); });
    ASSERT_EQ(devices.size(), 2u);
    // The second value is the front flag. The position in this list is the index that init takes,
    // so 0 is the back camera and 1 the front one.
    EXPECT_EQ(devices[0].second, 0);
    EXPECT_EQ(devices[1].second, 1);
    // A rate of zero or below is refused with a null controller, even though the device index is
    // valid.
    EXPECT_EQ(VorlaCameraCaptureInit(0, 352, 288, 0, nullptr), nullptr);
    EXPECT_EQ(VorlaCameraCaptureInit(0, 352, 288, -5, nullptr), nullptr);

    FrameRecord record;
    CameraCaptureController* controller = VorlaCameraCaptureInit(1, 352, 288, 30, &record);
    ASSERT_NE(controller, nullptr);
    // Starting from 7 proves that the size call writes zeros before the first frame, instead of
    // leaving its outputs alone.
    uint32_t width = 7;
    uint32_t height = 7;
    VorlaCameraCaptureSize(controller, &width, &height);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_EQ(controller->videoRotationDeg(1), 90);
    EXPECT_EQ(controller->videoRotationDeg(3), 180);

    VorlaCameraCaptureStart(controller);
    ASSERT_TRUE(DeliverOneFrame(controller));
    // The source thread may have queued more than one frame by the time of the drain, so an exact
    // count would be unreliable.
    EXPECT_GE(record.frames, 1);
    EXPECT_NE(record.lastTexture, 0u);
    VorlaCameraCaptureSize(controller, &width, &height);
    EXPECT_EQ(width, 352u);
    EXPECT_EQ(height, 288u);

    // The bottom row comes first; its pixels are the front camera's pattern.
    std::vector<uint32_t> memory(352 * 288, 0);
    VorlaCameraCaptureReadToMemory(controller, memory.data(), 352, 288);
    // The shift drops the lowest byte of both pixels, so only the upper 24 bits are compared. Row
    // 287 is the last of the 288 rows.
    EXPECT_EQ(memory[0] >> 8, CapturePatternPixel(true, 0, 0, 287) >> 8);
    std::vector<uint32_t> wrong(352 * 300, 0xDEADBEEF);
    VorlaCameraCaptureReadToMemory(controller, wrong.data(), 352, 300);
    EXPECT_EQ(wrong[0], 0xDEADBEEFu) << "another size copies nothing";

    VorlaCameraCapturePause(controller);
    EXPECT_FALSE(controller->captureSession()->IsRunning());
    // The count is taken after the pause, so a frame still waiting in the main queue must not
    // reach the callback in the next drain.
    const int paused = record.frames;
    MainQueue::Main().Drain();
    EXPECT_EQ(record.frames, paused);
    VorlaCameraCaptureStart(controller);
    ASSERT_TRUE(DeliverOneFrame(controller));
    EXPECT_GT(record.frames, paused);

    const uint64_t texture = record.lastTexture;
    // The controller stays usable after its own stop, which lets the sampling be inspected before
    // the closing call below.
    controller->stop();
    EXPECT_EQ(controller->videoSampling().cvTextureCache, nullptr) << "stop releases the sampling";
    EXPECT_EQ(controller->videoSampling().cvImageBuffer, nullptr);
    (void)texture;
    VorlaCameraCaptureStop(controller);
}

TEST_F(CameraCaptureTest, ReadToMemoryTurnsTheFrameUpsideDown)
{
    FrameRecord record;
    CameraCaptureController* controller = VorlaCameraCaptureInit(0, 352, 288, 30, &record);
    ASSERT_NE(controller, nullptr);
    // The frame is built by hand and passed straight to the controller. No capture is started, so
    // there is no thread to wait for and the count below can be exact.
    SampleBuffer frame{PixelBuffer::Create(2, 2), 0, 1000};
    const uint32_t rowA[2] = {0x11111111, 0x22222222};
    const uint32_t rowB[2] = {0x33333333, 0x44444444};
    // A row is two pixels of four bytes, so the second row starts at byte 8. This relies on the
    // buffer having no padding between rows.
    std::memcpy(frame.imageBuffer->GetBaseAddress(), rowA, 8);
    std::memcpy(frame.imageBuffer->GetBaseAddress() + 8, rowB, 8);
    controller->captureOutput(frame);
    // The test gives up its frame before reading, so the pixels read below must come from what the
    // controller kept.
    ReleaseSampleBuffer(frame);
    EXPECT_EQ(record.frames, 1);

    uint32_t memory[4] = {};
    VorlaCameraCaptureReadToMemory(controller, memory, 2, 2);
    EXPECT_EQ(memory[0], rowB[0]);
    EXPECT_EQ(memory[1], rowB[1]);
    EXPECT_EQ(memory[2], rowA[0]);
    EXPECT_EQ(memory[3], rowA[1]);
    VorlaCameraCaptureStop(controller);
}

TEST_F(CameraCaptureTest, WithoutTheSettingNoCameraIsListed)
{
    // The layer was installed while the setting was present. Finding no camera after this reset
    // shows that the setting is looked up at each listing and not remembered from installation.
    ResetMainInfoDictionary();
    int listed = 0;
    VorlaCameraCaptureEnumDevices(&listed, [](void* user, const char*, int) { ++*static_cast<int*>(user); });
    EXPECT_EQ(listed, 0);
    EXPECT_TRUE(WebCamTexture::EnumerateDevices().empty());
    EXPECT_EQ(VorlaCameraCaptureInit(0, 640, 480, 30, nullptr), nullptr);
}
} // namespace
