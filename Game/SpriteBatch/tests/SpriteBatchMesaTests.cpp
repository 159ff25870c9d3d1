// The sprite batch's draws rendered by the main camera on the OpenGL ES 3 device over Mesa's headless
// context, read back as pixels: the stacking of later draws, the grayscale material, mirrored and
// windowed draws, the full-screen blood overlay, a HUD message's outline drawn by copies and from
// its cached texture, and a message's blur.
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/HUD/OutlineTexture.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/tests/MesaSpriteSceneFixture.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;

// Draws through the sprite batch, renders a frame and compares the pixels read back with expected
// colours. A test queues its draws between Begin and End, calls RenderFrame, then samples points
// with At or counts colours over m_Pixels. The text tests first call StartTexter, which assembles
// a font, a font material and a GUI style by hand and puts the text pool on the shell object.
// TearDown runs StopTexter to undo this before the base scene is torn down.
class SpriteBatchOnMesa : public MesaSpriteScene
{
protected:
    // The text pool on the shell's object, drawing DejaVu Sans through the game's font shader.
    Game::DynamicTexter* StartTexter()
    {
        // StopTexter takes a non-null m_Dejavu as the sign that this module is up, so the font is
        // created straight after it. The early returns below then still get their cleanup from
        // TearDown.
        InitializeTextRenderingModule();
        m_Dejavu = std::make_unique<DynamicFontTest::DynamicFont>(DynamicFontTest::ReadFile(
            (std::filesystem::path(DynamicFontTest::kDejaVuFolder) / "DejaVuSans.ttf").string()));
        m_Dejavu->Load();
        Vorla::GameObject* shell = dynamic_cast<Vorla::GameObject*>(NativeOf(m_Clear->get_gameObject()));
        // The cast gives null both for a missing object and for one of another type. ADD_FAILURE
        // is used because ASSERT macros need a void function; callers assert on the returned
        // pointer instead.
        if (shell == nullptr)
        {
            ADD_FAILURE() << "no shell object";
            return nullptr;
        }
        auto* texter = AddScript<Game::DynamicTexter>(*shell);
        if (texter == nullptr)
        {
            ADD_FAILURE() << "no text pool";
            return nullptr;
        }
        texter->DefaultFont = ScriptOf<VorlaEngine::Font>(m_Dejavu->font.get());
        VorlaEngine::Shader* fontShader = Game::MakeGameShader(Game::DrawingNames::kFontShader);
        EXPECT_NE(fontShader, nullptr);
        Material* fontMaterial = Material::CreateWithShader(dynamic_cast<Shader*>(NativeOf(fontShader)), 0);
        // The glyphs are sampled from this material, so it has to carry the texture belonging to
        // the same font that DefaultFont names.
        fontMaterial->SetTexture(FastPropertyName("_MainTex"), m_Dejavu->texture.get());
        texter->FontMaterial = ScriptOf<VorlaEngine::Material>(fontMaterial);
        // NewScript only allocates the object; the constructor has to be run separately, and
        // StopTexter runs the matching Finalize.
        m_Style = NewScript<VorlaEngine::GUIStyle>();
        VorlaEngine::GUIStyle::Construct(m_Style);
        texter->TestStyle = m_Style;
        // Start is called by hand, after the font, material and style are in place.
        texter->Start();
        m_Texter = texter;
        return texter;
    }

    // Does nothing when StartTexter never ran, so TearDown can call it for every test. It resets
    // the three fields at the end, which makes a second call harmless too.
    void StopTexter()
    {
        if (m_Dejavu == nullptr)
        {
            return;
        }
        // A static outlives the fixture, so it is cleared to keep the next test from finding this
        // test's pool.
        Game::DynamicTexter::Instance = nullptr;
        // Done while the font and its texture are still held.
        TextRenderingPrivate::FlushTextMeshGenerators();
        if (m_Style != nullptr)
        {
            VorlaEngine::GUIStyle::Finalize(reinterpret_cast<Managed::Object*>(m_Style));
        }
        // The pool's field still points at the style just finalized, so it is emptied before
        // anything else can follow it.
        if (m_Texter != nullptr)
        {
            m_Texter->TestStyle = nullptr;
        }
        CleanupTextRenderingModule();
        (void)m_Dejavu->font.release();
        (void)m_Dejavu->texture.release();
        // The two release calls gave up ownership without deleting, so this destroys the helper
        // but not the font and texture objects themselves.
        m_Dejavu.reset();
        m_Style = nullptr;
        m_Texter = nullptr;
    }

    void TearDown() override
    {
        // StopTexter writes to m_Texter, a script on the shell object, so it must run while the
        // scene still exists.
        StopTexter();
        MesaSpriteScene::TearDown();
    }

    // A 160-point DejaVu Sans of the pool.
    Game::SpriteFont* BigFont()
    {
        // Reads the font from m_Texter, so StartTexter must have succeeded first.
        Game::SpriteFont* font = Game::SpriteFont::New();
        font->Size = 160;
        font->Font = m_Texter->DefaultFont;
        return font;
    }

    // Owns the font data; also the flag StopTexter tests to know whether there is anything to
    // undo.
    std::unique_ptr<DynamicFontTest::DynamicFont> m_Dejavu;
    VorlaEngine::GUIStyle* m_Style = nullptr;
    // Borrowed: the script belongs to the shell object.
    Game::DynamicTexter* m_Texter = nullptr;
};

// Red covers x 100 to 500 and y 100 to 400, blue x 300 to 700 and y 200 to 500, so they share x
// 300 to 500 and y 200 to 400. The point (400, 560) also guards orientation: on a 720-high frame
// read upside down it would land at y 160, which is red.
TEST_F(SpriteBatchOnMesa, TheLaterOfTwoOverlappingSpritesIsOnTopOverItsRectangle)
{
    VorlaEngine::Texture2D* red = Solid(1, 0, 0, 1, "Red");
    VorlaEngine::Texture2D* blue = Solid(0, 0, 1, 1, "Blue");
    m_Batch->Begin();
    m_Batch->Draw(red, Rect(100, 100, 400, 300), kWhite);
    m_Batch->Draw(blue, Rect(300, 200, 400, 300), kWhite);
    m_Batch->End();
    RenderFrame();

    const struct
    {
        const char* where;
        float x;
        float y;
        Rgb expected;
    } points[] = {
        {"background left of both", 50, 150, kBlack},
        {"red only", 150, 150, kRed},
        {"overlap", 400, 300, kBlue},
        {"blue only", 650, 450, kBlue},
        {"below both", 400, 560, kBlack},
        {"red's bottom-left corner, outside blue", 120, 380, kRed},
        {"right of both", 760, 300, kBlack},
    };

    for (const auto& point : points)
    {
        ExpectNear(At(point.x, point.y), point.expected, point.where);
    }
}

TEST_F(SpriteBatchOnMesa, AGrayscaleDrawOfRedReadsOneValueInEveryChannel)
{
    VorlaEngine::Texture2D* red = Solid(1, 0, 0, 1, "Red");
    m_Batch->Begin();
    // Once covers a single draw. The second draw repeats the first with only its x changed, so a
    // red result there shows that the material went back by itself.
    m_Batch->SetMaterial(MaterialType::Grayscale, DrawPersistence::Once);
    m_Batch->Draw(red, Rect(100, 100, 400, 300), kWhite);
    m_Batch->Draw(red, Rect(700, 100, 400, 300), kWhite);
    m_Batch->End();
    RenderFrame();

    const Rgb gray = At(300, 250);
    // The bounds rule out black and an unchanged red channel of 255 without fixing the exact gray
    // weight; the next check only asks that green and blue match red.
    EXPECT_GT(gray.r, 20);
    EXPECT_LT(gray.r, 235);
    ExpectNear(gray, Rgb{gray.r, gray.r, gray.r}, "grayscale draw");
    ExpectNear(At(900, 250), kRed, "the next draw is back on the plain material");
}

// The texture window and the flip switches are floats on the material; they must reach the shader.
TEST_F(SpriteBatchOnMesa, FlipsMirrorTheSpriteAndAFrameShowsOnlyItsWindow)
{
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    VorlaEngine::Texture2D* halves = Game::MakeHalvesTexture(8, 4, red, blue);
    halves->set_name(Managed::NewString("Halves"));
    m_Textures.push_back(halves);
    // The draws use the texture returned by registration, as the shared fixture's Registered does.
    halves = SpriteBatch::RegisterTexture(halves, Managed::NewString("Halves"));
    m_Batch->Begin();
    m_Batch->Draw(halves, Rect(100, 100, 400, 300), kWhite);
    // The empty source rectangle stands for the whole texture, so both halves appear, swapped.
    m_Batch->Draw(halves, Rect(100, 400, 400, 300), Rect(), kWhite, 0.0f, Vector2(0, 0),
                  Game::SpriteEffects::FlipHorizontally, 0.0f);
    // Texels 4 to 7 of 8 are the blue half, stretched over x 700 to 1100. If the window were
    // ignored, the colours would change at x 900 and the sample at 800 would read red.
    m_Batch->Draw(halves, Rect(700, 100, 400, 300), Rect(4, 0, 4, 4), kWhite);
    m_Batch->End();
    RenderFrame();

    const struct
    {
        const char* where;
        float x;
        float y;
        Rgb expected;
    } points[] = {
        {"plain draw, left half", 150, 250, kRed},
        {"plain draw, right half", 450, 250, kBlue},
        {"mirrored draw, left half", 150, 550, kBlue},
        {"mirrored draw, right half", 450, 550, kRed},
        {"window of the right half, its left", 800, 250, kBlue},
        {"window of the right half, its right", 1000, 250, kBlue},
    };

    for (const auto& point : points)
    {
        ExpectNear(At(point.x, point.y), point.expected, point.where);
    }
}

// The overlay's texture is blended by the mask's alpha over the frame below.
TEST_F(SpriteBatchOnMesa, TheBloodOverlayIsBlendedByItsMasksAlpha)
{
    // The batch finds the overlay's shader by name, through the shader table the player loads.
    struct ShaderTable
    {
        // Members are initialized before the constructor body runs, so the old manager is saved
        // before the slot is overwritten.
        GameManager* previous = GetManagerBySlot(kScriptMapperSlot);
        ScriptMapper* mapper =
            static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));

        ShaderTable() { SetManagerBySlot(kScriptMapperSlot, mapper); }

        ~ShaderTable()
        {
            // The slot is restored before the mapper is destroyed, so it never points at a dead
            // object. As a destructor, this also runs when an ASSERT leaves the test early.
            SetManagerBySlot(kScriptMapperSlot, previous);
            DestroyObjectChecked(mapper, true);
        }
    } table;

    VorlaEngine::Shader* bloodShader = Game::MakeGameShader(Game::DrawingNames::kBloodShader);
    ASSERT_NE(bloodShader, nullptr);
    // Has to precede DrawFullScreenBlood, which needs the name to resolve.
    table.mapper->AddShader(NativeOf(bloodShader)->GetInstanceID(), EngineString(Game::DrawingNames::kBloodShader));
    VorlaEngine::Texture2D* blue = Solid(0, 0, 1, 1, "Blue");
    VorlaEngine::Texture2D* blood = Game::MakeSolidTexture(4, 4, 1, 0, 0, 1);
    m_Textures.push_back(blood);

    // Both colours are white and differ in alpha alone, so a difference between the halves can
    // come only from the mask's alpha: 1 gives the red overlay, 0 the blue below.
    const float opaque[4] = {1, 1, 1, 1};
    const float clear[4] = {1, 1, 1, 0};

    const struct
    {
        const char* what;
        VorlaEngine::Texture2D* mask;
        Rgb left;
        Rgb right;
    } cases[] = {
        {"an opaque mask shows the overlay", Game::MakeSolidTexture(4, 4, 1, 1, 1, 1), kRed, kRed},
        {"a clear mask leaves the frame below", Game::MakeSolidTexture(4, 4, 1, 1, 1, 0), kBlue, kBlue},
        {"the mask lies across the screen as the texture does", Game::MakeHalvesTexture(8, 4, opaque, clear), kRed,
         kBlue},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Textures.push_back(c.mask);
        m_Batch->Begin();
        m_Batch->Draw(blue, Rect(0, 0, 1280, 720), kWhite);
        m_Batch->DrawFullScreenBlood(blood, kWhite);
        m_Batch->End();
        ASSERT_NE(m_Batch->matDecal, nullptr);
        // Setting the mask after End still takes effect, because the material is read when
        // RenderFrame draws.
        m_Batch->matDecal->SetTexture(m_Batch->strMask, c.mask);
        RenderFrame();
        ExpectNear(At(200, 360), c.left, "left");
        ExpectNear(At(1080, 360), c.right, "right");
    }
}

TEST_F(SpriteBatchOnMesa, AnOutlinedMessageShowsItsOutlineByCopiesAndFromItsCachedTexture)
{
    Game::DynamicTexter* texter = StartTexter();
    ASSERT_NE(texter, nullptr);
    // The cached outline renders through the text-blur camera, a copy of the main camera.
    CaptureReports([&] { m_MainCamera->Start(); });

    Game::Message* msg = Game::Message::New(Managed::NewString("HH"), BigFont(), kWhite, 0.0f, Vector2(400.0f, 240.0f));
    // Five design pixels are one screen pixel here: the outline is a one-pixel ring.
    msg->OutlineEnabled = true;
    msg->OutlineOffset = 5.0f;
    msg->OutlineColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    Game::MKHUD* hud = Game::MKHUD::New();
    VorlaEngine::Texture2D* blue = Solid(0, 0, 1, 1, "Blue");

    // White text, outline-black pixels and untouched blue background in the frame.
    const auto census = [&](int& white, int& black, int& blueLeft)
    {
        white = black = blueLeft = 0;
        for (size_t i = 0; i < m_Pixels.size(); i += 4)
        {
            const int r = m_Pixels[i];
            const int g = m_Pixels[i + 1];
            const int b = m_Pixels[i + 2];
            // The thresholds leave a gap between the classes, so blended glyph edges are not
            // counted: half white over blue, about (128, 128, 255), fits none of the three.
            white += r > 200 && g > 200 && b > 200 ? 1 : 0;
            black += r < 40 && g < 40 && b < 40 ? 1 : 0;
            blueLeft += r < 40 && g < 40 && b > 200 ? 1 : 0;
        }
    };

    for (const bool cached : {false, true})
    {
        SCOPED_TRACE(cached ? "from the cached texture" : "by copies");
        // Both pools are emptied so that sprites and text from the first pass cannot add to the
        // second pass's counts.
        m_Clear->ManuallyClear();
        texter->ClearTextSlots();
        m_Batch->Begin();
        m_Batch->Draw(blue, Rect(0, 0, 1280, 720), kWhite);
        if (cached)
        {
            ASSERT_TRUE(hud->DrawCachedOutline(msg));
        }
        else
        {
            hud->DrawOutline(msg);
        }
        // Drawn after the outline so the white glyphs cover its middle and black remains only
        // around them.
        Game::MKHUD::DrawMessageText(msg);
        m_Batch->End();
        RenderFrame();
        int white = 0;
        int black = 0;
        int background = 0;
        census(white, black, background);
        EXPECT_GT(white, 40) << "the text itself";
        EXPECT_GT(black, 20) << "the outline around it";
        // On a 1280 by 720 frame this asks for more than 460800 blue pixels, which an outline
        // texture opaque across the screen would fail.
        EXPECT_GT(background, kWidth * kHeight / 2) << "the rest of the screen";
        // The cached texture is clear outside the outline: far from the text the background shows.
        ExpectNear(At(40, 40), kBlue, "far from the text");
    }
}

TEST_F(SpriteBatchOnMesa, AMessageToBlurIsRenderedAloneByTheTextBlurCamera)
{
    Game::DynamicTexter* texter = StartTexter();
    ASSERT_NE(texter, nullptr);
    CaptureReports([&] { m_MainCamera->Start(); });
    Game::RenderTarget* textBlur = m_MainCamera->rtTextBlur;
    ASSERT_NE(textBlur, nullptr);
    Managed::String* mobileKey = Managed::InternString(Game::XNAGame::kIsMobileKey);
    // The last line sets this key to 1 again. Only EXPECT checks stand in between, since a failing
    // ASSERT would return and skip that.
    VorlaEngine::PlayerPrefs::SetInt(mobileKey, 0);
    Game::Message* msg = Game::Message::New(Managed::NewString("HH"), BigFont(), kWhite, 0.0f, Vector2(400.0f, 240.0f));
    Game::MKHUD* hud = Game::MKHUD::New();
    VorlaEngine::Texture2D* blue = Solid(0, 0, 1, 1, "Blue");

    // The copy of the blur shown to the player needs the engine's blit shader, which this scene
    // lacks; what the text-blur camera rendered is the blur's source.
    CaptureReports([&] { hud->DrawBlur(msg); });
    EXPECT_EQ(hud->msgOldBlur, msg);
    EXPECT_EQ(texter->get_AvailableText(), 0) << "the pool is cleared for the frame's own drawing";

    m_Clear->ManuallyClear();
    m_Batch->Begin();
    m_Batch->Draw(blue, Rect(0, 0, 1280, 720), kWhite);
    // No message text is drawn in this frame, so white pixels can come only from the render target
    // laid over the blue.
    m_Batch->DrawFullScreenQuad(textBlur->Texture, kWhite, 0.0f);
    m_Batch->End();
    RenderFrame();
    int white = 0;
    int background = 0;
    for (size_t i = 0; i < m_Pixels.size(); i += 4)
    {
        const int r = m_Pixels[i];
        const int g = m_Pixels[i + 1];
        const int b = m_Pixels[i + 2];
        // Same thresholds as the outline test's census, without the black count, as this message
        // has no outline.
        white += r > 200 && g > 200 && b > 200 ? 1 : 0;
        background += r < 40 && g < 40 && b > 200 ? 1 : 0;
    }
    EXPECT_GT(white, 40) << "the text, on the layer only that camera sees";
    EXPECT_GT(background, kWidth * kHeight / 2) << "clear everywhere else";
    ExpectNear(At(40, 40), kBlue, "far from the text");
    VorlaEngine::PlayerPrefs::SetInt(mobileKey, 1);
}
} // namespace
