#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/DynamicBatching.h"

#include <cstdint>
#include <vector>

class Texture2D;

// One traced outline per polygon, in world units relative to the pivot.
using SpriteOutlineList = std::vector<dynamic_array<Vector2f>>;

// What the outline generator reads of a texture: mip 0 as RGBA32, bottom row first, at the given
// (device) size.
struct SpriteOutlinePixels
{
    const ColorRGBA32* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Where the generator writes; every output is optional (null means not wanted).
struct SpriteOutlineOutputs
{
    SpriteOutlineList* outlines = nullptr;
    dynamic_array<SpriteVertex>* vertices = nullptr;
    dynamic_array<uint16_t>* indices = nullptr;
    Rectf* bounds = nullptr;
    Vector4f* uvTransform = nullptr;
};

struct SpriteOutlineSettings
{
    Rectf rect;
    Vector2f pivotOffset;
    uint8_t alphaTolerance = 0;
    bool holeDetection = true;
    uint32_t extrude = 0;
    float pixelsPerUnit = 100.0f;
    // 0..1, 1 keeps the most points; negative picks the detail from the shapes found.
    float detail = -1.0f;
};

// Traces the opaque region of settings.rect in the image and writes its outlines and/or a triangle
// mesh that never cuts into an opaque texel. A rectangle outside the image (beyond a one-texel
// overhang) writes nothing.
void GenerateSpriteOutlineFromPixels(const SpriteOutlinePixels& image, const SpriteOutlineSettings& settings,
                                     const SpriteOutlineOutputs& outputs);

// Reads the texture's pixels at its device size through ReadSpriteTexturePixels and runs the
// generator; an unreadable texture is reported and nothing is written.
void GenerateSpriteOutline(const Texture2D* texture, const SpriteOutlineSettings& settings,
                           const SpriteOutlineOutputs& outputs);

// Fills pixels (device width x height texels, mip 0, RGBA32); false when the pixels cannot be read.
bool ReadSpriteTexturePixels(const Texture2D& texture, dynamic_array<ColorRGBA32>& pixels);

// Removes points whose distance to the segment between their neighbours is at most 1e-4.
void RemoveNearCollinearOutlinePoints(std::vector<Vector2f>& points);

// One closed boundary as traced on the texel-corner grid, before smoothing: sign '+' for an outer
// boundary (counter-clockwise), '-' for a hole (clockwise); area in texels.
struct TracedSpriteOutline
{
    std::vector<Vector2f> points;
    char sign = '+';
    float area = 0.0f;
};

// The traced boundaries of a w x h alpha image after growing the opaque set by the extrusion.
std::vector<TracedSpriteOutline> TraceSpriteOutlineCorners(const uint8_t* alpha, int32_t w, int32_t h,
                                                           uint8_t alphaTolerance, uint32_t extrude);
