// One overlay canvas with one image quad, drawn by the frame's canvas passes with the canvas's
// default shader on the OpenGL ES 3 device over Mesa's headless context (64 x 64), and read back.
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace UI;
using CanvasTest::CanvasScene;

// Side of the context, viewport, screen, window rectangle and readback. They share this one value
// because the test compares canvas positions with pixel indices directly, without scaling.
constexpr int kTarget = 64;

// Shares one GL context across the suite and makes a new device for each test. SetUp swaps in the
// global device, the screen size and the window rectangle; TearDown undoes this in an order that
// keeps the device current while objects that may hold its resources are destroyed.
class CanvasOnMesa : public CanvasScene
{
protected:
    static void SetUpTestSuite() { s_Context = std::make_unique<GlesTestContext>(kTarget, kTarget); }

    static void TearDownTestSuite() { s_Context.reset(); }

    void SetUp() override
    {
        // A skip here leaves m_Device null. GoogleTest still runs TearDown after a skipped SetUp,
        // and TearDown uses that null to see that no global was changed.
        if (s_Context == nullptr || s_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        // The captured text is dropped, so whatever the device reports while it starts up can't
        // affect a test.
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        const int32_t viewport[4] = {0, 0, kTarget, kTarget};
        m_Device->SetViewport(viewport);
        Prismark::InitializeGlobals();
        RegisterGlslProgramCreatorGLES();
        // Remembers who made the screen manager. TearDown destroys one made here, but gives one
        // that was already there its old size back.
        m_MadeScreen = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreen)
        {
            InitializeScreenManager();
        }
        ScreenManager& screen = GetScreenManager();
        m_ScreenSize[0] = float(screen.GetWidth());
        m_ScreenSize[1] = float(screen.GetHeight());
        screen.SetWidthAndHeight(float(kTarget), float(kTarget));
        // The overlay pass draws into the window rectangle.
        m_WindowRect = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kTarget), float(kTarget)));
    }

    void TearDown() override
    {
        if (m_Device == nullptr)
        {
            return;
        }
        // Canvases, materials and shaders go first, while the device they were used with is still
        // current.
        CanvasScene::TearDown();
        GetRenderManager().SetWindowRect(m_WindowRect);
        if (m_Texture != nullptr)
        {
            DeleteObjectNow(m_Texture);
        }
        if (m_MadeScreen)
        {
            CleanupScreenManager();
        }
        else
        {
            GetScreenManager().SetWidthAndHeight(m_ScreenSize[0], m_ScreenSize[1]);
        }
        Shader::CleanupPrismark();
        // Replaces the bound shader stages with default-constructed bindings before the shader
        // globals' device goes away.
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        // Both global device pointers are moved off m_Device before it is destroyed, so neither is
        // left dangling.
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Makes a 2 x 2 texture from four opaque white pixels. The result isn't in the scene's object
    // list: TearDown deletes it through m_Texture, which holds one texture, so call this at most
    // once per test.
    Texture2D& WhiteTexture()
    {
        m_Texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        EXPECT_TRUE(m_Texture->InitTexture(2, 2, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        const std::vector<ColorRGBA32> white(4, ColorRGBA32(255, 255, 255, 255));
        EXPECT_TRUE(m_Texture->SetPixels32(0, white.data(), int32_t(white.size())));
        m_Texture->Apply(false, false);
        return *m_Texture;
    }

    // Returns four bytes per pixel in rows of 64 * 4 = 256 bytes, 16384 bytes in all. Pixel (x, y)
    // starts at (y * 64 + x) * 4, and the test takes row 0 as the bottom row.
    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> pixels(size_t(kTarget) * kTarget * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kTarget;
        image.height = kTarget;
        image.rowBytes = kTarget * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kTarget, kTarget, image));
        return pixels;
    }

    // Static, so it outlives each test's device and is released after the last test of the suite.
    static inline std::unique_ptr<GlesTestContext> s_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    Texture2D* m_Texture = nullptr;
    bool m_MadeScreen = false;
    float m_ScreenSize[2] = {};
    Rectf m_WindowRect;
};

TEST_F(CanvasOnMesa, AnOverlayImageCoversItsRectangleAndNothingElse)
{
    Canvas& canvas = MakeCanvas("Overlay", kRenderModeScreenSpaceOverlay);
    Material& text = MakeShaderMaterial(ShaderTestBuilder::ReadBuiltinShaderText("UI-DefaultFont.shader").c_str());
    EXPECT_TRUE(text.GetShader()->IsSupported()) << "the text shader compiles too";
    Material& material = MakeShaderMaterial(ShaderTestBuilder::ReadBuiltinShaderText("UI-Default.shader").c_str());
    ASSERT_TRUE(material.GetShader()->IsSupported());
    // A red tint, so that the quad's pixels differ from the clear colour in one channel.
    material.SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // The quad runs from (8, 16) to (28, 28) in the canvas's local space. MakeImage sets the
    // material without a texture, so the next call sets it again with the white one.
    CanvasRenderer& image = MakeImage("Image", GameObjectOf(canvas), &material, 8.0f, 16.0f, 20.0f, 12.0f);
    image.SetMaterial(&material, &WhiteTexture());

    // The rect pass fits the overlay canvas to the 64 x 64 screen; the quad is in its local space.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    ASSERT_NE(hooks.canvasEarlyPass, nullptr);
    ASSERT_NE(hooks.canvasOverlay, nullptr);
    // Has to run before the position is read, since this pass places the canvas.
    hooks.canvasEarlyPass();
    const Vector3f origin = TransformOf(canvas).GetPosition();
    // Local coordinates become pixels by adding the rounded canvas origin. With an origin of (32,
    // 32), left is 40 and bottom is 48, and the quad ends at 60 on both axes.
    const int left = int(std::lround(origin.x)) + 8;
    const int bottom = int(std::lround(origin.y)) + 16;
    // These bounds leave at least one cleared row or column on each side of the quad, so that a
    // quad spilling over an edge shows up as a wrong pixel.
    ASSERT_GE(left, 1);
    ASSERT_GE(bottom, 1);
    ASSERT_LE(left + 20, kTarget - 1);
    ASSERT_LE(bottom + 12, kTarget - 1);

    // Depth cleared to the near plane: only the overlay pass's "always" depth test lets the quad through.
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m_Device->Clear(kClearColor | kClearDepth, blue, 0.0f, 0);
    // Zeroes the counters after the clear, so the draw count below belongs to the overlay pass
    // alone.
    m_Device->ResetFrameStats();
    const std::string log = CaptureReports([&] { hooks.canvasOverlay(); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCalls, 1);

    const std::vector<uint8_t> pixels = ReadBack();
    int wrong = 0;
    for (int y = 0; y < kTarget; ++y)
    {
        for (int x = 0; x < kTarget; ++x)
        {
            const uint8_t* pixel = &pixels[(size_t(y) * kTarget + size_t(x)) * 4];
            // Half-open on both axes: 20 x 12 = 240 pixels have to be red, and the other 3856 have
            // to keep the blue clear colour.
            const bool inside = x >= left && x < left + 20 && y >= bottom && y < bottom + 12;
            const bool red = pixel[0] > 250 && pixel[1] < 5 && pixel[2] < 5;
            const bool clear = pixel[0] < 5 && pixel[1] < 5 && pixel[2] > 250;
            if (inside ? !red : !clear)
            {
                // Counts each mismatch but prints the first four, because a misplaced or missing
                // quad could otherwise log hundreds of lines.
                if (++wrong <= 4)
                {
                    ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " inside" : " outside") << ": "
                                  << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}
} // namespace
