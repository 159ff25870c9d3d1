// The OpenGL ES 3 device a pixel-test process boots on is shared by its tests: each set-up gives it
// back as a new device starts, whatever the last test left bound or drawn.
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/Textures/RenderTexture.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kWidth = GameTesting::MesaScreen::width;
constexpr int kHeight = GameTesting::MesaScreen::height;

class SharedDeviceOnMesa : public GameTesting::GameHarness
{
protected:
    void SetUp() override
    {
        m_Gles = GameTesting::FreshMesaDevice();
        GameHarness::SetUp();
        ASSERT_NE(m_Gles, nullptr);
    }

    void BuildScene() override {}

    GfxDevice& Device() override
    {
        if (m_Gles != nullptr)
        {
            return *m_Gles;
        }
        return m_Device;
    }

    // How many pixels of the back buffer hold `rgba`.
    int CountOnBackBuffer(const std::vector<uint8_t>& rgba)
    {
        const std::vector<uint8_t> pixels = GameTesting::ReadMesaScreen(*m_Gles);
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            count += std::equal(rgba.begin(), rgba.end(), pixels.begin() + std::ptrdiff_t(i)) ? 1 : 0;
        }
        return count;
    }

    GfxDeviceGLES* m_Gles = nullptr;
};

TEST_F(SharedDeviceOnMesa, TheNextSetUpUndoesWhatATestLeftBoundOrDrawn)
{
    // What a test may leave: red over the back buffer, a render texture as the target, and the
    // viewport and scissor over one corner.
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Gles->Clear(kClearColor, red, 1.0f, 0);
    auto* target = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    VorlaEngine::RenderTexture::Construct(target, 16, 16, 0);
    target->Create();
    VorlaEngine::RenderTexture::set_active(target);
    const int32_t corner[4] = {0, 0, 8, 8};
    m_Gles->SetViewport(corner);
    m_Gles->SetScissorRect(corner);
    ASSERT_NE(RenderTexture::GetActive(), nullptr);

    ASSERT_EQ(GameTesting::FreshMesaDevice(), m_Gles);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the back buffer is the target again";
    int32_t viewport[4] = {};
    m_Gles->GetViewport(viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_EQ(CountOnBackBuffer({0, 0, 0, 0}), kWidth * kHeight) << "the red is cleared away";
    // With the scissor still on, this clear would reach the corner only.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    m_Gles->Clear(kClearColor, green, 1.0f, 0);
    EXPECT_EQ(CountOnBackBuffer({0, 255, 0, 255}), kWidth * kHeight) << "no scissor";
}
} // namespace
