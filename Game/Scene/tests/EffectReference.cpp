#include "Game/Scene/tests/EffectReference.h"

#include <algorithm>
#include <cmath>

namespace SceneEffectReference
{
const Rgba& Image::Texel(int32_t x, int32_t y) const
{
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

Rgba Image::Sample(float u, float v) const
{
    const float x = u * float(width) - 0.5f;
    const float y = v * float(height) - 0.5f;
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
                channel = std::round(std::clamp(channel, 0.0f, 1.0f) * 255.0f) / 255.0f;
            }
            target.At(x, y) = c;
        }
    }
    return target;
}

namespace
{
Rgba Add(const Rgba& a, const Rgba& b, float weight)
{
    return Rgba{a[0] + b[0] * weight, a[1] + b[1] * weight, a[2] + b[2] * weight, a[3] + b[3] * weight};
}

// The seven-weight gauss as the shader reads it: the centre, the taps one step out and the outer
// pairs as one bilinear tap each side.
Image Gauss(const Image& source, float spread, bool vertical)
{
    const float du = vertical ? 0.0f : spread / float(source.width);
    const float dv = vertical ? spread / float(source.height) : 0.0f;
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    Rgba sum = Add(Rgba{}, source.Sample(u, v), 0.324f);
                    for (const auto& [d, w] : {std::pair{1.0f, 0.232f}, std::pair{2.1934f, 0.106f}})
                    {
                        sum = Add(sum, source.Sample(u - du * d, v - dv * d), w);
                        sum = Add(sum, source.Sample(u + du * d, v + dv * d), w);
                    }
                    return sum;
                });
}
} // namespace

Image SeparableBlur(const Image& source, int32_t downsample, float blurSize, int32_t iterations)
{
    const float widthMod = 1.0f / float(1 << downsample);
    const int32_t w = std::max(1, source.width >> downsample);
    const int32_t h = std::max(1, source.height >> downsample);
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
        rt = Gauss(Gauss(rt, spread, true), spread, false);
    }
    return Blit(source.width, source.height, [&](float u, float v) { return rt.Sample(u, v); });
}

namespace
{
// A multi-tap blit: the sum of the diagonal taps `off` source texels away, each weighted a quarter.
Image FourTaps(const Image& source, int32_t w, int32_t h, float off)
{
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
float Luma(const Rgba& c)
{
    return c[0] * 0.299f + c[1] * 0.587f + c[2] * 0.114f;
}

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
    const float most = std::max({ln, ls, le, lw});
    const float range = std::max(most, lc) - std::min({ln, ls, le, lw, lc});
    if (range < std::max(thresholdMin, threshold * most))
    {
        return centre;
    }
    const bool acrossVertically = std::abs(ln + ls - 2.0f * lc) >= std::abs(le + lw - 2.0f * lc);
    const Rgba& a = acrossVertically ? n : e;
    const Rgba& b = acrossVertically ? s : w;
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
                                    c[3] = std::clamp(edge * 4.0f, 0.0f, 1.0f);
                                    return c;
                                });
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const float a = strength.Sample(u, v)[3];
                    Rgba c = EdgeFilter(strength, u, v, 0.0f, 0.0f, sharp ? a : a * 2.0f);
                    c[3] = 1.0f;
                    return c;
                });
}

Image ConeBlur(const Image& source, const std::vector<float>& offsets)
{
    Image buffer = FourTaps(source, std::max(1, source.width / 4), std::max(1, source.height / 4), 1.0f);
    for (const float off : offsets)
    {
        buffer = FourTaps(buffer, buffer.width, buffer.height, off);
    }
    return Blit(source.width, source.height, [&](float u, float v) { return buffer.Sample(u, v); });
}

Image FastBloom(const Image& source, float threshold, float intensity, float blurSize, int32_t iterations,
                int32_t divider)
{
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
                            channel = std::max(channel - threshold, 0.0f);
                        }
                        return sum;
                    });
    for (int32_t i = 0; i < iterations; ++i)
    {
        const float spread = blurSize * widthMod + float(i);
        rt = Gauss(Gauss(rt, spread, true), spread, false);
    }
    return Blit(source.width, source.height,
                [&](float u, float v) { return Add(source.Sample(u, v), rt.Sample(u, v), intensity); });
}

Image Fisheye(const Image& source, float strengthX, float strengthY)
{
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const float x = (u - 0.5f) * 2.0f;
                    const float y = (v - 0.5f) * 2.0f;
                    return source.Sample(u - (1.0f - y * y) * strengthY * x, v - (1.0f - x * x) * strengthX * y);
                });
}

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
                        const int32_t x =
                            std::clamp(int32_t(std::floor(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f)), 0, 255);
                        mapped[i] = std::round(lookups[i][size_t(x)] * 255.0f) / 255.0f;
                    }
                    const float lum = mapped[0] * 0.22f + mapped[1] * 0.707f + mapped[2] * 0.071f;
                    return Rgba{lum + (mapped[0] - lum) * saturation, lum + (mapped[1] - lum) * saturation,
                                lum + (mapped[2] - lum) * saturation, c[3]};
                });
}

Image SelectiveColor(const Image& source, const Rgba& key, const Rgba& target)
{
    return Blit(source.width, source.height,
                [&](float u, float v)
                {
                    const Rgba c = source.Sample(u, v);
                    const float dr = c[0] - key[0];
                    const float dg = c[1] - key[1];
                    const float db = c[2] - key[2];
                    const float apart = std::clamp(2.0f * std::sqrt(dr * dr + dg * dg + db * db), 0.0f, 1.0f);
                    Rgba out = c;
                    for (size_t i = 0; i < 3; ++i)
                    {
                        out[i] = target[i] + (c[i] - target[i]) * apart;
                    }
                    return out;
                });
}
} // namespace SceneEffectReference
