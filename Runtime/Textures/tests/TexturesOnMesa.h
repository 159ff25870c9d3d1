/*
 * Makes a real OpenGL ES device the current one for each test and gives the colours that reads of
 * its back buffer should return. SetUp builds the context, then the device, then paints the
 * pattern, and TearDown takes them down in the opposite order.
 */
#pragma once

#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Textures on the OpenGL ES 3 device over Mesa's headless context, whose back buffer is cleared to
// a pattern: (0.2, 0.4, 0.6, 1) with its bottom-left 8 x 8 pixels red.
class TexturesOnMesa : public TextureDeviceTest
{
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 32;

    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kWidth, kHeight);
        ASSERT_NE(m_Context->Get(), nullptr) << "no headless GL context";
        ASSERT_TRUE(MakeGLESContextCurrent());
        CaptureReports([&] { m_Gles = std::make_unique<GfxDeviceGLES30>(); });
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Gles.get());
        const float background[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        m_Gles->Clear(kClearColor, background, 1.0f, 0);
        const int32_t corner[4] = {0, 0, 8, 8};
        // The scissor limits only the second clear to the corner; it is turned off afterwards so
        // that later drawing is not clipped.
        m_Gles->SetScissorRect(corner);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        m_Gles->Clear(kClearColor, red, 1.0f, 0);
        m_Gles->DisableScissor();
    }

    void TearDown() override
    {
        // The saved device comes back before this one is freed, and the device goes before the
        // context its GL calls need.
        SetGfxDevice(m_Previous);
        m_Gles.reset();
        m_Context.reset();
    }

    // The cleared pattern at a back-buffer pixel, as ARGB32.
    static std::vector<uint8_t> Expected(int x, int y)
    {
        if (x < 8 && y < 8)
        {
            return {255, 255, 0, 0};
        }
        // Alpha comes first: 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
        return {255, 51, 102, 153};
    }

    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Gles;
    GfxDevice* m_Previous = nullptr;
};
