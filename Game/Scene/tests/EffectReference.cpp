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
