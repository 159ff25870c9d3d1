// The GUI's textured rectangles, drawn as immediate quads through every pass of a material.
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/Texture.h"

#include <cmath>

namespace
{
float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}

// Quad corners in the order the immediate quads take them, texture rows flipped so that the
// texture's top row lands on the rectangle's top edge (GUI y grows downwards).
void EmitQuad(GfxDevice& device, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(x0, y0, 0.0f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(x1, y0, 0.0f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(x1, y1, 0.0f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(x0, y1, 0.0f);
}

void EmitRect(GfxDevice& device, const Rectf& rect, const Texture& texture, int32_t left, int32_t right, int32_t top,
              int32_t bottom)
{
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x3 = rect.x + rect.width;
    const float y3 = rect.y + rect.height;
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        EmitQuad(device, x0, y0, x3, y3, 0.0f, 1.0f, 1.0f, 0.0f);
        return;
    }
    const float width = float(texture.GetDataWidth() > 0 ? texture.GetDataWidth() : 1);
    const float height = float(texture.GetDataHeight() > 0 ? texture.GetDataHeight() : 1);
    const float xs[4] = {x0, x0 + float(left), x3 - float(right), x3};
    const float ys[4] = {y0, y0 + float(top), y3 - float(bottom), y3};
    const float us[4] = {0.0f, float(left) / width, 1.0f - float(right) / width, 1.0f};
    const float vs[4] = {1.0f, 1.0f - float(top) / height, float(bottom) / height, 0.0f};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EmitQuad(device, xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row], us[column + 1],
                     vs[row + 1]);
        }
    }
}
} // namespace

void DrawGUITexture(const Rectf& rect, Texture* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder,
                    int32_t bottomBorder, ColorRGBA32 color, Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr || !HasGfxDevice())
    {
        return;
    }
    const float x0 = RoundToPixel(rect.x);
    const float y0 = RoundToPixel(rect.y);
    const Rectf snapped(x0, y0, RoundToPixel(rect.x + rect.width) - x0, RoundToPixel(rect.y + rect.height) - y0);
    static const FastPropertyName kMainTex("_MainTex");
    material->SetTexture(kMainTex, texture);
    GfxDevice& device = GetGfxDevice();
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const ShaderChannelBindings* bindings = material->SetPass(pass, GetGlobalKeywordState());
        if (bindings == nullptr)
        {
            continue;
        }
        device.ImmediateBegin(kPrimitiveQuads, bindings);
        device.ImmediateColor(float(color.r) / 255.0f, float(color.g) / 255.0f, float(color.b) / 255.0f,
                              float(color.a) / 255.0f);
        EmitRect(device, snapped, *texture, leftBorder, rightBorder, topBorder, bottomBorder);
        device.ImmediateEnd();
    }
}
