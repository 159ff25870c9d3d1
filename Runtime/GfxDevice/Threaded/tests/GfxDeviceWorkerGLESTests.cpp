#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <memory>

using GfxDeviceWorkerGLES = GlesTest;

namespace
{
void SendSynchronous(ThreadedStreamBuffer& stream, GfxDeviceWorker& worker, uint32_t id)
{
    const void* none[kMaxGfxCommandFields] = {};
    WriteGfxCommandFields(stream, *FindGfxCommandInfo(id), none);
    stream.SubmitWrites();
    worker.WaitForReply();
}
} // namespace

// A real render thread holds the GL ES 3 context; the hand-over commands lend it to the main
// thread, which clears and reads back, and give it back before the loop quits.
TEST_F(GfxDeviceWorkerGLES, HandOverLendsTheContextToTheMainThread)
{
    RegisterGfxDeviceGLESCreators();
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1 << 16);
    auto worker = std::make_unique<GfxDeviceWorker>(4, &stream);
    GfxDevice* device = nullptr;
    CaptureReports([&] { device = worker->Startup(11, true, false); });
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(worker->HasThread());

    SendSynchronous(stream, *worker, Cmd_AcquireThreadOwnership);
    device->AcquireThreadOwnership();
    const float color[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    device->Clear(kClearColor, color, 1.0f, 0);
    uint8_t pixel[4] = {};
    GfxReadbackImage image;
    image.pixels = pixel;
    image.width = 1;
    image.height = 1;
    image.rowBytes = 4;
    ASSERT_TRUE(device->ReadbackImage(2, 2, 1, 1, image));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_NEAR(pixel[2], 128, 1);
    EXPECT_EQ(pixel[3], 255);
    device->ReleaseThreadOwnership();

    SendSynchronous(stream, *worker, Cmd_ReleaseThreadOwnership);
    // The device is destroyed on this thread, so it takes the context back before the loop ends.
    SendSynchronous(stream, *worker, Cmd_AcquireThreadOwnership);
    device->AcquireThreadOwnership();
    SendSynchronous(stream, *worker, Cmd_Quit);
    EXPECT_TRUE(worker->IsQuitting());
    worker.reset(); // joins the ended thread and destroys the device
}
