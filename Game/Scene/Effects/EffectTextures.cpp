/*
 * Paints the helper textures of the image effects pixel by pixel on the CPU. Each maker creates a
 * texture, fills it with SetPixel and calls Apply once at the end, after which the caller holds
 * the result. The three random makers draw from their own Xorshift, so their pixels depend on the
 * size, the seed and the order of the draws. The others are pure functions of the pixel position.
 */
#include "Game/Scene/Effects/EffectTextures.h"

#include "Game/Scene/Effects/EffectSupport.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::Texture2D;

namespace
{
// A small generator of our own, so that the pixels do not follow the engine's random state.
class Xorshift
{
public:
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced by 1.
    explicit Xorshift(uint32_t seed)
        : m_State(seed != 0 ? seed : 1u)
    {
    }

    // In [0, 1).
    float Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        // Only the top 24 bits are used, which a float holds exactly. The largest result is
        // 16777215 / 16777216, still below 1; converting all 32 bits could round up to 1 and break
        // the index arithmetic of the callers.
        return float(m_State >> 8) / float(1u << 24);
    }

private:
    uint32_t m_State;
};

// Makes a square texture that repeats. Makers that need clamped edges set the wrap mode again
// afterwards.
Texture2D* NewTexture(int32_t size, const char* name, VorlaEngine::FilterMode filter)
{
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, size, size, VorlaEngine::TextureFormat::ARGB32, false);
    texture->set_name(Managed::NewString(name));
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Repeat);
    texture->set_filterMode(filter);
    texture->set_hideFlags(VorlaEngine::HideFlags(kEffectHideFlags));
    return texture;
}
} // namespace

Texture2D* MakeGrainTexture(int32_t size, uint32_t seed)
{
    Xorshift random(seed);
    Texture2D* texture = NewTexture(size, "Grain", VorlaEngine::FilterMode::Bilinear);
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            // Drawn into locals because C++ does not fix the order in which arguments are
            // evaluated. Three calls inside Color(...) could swap channels between compilers.
            const float r = random.Next();
            const float g = random.Next();
            const float b = random.Next();
            texture->SetPixel(x, y, Color(r, g, b, 1.0f));
        }
    }
    texture->Apply();
    return texture;
}

Texture2D* MakeScratchTexture(int32_t size, uint32_t seed)
{
    // The xor gives this texture another sequence than the grain, although both default to the
    // same seed.
    Xorshift random(seed ^ 0x9E3779B9u);
    Texture2D* texture = NewTexture(size, "Scratches", VorlaEngine::FilterMode::Bilinear);
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            texture->SetPixel(x, y, Color(0.5f, 0.5f, 0.5f, 1.0f));
        }
    }
    // About one column in eight carries a scratch over a random part of the height.
    for (int32_t x = 0; x < size; ++x)
    {
        // A column left plain uses one draw and a scratched one uses five, so changing any draw
        // here shifts all the columns after it.
        if (random.Next() >= 0.125f)
        {
            continue;
        }
        // The first draw picks the side, the second the strength: lighter scratches lie in [0.5,
        // 1), darker ones in [0, 0.5).
        const float value = random.Next() < 0.5f ? 0.5f + 0.5f * random.Next() : 0.5f * random.Next();
        const int32_t from = int32_t(random.Next() * float(size));
        // The length runs from 1 to size, so a scratch never covers a pixel twice. The modulo
        // below wraps it over the edge: with size 64, from 60 and length 10 it fills rows 60 to 63
        // and then 0 to 5.
        const int32_t length = 1 + int32_t(random.Next() * float(size));
        for (int32_t i = 0; i < length; ++i)
        {
            texture->SetPixel(x, (from + i) % size, Color(value, value, value, 1.0f));
        }
    }
    texture->Apply();
    return texture;
}

Texture2D* MakeOcclusionNoiseTexture(int32_t size, uint32_t seed)
{
    Xorshift random(seed ^ 0x85EBCA6Bu);
    Texture2D* texture = NewTexture(size, "Occlusion Directions", VorlaEngine::FilterMode::Point);
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            // Uniform on the sphere: z uniform in [-1, 1], the angle uniform around it.
            const float z = random.Next() * 2.0f - 1.0f;
            const float angle = random.Next() * 6.2831853f;
            // Radius of the sphere's circle at height z, which gives the vector unit length: z =
            // 0.6 gives r = 0.8, and 0.36 + 0.64 = 1.
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            texture->SetPixel(
                x, y,
                Color(0.5f + 0.5f * r * std::cos(angle), 0.5f + 0.5f * r * std::sin(angle), 0.5f + 0.5f * z, 1.0f));
        }
    }
    texture->Apply();
    return texture;
}

Texture2D* MakeIdentityLookupStrip(int32_t dim)
{
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    // Built directly because NewTexture makes only squares, and this strip is dim times as wide as
    // it is high.
    Texture2D::Construct(texture, dim * dim, dim, VorlaEngine::TextureFormat::ARGB32, false);
    texture->set_name(Managed::NewString("Identity Lookup"));
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    texture->set_hideFlags(VorlaEngine::HideFlags(kEffectHideFlags));
    // Dividing by dim - 1 makes the last step exactly 1. dim must be at least 2, or this divisor
    // is zero.
    const float top = float(dim - 1);
    // For dim 16, pixel (37, 15) is column 5 of slice 2 in the top row: red 5/15, green 0/15, blue
    // 2/15.
    for (int32_t y = 0; y < dim; ++y)
    {
        for (int32_t x = 0; x < dim * dim; ++x)
        {
            // Rows come from the bottom; the lookup reads green from the top row down.
            texture->SetPixel(x, y, Color(float(x % dim) / top, float(dim - 1 - y) / top, float(x / dim) / top, 1.0f));
        }
    }
    texture->Apply();
    return texture;
}

Texture2D* MakeFlareVignetteMask(int32_t size)
{
    Texture2D* texture = NewTexture(size, "Flare Mask", VorlaEngine::FilterMode::Bilinear);
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            // Measured at pixel centres, so the mask is symmetric. With size 64, x runs from
            // -0.984 to 0.984; the corners give 1 - 1.94, which the clamp turns into black.
            const float dx = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float v = std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
            texture->SetPixel(x, y, Color(v, v, v, 1.0f));
        }
    }
    texture->Apply();
    return texture;
}

Texture2D* MakeOverlayPicture(int32_t size)
{
    Texture2D* texture = NewTexture(size, "Overlay", VorlaEngine::FilterMode::Bilinear);
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    // Eight cells a side at size 64, each 8 pixels wide. The lower limit of 1 keeps sizes under 8
    // from dividing by zero below.
    const int32_t cell = std::max(1, size / 8);
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            const float u = (float(x) + 0.5f) / float(size);
            const float v = (float(y) + 0.5f) / float(size);
            // Cells whose indices add up to an even number are opaque: pixel (10, 3) lies in cell
            // (1, 0), an odd sum, and gets 0.5.
            const float alpha = ((x / cell) + (y / cell)) % 2 == 0 ? 1.0f : 0.5f;
            texture->SetPixel(x, y, Color(u, v, 1.0f - u, alpha));
        }
    }
    texture->Apply();
    return texture;
}

Texture2D* MakeBokehShapeTexture(int32_t size)
{
    Texture2D* texture = NewTexture(size, "Bokeh Shape", VorlaEngine::FilterMode::Bilinear);
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    const float half = float(size) * 0.5f;
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            const float dx = (float(x) + 0.5f - half) / half;
            const float dy = (float(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Full up to r = 0.8, then a straight ramp to zero at r = 1; r = 0.9 gives 0.5.
            const float a = std::clamp((1.0f - r) / 0.2f, 0.0f, 1.0f);
            // The colour carries the same value as alpha, so it fades together with the coverage.
            texture->SetPixel(x, y, Color(a, a, a, a));
        }
    }
    texture->Apply();
    return texture;
}
} // namespace Game::Scene
