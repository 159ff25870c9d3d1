/*
 * Finds the game's font file and turns it into the live objects of the first scene. The assets are
 * made in the order they refer to each other: glyph texture, shader, material, font, and last the
 * inactive carrier whose text mesh and renderer name the font and the material. Each object is
 * given to the content as soon as it exists, so the content's destructor cleans up after success
 * and failure alike. The scene's two lists, filled at the very end, only borrow these objects, so
 * the content must outlive the writing of the data files.
 */
#include "tools/databuilder/GameFontBuilder.h"

#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Local ids of the carrier in "mainData" (above the managers) and of the font's objects in
// "sharedassets0.assets" (above the PreloadData).
constexpr int64_t kCarrierObjectLocalID = 100;
constexpr int64_t kCarrierTransformLocalID = 101;
constexpr int64_t kCarrierTextMeshLocalID = 102;
constexpr int64_t kCarrierRendererLocalID = 103;
constexpr int64_t kGlyphTextureLocalID = 2;
constexpr int64_t kShaderLocalID = 3;
constexpr int64_t kMaterialLocalID = 4;
constexpr int64_t kFontLocalID = 5;

// A dynamic font draws its glyphs with FreeType at run time, in whatever case the text has.
constexpr int32_t kDynamicFontCase = -2;

// Gives null both when the class cannot be created and when the object is of another type, so
// callers need a single check.
template <class T>
T* Make(int32_t classID, MemLabelIdentifier label)
{
    return dynamic_cast<T*>(CreateObjectByClassID(classID, 0, label));
}
} // namespace

GameFontSceneContent::~GameFontSceneContent()
{
    // The carrier goes first because its components still name the font and the material. It is
    // null when making stopped early.
    if (carrier != nullptr)
    {
        DestroyObjectChecked(carrier, false);
    }
    // The font refers to the material and the texture, the material to the shader: newest first.
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
}

std::string FindGameFontSource()
{
    for (const std::string& folder : TextRenderingPrivate::GetSystemFontFolders())
    {
        const std::filesystem::path path = std::filesystem::path(folder) / Game::kGameFontSourceFile;
        std::error_code error;
        // The overload taking an error code treats a folder that is absent or unreadable as not
        // holding the font, instead of throwing.
        if (std::filesystem::is_regular_file(path, error))
        {
            return path.string();
        }
    }
    return std::string();
}

bool MakeGameFontScene(GameFontSceneContent& content, const std::string& fontPath)
{
    // The file is read before any object is made, so a missing font fails with nothing to undo.
    std::ifstream file(fontPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields no bytes, so this one test covers a missing, an
    // unreadable and an empty file.
    if (fontPath.empty() || bytes.empty())
    {
        ErrorString(("Data builder: the game's font " + std::string(Game::kGameFontSourceFile) +
                     " could not be read from " + (fontPath.empty() ? "the system font folders" : fontPath))
                        .c_str());
        return false;
    }

    auto* texture = Make<Texture2D>(Texture2D::kClassID, kMemTexture);
    if (texture == nullptr)
    {
        ErrorString("Data builder: Texture2D is not registered");
        return false;
    }
    // Recorded before the texture is initialised, so the early return below still leaves it to the
    // content's destructor. The later assets follow the same rule.
    content.assets.push_back(texture);
    const int32_t side = GameFontSceneContent::kGlyphTextureSide;
    // Alpha8 takes one byte a pixel, so the 256 by 256 texture holds 65536 bytes.
    if (!texture->InitTexture(side, side, int32_t(TextureFormat::Alpha8), 0, 1, 0))
    {
        return false;
    }
    texture->SetName((std::string(Game::kGameFontName) + " Texture").c_str());

    auto* shader = Make<Shader>(Shader::kClassID, kMemTextAsset);
    if (shader == nullptr)
    {
        ErrorString("Data builder: Shader is not registered");
        return false;
    }
    content.assets.push_back(shader);
    shader->SetName(Game::DrawingNames::kFontShader);
    // The text is stored unparsed, as the alert's shader is, and the player parses it on loading.
    shader->SetTextWithoutParsing(EngineString(GameFontShaderText()), EngineString(Game::DrawingNames::kFontShader));

    auto* material = Make<Material>(Material::kClassID, kMemBaseObject);
    if (material == nullptr)
    {
        ErrorString("Data builder: Material is not registered");
        return false;
    }
    content.assets.push_back(material);
    material->SetShader(shader);
    material->SetName(Game::kGameFontMaterialName);
    material->SetTexture(FastPropertyName("_MainTex"), texture);

    auto* font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID, kMemBaseObject);
    if (font == nullptr)
    {
        ErrorString("Data builder: Font is not registered");
        return false;
    }
    content.assets.push_back(font);
    font->SetName(Game::kGameFontName);
    TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
    fields.m_ConvertCase = kDynamicFontCase;
    fields.m_FontSize = Game::kGameFontSize;
    fields.m_FontNames.emplace_back(Game::kGameFontFamily);
    // The whole font file is copied into the font, which is what lets the player draw with it on a
    // machine where it is not installed.
    fields.m_FontData.assign(bytes.begin(), bytes.end());
    // These references are instance IDs of live objects, so the texture and the material have to
    // be made before the font.
    fields.m_Texture = PPtr<Texture>(texture->GetInstanceID());
    fields.m_DefaultMaterial = PPtr<Material>(material->GetInstanceID());

    // Made and kept inactive, so neither the builder nor the player ever lays it out or draws it: it
    // only names the font and the material.
    Vorla::GameObject& carrier = NewGameObjectWithComponents(Game::kGameFontObject, false, HideFlags(0), "Transform",
                                                             "MeshRenderer", "TextMesh", nullptr);
    // Handed over before its components are checked, so a carrier that lacks one is still
    // destroyed with the content.
    content.carrier = &carrier;
    auto* textMesh = dynamic_cast<TextRenderingPrivate::TextMesh*>(
        carrier.FindComponentOfExactClass(TextRenderingPrivate::TextMesh::kClassID));
    auto* renderer = dynamic_cast<MeshRenderer*>(carrier.FindComponentOfExactClass(MeshRenderer::kClassID));
    if (textMesh == nullptr || renderer == nullptr || carrier.GetTransform() == nullptr)
    {
        ErrorString("Data builder: the game font's text mesh could not be made");
        return false;
    }
    textMesh->SetFont(font->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, PPtr<Material>(material->GetInstanceID()));

    // Ids must be unique within a list, as each list goes to a file of its own: the carrier and
    // its components take 100 to 103 here, the assets 2 to 5 below.
    content.scene.sceneObjects = {
        {kCarrierObjectLocalID, &carrier},
        {kCarrierTransformLocalID, carrier.GetTransform()},
        {kCarrierTextMeshLocalID, textMesh},
        {kCarrierRendererLocalID, renderer},
    };
    content.scene.sharedAssets = {
        {kGlyphTextureLocalID, texture},
        {kShaderLocalID, shader},
        {kMaterialLocalID, material},
        {kFontLocalID, font},
    };
    return true;
}
