#pragma once

// Texel encodings of the kit's outputs and of the albedo and emission it reads. Texels are four
// bytes in memory order red, green, blue, alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VorlaGI
{
// The range of the RGBM irradiance texels (output 0) and cube-map texels: value = rgb * a * range, the
// range the engine decodes its real-time lightmaps with.
constexpr float kOutputRgbmRange = 5.0f;

inline uint8_t UnitToByte(float value)
{
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

inline uint32_t PackRGBA8(float r, float g, float b, float a)
{
    return uint32_t(UnitToByte(r)) | (uint32_t(UnitToByte(g)) << 8) | (uint32_t(UnitToByte(b)) << 16) |
           (uint32_t(UnitToByte(a)) << 24);
}

// The multiplier is rounded up to the next byte step so that no channel clips below the range.
inline uint32_t EncodeRGBM(float r, float g, float b, float range)
{
    const float largest = std::max({r, g, b, 0.0f});
    float multiplier = std::isnan(largest) ? 1.0f / 255.0f : std::clamp(largest / range, 1.0f / 255.0f, 1.0f);
    multiplier = std::ceil(multiplier * 255.0f) / 255.0f;
    const float scale = 1.0f / (multiplier * range);
    return PackRGBA8(r * scale, g * scale, b * scale, multiplier);
}

inline float TexelChannel(uint32_t texel, int channel)
{
    return float((texel >> (8 * channel)) & 0xFFu) / 255.0f;
}

// Channel 0..2 of an RGBM texel.
inline float DecodeRGBM(uint32_t texel, int channel, float range)
{
    return TexelChannel(texel, channel) * TexelChannel(texel, 3) * range;
}
} // namespace VorlaGI
