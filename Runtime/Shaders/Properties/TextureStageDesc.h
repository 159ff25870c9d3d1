#pragma once

#include <cstdint>

namespace Prismark
{
// One fixed-function texture stage of a pass, as the parser builds it and the device's
// CreateTextureCombiners takes it: thirteen 32-bit words.
struct TextureStageDesc
{
    struct ConstantComponent
    {
        float value = 0.0f;
        int32_t propertyID = -1; // a float property that overrides the literal, or -1
    };

    int32_t textureName = -1; // the stage's texture property name id
    uint32_t colorCombiner = 0;
    uint32_t alphaCombiner = 0;
    ConstantComponent constantColor[4];
    int32_t colorPropertyID = -1;
    int32_t reserved = 0;
};

static_assert(sizeof(TextureStageDesc) == 13 * 4, "a stage is thirteen words");
} // namespace Prismark
