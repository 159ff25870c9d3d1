/*
 * Runs the render worker against a live GL ES context and judges it by the pixels read back. The
 * first test gives the worker its own thread and talks to it through a command ring, waiting for a
 * reply before touching the device itself. The second starts it without a thread, so the test
 * fills a ring and then has the worker execute from it on the same thread. The third goes through
 * the device factory and compares whole frames, which needs the creators registered first.
 */
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using GfxDeviceWorkerGLES = GlesTest;

namespace
{
// Sends a command whose fields carry no values and blocks until the worker answers. It suits only
// commands that are answered; for others the wait would have nothing to end it.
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

    // The command is named from the main thread's side: on it the render thread lets the context
    // go. Only after the reply may this thread make the context its own, since a GL context can be
    // current on just one thread at a time.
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
    // 0.5 scales to 127.5, which may be stored as 127 or 128, hence the tolerance of one.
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

// A 2D upload reaches GL the same whether its texels travel by address, inline in the ring, or
// streamed through it in pieces; the scratch storage is given back after each.
TEST_F(GfxDeviceWorkerGLES, TextureUploadsArriveWholeByEveryRoute)
{
    RegisterGfxDeviceGLESCreators();
    auto worker = std::make_unique<GfxDeviceWorker>(4, nullptr);
    GfxDevice* device = nullptr;
    CaptureReports([&] { device = worker->Startup(11, false, false); });
    ASSERT_NE(device, nullptr);

    // More than half of the 1 MiB test ring.
    constexpr int32_t kSide = 384;
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < texels.size(); ++i)
    {
        texels[i] = uint8_t((i * 31) ^ (i >> 9));
    }
    // 384 * 384 * 4 is 589824 bytes. That is over half of 1 MiB (524288), so it is streamed there,
    // but under half of 2 MiB (1048576), so it stays inline in the larger ring.
    ASSERT_GT(texels.size(), size_t(1 << 19));

    struct Case
    {
        const char* what;
        uint32_t ringSize;
        bool byAddress;
    };

    const Case cases[] = {
        {"by address", 1 << 20, true},
        {"inline", 1 << 21, false},
        {"streamed", 1 << 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, c.ringSize);
        const TextureID texture = device->CreateTextureID();
        // Eight bytes of texture id, then nine 32-bit words up to byte 44; the last four bytes
        // stay zero. Word 6 tells the reader whether the texels travel by address and must agree
        // with the flag given to WriteBufferData.
        uint8_t payload[48] = {};
        const int64_t id = texture;
        const int32_t words[9] = {2, int32_t(texels.size()), kSide, kSide, int32_t(TextureFormat::RGBA32),
                                  1, c.byAddress ? 1 : 0,    0,     0};
        std::memcpy(payload, &id, 8);
        std::memcpy(payload + 8, words, sizeof(words));
        const void* values[kMaxGfxCommandFields] = {payload};
        WriteGfxCommandFields(stream, *FindGfxCommandInfo(Cmd_UploadTexture2D), values);
        // Nothing reads until ExecuteCommand runs on this same thread, so even the streamed pieces
        // must all fit in the ring at once.
        WriteBufferData(stream, texels.data(), uint32_t(texels.size()), c.byAddress, false);
        stream.SubmitWrites();
        worker->ExecuteCommand(stream);
        EXPECT_TRUE(worker->GetScratch().empty());
        EXPECT_EQ(worker->GetScratch().capacity(), 0u);

        // GL ES has no call that reads a texture back directly, so it is attached to a framebuffer
        // and read from there.
        GLuint framebuffer = 0;
        gGles.glGenFramebuffers(1, &framebuffer);
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                     GetTextureIdMap().Lookup(texture), 0);
        ASSERT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> pixels(texels.size(), 0xCD);
        gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gGles.glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gGles.glDeleteFramebuffers(1, &framebuffer);
        EXPECT_TRUE(pixels == texels);
        device->DeleteTexture(texture);
    }
    worker.reset();
}

// The same frame drawn through a client in direct mode, a threaded client and the bare device
// reads back identically.
TEST_F(GfxDeviceWorkerGLES, AFrameThroughTheClientMatchesTheBareDevice)
{
    RegisterGfxDeviceGLESCreators();
    RegisterGfxDeviceClientCreator();
    std::vector<std::vector<uint8_t>> frames;
    for (const uint32_t flags : {uint32_t(kGfxCreateDirect), 0u, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        std::unique_ptr<GfxDevice> device;
        CaptureReports([&] { device.reset(CreateGraphicsDevice(11, flags)); });
        ASSERT_NE(device, nullptr);
        device->BeginFrame();
        const int32_t viewport[4] = {0, 0, 16, 16};
        device->SetViewport(viewport);
        const float background[4] = {0.0f, 0.25f, 1.0f, 1.0f};
        device->Clear(kClearColor, background, 1.0f, 0);
        const int32_t corner[4] = {4, 4, 8, 8};
        // Clears obey the scissor, so the second one recolours only x and y from 4 to 11.
        device->SetScissorRect(corner);
        const float square[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        device->Clear(kClearColor, square, 1.0f, 0);
        device->DisableScissor();
        std::vector<uint8_t> pixels(16 * 16 * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = 16;
        image.height = 16;
        image.rowBytes = 16 * 4;
        ASSERT_TRUE(device->ReadbackImage(0, 0, 16, 16, image));
        device->EndFrame();
        frames.push_back(pixels);
        device.reset();
    }
    SetGfxDeviceClientCreator(nullptr);
    SetGfxThreadingMode(0);
    EXPECT_EQ(frames[0][0], 0);
    // (6 * 16 + 6) * 4 is byte 408, the red of pixel (6, 6) inside the square; byte 0 is the red
    // of the background. Checking both keeps three equally blank frames from passing.
    EXPECT_EQ(frames[0][(6 * 16 + 6) * 4], 255);
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
}
