#pragma once

// The drawing layer's scene on the OpenGL ES 3 device the process booted on over Mesa's headless
// context, for tests that read the rendered frame back as pixels.
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace SpriteBatchTesting
{
constexpr int kWidth = GameTesting::MesaScreen::width;
constexpr int kHeight = GameTesting::MesaScreen::height;

struct Rgb
{
    int r;
    int g;
    int b;
};

class MesaSpriteScene : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        m_Gles = GameTesting::FreshMesaDevice();
        CreateJobQueue(0);
        g_ScreenWidth = ScreenWidth();
        g_ScreenHeight = ScreenHeight();
        m_WindowRect = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(g_ScreenWidth), float(g_ScreenHeight)));
        CaptureReports([&] { SpriteBatchScene::SetUp(); });
        ASSERT_NE(m_Gles, nullptr);
        m_Camera = dynamic_cast<Camera*>(NativeOf(m_MainCamera->Camera));
        ASSERT_NE(m_Camera, nullptr);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    }

    // The screen the scene is laid out for; a test that renders into a target of its own may take a
    // larger one than the surface.
    virtual int32_t ScreenWidth() const { return kWidth; }

    virtual int32_t ScreenHeight() const { return kHeight; }

    GfxDevice& Device() override
    {
        if (m_Gles != nullptr)
        {
            return *m_Gles;
        }
        return m_Device;
    }

    void TearDown() override
    {
        SpriteBatchScene::TearDown();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(m_WindowRect);
        if (m_Gles != nullptr)
        {
            // The test's programs are gone with its shaders; the device must not keep them bound.
            ShaderStageBinding none[kShaderTypeCount];
            m_Gles->SetShadersThreadable(none);
        }
    }

    // Renders the main camera and reads the frame back, rows from the bottom.
    void RenderFrame()
    {
        CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
        m_Pixels = GameTesting::ReadMesaScreen(*m_Gles);
    }

    // The pixel under a design position (origin at the top left, 1280 x 720).
    Rgb At(float designX, float designY) const
    {
        const int x = int(designX * kWidth / 1280.0f);
        const int y = kHeight - 1 - int(designY * kHeight / 720.0f);
        const uint8_t* p = &m_Pixels[(size_t(y) * kWidth + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }

    static void ExpectNear(const Rgb& actual, const Rgb& expected, const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_LE(std::abs(actual.r - expected.r), 2) << actual.r << " vs " << expected.r;
        EXPECT_LE(std::abs(actual.g - expected.g), 2) << actual.g << " vs " << expected.g;
        EXPECT_LE(std::abs(actual.b - expected.b), 2) << actual.b << " vs " << expected.b;
    }

    VorlaEngine::Texture2D* Solid(float r, float g, float b, float a, const char* name)
    {
        VorlaEngine::Texture2D* texture = Game::MakeSolidTexture(4, 4, r, g, b, a);
        texture->set_name(Managed::NewString(name));
        m_Textures.push_back(texture);
        return SpriteBatch::RegisterTexture(texture, Managed::NewString(name));
    }

    GfxDeviceGLES* m_Gles = nullptr;
    Rectf m_WindowRect;
    Camera* m_Camera = nullptr;
    std::vector<uint8_t> m_Pixels;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
} // namespace SpriteBatchTesting
