#pragma once

#include <cstdint>

namespace Prismark
{
// One fixed-function texture stage (SetTexture) of a pass, as the pass builder copies it from the
// parse tree and the device's CreateTextureCombiners takes it: thirteen 32-bit words. The defaults
// are those of a stage before the text is copied: no texture, colour combiner 0x1010000 and alpha
// combiner 0x1050004 (texture times previous), no constant colour.
struct TextureStageDesc
{
    struct ConstantComponent
    {
        float value = 0.0f;
        int32_t propertyID = -1; // a float property that overrides the literal, or -1
    };

    int32_t textureName = -1; // the stage's texture property name id
    uint32_t colorCombiner = 0x1010000;
    uint32_t alphaCombiner = 0x1050004;
    ConstantComponent constantColor[4];
    int32_t colorPropertyID = -1; // a colour property for the whole constant colour, or -1
    uint8_t hasConstantColor = 0;
    uint8_t usesLightmapMatrix = 0;
    uint8_t padding[2] = {};
};

static_assert(sizeof(TextureStageDesc) == 13 * 4, "a stage is thirteen words");
} // namespace Prismark
