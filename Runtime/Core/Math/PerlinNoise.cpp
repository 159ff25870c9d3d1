/*
 * Splits the point into a cell of the unit grid and an offset inside it, hashes the four cell
 * corners through the permutation table, turns each hash into a gradient contribution and blends
 * the four with smoothed weights. Cell numbers are taken modulo 256, so the pattern repeats every
 * 256 units.
 */
#include "Runtime/Core/Math/PerlinNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{
// The reference permutation, stored twice so that index arithmetic never wraps.
constexpr std::array<uint8_t, 256> kNoisePermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int NoisePerm(int index)
{
    // The mask wraps the index: 256 reads entry 0 again, so a table value plus a cell number needs
    // no reduction by the caller.
    return kNoisePermutation[size_t(index & 255)];
}

float NoiseFade(float t)
{
    // First and second derivatives are 0 at t = 0 and t = 1, which keeps cell borders free of
    // creases; 0.5 maps to 0.5.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float NoiseLerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The reference gradient choice on the hash's low four bits, with z = 0.
float NoiseGradient(int hash, float x, float y)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    // Hash 5, for example, gives u = x and v = 0, and its set low bit turns the result into -x.
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
} // namespace

float PerlinNoise2D(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    // Beyond 2^31 the integer part is meaningless anyway; clamping keeps the conversion defined and
    // sends NaN to cell 0.
    const float kLargest = 2147483520.0f;
    // std::min returns its first argument when the comparison fails, so NaN passes through here
    // and the isnan tests must come before the int conversions.
    const float fx = std::floor(std::min(x, kLargest));
    const float fy = std::floor(std::min(y, kLargest));
    const int cellX = std::isnan(fx) ? 0 : int(fx) & 255;
    const int cellY = std::isnan(fy) ? 0 : int(fy) & 255;
    // Above kLargest the difference can be huge or infinite; the cap holds the offset within the
    // cell.
    x = std::isnan(x) ? 0.0f : std::min(x - fx, 1.0f);
    y = std::isnan(y) ? 0.0f : std::min(y - fy, 1.0f);
    const float u = NoiseFade(x);
    const float v = NoiseFade(y);
    // z = 0 throughout: its cell is 0 and its fade weight 0, so only the near layer counts.
    const int a = NoisePerm(cellX) + cellY;
    // First letter: left (a) or right (b) corner; second: lower (a) or upper (b).
    const int aa = NoisePerm(a);
    const int ab = NoisePerm(a + 1);
    const int b = NoisePerm(cellX + 1) + cellY;
    const int ba = NoisePerm(b);
    const int bb = NoisePerm(b + 1);
    return NoiseLerp(
        v, NoiseLerp(u, NoiseGradient(NoisePerm(aa), x, y), NoiseGradient(NoisePerm(ba), x - 1.0f, y)),
        NoiseLerp(u, NoiseGradient(NoisePerm(ab), x, y - 1.0f), NoiseGradient(NoisePerm(bb), x - 1.0f, y - 1.0f)));
}
