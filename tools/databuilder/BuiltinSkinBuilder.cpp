#include "tools/databuilder/BuiltinSkinBuilder.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstring>

namespace
{
enum class SkinShape
{
    Box,       // a one-pixel darker border around a fill
    MarkedBox, // a box with a filled square in its middle (a ticked toggle)
    Bar,       // a fill with a two-pixel rim (thumbs)
    Track,     // a faint fill with a border at the long edges only
};

struct SkinTexture
{
    const char* name; // after the folder
    int32_t width;
    int32_t height;
    SkinShape shape;
    ColorRGBAf fill;
};

// Hover is lighter than normal, active darker, and the "on" states are tinted blue.
constexpr ColorRGBAf kNormal(0.32f, 0.32f, 0.34f, 0.85f);
constexpr ColorRGBAf kHover(0.42f, 0.42f, 0.45f, 0.9f);
constexpr ColorRGBAf kActive(0.22f, 0.22f, 0.24f, 0.95f);
constexpr ColorRGBAf kOn(0.25f, 0.4f, 0.62f, 0.9f);
constexpr ColorRGBAf kOnHover(0.33f, 0.5f, 0.74f, 0.95f);
constexpr ColorRGBAf kField(0.12f, 0.12f, 0.13f, 0.9f);

constexpr SkinTexture kSkinTextures[] = {
    {"box.png", 12, 12, SkinShape::Box, ColorRGBAf(0.18f, 0.18f, 0.2f, 0.7f)},
    {"button active.png", 12, 12, SkinShape::Box, kActive},
    {"button hover.png", 12, 12, SkinShape::Box, kHover},
    {"button on hover.png", 12, 12, SkinShape::Box, kOnHover},
    {"button on.png", 12, 12, SkinShape::Box, kOn},
    {"button.png", 12, 12, SkinShape::Box, kNormal},
    {"horizontal scrollbar thumb.png", 16, 8, SkinShape::Bar, kNormal},
    {"horizontal scrollbar.png", 16, 8, SkinShape::Track, kField},
    {"horizontalslider.png", 16, 6, SkinShape::Track, kField},
    {"slider thumb active.png", 10, 12, SkinShape::Bar, kActive},
    {"slider thumb.png", 10, 12, SkinShape::Bar, kNormal},
    {"slidert humb hover.png", 10, 12, SkinShape::Bar, kHover},
    {"toggle active.png", 14, 14, SkinShape::Box, kActive},
    {"toggle hover.png", 14, 14, SkinShape::Box, kHover},
    {"toggle on hover.png", 14, 14, SkinShape::MarkedBox, kOnHover},
    {"toggle on.png", 14, 14, SkinShape::MarkedBox, kOn},
    {"toggle on active.png", 14, 14, SkinShape::MarkedBox, kActive},
    {"toggle.png", 14, 14, SkinShape::Box, kNormal},
    {"vertical scrollbar thumb.png", 8, 16, SkinShape::Bar, kNormal},
    {"vertical scrollbar.png", 8, 16, SkinShape::Track, kField},
    {"verticalslider.png", 6, 16, SkinShape::Track, kField},
    {"window on.png", 16, 24, SkinShape::Box, kOn},
    {"window.png", 16, 24, SkinShape::Box, kNormal},
    {"textfield.png", 12, 12, SkinShape::Box, kField},
    {"textfield on.png", 12, 12, SkinShape::Box, ColorRGBAf(0.15f, 0.18f, 0.24f, 0.95f)},
    {"textfield hover.png", 12, 12, SkinShape::Box, ColorRGBAf(0.16f, 0.16f, 0.17f, 0.95f)},
};

ColorRGBAf Scaled(const ColorRGBAf& color, float factor, float alpha)
{
    return ColorRGBAf(color.r * factor, color.g * factor, color.b * factor, alpha);
}

ColorRGBAf TexelOf(const SkinTexture& texture, int32_t x, int32_t y)
{
    const int32_t w = texture.width;
    const int32_t h = texture.height;
    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    const ColorRGBAf border = Scaled(texture.fill, 0.55f, 1.0f);
    switch (texture.shape)
    {
        case SkinShape::Box:
            return edge ? border : texture.fill;
        case SkinShape::MarkedBox:
        {
            const bool mark = x >= w / 4 && x < w - w / 4 && y >= h / 4 && y < h - h / 4;
            return edge ? border : mark ? ColorRGBAf(0.9f, 0.93f, 1.0f, 1.0f) : texture.fill;
        }
        case SkinShape::Bar:
        {
            const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            return rim ? Scaled(texture.fill, 1.5f, 1.0f) : texture.fill;
        }
        case SkinShape::Track:
        {
            const bool longEdge = w >= h ? (y == 0 || y == h - 1) : (x == 0 || x == w - 1);
            return longEdge ? border : texture.fill;
        }
    }
    return texture.fill;
}
} // namespace

BuiltObject MakeBuiltinSkinTexture(const char* name)
{
    const size_t folder = std::strlen(kBuiltinSkinFolder);
    if (std::strncmp(name, kBuiltinSkinFolder, folder) != 0)
    {
        return nullptr;
    }
    for (const SkinTexture& texture : kSkinTextures)
    {
        if (std::strcmp(texture.name, name + folder) != 0)
        {
            continue;
        }
        BuiltObject object(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        auto* made = dynamic_cast<Texture2D*>(object.get());
        if (made == nullptr ||
            !made->InitTexture(texture.width, texture.height, int32_t(TextureFormat::RGBA32), 0, 1, 0))
        {
            return nullptr;
        }
        for (int32_t y = 0; y < texture.height; ++y)
        {
            for (int32_t x = 0; x < texture.width; ++x)
            {
                made->SetPixel(0, x, y, TexelOf(texture, x, y));
            }
        }
        made->SetName(name);
        return object;
    }
    return nullptr;
}
