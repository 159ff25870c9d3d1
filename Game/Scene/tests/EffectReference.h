#pragma once

// CPU references of the scene effects' passes, to compare with what the GPU drew: each pass's formula
// over the same image, sampled as the GPU samples (bilinear, clamped to the edge, at pixel centres)
// and rounded to 8 bits after every blit, as an 8-bit target stores it.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace SceneEffectReference
{
using Rgba = std::array<float, 4>;

struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    // Rows from the bottom.
    std::vector<Rgba> pixels;

    Image() = default;

    Image(int32_t w, int32_t h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * size_t(h), Rgba{0, 0, 0, 0})
    {
    }

    Rgba& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Clamped to the edge.
    const Rgba& Texel(int32_t x, int32_t y) const;
    // Bilinear at texture coordinates (u, v).
    Rgba Sample(float u, float v) const;
};

// One blit into a target of w x h: `pass` gives each pixel's colour from its texture coordinates, and
// the result is stored in 8 bits.
Image Blit(int32_t w, int32_t h, const std::function<Rgba(float u, float v)>& pass);

// The post-effect family's separable blur (Blur at `downsample`, `blurSize`, `iterations`, the
// standard seven-weight passes) of `source`, copied back to its size.
Image SeparableBlur(const Image& source, int32_t downsample, float blurSize, int32_t iterations);

// FastBloom with the standard blur: the bright part above `threshold` downsampled by `divider` (4 at
// low resolution, 2 at high), blurred `iterations` times, added times `intensity`.
Image FastBloom(const Image& source, float threshold, float intensity, float blurSize, int32_t iterations,
                int32_t divider);

// The fisheye pass with the strength vector the effect hands its shader.
Image Fisheye(const Image& source, float strengthX, float strengthY);

// The colour-correction curves' simple pass: each channel through its 256-entry lookup (the lookups as
// baked, 8-bit), then mixed with its luminance by `saturation`.
Image ColorCurves(const Image& source, const std::array<std::array<float, 256>, 3>& lookups, float saturation);

// The selective pass: pixels near `key` turn towards `target`.
Image SelectiveColor(const Image& source, const Rgba& key, const Rgba& target);
} // namespace SceneEffectReference
