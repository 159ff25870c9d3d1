// The GUI's textured rectangles: one dynamic-buffer chunk per rectangle (a quad, or a 4 x 4 vertex
// grid whose border cells keep their pixel size), drawn by every pass of a material; and the shared
// GUI texture shader and material the GUI texture elements draw with.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/RenderLoops/GUITextureVertices.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

#include <cmath>
#include <cstring>

namespace
{
// This is the name LoadGUITextureMaterial asks the built-in resources for, so it has to match the
// stored resource exactly; when no shader comes back, the shared material is not made.
constexpr const char* kGUITextureShaderFile = "Internal-GUITexture.shader";
// Not saved, not shown and kept when scenes unload.
constexpr HideFlags kGUITextureMaterialHideFlags = 61;
constexpr int32_t kTexDim2D = 2;
// Texture contents stored in an encoding that must be sampled as it is, never rescaled.
constexpr int32_t kUnscaledEncodingMode = 6;

// The shared pair is held by instance id, not by pointer, so an object destroyed elsewhere shows
// up as a failed lookup instead of a dangling pointer. LoadGUITextureMaterial stores both ids
// together, once both objects exist.
InstanceID g_GUITextureMaterial = 0;
InstanceID g_GUITextureShader = 0;

// The format is a function-local static, so it is built on the first call rather than during
// static initialisation, and every later call shares it.
StaticVertexFormat& GUIVertexFormat()
{
    static StaticVertexFormat format(kGUITextureChannelMask);
    return format;
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 100 & 99 is 96. Zero
// and negative sizes count as powers of two, so a texture without a size is not treated as padded.
bool IsPowerOfTwoOrZero(int32_t value)
{
    return value <= 0 || (value & (value - 1)) == 0;
}

// Packs one vertex by hand: position at byte 0, colour at 12, texture coordinate at 16, which
// fills the 24-byte stride. These offsets, kGUITextureVertexStride and the channels in
// kGUITextureChannelMask describe one layout and must change together.
void WriteVertex(uint8_t* out, float x, float y, ColorRGBA32 color, float u, float v)
{
    const float position[3] = {x, y, 0.0f};
    const float uv[2] = {u, v};
    std::memcpy(out, position, 12);
    std::memcpy(out + 12, &color, 4);
    std::memcpy(out + 16, uv, 8);
}
} // namespace

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Rounding in one direction keeps
// the spacing of edges the same on both sides of the origin.
float RoundGUIPixel(float value)
{
    return std::floor(value + 0.5f);
}

bool WriteGUIQuadChunk(DynamicVBO& vbo, const float xs[2], const float ys[2], const float us[2], const float vs[2],
                       ColorRGBA32 color)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kGUITextureVertexStride, 4, 6, kPrimitiveTriangles, &vertices, &indices) || vertices == nullptr ||
        indices == nullptr)
    {
        return false;
    }
    auto* out = static_cast<uint8_t*>(vertices);
    for (int k = 0; k < 4; ++k)
    {
        // Bit 0 of k picks the column and bit 1 the row, so k = 2 is (xs[0], ys[1]) and k = 3 is
        // (xs[1], ys[1]).
        WriteVertex(out + k * kGUITextureVertexStride, xs[k & 1], ys[k >> 1], color, us[k & 1], vs[k >> 1]);
    }
    // Both triangles share the edge between vertices 1 and 2 and run the same way round; reversing
    // just one would give the two halves opposite facings.
    const uint16_t order[6] = {0, 2, 1, 1, 2, 3};
    std::memcpy(indices, order, sizeof(order));
    // The chunk is released with the counts really written, here the same 4 and 6 that were
    // requested, and before the caller draws it.
    vbo.ReleaseChunk(4, 6);
    return true;
}

bool WriteGUIGridChunk(DynamicVBO& vbo, const float xs[4], const float ys[4], const float us[4], const float vs[4],
                       ColorRGBA32 color)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kGUITextureVertexStride, kGUIGridVertexCount, kGUIGridIndexCount, kPrimitiveTriangles, &vertices,
                      &indices) ||
        vertices == nullptr || indices == nullptr)
    {
        return false;
    }
    auto* out = static_cast<uint8_t*>(vertices);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            WriteVertex(out + (4 * row + column) * kGUITextureVertexStride, xs[column], ys[row], color, us[column],
                        vs[row]);
        }
    }
    auto* index = static_cast<uint16_t*>(indices);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // k is the cell's first corner, k + 1 its neighbour in the row and k + 4 the same
            // column one row on. The cell at row 1, column 2 has k = 6 and writes 6, 10, 7, 7, 10,
            // 11; the last cell has k = 10 and reaches index 15, the last of the 16 vertices.
            const uint16_t k = uint16_t(4 * row + column);
            const uint16_t cell[6] = {
                k, uint16_t(k + 4), uint16_t(k + 1), uint16_t(k + 1), uint16_t(k + 4), uint16_t(k + 5)};
            std::memcpy(index, cell, sizeof(cell));
            index += 6;
        }
    }
    vbo.ReleaseChunk(kGUIGridVertexCount, kGUIGridIndexCount);
    return true;
}

VertexDeclaration* GUIVertexDeclaration(const ShaderChannelBindings& bindings)
{
    VertexFormat* format = GUIVertexFormat().Get();
    // A pass that reports no source channels gets the full GUI layout. Otherwise channels the
    // vertices do not carry are masked out, so that the declaration never asks for data
    // WriteVertex did not write.
    const uint32_t wanted =
        bindings.sourceMask != 0 ? bindings.sourceMask & kGUITextureChannelMask : kGUITextureChannelMask;
    return format != nullptr ? format->GetVertexDeclaration(wanted, nullptr) : nullptr;
}

// Interned on each use: the shader system's clean-up starts the name ids afresh, and a kept id would
// then name another property.
FastPropertyName GUIMainTexName()
{
    return FastPropertyName("_MainTex");
}

void ForgetGUITextureMaterial()
{
    g_GUITextureMaterial = 0;
    g_GUITextureShader = 0;
}

void LoadGUITextureMaterial()
{
    // Both objects must still be there for the early return. If either has gone, the shader is
    // fetched again and a new material is made from it.
    if (FindLoadedObject(g_GUITextureMaterial) != nullptr && FindLoadedObject(g_GUITextureShader) != nullptr)
    {
        return;
    }
    auto* shader =
        dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, kGUITextureShaderFile));
    if (shader == nullptr)
    {
        return;
    }
    Material* material = Material::CreateWithShader(shader, kGUITextureMaterialHideFlags);
    if (material == nullptr)
    {
        return;
    }
    // The ids are stored last, so a failure above leaves the earlier values untouched and a later
    // call tries again.
    g_GUITextureShader = shader->GetInstanceID();
    g_GUITextureMaterial = material->GetInstanceID();
}

// Looks the material up without making it: call LoadGUITextureMaterial first, as DrawGUITexture
// does, and be ready for null when that failed.
Material* GetGUITextureElementMaterial()
{
    return dynamic_cast<Material*>(FindLoadedObject(g_GUITextureMaterial));
}

Shader* GetGUITextureElementShader()
{
    return dynamic_cast<Shader*>(FindLoadedObject(g_GUITextureShader));
}

// Computes how much of the stored texture the image covers, for images padded up to a larger GL
// size. `scale` is written in both cases: the texture's own UV scale when this returns false, that
// scale times the used fraction when it returns true. An image 100 wide in a 128 wide texture
// gives 100 / 128 = 0.78125.
bool GUITexturePaddedScale(const Texture& texture, int32_t width, int32_t height, int32_t mipCut, Vector2f& scale)
{
    scale = Vector2f(texture.GetUVScaleX(), texture.GetUVScaleY());
    const bool padded = texture.GetDimension() == kTexDim2D &&
                        !(IsPowerOfTwoOrZero(width) && IsPowerOfTwoOrZero(height)) && !texture.CanUseNPOTSize() &&
                        texture.GetUsageMode() != kUnscaledEncodingMode;
    if (!padded)
    {
        return false;
    }
    // The clamp keeps the shift count valid for a 32-bit integer. Image and GL size are shifted
    // separately because the fraction can differ per mip: with a cut of 3, 100 and 128 become 12
    // and 16, so the factor is 0.75 rather than 0.78125.
    const int32_t cut = mipCut < 0 ? 0 : mipCut > 30 ? 30 : mipCut;
    const int32_t gw = texture.GetGLWidth() >> cut;
    const int32_t gh = texture.GetGLHeight() >> cut;
    scale.x *= gw < 1 ? 1.0f : float(width >> cut) / float(gw);
    scale.y *= gh < 1 ? 1.0f : float(height >> cut) / float(gh);
    return true;
}

bool SetGUISheetMainTexture(Prismark::PropertySheet& sheet, Texture* texture, const Vector2f& scale)
{
    sheet.SetTexture(GUIMainTexName(), texture);
    // The count is checked before GetOrCreateTexEnv, which would otherwise add a slot to a sheet
    // that did not get one from SetTexture.
    if (sheet.GetTextures().count(GUIMainTexName()) == 0)
    {
        return false;
    }
    Prismark::PropertySheet::TextureProperty& slot = sheet.GetOrCreateTexEnv(GUIMainTexName());
    // The derived vectors are refreshed before the writes below, so the neutral slot values and
    // the computed scale are what the sheet ends up with.
    sheet.UpdateDerivedTextureVectors(GUIMainTexName(), slot);
    if (slot.scaleOffset == nullptr)
    {
        return false;
    }
    // "_ST" is the slot's scale times its texture's UV scale: the computed scale goes in as the
    // latter, with the slot's own scale and offset neutral.
    slot.texEnv.SetScale(1.0f, 1.0f);
    slot.texEnv.SetOffset(0.0f, 0.0f);
    slot.texEnv.SetUVScale(scale.x, scale.y);
    *slot.scaleOffset = Vector4f(scale.x, scale.y, 0.0f, 0.0f);
    return true;
}

// A null texture is stored with scale (1, 1). The false result of SetGUISheetMainTexture is
// ignored: the draw goes on with whatever scale the sheet already has.
void SetGUITextureMainTexture(Prismark::PropertySheet& sheet, Texture* texture)
{
    Vector2f scale(1.0f, 1.0f);
    if (texture != nullptr)
    {
        GUITexturePaddedScale(*texture, texture->GetDataWidth(), texture->GetDataHeight(), 0, scale);
    }
    SetGUISheetMainTexture(sheet, texture, scale);
}

void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    // The shared material is made only when it is needed, so that callers with a material of their
    // own draw where the built-in shader is absent.
    if (material == nullptr)
    {
        LoadGUITextureMaterial();
        material = GetGUITextureElementMaterial();
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (material == nullptr || device == nullptr)
    {
        return;
    }
    // The edges are rounded, not the size, so rectangles that share an edge meet without a gap: x
    // = 10.4 with width 20.3 spans 10 to 31. y0 is the edge at rect.y + rect.height and goes with
    // source.y, so the texture's v grows as the rectangle's y falls.
    const float x0 = RoundGUIPixel(rect.x);
    const float x3 = RoundGUIPixel(rect.x + rect.width);
    const float y0 = RoundGUIPixel(rect.y + rect.height);
    const float y3 = RoundGUIPixel(rect.y);
    DynamicVBO& vbo = device->GetDynamicVBO();
    bool written = false;
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        const float xs[2] = {x0, x3};
        const float ys[2] = {y0, y3};
        const float us[2] = {source.x, source.x + source.width};
        const float vs[2] = {source.y, source.y + source.height};
        written = WriteGUIQuadChunk(vbo, xs, ys, us, vs, color);
    }
    else
    {
        // Border widths are pixels on screen and in the texture alike, so the size divides them
        // into coordinates; the minimum of 1 prevents a division by zero. With x0 = 10, x3 = 110,
        // a 64 wide texture, the full source and borders 8 and 16, xs is 10, 18, 94, 110 and us is
        // 0, 0.125, 0.75, 1.
        const float width = float(texture->GetDataWidth() > 0 ? texture->GetDataWidth() : 1);
        const float height = float(texture->GetDataHeight() > 0 ? texture->GetDataHeight() : 1);
        const float xs[4] = {x0, x0 + float(leftBorder), x3 - float(rightBorder), x3};
        const float ys[4] = {y0, y0 - float(bottomBorder), y3 + float(topBorder), y3};
        const float us[4] = {source.x, source.x + float(leftBorder) / width,
                             source.x + source.width - float(rightBorder) / width, source.x + source.width};
        const float vs[4] = {source.y, source.y + float(bottomBorder) / height,
                             source.y + source.height - float(topBorder) / height, source.y + source.height};
        written = WriteGUIGridChunk(vbo, xs, ys, us, vs, color);
    }
    // Leaving here keeps the material unchanged when there is nothing to draw; past this point its
    // "_MainTex" is replaced and stays replaced after the draw.
    if (!written)
    {
        return;
    }
    // The material's saved texture first, so that a rebuilt sheet keeps it; then the built sheet's
    // slot with the padded-size scale.
    material->SetTexture(GUIMainTexName(), texture);
    if (const Prismark::PropertySheet* built = material->GetOrBuildProperties())
    {
        SetGUITextureMainTexture(const_cast<Prismark::PropertySheet&>(*built), texture);
    }
    // The chunk is written once and drawn again for each pass. A pass whose SetPass gives no
    // bindings is skipped, and the ones after it still draw.
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // Setting a material's pass counts it on the device.
        const ShaderChannelBindings* bindings = material->SetPass(pass, GetGlobalKeywordState());
        if (bindings != nullptr)
        {
            vbo.DrawChunk(*bindings, GUIVertexDeclaration(*bindings));
        }
    }
}

void DrawGUITexture(const Rectf& rect, Texture* texture, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

// The source is the whole texture here; when the four borders are 0 this ends in the same single
// quad as the overload without borders.
void DrawGUITexture(const Rectf& rect, Texture* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder,
                    int32_t bottomBorder, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder,
                   color, material);
}
