#pragma once

// The drawing scene with a text drawer over DejaVu Sans and a measuring style, shared by the tests
// that draw or measure text.
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <filesystem>
#include <memory>
#include <string>

namespace SpriteBatchTesting
{
// Joined as a path: GCC 12 misreads the string concatenation of the test support's helper.
inline std::string DejaVuSansPath()
{
    return (std::filesystem::path(DynamicFontTest::kDejaVuFolder) / "DejaVuSans.ttf").string();
}

// The drawing scene with a text drawer over DejaVu Sans and a measuring style.
class TextDrawing : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        // The measuring style lays its text out through the text module.
        InitializeTextRenderingModule();
        m_Font = std::make_unique<DynamicFontTest::DynamicFont>(DynamicFontTest::ReadFile(DejaVuSansPath()));
        m_Font->Load();
        Vorla::GameObject* shell = dynamic_cast<Vorla::GameObject*>(NativeOf(m_Clear->get_gameObject()));
        ASSERT_NE(shell, nullptr);
        m_Texter = AddScript<Game::DynamicTexter>(*shell);
        ASSERT_NE(m_Texter, nullptr);
        m_Texter->DefaultFont = ScriptOf<VorlaEngine::Font>(m_Font->font.get());
        auto* material = NewScript<VorlaEngine::Material>();
        VorlaEngine::Material::Construct(material, Game::MakeGameShader(Game::DrawingNames::kFontShader));
        m_Texter->FontMaterial = material;
        auto* style = NewScript<VorlaEngine::GUIStyle>();
        VorlaEngine::GUIStyle::Construct(style);
        m_Texter->TestStyle = style;
        m_Texter->Start();
        ASSERT_EQ(Game::DynamicTexter::Instance, m_Texter);
    }

    // The scene's tear-down deletes every object the test made, the font and its texture among them,
    // so the layout cache lets go of its meshes first.
    void TearDown() override
    {
        TextRenderingPrivate::FlushTextMeshGenerators();
        if (m_Texter != nullptr && m_Texter->TestStyle != nullptr)
        {
            // The collector does not finalize at exit; the style's native half goes here.
            VorlaEngine::GUIStyle::Finalize(reinterpret_cast<Managed::Object*>(m_Texter->TestStyle));
            m_Texter->TestStyle = nullptr;
        }
        CleanupTextRenderingModule();
        if (m_Font != nullptr)
        {
            (void)m_Font->font.release();
            (void)m_Font->texture.release();
            m_Font.reset();
        }
        SpriteBatchScene::TearDown();
    }

    Game::SpriteFont* FontOfSize(int32_t size)
    {
        Game::SpriteFont* font = Game::SpriteFont::New();
        font->Size = size;
        font->Font = m_Texter->DefaultFont;
        return font;
    }

    void Draw(Game::SpriteFont* font, const char* text, Vector2 pos, float layer = 0.0f)
    {
        m_Batch->Drawstring(font, Managed::NewString(text), pos, kWhite, 0.0f, Vector2(), 1.0f,
                            Game::SpriteEffects::None, layer);
    }

    VorlaEngine::TextMesh* Mesh(int32_t slot) { return (*m_Texter->TextMeshes)[slot]; }

    VorlaEngine::MeshRenderer* Renderer(int32_t slot) { return (*m_Texter->TextRenderers)[slot]; }

    Vector3 PositionOfText(int32_t slot) { return (*m_Texter->TextTransforms)[slot]->get_position(); }

    std::unique_ptr<DynamicFontTest::DynamicFont> m_Font;
    Game::DynamicTexter* m_Texter = nullptr;
};
} // namespace SpriteBatchTesting
