// The play session's masks rendered on the OpenGL ES 3 device over Mesa's headless context and read
// back as pixels: decals keep to the solid blocks and buttons keep off them.
#include "Game/SpriteBatch/DecalManager.h"
#include "Game/SpriteBatch/DrawingNames.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/LevelBlocks.h"
#include "Game/SpriteBatch/LevelDevices.h"
#include "Game/SpriteBatch/SpriteBatchScene.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;

// Design pixels are 1280 wide, so one screen pixel is five design pixels.
constexpr int kWidth = 256;
constexpr int kHeight = 144;

struct Rgb
{
    int r;
    int g;
    int b;
};

class SessionOnMesa : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kWidth, kHeight);
        ASSERT_NE(m_Context->Get(), nullptr) << "no headless GL context";
        ASSERT_TRUE(MakeGLESContextCurrent());
        CaptureReports([&] { m_Gles = std::make_unique<GfxDeviceGLES30>(); });
        SetRealGfxDevice(m_Gles.get());
        m_Gles->InvalidateState();
        CreateJobQueue(0);
        g_ScreenWidth = kWidth;
        g_ScreenHeight = kHeight;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        CaptureReports([&] { SpriteBatchScene::SetUp(); });
        m_Camera = dynamic_cast<Camera*>(NativeOf(m_MainCamera->Camera));
        ASSERT_NE(m_Camera, nullptr);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    }

    GfxDevice& Device() override { return *m_Gles; }

    void BeforeBuildingScene() override
    {
        RegisterGlslProgramCreatorGLES();
        // Earlier tests clean the shader globals up, and with them the property names the sprite
        // renderer looked up at start-up.
        SpriteRenderer::CleanupClass();
        SpriteRenderer::InitializeClass();
    }

    void TearDown() override
    {
        SpriteBatchScene::TearDown();
        Shader::CleanupPrismark();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        if (m_Gles != nullptr)
        {
            ShaderStageBinding none[kShaderTypeCount];
            m_Gles->SetShadersThreadable(none);
        }
        SetRealGfxDevice(nullptr);
        m_Gles.reset();
        m_Context.reset();
    }

    // Renders the main camera and reads the frame back, rows from the bottom.
    void RenderFrame()
    {
        CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
        m_Pixels.assign(size_t(kWidth) * kHeight * 4, 0);
        GfxReadbackImage image;
        image.pixels = m_Pixels.data();
        image.width = kWidth;
        image.height = kHeight;
        image.rowBytes = kWidth * 4;
        ASSERT_TRUE(m_Gles->ReadbackImage(0, 0, kWidth, kHeight, image));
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

    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Gles;
    Camera* m_Camera = nullptr;
    std::vector<uint8_t> m_Pixels;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

TEST_F(SessionOnMesa, ADecalShowsOnlyOnTheBlockAndAButtonOnlyOffIt)
{
    using Game::MKIngame;
    using Game::MKMain;
    m_MainCamera->Start();
    Game::MKHUD::cWhite = Color(1, 1, 1, 1);
    MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 64));
    (*MKMain::texDebug)[1] = Solid(0, 0, 1, 1, "Block");
    (*MKMain::texDebug)[5] = Solid(0, 1, 0, 1, "Button");
    Game::Level* level = Game::Level::New();
    level->LevelStyle = Game::LevelStyle::Debug;
    MKIngame::LevelCurrent = level;
    MKIngame* session = MKIngame::New();
    MKMain::MKIngame = session;
    Game::DecalManager::Clear();

    // The block covers the screen's left 680 design pixels; decal and button straddle its edge.
    const auto place = [&](Game::LevelObject* obj, int32_t texture, Vector2 at, float scale)
    {
        obj->TextureID = texture;
        obj->position = at;
        obj->origin = Vector2(2, 2);
        obj->Scale = scale;
        obj->DrawOrderModifier = 0.0f;
        level->ListAllObjects->Add(obj);
    };
    place(Game::NewLevelObject(Managed::ClassOf<Game::LevelSolidObject>()), 1, Vector2(320, 360), 180.0f);
    place(Game::NewLevelObject(Managed::ClassOf<Game::Button>()), 5, Vector2(640, 560), 80.0f);
    Game::Decal* decal = Game::Decal::New(Vector2(640, 200), Solid(1, 0, 0, 1, "Oil"), Game::DecalType::Oil);
    decal->Origin = Vector2(2, 2);
    decal->Scale = 80.0f;
    decal->Rotation = 0.0f;

    CaptureReports([&] { session->Draw(); });
    RenderFrame();
    ExpectNear(At(600, 200), kRed, "the decal over the block");
    ExpectNear(At(760, 200), kBlack, "the decal off the block");
    ExpectNear(At(600, 560), kBlue, "the button over the block");
    ExpectNear(At(760, 560), kGreen, "the button off the block");

    MKIngame::LevelCurrent = nullptr;
    MKMain::MKIngame = nullptr;
    Game::DecalManager::Clear();
}
} // namespace
