// The text drawer's glyphs on screen: a text drawn through the sprite batch with DejaVu Sans and the
// game's font shader, rendered by an orthographic camera on the OpenGL ES 3 device the process booted
// on over Mesa's headless context and read back.
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Joined as a path: GCC 12 misreads the string concatenation of the test support's helper.
std::string DejaVuSansPath()
{
    return (std::filesystem::path(DynamicFontTest::kDejaVuFolder) / "DejaVuSans.ttf").string();
}

// The camera position, its size and the expected corner further down are literals worked out for
// 256 by 144, so a change of these two sizes has to be carried into them.
constexpr int kWidth = GameTesting::MesaScreen::width;
constexpr int kHeight = GameTesting::MesaScreen::height;

// The harness without a scene: the test builds its own text pool and camera on the booted device.
class GameTextOnMesa : public GameTesting::GameHarness
{
protected:
    // The device is taken before the base set-up, so that Device() can already hand out the Mesa
    // one if the base asks for it. The screen size and the window rectangle are also in place by
    // then.
    void SetUp() override
    {
        m_Gles = GameTesting::FreshMesaDevice();
        CreateJobQueue(0);
        SpriteBatchTesting::g_ScreenWidth = kWidth;
        SpriteBatchTesting::g_ScreenHeight = kHeight;
        // The render manager outlives the test, so its old rectangle is kept here and put back in
        // TearDown.
        m_WindowRect = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        GameHarness::SetUp();
        // Checked after the base set-up rather than right after the fetch: googletest runs
        // TearDown even when SetUp fails, and the base TearDown then has a finished set-up to
        // undo.
        ASSERT_NE(m_Gles, nullptr);
        TextRenderingPrivate::FlushTextMeshGenerators();
    }

    void BuildScene() override {}

    // Falls back to the harness's own device when no Mesa device was made, so a caller gets a
    // valid reference even in a run that is about to fail.
    GfxDevice& Device() override
    {
        if (m_Gles != nullptr)
        {
            return *m_Gles;
        }
        return m_Device;
    }

    // Undoes SetUp from the inside out: the scene goes while the job queue still exists, then the
    // queue, then the window rectangle.
    void TearDown() override
    {
        GameHarness::TearDown();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(m_WindowRect);
        if (m_Gles != nullptr)
        {
            // The test's programs are gone with its shader; the device must not keep them bound.
            ShaderStageBinding none[kShaderTypeCount];
            m_Gles->SetShadersThreadable(none);
        }
    }

    GfxDeviceGLES* m_Gles = nullptr;
    Rectf m_WindowRect;
};
} // namespace

// Draws a white text over black, reads the screen back and sorts the lit pixels into those within
// the text renderer's bounds and those beyond them. No frames are run: the test calls Start, the
// draw and the camera's render itself, in that order.
TEST_F(GameTextOnMesa, GlyphsLightTheTextsBlockAndNothingOutsideIt)
{
    auto dejavu = std::make_unique<DynamicFontTest::DynamicFont>(DynamicFontTest::ReadFile(DejaVuSansPath()));
    dejavu->Load();
    VorlaEngine::Shader* shader = nullptr;
    // The reports made while the shader is built are kept as text and printed if the device turns
    // out not to support the shader.
    const std::string log = CaptureReports([&] { shader = Game::MakeGameShader(Game::DrawingNames::kFontShader); });
    auto* nativeShader = dynamic_cast<Shader*>(static_cast<Object*>(shader->m_CachedPtr));
    ASSERT_NE(nativeShader, nullptr);
    ASSERT_TRUE(nativeShader->IsSupported()) << log;
    Material* material = Material::CreateWithShader(nativeShader, 0);
    // The font's glyph texture has to be bound by hand, because the material is built here from
    // the bare shader.
    material->SetTexture(FastPropertyName("_MainTex"), dejavu->texture.get());

    Vorla::GameObject& holder = NewGameObjectWithComponents("Texter", false, 0, "Transform", nullptr);
    EngineString error;
    auto* component = static_cast<::MonoBehaviour*>(AddComponentWithRequirements(
        holder, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<Game::DynamicTexter>()),
        error));
    ASSERT_NE(component, nullptr) << error.c_str();
    auto* texter = reinterpret_cast<Game::DynamicTexter*>(component->GetInstance());
    // The pool size, font and material are set before Start, which builds the text slots. One text
    // is drawn, and it is looked up in slot 0 below.
    texter->TextPool = 4;
    texter->DefaultFont = SpriteBatchTesting::ScriptOf<VorlaEngine::Font>(dejavu->font.get());
    texter->FontMaterial = SpriteBatchTesting::ScriptOf<VorlaEngine::Material>(material);
    texter->Start();

    // One world unit is one screen pixel: the camera looks along +z over x 0 to 256 and y 0 to 144.
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera& camera = *dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    static_cast<Transform*>(cameraObject.GetTransform())->SetLocalPosition(Vector3f(128.0f, 72.0f, -10.0f));
    camera.SetOrthographic(true);
    // The orthographic size is half the view's height: 72 up and down from y 72 gives 0 to 144,
    // and the 256 to 144 aspect gives 72 * 256 / 144 = 128 to each side of x 128.
    camera.SetOrthographicSize(72.0f);
    camera.SetRenderingPath(1);
    camera.SetClearFlags(Camera::kClearSolidColor);
    // With a black background, any pixel with a clearly lit red byte must come from a glyph.
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetFar(100.0f);

    // Design (200, 200) on a 256-wide screen is (40, 144 - 40); size 96 draws at 19.2 pixels.
    Game::SpriteBatch* batch = Game::SpriteBatch::New();
    Game::SpriteFont* font = Game::SpriteFont::New();
    font->Size = 96;
    font->Font = texter->DefaultFont;
    batch->Drawstring(font, Managed::NewString("Hello"), VorlaEngine::Vector2(200.0f, 200.0f),
                      VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    const Vector3f corner =
        static_cast<Transform*>(
            static_cast<Vorla::GameObject*>((*texter->TextGameObjs)[0]->m_CachedPtr)->GetTransform())
            ->GetPosition();
    // The scale is 256 / 1280 = 0.2, so 200 becomes 40. Design y grows downward and world y
    // upward, hence 144 - 40 = 104.
    EXPECT_FLOAT_EQ(corner.x, 40.0f);
    EXPECT_FLOAT_EQ(corner.y, 104.0f);
    const VorlaEngine::Bounds bounds = (*texter->TextRenderers)[0]->get_bounds();
    const VorlaEngine::Vector3 low = bounds.min();
    const VorlaEngine::Vector3 high = bounds.max();
    // A block without real width would make the inside and outside counts meaningless, so the test
    // stops here in that case.
    ASSERT_GT(high.x - low.x, 10.0f);

    CaptureReports([&] { camera.StandaloneRender(0, nullptr, ""); });
    const std::vector<uint8_t> pixels = GameTesting::ReadMesaScreen(*m_Gles);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            // Four bytes a pixel, and the first one is tested: pixel (40, 100) starts at byte (100
            // * 256 + 40) * 4 = 102560. Values under 32 count as unlit, which drops the faintest
            // edge pixels.
            if (pixels[(size_t(y) * kWidth + size_t(x)) * 4] < 32)
            {
                continue;
            }
            // The block is widened to whole pixels plus one on each side for smoothed edges:
            // bounds from 40.3 to 85.2 accept x from 39 to 87. Row y is compared with world y
            // directly, so the rows are taken as running from the bottom up.
            const bool inBlock = x >= std::floor(low.x) - 1 && x <= std::ceil(high.x) + 1 &&
                                 y >= std::floor(low.y) - 1 && y <= std::ceil(high.y) + 1;
            ++(inBlock ? inside : outside);
        }
    }
    EXPECT_GT(inside, 50) << "the glyphs are drawn";
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the text's block";
    // The corner is at y 104, and half a pixel is allowed for rounding.
    EXPECT_LE(high.y, 104.5f) << "the text hangs below its top-left corner";

    // The static instance is cleared first, so that it does not go on naming a destroyed object.
    Game::DynamicTexter::Instance = nullptr;
    DestroyGameObject(holder);
    // The slots hang under the container, which Start made as a root of its own.
    if (auto* container = static_cast<Vorla::GameObject*>(texter->TextContainer->m_CachedPtr))
    {
        DestroyGameObject(*container);
    }
    DestroyGameObject(cameraObject);
    TextRenderingPrivate::FlushTextMeshGenerators();
    // Users go before what they use: the material before its shader, and the font with its texture
    // last.
    DeleteObjectNow(material);
    DeleteObjectNow(nativeShader);
    dejavu.reset();
}
