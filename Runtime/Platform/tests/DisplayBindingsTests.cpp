/*
 * Exercises the display layer through native functions, through script calls found by name in the
 * internal call registry, and through the screen manager. The registry hands out untyped pointers,
 * so a test casts each one to the signature it expects before calling it. A global table of
 * service functions supplies sizes and buffers and receives resolution requests; the script call
 * test fills it with functions that answer from, or record into, file-level variables. The fixture
 * resets that table after each test, while the tests that need a screen manager create it and
 * clean it up themselves.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Platform/DisplayServices.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const void* DisplayCallNamed(const char* name)
{
    for (const InternalCallRegistration* call = GetFirstInternalCallRegistration(); call != nullptr;
         call = call->GetNext())
    {
        if (std::strcmp(call->GetName(), name) == 0)
        {
            return call->GetFunction();
        }
    }
    return nullptr;
}

// The cast is unchecked: Function has to match the registered function's real signature. An
// unknown name comes through as null, so callers assert on the result before they call it.
template <class Function>
Function* DisplayCall(const char* name)
{
    return reinterpret_cast<Function*>(const_cast<void*>(DisplayCallNamed(name)));
}

struct DisplayBindingsRenderBuffer
{
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};

// Only the address matters: it is the handle of the first display, and any other pointer, null
// included, counts as the second.
int g_DisplayTestScreen = 0;
// An arbitrary non-null address that is only compared and must not be dereferenced.
RenderSurfaceBase* const g_DisplayTestColor = reinterpret_cast<RenderSurfaceBase*>(0x10);
// The last recorded request: display 1 or 2, then width and height.
int g_DisplayTestRequest[3] = {};

// Two displays of 100 x 50 and 30 x 20 pixels.
void DisplayTestResolution(void* screen, int* width, int* height)
{
    *width = screen == &g_DisplayTestScreen ? 100 : 30;
    *height = screen == &g_DisplayTestScreen ? 50 : 20;
}

class DisplayBindingsTest : public testing::Test
{
protected:
    // The destructor also runs when a failed assertion ends a test early, so no later test meets
    // these functions in the global table.
    ~DisplayBindingsTest() override { GetDisplayServices() = DisplayServices(); }
};

TEST_F(DisplayBindingsTest, WithoutTheShellThereIsOneDisplayOfTheReportedSurface)
{
    GetScreenStateIPhone() = ScreenStateIPhone{};
    // The platform's screen manager answers with the surface the view reported.
    InitializeScreenManager();
    SetScreenRenderingSize(320, 240);
    EXPECT_EQ(GetDisplayCount(), 1);
    int width = 0;
    int height = 0;
    GetDisplayRenderingSize(0, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // Width still holds 320 from the call before, so the 0 shows that an index past the last
    // display writes its output.
    GetDisplayRenderingSize(1, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(IsDisplayActive(0));
    EXPECT_FALSE(IsDisplayActive(1));
    EXPECT_FALSE(IsDisplayActive(-1));
    CleanupScreenManager();
    GetScreenStateIPhone() = ScreenStateIPhone{};
}

TEST_F(DisplayBindingsTest, TheScriptCallsReadAndSetTheShellsDisplays)
{
    DisplayServices& services = GetDisplayServices();
    services.systemResolution = &DisplayTestResolution;
    services.renderBuffers = [](void*, RenderSurfaceBase** color, RenderSurfaceBase** depth)
    {
        *color = g_DisplayTestColor;
        *depth = nullptr;
    };
    // The lambda captures nothing, so it passes its arguments out through the global array.
    services.setRenderingResolution = [](void* screen, int width, int height)
    {
        g_DisplayTestRequest[0] = screen == &g_DisplayTestScreen ? 1 : 2;
        g_DisplayTestRequest[1] = width;
        g_DisplayTestRequest[2] = height;
    };

    using SizeCall = void(void*, int32_t*, int32_t*);
    // Only the system size function is filled in, and the rendering size call is expected to give
    // the same 100 x 50.
    for (const char* name : {"VorlaEngine.Display::GetSystemExtImpl", "VorlaEngine.Display::GetRenderingExtImpl"})
    {
        SCOPED_TRACE(name);
        SizeCall* call = DisplayCall<SizeCall>(name);
        ASSERT_NE(call, nullptr);
        int32_t width = 0;
        int32_t height = 0;
        call(&g_DisplayTestScreen, &width, &height);
        EXPECT_EQ(width, 100);
        EXPECT_EQ(height, 50);
    }

    // The buffer pointers are written, the render texture's instance id is left alone.
    auto* buffers = DisplayCall<void(void*, DisplayBindingsRenderBuffer*, DisplayBindingsRenderBuffer*)>(
        "VorlaEngine.Display::GetRenderingBuffersImpl");
    ASSERT_NE(buffers, nullptr);
    DisplayBindingsRenderBuffer color = {42, nullptr};
    // Depth starts with a non-null pointer, so the null found later must have been written by the
    // call.
    DisplayBindingsRenderBuffer depth = {43, &color};
    buffers(&g_DisplayTestScreen, &color, &depth);
    EXPECT_EQ(color.m_BufferPtr, g_DisplayTestColor);
    EXPECT_EQ(color.m_RenderTextureInstanceID, 42);
    EXPECT_EQ(depth.m_BufferPtr, nullptr);
    EXPECT_EQ(depth.m_RenderTextureInstanceID, 43);

    auto* setResolution = DisplayCall<void(void*, int32_t, int32_t)>("VorlaEngine.Display::SetRenderingResolutionImpl");
    ASSERT_NE(setResolution, nullptr);
    setResolution(nullptr, 20, 10);
    EXPECT_EQ(g_DisplayTestRequest[0], 2);
    EXPECT_EQ(g_DisplayTestRequest[1], 20);
    EXPECT_EQ(g_DisplayTestRequest[2], 10);

    auto* relativeMouse =
        DisplayCall<int32_t(int32_t, int32_t, int32_t*, int32_t*)>("VorlaEngine.Display::RelativeMouseAtImpl");
    ASSERT_NE(relativeMouse, nullptr);
    // The non-zero start values prove that the call writes both outputs even though it returns 0.
    int32_t rx = 5;
    int32_t ry = 6;
    EXPECT_EQ(relativeMouse(3, 4, &rx, &ry), 0);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 0);
    // These two are only checked for being registered; they are not called.
    EXPECT_NE(DisplayCallNamed("VorlaEngine.Display::ActivateDisplayImpl"), nullptr);
    EXPECT_NE(DisplayCallNamed("VorlaEngine.Display::SetParamsImpl"), nullptr);
}

TEST_F(DisplayBindingsTest, TheMainDisplaysRequestGoesToTheScreenManager)
{
    InitializeScreenManager();
    testing::internal::CaptureStdout();
    RequestMainDisplayResolution(640, 480);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Requesting Resolution: 640x480\n"), std::string::npos);
    EXPECT_EQ(GetScreenManager().GetRequestedWidth(), 640);
    EXPECT_EQ(GetScreenManager().GetRequestedHeight(), 480);
    // The request names no screen mode, yet full screen is expected to be asked for.
    EXPECT_EQ(GetScreenManager().GetRequestedFullScreen(), 1);
    CleanupScreenManager();
}
} // namespace
