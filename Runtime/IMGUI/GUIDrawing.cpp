#include "Runtime/IMGUI/GUIDrawing.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr HideFlags kGUIObjectHideFlags = 61;
constexpr int32_t kClipTextureSize = 16;
constexpr int32_t kFormatAlpha8 = 1;
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kWrapClamp = 1;

// Held as ids: the objects may be destroyed from outside (a test, a level unload of everything).
InstanceID g_ClipTexture = 0;
InstanceID g_TextureMaterial = 0;
InstanceID g_TextMaterial = 0;

// Interned again after the shader globals are rebuilt.
const CachedPropertyName g_ColorName("_Color");
const CachedPropertyName g_MainTexName("_MainTex");

void FillClipTexel(Texture2D*, uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    *texel = x > 0 && x < width - 1 && y > 0 && y < height - 1 ? 255 : 0;
}

Material* MakeGUIMaterial(const char* shaderName, InstanceID& kept)
{
    if (auto* material = dynamic_cast<Material*>(DereferenceInstanceID(kept)))
    {
        return material;
    }
    GetGUIClipTexture();
    auto* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, shaderName));
    Material* material = Material::CreateWithShader(shader, kGUIObjectHideFlags);
    kept = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Whole pixels toward zero; non-finite and out-of-range borders count as none.
int32_t BorderPixels(float value)
{
    return std::isfinite(value) && std::fabs(value) < 1.0e6f ? int32_t(value) : 0;
}
} // namespace

Texture2D* GetGUIClipTexture()
{
    if (auto* texture = dynamic_cast<Texture2D*>(DereferenceInstanceID(g_ClipTexture)))
    {
        return texture;
    }
    Texture2D* texture = CreateBuiltinTexture2D("VorlaGUIClip", kClipTextureSize, kClipTextureSize, kFormatAlpha8,
                                                &FillClipTexel, 0, false);
    if (texture == nullptr)
    {
        g_ClipTexture = 0;
        return nullptr;
    }
    texture->SetFilterMode(kFilterPoint);
    texture->SetWrapMode(kWrapClamp);
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->SetTexture(FastPropertyName("_GUIClipTexture"), texture);
    }
    g_ClipTexture = texture->GetInstanceID();
    return texture;
}

Material* GetGUITextureMaterial()
{
    return MakeGUIMaterial("Internal-GUITextureClip.shader", g_TextureMaterial);
}

Material* GetGUITextMaterial()
{
    return MakeGUIMaterial("Internal-GUITextureClipText.shader", g_TextMaterial);
}

void DrawClippedGUITexture(const Rectf& rect, Texture* texture, const ColorRGBAf& color, float left, float right,
                           float top, float bottom)
{
    DrawGUITexture(rect, texture, BorderPixels(left), BorderPixels(right), BorderPixels(top), BorderPixels(bottom),
                   ColorRGBA32::FromColorRGBAf(color), GetGUITextureMaterial());
}

void DrawClippedGUIText(GUIStyle& style, const Rectf& rect, TextRenderingPrivate::TextMeshGenerator& generator)
{
    Material* material = GetGUITextMaterial();
    Mesh* mesh = generator.GetMesh();
    if (material == nullptr || mesh == nullptr || !HasGfxDevice())
    {
        return;
    }
    // The text colour is in the mesh's vertex colours.
    material->SetColor(g_ColorName.Get(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    if (TextRenderingPrivate::Font* font = style.GetFont())
    {
        material->SetTexture(g_MainTexName.Get(), font->GetTexture());
    }
    GfxDevice& device = GetGfxDevice();
    DeviceMatrixScope saved(device);
    // The mesh is laid out at the origin; the view moves it to its anchor position in the rectangle.
    const Vector2f offset = generator.GetTextOffset(rect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view);
    constexpr uint32_t kChannels =
        ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        if (const ShaderChannelBindings* bindings = material->SetPass(pass, GetGlobalKeywordState()))
        {
            DrawMeshThroughDynamicVBO(*bindings, *mesh, kChannels);
        }
    }
}

void ResetGUIDrawingForTests()
{
    for (InstanceID* kept : {&g_TextureMaterial, &g_TextMaterial, &g_ClipTexture})
    {
        if (Object* object = DereferenceInstanceID(*kept))
        {
            DeleteObjectNow(object);
        }
        *kept = 0;
    }
}
