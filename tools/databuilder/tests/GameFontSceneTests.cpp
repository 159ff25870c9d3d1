// The game's first scene as the data builder stores it: the game's font, its glyph texture and its
// material, read back through the persistent manager and named by the scene's inactive text mesh.
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/GameFontBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Builds a data folder around the font scene, loads that scene back and follows the references
// from the one text mesh to its carrier, font, glyph texture, material and shader. The other two
// tests cover the way in: a path that cannot be read must leave no font behind, and the lookup
// must follow the system font folder list. The tests share process-wide state, namely the loaded
// objects, the managers and the folder list, so each one puts back what it changed before it ends.
TEST(GameFontScene, StoresTheDynamicFontAndItsMaterialNamedByAnInactiveTextMesh)
{
    const std::string source = FindGameFontSource();
    ASSERT_FALSE(source.empty()) << "DejaVu Sans is installed with the build's packages";
    const std::vector<uint8_t> sourceBytes = ReadFileBytes(source);
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-game-font-scene";
    // A run that stops at an ASSERT returns before the clean-up at the end, so its files may still
    // be here.
    std::filesystem::remove_all(folder);
    {
        // The block ends the content's life before the load. The count of exactly one mesh below
        // relies on no built mesh staying alive beside the loaded one.
        GameFontSceneContent content;
        ASSERT_TRUE(MakeGameFontScene(content, source));
        ASSERT_TRUE(BuildDataFolder(folder.c_str(), nullptr, &content.scene));
    }

    LoadBuiltFirstScene(folder);

    // The search has to return the mesh even though its carrier is inactive. Searching by class ID
    // is also what makes the static_cast below valid.
    std::vector<Object*> meshes;
    FindObjectsOfClass(TextRenderingPrivate::TextMesh::kClassID, &meshes, false);
    ASSERT_EQ(meshes.size(), 1u);
    auto& mesh = static_cast<TextRenderingPrivate::TextMesh&>(*meshes[0]);
    Vorla::GameObject* carrier = mesh.GetGameObjectPtr();
    ASSERT_NE(carrier, nullptr);
    EXPECT_STREQ(carrier->GetName(), Game::kGameFontObject);
    EXPECT_FALSE(carrier->IsActive()) << "the carrier only names the font; it never draws";

    TextRenderingPrivate::Font* font = mesh.GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), Game::kGameFontName);
    const TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
    EXPECT_EQ(fields.m_ConvertCase, -2) << "a dynamic font";
    EXPECT_EQ(fields.m_FontSize, Game::kGameFontSize);
    ASSERT_EQ(fields.m_FontNames.size(), 1u);
    EXPECT_STREQ(fields.m_FontNames[0].c_str(), Game::kGameFontFamily);
    ASSERT_EQ(fields.m_FontData.size(), sourceBytes.size());
    // The sizes are asserted equal first because this form of std::equal takes no end for the
    // second range. The cast matters where char is signed: byte 255 is held as -1 and would not
    // equal 255 without it.
    EXPECT_TRUE(std::equal(sourceBytes.begin(), sourceBytes.end(), fields.m_FontData.begin(),
                           [](uint8_t a, char b) { return a == uint8_t(b); }))
        << "the font embeds the file's bytes";
    // The font holds a reference, not a pointer. The dynamic_cast gives null both for an
    // unresolved ID and for an object of another class, so one ASSERT covers both.
    auto* texture = dynamic_cast<Texture2D*>(DereferenceInstanceID(fields.m_Texture.GetInstanceID()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), GameFontSceneContent::kGlyphTextureSide);

    auto* renderer = dynamic_cast<MeshRenderer*>(carrier->FindComponentOfExactClass(MeshRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    auto* material = dynamic_cast<Material*>(DereferenceInstanceID(renderer->GetMaterial(0)));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), Game::kGameFontMaterialName);
    // Equal instance IDs mean one shared object, not two materials of the same name.
    EXPECT_EQ(fields.m_DefaultMaterial.GetInstanceID(), material->GetInstanceID());
    // The text meshes draw through this material: without the glyph texture its slot's default
    // white fills every glyph's quad.
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), texture);
    Shader* shader = material->GetShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), Game::DrawingNames::kFontShader);

    // Teardown goes from the users to what they use: the carrier, the loading backend, the
    // managers, then the objects loaded from the three named files while the persistent manager
    // still exists. The font, texture and material pointers must not be used after this.
    DestroyObjectChecked(carrier, false);
    RemovePersistentLoadingBackend();
    DeleteAllManagers();
    DeleteObjectsLoadedFrom({kMainDataFileName, kFirstSharedAssetsFileName, kDefaultResourcesPath});
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}

TEST(GameFontScene, AMissingFontFileIsReportedAndNothingStays)
{
    // The empty path is what the lookup returns when it finds no font; the other names a file that
    // does not exist.
    for (const std::string& path : {std::string(), std::string("/nonexistent/DejaVuSans.ttf")})
    {
        SCOPED_TRACE(path);
        std::vector<Object*> before;
        // Fonts may already be loaded, so the test compares counts instead of expecting none.
        FindObjectsOfClass(TextRenderingPrivate::Font::kClassID, &before, false);
        {
            GameFontSceneContent content;
            EXPECT_FALSE(MakeGameFontScene(content, path));
            EXPECT_TRUE(content.scene.sharedAssets.empty());
        }
        std::vector<Object*> after;
        FindObjectsOfClass(TextRenderingPrivate::Font::kClassID, &after, false);
        EXPECT_EQ(after.size(), before.size());
    }
}

TEST(GameFontScene, TheFontFileIsLookedUpInTheSystemFontFolders)
{
    const std::vector<std::string> saved = TextRenderingPrivate::GetSystemFontFolders();
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-game-font-folders";
    std::filesystem::create_directories(folder / "second");
    // The lookup runs here before the folder list is replaced, so the copy comes from the
    // installed font.
    std::filesystem::copy_file(FindGameFontSource(), folder / "second" / Game::kGameFontSourceFile,
                               std::filesystem::copy_options::overwrite_existing);
    // "first" is never created, so the lookup has to pass over a missing folder and go on to
    // "second".
    TextRenderingPrivate::SetSystemFontFolders({(folder / "first").string(), (folder / "second").string()});
    EXPECT_EQ(FindGameFontSource(), (folder / "second" / Game::kGameFontSourceFile).string());
    TextRenderingPrivate::SetSystemFontFolders({(folder / "first").string()});
    EXPECT_EQ(FindGameFontSource(), "");
    // The list is process-wide; later lookups would miss the installed font if it were not put
    // back.
    TextRenderingPrivate::SetSystemFontFolders(saved);
    std::filesystem::remove_all(folder);
}
