// Outline tracing and tight-mesh generation over arbitrary alpha images, rectangles, extrusion and
// detail: every index must address a vertex and every point must be finite.
//
// Input: image width and height (one byte each, 1..64), the rectangle (four bytes: x, y, width,
// height in texels, with a quarter-texel fraction byte), alpha tolerance, extrude, hole detection and
// detail bytes; the rest fills the alpha plane (missing bytes are 0).
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Renderers/Sprites/SpriteOutline.h"
#include "fuzz/FuzzInput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int32_t width = int32_t(in.Read(1) % 64) + 1;
    const int32_t height = int32_t(in.Read(1) % 64) + 1;
    const float fraction = float(in.Read(1) % 4) * 0.25f;
    SpriteOutlineSettings settings;
    settings.rect = Rectf(float(in.Read(1) % 70) + fraction, float(in.Read(1) % 70), float(in.Read(1) % 70) + fraction,
                          float(in.Read(1) % 70));
    settings.pivotOffset = Vector2f(float(in.Read(1)) - 128.0f, float(in.Read(1)) - 128.0f);
    settings.alphaTolerance = uint8_t(in.Read(1));
    settings.extrude = in.Read(1) % 40;
    settings.holeDetection = (in.Read(1) & 1) != 0;
    const uint32_t detailByte = in.Read(1);
    settings.detail = detailByte >= 200 ? -1.0f : float(detailByte) / 199.0f;
    settings.pixelsPerUnit = float(in.Read(1) % 200) + 1.0f;
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height));
    for (ColorRGBA32& p : pixels)
    {
        p.a = uint8_t(in.Read(1));
    }

    SpriteOutlineList outlines;
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    Rectf bounds;
    Vector4f uvTransform;
    GenerateSpriteOutlineFromPixels({pixels.data(), width, height}, settings,
                                    {&outlines, &vertices, &indices, &bounds, &uvTransform});
    for (uint16_t index : indices)
    {
        if (index >= vertices.size())
        {
            std::abort();
        }
    }
    for (const SpriteVertex& v : vertices)
    {
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y))
        {
            std::abort();
        }
    }
    for (const dynamic_array<Vector2f>& outline : outlines)
    {
        for (const Vector2f& p : outline)
        {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
            {
                std::abort();
            }
        }
    }
    return 0;
}
