// Text in the drawing layer: the pooled text meshes placed by Drawstring, their layers and markup
// switch, the pool's clear, string measuring with the GUI style and the per-character width cache.
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Drawing/TextSize.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Game/SpriteBatch/tests/TextDrawingFixture.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;

// The drawing tests send text through the fixture's batch and then look at the pooled slots, both
// in the texter's script arrays and in the native components behind them. A draw takes the slot at
// the texter's cursor, AvailableText, moves the cursor on and lowers the scene's depth counter, so
// the slot numbers expected here follow from the order of the draws. ManuallyClear hides what was
// drawn and puts the cursor back to 0. The tests at the end leave the pool aside and measure text,
// one through the GUI style and one through a cache of character widths.
TextRenderingPrivate::TextMesh* NativeText(VorlaEngine::TextMesh* mesh)
{
    return dynamic_cast<TextRenderingPrivate::TextMesh*>(NativeOf(mesh));
}

// Gives -1 when there is no native game object behind the script one. No test expects that value,
// so a lost object cannot pass for one on layer 0.
int32_t LayerOf(VorlaEngine::GameObject* object)
{
    auto* native = dynamic_cast<Vorla::GameObject*>(NativeOf(object));
    return native != nullptr ? static_cast<int32_t>(native->GetLayer()) : -1;
}

TEST_F(TextDrawing, StartBuildsTheHiddenPoolUnderItsContainer)
{
    // The four arrays run in parallel: one slot number picks the mesh, renderer, transform and
    // game object of the same text.
    ASSERT_EQ(m_Texter->TextMeshes->Count(), 128);
    ASSERT_EQ(m_Texter->TextRenderers->Count(), 128);
    ASSERT_EQ(m_Texter->TextTransforms->Count(), 128);
    ASSERT_EQ(m_Texter->TextGameObjs->Count(), 128);
    VorlaEngine::Transform* container = m_Texter->TextContainer->get_transform();
    for (int32_t slot : {0, 127})
    {
        EXPECT_EQ((*m_Texter->TextTransforms)[slot]->get_parent(), container);
        EXPECT_FALSE(Renderer(slot)->get_enabled());
        EXPECT_EQ(NativeText(Mesh(slot))->GetFont(), m_Font->font.get());
        // The script material and the one the renderer draws with are compared by instance ID,
        // which shows that the slot uses the texter's own material and not a copy.
        EXPECT_EQ(DrawnMaterialID(Renderer(slot)), InstanceIDOf(m_Texter->FontMaterial));
    }
}

TEST_F(TextDrawing, TextsScaleWithTheScreenAndStepTowardsTheCamera)
{
    // The fixture was already set up with its usual screen, so it is taken down and built again
    // with the larger size in place.
    TearDown();
    g_ScreenWidth = 2560;
    g_ScreenHeight = 1440;
    SetUp();
    // Assigned again after the set-up, so that the draws see 2560 by 1440 whatever the set-up left
    // in these globals.
    g_ScreenWidth = 2560;
    g_ScreenHeight = 1440;
    // Read before the first draw, because each draw lowers the counter.
    const float D = m_Clear->fCurrentIncrement;
    Draw(FontOfSize(24), "Hello", Vector2(100, 50), 2.0f);
    Draw(FontOfSize(18), "World", Vector2(10, 10));

    // The screen's scale is 2 here: size 24 becomes 48, x 100 becomes 200, and y 50 becomes 100
    // counted down from the top edge, which is 1340 in the scene's upward y.
    EXPECT_EQ(NativeText(Mesh(0))->GetFontSize(), 48);
    EXPECT_EQ(NativeText(Mesh(1))->GetFontSize(), 36);
    EXPECT_EQ(Managed::ToUtf8(Mesh(0)->get_text()), "Hello");
    const Vector3 first = PositionOfText(0);
    EXPECT_FLOAT_EQ(first.x, 200.0f);
    EXPECT_FLOAT_EQ(first.y, 1440.0f - 100.0f);
    // A text lies at the counter's value less its own layer; TextIncrement comes off afterwards
    // and only moves the texts that follow.
    EXPECT_FLOAT_EQ(first.z, D - 2.0f);
    // The first text took TextIncrement + its layer off the depth counter.
    EXPECT_FLOAT_EQ(PositionOfText(1).z, D - (m_Clear->TextIncrement + 2.0f));
    // The second text has layer 0 and takes just TextIncrement, so both draws together lower the
    // counter by twice TextIncrement plus 2.
    EXPECT_FLOAT_EQ(m_Clear->fCurrentIncrement, D - (m_Clear->TextIncrement + 2.0f) - m_Clear->TextIncrement);
    EXPECT_TRUE(Renderer(0)->get_enabled());
    EXPECT_TRUE(Renderer(1)->get_enabled());
    EXPECT_FALSE(Renderer(2)->get_enabled());
    EXPECT_EQ(m_Texter->get_AvailableText(), 2);
}

TEST_F(TextDrawing, LayersHoldOnceOrUntilChangedAndTheClearResetsSlots)
{
    Game::SpriteFont* font = FontOfSize(24);
    // Once is used up by the next text: "a" lands on layer 10 and "b" is back on layer 0.
    m_Batch->SetTextLayer(10, DrawPersistence::Once);
    Draw(font, "a", Vector2());
    Draw(font, "b", Vector2());
    EXPECT_EQ(LayerOf((*m_Texter->TextGameObjs)[0]), 10);
    EXPECT_EQ(LayerOf((*m_Texter->TextGameObjs)[1]), 0);

    m_Batch->SetTextLayer(12, DrawPersistence::Continuous);
    Draw(font, "c", Vector2());
    Draw(font, "d", Vector2());
    EXPECT_EQ(LayerOf((*m_Texter->TextGameObjs)[2]), 12);
    EXPECT_EQ(LayerOf((*m_Texter->TextGameObjs)[3]), 12);

    m_Clear->ManuallyClear();
    EXPECT_EQ(m_Texter->get_AvailableText(), 0);
    // Slots 0, 2 and 3 held layers 10, 12 and 12, so a zero there shows that the clear resets the
    // layer as well as hiding the text.
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_FALSE(Renderer(slot)->get_enabled());
        EXPECT_EQ(LayerOf((*m_Texter->TextGameObjs)[slot]), 0);
    }
}

TEST_F(TextDrawing, TheTextAfterTheLastSlotTakesSlotZeroAndTheFullPoolIsReportedOnce)
{
    Game::SpriteFont* font = FontOfSize(12);
    const std::string filling = CaptureReports(
        [&]
        {
            // Slots 0 to 127 are each taken once, and the last draw wraps the cursor to 0. Nothing
            // has been overwritten, so no report is due yet.
            for (int32_t i = 0; i < 128; ++i)
            {
                Draw(font, "x", Vector2());
            }
        });
    EXPECT_EQ(filling.find("text slots"), std::string::npos) << "a full pool has lost nothing yet";
    EXPECT_EQ(m_Texter->get_AvailableText(), 0);
    // The 129th text overwrites slot 0, which still shows a text of this frame; that loss is what
    // gets reported.
    const std::string over = CaptureReports([&] { Draw(font, "late", Vector2(5, 5)); });
    EXPECT_NE(over.find("more texts than the 128 text slots in one frame"), std::string::npos) << over;
    EXPECT_EQ(Managed::ToUtf8(Mesh(0)->get_text()), "late");
    EXPECT_EQ(m_Texter->get_AvailableText(), 1);
    // A cursor outside the 128 slots falls back to 0 and is not kept, so it cannot index past the
    // arrays.
    m_Texter->set_AvailableText(500);
    EXPECT_EQ(m_Texter->get_AvailableText(), 0);
    m_Clear->ManuallyClear();
    // After the clear, 130 texts run past the end of the pool again. The captured draw is the
    // 131st and overwrites a shown text too, yet it must stay silent.
    for (int32_t i = 0; i < 130; ++i)
    {
        Draw(font, "x", Vector2());
    }
    EXPECT_EQ(CaptureReports([&] { Draw(font, "again", Vector2()); }).find("text slots"), std::string::npos)
        << "said once a run";
}

// The clear visits only the slots drawn since the last one; whatever the cursor did, none stays shown.
TEST_F(TextDrawing, TheClearSwitchesOffEverySlotDrawnSinceTheLastClear)
{
    // The cursor is put at start, then count texts are drawn from there.
    struct Case
    {
        const char* what;
        int32_t start;
        int32_t count;
    };

    // From 120, 20 texts fill slots 120 to 127 and then 0 to 11, so the drawn slots are not one
    // unbroken range. With 256 texts the cursor ends where it began, so an unchanged cursor must
    // not be read as nothing drawn.
    const Case cases[] = {
        {"from slot 0", 0, 3},
        {"from a cursor moved ahead", 100, 5},
        {"past the last slot", 120, 20},
        {"the whole pool twice", 0, 256},
    };
    Game::SpriteFont* font = FontOfSize(12);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Texter->set_AvailableText(c.start);
        // The last case overfills the pool, which may be reported; the captured text is not looked
        // at.
        CaptureReports(
            [&]
            {
                for (int32_t i = 0; i < c.count; ++i)
                {
                    Draw(font, "x", Vector2());
                }
            });
        m_Clear->ManuallyClear();
        // The whole pool is checked, not just the slots of the case, so a slot missed at either
        // side of the wrap is found.
        for (int32_t slot = 0; slot < m_Texter->TextRenderers->Count(); ++slot)
        {
            ASSERT_FALSE(Renderer(slot)->get_enabled()) << "slot " << slot;
        }
        EXPECT_EQ(m_Texter->get_AvailableText(), 0);
    }
}

TEST_F(TextDrawing, MarkupIsLaidOutOnlyWithRichTextOn)
{
    Game::SpriteFont* font = FontOfSize(24);
    const char* tagged = "<color=red>ab</color>";
    m_Batch->SetRichText(false, DrawPersistence::Once);
    Draw(font, tagged, Vector2());
    Draw(font, tagged, Vector2());
    EXPECT_FALSE(NativeText(Mesh(0))->GetRichText());
    EXPECT_TRUE(NativeText(Mesh(1))->GetRichText()) << "Once holds for one text";
    // With markup off all 21 characters are laid out, with it on only "ab". The factor of 4 leaves
    // room for letters of unequal width.
    const float plain = Renderer(0)->get_bounds().size().x;
    const float rich = Renderer(1)->get_bounds().size().x;
    EXPECT_GT(plain, 4.0f * rich) << "the tag's own characters are drawn";

    m_Batch->SetRichText(false, DrawPersistence::Continuous);
    Draw(font, tagged, Vector2());
    Draw(font, tagged, Vector2());
    EXPECT_FALSE(NativeText(Mesh(2))->GetRichText());
    EXPECT_FALSE(NativeText(Mesh(3))->GetRichText());
}

// The player's data folder names the game's font and its material through an inactive text mesh of
// its first scene; here the same objects are made in code.
TEST_F(TextDrawing, TheStoredSceneNamesTheGameFontThroughItsTextMesh)
{
    struct Case
    {
        const char* what;
        const char* objectName;
        const char* fontName;
        bool withMaterial;
        bool found;
    };

    // Object name, font name and material must all fit; each later case breaks exactly one of
    // them.
    const Case cases[] = {
        {"as the builder stores it", Game::kGameFontObject, Game::kGameFontName, true, true},
        {"another object", "Other Text", Game::kGameFontName, true, false},
        {"a font that is not the game's", Game::kGameFontObject, "Arial", true, false},
        {"no material", Game::kGameFontObject, Game::kGameFontName, false, false},
    };
    TextRenderingPrivate::Font* font = m_Font->font.get();
    auto* material = static_cast<::Material*>(CreateObjectByClassID(::Material::kClassID, 0, kMemBaseObject));
    ASSERT_NE(material, nullptr);
    material->SetName(Game::kGameFontMaterialName);
    // The booted first scene's own carrier steps aside while the cases make theirs.
    std::vector<Vorla::GameObject*> booted;
    std::vector<Object*> meshes;
    FindObjectsOfClass(TextRenderingPrivate::TextMesh::kClassID, &meshes, true);
    for (Object* object : meshes)
    {
        Vorla::GameObject* carrier = static_cast<TextRenderingPrivate::TextMesh*>(object)->GetGameObjectPtr();
        if (carrier != nullptr && std::string(carrier->GetName()) == Game::kGameFontObject)
        {
            // Under its old name this carrier could be found in place of the one a case makes, and
            // the cases that expect nothing would fail. The names are put back at the end.
            carrier->SetName("Booted Game Font");
            booted.push_back(carrier);
        }
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        font->SetName(c.fontName);
        Vorla::GameObject& carrier = NewGameObjectWithComponents(c.objectName, false, HideFlags(0), "Transform",
                                                                 "MeshRenderer", "TextMesh", nullptr);
        auto* mesh = dynamic_cast<TextRenderingPrivate::TextMesh*>(
            carrier.FindComponentOfExactClass(TextRenderingPrivate::TextMesh::kClassID));
        auto* renderer = dynamic_cast<::MeshRenderer*>(carrier.FindComponentOfExactClass(::MeshRenderer::kClassID));
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(renderer, nullptr);
        mesh->SetFont(font->GetInstanceID());
        renderer->SetMaterialCount(1);
        // The renderer has one material slot in every case; without a material that slot holds
        // instance ID 0, a null reference.
        renderer->SetMaterial(0, PPtr<::Material>(c.withMaterial ? material->GetInstanceID() : 0));

        // Made anew for each case, so a font found earlier cannot linger. When nothing is found
        // both fields must still be null.
        Game::BootstrapSceneSettings settings;
        EXPECT_EQ(Game::FindStoredGameFont(settings), c.found);
        EXPECT_EQ(settings.defaultFont, c.found ? ScriptOf<VorlaEngine::Font>(font) : nullptr);
        EXPECT_EQ(settings.fontMaterial, c.found ? ScriptOf<VorlaEngine::Material>(material) : nullptr);
        // The carrier goes before the next case, whose search would otherwise meet it as well.
        DestroyObjectChecked(&carrier, false);
    }
    DeleteObjectNow(material);
    for (Vorla::GameObject* carrier : booted)
    {
        carrier->SetName(Game::kGameFontObject);
    }
}

TEST_F(TextDrawing, AMissingFontRaisesBeforeAnythingIsShown)
{
    // The font is needed before a slot is taken: the renderer stays off and the cursor stays at 0,
    // so a failed draw leaves no half-made text.
    EXPECT_THROW(Draw(nullptr, "lost", Vector2()), Managed::ManagedException);
    EXPECT_FALSE(Renderer(0)->get_enabled());
    EXPECT_EQ(m_Texter->get_AvailableText(), 0);
}

TEST_F(TextDrawing, MeasureGivesTheStyleWidthAndALineHeight)
{
    Game::SpriteFont* font = FontOfSize(30);
    // These are the values before any measuring; the first call replaces them.
    EXPECT_FLOAT_EQ(font->vecHeight.x, 1.0f);
    EXPECT_FLOAT_EQ(font->vecHeight.y, 1.2f);
    Managed::String* text = Managed::NewString("Measure me");
    const Vector2 measured = font->Measurestring(text);

    VorlaEngine::GUIContent* content = VorlaEngine::GUIContent::New(text);
    // The expected size comes from the same style at the same font size, not from fixed numbers.
    // The width must match as it is, the height after a factor of 1.2: a style height of 35 would
    // give 42.
    m_Texter->TestStyle->set_fontSize(30);
    const Vector2 style = m_Texter->TestStyle->CalcSize(content);
    ASSERT_GT(style.x, 0.0f);
    EXPECT_FLOAT_EQ(measured.x, style.x);
    EXPECT_FLOAT_EQ(measured.y, style.y * 1.2f);
    EXPECT_FLOAT_EQ(font->vecHeight.x, measured.x);
    EXPECT_FLOAT_EQ(font->vecHeight.y, measured.y);
    EXPECT_GT(FontOfSize(60)->Measurestring(text).x, measured.x);
    EXPECT_TRUE(font->HasChar(u'M'));
}

TEST_F(TextDrawing, WidthsComeFromTheCacheAndEachCharacterIsMeasuredOnce)
{
    ObjectPtr<TextRenderingPrivate::Font> fixed = LayoutTest::MakeFixedFont();
    Vorla::GameObject& object =
        CreateGameObjectWithComponents("Measured", "Transform", "MeshRenderer", "TextMesh", nullptr);
    auto* native = dynamic_cast<TextRenderingPrivate::TextMesh*>(
        object.FindComponentOfExactClass(TextRenderingPrivate::TextMesh::kClassID));
    ASSERT_NE(native, nullptr);
    native->SetFont(fixed->GetInstanceID());
    // Measuring works through this mesh, so it carries a text that must be back in place after
    // each measurement.
    native->SetText(EngineString("kept"));
    auto* mesh = ScriptOf<VorlaEngine::TextMesh>(native);

    Game::TextSize* size = Game::TextSize::New(mesh);
    // A new TextSize already holds the widths of "a" and the space.
    ASSERT_EQ(size->dict->Count(), 2);
    const float w1 = *size->dict->Find(u'a');
    const float space = *size->dict->Find(u' ');
    EXPECT_GT(w1, 0.0f);
    EXPECT_EQ(Managed::ToUtf8(mesh->get_text()), "kept");

    // Three times "a" and one space, all cached, so the sum adds no entry.
    EXPECT_FLOAT_EQ(size->GetTextWidth(Managed::NewString("aa a")), 3.0f * w1 + space);
    EXPECT_EQ(size->dict->Count(), 2) << "only cached characters";

    const float b = size->GetTextWidth(Managed::NewString("b"));
    EXPECT_EQ(size->dict->Count(), 3);
    // A fresh measurement would now give another width. The old one still counts, so a TextSize
    // keeps to the character size at which each character was first measured.
    native->SetCharacterSize(5.0f);
    EXPECT_FLOAT_EQ(size->GetTextWidth(Managed::NewString("bb")), 2.0f * b) << "a cached width is never measured again";
    EXPECT_EQ(Managed::ToUtf8(mesh->get_text()), "kept");
    EXPECT_GT(size->get_height(), 0.0f);
}
} // namespace
