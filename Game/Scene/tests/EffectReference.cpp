/*
 * Computes on the CPU the images that the post effects are expected to draw, for comparison with
 * real render targets. Nearly every step goes through Blit, which calls a function at each target
 * pixel centre and rounds its colour to eight bits; that function reads its inputs through Image's
 * Sample, Nearest or Texel. An effect is a chain of such passes, so their order and the rounding
 * between them are part of the result. ReadBack brings a render target into the same Image form,
 * and LargestDifference measures the gap between two images.
 */
#include "Game/Scene/tests/EffectReference.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace SceneEffectReference
{
// Coordinates outside the image read the nearest border texel, so -1 gives column 0. The image
// must have at least one pixel each way, or the clamp has no valid range.
const Rgba& Image::Texel(int32_t x, int32_t y) const
{
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

// Takes the texel whose area holds the point; u = 1 floors to `width` and is clamped to the last
// column. Depth is read this way because a blend of two surfaces would give a depth that belongs
// to neither.
const Rgba& Image::Nearest(float u, float v) const
{
    return Texel(int32_t(std::floor(u * float(width))), int32_t(std::floor(v * float(height))));
}

// Bilinear reading with texel centres at half coordinates. With a width of 4, u = 0.375 lands on
// texel 1 exactly, and u = 0.5 gives x = 1.5, an even mix of texels 1 and 2.
Rgba Image::Sample(float u, float v) const
{
    const float x = u * float(width) - 0.5f;
    const float y = v * float(height) - 0.5f;
    // Floor, not truncation: at u = 0, x is -0.5, which must become texel -1 with a fraction of
    // 0.5. Truncating would give texel 0 with a negative fraction.
    const int32_t x0 = int32_t(std::floor(x));
    const int32_t y0 = int32_t(std::floor(y));
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    Rgba result{};
    for (size_t c = 0; c < 4; ++c)
    {
        const float bottom = Texel(x0, y0)[c] * (1.0f - fx) + Texel(x0 + 1, y0)[c] * fx;
        const float top = Texel(x0, y0 + 1)[c] * (1.0f - fx) + Texel(x0 + 1, y0 + 1)[c] * fx;
        result[c] = bottom * (1.0f - fy) + top * fy;
    }
    return result;
}

// Stands for one draw over a whole target of w by h. The result is a new image, so a pass can read
// an image that its caller then replaces with the result.
Image Blit(int32_t w, int32_t h, const std::function<Rgba(float u, float v)>& pass)
{
    Image target(w, h);
    for (int32_t y = 0; y < h; ++y)
    {
        for (int32_t x = 0; x < w; ++x)
        {
            Rgba c = pass((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
            for (float& channel : c)
            {
                // Each pass ends in an 8-bit target: values below 0 or above 1 are lost here, and
                // 0.5 becomes 128/255. Leaving this out would make chained passes drift away from
                // the rendered ones.
                channel = std::round(std::clamp(channel, 0.0f, 1.0f) * 255.0f) / 255.0f;
            }
            target.At(x, y) = c;
        }
    }
    return target;
}

namespace
{
// Scales only `b`, and treats alpha like the colour channels.
Rgba Add(const Rgba& a, const Rgba& b, float weight)
{
    return Rgba{a[0] + b[0] * weight, a[1] + b[1] * weight, a[2] + b[2] * weight, a[3] + b[3] * weight};
}

// The seven-weight gauss as the shader reads it: the centre, the taps one step out and the outer
// pairs as one bilinear tap each side.
Image Gauss(const Image& source, float spread, bool vertical)
{
    // The spread is counted in texels of the source, and only one of the two offsets is non-zero.
    const float du = vertical ? 0.0f : spread / float(source.width);
    const float dv = vertical ? spread / float(source.height) : 0.0f;
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    Rgba sum = Add(Rgba{}, source.Sample(u, v), 0.324f);
                    // The weights add up to one, 0.324 + 2 * 0.232 + 2 * 0.106, so a flat image
                    // keeps its brightness. The distance 2.1934 falls between two texels, letting
                    // one bilinear read stand for a pair.
                    for (const auto& [d, w] : {std::pair{1.0f, 0.232f}, std::pair{2.1934f, 0.106f}})
                    {
                        sum = Add(sum, source.Sample(u - du * d, v - dv * d), w);
                        sum = Add(sum, source.Sample(u + du * d, v + dv * d), w);
                    }
                    return sum;
                });
}
} // namespace

// Shrinks the source, blurs it vertically and horizontally once per iteration, and enlarges the
// result to the source size.
Image SeparableBlur(const Image& source, int32_t downsample, float blurSize, int32_t iterations)
{
    // A texel of the small image covers more of the picture, so the spread shrinks to match: with
    // downsample 1 and blurSize 3 the iterations use 1.5, 2.5, 3.5 and so on.
    const float widthMod = 1.0f / float(1 << downsample);
    const int32_t w = std::max(1, source.width >> downsample);
    const int32_t h = std::max(1, source.height >> downsample);
    // Half a source texel. When an even size is halved, each target centre lies on a corner
    // between four source texels, so the four taps hit their centres and average the 2x2 block.
    const float hx = 0.5f / float(source.width);
    const float hy = 0.5f / float(source.height);
    Image rt = Blit(w, h,
                    [&](float u, float v)
                    {
                        Rgba sum{};
                        sum = Add(sum, source.Sample(u - hx, v - hy), 0.25f);
                        sum = Add(sum, source.Sample(u + hx, v - hy), 0.25f);
                        sum = Add(sum, source.Sample(u - hx, v + hy), 0.25f);
                        sum = Add(sum, source.Sample(u + hx, v + hy), 0.25f);
                        return sum;
                    });
    for (int32_t i = 0; i < iterations; ++i)
    {
        const float spread = blurSize * widthMod + float(i);
        // The inner call runs first, so the vertical pass comes before the horizontal one.
        // Swapping them could change the lowest bits, as each pass rounds.
        rt = Gauss(Gauss(rt, spread, true), spread, false);
    }
    return Blit(source.width, source.height, [&](float u, float v) { return rt.Sample(u, v); });
}

namespace
{
// A multi-tap blit: the sum of the diagonal taps `off` source texels away, each weighted a quarter.
Image FourTaps(const Image& source, int32_t w, int32_t h, float off)
{
    // The offset is in texels of the source being read, not of the target, which matters when the
    // two sizes differ.
    const float du = off / float(source.width);
    const float dv = off / float(source.height);
    return Blit(w, h,
                [&](float u, float v)
                {
                    Rgba sum{};
                    for (const auto& [sx, sy] : {std::pair{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}})
                    {
                        sum = Add(sum, source.Sample(u + sx * du, v + sy * dv), 0.25f);
                    }
                    return sum;
                });
}
} // namespace

namespace
{
// These weights differ from those in Luminance below, so the two functions are not
// interchangeable.
float Luma(const Rgba& c)
{
    return c[0] * 0.299f + c[1] * 0.587f + c[2] * 0.114f;
}

// Softens a pixel across the edge it lies on, using the contrast among itself and its four
// neighbours. Alpha is blended along with the colour, which Dlaa has to undo.
Rgba EdgeFilter(const Image& image, float u, float v, float thresholdMin, float threshold, float sharpness)
{
    const float tu = 1.0f / float(image.width);
    const float tv = 1.0f / float(image.height);
    const Rgba centre = image.Sample(u, v);
    const Rgba n = image.Sample(u, v + tv);
    const Rgba s = image.Sample(u, v - tv);
    const Rgba e = image.Sample(u + tu, v);
    const Rgba w = image.Sample(u - tu, v);
    const float lc = Luma(centre);
    const float ln = Luma(n);
    const float ls = Luma(s);
    const float le = Luma(e);
    const float lw = Luma(w);
    // Leaves out the centre, so the relative threshold follows the brightest neighbour, while the
    // range below does count the centre.
    const float most = std::max({ln, ls, le, lw});
    const float range = std::max(most, lc) - std::min({ln, ls, le, lw, lc});
    // With both thresholds at 0, as Dlaa passes them, this is never true and the pixel goes on to
    // the blend.
    if (range < std::max(thresholdMin, threshold * most))
    {
        return centre;
    }
    // Compares how sharply the brightness bends in each direction and picks the pair across the
    // edge. With n = 1 and the other four at 0, the vertical bend is 1 and the horizontal 0, so n
    // and s are used.
    const bool acrossVertically = std::abs(ln + ls - 2.0f * lc) >= std::abs(le + lw - 2.0f * lc);
    const Rgba& a = acrossVertically ? n : e;
    const Rgba& b = acrossVertically ? s : w;
    // At most half of the way to the neighbours' mean. In the case above, with a sharpness of 1,
    // the amount is 0.5 and the pixel goes from 0 to 0.25.
    const float amount = std::clamp(range * sharpness, 0.0f, 1.0f) * 0.5f;
    Rgba out{};
    for (size_t i = 0; i < 4; ++i)
    {
        out[i] = centre[i] + ((a[i] + b[i]) * 0.5f - centre[i]) * amount;
    }
    return out;
}
} // namespace

Image EdgeFilterPass(const Image& source, float thresholdMin, float threshold, float sharpness)
{
    return Blit(source.width, source.height,
                [&](float u, float v) { return EdgeFilter(source, u, v, thresholdMin, threshold, sharpness); });
}

// The first pass keeps the colour and puts the edge strength in alpha; the second filters that
// image with the strength as its sharpness.
Image Dlaa(const Image& source, bool sharp)
{
    const float tu = 1.0f / float(source.width);
    const float tv = 1.0f / float(source.height);
    const Image strength = Blit(source.width, source.height,
                                [&](float u, float v)
                                {
                                    Rgba c = source.Sample(u, v);
                                    const float lc = Luma(c);
                                    const float edge = std::abs(Luma(source.Sample(u + tu, v)) - lc) +
                                                       std::abs(Luma(source.Sample(u, v + tv)) - lc);
                                    // A brightness step of 0.1 to one neighbour gives 0.4, and the
                                    // strength is full from a total of 0.25 upward.
                                    c[3] = std::clamp(edge * 4.0f, 0.0f, 1.0f);
                                    return c;
                                });
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const float a = strength.Sample(u, v)[3];
                    // The sharp variant uses the strength as it is, the other doubles it and so
                    // blurs more.
                    Rgba c = EdgeFilter(strength, u, v, 0.0f, 0.0f, sharp ? a : a * 2.0f);
                    // Alpha still carries the edge strength at this point and must not reach the
                    // result.
                    c[3] = 1.0f;
                    return c;
                });
}

// Each entry of `offsets` adds one four-tap pass at quarter size, measured in texels of the small
// image. An empty list leaves just the shrinking and the enlarging.
Image ConeBlur(const Image& source, const std::vector<float>& offsets)
{
    Image buffer = FourTaps(source, std::max(1, source.width / 4), std::max(1, source.height / 4), 1.0f);
    for (const float off : offsets)
    {
        buffer = FourTaps(buffer, buffer.width, buffer.height, off);
    }
    return Blit(source.width, source.height, [&](float u, float v) { return buffer.Sample(u, v); });
}

// Keeps what is brighter than the threshold in a small image, blurs it and adds it to the source.
Image FastBloom(const Image& source, float threshold, float intensity, float blurSize, int32_t iterations,
                int32_t divider)
{
    // Only a divider of 4 halves the spread; any other value leaves it whole.
    const float widthMod = divider == 4 ? 0.5f : 1.0f;
    const float hx = 0.5f / float(source.width);
    const float hy = 0.5f / float(source.height);
    Image rt = Blit(std::max(1, source.width / divider), std::max(1, source.height / divider),
                    [&](float u, float v)
                    {
                        Rgba sum{};
                        sum = Add(sum, source.Sample(u - hx, v - hy), 0.25f);
                        sum = Add(sum, source.Sample(u + hx, v - hy), 0.25f);
                        sum = Add(sum, source.Sample(u - hx, v + hy), 0.25f);
                        sum = Add(sum, source.Sample(u + hx, v + hy), 0.25f);
                        for (float& channel : sum)
                        {
                            // The threshold is taken off after the four taps are averaged, so a
                            // lone bright texel can fall below it. An average of 0.75 with a
                            // threshold of 0.25 leaves 0.5.
                            channel = std::max(channel - threshold, 0.0f);
                        }
                        return sum;
                    });
    for (int32_t i = 0; i < iterations; ++i)
    {
        const float spread = blurSize * widthMod + float(i);
        rt = Gauss(Gauss(rt, spread, true), spread, false);
    }
    // The sum may pass 1 and is cut off by Blit.
    return Blit(source.width, source.height,
                [&](float u, float v) { return Add(source.Sample(u, v), rt.Sample(u, v), intensity); });
}

// Shifts each read toward the centre, which enlarges the middle. strengthY scales the horizontal
// shift and strengthX the vertical one.
Image Fisheye(const Image& source, float strengthX, float strengthY)
{
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const float x = (u - 0.5f) * 2.0f;
                    const float y = (v - 0.5f) * 2.0f;
                    // With strengthY at 0.1, the right end of the middle row reads from u = 0.9.
                    // At the top and bottom edges 1 - y * y is 0, so rows there are not shifted
                    // sideways, and the corners stay put.
                    return source.Sample(u - (1.0f - y * y) * strengthY * x, v - (1.0f - x * x) * strengthX * y);
                });
}

// Replaces each channel by its own table entry, then scales the distance from grey.
Image ColorCurves(const Image& source, const std::array<std::array<float, 256>, 3>& lookups, float saturation)
{
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba c = source.Sample(u, v);
                    // The lookup is read at texel centres, so each channel picks its entry whole.
                    float mapped[3];
                    for (size_t i = 0; i < 3; ++i)
                    {
                        // Adding 0.5 before the floor picks the nearest entry: 0.5 becomes 128.
                        // The outer clamp keeps the index within the 256 entries.
                        const int32_t x =
                            std::clamp(int32_t(std::floor(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f)), 0, 255);
                        // The tables hold plain floats, while the effect reads them from an 8-bit
                        // texture, so the entry is rounded here.
                        mapped[i] = std::round(lookups[i][size_t(x)] * 255.0f) / 255.0f;
                    }
                    const float lum = mapped[0] * 0.22f + mapped[1] * 0.707f + mapped[2] * 0.071f;
                    // The grey comes from the mapped colour, not the source. A saturation of 0
                    // leaves only that grey, 1 the mapped colour, and more than 1 pushes the
                    // channels apart.
                    return Rgba{lum + (mapped[0] - lum) * saturation, lum + (mapped[1] - lum) * saturation,
                                lum + (mapped[2] - lum) * saturation, c[3]};
                });
}

// Maps each channel through a near and a far table and mixes the two by a third curve, which is
// read at the pixel's depth.
Image DepthColorCurves(const Image& source, const Image& depth, const std::array<std::array<float, 256>, 3>& near,
                       const std::array<std::array<float, 256>, 3>& far, const std::array<float, 256>& zCurve,
                       float saturation)
{
    const auto eightBits = [](float v)
    {
        return std::round(v * 255.0f) / 255.0f;
    };
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba c = source.Sample(u, v);
                    // Turns the stored depth into a linear one for a perspective camera whose far
                    // plane is twice as distant as its near plane: 0 becomes 0.5 and 1 stays 1.
                    // Stored depths from 0 to 1 therefore read only the upper half of the curve.
                    const float d = std::clamp(1.0f / (2.0f - depth.Nearest(u, v)[0]), 0.0f, 1.0f) * 255.0f;
                    const int32_t below = std::clamp(int32_t(std::floor(d)), 0, 255);
                    // Unlike the colour tables, the curve is blended between neighbouring entries.
                    // At the last entry both indices are 255, so nothing is read past the end.
                    const int32_t above = std::min(below + 1, 255);
                    const float f = d - float(below);
                    const float mix =
                        eightBits(zCurve[size_t(below)]) * (1.0f - f) + eightBits(zCurve[size_t(above)]) * f;
                    float mapped[3];
                    for (size_t i = 0; i < 3; ++i)
                    {
                        const size_t x = size_t(
                            std::clamp(int32_t(std::floor(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f)), 0, 255));
                        // A mix of 0 gives the near entry, 1 the far one.
                        mapped[i] = eightBits(near[i][x]) + (eightBits(far[i][x]) - eightBits(near[i][x])) * mix;
                    }
                    const float lum = mapped[0] * 0.22f + mapped[1] * 0.707f + mapped[2] * 0.071f;
                    return Rgba{lum + (mapped[0] - lum) * saturation, lum + (mapped[1] - lum) * saturation,
                                lum + (mapped[2] - lum) * saturation, c[3]};
                });
}

// Pulls colours close to the key toward the target and leaves alpha as it was.
Image SelectiveColor(const Image& source, const Rgba& key, const Rgba& target)
{
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba c = source.Sample(u, v);
                    const float dr = c[0] - key[0];
                    const float dg = c[1] - key[1];
                    const float db = c[2] - key[2];
                    // The distance counts double, so colours 0.5 or more away from the key stay
                    // unchanged. At a distance of 0.25 the pixel ends halfway to the target, and
                    // at the key itself it becomes the target.
                    const float apart = std::clamp(2.0f * std::sqrt(dr * dr + dg * dg + db * db), 0.0f, 1.0f);
                    Rgba out = c;
                    for (size_t i = 0; i < 3; ++i)
                    {
                        out[i] = target[i] + (c[i] - target[i]) * apart;
                    }
                    return out;
                });
}

namespace
{
// Joins a depth stored in two channels, with blue as the coarse part and alpha as the fraction of
// one 8-bit step.
float DepthOfEncoding(const Rgba& encoded)
{
    return encoded[2] + encoded[3] / 255.0f;
}

// 1 where two depth-and-normals samples lie on one surface.
float SameSurface(const Rgba& a, const Rgba& b)
{
    const float normals = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]);
    const float da = DepthOfEncoding(a);
    // The tolerance grows with the depth of the first sample: at 0.5 the second may differ by
    // 0.045. Swapping the arguments can therefore change the answer.
    return normals <= 0.1f && std::abs(da - DepthOfEncoding(b)) <= 0.09f * da ? 1.0f : 0.0f;
}

float Luminance(const Rgba& c)
{
    return c[0] * 0.22f + c[1] * 0.707f + c[2] * 0.071f;
}
} // namespace

// Gives 1 where there is no edge and lower values on one, repeated in all four channels. The mode
// chooses what is compared: normals with depth for 0 and 1, depth alone for 2 and 3, brightness
// for anything else.
Image EdgeFactor(const Image& image, const Image& depth, const Image& depthNormals, int32_t mode,
                 float luminanceThreshold)
{
    const float tu = 1.0f / float(image.width);
    const float tv = 1.0f / float(image.height);
    return Blit(
        image.width, image.height,
        [&](float u, float v)
        {
            // Read without filtering, because blending two encoded samples would mix the parts of
            // their depths and normals.
            const auto normals = [&](float du, float dv) -> const Rgba&
            {
                return depthNormals.Nearest(u + du * tu, v + dv * tv);
            };
            const auto linear = [&](float du, float dv)
            {
                return 1.0f / (2.0f - depth.Nearest(u + du * tu, v + dv * tv)[0]);
            };
            float edge = 1.0f;
            if (mode == 0)
            {
                // The centre against its two lower diagonal neighbours. The product is 1 only if
                // both lie on the same surface.
                edge = SameSurface(normals(0, 0), normals(-1, -1)) * SameSurface(normals(0, 0), normals(1, -1));
            }
            else if (mode == 1)
            {
                // Compares the opposite ends of both diagonals and ignores the centre, which makes
                // the edge wider than in mode 0.
                edge = SameSurface(normals(1, 1), normals(-1, -1)) * SameSurface(normals(-1, 1), normals(1, -1));
            }
            else if (mode == 2 || mode == 3)
            {
                const float c = linear(0, 0);
                const auto tap = [&](float du, float dv)
                {
                    // Mode 3 treats neighbours farther away than the centre as if they were at its
                    // depth. Only nearer ones add to the gradient, so the line falls on the far
                    // side of an outline.
                    return mode == 3 ? std::min(linear(du, dv), c) : linear(du, dv);
                };
                // Sobel differences: the middle tap of each side counts twice, and a surface of
                // constant depth gives 0.
                const float gx =
                    tap(1, 1) + 2.0f * tap(1, 0) + tap(1, -1) - tap(-1, 1) - 2.0f * tap(-1, 0) - tap(-1, -1);
                const float gy =
                    tap(-1, 1) + 2.0f * tap(0, 1) + tap(1, 1) - tap(-1, -1) - 2.0f * tap(0, -1) - tap(1, -1);
                edge = 1.0f - std::clamp(std::sqrt(gx * gx + gy * gy), 0.0f, 1.0f);
            }
            else
            {
                const float c = Luminance(image.Nearest(u, v));
                const float a = Luminance(image.Nearest(u - tu, v - tv));
                const float b = Luminance(image.Nearest(u + tu, v - tv));
                // Either lower neighbour differing by more than the threshold is enough to mark
                // the edge, with no values in between.
                edge = std::abs(c - a) <= luminanceThreshold && std::abs(c - b) <= luminanceThreshold ? 1.0f : 0.0f;
            }
            return Rgba{edge, edge, edge, edge};
        });
}

// Blurs with rings of taps whose radius grows away from the middle of the picture, either directly
// at full size or in a smaller image that is blended back.
Image TiltShift(const Image& source, int32_t mode, int32_t quality, float blurSize, float blurArea, int32_t downsample)
{
    const int32_t rings = quality + 1;
    const float tu = 1.0f / float(source.width);
    const float tv = 1.0f / float(source.height);
    const auto ringBlur = [&](float u, float v)
    {
        const float x = u * 2.0f - 1.0f;
        const float y = v * 2.0f - 1.0f;
        // Mode 0 measures the distance from the middle row, any other mode from the centre point.
        // With blurArea at 2 and y at 0.5, the amount is 0.25 * 2 = 0.5.
        const float amount = std::clamp((mode == 0 ? y * y : x * x + y * y) * blurArea, 0.0f, 1.0f);
        Rgba sum = source.Sample(u, v);
        const float radius = blurSize * amount;
        for (int32_t ring = 1; ring <= rings; ++ring)
        {
            const float r = radius * float(ring) / float(rings);
            for (int32_t k = 0; k < 8; ++k)
            {
                // The factor is an eighth of a turn, and each ring starts half a step further
                // round, so the taps of neighbouring rings do not line up.
                const float angle = (float(k) + 0.5f * float(ring)) * 0.785398f;
                sum = Add(sum, source.Sample(u + std::cos(angle) * r * tu, v + std::sin(angle) * r * tv), 1.0f);
            }
        }
        // The centre plus eight taps per ring: quality 1 means two rings and 17 taps.
        const float taps = float(1 + 8 * rings);
        return Rgba{sum[0] / taps, sum[1] / taps, sum[2] / taps, amount};
    };
    if (downsample == 0)
    {
        // Here the result's alpha is the blur amount, while the downsampled path below ends with
        // the source's alpha.
        return Blit(source.width, source.height, ringBlur);
    }
    // The ring offsets stay in texels of the full-size source, so the blur covers the same part of
    // the picture at any downsample value.
    const Image blurred =
        Blit(std::max(source.width >> downsample, 1), std::max(source.height >> downsample, 1), ringBlur);
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba image = source.Sample(u, v);
                    const Rgba b = blurred.Sample(u, v);
                    return Rgba{image[0] + (b[0] - image[0]) * b[3], image[1] + (b[1] - image[1]) * b[3],
                                image[2] + (b[2] - image[2]) * b[3], image[3]};
                });
}

// Extracts the bright, distant pixels near the sun into a small image, smears them along the lines
// to the sun and adds or screens the result onto the source.
Image SunShafts(const Image& source, const Image* depth, const SunShaftsSettings& settings)
{
    const int32_t w = std::max(source.width / settings.divider, 1);
    const int32_t h = std::max(source.height / settings.divider, 1);
    Image shafts =
        Blit(w, h,
             [&](float u, float v)
             {
                 const Rgba c = source.Sample(u, v);
                 const float luminance = c[0] * 0.3f + c[1] * 0.59f + c[2] * 0.11f;
                 // Rescales what lies above the mask to 0..1: with a mask of 0.75, a luminance of
                 // 0.875 gives 0.5. The lower limit on the divisor avoids dividing by zero when
                 // the mask is 1.
                 const float bright =
                     std::max(luminance - settings.skyMask, 0.0f) / std::max(1.0f - settings.skyMask, 0.001f);
                 const float fade =
                     std::clamp(settings.maxRadius - std::hypot(settings.sunX - u, settings.sunY - v), 0.0f, 1.0f);
                 // Without a depth image each pixel counts as distant. With one, only those at a
                 // linear depth of 0.99 or more give light, so nearer objects cut shadows into the
                 // shafts.
                 const float far = depth == nullptr || 1.0f / (2.0f - depth->Nearest(u, v)[0]) >= 0.99f ? 1.0f : 0.0f;
                 const float strength = bright * fade * far;
                 return Rgba{strength, strength, strength, strength};
             });
    // Blackens the border, because reads outside the image repeat it: a lit border texel would be
    // smeared into a streak when the sun is beyond the edge.
    for (int32_t y = 0; y < h; ++y)
    {
        for (int32_t x = 0; x < w; ++x)
        {
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            {
                shafts.At(x, y) = Rgba{};
            }
        }
    }
    // Averages six taps from the pixel itself toward the sun, each step covering `radius` of the
    // way there.
    const auto radial = [&](const Image& from, float radius)
    {
        return Blit(w, h,
                    [&](float u, float v)
                    {
                        const float du = (settings.sunX - u) * radius;
                        const float dv = (settings.sunY - v) * radius;
                        Rgba sum{};
                        for (int32_t i = 0; i < 6; ++i)
                        {
                            sum = Add(sum, from.Sample(u + du * float(i), v + dv * float(i)), 1.0f / 6.0f);
                        }
                        return sum;
                    });
    };
    // The radii grow from pass to pass: in units of blurRadius / 768 they are 1 and 6 in the first
    // round, 12 and 18 in the second, 24 and 30 in the third.
    float radius = settings.blurRadius / 768.0f;
    // At least one round and at most four, so between two and eight radial passes.
    for (int32_t it = 0; it < std::clamp(settings.iterations, 1, 4); ++it)
    {
        const Image other = radial(shafts, radius);
        shafts = radial(other, settings.blurRadius * float(2 * it + 1) * 6.0f / 768.0f);
        radius = settings.blurRadius * float(2 * it + 2) * 6.0f / 768.0f;
    }
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba image = source.Sample(u, v);
                    const Rgba bloom = shafts.Sample(u, v);
                    Rgba out{};
                    for (size_t c = 0; c < 4; ++c)
                    {
                        const float shaft = bloom[c] * settings.colour[c];
                        // Screening never passes 1: 0.5 over 0.5 gives 0.75, while adding gives 1
                        // and Blit cuts off anything above. The shaft is clamped first, since a
                        // colour above 1 would turn its factor negative.
                        out[c] = settings.screen ? 1.0f - (1.0f - image[c]) * (1.0f - std::clamp(shaft, 0.0f, 1.0f))
                                                 : image[c] + shaft;
                    }
                    return out;
                });
}

// Writes each pixel's blur amount into alpha, then gathers a disc of taps sized by it, at full
// size or at half size with a blend back.
Image ScatterDiscBlur(const Image& source, const Image& depth, const ScatterSettings& settings)
{
    const Image coc = Blit(source.width, source.height,
                           [&](float u, float v)
                           {
                               Rgba c = source.Sample(u, v);
                               const float d = 1.0f / (2.0f - depth.Nearest(u, v)[0]);
                               // The amount grows with the distance from the focus relative to the
                               // depth. With aperture 10, focus 0.5 and depth 0.75, it is 0.25 /
                               // 0.75, about 0.33. The small addend keeps the divisor above zero.
                               const float amount =
                                   settings.aperture / 10.0f * std::abs(d - settings.focalDistance01) / (d + 0.00001f);
                               // Subtracting focalSize makes a band around the focus that stays
                               // fully sharp.
                               c[3] = std::clamp(amount - settings.focalSize, 0.0f, 1.0f);
                               return c;
                           });
    if (settings.visualize)
    {
        return Blit(source.width, source.height,
                    [&](float u, float v)
                    {
                        const Rgba c = coc.Sample(u, v);
                        const float grey = Luminance(c) * 0.25f;
                        // Tints a dimmed grey picture toward (1, 0.5, 0) by the blur amount, so
                        // sharp areas remain grey.
                        return Rgba{grey + (1.0f - grey) * c[3], grey + (0.5f - grey) * c[3], grey - grey * c[3], 1.0f};
                    });
    }
    // `width` is the largest radius in texels of `from`, and `floor` the least weight of a tap.
    // The pixel's own alpha scales the radius and is passed through unblurred.
    const auto disc = [&](const Image& from, int32_t w, int32_t h, float width, float floor)
    {
        const float tu = 1.0f / float(from.width);
        const float tv = 1.0f / float(from.height);
        return Blit(w, h,
                    [&](float u, float v)
                    {
                        const Rgba c = from.Sample(u, v);
                        const float radius = width * c[3];
                        Rgba sum{c[0], c[1], c[2], 0.0f};
                        float weights = 1.0f;
                        for (int32_t ring = 1; ring <= settings.rings; ++ring)
                        {
                            const float r = float(ring) / float(settings.rings);
                            for (int32_t k = 0; k < 8; ++k)
                            {
                                const float angle = (float(k) + 0.5f * float(ring)) * 0.785398f;
                                const Rgba t = from.Sample(u + std::cos(angle) * r * radius * tu,
                                                           v + std::sin(angle) * r * radius * tv);
                                // A tap counts fully only if its own blur reaches as far as its
                                // ring. Sharp neighbours get just the floor, which keeps them from
                                // bleeding into a blurred area.
                                const float weight = std::max(t[3] >= r ? 1.0f : 0.0f, floor);
                                sum = Add(sum, t, weight);
                                weights += weight;
                            }
                        }
                        return Rgba{sum[0] / weights, sum[1] / weights, sum[2] / weights, c[3]};
                    });
    };
    if (settings.high)
    {
        // The width is doubled because these texels are half as large as those of the half-size
        // path, so both paths blur over the same distance.
        return disc(coc, source.width, source.height, settings.maxBlurSize * 2.0f, 0.025f);
    }
    // There is no lower limit here, so the source must be at least two pixels wide and high.
    const int32_t w = source.width / 2;
    const int32_t h = source.height / 2;
    const auto fourTaps = [](const Image& from, float u, float v, float tu, float tv)
    {
        Rgba sum{};
        for (const auto& [du, dv] :
             {std::pair{1.0f, 1.0f}, std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{-1.0f, 1.0f}})
        {
            sum = Add(sum, from.Sample(u + du * tu, v + dv * tv), 0.25f);
        }
        return sum;
    };
    const float tu = 0.5f / float(source.width);
    const float tv = 0.5f / float(source.height);
    const Image half = Blit(w, h, [&](float u, float v) { return fourTaps(coc, u, v, tu, tv); });
    const Image low = disc(half, w, h, settings.maxBlurSize, 0.1f);
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba image = coc.Sample(u, v);
                    // With exactly two rings the small image is read through four taps, which
                    // smooths its enlargement; otherwise one bilinear read is used.
                    const Rgba blurred = settings.rings == 2 ? fourTaps(low, u, v, tu, tv) : low.Sample(u, v);
                    // The blurred image takes over completely from an amount of 0.5 upward, which
                    // hides the sharp full-size pixels early.
                    const float mix = std::clamp(image[3] * 2.0f, 0.0f, 1.0f);
                    return Rgba{image[0] + (blurred[0] - image[0]) * mix, image[1] + (blurred[1] - image[1]) * mix,
                                image[2] + (blurred[2] - image[2]) * mix, image[3]};
                });
}

namespace
{
// The seven-tap blur of the depth of field along `o` (texture coordinates): weighed by each tap's
// amount (`weighed`) or colour and amount alike.
Image DofBlurPass(const Image& from, int32_t w, int32_t h, float ou, float ov, bool weighed)
{
    // With the centre's 0.2 the weights add up to one: 0.2 + 2 * (0.16 + 0.14 + 0.1).
    constexpr float kWeights[3] = {0.16f, 0.14f, 0.1f};
    return Blit(w, h,
                [&](float u, float v)
                {
                    const Rgba c = from.Sample(u, v);
                    if (!weighed)
                    {
                        Rgba sum = Add(Rgba{}, c, 0.2f);
                        for (int32_t i = 1; i <= 3; ++i)
                        {
                            sum = Add(sum, from.Sample(u + ou * float(i), v + ov * float(i)), kWeights[i - 1]);
                            sum = Add(sum, from.Sample(u - ou * float(i), v - ov * float(i)), kWeights[i - 1]);
                        }
                        return sum;
                    }
                    // The centre always counts with its full 0.2, so the divisor cannot be zero.
                    // Taps count by their alpha: if all six are sharp, the pixel keeps its own
                    // colour.
                    Rgba sum{c[0] * 0.2f, c[1] * 0.2f, c[2] * 0.2f, 0.0f};
                    float weights = 0.2f;
                    float alpha = c[3] * 0.2f;
                    for (int32_t i = 1; i <= 3; ++i)
                    {
                        for (const float side : {1.0f, -1.0f})
                        {
                            const Rgba t = from.Sample(u + side * ou * float(i), v + side * ov * float(i));
                            sum = Add(sum, t, t[3] * kWeights[i - 1]);
                            weights += t[3] * kWeights[i - 1];
                            alpha += t[3] * kWeights[i - 1];
                        }
                    }
                    // Alpha is not divided by the weights, so it is the plain blur of the amounts:
                    // a pixel at 1 among sharp ones drops to 0.2.
                    return Rgba{sum[0] / weights, sum[1] / weights, sum[2] / weights, alpha};
                });
}

// Four taps a quarter of a target texel around each target pixel.
Image DofDownsample(const Image& from, int32_t w, int32_t h)
{
    // When an even size is halved, a quarter of a target texel is half a source texel, so the taps
    // hit the centres of a 2x2 block.
    const float hu = 0.25f / float(w);
    const float hv = 0.25f / float(h);
    return Blit(w, h,
                [&](float u, float v)
                {
                    Rgba sum{};
                    for (const auto& [du, dv] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f},
                                                 std::pair{-1.0f, 1.0f}})
                    {
                        sum = Add(sum, from.Sample(u + du * hu, v + dv * hv), 0.25f);
                    }
                    return sum;
                });
}
} // namespace

// Blurs the background first, through a medium and a low image, and returns that unless the
// foreground is wanted. The foreground is then cut from the already blurred picture, blurred in
// turn and laid over it.
Image DepthOfField(const Image& source, const Image& depth, const DepthOfFieldSettings& settings)
{
    const Rgba& curve = settings.curve;
    // Every depth comparison below uses this scale, so the distances in `curve` have to be in it
    // too.
    const auto linear = [&](float u, float v)
    {
        return 1.0f / (2.0f - depth.Nearest(u, v)[0]);
    };
    const int32_t w = source.width;
    const int32_t h = source.height;
    const float aspect = float(w) / float(h);
    const float along = settings.spread / 512.0f;
    // The horizontal step is divided by the aspect ratio so that both directions cover the same
    // number of pixels. On a 200x100 picture a step of 0.01 down and one of 0.005 across are both
    // one pixel.
    const float across = settings.spread / aspect / 512.0f;
    // Blur with one iteration: vertical then horizontal; with two, the hexagon's four directions.
    const auto blur = [&](const Image& from, int32_t tw, int32_t th, int32_t iterations, bool weighed)
    {
        if (iterations <= 1)
        {
            return DofBlurPass(DofBlurPass(from, tw, th, 0.0f, along, weighed), tw, th, across, 0.0f, weighed);
        }
        // Only this first pass changes the size; the later ones read and write the target size.
        // Each blurs the result of the one before, so their order matters.
        Image to = DofBlurPass(from, tw, th, 0.0f, along, weighed);
        to = DofBlurPass(to, tw, th, across, 0.0f, weighed);
        to = DofBlurPass(to, tw, th, across, along, weighed);
        return DofBlurPass(to, tw, th, across, -along, weighed);
    };
    // The dividers cut off remainders and there is no lower limit, so none may exceed the
    // picture's width or height.
    const int32_t mw = w / settings.divider;
    const int32_t mh = h / settings.divider;
    const int32_t lw = w / settings.lowDivider;
    const int32_t lh = h / settings.lowDivider;

    Image image = Blit(w, h,
                       [&](float u, float v)
                       {
                           Rgba c = source.Sample(u, v);
                           // The blur amount behind the focus: curve[3] is the focal depth,
                           // curve[2] the sharp margin and curve[1] the slope past it. With 0.6,
                           // 0.1 and 5, a depth of 0.8 gives (0.8 - 0.7) * 5 = 0.5.
                           c[3] = std::clamp((linear(u, v) - curve[3] - curve[2]) * curve[1], 0.0f, 1.0f);
                           return c;
                       });
    const Image medium = blur(DofDownsample(image, mw, mh), mw, mh, 1, true);
    // Starts from the blurred medium image and not from the full picture, so the two blurs add up.
    const Image low = blur(DofDownsample(medium, lw, lh), lw, lh, 2, true);
    const Image defocus = Blit(
        mw, mh,
        [&](float u, float v)
        {
            const Rgba m = medium.Sample(u, v);
            const Rgba l = low.Sample(u, v);
            // Goes from the medium blur to the low one as the amount rises, then the next pass
            // goes from the sharp picture to this mix. Small amounts thus stay close to sharp.
            return Rgba{m[0] + (l[0] - m[0]) * m[3], m[1] + (l[1] - m[1]) * m[3], m[2] + (l[2] - m[2]) * m[3], m[3]};
        });
    const Image background = Blit(
        w, h,
        [&](float u, float v)
        {
            const Rgba c = image.Sample(u, v);
            const Rgba b = defocus.Sample(u, v);
            return Rgba{c[0] + (b[0] - c[0]) * c[3], c[1] + (b[1] - c[1]) * c[3], c[2] + (b[2] - c[2]) * c[3], c[3]};
        });
    if (!settings.foreground)
    {
        return background;
    }
    image = Blit(w, h,
                 [&](float u, float v)
                 {
                     Rgba c = background.Sample(u, v);
                     // Replaces the background's amount in alpha with that of the near side, where
                     // depths smaller than the focus less the margin count, by the slope curve[0].
                     c[3] = std::clamp((curve[3] - curve[2] - linear(u, v)) * curve[0], 0.0f, 1.0f);
                     return c;
                 });
    // Not weighed by amount, unlike the background: a near object's blur has to spread past its
    // outline onto sharp pixels.
    const Image fgMedium = blur(DofDownsample(image, mw, mh), mw, mh, 1, false);
    const Image fgLow = blur(fgMedium, lw, lh, 2, false);
    // The low image is enlarged in two steps, with rounding at the medium size, instead of being
    // read directly in the last pass.
    const Image fgDefocus = Blit(mw, mh, [&](float u, float v) { return fgLow.Sample(u, v); });
    return Blit(w, h,
                [&](float u, float v)
                {
                    const Rgba c = image.Sample(u, v);
                    const Rgba f = fgDefocus.Sample(u, v);
                    // The spread-out amount is thin near the outline; `extrude` strengthens it, up
                    // to full cover.
                    const float amount = std::clamp(f[3] * settings.extrude, 0.0f, 1.0f);
                    return Rgba{c[0] + (f[0] - c[0]) * amount, c[1] + (f[1] - c[1]) * amount,
                                c[2] + (f[2] - c[2]) * amount, c[3]};
                });
}

// Rebuilds view positions from depth, estimates per pixel how much nearby geometry shuts off the
// light, blurs that term without crossing depth steps and multiplies the source by it.
Image AmbientObscurance(const Image& source, const Image& depth, const Image& directions,
                        const ObscuranceSettings& settings)
{
    using Vec3 = std::array<float, 3>;
    const std::array<float, 16>& m = settings.projectionInverse;
    // Takes the texture coordinate and the stored depth to the range -1..1, multiplies by the
    // inverse projection, stored column by column, and divides by the fourth component.
    const auto viewPos = [&](float u, float v)
    {
        const float d = depth.Nearest(u, v)[0];
        const float in[4] = {u * 2.0f - 1.0f, v * 2.0f - 1.0f, d * 2.0f - 1.0f, 1.0f};
        float out[4] = {};
        for (size_t row = 0; row < 4; ++row)
        {
            for (size_t col = 0; col < 4; ++col)
            {
                out[row] += m[col * 4 + row] * in[col];
            }
        }
        return Vec3{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    };
    const auto minus = [](const Vec3& a, const Vec3& b)
    {
        return Vec3{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    const auto dot = [](const Vec3& a, const Vec3& b)
    {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    const float radius2 = settings.radius * settings.radius;
    // The limit keeps the shift below the width of the integer, and the sizes below never fall
    // under one pixel.
    const int32_t shift = std::clamp(settings.downsample, 0, 30);
    const int32_t tw = std::max(1, source.width >> shift);
    const int32_t th = std::max(1, source.height >> shift);
    Image term(tw, th);
    // Loops over the pixels itself, as the 2x2 blocks and the tiled directions below need whole
    // pixel numbers, which Blit does not hand on.
    for (int32_t y = 0; y < th; ++y)
    {
        for (int32_t x = 0; x < tw; ++x)
        {
            const auto uvOf = [&](int32_t px, int32_t py)
            {
                return std::pair{(float(px) + 0.5f) / float(tw), (float(py) + 0.5f) / float(th)};
            };
            const auto [u, v] = uvOf(x, y);
            float ao = 1.0f;
            // Pixels at the far plane have no surface to shade and keep a term of 1.
            if (depth.Nearest(u, v)[0] < 0.99999f)
            {
                const Vec3 c = viewPos(u, v);
                // Clearing the lowest bit finds the 2x2 block, so pixels 4 and 5 share one. The
                // normal comes from differences within the block, as screen derivatives do on a
                // graphics card. On an odd size the partner may lie just outside, where the depth
                // read is clamped.
                const int32_t x0 = x & ~1;
                const int32_t y0 = y & ~1;
                const auto [u0, v0] = uvOf(x0, y0);
                const auto [u1, v1] = uvOf(x0 + 1, y0 + 1);
                const Vec3 corner = viewPos(u0, v0);
                const Vec3 dx = minus(viewPos(u1, v0), corner);
                const Vec3 dy = minus(viewPos(u0, v1), corner);
                Vec3 n{dx[1] * dy[2] - dx[2] * dy[1], dx[2] * dy[0] - dx[0] * dy[2], dx[0] * dy[1] - dx[1] * dy[0]};
                const float length = std::sqrt(dot(n, n));
                // The sign of the cross product depends on the order of the axes, so the normal is
                // turned to have no negative z, toward the viewer.
                const float sign = n[2] < 0.0f ? -1.0f : 1.0f;
                n = {n[0] / length * sign, n[1] / length * sign, n[2] / length * sign};
                // m[11] is zero for an orthographic inverse, where size does not depend on
                // distance. Otherwise the distance is -z, kept above zero for the divisions that
                // follow.
                const float w = std::abs(m[11]) < 1e-6f ? 1.0f : std::max(-c[2], 1e-4f);
                const float uRadius = settings.radius / (2.0f * w * m[0]);
                const float vRadius = settings.radius / (2.0f * w * m[5]);
                // The small direction image repeats across the target, turning the tap pattern
                // differently at neighbouring pixels.
                const Rgba& turn = directions.Texel(x % directions.width, y % directions.height);
                float rx = turn[0] * 2.0f - 1.0f;
                float ry = turn[1] * 2.0f - 1.0f;
                const float rr = rx * rx + ry * ry;
                // A direction near zero cannot be normalised, so a fixed one is used.
                if (rr > 1e-6f)
                {
                    rx /= std::sqrt(rr);
                    ry /= std::sqrt(rr);
                }
                else
                {
                    rx = 1.0f;
                    ry = 0.0f;
                }
                float sum = 0.0f;
                for (int32_t k = 0; k < 8; ++k)
                {
                    // Each tap turns by about 137.5 degrees and moves outward from 1/16 to 15/16
                    // of the radius, which spreads the eight taps evenly over the disc.
                    const float angle = (float(k) + 0.5f) * 2.39996f;
                    const float scale = (float(k) + 0.5f) / 8.0f;
                    const float ox = (rx * std::cos(angle) - ry * std::sin(angle)) * scale;
                    const float oy = (ry * std::cos(angle) + rx * std::sin(angle)) * scale;
                    const Vec3 d = minus(viewPos(u + ox * uRadius, v + oy * vRadius), c);
                    const float vv = dot(d, d);
                    const float falloff = std::max(radius2 - vv, 0.0f);
                    // The cubed falloff is zero for points outside the radius. The small amount
                    // taken from the dot product keeps a flat surface from shading itself, and the
                    // addend in the divisor covers a tap on the same point.
                    sum += falloff * falloff * falloff * std::max(dot(d, n) - 0.002f * settings.radius, 0.0f) /
                           (vv + 0.01f * radius2);
                }
                const float r3 = radius2 * settings.radius;
                // The cubed falloff peaks at the sixth power of the radius, so dividing by r3 * r3
                // makes the strength independent of that scale.
                ao = std::clamp(1.0f - sum * settings.intensity * (5.0f / 8.0f) / (r3 * r3 + 1e-12f), 0.0f, 1.0f);
            }
            // This image does not come out of Blit, so the rounding to eight bits is done here.
            ao = std::round(ao * 255.0f) / 255.0f;
            term.At(x, y) = Rgba{ao, ao, ao, 1.0f};
        }
    }
    if (shift > 0)
    {
        // Blit finishes its new image before the assignment replaces `term`, so the function reads
        // the small one throughout.
        term = Blit(source.width, source.height, [&](float u, float v) { return term.Sample(u, v); });
    }
    const auto blur = [&](const Image& from, float ax, float ay)
    {
        constexpr float kWeights[5] = {1.0f, 4.0f, 6.0f, 4.0f, 1.0f};
        const float su = ax / float(from.width);
        const float sv = ay / float(from.height);
        return Blit(from.width, from.height,
                    [&](float u, float v)
                    {
                        const float z = viewPos(u, v)[2];
                        float sum = 0.0f;
                        float total = 0.0f;
                        for (int32_t i = 0; i < 5; ++i)
                        {
                            const float tu = u + su * float(i - 2);
                            const float tv = v + sv * float(i - 2);
                            // The weight falls to zero as the difference in view depth reaches
                            // blurFilterDistance, so the term does not leak across outlines. The
                            // centre tap has no difference and weighs 6, so the total is never
                            // zero.
                            const float weight =
                                kWeights[i] * std::max(0.0f, 1.0f - std::abs(viewPos(tu, tv)[2] - z) /
                                                                        std::max(settings.blurFilterDistance, 1e-4f));
                            sum += from.Sample(tu, tv)[0] * weight;
                            total += weight;
                        }
                        const float ao = sum / total;
                        return Rgba{ao, ao, ao, 1.0f};
                    });
    };
    for (int32_t i = 0; i < settings.blurIterations; ++i)
    {
        // Horizontal first, then vertical. With no iterations the term is used unblurred.
        term = blur(blur(term, 1.0f, 0.0f), 0.0f, 1.0f);
    }
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba c = source.Sample(u, v);
                    const float ao = term.Sample(u, v)[0];
                    // Only the colour is darkened; alpha passes through.
                    return Rgba{c[0] * ao, c[1] * ao, c[2] * ao, c[3]};
                });
}

// Copies the target through a readable 8-bit texture without mipmaps, keeping the row order that
// GetPixel uses.
Image ReadBack(VorlaEngine::RenderTexture* target)
{
    const int32_t w = target->get_width();
    const int32_t h = target->get_height();
    auto* copy =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(copy, w, h, VorlaEngine::TextureFormat::ARGB32, false);
    // ReadPixels reads from the active render target, so it has to be set before the read.
    // Afterwards none is active, whichever was before the call.
    VorlaEngine::RenderTexture::set_active(target);
    copy->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(w), float(h)), 0, 0);
    VorlaEngine::RenderTexture::set_active(nullptr);
    Image image(w, h);
    for (int32_t y = 0; y < h; ++y)
    {
        for (int32_t x = 0; x < w; ++x)
        {
            const VorlaEngine::Color c = copy->GetPixel(x, y);
            image.At(x, y) = {c.r, c.g, c.b, c.a};
        }
    }
    return image;
}

// Gives the largest gap in steps of 1/255, over red, green and blue but not alpha: 0.5 against
// 0.51 is 2.55 and counts as 3. Images of different sizes are compared only as far as the shorter
// one goes, so callers should check the sizes themselves.
int LargestDifference(const Image& a, const Image& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            largest = std::max(largest, int(std::lround(std::abs(a.pixels[i][c] - b.pixels[i][c]) * 255.0f)));
        }
    }
    return largest;
}
} // namespace SceneEffectReference
