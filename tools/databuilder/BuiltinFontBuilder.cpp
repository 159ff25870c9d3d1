/*
 * Makes the builtin font and its two companions, an atlas texture and a material, one object a
 * call, chosen by class id. The three are tied together through `findBuilt`, which looks up
 * objects made earlier. The shader therefore has to exist before the material, the texture before
 * the material and the font, and the material before the font. A missing shader stops the
 * material, while a missing texture or material just leaves that reference unset.
 */
#include "tools/databuilder/BuiltinFontBuilder.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// A function-local static, made on first use and shared by the getter, the setter and the font
// branch.
std::string& SourcePath()
{
    static std::string path = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    return path;
}

constexpr int32_t kBuiltinFontSize = 16;
constexpr int32_t kBuiltinFontTextureSide = 256;
} // namespace

// The pointer is into the shared string, so it holds until the path is next set.
const char* GetBuiltinFontSourcePath()
{
    return SourcePath().c_str();
}

// Takes effect for fonts made afterwards. The path must not be null, since it is assigned to a
// std::string.
void SetBuiltinFontSourcePath(const char* path)
{
    SourcePath() = path;
}

BuiltObject MakeBuiltinFontResource(int32_t classID, const std::function<Object*(const char*, int32_t)>& findBuilt,
                                    DataBuildReport* report)
{
    using TextRenderingPrivate::Font;
    if (classID == Font::kClassID)
    {
        // If creation fails or gives another type, the cast below yields null and the call returns
        // nullptr.
        BuiltObject object(CreateObjectByClassID(classID, 0, kMemBaseObject));
        auto* font = dynamic_cast<Font*>(object.get());
        if (font == nullptr)
        {
            return nullptr;
        }
        font->SetName("Arial");
        TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
        fields.m_ConvertCase = -2;
        fields.m_FontSize = kBuiltinFontSize;
        fields.m_Ascent = 0.0f;
        fields.m_FontNames.emplace_back("Arial");
        std::ifstream file(SourcePath(), std::ios::binary);
        // A file that can't be opened reads as empty, so the font is still made, without data; the
        // report notes it below.
        fields.m_FontData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (auto* texture = dynamic_cast<Texture2D*>(findBuilt(kBuiltinFontName, Texture2D::kClassID)))
        {
            fields.m_Texture = PPtr<Texture>(texture->GetInstanceID());
        }
        if (auto* material = dynamic_cast<Material*>(findBuilt(kBuiltinFontName, Material::kClassID)))
        {
            fields.m_DefaultMaterial = PPtr<Material>(material->GetInstanceID());
        }
        if (fields.m_FontData.empty() && report != nullptr)
        {
            report->skipped.push_back(std::string(kBuiltinFontName) + ": no font data (" + SourcePath() +
                                      " is missing); the font looks its faces up by name");
        }
        return object;
    }
    if (classID == Texture2D::kClassID)
    {
        BuiltObject object(CreateObjectByClassID(classID, 0, kMemBaseObject));
        auto* texture = dynamic_cast<Texture2D*>(object.get());
        // One byte a texel, so 256 x 256 is 65536 bytes. No glyphs are drawn here.
        if (texture == nullptr || !texture->InitTexture(kBuiltinFontTextureSide, kBuiltinFontTextureSide,
                                                        int32_t(TextureFormat::Alpha8), 0, 1, 0))
        {
            return nullptr;
        }
        texture->SetName("Font Texture");
        return object;
    }
    if (classID == Material::kClassID)
    {
        // Looked up before the material is created, so a missing shader returns with nothing made.
        auto* shader = dynamic_cast<Shader*>(findBuilt(kBuiltinFontShaderName, Shader::kClassID));
        if (shader == nullptr)
        {
            return nullptr;
        }
        BuiltObject object(CreateObjectByClassID(classID, 0, kMemBaseObject));
        auto* material = dynamic_cast<Material*>(object.get());
        if (material == nullptr)
        {
            return nullptr;
        }
        material->SetShader(shader);
        material->SetName("Font Material");
        auto* texture = dynamic_cast<Texture2D*>(findBuilt(kBuiltinFontName, Texture2D::kClassID));
        if (texture != nullptr)
        {
            material->SetTexture(FastPropertyName("_MainTex"), texture);
        }
        return object;
    }
    // Any other class id isn't a part of the font.
    return nullptr;
}
