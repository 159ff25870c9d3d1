#pragma once

// CPU references of the scene effects' passes, to compare with what the GPU drew: each pass's formula
// over the same image, sampled as the GPU samples (bilinear, clamped to the edge, at pixel centres)
// and rounded to 8 bits after every blit, as an 8-bit target stores it; and the read-back of a small
// render texture to compare them with.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace VorlaEngine
{
class RenderTexture;
}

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

    const Rgba& At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Clamped to the edge.
    const Rgba& Texel(int32_t x, int32_t y) const;
    // Bilinear at texture coordinates (u, v).
    Rgba Sample(float u, float v) const;
    // The nearest texel at (u, v), as a point-filtered texture gives it.
    const Rgba& Nearest(float u, float v) const;
};

// One blit into a target of w x h: `pass` gives each pixel's colour from its texture coordinates, and
// the result is stored in 8 bits.
Image Blit(int32_t w, int32_t h, const std::function<Rgba(float u, float v)>& pass);

// The post-effect family's separable blur (Blur at `downsample`, `blurSize`, `iterations`, the
// standard seven-weight passes) of `source`, copied back to its size.
Image SeparableBlur(const Image& source, int32_t downsample, float blurSize, int32_t iterations);

// The antialiasing's shared luminance-edge filter in its console FXAA pass, with the effect's
// thresholds and sharpness.
Image EdgeFilterPass(const Image& source, float thresholdMin, float threshold, float sharpness);

// DLAA: the edge strength written to alpha, then the filter across each edge by that strength (by half
// of it with `sharp`).
Image Dlaa(const Image& source, bool sharp);

// The cone blur (BlurEffect): a four-tap downsample to a quarter of each side, `iterations` four-tap
// cones at the diagonal offsets `offsets[i]` (in quarter-size texels), each tap a quarter, copied back.
Image ConeBlur(const Image& source, const std::vector<float>& offsets);

// FastBloom with the standard blur: the bright part above `threshold` downsampled by `divider` (4 at
// low resolution, 2 at high), blurred `iterations` times, added times `intensity`.
Image FastBloom(const Image& source, float threshold, float intensity, float blurSize, int32_t iterations,
                int32_t divider);

// The fisheye pass with the strength vector the effect hands its shader.
Image Fisheye(const Image& source, float strengthX, float strengthY);

// The colour-correction curves' simple pass: each channel through its 256-entry lookup (the lookups as
// baked, 8-bit), then mixed with its luminance by `saturation`.
Image ColorCurves(const Image& source, const std::array<std::array<float, 256>, 3>& lookups, float saturation);

// The curves' depth pass: each channel through the near and the far lookups (8-bit, as baked), mixed
// by `zCurve` (256 entries, 8-bit, read bilinearly) at the pixel's linear depth 1 / (2 - d) from
// `depth`'s stored values, then mixed with its luminance by `saturation`.
Image DepthColorCurves(const Image& source, const Image& depth, const std::array<std::array<float, 256>, 3>& near,
                       const std::array<std::array<float, 256>, 3>& far, const std::array<float, 256>& zCurve,
                       float saturation);

// The selective pass: pixels near `key` turn towards `target`.
Image SelectiveColor(const Image& source, const Rgba& key, const Rgba& target);

// The edge detection's pass `mode` with `edgesOnly` 1 over a white background, sensitivities, sample
// distance and exponent 1: the edge factor in every channel. `depth` holds the depth texture's stored
// values (red; linear depth 1 / (2 - d)), `depthNormals` the depth-and-normals encoding, both point
// sampled at the image's size; the luminance pass reads `image`.
Image EdgeFactor(const Image& image, const Image& depth, const Image& depthNormals, int32_t mode,
                 float luminanceThreshold);

// The tilt shift: the ring blur of `quality` + 1 rings (band for `mode` 0, iris for 1), straight into
// the target for `downsample` 0; otherwise into a target `downsample` times halved, mixed over the image
// by its alpha.
Image TiltShift(const Image& source, int32_t mode, int32_t quality, float blurSize, float blurArea, int32_t downsample);

// The sun shafts from the sun at viewport (sunX, sunY): the light sources of `source` brighter than
// `skyMask`, within `maxRadius` of the sun (where `depth`'s stored value lies at the far plane; every
// pixel when `depth` is null), at the size divided by `divider`, their outer pixel ring cleared; two
// radial blurs per iteration by `blurRadius` (as at a 768-pixel-high screen); screened over the image
// (added when `screen` is false) times `colour`.
struct SunShaftsSettings
{
    float sunX = 0.5f;
    float sunY = 0.5f;
    float maxRadius = 0.75f;
    float skyMask = 0.25f;
    int32_t divider = 2;
    float blurRadius = 2.5f;
    int32_t iterations = 2;
    Rgba colour{1.15f, 1.15f, 1.15f, 1.15f};
    bool screen = true;
};

Image SunShafts(const Image& source, const Image* depth, const SunShaftsSettings& settings);

// The scatter depth of field without compute: the blur amount written into the image's alpha from
// `depth`'s stored values, then the disc blur of `rings` rings (half size and composited back by
// `high` false; straight into the target with the doubled width otherwise), or the amount shown
// (`visualize`).
struct ScatterSettings
{
    float focalSize = 0.05f;
    float aperture = 11.5f;
    float focalDistance01 = 0.1f;
    float maxBlurSize = 2.0f;
    int32_t rings = 2;
    bool high = false;
    bool visualize = false;
};

Image ScatterDiscBlur(const Image& source, const Image& depth, const ScatterSettings& settings);

// The depth of field without bokeh: the background amount written into the image's alpha from
// `depth`'s stored values by `curve` (the effect's curve parameters), the medium and low defocus
// (divided by `divider` and `lowDivider`) blurred by `spread`, mixed over the image; with `foreground`,
// the foreground amount of the result blurred with its colour and laid over it, extruded by
// `extrude`.
struct DepthOfFieldSettings
{
    Rgba curve{};
    int32_t divider = 2;
    int32_t lowDivider = 2;
    float spread = 1.75f;
    bool foreground = false;
    float extrude = 1.15f;
};

Image DepthOfField(const Image& source, const Image& depth, const DepthOfFieldSettings& settings);

// Ambient obscurance: the term from `depth`'s stored values (red, point sampled) through the inverse
// projection (16 elements, column after column), each pixel's normal from the view positions' change
// over its 2 x 2 block (as the GPU's coarse derivatives take it), the spiral turned by `directions`
// (point sampled, repeated, in target pixels); at the size shifted down by `downsample` and brought back
// bilinearly, blurred `blurIterations` times across and up, multiplied into the image.
struct ObscuranceSettings
{
    std::array<float, 16> projectionInverse{};
    float radius = 0.2f;
    float intensity = 0.5f;
    float blurFilterDistance = 1.25f;
    int32_t downsample = 0;
    int32_t blurIterations = 1;
};

Image AmbientObscurance(const Image& source, const Image& depth, const Image& directions,
                        const ObscuranceSettings& settings);

// A small render texture read back whole from the device, rows from the bottom, channels in 0..1.
Image ReadBack(VorlaEngine::RenderTexture* target);

// The largest difference over the colour channels, in 1/255 steps.
int LargestDifference(const Image& a, const Image& b);
} // namespace SceneEffectReference
