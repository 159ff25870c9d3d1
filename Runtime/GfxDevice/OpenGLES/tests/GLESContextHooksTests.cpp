/*
 * Checks the hooks through which the renderer reaches the platform's GL context: start-up,
 * hand-over between threads, and behaviour with no platform installed. The fixture supplies a
 * headless context of kSize by kSize pixels.
 */
#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"

#include <thread>

namespace
{
// Starts at -1 so that a setter that was never called cannot pass for a rectangle at 0, 0.
int gRect[4] = {-1, -1, -1, -1};

void RecordRect(int x, int y, int width, int height)
{
    gRect[0] = x;
    gRect[1] = y;
    gRect[2] = width;
    gRect[3] = height;
}
} // namespace

using GLESContextHooks = GlesTest;

TEST_F(GLESContextHooks, InitialisingSetsWindowRectAndTakesMainContext)
{
    SetGLESWindowRectSetter(&RecordRect);
    EXPECT_TRUE(InitializeGLESContexts(3));
    SetGLESWindowRectSetter(nullptr);
    EXPECT_EQ(gRect[0], 0);
    EXPECT_EQ(gRect[1], 0);
    EXPECT_EQ(gRect[2], kSize);
    EXPECT_EQ(gRect[3], kSize);
    EXPECT_EQ(GetMainGLESContext(), s_Context->GetMainContext());
    EXPECT_TRUE(IsGLESDeviceUsable());
    // Starts as true, so the check below proves that the query wrote its answer.
    bool lost = true;
    EXPECT_TRUE(QueryGLESDeviceReset(lost));
    EXPECT_FALSE(lost);
}

TEST_F(GLESContextHooks, ContextMovesToAnotherThreadAndBack)
{
    // A context can be current on one thread at a time, so it is released here before the other
    // thread takes it.
    ClearGLESContext();
    bool cleared = false;
    std::thread render(
        [&]
        {
            if (!MakeGLESContextCurrent())
            {
                return;
            }
            gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            gGles.glClearColor(1.0f, 0.0f, 0.5f, 1.0f);
            gGles.glClear(GL_COLOR_BUFFER_BIT);
            // Completes the clear before the context changes threads and the pixel is read.
            gGles.glFinish();
            NotifyPresentWithFrameStats();
            ClearGLESContext();
            cleared = true;
        });
    render.join();
    ASSERT_TRUE(cleared);

    ASSERT_TRUE(MakeGLESContextCurrent());
    unsigned char pixel[4] = {};
    gGles.glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    // 0.5 * 255 is 127.5, stored as 128.
    EXPECT_EQ(pixel[2], 128);
    EXPECT_EQ(pixel[3], 255);
}

TEST(GLESContextHooksWithoutPlatform, ReportFailureAndDoNothing)
{
    // The platform is global, so it is put back for later tests.
    GLESPlatform* saved = GetGLESPlatform();
    SetGLESPlatform(nullptr);
    EXPECT_FALSE(InitializeGLESContexts(3));
    EXPECT_FALSE(MakeGLESContextCurrent());
    EXPECT_EQ(GetMainGLESContext(), nullptr);
    ClearGLESContext();
    NotifyPresentWithFrameStats();
    SetGLESPlatform(saved);
}

TEST(HeadlessGLContext, RefusesEmptyTarget)
{
    EXPECT_EQ(HeadlessGLContext::Create(0, 16), nullptr);
    EXPECT_EQ(HeadlessGLContext::Create(16, -1), nullptr);
}
